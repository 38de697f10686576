#include "editor/terrain/TerrainColorCmd.h"

#include "editor/terrain/Editor_Terrain.h"

#include "V_Terrain/V_Terrain.h"

#include <optional>

TerrainColorCmd::TerrainColorCmd(const char16_t* name, bool keepsSelection)
    : TerrainBrushCmd(name, 8), m_KeepsSelection(keepsSelection)
{
}

bool TerrainColorCmd::InitColor(CMedDoc* pDoc)
{
    if (!InitFrame(pDoc, true))
        return false;
    m_Brush = pDoc->m_CurrentBrush;
    if (m_KeepsSelection)
        m_Selection.Take(*pDoc);
    return true;
}

bool TerrainColorCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    std::optional<ScopedTerrainSelection> selection;
    if (m_KeepsSelection)
        selection.emplace(*m_pDoc, m_Selection);
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    terrains.ClearDirtySubQuadTrees();
    m_ColorUndo.Clear(m_NumFootprintEntries);
    if (m_NumFootprintEntries == 0)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain))
        return false;

    const V_Terrain& terrain = *pTerrain;
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        const V_TerrainVertex* pTerrainVertex = terrain.GetVertex(entry.m_VertexIndex);
        if (pTerrainVertex == nullptr)
            continue;
        const V_Color color = pTerrainVertex->m_DiffuseColor;
        m_ColorUndo.Add(entry.m_VertexIndex, color.GetPacked());
        pTerrain->SetDiffuseColor(entry.m_VertexIndex, EditColor(terrain, entry, color));
        pEditorTerrain->UpdateVertex(entry.m_Column, entry.m_Row);
    }

    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    // Colours move no sphere: only the buffers follow.
    terrains.RebuildDirtyBuffers();
    m_pDoc->SetModifiedFlag(TRUE);
    selection.reset();
    ExecuteChildren();
    return true;
}

bool TerrainColorCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain"))
        return false;
    m_ColorUndo.ForEach([pTerrain](uint32_t index, uint32_t color) { pTerrain->SetDiffuseColor(index, V_Color(color)); });
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    terrains.RestoreDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    terrains.RebuildDirtyBuffers();
    GiveBackSettings();
    m_pDoc->m_CurrentBrush = m_Brush;
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}
