/*
 * Flips one flag bit in the application word of the vertices under the brush, in the direction
 * m_Grows fixes at construction. Execute records each vertex's earlier state and writes only where
 * that state differs from the wanted one. UnExecute makes the same comparison on the records, so
 * the two agree on which vertices to touch without a separate list of changes.
 */
#include "editor/terrain/TerrainGrassCmd.h"

#include "editor/terrain/Editor_Terrain.h"
#include "game/GrassManager.h"

#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr uint32_t kGrassFixedSize = 162016;

// Touches the grass bit alone; the other bits of the word pass through unchanged.
uint32_t WithGrass(uint32_t flags, bool grass)
{
    return grass ? flags | GRASS_VERTEX_FLAG : flags & ~GRASS_VERTEX_FLAG;
}
} // namespace

TerrainGrassCmd::TerrainGrassCmd(const char16_t* name, bool grows) : TerrainBrushCmd(name, 6), m_Grows(grows) {}

void TerrainGrassCmd::Init(CMedDoc* pDoc)
{
    if (InitFrame(pDoc, false))
        m_Selection.Take(*pDoc);
}

bool TerrainGrassCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    ScopedTerrainSelection selection(*m_pDoc, m_Selection);
    m_GrassUndo.Clear(m_NumFootprintEntries);
    if (m_NumFootprintEntries == 0)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain))
        return false;
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        const uint32_t flags = pTerrain->GetVertexAppFlagsAt(entry.m_Column, entry.m_Row);
        const bool hadGrass = (flags & GRASS_VERTEX_FLAG) != 0;
        // Recorded even when no write follows, because undo decides from the record whether the
        // step changed the vertex.
        m_GrassUndo.Add(entry.m_VertexIndex, hadGrass ? 1 : 0);
        if (hadGrass != m_Grows)
            pTerrain->SetApplicationFlags(entry.m_Column, entry.m_Row, WithGrass(flags, m_Grows));
    }
    selection.Restore();
    ExecuteChildren();
    return true;
}

bool TerrainGrassCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    ScopedTerrainSelection selection(*m_pDoc, m_Selection);
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain))
        return false;
    const uint32_t across = pTerrain->GetNumVertsAcross();
    m_GrassUndo.ForEach(
        [&](uint32_t index, uint8_t hadGrass)
        {
            // A record equal to m_Grows means Execute wrote nothing. When painting, a record of 1
            // is skipped and a record of 0 has its grass cleared.
            if ((hadGrass != 0) == m_Grows)
                return;
            const uint32_t flags = pTerrain->GetVertexAppFlags(index);
            // Indices run row by row: with 129 vertices across, index 300 is column 42 of row 2.
            pTerrain->SetApplicationFlags(index % across, index / across, WithGrass(flags, !m_Grows));
        });
    return true;
}

uint32_t PaintGrassCmd::GetMemorySize() const
{
    return kGrassFixedSize + 4 * m_ChildCmds.GetSize() + 8 * m_GrassUndo.GetSize() + m_Selection.GetMemorySize();
}

uint32_t MowGrassCmd::GetMemorySize() const
{
    return kGrassFixedSize + 4 * m_ChildCmds.GetSize();
}
