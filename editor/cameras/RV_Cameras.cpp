// The Cameras mode's input in the 3D view: camera mesh strokes in the place sub-mode and the drag of a camera path
// node's eye or target in the select sub-mode.

#include "editor/shell/RasterView.h"

#include "editor/cameras/FlattenCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshSlopeCommand.h"
#include "editor/cameras/SmoothCameraMeshHeightCommand.h"
#include "editor/document/CMedDoc.h"
#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/Editor_CameraPathManager.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
// Every other value of m_PlaceSelectMode is handled as the place sub-mode.
constexpr uint32_t kCamerasSelectSubMode = 2;
// These numbers are compared directly with the document's m_CameraTool, so they must stay equal to
// the values stored there.
enum CamerasTool : uint32_t
{
    CAMERAS_TOOL_RAISE = 0,
    CAMERAS_TOOL_LOWER = 1,
    CAMERAS_TOOL_SMOOTH = 2,
    CAMERAS_TOOL_FLATTEN = 3,
    CAMERAS_TOOL_SLOPE = 4,
};
} // namespace

void CRasterView::OnCamerasInput(const RV_InputState& input)
{
    CMedDoc* pDoc = GetMedDoc();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    if (pDoc->m_PlaceSelectMode != kCamerasSelectSubMode)
    {
        OnCameraMeshInput(*pDoc, input);
        return;
    }
    // One tick does one thing. A press that also moved the mouse only starts the drag, and a
    // release that also moved it only ends the drag, so that tick's movement is not applied to the
    // node.
    if (input.IsPress())
        OnCameraNodeDragStart(*pDoc);
    else if (input.IsRelease())
        OnCameraNodeDragEnd(*pDoc);
    else if (input.HasMoved())
        OnCameraNodeMove(*pDoc, input);
}

void CRasterView::OnCameraMeshInput(CMedDoc& doc, const RV_InputState& input)
{
    // There is no press or release handling here: every tick with the left button down builds one
    // command of its own.
    if (!input.m_LeftButton)
        return;
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    UndoableCmd* pCmd = nullptr;
    switch (doc.m_CameraTool)
    {
    case CAMERAS_TOOL_RAISE:
    case CAMERAS_TOOL_LOWER:
    {
        // Ctrl turns raising into lowering and back.
        auto* pPaint = new PaintCameraMeshHeightCommand;
        pPaint->Init(&doc, (doc.m_CameraTool == CAMERAS_TOOL_RAISE) != input.m_Ctrl);
        pCmd = pPaint;
        break;
    }
    case CAMERAS_TOOL_SMOOTH:
    {
        auto* pSmooth = new SmoothCameraMeshHeightCommand;
        // A higher brush rate gives the vertex itself less say: rate 0.25 gives a centre weight of
        // 75, and rate 1 gives 0, which leaves the mean of the neighbours alone. The cast drops
        // any fraction.
        pSmooth->Init(&doc, static_cast<int32_t>((1.0f - doc.m_CurrentBrush.m_Rate) * 100.0f));
        pCmd = pSmooth;
        break;
    }
    case CAMERAS_TOOL_FLATTEN:
    {
        auto* pFlatten = new FlattenCameraMeshHeightCommand;
        pFlatten->Init(&doc);
        // The constrained height is read again on each tick. Without it the height is sampled
        // once, on the stroke's first tick, and kept in m_FlattenStrokeHeight; sampling on later
        // ticks would chase the surface that the stroke is changing.
        if (doc.m_bCameraMeshConstrain)
            m_FlattenStrokeHeight = doc.m_CameraMeshConstrainHeight;
        else if (!input.m_LeftButtonLastTick)
            m_FlattenStrokeHeight = doc.GetCameraMeshHeight(layer, input.m_PickPoint.x, input.m_PickPoint.y);
        pFlatten->m_FlattenHeight = m_FlattenStrokeHeight;
        pCmd = pFlatten;
        break;
    }
    case CAMERAS_TOOL_SLOPE:
    {
        auto* pSlope = new PaintCameraMeshSlopeCommand;
        pSlope->Init(&doc);
        // The origin is fixed on the first tick, so every later step of the stroke slopes from the
        // same point. Its z is the camera mesh's height there, not the z of the pick.
        if (!input.m_LeftButtonLastTick)
        {
            m_StrokeStart = input.m_PickPoint;
            m_StrokeStart.z = doc.GetCameraMeshHeight(layer, input.m_PickPoint.x, input.m_PickPoint.y);
        }
        pSlope->m_SlopeOrigin = m_StrokeStart;
        pCmd = pSlope;
        break;
    }
    // An unknown tool leaves before KeepStrokeStep, which would otherwise be given a null command.
    default:
        return;
    }
    KeepStrokeStep(doc, input, pCmd);
}

