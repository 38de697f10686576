// The terrain mode's input handler of the 3D view: while the left button is down each tick makes one step of the
// current tool's command; the first tick of a stroke is a new history entry and the later ticks join it as
// children, so one stroke is one undo step. The release of a height stroke rebuilds what stands on the ground.

#include "editor/shell/RasterView.h"
#include "editor/shell/RasterViewStrokeStep.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/FlattenCmd.h"
#include "editor/terrain/HyperTerrainColorCmd.h"
#include "editor/terrain/HyperTerrainHeightCmd.h"
#include "editor/terrain/MoveHyperTerrainPatchCommand.h"
#include "editor/terrain/MoveSlopeNodeCommand.h"
#include "editor/terrain/PaintHeightCmd.h"
#include "editor/terrain/PaintHyperTerrainHeightCmd.h"
#include "editor/terrain/PaintSlopeCmd.h"
#include "editor/terrain/PaintTexturesCmd.h"
#include "editor/terrain/PaintVertColorCmd.h"
#include "editor/terrain/PlaceSlopeNodeCmd.h"
#include "editor/terrain/RoughenTerrainCmd.h"
#include "editor/terrain/SmoothTerrainCmd.h"
#include "editor/terrain/SmoothVertexColorCmd.h"
#include "editor/terrain/TerrainGrassCmd.h"
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr uintptr_t kTerrainPaintColorPickedCode = 68;
// Pick rays end at the eye plus the ray direction times this; a node beyond that end is not hit.
constexpr float kSlopeNodePickReach = 10000.0f;
constexpr LONG kSlopeNodeClickSlop = 5;
constexpr uintptr_t kSlopeNodeSelectionCode = 10;
// The terrain mode's slot among the view's band selections.
constexpr uint32_t TERRAIN_BOX_SELECT = 4;

// The smoothing tools' centre weight from the brush's rate: a slow brush keeps more of each vertex.
int32_t TerrainSmoothingWeight(const MedBrush& brush)
{
    // A rate of 0.25 gives 75 and a rate of 1 gives 0; the cast drops any fraction.
    return static_cast<int32_t>((1.0f - brush.m_Rate) * 100.0f);
}

// The slope node tool's step: a node of the current set at the pick point.
void PlaceSlopeNode(CRasterView& view, CMedDoc& doc, const RV_InputState& input)
{
    if (doc.m_CurrentSlopeNodeSetName.IsEmpty())
    {
        // Asked once per press, not on every tick the button stays down.
        if (input.IsPress())
            AfxMessageBox(u"Create a slope node set before attempting to create slope nodes.", MB_ICONSTOP);
        return;
    }
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    // Looked up by name on each tick, so the number handed to Init is the counter as the tick
    // before left it.
    const SlopeNodeSet* pSet =
        pEditorTerrain != nullptr
            ? pEditorTerrain->GetSlopeNodeManager().FindSlopeNodeSet(doc.m_CurrentSlopeNodeSetName)
            : nullptr;
    if (pSet == nullptr)
    {
        V_Assert::RaiseAndBreak(pEditorTerrain == nullptr ? u"pEditorTerrain" : u"pSlopeNodeSet", V_THIS_FILE, __LINE__,
                                u"");
        return;
    }
    // A node a tick would put within 1.0 of the chain's nodes is refused and not recorded, so a drag lays a chain
    // and a button held still places one node.
    view.TerrainStrokeStep<PlaceSlopeNodeCmd>(doc, input,
                                              [&doc, &input, pSet](PlaceSlopeNodeCmd& cmd)
                                              {
                                                  cmd.Init(&doc, doc.m_CurrentTerrainLayer, input.m_PickPoint,
                                                           pSet->m_UniqueIDForNextNode, doc.m_CurrentSlopeNodeSetName,
                                                           doc.m_SlopeNodeInsertMode);
                                              });
}
} // namespace

