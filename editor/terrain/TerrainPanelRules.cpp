/*
 * Turns what the terrain panel holds as text, slider positions and tool values into checked
 * numbers and choices, and back again. The functions are static and keep no state: a result
 * depends on the arguments and, for the buttons, on one constant table. Edit texts pass through
 * the same null-tolerant readers before a range is applied, so a missing text behaves like an
 * empty one. The two round slider conversions mirror each other and have to be changed together.
 */
#include "editor/terrain/TerrainPanelRules.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/HeightToolPictures.h"

#include "V_Standard/text/V_WideChar.h"

namespace
{
// ButtonOfTool searches these rows from the top and takes the first match, so a tool value belongs
// in one row. The slope, grass, mow and hyper-terrain rows have picture 0 and show their captions.
const TerrainPanelRules::ToolButton kToolButtons[] = {
    {TERRAINTOOL_SELECT, IDC_SELECTVERTICES, u"SelectVertices", u"Vertex Selection", IDB_VERTEXSELECTIONU},
    {TERRAINTOOL_RAISE, IDC_RAISEHEIGHT, u"RAISEHEIGHT", u"Raise Height (.)", IDB_RAISEHEIGHTU},
    {TERRAINTOOL_LOWER, IDC_LOWERHEIGHT, u"LOWERHEIGHT", u"Lower Height (,)", IDB_LOWERHEIGHTU},
    {TERRAINTOOL_SMOOTH, IDC_SMOOTHHEIGHT, u"SMOOTHHEIGHT", u"Smooth Height (/)", IDB_SMOOTHHEIGHTU},
    {TERRAINTOOL_ROUGHEN, IDC_ROUGHENHEIGHT, u"ROUGHENHEIGHT", u"Roughen Height", IDB_ROUGHENHEIGHTU},
    {TERRAINTOOL_PUSHPULL, IDC_PUSHPULLHEIGHT, u"PUSHPULLHEIGHT", u"Push-pull Height", IDB_PUSHPULLHEIGHTU},
    {TERRAINTOOL_FLATTEN, IDC_FLATTENHEIGHT, u"FLATTENHEIGHT", u"Flatten Height", IDB_FLATTENHEIGHTU},
    {TERRAINTOOL_TEXTURE, IDC_PAINTTEXTURES, u"PAINTTEXTURES", u"Paint Textures", IDB_PAINTTEXTURESU},
    {TERRAINTOOL_VERTEXCOLOR, IDC_PAINTCOLOR, u"PAINTCOLOR", u"Paint Vertex Color (V)", IDB_PAINTCOLORU},
    {TERRAINTOOL_SMOOTHCOLOR, IDC_SMOOTHCOLOR, u"SMOOTHCOLOR", u"Smooth Vertex Color", IDB_SMOOTHCOLORU},
    {TERRAINTOOL_DROPPER, IDC_DROPPERTOOL, u"DROPPERTOOL", u"Vertex Color Dropper Tool", IDB_DROPPERTOOLU},
    {TERRAINTOOL_SLOPE, IDC_SLOPE, u"Slope", u"Paint Slope", 0},
    {TERRAINTOOL_GRASS, IDC_GRASS, u"Grass", u"Paint Grass", 0},
    {TERRAINTOOL_MOW, IDC_MOW, u"Mow", u"Mow Slope", 0},
    {TERRAINTOOL_HYPER_RAISE, IDC_HYPERRAISE, u"Raise", u"Raise HyperTerrain", 0},
    {TERRAINTOOL_HYPER_LOWER, IDC_HYPERLOWER, u"Lower", u"Lower HyperTerrain", 0},
    {TERRAINTOOL_HYPER_SMOOTH, IDC_HYPERSMOOTH, u"Smooth", u"Smooth HyperTerrain", 0},
    {TERRAINTOOL_HYPER_ROUGHEN, IDC_HYPERROUGHEN, u"Roughen", u"Roughen HyperTerrain", 0},
    {TERRAINTOOL_HYPER_FLATTEN, IDC_HYPERFLATTEN, u"Flatten", u"Flatten HyperTerrain", 0},
};

// Lets the number readers take a null pointer: the conversion functions get an empty string and
// give 0.
const char16_t* TextOf(const char16_t* text)
{
    return text != nullptr ? text : u"";
}

bool IsEmptyText(const char16_t* text)
{
    return text == nullptr || text[0] == 0;
}
} // namespace

std::span<const TerrainPanelRules::ToolButton> TerrainPanelRules::ToolButtons()
{
    return kToolButtons;
}

UINT TerrainPanelRules::ButtonOfTool(uint32_t tool)
{
    // The slope nodes tool has no row of its own in the table. Without this test the search would
    // run through and give 0, no button, while that tool is chosen.
    if (tool == TERRAINTOOL_SLOPENODES)
        return IDC_SLOPE;
    for (const ToolButton& button : kToolButtons)
        if (button.m_Tool == tool)
            return button.m_ButtonId;
    return 0;
}

