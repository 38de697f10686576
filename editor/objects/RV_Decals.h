#pragma once
// Decals in the Objects mode of the 3D view: a press lays the panel's decal, turned as the preview is, where it fits
// or on a walkable surface under the cursor; a finished drag records each decal's move. A map holds at most
// MAX_DECALS_PER_MAP decals.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class Editor_Decal;
struct RV_InputState;

inline constexpr uint32_t MAX_DECALS_PER_MAP = 250;

class RV_Decals
{
public:
    RV_Decals() = delete;

    static void OnDecalsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // A decal of the panel's choice as a history step, unless the map is full (the view says so).
    static void PlaceDecal(CMedDoc& doc, CRasterView& view, const V_Vector& position, const float angles[3]);
    // True when the move was recorded; refused with a message when it left the dungeon rooms.
    static bool TransformDecal(CMedDoc& doc, CRasterView& view, Editor_Decal& decal, bool asChild);
};