// Outside mode 2 the tick goes to the current tool; in mode 2 it goes to the press, drag or
// release of a selection, at most one of them per tick.
void CRasterView::OnTerrainInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (pDoc->m_PlaceSelectMode != 2)
        OnTerrainToolInput(*pDoc, input);
    else if (input.IsPress())
        OnTerrainSelectPress(input);
    else if (input.m_LeftButton && input.m_LeftButtonLastTick)
        OnTerrainSelectDrag(input);
    else if (input.IsRelease())
        OnTerrainSelectRelease(input);
    // The node under the cursor shows its hover sphere.
    if (Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer))
    {
        // Done after the branches above, so the hover is picked against the positions a drag has
        // just set.
        const V_Vector eye = GetCameraEye();
        pEditorTerrain->GetSlopeNodeManager().PickClosest(eye, eye + input.m_RayDirection * kSlopeNodePickReach);
    }
}

// Decides what the coming drag will move. A patch under the pick point comes first and leaves the
// slope nodes alone; without one, the press goes on to the nodes.
void CRasterView::OnTerrainSelectPress(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    Editor_Terrain* pCurrentEditorTerrain =
        pDoc != nullptr ? pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer) : nullptr;
    V_HyperTerrain2Layer* pCurrentHyperTerrainLayer =
        pCurrentEditorTerrain != nullptr ? pCurrentEditorTerrain->GetHyperTerrainLayer() : nullptr;
    if (pCurrentHyperTerrainLayer == nullptr)
    {
        // Each lookup above passes a null on to the next, so one test covers all three and the
        // message names the first that failed.
        V_Assert::RaiseAndBreak(pDoc == nullptr                    ? u"pDoc"
                                : pCurrentEditorTerrain == nullptr ? u"pCurrentEditorTerrain"
                                                                   : u"pCurrentHyperTerrainLayer",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (V_HyperTerrain2* pPatch = pCurrentHyperTerrainLayer->GetPatchAt(input.m_PickPoint.x, input.m_PickPoint.y))
    {
        // The drag moves the live patch tick by tick, so the corner it started from has to be kept
        // apart or it would be lost.
        pDoc->m_PatchDragStart = V_Vector(pPatch->GetX(), pPatch->GetY(), 0.0f);
        pDoc->m_pDraggedPatch = pPatch;
        return;
    }
    SelectSlopeNodesAtCursor(*pDoc, *pCurrentEditorTerrain, input);
}

// A hit starts a drag of the selected nodes and a miss opens a selection band. The two flags set
// here are what OnTerrainSelectDrag and OnTerrainSelectRelease go by.
void CRasterView::SelectSlopeNodesAtCursor(CMedDoc& doc, Editor_Terrain& terrain, const RV_InputState& input)
{
    const V_Vector eye = GetCameraEye();
    if (terrain.PickSlopeNode(eye, eye + input.m_RayDirection * kSlopeNodePickReach, input.m_Ctrl, input.m_Shift))
    {
        m_DraggingSlopeNodes = true;
        // The positions before the drag, which the release records as the moves' start.
        if (!m_SlopeNodePositionsSaved)
        {
            // The release clears this flag. Until then another press cannot overwrite the first
            // positions with ones that are already moved.
            m_SlopeNodePositionsSaved = true;
            // The whole selection is saved, not just the node that was hit, because the drag moves
            // all selected nodes. The pick has to come first, as it settles what is selected.
            for (auto* hNode = terrain.GetSelectedSlopeNodes()->GetHeadNode(); hNode; hNode = hNode->next)
                hNode->element->SetSavedPosition(hNode->element->GetPosition());
        }
    }
    else
    {
        m_IsBoxSelecting[TERRAIN_BOX_SELECT] = true;
        m_SlopeNodeBandAnchor = m_CursorPos;
        // The press counts as a click until the band grows past the slop in OnTerrainSelectDrag.
        m_SlopeNodeClick = true;
    }
    RequestRedraw();
    // UpdateAllViews leaves out the view passed as sender, which is why this one asks for its own
    // redraw above. The last argument carries a number in place of an object, so a receiver must
    // not use it as a pointer.
    doc.UpdateAllViews(this, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(kSlopeNodeSelectionCode));
}

// Without a held patch the tick serves the selection band or the node drag. With one, it tries to
// move the patch to the vertex closest to its shifted corner, and leaves it in place when the new
// place is off the layer or taken.
void CRasterView::OnTerrainSelectDrag(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    Editor_Terrain* pCurrentEditorTerrain =
        pDoc != nullptr ? pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer) : nullptr;
    V_Terrain* pActualTerrain = pCurrentEditorTerrain != nullptr ? pCurrentEditorTerrain->GetTerrain() : nullptr;
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr                    ? u"pDoc"
                                : pCurrentEditorTerrain == nullptr ? u"pCurrentEditorTerrain"
                                                                   : u"pActualTerrain",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_HyperTerrain2* pPatch = pDoc->m_pDraggedPatch;
    if (pPatch == nullptr)
    {
        if (m_IsBoxSelecting[TERRAIN_BOX_SELECT])
        {
            // The band is redone on every tick; a band of more than 5 pixels is no click any more.
            const RECT band = SpanDragRect(m_SlopeNodeBandAnchor);
            // A band of exactly 5 by 5 pixels is still a click. Nothing here sets the flag again,
            // so a band that grew and then shrank stays a band.
            if (band.right - band.left > kSlopeNodeClickSlop || band.bottom - band.top > kSlopeNodeClickSlop)
                m_SlopeNodeClick = false;
            pCurrentEditorTerrain->SelectSlopeNodesInFrustum(band);
        }
        else if (m_DraggingSlopeNodes)
        {
            // The nodes follow the cursor live; the release records the moves.
            for (auto* hNode = pCurrentEditorTerrain->GetSelectedSlopeNodes()->GetHeadNode(); hNode;
                 hNode = hNode->next)
                hNode->element->SetPosition(hNode->element->GetPosition() + input.m_PickDelta);
        }
        RequestRedraw();
        return;
    }
    const auto size = static_cast<uint32_t>(pPatch->GetSize());
    // The corner snaps to the vertex grid. From here on column and row are also used as world
    // coordinates, which relies on vertices one unit apart and counted from the world's origin.
    uint32_t column = 0, row = 0;
    pActualTerrain->GetClosestVertexIndices(column, row, pPatch->GetX() + input.m_PickDelta.x,
                                            pPatch->GetY() + input.m_PickDelta.y);
    const Level& level = pDoc->m_LevelSystem;
    // The far edge may touch the layer's edge: on a layer 128 wide, a patch of size 8 fits at
    // column 120 and is refused at 121.
    if (static_cast<float>(column + size) > level.GetTopLayerWidth() ||
        static_cast<float>(row + size) > level.GetTopLayerDepth())
        return;
    // One unit inside the patch on every side: patches may share an edge.
    const V_RectT<float> inside{static_cast<float>(column + 1), static_cast<float>(row + 1),
                                static_cast<float>(column + size - 1), static_cast<float>(row + size - 1)};
    // For a patch of size 8 at column 16 the tested span is 17 to 23, so neighbours that end at 16
    // or begin at 24 do not count. The patch itself is passed along because its present area would
    // otherwise be in its own way on a short move.
    if (pCurrentEditorTerrain->PatchOverlapsOthers(inside, pPatch))
        return;
    // The patch is named by its present corner, size and type, then given the new corner.
    pCurrentEditorTerrain->MoveHyperTerrainPatch(pPatch->GetX(), pPatch->GetY(), size, pPatch->GetType(),
                                                 static_cast<float>(column), static_cast<float>(row));
    pCurrentEditorTerrain->InvalidateHyperTerrainMesh();
    RequestRedraw();
}

