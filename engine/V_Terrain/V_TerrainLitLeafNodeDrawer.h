#pragma once
// The terrain's drawing with dynamic lights: per visible sub-quad-tree, every visible leaf node is given the
// combination of lights the application says reach it, the combinations are grouped into batches the device can
// light at once, and each batch's leaf nodes are drawn in runs of adjacent index ranges with its lights on.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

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

class V_TerrainLitLeafNodeDrawer
    : public V_LitLeafNodeDrawerOf<V_Terrain, V_TerrainSubQuadTreeLeafNode, V_TerrainLitLeafNodeBatchManager>
{
public:
    V_TerrainLitLeafNodeDrawer();

    void Draw();
    V_Terrain* GetTerrain() const { return m_pOwner; }

private:
    void DrawUnbatched();
    void FindTerrainLeafLights(V_LeafNodeSearchStruct& searchStruct, V_TerrainSubQuadTreeLeafNode* pLeafNode);
};
