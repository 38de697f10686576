/*
 * Turns the mouse and Delete key input of the 3D view into edits of markers, town grids and
 * cylinders. In the place mode, moves shift a preview held by the marker manager and a press
 * places what the preview shows. In the select mode, a press selects and saves where the item
 * stands, moves change the item directly, and the release compares it with the saved place and
 * records the difference as a command. The functions keep no state of their own: selection and
 * drag flag live in the document, the band in the view, so press, move and release depend on
 * arriving in that order.
 */
#include "editor/markup/RV_Markers.h"

#include "editor/cameras/DeleteCameraPointsCmd.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/DeleteMarkerCmd.h"
#include "editor/markup/DeleteNexusGridCommand.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/ModifyNexusGridCommand.h"
#include "editor/markup/MoveMarkerCmd.h"
#include "editor/markup/PlaceMarkerCmd.h"
#include "editor/markup/PlaceNexusGridCommand.h"
#include "editor/objects/Editor_Object.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
// How far the hover pick reaches along the cursor ray.
constexpr float kMarkerPickReach = 10000.0f;
// A band up to this many pixels wide and tall is still a click.
constexpr LONG kMarkerClickSlop = 5;
// Cylinders stand just above the lower ground and reach this far above the upper one.
constexpr float kCylinderLift = 0.05f;
constexpr float kCylinderHeadroom = 5.0f;
// Grids placed in the view belong to this player.
constexpr int32_t kPlacedGridPlayer = 9;
constexpr int32_t kTownGridSelection = static_cast<int32_t>(PLACEABLE_OBJECT_TYPE_NEXUS_GRID);

// The code travels in the pointer-sized hint argument and points at no object, so a view has to
// read it as a number and must not dereference it. The sender itself is not updated; with a null
// sender all views are.
void MarkersNotify(CMedDoc& doc, CView* pSender, uintptr_t code)
{
    doc.UpdateAllViews(pSender, MARKUP_HINT_EDIT, reinterpret_cast<CObject*>(code));
}

// The engine terrain of the layer; null, after the assertion of the text, when the layer has none.
V_Terrain* MarkersLayerTerrain(CMedDoc& doc, uint32_t layer, const char16_t* editorAssertion,
                               const char16_t* actualAssertion)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(editorAssertion, V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // An editor terrain without an engine terrain asserts too and then returns null, so callers
    // need a single null check for both cases.
    if (pEditorTerrain->GetTerrain() == nullptr)
        V_Assert::RaiseAndBreak(actualAssertion, V_THIS_FILE, __LINE__, u"");
    return pEditorTerrain->GetTerrain();
}

// Null for an empty selection. Starting, moving and committing a drag all go through this one
// item, so with several items selected only the first is dragged, and it has to stay first until
// the release.
Editor_Placeable* MarkersFirstSelected(CMedDoc& doc)
{
    auto* node = doc.m_MarkerManager.GetSelectedItems().GetHeadNode();
    return node != nullptr ? node->element : nullptr;
}

// The item the drag moves: its place (and a grid's angles) are kept to go back to and to record the move from.
void MarkersBeginDrag(CMedDoc& doc)
{
    Editor_Placeable* pItem = MarkersFirstSelected(doc);
    // A drag already under way keeps its saved place; saving again in the middle would lose the
    // point the move is measured from.
    if (doc.m_bDragging || pItem == nullptr)
        return;
    doc.m_bDragging = true;
    pItem->SetSavedPosition(pItem->GetPosition());
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pItem->GetRotationAngles(x, y, z);
    pItem->SetSavedRotationAngles(x, y, z);
}

// Each command a history step of its own when first, else a child of the step under way.
template <typename Command, typename Item> void MarkersDeleteAsOneStep(CMedDoc& doc, const std::vector<Item*>& items)
{
    bool hasStep = false;
    for (Item* pItem : items)
    {
        auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, pItem);
        // ExecuteCommand stands left of the || so that it runs for each item. With three items the
        // first call gets false and opens the step, and the others get true and join it. If the
        // first fails, hasStep stays false and the second opens the step instead; a later failure
        // does not reset it.
        hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep;
    }
}
} // namespace

