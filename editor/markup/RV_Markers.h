#pragma once
// The mouse of the Markers edit mode in the 3D view: placing markers where their type may stand, town grids and
// trans-level cylinders; selecting by click and band; dragging a marker (with Z: up and down), a grid (with Ctrl:
// turning it) or the current cylinder; and deleting the selection. A finished drag is one history step; cylinders
// change directly and cannot be undone.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class CRasterView;
class CView;
class Editor_Marker;
class Editor_NexusGrid;
struct RV_InputState;

// The view's box-selection flag of the Markers mode.
inline constexpr uint32_t MARKERS_BOX_SELECT = 1;

class RV_Markers
{
public:
    RV_Markers() = delete;

    // The place sub-mode: the preview follows the cursor and a press places a marker there.
    static void OnMarkersMoveCursor(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void OnMarkersPlaceMarker(CMedDoc& doc, CRasterView& view);
    // A marker of the current type at the preview, as a history step; refused with a message once the type has its
    // maximum number of markers.
    static void PlaceMarker(CMedDoc& doc, CRasterView& view);
    // With Place Grid: the preview grid follows the pick point, a press places a grid of player 9 there.
    static void OnMarkersMoveGridCursor(CMedDoc& doc, const RV_InputState& input);
    static void OnMarkersPlaceGrid(CMedDoc& doc);
    // With Place Cylinder: the preview cylinder follows the pick point, a press places it (no history step).
    static void OnMarkersMoveCylinderCursor(CMedDoc& doc, const RV_InputState& input);
    static void OnMarkersPlaceCylinder(CMedDoc& doc, CRasterView& view);
    // Where a cylinder at the pick point stands and how tall it is: from the underground layer's ground up to 5
    // above the surface's; on the surface without an underground layer it has no height. False without ground.
    static bool GetCylinderSpan(CMedDoc& doc, const V_Vector& pickPoint, V_Vector& base, float& height);

    // The select sub-mode's press: a click selection (then a drag begins) or else a band.
    static void OnMarkersSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    // The release: a drag of a marker or grid becomes its move command.
    static void OnMarkersRelease(CMedDoc& doc);
    // A move: the hover pick, then the band, or the drag of what the selection holds.
    static void OnMarkersDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void DragMarkers(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void DragNexusGrids(CMedDoc& doc, CRasterView& view, const RV_InputState& input);
    static void DragCylinder(CMedDoc& doc, const RV_InputState& input);
    // The first selected marker's move from where the drag began, when its type may stand at the new place;
    // otherwise it goes back silently.
    static void CommitMarkerMove(Editor_Marker& marker, CMedDoc& doc);
    static void CommitNexusGridMove(CMedDoc& doc, Editor_NexusGrid& grid);

    // The Delete key: the selected town grids, else the current cylinder, else the selected markers.
    static void DeleteSelection(CMedDoc& doc);
    // The selected markers and the selected camera waypoints, the markers as one history step and the waypoints as
    // another.
    static void DeleteSelectedMarkers(CMedDoc& doc);
    static void DeleteSelectedNexusGrids(CMedDoc& doc);
    static void DeleteCurrentCylinder(CMedDoc& doc);
    // The views drop their marker selections (the camera panel opening asks for it).
    static void ClearMarkerSelections(CMedDoc& doc, CView* pSender);
};