// Ends whatever the press began. A band leaves no history entry, a node drag leaves one when a
// node has moved, and a held patch is handed to a move command.
void CRasterView::OnTerrainSelectRelease(const RV_InputState&)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    if (m_IsBoxSelecting[TERRAIN_BOX_SELECT])
    {
        m_IsBoxSelecting[TERRAIN_BOX_SELECT] = false;
        // Cleared so that no old band rectangle is left over once the selection is finished.
        std::fill(std::begin(m_DragRect), std::end(m_DragRect), 0);
    }
    if (pDoc->m_pDraggedPatch == nullptr)
    {
        // The moves are recorded before the flags below are cleared, since m_DraggingSlopeNodes is
        // what tells a node drag from a band.
        if (Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
            pEditorTerrain != nullptr && m_DraggingSlopeNodes)
            RecordSlopeNodeMoves(*pDoc, *pEditorTerrain);
        m_DraggingSlopeNodes = false;
        m_SlopeNodePositionsSaved = false;
        RequestRedraw();
        return;
    }
    // The drag has already put the patch in its new place; the command is there to give the move a
    // history entry. The false makes it an entry of its own and not a child of the last one.
    auto* pCommand = V_NewObject<MoveHyperTerrainPatchCommand>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc);
    pDoc->ExecuteCommand(pCommand, false);
    // The dragged patch stays set until the command has run. It then becomes the selected patch,
    // the one DeleteSelectedHyperTerrainPatch works on, even if the press was a plain click.
    pDoc->m_pSelectedPatch = pDoc->m_pDraggedPatch;
    pDoc->m_pDraggedPatch = nullptr;
    RequestRedraw();
}

