#pragma once
// Effects in the Objects mode of the 3D view: a press places the panel's effect where it fits, on a walkable
// surface under the cursor when there is one; a finished drag records each effect's move. A map holds at most
// MAX_EFFECTS_PER_MAP effects.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class Editor_Effect;
struct RV_InputState;

inline constexpr uint32_t MAX_EFFECTS_PER_MAP = 250;

class RV_Effects
{
public:
    RV_Effects() = delete;

    static void OnEffectsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // An effect of the panel's choice as a history step, unless the map is full (the view says so).
    static void PlaceEffect(CMedDoc& doc, CRasterView& view, const V_Vector& position);
    // True when the move was recorded; refused with a message when it left the dungeon rooms.
    static bool TransformEffect(CMedDoc& doc, CRasterView& view, Editor_Effect& effect, bool asChild);
};
