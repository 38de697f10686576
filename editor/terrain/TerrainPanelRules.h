#pragma once
// The terrain panel's rules that need no window: its tool buttons, the footprint grid each tool works on, how it
// shows and reads numbers, the clamps of its edits, the round slider's direction and which update codes it acts on.

#include "editor/resources/TerrainResources.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint32_t TERRAINPANEL_TEXTURE_SLOTS = 16;

class TerrainPanelRules
{
public:
    // One tool button: the tool it chooses (the slope button chooses 1025 or, in advanced mode, 1032), its caption
    // and its tool tip.
    struct ToolButton
    {
        uint32_t m_Tool;
        UINT m_ButtonId;
        const char16_t* m_Caption;
        const char16_t* m_Tip;
        // The button's picture (a bitmap resource); 0 for a button that shows its caption.
        UINT m_Picture;
    };
    // The nineteen buttons, in the order of their tool tips.
    static std::span<const ToolButton> ToolButtons();
    // The button of a tool value (both slope tools share one); 0 for a value without one.
    static UINT ButtonOfTool(uint32_t tool);
    static bool IsHyperTerrainTool(uint32_t tool);
    // The footprint grid a chosen tool works on: the hyper-terrain's for its tools, and for the vertex colour tools
    // while the hyper-terrain is shown; the terrain's vertices otherwise.
    static uint32_t FootprintModeOf(uint32_t tool, bool showHyperTerrain);
    // The vertex selection tool cannot be chosen: a document that holds it opens with raise height.
    static uint32_t OpeningTool(uint32_t tool);
    // Codes 54 (level made), 65 (tile set switched), 68 (colour picked) and 72 (layer switched).
    static bool ActsOnUpdateCode(uintptr_t code);

    // Numbers in the edits: five decimals with trailing zeros dropped (45 shows as 45.0).
    static V_String FormatNumber(double value);
    // The edit's text as a decimal number (what a number prefix gives; 0 for none or an empty text).
    static double ReadNumber(const char16_t* text);
    // The text as a decimal whole number: leading blanks and a sign taken, reading stops at the first non-digit
    // (-12.5 gives -12, "-30abc" -30), 0 for an empty text.
    static int32_t ReadWholeNumber(const char16_t* text);
    // A slider's position for a value: truncated toward zero.
    static int32_t SliderPosition(float value);

    // The constraint height and slope angle edits take the value within their slider's range.
    static constexpr float kConstrainHeightMin = -50.0f;
    static constexpr float kConstrainHeightMax = 50.0f;
    static constexpr float kSlopeAngleMin = -75.0f;
    static constexpr float kSlopeAngleMax = 75.0f;
    static float ClampToRange(float value, float minimum, float maximum);
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    // The width edit: empty gives 1, every other text is held within 1 to 50.
    static float SlopeWidthFromText(const char16_t* text);

    // The round slider runs clockwise from the top, the direction counter-clockwise from +x: the position of a
    // direction in radians, and the direction in radians of a position.
    static int32_t RoundSliderPosition(float directionRadians);
    static float SlopeDirectionOfPosition(int32_t position);

    // The texture slots of a terrain set: the in-use entries, in table order, one slot each.
    static std::vector<uint32_t> TextureSlotEntries(std::span<const bool> used);
    // A rename makes a command only when the name changes, letter case included.
    static bool IsRename(const V_String& currentName, const V_String& newName);

    // The new bottom layer's height: a whole number from -60 to -10; false for an empty text or one outside.
    static bool ReadBottomLayerHeight(const char16_t* text, int32_t& height);
};