void CRasterView::RecordSlopeNodeMoves(CMedDoc& doc, Editor_Terrain& terrain)
{
    // One entry for the drag: the first node's move, the others' as its children. A node the drag left where it
    // was has nothing to record.
    bool first = true;
    for (auto* hNode = terrain.GetSelectedSlopeNodes()->GetHeadNode(); hNode; hNode = hNode->next)
    {
        const Editor_Placeable& node = *hNode->element;
        V_Vector from;
        node.GetSavedPosition(from);
        const V_Vector& to = node.GetPosition();
        // An exact comparison is enough: the saved position was taken straight from GetPosition,
        // so an unmoved node matches it to the last bit.
        if (from.x == to.x && from.y == to.y && from.z == to.z)
            continue;
        auto* pCommand = V_NewObject<MoveSlopeNodeCommand>(V_THIS_FILE, __LINE__);
        pCommand->Init(&doc, node.GetGUID(), node.GetTerrainLayer(), from, to);
        // The flag falls only when a command succeeded, so a refused first move does not leave the
        // others to join an older entry. With nodes A, B and C of which A did not move, B becomes
        // the entry and C its child.
        if (doc.ExecuteCommand(pCommand, !first))
            first = false;
    }
}

void CRasterView::DeleteSelectedHyperTerrainPatch()
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The question is not asked when no patch is selected, because the first test already ends the
    // condition.
    if (pDoc->m_pSelectedPatch == nullptr ||
        AfxMessageBox(u"Deleting a HyperTerrain patch can NOT be undone.  Are you sure?", MB_YESNO) != IDYES)
        return;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    pEditorTerrain->DeleteHyperTerrainPatch(pDoc->m_pSelectedPatch);
    // The patch is gone after the delete, so the document must not keep pointing at it.
    pDoc->m_pSelectedPatch = nullptr;
    // No command is made for this delete, so the document is marked as changed here.
    pDoc->SetModifiedFlag(TRUE);
    RequestRedraw();
}

