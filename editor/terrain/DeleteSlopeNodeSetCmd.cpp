/*
 * Removes a whole slope node set from its terrain layer and can bring it back. Init takes a deep
 * copy, and from then on the command works from that copy: Execute finds the live set by the
 * copy's layer and name and deletes it, while UnExecute builds another set from the copy and hands
 * it to the layer's manager. The copy itself never enters the manager, so undo and redo can
 * alternate.
 */
#include "editor/terrain/DeleteSlopeNodeSetCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_MemoryManager.h"

DeleteSlopeNodeSetCmd::DeleteSlopeNodeSetCmd() : SlopeNodeCmd(u"Delete Slope Node Set", 12) {}

DeleteSlopeNodeSetCmd::~DeleteSlopeNodeSetCmd()
{
    V_DeleteObject(m_pSlopeNodeSetToDelete);
}

void DeleteSlopeNodeSetCmd::Init(CMedDoc* pDoc, const SlopeNodeSet* pSlopeNodeSetToDelete)
{
    if (!TakeDocument(pDoc, pSlopeNodeSetToDelete, u"pSlopeNodeSetToDelete"))
        return;
    // A second Init replaces the copy of the first instead of leaking it.
    V_DeleteObject(m_pSlopeNodeSetToDelete);
    m_pSlopeNodeSetToDelete = V_NewObject<SlopeNodeSet>(V_THIS_FILE, __LINE__);
    if (!Found(m_pSlopeNodeSetToDelete, u"m_pSlopeNodeSetToDelete"))
        return;
    m_pSlopeNodeSetToDelete->CopyFrom(*pSlopeNodeSetToDelete);
}

bool DeleteSlopeNodeSetCmd::Execute()
{
    if (!Found(m_pSlopeNodeSetToDelete, u"m_pSlopeNodeSetToDelete") || !CheckDocument(false))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pSlopeNodeSetToDelete->m_TerrainLayer);
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    Editor_SlopeNodeManager& manager = pEditorTerrain->GetSlopeNodeManager();
    // The live set goes with its nodes: the copy stands in for it, and nodes left in the lists would stay pickable
    // and share their GUIDs with those an undo restores.
    if (SlopeNodeSet* pLiveSet = manager.FindSlopeNodeSet(m_pSlopeNodeSetToDelete->m_Name))
    {
        // The order matters: the manager's lists hold plain pointers to the nodes, so they let go
        // first; the set then leaves the terrain by its name, which is read from the set itself,
        // so the set is deleted last.
        manager.UnregisterNodes(*pLiveSet);
        pEditorTerrain->RemoveSlopeNodeSet(pLiveSet->m_Name);
        V_DeleteObject(pLiveSet);
    }
    // Reached even when no set of that name was found, so the views are notified and the children
    // run either way.
    ResetSetList();
    manager.ShowSelection();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_CHANGED);
    ExecuteChildren();
    return true;
}

bool DeleteSlopeNodeSetCmd::UnExecute()
{
    UnExecuteChildren();
    if (!Found(m_pSlopeNodeSetToDelete, u"m_pSlopeNodeSetToDelete") || !CheckDocument(true))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_pSlopeNodeSetToDelete->m_TerrainLayer);
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    auto* pNewSlopeNodeSet = V_NewObject<SlopeNodeSet>(V_THIS_FILE, __LINE__);
    if (!Found(pNewSlopeNodeSet, u"pNewSlopeNodeSet"))
        return false;
    pNewSlopeNodeSet->CopyFrom(*m_pSlopeNodeSetToDelete);
    Editor_SlopeNodeManager& manager = pEditorTerrain->GetSlopeNodeManager();
    if (!manager.AddSlopeNodeSet(pNewSlopeNodeSet))
    {
        // A refused set still belongs to this method; once accepted, it is the manager's to
        // delete.
        V_DeleteObject(pNewSlopeNodeSet);
        return false;
    }
    for (auto* hNode = pNewSlopeNodeSet->m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
    {
        // Fresh nodes, outside the manager's selection.
        hNode->element->SetSelected(false);
        hNode->element->SetHighlighted(false);
    }
    manager.RegisterNodes(*pNewSlopeNodeSet);
    ResetSetList();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_RESTORED);
    return true;
}

uint32_t DeleteSlopeNodeSetCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize();
}