bool TerrainPanelRules::IsHyperTerrainTool(uint32_t tool)
{
    return tool == TERRAINTOOL_HYPER_RAISE || tool == TERRAINTOOL_HYPER_LOWER || tool == TERRAINTOOL_HYPER_SMOOTH ||
           tool == TERRAINTOOL_HYPER_ROUGHEN || tool == TERRAINTOOL_HYPER_FLATTEN;
}

uint32_t TerrainPanelRules::FootprintModeOf(uint32_t tool, bool showHyperTerrain)
{
    // The hyper-terrain tools work on their own grid even while showHyperTerrain is false; the
    // flag matters just for the two colour tools below.
    if (IsHyperTerrainTool(tool))
        return 1;
    if (tool == TERRAINTOOL_VERTEXCOLOR || tool == TERRAINTOOL_SMOOTHCOLOR)
        return showHyperTerrain ? 1 : 0;
    return 0;
}

uint32_t TerrainPanelRules::OpeningTool(uint32_t tool)
{
    return tool == TERRAINTOOL_SELECT ? TERRAINTOOL_RAISE : tool;
}

bool TerrainPanelRules::ActsOnUpdateCode(uintptr_t code)
{
    return code == 54 || code == 65 || code == 68 || code == 72;
}

V_String TerrainPanelRules::FormatNumber(double value)
{
    V_String text;
    text.SetDouble(value, 5);
    return text;
}

double TerrainPanelRules::ReadNumber(const char16_t* text)
{
    return V_wcstod(TextOf(text), nullptr);
}

int32_t TerrainPanelRules::ReadWholeNumber(const char16_t* text)
{
    return V_wcstol(TextOf(text), nullptr, 10);
}

int32_t TerrainPanelRules::SliderPosition(float value)
{
    // The cast drops the fraction, so 12.9 gives 12 and -12.9 gives -12. The value must fit an
    // int32_t, because converting a larger float is undefined.
    return static_cast<int32_t>(value);
}

float TerrainPanelRules::ClampToRange(float value, float minimum, float maximum)
{
    // Both limits are themselves allowed values. The minimum is tested first, so it wins should a
    // caller pass a minimum above the maximum.
    if (value < minimum)
        return minimum;
    if (value > maximum)
        return maximum;
    return value;
}

float TerrainPanelRules::SlopeWidthFromText(const char16_t* text)
{
    // A text without a number reads as 0 and is raised to 1 by the clamp, the same width an empty
    // edit gives. "0.2" also gives 1, "12.5" stays 12.5 and "80" gives 50.
    if (IsEmptyText(text))
        return 1.0f;
    return ClampToRange(static_cast<float>(ReadNumber(text)), 1.0f, 50.0f);
}

int32_t TerrainPanelRules::RoundSliderPosition(float directionRadians)
{
    // The degrees are cut to a whole number before the turn. Direction 0 gives position 90, a
    // quarter turn clockwise from the top; 2 radians are 114 degrees and give 450 - 114 = 336.
    // Directions from 0 up to 359 degrees land on 1 to 360, so the top comes out as 360, not 0.
    const auto degrees = static_cast<int32_t>(directionRadians * kRadiansToDegrees);
    return degrees < 90 ? 90 - degrees : 450 - degrees;
}

float TerrainPanelRules::SlopeDirectionOfPosition(int32_t position)
{
    // Undoes RoundSliderPosition: position 336 gives 114 degrees, position 90 gives 360 and wraps
    // to 0. Positions 0 and 360 both mean the top, 90 degrees. One subtraction is enough for
    // positions from 0 to 360, where the sum is at most 450.
    int32_t degrees = 360 - position + 90;
    if (degrees >= 360)
        degrees -= 360;
    return static_cast<float>(degrees) * kDegreesToRadians;
}

std::vector<uint32_t> TerrainPanelRules::TextureSlotEntries(std::span<const bool> used)
{
    std::vector<uint32_t> entries;
    // The result maps a slot to its table entry: used flags of true, false, true give 0 and 2.
    // Once sixteen slots are filled the search stops, and later entries get no slot.
    for (uint32_t entry = 0; entry < used.size() && entries.size() < TERRAINPANEL_TEXTURE_SLOTS; ++entry)
        if (used[entry])
            entries.push_back(entry);
    return entries;
}

bool TerrainPanelRules::IsRename(const V_String& currentName, const V_String& newName)
{
    return !currentName.IsEqual(newName);
}

bool TerrainPanelRules::ReadBottomLayerHeight(const char16_t* text, int32_t& height)
{
    if (IsEmptyText(text))
        return false;
    const int32_t value = ReadWholeNumber(text);
    // Both limits are accepted. The fraction is gone by now, so "-60.9" counts as -60 and passes,
    // while "-9.9" counts as -9 and is refused. On a refusal height keeps the caller's value.
    if (value < -60 || value > -10)
        return false;
    height = value;
    return true;
}
