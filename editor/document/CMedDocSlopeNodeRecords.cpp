/*
 * Moves the slope node sets of the terrain layers into the level's SlopeNodeSetData array before a
 * save and rebuilds them after an open. Saving takes two passes: the names of sets and nodes first
 * go into a pool, from which the string table is built, and the export then stores each name as
 * its ID in that table, so collecting has to come first. The import creates the sets and nodes
 * anew, hands them to the manager of their layer and frees the array. Layers without an editor
 * terrain are skipped in both directions.
 */
#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/terrain/Editor_SlopeNode.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Standard/system/V_MemoryManager.h"

// The slope node sets of both terrain layers between the editor and the level's records.

void CMedDoc::CollectSlopeNodeSetNames(V_Pool<V_String>& pool)
{
    V_String name;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(layer);
        if (pEditorTerrain == nullptr)
            continue;
        for (auto* hSet = pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetHeadNode(); hSet;
             hSet = hSet->next)
        {
            pool.Add(hSet->element->m_Name, false);
            for (auto* hNode = hSet->element->m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
            {
                hNode->element->GetName(name);
                pool.Add(name, false);
            }
        }
    }
}

// Counts first and fills second, because all records share one array whose size must be known at
// allocation. With 2 sets on one layer and 3 on the other, count is 5 and index runs from 0 to 4
// across both. A name missing from the table is stored as V_MAX_ULONG.
void CMedDoc::ExportSlopeNodeSets(const V_StringTable& table)
{
    // Done before the early return, so a document with no sets left does not save the records of
    // an earlier export.
    m_LevelSystem.FreeSlopeNodeSetData();
    uint32_t count = 0;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        if (Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(layer))
            count += pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetSize();
    if (count == 0)
        return;
    auto* pRecords = V_NewArray<SlopeNodeSetData>(count, V_THIS_FILE, __LINE__);
    uint32_t index = 0;
    V_String name;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(layer);
        if (pEditorTerrain == nullptr)
            continue;
        for (auto* hSet = pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetHeadNode(); hSet && index < count;
             hSet = hSet->next, ++index)
        {
            const SlopeNodeSet& set = *hSet->element;
            SlopeNodeSetData& record = pRecords[index];
            record.m_UniqueIDForNextNode = set.m_UniqueIDForNextNode;
            record.m_TerrainLayer = set.m_TerrainLayer;
            record.m_NameID = FindNameID(table, set.m_Name);
            const uint32_t numNodes = set.m_Nodes.GetSize();
            // The first argument follows the node count, but a set without nodes passes 1 instead
            // of 0.
            record.m_NodeList.Reset(numNodes > 0 ? numNodes : 1, 1);
            for (auto* hNode = set.m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
            {
                const Editor_SlopeNode& node = *hNode->element;
                SlopeNodeData nodeRecord;
                nodeRecord.m_Position = node.GetPosition();
                nodeRecord.m_SlopeWidth = node.m_Width;
                nodeRecord.m_SlopeAngle = node.m_SlopeAngle;
                nodeRecord.m_GUID = node.GetGUID();
                nodeRecord.m_TerrainLayer = node.GetTerrainLayer();
                node.GetName(name);
                nodeRecord.m_NameID = FindNameID(table, name);
                // Added at the tail here and again on import, so the nodes keep their order in the
                // chain over a save and a load.
                record.m_NodeList.AddTail(nodeRecord);
            }
        }
    }
    m_LevelSystem.m_pSlopeNodeSetData = pRecords;
    m_LevelSystem.m_NumSlopeNodeSets = count;
}

void CMedDoc::ImportSlopeNodeSets()
{
    // Without records a name from the previously open level would otherwise stay selected.
    if (m_LevelSystem.m_pSlopeNodeSetData == nullptr || m_LevelSystem.m_NumSlopeNodeSets == 0)
        m_CurrentSlopeNodeSetName.Clear();
    for (uint32_t i = 0; m_LevelSystem.m_pSlopeNodeSetData && i < m_LevelSystem.m_NumSlopeNodeSets; ++i)
    {
        const SlopeNodeSetData& record = m_LevelSystem.m_pSlopeNodeSetData[i];
        // A set of a layer the level no longer has goes with that layer.
        Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(record.m_TerrainLayer);
        if (pEditorTerrain == nullptr)
            continue;
        Editor_SlopeNodeManager& manager = pEditorTerrain->GetSlopeNodeManager();
        auto* pSet = V_NewObject<SlopeNodeSet>(V_THIS_FILE, __LINE__);
        // A null table means the level's own string table. If "Ramp" is already in use, a second
        // set stored as "Ramp" comes back as "RampRamp".
        pSet->m_Name = RestoreImportedName(record.m_NameID, nullptr, u"Slope Node Set");
        pSet->m_UniqueIDForNextNode = record.m_UniqueIDForNextNode;
        pSet->m_TerrainLayer = record.m_TerrainLayer;
        // The set joins the manager before its nodes exist, so a refusal leaves just the empty set
        // to delete.
        if (!manager.AddSlopeNodeSet(pSet))
        {
            V_DeleteObject(pSet);
            continue;
        }
        for (auto* hNode = record.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
        {
            const SlopeNodeData& nodeRecord = hNode->element;
            auto* pNode = V_NewObject<Editor_SlopeNode>(V_THIS_FILE, __LINE__);
            // Tested before the name and GUID are given out, so a node that gets no model uses up
            // neither.
            if (!Editor_MarkerModel::Give(*this, *pNode, SLOPE_NODE_MODEL_RESOURCE))
            {
                V_DeleteObject(pNode);
                continue;
            }
            pNode->SetName(RestoreImportedName(nodeRecord.m_NameID, nullptr, u"Slope Node"));
            pNode->m_Width = nodeRecord.m_SlopeWidth;
            pNode->m_SlopeAngle = nodeRecord.m_SlopeAngle;
            pNode->SetPosition(nodeRecord.m_Position);
            // V_MAX_ULONG stands for a node stored without a GUID; it gets a new one.
            pNode->SetGUID(nodeRecord.m_GUID != V_MAX_ULONG ? nodeRecord.m_GUID : TakeNextGUID());
            // Taken from the set's record rather than the node's own stored layer, so the node
            // stands on the layer of its set.
            pNode->SetTerrainLayer(record.m_TerrainLayer);
            // A node that stands on another of its set stays in the chain: left out, the next save would lose it.
            pSet->m_Nodes.AddTail(pNode);
            manager.RegisterNode(pNode);
        }
    }
    // The loop reads the records by reference, so they can be freed only after it.
    m_LevelSystem.FreeSlopeNodeSetData();
    // A level read without its editor terrains (no 3D view yet) has no sets to choose from.
    Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    const auto* hFirst =
        pEditorTerrain != nullptr ? pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetHeadNode() : nullptr;
    if (hFirst != nullptr)
        m_CurrentSlopeNodeSetName = hFirst->element->m_Name;
}
