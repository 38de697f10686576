/*
 * Gives slope node commands their name and icon, and their route to a layer's slope node manager
 * and the panel's set list.
 */
#include "editor/terrain/SlopeNodeCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/TerrainPanel.h"

SlopeNodeCmd::SlopeNodeCmd(const char16_t* name, int32_t iconIndex)
{
    m_Name = name;
    m_IconIndex = iconIndex;
}

Editor_SlopeNodeManager* SlopeNodeCmd::FindManager(uint32_t terrainLayer) const
{
    // A missing document ends in the same assertion and null result as a missing terrain.
    Editor_Terrain* pEditorTerrain =
        m_pDoc != nullptr ? m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer) : nullptr;
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return nullptr;
    return &pEditorTerrain->GetSlopeNodeManager();
}

void SlopeNodeCmd::ResetSetList() const
{
    // The document is dereferenced unchecked, so callers must have checked it first.
    CTerrainPanel::ResetSlopeNodeSets(*m_pDoc);
}
