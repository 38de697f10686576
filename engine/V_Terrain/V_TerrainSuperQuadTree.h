#pragma once
// The quad tree over a terrain's grid of sub-quad-trees: its bottom nodes hold them, and the visibility pass starts
// here.

#include "V_Standard/math/V_Vector.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"

#include <cstdint>
#include <vector>

class V_Frustum;
class V_Terrain;

class V_TerrainSuperQuadTree
{
public:
    V_TerrainSuperQuadTree() = default;
    ~V_TerrainSuperQuadTree() { Reset(); }
    V_TerrainSuperQuadTree(const V_TerrainSuperQuadTree&) = delete;
    V_TerrainSuperQuadTree& operator=(const V_TerrainSuperQuadTree&) = delete;

    void Reset();
    void Init(V_Terrain* pTerrain, uint32_t numTilesAcrossPerSubQuadTree, uint32_t numTilesDeepPerSubQuadTree);
    // Every sub-quad-tree brings its spheres up to the heights written since, then the tree computes its own.
    void UpdateBoundingSpheres();

    V_TerrainSubQuadTree* GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY);
    V_TerrainSubQuadTree* GetSubQuadTree(uint32_t index) { return &m_pSubQuadTrees[index]; }
    void UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY);
    // Every leaf of every sub-quad-tree, each tree's leaves in their order in memory.
    void UpdateAllLeafNodeTextures();
    uint32_t GetNumLeafNodes() const;
    // Fills the terrain's visible leaf-node and sub-quad-tree lists and its visible tile bounds.
    void UpdateVisibility(const V_Frustum& frustum);
    // After the spheres of the listed trees changed and nothing else did: those trees walk again under the frustum
    // of the last pass, and the terrain's lists and bounds are made again when one of them lists other leaves (then
    // true). The result is the whole pass's.
    bool RewalkVisibility(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, const V_Frustum& frustum);
    // The spheres of both tree levels as wire spheres, for inspection.
    void DrawBoundingSpheres();

    // The sub-quad-tree operations on every sub-quad-tree in index order, or on those of a list in list order.
    void ResetTextureCoordinateLookups();
    void UpdateTextureCoordinateLookups();
    // ResetTextureCoordinateLookups and UpdateTextureCoordinateLookups together.
    void RemakeTextureCoordinateLookups();
    static void UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    static void RefreshTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    // syncShapes: the fill makes the terrain's compact copy of heights and normals good on the way.
    void CreateStaticBuffers(bool syncShapes = true);
    // Whether every sub-quad-tree holds its static buffers.
    bool HasStaticBuffers() const;
    void FillStaticBuffers();
    static void FillStaticBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateStaticDiffuseBuffers();
    static void UpdateStaticDiffuseBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);
    void UpdateStaticSpecularBuffers();
    static void UpdateStaticSpecularBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees);

    uint32_t GetNumSubQuadTreesAcross() const { return m_NumSubQuadTreesAcross; }
    uint32_t GetNumSubQuadTreesDeep() const { return m_NumSubQuadTreesDeep; }
    uint32_t GetNumSubQuadTrees() const { return m_NumSubQuadTrees; }
    uint32_t GetNumTotalNodes() const { return m_Layout.GetNumTotalNodes(); }
    uint32_t GetNumLeafLevelNodes() const { return m_Layout.GetNumBottomNodes(); }
    uint32_t GetFirstLeafLevelNode() const { return m_Layout.GetFirstBottomNode(); }
    const V_QuadTreeNode& GetNode(uint32_t nodeIndex) const { return m_Layout.GetNode(nodeIndex); }
    const V_Vector& GetNodeSphereCenter(uint32_t nodeIndex) const { return m_Layout.GetSphereCenter(nodeIndex); }
    float GetNodeSphereRadius(uint32_t nodeIndex) const { return m_Layout.GetSphereRadius(nodeIndex); }
    const V_Vector& GetBoundingSphereCenter() const { return m_BoundingSphereCenter; }
    float GetBoundingSphereRadius() const { return m_BoundingSphereRadius; }

private:
    void ComputeSpheres();
    // The terrain's lists and bounds from the trees' own.
    void ListVisibleInTerrain();
    template <typename Work> void ForEachSubQuadTreeSideBySide(const Work& work);
    template <typename Operation> void ForAll(Operation operation);
    template <typename Operation>
    static void ForList(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, Operation operation);

    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcrossPerSubQuadTree = 0;
    uint32_t m_NumTilesDeepPerSubQuadTree = 0;
    float m_InvTilesAcrossPerSubQuadTree = 0.0f;
    float m_InvTilesDeepPerSubQuadTree = 0.0f;
    uint32_t m_NumSubQuadTreesAcross = 0;
    uint32_t m_NumSubQuadTreesDeep = 0;
    uint32_t m_NumSubQuadTrees = 0;
    V_QuadTreeLayout m_Layout;
    V_Vector m_BoundingSphereCenter;
    float m_BoundingSphereRadius = 0.0f;
    V_TerrainSubQuadTree* m_pSubQuadTrees = nullptr;
    // The trees the last visibility pass visited, in its order, and whether each was wholly in view.
    std::vector<uint32_t> m_VisitedSubQuadTrees;
    std::vector<uint8_t> m_VisitedFullyInside;
};
