#pragma once
// The mouse of the Lights edit mode in the 3D view: placing point lights, selecting them by click and band,
// dragging them (with Z: raising them), hovering, and choosing the lit object whose lights are shown. A drag is one
// history step of a Move Light command per selected light.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class Editor_Light;
struct RV_InputState;

// The view's box-selection flag of the Lights mode.
inline constexpr uint32_t LIGHTS_BOX_SELECT = 2;

class RV_Lights
{
public:
    RV_Lights() = delete;

    // Left press in the place sub-mode: a light on the walkable surface under the cursor or on the ground.
    static void OnLightsPlace(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // A light at the position, as one history step; refused with a message on the view when the map is full.
    static void PlaceLight(CMedDoc& doc, CRasterView& view, const V_Vector& position);
    // The light's move from its saved position, into the history (as a child of the step under way or not).
    static void MoveLight(CMedDoc& doc, Editor_Light& light, bool asChild);
    // Left press in the select sub-mode: a light hit starts a drag; otherwise the hovered lit object is chosen
    // (with Show Colliding Lights) or a band begins.
    static void OnLightsSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // Left release: a drag that began on a light becomes one step of a Move Light command per selected light.
    static void OnLightsRelease(CMedDoc& doc);
    // Mouse movement: the band, the drag, or else the hover pick.
    static void OnLightsDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
};