// Works in two stages. The first switch handles vertex selection and the ground height tools,
// which share one rebuild on release; other tools fall to its default and go on to the second
// switch. There a case that breaks gets a mini-map refresh on release, and a case that returns
// does not.
void CRasterView::OnTerrainToolInput(CMedDoc& doc, const RV_InputState& input)
{
    // The swaps below change this local copy, so they last as long as the key is held and the
    // user's chosen tool stays as it is in the document.
    uint32_t tool = doc.m_TerrainTool;
    // Ctrl swaps the tools of a pair; Shift turns the vertex colour tool into the dropper.
    if (input.m_Ctrl)
    {
        // The tests must stay one else-if chain: as separate tests, raise would turn into lower
        // and the next one would turn it back.
        if (tool == TERRAINTOOL_RAISE)
            tool = TERRAINTOOL_LOWER;
        else if (tool == TERRAINTOOL_LOWER)
            tool = TERRAINTOOL_RAISE;
        else if (tool == TERRAINTOOL_SMOOTH)
            tool = TERRAINTOOL_ROUGHEN;
        else if (tool == TERRAINTOOL_ROUGHEN)
            tool = TERRAINTOOL_SMOOTH;
        else if (tool == TERRAINTOOL_GRASS)
            tool = TERRAINTOOL_MOW;
        else if (tool == TERRAINTOOL_MOW)
            tool = TERRAINTOOL_GRASS;
        else if (tool == TERRAINTOOL_HYPER_RAISE)
            tool = TERRAINTOOL_HYPER_LOWER;
        else if (tool == TERRAINTOOL_HYPER_LOWER)
            tool = TERRAINTOOL_HYPER_RAISE;
        else if (tool == TERRAINTOOL_HYPER_SMOOTH)
            tool = TERRAINTOOL_HYPER_ROUGHEN;
        else if (tool == TERRAINTOOL_HYPER_ROUGHEN)
            tool = TERRAINTOOL_HYPER_SMOOTH;
    }
    // None of the Ctrl swaps touches the colour tool, so Ctrl and Shift together still give the
    // dropper.
    if (tool == TERRAINTOOL_VERTEXCOLOR && input.m_Shift)
        tool = TERRAINTOOL_DROPPER;

    // Taken on the press alone: the slope steps of a stroke all use this point, and a point that
    // followed the cursor would tilt a new plane through each tick.
    if (input.IsPress())
        m_StrokeStart = input.m_PickPoint;
    const bool down = input.m_LeftButton;
    const bool release = input.IsRelease();
    bool heightTool = true;
    switch (tool)
    {
    case TERRAINTOOL_SELECT:
        if (down)
        {
            SelectFootprintVertices(&doc, !input.m_Ctrl);
            RequestRedraw();
        }
        // Selecting changes no height, so it leaves before the rebuild on release.
        return;
    case TERRAINTOOL_RAISE:
    case TERRAINTOOL_LOWER:
        if (down)
            TerrainStrokeStep<PaintHeightCmd>(
                doc, input, [&doc, tool](PaintHeightCmd& cmd) { cmd.Init(&doc, tool == TERRAINTOOL_RAISE); });
        break;
    case TERRAINTOOL_SMOOTH:
        if (down)
            TerrainStrokeStep<SmoothTerrainCmd>(doc, input,
                                                [&doc](SmoothTerrainCmd& cmd)
                                                { cmd.Init(&doc, TerrainSmoothingWeight(doc.m_CurrentBrush)); });
        break;
    case TERRAINTOOL_ROUGHEN:
        if (down)
            TerrainStrokeStep<RoughenTerrainCmd>(
                doc, input, [&doc](RoughenTerrainCmd& cmd) { cmd.Init(&doc, doc.m_RoughenAmount); });
        break;
    case TERRAINTOOL_FLATTEN:
        if (down)
        {
            // Without the constraint the target is fixed by the first tick: a stroke begun at
            // height 14.2 flattens to 14.2 however high the ground is that it crosses. With it,
            // the document's height is read on each tick, so a change takes effect within the
            // stroke.
            if (doc.m_ConstrainHeightOn)
                m_FlattenStrokeHeight = doc.m_ConstrainHeight;
            else if (!input.m_LeftButtonLastTick)
                m_FlattenStrokeHeight = input.m_PickPoint.z;
            TerrainStrokeStep<FlattenCmd>(doc, input,
                                          [&doc, this](FlattenCmd& cmd)
                                          {
                                              cmd.Init(&doc);
                                              // Given after Init, so the stroke's height is the
                                              // one that stands whatever Init has set.
                                              cmd.SetTargetHeight(m_FlattenStrokeHeight);
                                          });
        }
        break;
    case TERRAINTOOL_SLOPE:
        if (down)
            TerrainStrokeStep<PaintSlopeCmd>(doc, input,
                                             [&doc, this](PaintSlopeCmd& cmd)
                                             {
                                                 // Init reads the angle and direction from the
                                                 // document but not the start point, so the call
                                                 // after it is needed for the plane to pass through
                                                 // the stroke's start.
                                                 cmd.Init(&doc);
                                                 cmd.SetStartPoint(m_StrokeStart);
                                             });
        break;
    default:
        // The flag starts true and falls only here, so a height tool needs no more than a break to
        // get the rebuild. A tool that leaves the ground alone belongs in the second switch.
        heightTool = false;
        break;
    }
    if (heightTool)
    {
        // Once for the whole stroke and not on each tick, because the work covers lakes,
        // passability and placeables.
        if (release)
        {
            RebuildAfterHeightStroke(doc);
            RequestRedraw();
        }
        return;
    }

    switch (tool)
    {
    case TERRAINTOOL_TEXTURE:
        if (down)
        {
            // A new stroke paints at once; a drag paints again where the cursor reached another point.
            const V_Vector& at = input.m_PickPoint;
            // The height of the point plays no part. A fresh press on the same spot still paints,
            // as the first test lets it through before the points are compared.
            if (!input.m_LeftButtonLastTick || at.x != m_LastTexturePaintPoint.x || at.y != m_LastTexturePaintPoint.y)
                TerrainStrokeStep<PaintTexturesCmd>(doc, input, [&doc](PaintTexturesCmd& cmd) { cmd.Init(&doc); });
            m_LastTexturePaintPoint = at;
        }
        break;
    case TERRAINTOOL_VERTEXCOLOR:
        // With the hyper-terrain shown the colour tools paint its patches instead of the ground.
        if (down && doc.m_ShowHyperTerrain)
            TerrainStrokeStep<PaintHyperTerrainVertexColorCommand>(
                doc, input, [&doc, &input](PaintHyperTerrainVertexColorCommand& cmd) { cmd.Init(&doc, input.m_Ctrl); });
        else if (down)
            TerrainStrokeStep<PaintVertColorCmd>(
                doc, input, [&doc, &input](PaintVertColorCmd& cmd) { cmd.Init(&doc, input.m_Ctrl, input.m_Alt); });
        break;
    case TERRAINTOOL_SMOOTHCOLOR:
        if (down && doc.m_ShowHyperTerrain)
            TerrainStrokeStep<SmoothHyperTerrainVertexColorCommand>(
                doc, input,
                [&doc](SmoothHyperTerrainVertexColorCommand& cmd)
                { cmd.Init(&doc, TerrainSmoothingWeight(doc.m_CurrentBrush)); });
        else if (down)
            TerrainStrokeStep<SmoothVertexColorCmd>(doc, input,
                                                    [&doc](SmoothVertexColorCmd& cmd)
                                                    { cmd.Init(&doc, TerrainSmoothingWeight(doc.m_CurrentBrush)); });
        break;
    case TERRAINTOOL_DROPPER:
        // Runs on each tick the button is down, so dragging keeps taking colours and the last one
        // found stays.
        if (down)
            TakeTerrainColor(doc, input.m_PickPoint);
        break;
    case TERRAINTOOL_GRASS:
        if (down)
            TerrainStrokeStep<PaintGrassCmd>(doc, input, [&doc](PaintGrassCmd& cmd) { cmd.Init(&doc); });
        break;
    case TERRAINTOOL_MOW:
        if (down)
            TerrainStrokeStep<MowGrassCmd>(doc, input, [&doc](MowGrassCmd& cmd) { cmd.Init(&doc); });
        break;
    case TERRAINTOOL_HYPER_RAISE:
    case TERRAINTOOL_HYPER_LOWER:
        if (down)
            TerrainStrokeStep<PaintHyperTerrainHeightCmd>(doc, input,
                                                          [&doc, tool](PaintHyperTerrainHeightCmd& cmd)
                                                          { cmd.Init(&doc, tool == TERRAINTOOL_HYPER_RAISE); });
        // The hyper-terrain height tools return here and below, past the mini-map refresh at the
        // end.
        return;
    case TERRAINTOOL_HYPER_SMOOTH:
        if (down)
            TerrainStrokeStep<SmoothHyperTerrainHeightCmd>(
                doc, input,
                [&doc](SmoothHyperTerrainHeightCmd& cmd)
                { cmd.Init(&doc, TerrainSmoothingWeight(doc.m_CurrentBrush)); });
        return;
    case TERRAINTOOL_HYPER_ROUGHEN:
        if (down)
            TerrainStrokeStep<RoughenHyperTerrainHeightCmd>(
                doc, input, [&doc](RoughenHyperTerrainHeightCmd& cmd) { cmd.Init(&doc); });
        return;
    case TERRAINTOOL_HYPER_FLATTEN:
        if (down)
            TerrainStrokeStep<FlattenHyperTerrainHeightCmd>(
                doc, input, [&doc](FlattenHyperTerrainHeightCmd& cmd) { cmd.Init(&doc); });
        return;
    case TERRAINTOOL_SLOPENODES:
        // Called on each tick, not just on the press, so that a drag can lay several nodes.
        if (down)
            PlaceSlopeNode(*this, doc, input);
        return;
    default:
        // The push-pull tool works in its own panel.
        return;
    }
    // Reached by the texture, colour, dropper, grass and mowing tools, once at the end of a
    // stroke.
    if (release)
        RefreshMiniMap(doc);
}

