#pragma once
// The terrain's drawing with dynamic lights: per visible sub-quad-tree, every visible leaf node is given the
// combination of lights the application says reach it, the combinations are grouped into batches the device can
// light at once, and each batch's leaf nodes are drawn in runs of adjacent index ranges with its lights on.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_PointerList.h"
#include "V_Terrain/V_LitLeafNodeDrawer.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <cstdint>

class V_Terrain;
class V_TerrainLitLeafNodeDrawer;

class V_TerrainLitLeafNodeBatchManager : public V_LitLeafNodeBatchManager
{
public:
    V_TerrainLitLeafNodeBatchManager();

    // One sub-quad-tree's leaf nodes, batch by batch; those without lights last, with all lights off. The leaf
    // nodes drawn are taken off the list.
    void Draw(V_PointerList<V_TerrainSubQuadTreeLeafNode>* pLeafNodeList, V_StreamSet* pStreamSet);
    // The collected leaf nodes in ascending index order, adjacent index ranges merged into one draw.
    void DrawLeafNodes(V_StreamSet* pStreamSet);

    V_PointerList<V_TerrainSubQuadTreeLeafNode> m_BatchLeafNodes;

private:
    V_TerrainLitLeafNodeDrawer* GetDrawer() const;
};

class V_TerrainLitLeafNodeDrawer : public V_LitLeafNodeDrawer
{
public:
    V_TerrainLitLeafNodeDrawer();
    ~V_TerrainLitLeafNodeDrawer();

    bool Init(V_Terrain* pTerrain, uint32_t maxLights,
              V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
              V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc);
    void Shutdown();
    void Draw();
    void FindLightCombination(V_TerrainSubQuadTreeLeafNode* pLeafNode);

    V_Terrain* GetTerrain() const { return m_pTerrain; }
    V_TerrainLitLeafNodeBatchManager& GetBatchManager() { return m_BatchManager; }

    V_Terrain* m_pTerrain = nullptr;
    V_TerrainLitLeafNodeBatchManager m_BatchManager;
    V_PointerList<V_TerrainSubQuadTreeLeafNode> m_LeafNodes;

    // Shared by every terrain's drawer; used only while one draws.
    static V_LightIDList m_LightsAffectingLeafNodeList;

private:
    void DrawUnbatched();
    // The search record's lights for one leaf node of a sub-quad-tree, into the leaf's combination.
    void FindLeafLights(V_LeafNodeSearchStruct& searchStruct, V_TerrainSubQuadTreeLeafNode* pLeafNode);
    void PrepareSearch(V_LeafNodeSearchStruct& searchStruct) const;
};
