// The Traps edit mode in the 3D view: a press in the place sub-mode puts a point of the panel's kind and function
// mode on the ground for the current trap; in the select sub-mode a press picks points and grabs the hovered
// point's handles under the cursor, the held button moves, turns (Ctrl) or resizes (a grabbed handle) the selected
// points, and the release records each of them, as one history step. Delete removes the selected traps and points.

#include "editor/document/CMedDoc.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/DeleteTrapCommand.h"
#include "editor/markup/DeleteTrapEntityCommand.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/ModifyTrapEntityParametersCommand.h"
#include "editor/markup/TrapCmd.h"
#include "editor/shell/RasterView.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// A drag keeps points this far inside the level's near edges.
constexpr float kTrapEdgeMargin = 0.01f;
// The document's sub-mode in which a press places a point.
constexpr uint32_t kTrapsPlaceSubMode = 1;

CMedDoc* RequireDoc(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    return pDoc;
}

// The selected item as a point; null for a selected trap, which the drag and release leave alone.
Editor_TrapEntity* AsPoint(Editor_Placeable* pItem)
{
    return TrapCmd::KindOfPlaceableType(pItem->GetPlaceableType()) >= 0 ? static_cast<Editor_TrapEntity*>(pItem)
                                                                         : nullptr;
}

template <typename Visit> void ForEachSelectedPoint(const Editor_TrapManager& traps, Visit visit)
{
    for (auto* node = traps.GetSelectedItems().GetHeadNode(); node != nullptr; node = node->next)
        if (Editor_TrapEntity* pPoint = AsPoint(node->element))
            visit(*pPoint);
}

float DistanceInPlane(const V_Vector& a, const V_Vector& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Back to the state of the press; the sizes as they were kept, a radius point's unused length and width included.
void PutBack(Editor_TrapEntity& point)
{
    V_Vector position;
    point.GetSavedPosition(position);
    point.SetPosition(position);
    float x = 0.0f, y = 0.0f, z = 0.0f;
    point.GetSavedRotationAngles(x, y, z);
    point.SetRotationAngles(x, y, z);
    point.RestoreSizes(point.GetRadius(), point.GetSavedLength(), point.GetSavedWidth());
}

// The point's state now, as the release's command records it; the radius is left as it is.
TrapEntityParameters CurrentState(const Editor_TrapEntity& point)
{
    TrapEntityParameters parameters;
    point.GetName(parameters.m_Name);
    parameters.m_Position = point.GetPosition();
    point.GetRotationAngles(parameters.m_RotationAngles[0], parameters.m_RotationAngles[1],
                            parameters.m_RotationAngles[2]);
    parameters.m_Length = point.GetLength();
    parameters.m_Width = point.GetWidth();
    return parameters;
}
} // namespace

void CRasterView::OnTrapsInput(const RV_InputState& input)
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr)
        return;
    if (pDoc->m_PlaceSelectMode == kTrapsPlaceSubMode)
    {
        if (input.IsPress())
            OnTrapsPlace(&input);
    }
    else if (pDoc->m_PlaceSelectMode == PLACEABLE_SELECT_SUBMODE)
    {
        if (input.IsPress())
            OnTrapsSelect(&input);
        else if (input.IsHeld())
            OnTrapsDrag(&input);
        else if (input.IsRelease())
            OnTrapsRelease();
    }
    // After the handler: a press acts on what the cursor was over on the tick before.
    pDoc->m_TrapManager.UpdateHover(GetCameraEye(), input.m_RayDirection);
}

void CRasterView::OnTrapsPlace(const RV_InputState* pInput)
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr || pInput == nullptr)
        return;
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    // Object points are made by linking an object in the panel; off the ground there is nowhere to put one.
    if (traps.m_CurrentTrapGUID == V_MAX_ULONG || traps.m_CurrentFunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_OBJECT ||
        !pInput->m_Picked)
        return;
    auto* pNewCreateTrapEntityCommand = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
    pNewCreateTrapEntityCommand->Init(pDoc, pInput->m_PickPoint, traps.m_CurrentTrapGUID, traps.m_CurrentFunctionMode,
                                      traps.m_CurrentEntityKind, V_MAX_ULONG);
    pDoc->ExecuteCommand(pNewCreateTrapEntityCommand, false);
}

void CRasterView::OnTrapsSelect(const RV_InputState* pInput)
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr || pInput == nullptr)
        return;
    Editor_TrapManager& traps = pDoc->m_TrapManager;
    traps.SelectByRay(pInput->m_Shift, GetCameraEye(), pInput->m_RayDirection, pInput->m_Ctrl);
    traps.GrabHoveredHandles();
    // The release's commands undo to these.
    ForEachSelectedPoint(traps, [](Editor_TrapEntity& point) { point.SaveState(); });
}

