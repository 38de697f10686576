#include "editor/lakes/PaintLakeCmd.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>
#include <vector>

namespace
{
// Sizes of the 32-bit layout that the history's memory rule counts.
constexpr uint32_t kPaintLakeFixedSize = 162076;
// The lake panel refills its list when a lake is made, and when lakes were merged.
constexpr uintptr_t kLakeCreatedCode = 66;
constexpr uintptr_t kLakesMergedCode = 67;
} // namespace

PaintLakeCmd::PaintLakeCmd() : TerrainBrushCmd(u"Paint Lakes", 7)
{
    m_LakeStates.Init(128, 128);
    m_TouchedLakeIDs.Init(128, 128);
    Reset();
}

PaintLakeCmd::~PaintLakeCmd()
{
    Reset();
}

void PaintLakeCmd::Reset()
{
    m_NumFootprintEntries = 0;
    m_Footprint.Clear();
    m_Snapshot.m_VertexUndo.Clear();
    m_Snapshot.m_ChangedVertices.Clear();
    m_Snapshot.m_DirtySubQuadTrees.Clear();
    m_TerrainLayer = -1;
}

void PaintLakeCmd::Init(CMedDoc* pDoc)
{
    if (!InitFrame(pDoc, true))
        return;
    CopyViewLakeList(m_TouchedLakeIDs);
    m_Brush = pDoc->m_CurrentBrush;
    m_MaxDepth = pDoc->m_MaxLakeDepth;
    pDoc->m_WaterManager.SaveLakeStates(m_LakeStates);
}

Editor_Water* PaintLakeCmd::TakeWorkingLake()
{
    Editor_WaterManager& lakes = m_pDoc->m_WaterManager;
    if (m_TouchedLakeIDs.IsEmpty())
    {
        Editor_Water* pWorkingLake = lakes.CreateLake();
        if (!Found(pWorkingLake, u"pWorkingLake"))
            return nullptr;
        pWorkingLake->SetTerrainLayer(Layer());
        pWorkingLake->CreateFromBrush(m_Footprint.GetData(), m_pDoc, &m_Snapshot.m_VertexUndo, m_NumFootprintEntries);
        NotifyViews(RASTERVIEW_HINT_EDIT, kLakeCreatedCode);
        return pWorkingLake;
    }
    // Every touched lake is looked up before any is merged: a lake missing half-way would leave a merge that the
    // failed tick could never undo.
    std::vector<Editor_Water*> touched;
    for (auto* hNode = m_TouchedLakeIDs.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        Editor_Water* pLake = lakes.FindLake(hNode->element);
        if (!Found(pLake, touched.empty() ? u"pFirstLake" : u"pNextLake"))
            return nullptr;
        touched.push_back(pLake);
    }
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(Layer());
    if (!Found(pEditorTerrain, u"pEditorTerrainUnderLake"))
        return nullptr;
    // The stroke paints into the oldest lake it touches and the younger ones join it: a stroke that starts on dry
    // ground next to a lake extends that lake, which keeps its name and settings, rather than swallowing it into
    // the lake the stroke's first tick made.
    Editor_Water* pWorkingLake = *std::min_element(touched.begin(), touched.end(),
                                                   [](const Editor_Water* pA, const Editor_Water* pB)
                                                   { return pA->m_CreationOrder < pB->m_CreationOrder; });
    for (Editor_Water* pLake : touched)
    {
        // The same lake named twice is merged once.
        if (pLake == pWorkingLake || lakes.FindLake(pLake->GetLakeID()) == nullptr)
            continue;
        pWorkingLake->Merge(pEditorTerrain, m_pDoc, pLake, &m_Snapshot.m_VertexUndo);
        lakes.FreeLake(pLake);
    }
    if (touched.size() > 1)
        NotifyViews(RASTERVIEW_HINT_EDIT, kLakesMergedCode);
    pWorkingLake->AddBrushVertices(m_pDoc, &m_Snapshot.m_VertexUndo, m_Footprint.GetData(), m_NumFootprintEntries);
    return pWorkingLake;
}

bool PaintLakeCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    m_Snapshot.Begin(*m_pDoc);
    // A redo paints into the lakes this tick first met, whatever the view holds now.
    PutViewLakeListBack(m_TouchedLakeIDs);
    if (m_NumFootprintEntries == 0)
        return true;
    Editor_Water* pWorkingLake = TakeWorkingLake();
    if (pWorkingLake == nullptr)
        return false;
    const LakeDigParams params{m_pDoc,        &m_Snapshot.m_VertexUndo, m_Footprint.GetData(), m_NumFootprintEntries,
                               &m_Brush,      m_MaxDepth};
    pWorkingLake->DigLakeBed(params);
    if (pWorkingLake->m_EdgeList.IsEmpty())
        V_Assert::RaiseAndBreak(u"!pWorkingLake->m_EdgeList.IsEmpty()", V_THIS_FILE, __LINE__, u"");
    if (pWorkingLake->m_InteriorList.IsEmpty())
        V_Assert::RaiseAndBreak(u"!pWorkingLake->m_InteriorList.IsEmpty()", V_THIS_FILE, __LINE__, u"");

    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain");
    m_Snapshot.End(*m_pDoc, Layer());
    m_pDoc->SetModifiedFlag(TRUE);
    ExecuteChildren();
    return true;
}

bool PaintLakeCmd::UnExecute()
{
    if (!CheckDocument(true))
        return false;
    UnExecuteChildren();
    PutFootprintBack();
    PutViewLakeListBack(m_TouchedLakeIDs);
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain");
    m_Snapshot.Restore(*m_pDoc, Layer());
    Editor_WaterManager& lakes = m_pDoc->m_WaterManager;
    lakes.RestoreLakeStates(m_pDoc, m_LakeStates);
    lakes.RebuildLakesFromTerrain(m_pDoc);
    m_pDoc->m_CurrentBrush = m_Brush;
    m_pDoc->SetModifiedFlag(TRUE);
    V_WaterManager::SetAllVisible(true);
    return true;
}

uint32_t PaintLakeCmd::GetMemorySize() const
{
    return kPaintLakeFixedSize + 4 * m_ChildCmds.GetSize() +
           4 * (m_Brush.m_Width * m_Brush.m_Height + m_TouchedLakeIDs.GetSize()) +
           Editor_WaterManager::GetLakeStatesSize(m_LakeStates);
}
