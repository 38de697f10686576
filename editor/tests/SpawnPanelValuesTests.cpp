// The spawn panel's conversions between texts and stored values.

#include "editor/markup/SpawnPanelValues.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace
{
// Copies the characters out, so that the checks compare texts and not pointers.
std::u16string TextOf(const V_String& text)
{
    return text.GetBuffer();
}
V_String Of(const char16_t* text)
{
    V_String value;
    value = text;
    return value;
}
} // namespace

TEST(SpawnPanelValues, DecimalsDropTrailingZerosButKeepOneAfterThePoint)
{
    // Values round to five decimals before the zeros go: 12.345678 gives 12.34568, and 0.000004
    // rounds to nothing and shows 0.0, while 0.00001 is just large enough to stay.
    const struct
    {
        double value;
        const char16_t* text;
    } cases[] = {{2.0, u"2.0"}, {0.0, u"0.0"}, {0.25, u"0.25"}, {1.5, u"1.5"}, {12.345678, u"12.34568"},
                 {50.0, u"50.0"}, {0.000004, u"0.0"}, {0.00001, u"0.00001"}};
    for (const auto& c : cases)
        EXPECT_EQ(TextOf(SpawnPanelValues::FormatDecimal(c.value)), c.text) << c.value;
}

TEST(SpawnPanelValues, TypedTextsGiveTheStoredValues)
{
    // Only the charges know the word Infinite, and only in this spelling. Numbers are read up to
    // the first character that is no digit, so 12abc gives 12. The scale is held to 500; -1 wraps
    // to 0xFFFFFFFF first and so ends at 500 too.
    const struct
    {
        const char16_t* text;
        uint32_t charges;
        uint32_t scale;
        uint32_t number;
    } cases[] = {
        {u"Infinite", 0xFFFFFFFFu, 0, 0},  {u"infinite", 0, 0, 0},     {u"", 0, 0, 0},
        {u"750", 750, 500, 750},           {u"150", 150, 150, 150},    {u"500", 500, 500, 500},
        {u"12abc", 12, 12, 12},            {u"  7", 7, 7, 7},          {u"-1", 0xFFFFFFFFu, 500, 0xFFFFFFFFu},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SpawnPanelValues::ParseCharges(Of(c.text)), c.charges);
        EXPECT_EQ(SpawnPanelValues::ParseScalePercent(Of(c.text)), c.scale);
        EXPECT_EQ(SpawnPanelValues::ParseUnsigned(Of(c.text)), c.number);
    }
}

TEST(SpawnPanelValues, ExperienceDefaultStaysUnset)
{
    // FLT_MAX marks an experience as unset and shows as Default in turn. An empty text gives a
    // real 0, not the default.
    EXPECT_EQ(SpawnPanelValues::ParseExperience(Of(u"Default")), FLT_MAX);
    EXPECT_EQ(SpawnPanelValues::ParseExperience(Of(u"0")), 0.0f);
    EXPECT_EQ(SpawnPanelValues::ParseExperience(Of(u"")), 0.0f);
    EXPECT_FLOAT_EQ(SpawnPanelValues::ParseExperience(Of(u"12.5xp")), 12.5f);
    EXPECT_EQ(TextOf(SpawnPanelValues::FormatExperience(FLT_MAX)), u"Default");
    EXPECT_EQ(TextOf(SpawnPanelValues::FormatExperience(0.0f)), u"0.0");
    EXPECT_DOUBLE_EQ(SpawnPanelValues::ParseReal(Of(u"2.5 s")), 2.5);
}

TEST(SpawnPanelValues, ScaleShowsAsRoundedPercent)
{
    EXPECT_EQ(SpawnPanelValues::ScaleToPercent(1.0f), 100u);
    // 12.6 percent rounds up to 13; cutting the fraction off would show 12.
    EXPECT_EQ(SpawnPanelValues::ScaleToPercent(0.126f), 13u);
    EXPECT_EQ(SpawnPanelValues::ScaleToPercent(5.0f), 500u);
}
