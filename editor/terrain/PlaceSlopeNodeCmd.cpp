/*
 * Adds one slope node to a set and takes it out again on undo. Init stores the arguments and draws
 * the GUID, Execute hands them to the layer's slope node manager, and UnExecute finds the node by
 * that GUID. Both runs then refresh the selection and notify the views.
 */
#include "editor/terrain/PlaceSlopeNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_SlopeNodeManager.h"

PlaceSlopeNodeCmd::PlaceSlopeNodeCmd() : SlopeNodeCmd(u"Place Marker", 12) {}

void PlaceSlopeNodeCmd::Init(CMedDoc* pDoc, uint32_t terrainLayer, const V_Vector& position, uint32_t nextNodeNumber,
                             const V_String& setName, uint32_t insertMode)
{
    if (!TakeDocument(pDoc))
        return;
    m_TerrainLayer = terrainLayer;
    m_Position = position;
    m_NextNodeNumber = nextNodeNumber;
    m_SetName = setName;
    m_InsertMode = insertMode;
    // Drawn here and not in Execute, so that after a redo other commands that name the node by its
    // GUID still find it.
    m_GUID = pDoc->TakeNextGUID();
}

bool PlaceSlopeNodeCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_SlopeNodeManager* pManager = FindManager(m_TerrainLayer);
    if (pManager == nullptr)
        return false;
    // The result is held until the end, so the selection and views are refreshed for a refused
    // node too.
    const bool placed =
        pManager->AddSlopeNode(m_GUID, m_TerrainLayer, m_Position, m_NextNodeNumber, m_SetName, m_InsertMode);
    pManager->ShowSelection();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_PLACED);
    ExecuteChildren();
    return placed;
}

bool PlaceSlopeNodeCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    Editor_SlopeNodeManager* pManager = FindManager(m_TerrainLayer);
    if (pManager == nullptr)
        return false;
    Editor_SlopeNode* pSlopeNodeToDelete = pManager->FindSlopeNode(m_GUID);
    if (!Found(pSlopeNodeToDelete, u"pSlopeNodeToDelete"))
        return false;
    // This node only: another set may hold a node of the same name.
    pManager->DeleteSlopeNode(pSlopeNodeToDelete);
    // If the set's counter was passed to Init as 7, it is 7 again after this, and the next node
    // gets that number.
    SlopeNodeSet* pSlopeNodeSet = pManager->FindSlopeNodeSet(m_SetName);
    if (Found(pSlopeNodeSet, u"pSlopeNodeSet"))
        pSlopeNodeSet->m_UniqueIDForNextNode = m_NextNodeNumber;
    pManager->ShowSelection();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_CHANGED);
    return true;
}

uint32_t PlaceSlopeNodeCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 28;
}
