/*
 * Sets a lake's level in three stages: low shore vertices are recorded and raised, the snapshot is
 * closed, and the water is built from the new level. Undo walks back through the snapshot and the
 * old level that Execute stored, so it needs an Execute before it. Both directions look the lake
 * up by its ID and the terrain by its layer on each run and keep no pointer to either.
 */
#include "editor/lakes/SetWaterLevelCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Terrain/V_Terrain.h"

namespace
{
// Sizes of the 32-bit layout that the history's memory rule counts: the command, and per kept list its object,
// its blocks of 128 nodes and 12 per entry.
constexpr uint32_t kSetWaterLevelFixedSize = 20;
constexpr uint32_t kListObjectSize = 40;
constexpr uint32_t kListBlockNodes = 128;
constexpr float kShoreAboveWater = 0.5f;

uint32_t KeptListSize(uint32_t entries)
{
    // The division rounds up: 129 entries need 2 blocks, which gives 40 + 24 + 1548 = 1612 bytes,
    // while an empty list still counts its 40.
    const uint32_t blocks = (entries + kListBlockNodes - 1) / kListBlockNodes;
    return kListObjectSize + 12 * blocks + 12 * entries;
}
} // namespace

SetWaterLevelCmd::SetWaterLevelCmd()
{
    m_Name = u"Set Water Level";
    m_IconIndex = 7;
    Reset();
}

void SetWaterLevelCmd::Reset()
{
    m_LakeID = V_MAX_ULONG;
    m_OldWaterLevel = m_NewWaterLevel = 0.0f;
    m_Snapshot.m_VertexUndo.Clear();
    m_Snapshot.m_ChangedVertices.Clear();
    m_Snapshot.m_DirtySubQuadTrees.Clear();
    m_TerrainLayer = -1;
}

void SetWaterLevelCmd::Init(CMedDoc* pDoc, uint32_t lakeID, float waterLevel)
{
    if (!TakeDocument(pDoc))
        return;
    m_LakeID = lakeID;
    m_NewWaterLevel = waterLevel;
    // The layer is fixed here, so an undo or redo made while another layer is current still works
    // on this one.
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
}

bool SetWaterLevelCmd::FindLakeAndTerrain(Editor_Water*& pLake, V_Terrain*& pTerrain) const
{
    pLake = m_pDoc->m_WaterManager.FindLake(m_LakeID);
    if (!Found(pLake, u"pLake"))
        return false;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(static_cast<uint32_t>(m_TerrainLayer));
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    pTerrain = pEditorTerrain->GetTerrain();
    // Vertex 0 is checked as well because Execute measures the shore's indices from it.
    return Found(pTerrain, u"pTerrain") && Found(pTerrain->GetVertex(0), u"pVertexArray");
}

// Runs after the shore heights are in place, in Execute as in UnExecute, so the water is built
// against the terrain that belongs to the level.
void SetWaterLevelCmd::ApplyLevel(Editor_Water& lake, float level) const
{
    lake.m_WaterLevel = level;
    lake.ClearBuildExtent();
    lake.Rebuild(m_pDoc);
}

bool SetWaterLevelCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    m_Snapshot.Begin(*m_pDoc);
    Editor_Water* pLake = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindLakeAndTerrain(pLake, pTerrain))
        return false;
    // Read again on each run, so undo returns to the level the lake had just before it.
    m_OldWaterLevel = pLake->m_WaterLevel;
    const float shore = m_NewWaterLevel + kShoreAboveWater;
    const V_TerrainVertex* pFirst = pTerrain->GetVertex(0);
    // Only the shore is raised; the ground under the water stays where it is.
    for (auto* hNode = pLake->m_EdgeList.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        // For a new level of 10 the shore is 10.5: a vertex at 10.2 is raised, one at 10.5 or
        // higher is skipped and gets no undo entry.
        if (!(hNode->element->m_Height < shore))
            continue;
        // The edge list points into the terrain's vertex array, so the distance from vertex 0 is
        // the index. This holds only while the lake's edge belongs to the terrain of
        // m_TerrainLayer.
        const auto index = static_cast<uint32_t>(hNode->element - pFirst);
        // The vertex is recorded before its height changes; the other way round, undo would bring
        // back the raised shore.
        m_Snapshot.m_VertexUndo.Add(index, *hNode->element);
        pTerrain->SetVertexHeight(index, shore);
    }
    m_Snapshot.End(*m_pDoc, static_cast<uint32_t>(m_TerrainLayer));
    ApplyLevel(*pLake, m_NewWaterLevel);
    ExecuteChildren();
    return true;
}

bool SetWaterLevelCmd::UnExecute()
{
    // Execute runs the children last, so they are undone first.
    UnExecuteChildren();
    if (!CheckDocument(false))
        return false;
    Editor_Water* pLake = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindLakeAndTerrain(pLake, pTerrain))
        return false;
    m_Snapshot.Restore(*m_pDoc, static_cast<uint32_t>(m_TerrainLayer));
    ApplyLevel(*pLake, m_OldWaterLevel);
    return true;
}

uint32_t SetWaterLevelCmd::GetMemorySize() const
{
    // The heights and the indices of the raised shore.
    return kSetWaterLevelFixedSize + 4 * m_ChildCmds.GetSize() + 2 * KeptListSize(m_Snapshot.m_VertexUndo.GetSize());
}