void CRasterView::OnMarkersInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    CMedDoc& doc = *pDoc;
    const Editor_MarkerManager& markers = doc.m_MarkerManager;
    // Mode 1 places; any other value selects and drags.
    if (doc.m_PlaceSelectMode != 1)
    {
        if (input.IsPress())
            RV_Markers::OnMarkersSelect(doc, *this, input);
        else if (input.IsRelease())
            RV_Markers::OnMarkersRelease(doc);
        // Tested apart from press and release, so one input can both press and drag. Moves with
        // the button up must get through as well: they update the hover pick, and a band ends on
        // one of them, not in OnMarkersRelease.
        if (input.HasMoved())
            RV_Markers::OnMarkersDrag(doc, *this, input);
        return;
    }
    if (markers.m_PlaceGrid)
    {
        // Here a press wins over a move in the same input, so the item is placed at the preview as
        // the previous move left it.
        if (input.IsPress())
            RV_Markers::OnMarkersPlaceGrid(doc);
        else if (input.HasMoved())
            RV_Markers::OnMarkersMoveGridCursor(doc, input);
    }
    else if (markers.m_PlaceCylinder)
    {
        if (input.IsPress())
            RV_Markers::OnMarkersPlaceCylinder(doc, *this);
        else if (input.HasMoved())
            RV_Markers::OnMarkersMoveCylinderCursor(doc, input);
    }
    else if (input.IsPress())
        RV_Markers::OnMarkersPlaceMarker(doc, *this);
    else if (input.HasMoved())
        RV_Markers::OnMarkersMoveCursor(doc, *this, input);
}

bool CRasterView::KeyDeleteMarkers(CMedDoc& doc)
{
    if (doc.m_LevelSystem.DoesTerrainExist())
        RV_Markers::DeleteSelection(doc);
    // True even without a terrain, when nothing was deleted.
    return true;
}

// The preview set here is what PlaceMarker reads on the press, which brings no point of its own.
void RV_Markers::OnMarkersMoveCursor(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    doc.m_MarkerManager.UpdatePlacementPreview(input.m_PickPoint, view.GetCameraEye(), input.m_RayDirection);
}

void RV_Markers::OnMarkersPlaceMarker(CMedDoc& doc, CRasterView& view)
{
    PlaceMarker(doc, view);
}

void RV_Markers::PlaceMarker(CMedDoc& doc, CRasterView& view)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    // A press where the preview is not valid does nothing, without a message.
    if (!markers.IsPreviewValid())
        return;
    const uint32_t markerType = markers.m_CurrentMarkerType;
    if (markerType == V_MAX_ULONG)
    {
        V_Assert::RaiseAndBreak(u"markerTypeIndex != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const EditorMarkerTypeData* pMarkerTypeData = markers.GetMarkerTypeData(markerType);
    if (pMarkerTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pMarkerTypeData", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // A type without a maximum (a negative one) takes any number.
    const int32_t maximum = pMarkerTypeData->m_MaxMarkers;
    // The sign is tested before the cast, since a negative maximum cast to unsigned would become a
    // huge limit instead of none. With a maximum of 3, a third marker is still placed and a fourth
    // is refused; a maximum of 0 refuses the first.
    if (maximum >= 0 && markers.GetNumMarkersOfType(markerType) >= static_cast<uint32_t>(maximum))
    {
        V_String message;
        message.Format(u"Maximum number of markers (%d) for this type reached.", maximum);
        view.MessageBox(message.GetBuffer(), nullptr, MB_OK);
        return;
    }
    auto* pCmd = V_NewObject<PlaceMarkerCmd>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, markers.GetPreviewPosition());
    doc.ExecuteCommand(pCmd, false);
}

void RV_Markers::OnMarkersMoveGridCursor(CMedDoc& doc, const RV_InputState& input)
{
    Editor_Object* pNexusGrid = doc.m_MarkerManager.GetPlacementGridObject();
    if (pNexusGrid == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNexusGrid", V_THIS_FILE, __LINE__, u"");
        return;
    }
    pNexusGrid->SetPosition(input.m_PickPoint);
}

void RV_Markers::OnMarkersPlaceGrid(CMedDoc& doc)
{
    // The preview object supplies both place and angles, so the grid lands where the last move put
    // it and turned as the preview is. Without a preview object the press is ignored.
    const Editor_Object* pNexusGrid = doc.m_MarkerManager.GetPlacementGridObject();
    if (pNexusGrid == nullptr)
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    pNexusGrid->GetRotationAngles(x, y, z);
    auto* pCmd = V_NewObject<PlaceNexusGridCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, pNexusGrid->GetPosition(), x, y, z, kPlacedGridPlayer);
    doc.ExecuteCommand(pCmd, false);
}