void CRasterView::OnTrapsDrag(const RV_InputState* pInput)
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr || pInput == nullptr)
        return;
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    if (traps.GetSelectedItems().GetSize() == 0)
        return;
    if (pInput->m_Ctrl)
    {
        const CSize size = GetViewSize();
        const float a = static_cast<float>(pInput->m_MouseDeltaX) / static_cast<float>(std::max<LONG>(size.cx, 1)) *
                        pDoc->m_RotateSpeed;
        const float b = static_cast<float>(pInput->m_MouseDeltaY) / static_cast<float>(std::max<LONG>(size.cy, 1)) *
                        pDoc->m_RotateSpeed;
        const float turn = std::fabs(a) >= std::fabs(b) ? a : b;
        ForEachSelectedPoint(traps,
                             [turn](Editor_TrapEntity& point)
                             {
                                 float x = 0.0f, y = 0.0f, z = 0.0f;
                                 point.GetRotationAngles(x, y, z);
                                 point.SetRotationAngles(x, y, z + turn);
                             });
    }
    else
    {
        const float maxX = std::max(pDoc->m_LevelSystem.GetTopLayerWidth(), kTrapEdgeMargin);
        const float maxY = std::max(pDoc->m_LevelSystem.GetTopLayerDepth(), kTrapEdgeMargin);
        ForEachSelectedPoint(traps,
                             [&](Editor_TrapEntity& point)
                             {
                                 // A grabbed handle resizes whatever the mode; the setters clamp the size.
                                 const float across = 2.0f * DistanceInPlane(point.GetPosition(), pInput->m_PickPoint);
                                 if (point.IsHandleGrabbed(0) || point.IsHandleGrabbed(1))
                                     point.SetWidth(across);
                                 else if (point.IsHandleGrabbed(2) || point.IsHandleGrabbed(3))
                                     point.SetLength(across);
                                 else
                                 {
                                     V_Vector position = point.GetPosition() + pInput->m_PickDelta;
                                     position.x = std::clamp(position.x, kTrapEdgeMargin, maxX);
                                     position.y = std::clamp(position.y, kTrapEdgeMargin, maxY);
                                     point.SetPosition(position);
                                 }
                             });
    }
    ShowSelectionProperties(*pDoc);
}

void CRasterView::OnTrapsRelease()
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr)
        return;
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    if (traps.GetSelectedItems().GetSize() == 0)
        return;
    bool hasStep = false;
    ForEachSelectedPoint(traps,
                         [&](Editor_TrapEntity& point)
                         {
                             // Trigger areas may not overlap: the point goes back silently.
                             if (traps.GetTriggerPoint(point.GetGUID()) != nullptr &&
                                 traps.OverlapsOtherTriggerPoint(point))
                             {
                                 PutBack(point);
                                 return;
                             }
                             auto* pNewModifyTrapCommand =
                                 V_NewObject<ModifyTrapEntityParametersCommand>(V_THIS_FILE, __LINE__);
                             pNewModifyTrapCommand->Init(pDoc, point.GetGUID(), CurrentState(point));
                             hasStep = pDoc->ExecuteCommand(pNewModifyTrapCommand, hasStep) || hasStep;
                         });
    ShowSelectionProperties(*pDoc);
}

void CRasterView::DeleteSelectedTraps()
{
    CMedDoc* pDoc = RequireDoc(GetMedDoc());
    if (pDoc == nullptr)
        return;
    Editor_TrapManager& traps = pDoc->m_TrapManager;
    if (traps.GetSelectedItems().GetSize() == 0)
        return;
    // A trap is a step of its own; its selected points leave the selection with it, so none is deleted twice.
    bool hasPointStep = false;
    while (auto* node = traps.GetSelectedItems().GetHeadNode())
    {
        Editor_Placeable* pItem = node->element;
        const uint32_t guid = pItem->GetGUID();
        const bool isTrap = pItem->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_TRAP;
        traps.DeselectItem(pItem);
        if (isTrap)
        {
            auto* pNewDeleteTrapCommand = V_NewObject<DeleteTrapCommand>(V_THIS_FILE, __LINE__);
            pNewDeleteTrapCommand->Init(pDoc, guid);
            pDoc->ExecuteCommand(pNewDeleteTrapCommand, false);
        }
        else
        {
            auto* pNewDeleteTrapEntityCommand = V_NewObject<DeleteTrapEntityCommand>(V_THIS_FILE, __LINE__);
            pNewDeleteTrapEntityCommand->Init(pDoc, guid);
            hasPointStep = pDoc->ExecuteCommand(pNewDeleteTrapEntityCommand, hasPointStep) || hasPointStep;
        }
    }
    ShowSelectionProperties(*pDoc);
    pDoc->UpdateAllViews(this, MARKUP_HINT_EDIT, reinterpret_cast<CObject*>(TRAP_HINT_TREE));
}
