#pragma once
// A block of a water surface's tiles culled as one complete quad tree whose bottom nodes hold its leaf nodes. The
// node layout is the one every ground tree shares; the water trees own no buffers.

#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/V_QuadTreeLayout.h"
#include "V_Terrain/water/V_WaterSubQuadTreeLeafNode.h"

#include <cstdint>

class V_Frustum;
class V_Water;

class V_WaterSubQuadTree
{
public:
    V_WaterSubQuadTree() { Reset(); }
    ~V_WaterSubQuadTree() { Reset(); }
    V_WaterSubQuadTree(const V_WaterSubQuadTree&) = delete;
    V_WaterSubQuadTree& operator=(const V_WaterSubQuadTree&) = delete;

    void Reset();
    void Init(V_Water* pWater, uint32_t firstTileX, uint32_t firstTileY, uint32_t numTilesAcross,
              uint32_t numTilesDeep);
    void UpdateBoundingSpheres();

    // Queries by a tile relative to the tree's first tile.
    uint32_t GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const;
    void GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre, float& radius) const;
    void UpdateLeafNodeTextures(uint32_t relativeTileX, uint32_t relativeTileY);

    // Appends to the water's visible list the leaf nodes the frustum sees that have a tile to draw.
    void UpdateVisibility(const V_Frustum& frustum, bool fullyInside);

    V_WaterSubQuadTreeLeafNode* GetLeafNode(uint32_t leafNodeIndex) { return &m_pLeafNodes[leafNodeIndex]; }
    const V_Vector& GetNodeSphereCenter(uint32_t nodeIndex) const { return m_Layout.GetSphereCenter(nodeIndex); }
    float GetNodeSphereRadius(uint32_t nodeIndex) const { return m_Layout.GetSphereRadius(nodeIndex); }

    V_Water* m_pWater;
    uint32_t m_FirstTileX;
    uint32_t m_FirstTileY;
    uint32_t m_NumTilesAcross;
    uint32_t m_NumTilesDeep;
    uint32_t m_NumTilesAcrossPerLeafNode;
    uint32_t m_NumTilesDeepPerLeafNode;
    float m_InvTilesAcrossPerLeafNode;
    float m_InvTilesDeepPerLeafNode;
    uint32_t m_NumLeafNodesAcross;
    uint32_t m_NumLeafNodesDeep;
    uint32_t m_NumVertsPerLeaf;
    uint32_t m_NumLeafNodesInGrid;
    uint32_t m_NumLeafNodesAssigned;
    V_QuadTreeLayout m_Layout;
    float m_BoundingSphereRadius;
    V_Vector m_BoundingSphereCenter;
    V_WaterSubQuadTreeLeafNode* m_pLeafNodes = nullptr;
    V_Vector* m_pTempBoundingInfoVectors = nullptr;

private:
    void ComputeLeafSphere(uint32_t leafNodeIndex, V_Vector& centre, float& radius);
    uint32_t FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const;
};