// Both layers give the same span over the same spot. With the lower ground at 10 and the upper at
// 30, the base is at 10.05 and the height is 30 - 10 + 5 = 25, whether the pick point lies on the
// lower or the upper ground. The height can come out negative, so callers clamp it.
bool RV_Markers::GetCylinderSpan(CMedDoc& doc, const V_Vector& pickPoint, V_Vector& base, float& height)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const V_Terrain* pVisible = MarkersLayerTerrain(doc, layer, u"pVisibleEditorTerrain", u"pActualVisibleTerrain");
    if (pVisible == nullptr)
        return false;
    const float x = pickPoint.x;
    const float y = pickPoint.y;
    const float h = pVisible->GetHeightAt(x, y);
    // Written before the other layer is looked up, so a false return further down still leaves
    // base at the pick point and height at 0. Only a missing visible terrain leaves both arguments
    // untouched.
    base = V_Vector(x, y, pickPoint.z + kCylinderLift);
    height = 0.0f;
    if (layer == V_TERRAIN_LAYER_BOTTOM)
    {
        const V_Terrain* pAbove =
            MarkersLayerTerrain(doc, V_TERRAIN_LAYER_TOP, u"pAboveGroundTerrain", u"pActualAboveGroundTerrain");
        if (pAbove == nullptr)
            return false;
        height = pAbove->GetHeightAt(x, y) - h + kCylinderHeadroom;
        return true;
    }
    // Asked for directly and not through MarkersLayerTerrain, because a level without an
    // underground layer is a normal case here and must not assert.
    const Editor_Terrain* pBelowGround = doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM);
    if (pBelowGround == nullptr)
        return true;
    const V_Terrain* pBelow = pBelowGround->GetTerrain();
    if (pBelow == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualBelowGroundTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const float u = pBelow->GetHeightAt(x, y);
    base.z = u + kCylinderLift;
    height = h - u + kCylinderHeadroom;
    return true;
}

void RV_Markers::OnMarkersMoveCylinderCursor(CMedDoc& doc, const RV_InputState& input)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    // The result is not needed: the preview fields are written in place, and without a visible
    // terrain they keep their last values.
    GetCylinderSpan(doc, input.m_PickPoint, markers.m_CylinderPreviewBase, markers.m_CylinderPreviewHeight);
}

void RV_Markers::OnMarkersPlaceCylinder(CMedDoc& doc, CRasterView& view)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
    // The height is negative where the upper ground lies more than 5 below the lower one: 10 - 30
    // + 5 = -15 is stored as 0.
    pCylinder->m_Height = std::max(markers.m_CylinderPreviewHeight, 0.0f);
    pCylinder->m_Position = markers.m_CylinderPreviewBase;
    pCylinder->m_Radius = kPlacedCylinderRadius;
    pCylinder->m_CylinderID = doc.TakeNextGUID();
    V_PointerList<TransLevelCylinderStruct>::Node* pFound = nullptr;
    // The new cylinder either goes to the manager or is freed here, so it must not be used after
    // this. The document is marked modified and the views are told in both cases.
    if (markers.FindCylinder(*pCylinder, pFound))
        V_DeleteObject(pCylinder);
    else
        markers.AddCylinder(pCylinder);
    doc.SetModifiedFlag(TRUE);
    MarkersNotify(doc, &view, MARKUP_CODE_CYLINDERS_CHANGED);
}

