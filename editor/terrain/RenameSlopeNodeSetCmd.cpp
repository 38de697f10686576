/*
 * Renames a slope node set of one terrain layer as an undoable step. Init stores the layer and
 * both names; Execute and UnExecute each look the editor terrain up again and make the same rename
 * call with the two names exchanged. After either, the panel's set list is refilled before the
 * views are told.
 */
#include "editor/terrain/RenameSlopeNodeSetCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

RenameSlopeNodeSetCmd::RenameSlopeNodeSetCmd() : SlopeNodeCmd(u"Rename Slope Node Set", 12) {}

RenameSlopeNodeSetCmd::~RenameSlopeNodeSetCmd()
{
    m_OldName.Clear();
    m_NewName.Clear();
}

void RenameSlopeNodeSetCmd::Init(CMedDoc* pDoc, uint32_t terrainLayer, const V_String& oldName, const V_String& newName)
{
    if (!TakeDocument(pDoc))
        return;
    m_TerrainLayer = terrainLayer;
    m_OldName = oldName;
    m_NewName = newName;
}

bool RenameSlopeNodeSetCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    // The result is kept rather than acted on: the list, the selection, the views and the child
    // commands are handled even when the rename is refused, and the caller learns of it at the
    // end.
    const bool renamed = pEditorTerrain->RenameSlopeNodeSet(m_NewName, m_OldName);
    ResetSetList();
    pEditorTerrain->GetSlopeNodeManager().ShowSelection();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_CHANGED);
    ExecuteChildren();
    return renamed;
}

bool RenameSlopeNodeSetCmd::UnExecute()
{
    // Children ran after the rename, so they are undone before it.
    UnExecuteChildren();
    if (!CheckDocument(false))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    pEditorTerrain->RenameSlopeNodeSet(m_OldName, m_NewName);
    ResetSetList();
    NotifyViews(RASTERVIEW_HINT_EDIT, SLOPE_NODE_CODE_RESTORED);
    return true;
}

uint32_t RenameSlopeNodeSetCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize();
}
