/*
 * Checks the rules behind the terrain panel as plain functions, with values passed in and results
 * compared, so no level or window is set up. Some tests cover choices: the button, footprint grid
 * and opening tool, and the update codes that act. Others follow typed text through reading,
 * clamping and display, or turn slider positions into angles and back. Many are tables of cases
 * run through one loop, so a new case is usually one more row.
 */
#include "editor/terrain/TerrainPanelRules.h"

#include "editor/document/CMedDoc.h"
#include "StringText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using VorneTest::Text;

TEST(TerrainPanelRules, EveryToolHasOneButtonAndTheSlopeToolsShareOne)
{
    std::vector<UINT> buttons;
    for (const TerrainPanelRules::ToolButton& button : TerrainPanelRules::ToolButtons())
    {
        // The lookup by tool must agree with the table it is checked against. Comparing each
        // button with those already seen then proves that no button is listed twice.
        EXPECT_EQ(TerrainPanelRules::ButtonOfTool(button.m_Tool), button.m_ButtonId);
        for (UINT seen : buttons)
            EXPECT_NE(seen, button.m_ButtonId);
        buttons.push_back(button.m_ButtonId);
    }
    EXPECT_EQ(buttons.size(), 19u);
    EXPECT_EQ(TerrainPanelRules::ButtonOfTool(TERRAINTOOL_SLOPENODES), IDC_SLOPE);
    // A tool number without a button gives 0, so 0 cannot serve as a button's id.
    EXPECT_EQ(TerrainPanelRules::ButtonOfTool(3), 0u);
}

