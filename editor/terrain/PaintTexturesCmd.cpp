/*
 * Writes one texture slot into the composition cells under the brush and can put the old slots
 * back. Execute records each cell's old slot, writes the new one and has the view class lay the
 * touched tiles again from the records; UnExecute does the reverse through RestoreCells. In both,
 * the dirty texture passes are rebuilt after the tiles are laid.
 */
#include "editor/terrain/PaintTexturesCmd.h"

#include "editor/shell/RasterView.h"

#include "V_Terrain/V_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <algorithm>

namespace
{
constexpr uint32_t kPaintTexturesFixedSize = 162017;
constexpr uint32_t kTextureRecordSize = 8;
} // namespace

PaintTexturesCmd::PaintTexturesCmd() : TerrainBrushCmd(u"Paint Textures", 6)
{
    m_Records.Init(128, 128);
}

void PaintTexturesCmd::Init(CMedDoc* pDoc)
{
    if (InitFrame(pDoc, false))
        m_Texture = pDoc->m_CurrentTexture;
}

bool PaintTexturesCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    // Emptied first, so that the set saved after the loop holds what this step touched and nothing
    // from an earlier one.
    terrains.ClearDirtySubQuadTrees();
    // A redo records each cell once again, not a second time beside the first run's records.
    m_Records.Clear();
    if (m_NumFootprintEntries == 0)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain"))
        return false;
    // Both numbers are divisors in the loop below, so a zero is lifted to 1.
    const uint32_t across = std::max(pTerrain->GetNumTilesAcrossPerTexture(0), 1u);
    const uint32_t deep = std::max(pTerrain->GetNumTilesDeepPerTexture(0), 1u);
    const V_TerrainCompositionChannel& composition = pTerrain->GetCompositionChannel();
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        // With 4 tiles per texture, columns 0, 4 and 8 pass and column 5 is skipped.
        if (entry.m_Column % across != 0 || entry.m_Row % deep != 0)
            continue;
        // The old slot has to be read before SetComposition overwrites it, since undo has no other
        // source for it.
        m_Records.AddTail({entry.m_VertexIndex, composition.GetCompositionAtTile(entry.m_Column, entry.m_Row)});
        pTerrain->SetComposition(entry.m_Column, entry.m_Row, m_Texture);
        pEditorTerrain->UpdateVertex(entry.m_Column, entry.m_Row);
    }
    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    if (!CRasterView::RecomposeTextureCells(m_pDoc, Layer(), m_Records))
    {
        // Tiles that could not be laid again must not keep cells they do not show: the step is undone whole.
        RestoreCells(*pTerrain);
        terrains.RebuildDirtyTexturePasses();
        return false;
    }
    terrains.RebuildDirtyTexturePasses();
    m_pDoc->SetModifiedFlag(TRUE);
    ExecuteChildren();
    return true;
}

bool PaintTexturesCmd::UnExecute()
{
    // The children ran after this step, so they are undone before it: where two steps painted one
    // cell, the oldest slot is put back last.
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain") || !RestoreCells(*pTerrain))
        return false;
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    // The set saved by Execute goes back to the manager, so the rebuild that follows covers the
    // same quad trees.
    terrains.RestoreDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    terrains.RebuildDirtyTexturePasses();
    m_pDoc->m_CurrentTexture = m_Texture;
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}

bool PaintTexturesCmd::RestoreCells(V_Terrain& terrain)
{
    const uint32_t across = terrain.GetNumVertsAcross();
    // The vertex index is split into column and row: with 129 vertices across, index 260 is column
    // 2 of row 2.
    for (auto* node = m_Records.GetHeadNode(); node; node = node->next)
        terrain.SetComposition(node->element.m_VertexIndex % across, node->element.m_VertexIndex / across,
                               node->element.m_Slot);
    return CRasterView::RecomposeTextureCells(m_pDoc, Layer(), m_Records);
}

uint32_t PaintTexturesCmd::GetMemorySize() const
{
    return kPaintTexturesFixedSize + 4 * m_ChildCmds.GetSize() + kTextureRecordSize * m_Records.GetSize();
}