// Relies on the node that an earlier hover tick picked. The positions saved here serve
// OnCameraNodeDragEnd twice: to detect a click without movement and as the command's old state.
void CRasterView::OnCameraNodeDragStart(CMedDoc& doc)
{
    Editor_CameraPathManager& paths = doc.m_CameraPathManager;
    Editor_CameraPathNode* pNode = paths.m_pNodeUnderCursor;
    if (pNode == nullptr)
        return;
    pNode->m_EyeAtDragStart = pNode->m_Eye;
    pNode->m_TargetAtDragStart = pNode->m_Target;
    paths.m_IsDragging = true;
}

void CRasterView::OnCameraNodeMove(CMedDoc& doc, const RV_InputState& input)
{
    Editor_CameraPathManager& paths = doc.m_CameraPathManager;
    // Picking happens only between drags. During a drag the node under the cursor has to stay the
    // same, even if the mouse runs ahead of it.
    if (!paths.m_IsDragging)
    {
        paths.PickNode(GetCameraEye(), input.m_RayDirection);
        return;
    }
    Editor_CameraPathNode* pNode = paths.m_pNodeUnderCursor;
    if (pNode == nullptr)
        return;
    // A drag is horizontal by default. Holding Z replaces the whole step with a vertical one, so
    // the two never mix within a tick.
    V_Vector step = input.m_PickDelta;
    step.z = 0.0f;
    if (input.m_KeyZ)
        step = V_Vector(0.0f, 0.0f, GetMouseRaise(input));
    // When both flags are set the eye wins, and one drag step never moves both ends.
    if (pNode->m_IsEyeUnderCursor)
        pNode->m_Eye = pNode->m_Eye + step;
    else if (pNode->m_IsTargetUnderCursor)
        pNode->m_Target = pNode->m_Target + step;
    Editor_CameraPath* pCameraPath = paths.FindPathOfNode(pNode);
    V_ASSERT(pCameraPath);
    if (pCameraPath == nullptr)
        return;
    pCameraPath->RebuildSplines(false);
    pCameraPath->m_IsDirty = true;
    RequestRedraw();
}

void CRasterView::OnCameraNodeDragEnd(CMedDoc& doc)
{
    Editor_CameraPathManager& paths = doc.m_CameraPathManager;
    Editor_CameraPathNode* pNode = paths.m_pNodeUnderCursor;
    if (!paths.m_IsDragging || pNode == nullptr)
        return;
    Editor_CameraPath* pCameraPath = paths.FindPathOfNode(pNode);
    V_ASSERT(pCameraPath);
    if (pCameraPath == nullptr)
        return;
    // Cleared before the comparison below, so that a plain click ends the drag too.
    paths.m_IsDragging = false;
    // A click that moved nothing leaves no step in the history.
    if (pNode->m_Eye == pNode->m_EyeAtDragStart && pNode->m_Target == pNode->m_TargetAtDragStart)
        return;
    auto* pCommand = new MoveCameraPathNodeCmd;
    // The old eye and target go first, the new ones second. The node already stands at the new
    // pair, because OnCameraNodeMove applied each step as it came.
    pCommand->Init(&doc, *pNode, pCameraPath->m_ScriptName, {pNode->m_EyeAtDragStart, pNode->m_TargetAtDragStart},
                   {pNode->m_Eye, pNode->m_Target});
    doc.ExecuteCommand(pCommand, false);
    RequestRedraw();
}
