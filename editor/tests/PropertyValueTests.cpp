// The Properties bar's value rules: what an edited text becomes before an applier sees it.

#include "editor/shell/PropertyControl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::u16string Clamped(const char16_t* typed, PropertySlot slot, bool terrainMode = false)
{
    PropertyRange range;
    range.terrainMode = terrainMode;
    range.maxX = 63.0f;
    range.maxY = 31.0f;
    V_String text = CPropertyControl::TextOf(typed);
    CPropertyControl::ClampValue(text, slot, range);
    return text.GetBuffer() != nullptr ? std::u16string(text.GetBuffer()) : std::u16string();
}

struct ClampCase
{
    const char16_t* typed;
    PropertySlot slot;
    bool terrainMode;
    const char16_t* stored;
};

TEST(PropertyValueTest, ClampValueBringsEachSlotIntoItsRange)
{
    const ClampCase cases[] = {
        // Floats: five decimals at most, one at least; the bounds of the slot.
        {u"300", PROPERTY_POS_Z, false, u"300.0"},
        {u"2000", PROPERTY_POS_Z, false, u"1000.0"},
        {u"-5", PROPERTY_POS_X, false, u"0.0"},
        {u"70", PROPERTY_POS_X, false, u"63.0"},
        {u"40", PROPERTY_POS_Y, false, u"31.0"},
        {u"", PROPERTY_POS_X, false, u"0.0"},
        {u"abc", PROPERTY_POS_Z, false, u"0.0"},
        {u"0.25", PROPERTY_OPACITY, false, u"0.25"},
        {u"1.234567", PROPERTY_SCALE_X, false, u"1.23457"},
        {u"-200", PROPERTY_ROT_Y, false, u"-180.0"},
        {u"200", PROPERTY_SCALE_Z, false, u"180.0"},
        {u"80", PROPERTY_RADIUS, false, u"64.0"},
        {u"11", PROPERTY_CONSTANT_ATTENUATION, false, u"10.0"},
        {u"6", PROPERTY_LINEAR_ATTENUATION, false, u"5.0"},
        {u"2", PROPERTY_QUADRATIC_ATTENUATION, false, u"1.0"},
        {u"-20", PROPERTY_INTENSITY, false, u"-10.0"},
        {u"3", PROPERTY_AMPLITUDE, false, u"2.5"},
        {u"1e39", PROPERTY_FIRE_DAMAGE, false, u"340282346638528859811704183484516925440.0"},
        {u"nan", PROPERTY_OPACITY, false, u"0.0"},
        // The range rows read by the edit mode: slope nodes in the terrain mode, sounds elsewhere.
        {u"0.5", PROPERTY_MINIMUM_RANGE, true, u"0.0"},
        {u"5", PROPERTY_MINIMUM_RANGE, false, u"10.0"},
        {u"5", PROPERTY_MAXIMUM_RANGE, true, u"1.0"},
        {u"5", PROPERTY_MAXIMUM_RANGE, false, u"20.0"},
        {u"-80", PROPERTY_SLOPE_ANGLE, true, u"-75.0"},
        {u"0", PROPERTY_WIDTH, true, u"1.0"},
        // Integers read signed: a negative one meets the lower bound instead of wrapping to the top.
        {u"12", PROPERTY_PLAYER, false, u"9"},
        {u"-1", PROPERTY_PLAYER, false, u"0"},
        {u"3.7", PROPERTY_PLAYER, false, u"3"},
        {u"300", PROPERTY_PRIORITY, false, u"100"},
        {u"-4", PROPERTY_PRIORITY, false, u"0"},
        {u"60", PROPERTY_MAX_CREATURES, false, u"50"},
        {u"-7", PROPERTY_RESOURCE_QUANTITY, false, u"0"},
        {u"4000000000", PROPERTY_RESOURCE_QUANTITY, false, u"2147483647"},
        // Hitpoints: the default choice stays as it is, a negative number stands for the default.
        {u"Default - 50", PROPERTY_HITPOINTS, false, u"Default - 50"},
        {u"75", PROPERTY_HITPOINTS, false, u"75"},
        {u"-2", PROPERTY_HITPOINTS, false, u"Default"},
        {u"Defaul", PROPERTY_HITPOINTS, false, u"0"},
        // Rows without a rule keep their text.
        {u"Point 7", PROPERTY_NAME, false, u"Point 7"},
        {u"yes", PROPERTY_REACTIONARY, false, u"yes"},
    };
    for (const ClampCase& c : cases)
        EXPECT_EQ(Clamped(c.typed, c.slot, c.terrainMode), std::u16string(c.stored))
            << "slot " << c.slot << " typed " << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
}

TEST(PropertyValueTest, TypedTextIsNoFormat)
{
    EXPECT_EQ(Clamped(u"100%s%n", PROPERTY_NAME), u"100%s%n");
    EXPECT_EQ(Clamped(u"%d", PROPERTY_POS_Z), u"0.0");
}
} // namespace
