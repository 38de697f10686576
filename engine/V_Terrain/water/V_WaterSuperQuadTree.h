#pragma once
// The quad tree over a water surface's grid of sub-quad-trees; the visibility pass starts here and fills the
// water's list of visible leaf nodes.

#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/V_QuadTreeLayout.h"
#include "V_Terrain/water/V_WaterSubQuadTree.h"

#include <cstdint>

class V_Frustum;
class V_Water;

class V_WaterSuperQuadTree
{
public:
    V_WaterSuperQuadTree() = default;
    ~V_WaterSuperQuadTree() { Reset(); }
    V_WaterSuperQuadTree(const V_WaterSuperQuadTree&) = delete;
    V_WaterSuperQuadTree& operator=(const V_WaterSuperQuadTree&) = delete;

    void Reset();
    void Init(V_Water* pWater);
    // Every sub-quad-tree recomputes its spheres from the vertices, then the tree its own.
    void UpdateBoundingSpheres();

    V_WaterSubQuadTree* GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY);
    uint32_t GetNumLeafNodes() const;
    void UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY);
    // Empties the water's visible list and fills it from the four roots.
    void UpdateVisibility(const V_Frustum& frustum);

    uint32_t GetNumSubQuadTreesAcross() const { return m_NumSubQuadTreesAcross; }
    uint32_t GetNumSubQuadTreesDeep() const { return m_NumSubQuadTreesDeep; }
    uint32_t GetNumSubQuadTrees() const { return m_NumSubQuadTrees; }
    const V_Vector& GetBoundingSphereCenter() const { return m_BoundingSphereCenter; }
    float GetBoundingSphereRadius() const { return m_BoundingSphereRadius; }

private:
    void ComputeSpheres(bool recompute);

    V_Water* m_pWater = nullptr;
    uint32_t m_NumTilesAcrossPerSubQuadTree = 0;
    uint32_t m_NumTilesDeepPerSubQuadTree = 0;
    uint32_t m_NumSubQuadTreesAcross = 0;
    uint32_t m_NumSubQuadTreesDeep = 0;
    uint32_t m_NumSubQuadTrees = 0;
    V_QuadTreeLayout m_Layout;
    V_Vector m_BoundingSphereCenter;
    float m_BoundingSphereRadius = 0.0f;
    V_WaterSubQuadTree* m_pSubQuadTrees = nullptr;
};
