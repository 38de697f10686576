/*
 * Applies and undoes one brush step that recolours terrain vertices. InitColor must succeed first,
 * since Execute and UnExecute work from the footprint, brush and selection it captured. Execute
 * lets the derived tool record and write the colours, then keeps the marks of the touched
 * sub-quad-trees; UnExecute writes the colours back and restores those marks, so the same buffers
 * are rebuilt. Child commands run after the step's own edit and are undone before it.
 */
#include "editor/terrain/TerrainColorCmd.h"

#include "editor/terrain/Editor_Terrain.h"

#include "V_Terrain/V_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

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
    // Execute tests the same flag, so a snapshot that was not taken here is never applied.
    if (m_KeepsSelection)
        m_Selection.Take(*pDoc);
    return true;
}

void TerrainColorCmd::ReportRun(Editor_Terrain& editorTerrain, uint32_t firstX, uint32_t lastX, uint32_t y)
{
    editorTerrain.UpdateVertexRun(firstX, lastX, y);
}

void TerrainColorCmd::ReportVertex(Editor_Terrain& editorTerrain, uint32_t x, uint32_t y)
{
    editorTerrain.UpdateVertex(x, y);
}

bool TerrainColorCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    PutFootprintBackForRun();
    std::optional<ScopedTerrainSelection> selection;
    if (m_KeepsSelection)
        selection.emplace(*m_pDoc, m_Selection);
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    terrains.ClearDirtySubQuadTrees();
    // Cleared before the early returns below, so a step that stops there leaves no colours of an
    // earlier run for UnExecute to write.
    m_ColorUndo.Clear(m_NumFootprintEntries);
    if (m_NumFootprintEntries == 0)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain))
        return false;

    EditFootprint(*pTerrain, *pEditorTerrain);

    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    // Colours move no sphere: only the buffers follow.
    terrains.RebuildDirtyBuffers();
    m_pDoc->SetModifiedFlag(TRUE);
    // Ends the scoped selection here instead of at the return, so the children do not run under
    // it.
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
