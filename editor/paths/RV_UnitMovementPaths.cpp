// The Unit Movement Paths mode in the 3D view: in the place sub-mode a click adds a node at the end of the selected
// path; in the select sub-mode the hovered node is dragged over the ground, or up and down with Z, and the release
// records the whole drag as one move.

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/UnitMovementPathCommands.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kUnitPathsPlaceSubMode = 1;
constexpr uint32_t kUnitPathsSelectSubMode = 2;

CMedDoc* UnitPathsDocument(CMedDoc* pDoc, int32_t line)
{
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, line, u"");
    return pDoc;
}

// The path that holds the node; asserted when none does.
Editor_UnitMovementPath* PathOfDraggedNode(CMedDoc& doc, const Editor_UnitMovementPathNode& node, int32_t line)
{
    Editor_UnitMovementPath* pUnitMovementPath = doc.m_UnitMovementPathManager.FindPathOfNode(&node);
    if (pUnitMovementPath == nullptr)
        V_Assert::RaiseAndBreak(u"pUnitMovementPath", V_THIS_FILE, line, u"");
    return pUnitMovementPath;
}
} // namespace

void CRasterView::OnUnitPathsInput(const RV_InputState& input)
{
    if (GetMedDoc() == nullptr)
        return;
    switch (GetMedDoc()->m_PlaceSelectMode)
    {
    case kUnitPathsPlaceSubMode:
        if (input.IsPress())
            OnUnitPathPlaceNode(input);
        break;
    case kUnitPathsSelectSubMode:
        if (input.IsPress())
            OnUnitPathDragStart();
        else if (input.IsRelease())
            OnUnitPathDragEnd();
        else if (input.HasMoved())
            OnUnitPathHover(input);
        break;
    default:
        break;
    }
}

void CRasterView::OnUnitPathPlaceNode(const RV_InputState& input)
{
    CMedDoc* pDoc = UnitPathsDocument(GetMedDoc(), __LINE__);
    if (pDoc == nullptr)
        return;
    const Editor_UnitMovementPath* pPath = pDoc->m_UnitMovementPathManager.GetSelectedPath();
    if (pPath == nullptr)
        return;
    auto* pCommand = V_NewObject<PlaceUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
    if (pCommand == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pCommand", V_THIS_FILE, __LINE__, u"");
        return;
    }
    pCommand->Init(pDoc, input.m_PickPoint, pPath->m_ScriptName);
    pDoc->ExecuteCommand(pCommand, false);
}

void CRasterView::OnUnitPathDragStart()
{
    CMedDoc* pDoc = UnitPathsDocument(GetMedDoc(), __LINE__);
    if (pDoc == nullptr)
        return;
    Editor_UnitMovementPathManager& manager = pDoc->m_UnitMovementPathManager;
    // The press picks nothing itself: the hover before it did.
    if (manager.m_pNodeUnderCursor == nullptr)
        return;
    manager.m_pNodeUnderCursor->m_PositionAtDragStart = manager.m_pNodeUnderCursor->m_Position;
    manager.m_IsDragging = true;
}

void CRasterView::OnUnitPathHover(const RV_InputState& input)
{
    CMedDoc* pDoc = UnitPathsDocument(GetMedDoc(), __LINE__);
    if (pDoc == nullptr)
        return;
    Editor_UnitMovementPathManager& manager = pDoc->m_UnitMovementPathManager;
    if (!manager.m_IsDragging)
    {
        manager.PickNode(GetCameraEye(), input.m_RayDirection);
        return;
    }
    Editor_UnitMovementPathNode* pNode = manager.m_pNodeUnderCursor;
    if (pNode == nullptr)
        return;
    if (input.m_KeyZ)
        pNode->m_Position.z += GetMouseRaise(input);
    else
    {
        // The node follows the ground pick across and keeps its height.
        pNode->m_Position.x += input.m_PickDelta.x;
        pNode->m_Position.y += input.m_PickDelta.y;
    }
    Editor_UnitMovementPath* pUnitMovementPath = PathOfDraggedNode(*pDoc, *pNode, __LINE__);
    if (pUnitMovementPath == nullptr)
        return;
    // The velocity table waits for the release's move command.
    pUnitMovementPath->RebuildSplines(false);
    pUnitMovementPath->m_IsDirty = true;
}

void CRasterView::OnUnitPathDragEnd()
{
    CMedDoc* pDoc = UnitPathsDocument(GetMedDoc(), __LINE__);
    if (pDoc == nullptr)
        return;
    Editor_UnitMovementPathManager& manager = pDoc->m_UnitMovementPathManager;
    Editor_UnitMovementPathNode* pNode = manager.m_pNodeUnderCursor;
    if (!manager.m_IsDragging || pNode == nullptr)
        return;
    const Editor_UnitMovementPath* pUnitMovementPath = PathOfDraggedNode(*pDoc, *pNode, __LINE__);
    if (pUnitMovementPath != nullptr)
    {
        auto* pCommand = V_NewObject<MoveUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
        if (pCommand == nullptr)
            V_Assert::RaiseAndBreak(u"pCommand", V_THIS_FILE, __LINE__, u"");
        else
        {
            pCommand->Init(pDoc, *pNode, pUnitMovementPath->m_ScriptName, pNode->m_PositionAtDragStart,
                           pNode->m_Position);
            pDoc->ExecuteCommand(pCommand, false);
        }
    }
    manager.m_IsDragging = false;
}
