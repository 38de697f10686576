#pragma once
// The mouse and Delete key of the Sounds edit mode in the 3D view: placing sounds and their nodes, selecting nodes
// by click and band, dragging them (with Z: raising them) and deleting what is selected. Every change goes through
// the sound commands; a gesture that changes several sounds is one history step.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class Editor_Sound;
struct RV_InputState;

// The map holds at most this many sounds.
inline constexpr uint32_t MAX_SOUNDS_PER_MAP = 64;
// The view's box-selection flag of the Sounds mode.
inline constexpr uint32_t SOUNDS_BOX_SELECT = 3;

class RV_Sounds
{
public:
    RV_Sounds() = delete;

    // A sound at the position, as one history step; refused with a message on the view when the map is full.
    static void PlaceSound(CMedDoc& doc, CRasterView& view, const V_Vector& position);
    // A node of the sound at the position, as one history step.
    static void PlaceNode(CMedDoc& doc, Editor_Sound& sound, const V_Vector& position);

    // Left press in the place sub-mode: with Shift a node of the selected sound (or a new sound, left unselected),
    // otherwise a new selected sound on the walkable surface under the cursor or the ground.
    static void OnPlacePress(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // Left press in the select sub-mode: a highlighted node starts a drag, anything else a band.
    static void OnSelectPress(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // Left release: a drag becomes one step of a move command per dragged node.
    static void OnRelease(CMedDoc& doc, CRasterView& view);
    // Mouse movement: the drag, the band, or else the hover pick.
    static void OnMouseMove(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // Deletes the selection: a sound whose every node is selected goes whole, of the others the selected nodes go.
    static void DeleteSelected(CMedDoc& doc);
};
