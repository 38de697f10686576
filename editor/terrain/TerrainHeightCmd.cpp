#include "editor/terrain/TerrainHeightCmd.h"

#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

TerrainHeightCmd::TerrainHeightCmd(const char16_t* name, int32_t iconIndex) : TerrainBrushCmd(name, iconIndex)
{
    m_LakeIDs.Init(128, 128);
}

bool TerrainHeightCmd::InitHeight(CMedDoc* pDoc, bool keepBrush)
{
    if (!InitFrame(pDoc, true))
        return false;
    CopyViewLakeList(m_LakeIDs);
    m_Selection.Take(*pDoc);
    m_KeepsBrush = keepBrush;
    if (keepBrush)
        m_Brush = pDoc->m_CurrentBrush;
    return true;
}

bool TerrainHeightCmd::BeginEdit(float)
{
    return true;
}

bool TerrainHeightCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    const float baseHeight = terrains.GetLayerBaseHeight(Layer());
    PutFootprintBackForRun();
    PutViewLakeListBack(m_LakeIDs);
    ScopedTerrainSelection selection(*m_pDoc, m_Selection);
    terrains.ClearDirtySubQuadTrees();
    terrains.ClearChangedVertices();
    m_HeightUndo.Clear(m_NumFootprintEntries);
    if (m_NumFootprintEntries == 0)
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain) || !BeginEdit(baseHeight))
        return false;

    // The new heights and the editor terrain's marks of what changed share only the footprint, which both read.
    pEditorTerrain->MarkFootprintChangedBeside(m_Footprint.GetData(), m_NumFootprintEntries,
                                               [&] { EditFootprint(*pTerrain, baseHeight); });

    // The heights are written whatever the lakes do: a failed re-fit must not leave the step half refreshed or
    // without its snapshots, or its undo could not give the ground back.
    m_SmoothLake.InitForStep(m_pDoc, m_TerrainLayer);
    if (!m_SmoothLake.Execute())
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    terrains.SaveDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    terrains.SaveChangedVertices(Layer(), m_ChangedVertices);
    Refresh();
    m_pDoc->SetModifiedFlag(TRUE);
    selection.Restore();
    ExecuteChildren();
    return true;
}

bool TerrainHeightCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    PutFootprintBack();
    PutViewLakeListBack(m_LakeIDs);
    ScopedTerrainSelection selection(*m_pDoc, m_Selection);
    // The heights go back even when the lakes cannot: otherwise the step could never be undone.
    if (!m_SmoothLake.UnExecute())
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain))
        return false;
    m_HeightUndo.ForEach([pTerrain](uint32_t index, float height) { pTerrain->SetVertexHeight(index, height); });
    Editor_TerrainManager& terrains = m_pDoc->m_TerrainManager;
    terrains.RestoreDirtySubQuadTrees(m_DirtySubQuadTrees, Layer());
    terrains.RestoreChangedVertices(m_ChangedVertices, Layer());
    Refresh();
    if (m_KeepsBrush)
        m_pDoc->m_CurrentBrush = m_Brush;
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}

void TerrainHeightCmd::Refresh() const
{
    m_pDoc->m_TerrainManager.RefreshAfterHeightEdits(m_pDoc->m_ShowHyperTerrain);
}