void RV_Markers::OnMarkersSelect(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    // ClickSelect is handed only the Shift and Ctrl states, so what it selects rests on what the
    // manager already holds. When it reports false, a band starts at the cursor.
    if (!markers.ClickSelect(input.m_Shift, input.m_Ctrl))
    {
        view.m_IsBoxSelecting[MARKERS_BOX_SELECT] = true;
        view.m_MarkerBandAnchor = view.m_CursorPos;
        // Counts as a click until OnMarkersDrag sees the band outgrow the slop.
        view.m_MarkerClick = true;
    }
    else if (markers.GetSelectionKind() == kTownGridSelection)
    {
        MarkersBeginDrag(doc);
        MarkersNotify(doc, &view, MARKUP_CODE_GRIDS_CHANGED);
    }
    else if (markers.GetCurrentCylinderID() == V_MAX_ULONG)
    {
        // V_MAX_ULONG as the cylinder ID means that no cylinder is current. With a current one no
        // drag is begun: DragCylinder needs no saved place and asks only for the button.
        MarkersBeginDrag(doc);
        MarkersNotify(doc, &view, MARKUP_CODE_MARKER_SELECTION);
    }
    else
        MarkersNotify(doc, &view, MARKUP_CODE_CYLINDERS_CHANGED);
    view.RequestRedraw();
}

void RV_Markers::OnMarkersDrag(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    const V_Vector eye = view.GetCameraEye();
    // Runs on each move, during a band or a drag too.
    markers.PickItem(eye, eye + input.m_RayDirection * kMarkerPickReach);
    // The band comes first, whatever the selection holds, so that it always ends.
    if (view.m_IsBoxSelecting[MARKERS_BOX_SELECT])
    {
        if (input.m_LeftButton)
        {
            const RECT band = view.SpanDragRect(view.m_MarkerBandAnchor);
            // A band of 5 by 5 pixels is still a click, one of 6 by 2 is not. Shrinking the band
            // again does not bring the click back.
            if (band.right - band.left > kMarkerClickSlop || band.bottom - band.top > kMarkerClickSlop)
                view.m_MarkerClick = false;
            // The selection follows the band live, so when the button comes up it is already
            // complete.
            markers.SelectInFrustum(band, input.m_Shift);
            MarkersNotify(doc, &view, MARKUP_CODE_MARKER_SELECTION);
        }
        else
        {
            // The button is up: only the drawn rectangle and the flag are cleared, and the
            // selection stays as the last move with the button down made it.
            std::fill(std::begin(view.m_DragRect), std::end(view.m_DragRect), 0);
            view.m_bRedraw = true;
            view.m_IsBoxSelecting[MARKERS_BOX_SELECT] = false;
        }
        view.RequestRedraw();
        return;
    }
    if (markers.GetSelectionKind() == kTownGridSelection)
        DragNexusGrids(doc, view, input);
    else if (markers.GetCurrentCylinderID() == V_MAX_ULONG)
        DragMarkers(doc, view, input);
    else
        DragCylinder(doc, input);
}

