/*
 * Runs CRasterView::SmoothLakes over the document's brush footprint and can take the result back.
 * One of the two Init methods must come first, since they record the lakes and the selection that
 * the later runs rely on. Execute gathers the changed vertices in m_VertexUndo; UnExecute writes
 * these back, then restores the lake states and rebuilds the lakes from the terrain. The flag
 * m_RunsInStep decides whether a run first puts its own recorded footprint, lake list and
 * selection into the document or takes the document as it stands.
 */
#include "editor/lakes/SmoothLakeCmd.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakeEditSnapshot.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <optional>

namespace
{
// Sizes of the 32-bit layouts that the history's memory rule counts.
constexpr uint32_t kSmoothLakeFixedSize = 162014;
} // namespace

SmoothLakeCmd::SmoothLakeCmd() : TerrainBrushCmd(u"SmoothLake", 7)
{
    Reset();
}

SmoothLakeCmd::~SmoothLakeCmd()
{
    Reset();
}

// The two switches and m_RunsInStep are left as they are; the Init methods set them.
void SmoothLakeCmd::Reset()
{
    m_NumFootprintEntries = 0;
    m_TerrainLayer = -1;
    m_LakeStates.Reset(1, 1);
    m_TouchedLakeIDs.Reset(1, 1);
    m_Selection.m_SelectedVertices.Reset(1, 1);
    m_VertexUndo.Clear();
}

void SmoothLakeCmd::Init(CMedDoc* pDoc, bool useSelection, bool useIntersectionOfSelectionAndBrush)
{
    if (!InitFrame(pDoc, false))
        return;
    m_UseSelection = useSelection;
    m_UseIntersectionOfSelectionAndBrush = useIntersectionOfSelectionAndBrush;
    if (m_UseSelection && m_UseIntersectionOfSelectionAndBrush)
        V_Assert::RaiseAndBreak(u"!m_UseSelection || !m_UseIntersectionOfSelectionAndBrush", V_THIS_FILE, __LINE__,
                                u"");
    m_RunsInStep = false;
    TakeLakesAndSelection();
}

void SmoothLakeCmd::InitForStep(CMedDoc* pDoc, int32_t terrainLayer)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_UseSelection = m_UseIntersectionOfSelectionAndBrush = false;
    m_RunsInStep = true;
    // The command's own footprint stays empty, as Execute hands SmoothLakes the entries held by
    // the document.
    m_Footprint.Clear();
    m_NumFootprintEntries = 0;
    // A redo made while another layer is current re-fits the lakes of the layer the step changed.
    m_TerrainLayer = terrainLayer;
    TakeLakesAndSelection();
}

// Needs m_pDoc to be set, as it is used here without a check. Execute does not take these again,
// so a redo works with the selection as it was at Init.
void SmoothLakeCmd::TakeLakesAndSelection()
{
    CopyViewLakeList(m_TouchedLakeIDs);
    m_pDoc->m_WaterManager.SaveLakeStates(m_LakeStates);
    m_Selection.Take(*m_pDoc);
}

bool SmoothLakeCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    // Declared outside the branch so that the object lives until the method returns; built inside
    // it, it would be destroyed before SmoothLakes runs.
    std::optional<ScopedTerrainSelection> selection;
    if (!m_RunsInStep)
    {
        PutFootprintBack();
        PutViewLakeListBack(m_TouchedLakeIDs);
        selection.emplace(*m_pDoc, m_Selection);
    }
    // A redo records its changes anew, so the entries of the run before must go first.
    m_VertexUndo.Clear();
    CRasterView::SmoothLakes(Layer(), m_pDoc, m_pDoc->m_pRasterView, m_UseSelection,
                             m_UseIntersectionOfSelectionAndBrush, &m_VertexUndo, m_pDoc->m_BrushFootprint,
                             std::min(m_pDoc->m_NumBrushFootprint, kFootprintCapacity));
    // What the re-fit moved or recoloured joins the edit's reports, so the embedding command refreshes it too.
    LakeEditSnapshot::ReportChanges(*m_pDoc, Layer(), m_VertexUndo);
    return true;
}

bool SmoothLakeCmd::UnExecute()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    std::optional<ScopedTerrainSelection> selection;
    if (!m_RunsInStep)
    {
        PutFootprintBack();
        // Undo goes on without a 3D view; only the view's lake list is then left out.
        if (m_pDoc->m_pRasterView != nullptr)
            PutViewLakeListBack(m_TouchedLakeIDs);
        selection.emplace(*m_pDoc, m_Selection);
    }
    // With no vertex changed the terrain is not looked up, so a missing one cannot end the undo
    // before the lakes are restored.
    if (!m_VertexUndo.IsEmpty())
    {
        Editor_Terrain* pEditorTerrain = nullptr;
        V_Terrain* pTerrain = nullptr;
        if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain"))
            return false;
        // The vertices carry their lake's ID in the application flags, so they must be back before
        // RebuildLakesFromTerrain reads them.
        m_VertexUndo.ForEach([pTerrain](uint32_t index, const V_TerrainVertex& old) { pTerrain->SetVertex(index, &old); });
    }
    // Rebuilding the lakes walks every vertex of both layers: a level without lakes before or after has none to
    // give back, and undoing a long stroke must not walk them once per step.
    Editor_WaterManager& lakes = m_pDoc->m_WaterManager;
    // Both lists have to be empty. With no lake saved but one in use now, the restore still has to
    // run, or that lake would outlive the undo.
    if (m_LakeStates.IsEmpty() && lakes.GetUsedList().IsEmpty())
        return true;
    lakes.RestoreLakeStates(m_pDoc, m_LakeStates);
    lakes.RebuildLakesFromTerrain(m_pDoc);
    return true;
}

uint32_t SmoothLakeCmd::GetMemorySize() const
{
    return kSmoothLakeFixedSize + 4 * m_ChildCmds.GetSize() + BrushCmdListSize(m_TouchedLakeIDs, 12) +
           BrushCmdListSize(m_Selection.m_SelectedVertices, 28) + 4 * BrushCmdBitWords(m_Selection.m_SelectedVertexBits) +
           Editor_WaterManager::GetLakeStatesSize(m_LakeStates);
}