// Makes the colour under the point the paint colour, from the hyper-terrain where a shown patch
// lies there and otherwise from the closest vertex of the ground.
void CRasterView::TakeTerrainColor(CMedDoc& doc, const V_Vector& at)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    const V_Terrain* pActualTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    uint32_t argb = 0;
    V_HyperTerrain2Layer* pHyperTerrainLayer =
        doc.m_ShowHyperTerrain ? pEditorTerrain->GetHyperTerrainLayer() : nullptr;
    // The layer is null on purpose while the hyper-terrain is hidden, so the flag is tested again
    // to tell that from a layer that is really missing.
    if (doc.m_ShowHyperTerrain && pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // A shown patch under the point gives its own colour.
    if (pHyperTerrainLayer != nullptr && pHyperTerrainLayer->GetPatchAt(at.x, at.y) != nullptr)
        argb = pHyperTerrainLayer->GetVertexColorAt(at.x, at.y);
    else
    {
        uint32_t index = 0;
        // Also reached with the hyper-terrain shown when no patch lies under the point.
        pActualTerrain->GetClosestVertexIndex(at.x, at.y, index);
        const V_TerrainVertex* pTerrainVertex = pActualTerrain->GetVertex(index);
        if (pTerrainVertex == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pTerrainVertex", V_THIS_FILE, __LINE__, u"");
            return;
        }
        // Red and blue change places below while alpha and green stay: 0xFF804020 becomes
        // 0xFF204080.
        argb = pTerrainVertex->m_DiffuseColor.GetPacked();
    }
    // The paint colour keeps red in its lowest byte.
    doc.m_PaintColor = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
    doc.UpdateAllViews(this, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(kTerrainPaintColorPickedCode));
    RequestRedraw();
}

// The last test reads the document's tool and not the swapped one, which gives the same answer
// because Ctrl swaps raise and lower with each other.
void CRasterView::RebuildAfterHeightStroke(CMedDoc& doc)
{
    doc.m_WaterManager.RebuildAllLakes();
    doc.RebuildLayerPassability(doc.m_CurrentTerrainLayer);
    // Dropping the placeables can move them after passability was worked out, which is why a
    // second look may be needed below.
    doc.DropAllPlaceablesToTerrain();
    // Raise and lower (either way round with Ctrl) look again once everything stands on the new ground. The maps
    // are built only when one of their inputs changed since the first look; otherwise this costs a comparison.
    if (doc.m_TerrainTool == TERRAINTOOL_RAISE || doc.m_TerrainTool == TERRAINTOOL_LOWER)
        doc.RebuildLayerPassability(doc.m_CurrentTerrainLayer);
    // Comes last, when the ground and what stands on it are settled.
    RefreshMiniMap(doc);
}