// The new place comes from one of three sources, tried in order: a walkable mesh point under the
// cursor, the water or ground height for types limited to water, or else the mouse movement added
// to the old place. None of them records a command; that waits for the release.
void RV_Markers::DragMarkers(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_Placeable* pItem = MarkersFirstSelected(doc);
    // The type test protects the cast below: a band can select markers and town grids together, so
    // the first item may be a grid even though the selection does not count as one of grids.
    if (!input.m_LeftButton || !doc.m_bDragging || pItem == nullptr ||
        pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
        return;
    auto& marker = *static_cast<Editor_Marker*>(pItem);
    const uint32_t layer = marker.GetTerrainLayer();
    const V_Terrain* pTerrain = MarkersLayerTerrain(doc, layer, u"pEditorTerrain", u"pActualTerrain");
    if (pTerrain == nullptr)
        return;
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    const float width = pTerrain->GetWorldWidth();
    const float depth = pTerrain->GetWorldDepth();
    V_Vector meshPoint;
    if (markers.FindWalkablePoint(input.m_PickPoint, view.GetCameraEye(), input.m_RayDirection, false, meshPoint))
    {
        meshPoint.x = std::clamp(meshPoint.x, 0.0f, doc.m_LevelSystem.GetTopLayerWidth());
        meshPoint.y = std::clamp(meshPoint.y, 0.0f, doc.m_LevelSystem.GetTopLayerDepth());
        marker.SetPosition(meshPoint);
        // Off the terrain, the marker is described by its offset from the ground, measured at the
        // clamped point. A mesh at 12 over ground at 15 gives -3.
        marker.SetFollowsTerrain(false);
        // Signed: a mesh under the ground keeps its depth.
        marker.SetHeightOffset(meshPoint.z - doc.m_TerrainManager.GetHeight(layer, meshPoint.x, meshPoint.y));
        return;
    }
    const EditorMarkerTypeData* pType = markers.GetMarkerTypeData(marker.GetMarkerType());
    if (pType != nullptr && pType->m_LimitToWater)
    {
        // The marker can be dragged over dry land as well, where it takes the ground height.
        // Whether it may stay there is decided in CommitMarkerMove.
        V_Vector position = marker.GetPosition() + input.m_PickDelta;
        position.x = std::clamp(position.x, 0.0f, width);
        position.y = std::clamp(position.y, 0.0f, depth);
        position.z = pTerrain->GetHeightAt(position.x, position.y);
        uint32_t index = 0;
        pTerrain->GetClosestVertexIndex(position.x, position.y, index);
        const V_TerrainVertex* pVertex = pTerrain->GetVertex(index);
        // The lake ID is read from flags above the low 16 bits: 0x10000 leads to a lake lookup,
        // 0xFFFF does not, and the position then keeps the ground height.
        if (pVertex != nullptr && pVertex->m_ApplicationFlags > 0xFFFFu)
        {
            const Editor_Water* pWater =
                doc.m_WaterManager.FindLake(V_TERRAIN_GET_LAKE_ID(pVertex->m_ApplicationFlags));
            if (pWater == nullptr)
                V_Assert::RaiseAndBreak(u"pWater", V_THIS_FILE, __LINE__, u"");
            else
                position.z = pWater->GetWaterHeight(&doc);
        }
        marker.SetPosition(position);
        return;
    }
    V_Vector move = input.m_PickDelta;
    // With Z the whole move is replaced, so x and y stay put. The marker stops following the
    // terrain, which makes the offset code below apply to it.
    if (input.m_KeyZ)
    {
        move = V_Vector(0.0f, 0.0f, view.GetMouseRaise(input));
        marker.SetFollowsTerrain(false);
    }
    V_Vector position = marker.GetPosition() + move;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow: a width of 256 gives 0 to 255, a width of 0 gives 0 to 0 instead of 0 to -1.
    position.x = std::clamp(position.x, 0.0f, std::max(width - 1.0f, 0.0f));
    position.y = std::clamp(position.y, 0.0f, std::max(depth - 1.0f, 0.0f));
    marker.SetPosition(position);
    // The offset is measured anew at the clamped place before DropToTerrain runs: z 14 over ground
    // at 10 gives 4. A marker that still follows the terrain skips this.
    if (!marker.FollowsTerrain())
    {
        marker.SetHeightOffset(position.z - doc.m_TerrainManager.GetHeight(layer, position.x, position.y));
        marker.DropToTerrain();
    }
}

void RV_Markers::DragNexusGrids(CMedDoc& doc, CRasterView& view, const RV_InputState& input)
{
    Editor_Placeable* pGrid = MarkersFirstSelected(doc);
    if (!input.m_LeftButton || !doc.m_bDragging || pGrid == nullptr)
        return;
    // Ctrl turns the grid about z and leaves its place alone, so one input either turns or moves.
    if (input.m_Ctrl)
    {
        const float turn = view.GetMouseTurn(input, doc.m_RotateSpeed);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        pGrid->GetRotationAngles(x, y, z);
        pGrid->SetRotationAngles(x, y, z + turn);
        return;
    }
    const V_Terrain* pTerrain =
        MarkersLayerTerrain(doc, pGrid->GetTerrainLayer(), u"pEditorTerrain", u"pActualTerrain");
    if (pTerrain == nullptr)
        return;
    V_Vector position = pGrid->GetPosition() + input.m_PickDelta;
    position.x = std::clamp(position.x, 0.0f, std::max(pTerrain->GetWorldWidth() - 1.0f, 0.0f));
    position.y = std::clamp(position.y, 0.0f, std::max(pTerrain->GetWorldDepth() - 1.0f, 0.0f));
    // Replaces the z that came with the mouse movement, so the grid sits on the ground of its own
    // layer.
    position.z = pTerrain->GetHeightAt(position.x, position.y);
    pGrid->SetPosition(position);
}

void RV_Markers::DragCylinder(CMedDoc& doc, const RV_InputState& input)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    if (!input.m_LeftButton || markers.GetCurrentCylinderID() == V_MAX_ULONG)
        return;
    TransLevelCylinderStruct* pSelectedCylinder = markers.GetCylinder(markers.GetCurrentCylinderID());
    if (pSelectedCylinder == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSelectedCylinder", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The span goes into locals first, so a failed lookup leaves the cylinder as it was and not
    // half updated.
    V_Vector base;
    float height = 0.0f;
    if (!GetCylinderSpan(doc, input.m_PickPoint, base, height))
        return;
    pSelectedCylinder->m_Position = base;
    pSelectedCylinder->m_Height = std::max(height, 0.0f);
    // No command follows at the release, so each step has to mark the document itself.
    doc.SetModifiedFlag(TRUE);
}

void RV_Markers::OnMarkersRelease(CMedDoc& doc)
{
    Editor_Placeable* pItem = MarkersFirstSelected(doc);
    if (!doc.m_bDragging || doc.m_MarkerManager.GetCurrentCylinderID() != V_MAX_ULONG || pItem == nullptr)
        return;
    // Cleared before the commit, so the next press can begin a new drag even when the commit
    // refuses the move or finds nothing changed.
    doc.m_bDragging = false;
    if (doc.m_MarkerManager.GetSelectionKind() == kTownGridSelection)
    {
        // In a mixed selection the first item may not match the selection's kind; it is then not
        // cast and no move is recorded.
        if (pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
            CommitNexusGridMove(doc, *static_cast<Editor_NexusGrid*>(pItem));
    }
    else if (pItem->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
        CommitMarkerMove(*static_cast<Editor_Marker*>(pItem), doc);
}

void RV_Markers::CommitMarkerMove(Editor_Marker& marker, CMedDoc& doc)
{
    if (!doc.m_LevelSystem.DoesTerrainExist())
        return;
    V_Vector saved;
    marker.GetSavedPosition(saved);
    // A click that moved nothing makes no history step.
    if (saved == marker.GetPosition())
        return;
    // Dragging does not test whether the type may stand at a place, so this is where a bad one is
    // caught.
    if (!doc.m_MarkerManager.CheckMarkerPosition(&marker, marker.GetPosition()))
    {
        marker.SetPosition(saved);
        return;
    }
    auto* pCmd = V_NewObject<MoveMarkerCmd>(V_THIS_FILE, __LINE__);
    // At this point the marker stands at the new place while its saved position still holds the
    // start, so the command can take both from it.
    pCmd->Init(&doc, &marker);
    doc.ExecuteCommand(pCmd, false);
}

void RV_Markers::CommitNexusGridMove(CMedDoc& doc, Editor_NexusGrid& grid)
{
    V_Vector saved;
    grid.GetSavedPosition(saved);
    float angles[3] = {};
    float savedAngles[3] = {};
    grid.GetRotationAngles(angles[0], angles[1], angles[2]);
    grid.GetSavedRotationAngles(savedAngles[0], savedAngles[1], savedAngles[2]);
    // The angles count as well as the place: a grid that was only turned with Ctrl still becomes a
    // history step, while a plain click does not.
    if (saved == grid.GetPosition() && std::equal(std::begin(angles), std::end(angles), std::begin(savedAngles)))
        return;
    auto* pCmd = V_NewObject<ModifyNexusGridCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, &grid, -1, V_String(), -1);
    doc.ExecuteCommand(pCmd, false);
}

void RV_Markers::DeleteSelection(CMedDoc& doc)
{
    const Editor_MarkerManager& markers = doc.m_MarkerManager;
    // Without grids or a current cylinder the last branch runs even when no marker is selected,
    // which is how selected camera waypoints alone can be deleted.
    if (markers.GetSelectionKind() == kTownGridSelection)
        DeleteSelectedNexusGrids(doc);
    else if (markers.GetCurrentCylinderID() != V_MAX_ULONG)
        DeleteCurrentCylinder(doc);
    else
        DeleteSelectedMarkers(doc);
}

void RV_Markers::DeleteSelectedMarkers(CMedDoc& doc)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    // Reset before the commands run, so a type left from an earlier delete does not carry over.
    markers.m_LastRemovedType = V_MAX_ULONG;
    std::vector<Editor_Marker*> selected;
    // Empties the selection list before any delete command runs; the null from the empty list ends
    // the loop.
    while (Editor_Placeable* pItem = markers.GetSelectedItems().RemoveHead())
    {
        // A band can leave town grids among the markers: they stay, unselected.
        if (pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
            pItem->SetSelected(false);
        else
            selected.push_back(static_cast<Editor_Marker*>(pItem));
    }
    MarkersDeleteAsOneStep<DeleteMarkerCmd>(doc, selected);
    // Gathered before deleting, since a command that takes a waypoint out of the list would pull
    // the node from under this walk.
    std::vector<Editor_CameraPoint*> waypoints;
    for (auto* node = doc.m_CameraWaypoints.GetHeadNode(); node; node = node->next)
        if (node->element->IsSelected())
            waypoints.push_back(node->element);
    // Starts at false again, so the waypoints do not join the markers' step. The loop works like
    // MarkersDeleteAsOneStep but passes the point by reference, as this Init wants it.
    bool hasStep = false;
    for (Editor_CameraPoint* pPoint : waypoints)
    {
        auto* pCmd = V_NewObject<DeleteCameraPointsCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, *pPoint);
        hasStep = doc.ExecuteCommand(pCmd, hasStep) || hasStep;
    }
}

void RV_Markers::DeleteSelectedNexusGrids(CMedDoc& doc)
{
    // Copied out first, so the walk over the selection is finished before a command can change it.
    // Markers caught in the same band are passed over.
    std::vector<Editor_NexusGrid*> grids;
    for (auto* node = doc.m_MarkerManager.GetSelectedItems().GetHeadNode(); node; node = node->next)
        if (node->element->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
            grids.push_back(static_cast<Editor_NexusGrid*>(node->element));
    MarkersDeleteAsOneStep<DeleteNexusGridCommand>(doc, grids);
}

void RV_Markers::DeleteCurrentCylinder(CMedDoc& doc)
{
    Editor_MarkerManager& markers = doc.m_MarkerManager;
    if (markers.GetCurrentCylinderID() == V_MAX_ULONG)
        return;
    markers.RemoveCylinder(markers.GetCurrentCylinderID());
    // The ID has to be cleared after the removal, which still needs it. Left in place, it would
    // name a cylinder that is gone, and DragCylinder would assert on the next drag.
    markers.SetCurrentCylinderID(V_MAX_ULONG);
    doc.SetModifiedFlag(TRUE);
    MarkersNotify(doc, doc.m_pRasterView, MARKUP_CODE_CYLINDERS_CHANGED);
}

void RV_Markers::ClearMarkerSelections(CMedDoc& doc, CView* pSender)
{
    MarkersNotify(doc, pSender, MARKUP_CODE_CLEAR_MARKER_SELECTION);
}