// Vertex colour follows the hyper terrain switch, giving 0 when it is off and 1 when it is on.
// Raise, texture and dropper give 0 even with it on, and hyper raise gives 1 even with it off.
TEST(TerrainPanelRules, ToolsChooseTheirFootprintGrid)
{
    const struct
    {
        uint32_t tool;
        bool showHyperTerrain;
        uint32_t mode;
    } cases[] = {
        {TERRAINTOOL_RAISE, true, 0},        {TERRAINTOOL_TEXTURE, true, 0},       {TERRAINTOOL_VERTEXCOLOR, false, 0},
        {TERRAINTOOL_VERTEXCOLOR, true, 1},  {TERRAINTOOL_SMOOTHCOLOR, true, 1},   {TERRAINTOOL_DROPPER, true, 0},
        {TERRAINTOOL_HYPER_RAISE, false, 1}, {TERRAINTOOL_HYPER_FLATTEN, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TerrainPanelRules::FootprintModeOf(c.tool, c.showHyperTerrain), c.mode) << c.tool;
}

TEST(TerrainPanelRules, VertexSelectionOpensAsRaiseHeight)
{
    EXPECT_EQ(TerrainPanelRules::OpeningTool(TERRAINTOOL_SELECT), static_cast<uint32_t>(TERRAINTOOL_RAISE));
    EXPECT_EQ(TerrainPanelRules::OpeningTool(TERRAINTOOL_FLATTEN), static_cast<uint32_t>(TERRAINTOOL_FLATTEN));
}

TEST(TerrainPanelRules, OnlyFourUpdateCodesAct)
{
    // The sweep from 0 to 199 also covers the neighbours of the four codes, so a rule widened to a
    // range would fail.
    for (uintptr_t code = 0; code < 200; ++code)
        EXPECT_EQ(TerrainPanelRules::ActsOnUpdateCode(code), code == 54 || code == 65 || code == 68 || code == 72)
            << code;
}

TEST(TerrainPanelRules, SlopeAngleIsClampedShownAndPlaced)
{
    const struct
    {
        const char16_t* text;
        const char16_t* shown;
        float radians;
        int32_t slider;
    } cases[] = {
        {u"80", u"75.0", 1.3089969f, 75},
        {u"-12.7", u"-12.7", -0.2216568f, -12},
        {u"-90", u"-75.0", -1.3089969f, -75},
        {u"45", u"45.0", 0.7853982f, 45},
        {u"", u"0.0", 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        // The clamp comes before the text, radians and slider are derived, so all three show the
        // same angle: "80" becomes 75, shown as "75.0", 1.309 radians and position 75. The slider
        // drops the fraction towards zero, so -12.7 stands at -12. Empty text counts as 0.
        const float degrees =
            TerrainPanelRules::ClampToRange(static_cast<float>(TerrainPanelRules::ReadNumber(c.text)),
                                            TerrainPanelRules::kSlopeAngleMin, TerrainPanelRules::kSlopeAngleMax);
        EXPECT_EQ(Text(TerrainPanelRules::FormatNumber(degrees)), c.shown);
        EXPECT_NEAR(degrees * TerrainPanelRules::kDegreesToRadians, c.radians, 1e-6f);
        EXPECT_EQ(TerrainPanelRules::SliderPosition(degrees), c.slider);
    }
}

// Text without a number ends at the lower bound of 1, just as 0 and -3 do, so the width cannot
// become zero or negative.
TEST(TerrainPanelRules, SlopeWidthIsHeldBetweenOneAndFifty)
{
    const struct
    {
        const char16_t* text;
        float width;
    } cases[] = {{u"0", 1.0f}, {u"abc", 1.0f}, {u"", 1.0f}, {u"70", 50.0f}, {u"7.5", 7.5f}, {u"-3", 1.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(TerrainPanelRules::SlopeWidthFromText(c.text), c.width);
}

// The angle is 90 minus the position, brought into a full turn: position 180 gives -90, which is
// 270 degrees. Positions 0 and 360 both mean 90 degrees, and the way back chooses 360.
TEST(TerrainPanelRules, RoundSliderAndDirectionMapBothWays)
{
    const struct
    {
        int32_t position;
        int32_t degrees;
    } cases[] = {{360, 90}, {0, 90}, {90, 0}, {180, 270}, {270, 180}, {45, 45}};
    for (const auto& c : cases)
        EXPECT_NEAR(TerrainPanelRules::SlopeDirectionOfPosition(c.position),
                    static_cast<float>(c.degrees) * TerrainPanelRules::kDegreesToRadians, 1e-6f)
            << c.position;
    EXPECT_EQ(TerrainPanelRules::RoundSliderPosition(1.5707964f), 360);
    EXPECT_EQ(TerrainPanelRules::RoundSliderPosition(0.0f), 90);
    EXPECT_EQ(TerrainPanelRules::RoundSliderPosition(3.1415927f), 270);
}

// The result holds the indices of the used entries in rising order without gaps, so the third slot
// stands for entry 5 here. With nothing used it is empty.
TEST(TerrainPanelRules, UsedTexturesTakeTheSlotsInTableOrder)
{
    bool used[16] = {};
    used[0] = used[2] = used[5] = true;
    EXPECT_EQ(TerrainPanelRules::TextureSlotEntries(used), (std::vector<uint32_t>{0, 2, 5}));
    const bool none[16] = {};
    EXPECT_TRUE(TerrainPanelRules::TextureSlotEntries(none).empty());
}

// Names are compared exactly, so a trailing space also makes a new name.
TEST(TerrainPanelRules, ARenameNeedsAnotherNameLetterCaseIncluded)
{
    EXPECT_TRUE(TerrainPanelRules::IsRename(V_String(u"Ramp"), V_String(u"ramp")));
    EXPECT_FALSE(TerrainPanelRules::IsRename(V_String(u"Ramp"), V_String(u"Ramp")));
    EXPECT_TRUE(TerrainPanelRules::IsRename(V_String(u"Ramp"), V_String(u"Ramp ")));
}

// Reading skips leading spaces, stops at the first character that is no digit and drops a
// fraction, so "  -12.9" gives -12. Heights from -60 to -10 are accepted, both ends included.
TEST(TerrainPanelRules, WholeNumbersAndTheBottomLayerHeight)
{
    const struct
    {
        const char16_t* text;
        int32_t whole;
        bool accepted;
    } cases[] = {
        {u"-60", -60, true}, {u"-10", -10, true},    {u"-61", -61, false},    {u"-9", -9, false},   {u"0", 0, false},
        {u"", 0, false},     {u"-30abc", -30, true}, {u"  -12.9", -12, true}, {u"12.9", 12, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(TerrainPanelRules::ReadWholeNumber(c.text), c.whole);
        // 99 lies outside the accepted range, so finding it afterwards proves that a refused text
        // leaves the caller's height untouched.
        int32_t height = 99;
        EXPECT_EQ(TerrainPanelRules::ReadBottomLayerHeight(c.text, height), c.accepted);
        EXPECT_EQ(height, c.accepted ? c.whole : 99);
    }
}
