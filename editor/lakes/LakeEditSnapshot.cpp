/*
 * Records what a lake edit does to one terrain layer, so that it can be undone. Begin empties the
 * terrain's change tracking and the vertex record; the old vertices must be recorded in
 * m_VertexUndo before End is called. End saves the dirty quadtree parts and changed vertices, and
 * Restore puts all three back. Both finish with the same terrain refresh.
 */
#include "editor/lakes/LakeEditSnapshot.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Terrain/V_Terrain.h"

void LakeEditSnapshot::Begin(CMedDoc& doc)
{
    Editor_TerrainManager& terrains = doc.m_TerrainManager;
    terrains.ClearDirtySubQuadTrees();
    terrains.ClearChangedVertices();
    m_VertexUndo.Clear();
}

void LakeEditSnapshot::End(CMedDoc& doc, uint32_t terrainLayer)
{
    // Has to precede the two saves, which store the marks it makes.
    ReportChanges(doc, terrainLayer, m_VertexUndo);
    Editor_TerrainManager& terrains = doc.m_TerrainManager;
    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, terrainLayer);
    terrains.SaveChangedVertices(terrainLayer, m_ChangedVertices);
    Refresh(doc);
}

void LakeEditSnapshot::ReportChanges(CMedDoc& doc, uint32_t terrainLayer, const LakeVertexUndo& changed)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(terrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    if (pTerrain == nullptr)
        return;
    const uint32_t across = pTerrain->GetNumVertsAcross();
    changed.ForEach(
        [&](uint32_t index, const V_TerrainVertex&)
        {
            // Splits the index into column and row: with 65 across, 130 is column 0 of row 2.
            pEditorTerrain->UpdateVertex(index % across, index / across);
            pEditorTerrain->MarkVertexChanged(index % across, index / across);
        });
}

void LakeEditSnapshot::Restore(CMedDoc& doc, uint32_t terrainLayer) const
{
    Editor_TerrainManager& terrains = doc.m_TerrainManager;
    // Without the layer's terrain no vertex is written, but the tracking is still restored and
    // refreshed.
    if (Editor_Terrain* pEditorTerrain = terrains.GetEditorTerrain(terrainLayer))
        if (V_Terrain* pTerrain = pEditorTerrain->GetTerrain())
            m_VertexUndo.ForEach([pTerrain](uint32_t index, const V_TerrainVertex& old)
                                 { pTerrain->SetVertex(index, &old); });
    terrains.RestoreDirtySubQuadTrees(m_DirtySubQuadTrees, terrainLayer);
    terrains.RestoreChangedVertices(m_ChangedVertices, terrainLayer);
    Refresh(doc);
}

void LakeEditSnapshot::Refresh(CMedDoc& doc)
{
    doc.m_TerrainManager.RefreshAfterHeightEdits(false);
}
