/*
 * Divides a whole water into sub-quad-trees and keeps a quad tree above them, so that large parts
 * can be culled before their own trees are entered. Its nodes are numbered as in the
 * sub-quad-trees, but its ranges count sub-quad-trees instead of tiles, and a bottom node refers
 * to one sub-quad-tree or is empty. Init makes the sub-quad-trees first, then the nodes, then the
 * spheres, which are taken from the sub-quad-trees and merged upwards. A visibility update empties
 * the water's visible list and refills it through the sub-quad-trees that the frustum touches.
 */
#include "V_Terrain/V_WaterSuperQuadTree.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Frustum.h"
#include "V_Standard/V_MemoryManager.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_Water.h"

#include <algorithm>

namespace
{
}

void V_WaterSuperQuadTree::Reset()
{
    delete[] m_pSphereCenters;
    m_pSphereCenters = nullptr;
    V_FreeArray(m_pSphereRadii);
    V_FreeArray(m_pNodes);
    V_FreeArray(m_pSubQuadTrees);
    m_pWater = nullptr;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_NumSubQuadTreesAcross = m_NumSubQuadTreesDeep = 0;
    m_NumTotalNodes = m_NumLeafLevelNodes = m_NumSubQuadTrees = m_FirstLeafLevelNode = 0;
    m_NumLeafLevelNodesAcross = 0;
    m_BoundingSphereCenter.Clear();
    m_BoundingSphereRadius = 0.0f;
}

// The water's tile counts and its sub-quad-tree and leaf node sizes must be set before this call,
// since they are copied or divided here. Calling it again discards the former trees.
void V_WaterSuperQuadTree::Init(V_Water* pWater)
{
    Reset();
    V_ASSERT(pWater);
    if (!pWater)
        return;
    V_ASSERT(pWater->m_NumTilesAcrossPerSubQuadTree > 0);
    V_ASSERT(pWater->m_NumTilesDeepPerSubQuadTree > 0);
    if (pWater->m_NumTilesAcrossPerSubQuadTree == 0 || pWater->m_NumTilesDeepPerSubQuadTree == 0)
        return;
    // Set only after the size checks, so a water with a zero sub-quad-tree size leaves this object
    // without one and the visibility update does nothing.
    m_pWater = pWater;
    m_NumTilesAcrossPerSubQuadTree = pWater->m_NumTilesAcrossPerSubQuadTree;
    m_NumTilesDeepPerSubQuadTree = pWater->m_NumTilesDeepPerSubQuadTree;

    const uint32_t tilesAcross = pWater->m_NumTilesAcross, tilesDeep = pWater->m_NumTilesDeep;
    // Rounded up, so that a remainder gets its own sub-quad-tree: 100 tiles at 64 each make 2.
    m_NumSubQuadTreesAcross = V_CeilDivide(tilesAcross, m_NumTilesAcrossPerSubQuadTree);
    m_NumSubQuadTreesDeep = V_CeilDivide(tilesDeep, m_NumTilesDeepPerSubQuadTree);
    m_NumSubQuadTrees = m_NumSubQuadTreesAcross * m_NumSubQuadTreesDeep;
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    if (numSubQuadTrees == 0)
        return;
    m_pSubQuadTrees = V_NewArray<V_WaterSubQuadTree>(m_NumSubQuadTrees, V_THIS_FILE, __LINE__);

    // The bottom level is a square whose side is a power of two, so the longer side decides its
    // size. A water of 5 by 1 sub-quad-trees needs 25 cells and gets 64, with a side of 8.
    // Comparing with the product 5 would stop at 16 cells with a side of 4, and the fifth
    // sub-quad-tree would have no node.
    const uint32_t n = std::max(m_NumSubQuadTreesAcross, m_NumSubQuadTreesDeep);
    m_NumTotalNodes = 4;
    m_NumLeafLevelNodes = 4;
    m_NumLeafLevelNodesAcross = 2;
    while (m_NumLeafLevelNodes < n * n)
    {
        m_NumLeafLevelNodes *= 4;
        m_NumLeafLevelNodesAcross *= 2;
        m_NumTotalNodes += m_NumLeafLevelNodes;
    }
    m_FirstLeafLevelNode = m_NumTotalNodes - m_NumLeafLevelNodes;
    m_pNodes = V_NewArray<V_TerrainSuperQuadTreeNode>(m_NumTotalNodes, V_THIS_FILE, __LINE__);
    m_pSphereCenters = new V_Vector[m_NumTotalNodes];
    m_pSphereRadii = V_NewArray<float>(m_NumTotalNodes, V_THIS_FILE, __LINE__);

    for (uint32_t j = 0; j < m_NumSubQuadTreesDeep; ++j)
    {
        for (uint32_t i = 0; i < m_NumSubQuadTreesAcross; ++i)
        {
            const uint32_t firstX = i * m_NumTilesAcrossPerSubQuadTree, firstY = j * m_NumTilesDeepPerSubQuadTree;
            // The last column and row get only the tiles that remain: of 100 tiles at 64 each, the
            // second tree starts at 64 and has 36.
            m_pSubQuadTrees[i + j * m_NumSubQuadTreesAcross].Init(
                pWater, firstX, firstY, std::min(m_NumTilesAcrossPerSubQuadTree, tilesAcross - firstX),
                std::min(m_NumTilesDeepPerSubQuadTree, tilesDeep - firstY));
        }
    }

    const V_TerrainTileRange whole{0, 0, m_NumLeafLevelNodesAcross, m_NumLeafLevelNodesAcross};
    for (uint32_t root = 0; root < 4; ++root)
        LayOutNode(root, whole.Quadrant(root));
    // The sub-quad-trees computed their spheres as they were made.
    ComputeSpheres(false);
}

// At the bottom level the range has shrunk to a single cell, so x0 and y0 are the sub-quad-tree's
// column and row. With 3 across, cell (1, 1) refers to index 4, while cell (3, 0) lies outside and
// becomes empty.
void V_WaterSuperQuadTree::LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    if (nodeIndex < m_FirstLeafLevelNode)
    {
        node.m_SubQuadTreeIndex = V_MAX_ULONG;
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_NON_LEAF_NODE;
        for (uint32_t child = 0; child < 4; ++child)
            LayOutNode(4 * nodeIndex + 4 + child, range.Quadrant(child));
        return;
    }
    const bool inGrid = range.x0 < m_NumSubQuadTreesAcross && range.y0 < m_NumSubQuadTreesDeep;
    node.m_SubQuadTreeIndex = inGrid ? range.x0 + range.y0 * m_NumSubQuadTreesAcross : V_MAX_ULONG;
    node.m_NodeFlags = inGrid ? 0 : V_TERRAIN_SUBQUADTREE_EMPTY_NODE;
}

// With recompute each sub-quad-tree first renews its own spheres from the water's vertices;
// without it their present spheres are taken over. False means an empty bottom node, for which
// nothing is written.
bool V_WaterSuperQuadTree::ComputeNodeSphere(uint32_t nodeIndex, const V_TerrainTileRange& range, bool recompute)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    const V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        if (node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
            return false;
        V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex < V_MAX_ULONG);
        V_WaterSubQuadTree& subQuadTree = m_pSubQuadTrees[node.m_SubQuadTreeIndex];
        if (recompute)
            subQuadTree.UpdateBoundingSpheres();
        m_pSphereCenters[nodeIndex] = subQuadTree.m_BoundingSphereCenter;
        m_pSphereRadii[nodeIndex] = subQuadTree.m_BoundingSphereRadius;
        return true;
    }
    V_Vector centres[4];
    float radii[4] = {};
    for (uint32_t child = 0; child < 4; ++child)
    {
        const uint32_t childIndex = 4 * nodeIndex + 4 + child;
        if (ComputeNodeSphere(childIndex, range.Quadrant(child), recompute))
        {
            centres[child] = m_pSphereCenters[childIndex];
            radii[child] = m_pSphereRadii[childIndex];
        }
    }
    V_MergeQuadSpheres(centres, radii, m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex]);
    return true;
}

void V_WaterSuperQuadTree::ComputeSpheres(bool recompute)
{
    if (!m_pNodes)
        return;
    // Empty nodes are not written by the walk, yet the last merge reads all four top entries
    // directly. For a water with a single sub-quad-tree three of those are empty, and they must
    // hold radius 0.
    for (uint32_t i = 0; i < m_NumTotalNodes; ++i)
    {
        m_pSphereCenters[i].Clear();
        m_pSphereRadii[i] = 0.0f;
    }
    const V_TerrainTileRange whole{0, 0, m_NumLeafLevelNodesAcross, m_NumLeafLevelNodesAcross};
    for (uint32_t root = 0; root < 4; ++root)
        ComputeNodeSphere(root, whole.Quadrant(root), recompute);
    V_MergeQuadSpheres(m_pSphereCenters, m_pSphereRadii, m_BoundingSphereCenter, m_BoundingSphereRadius);
}

// Has to follow a change of the water's vertices that moves the surface or alters which tiles are
// drawn, since culling uses the stored results.
void V_WaterSuperQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pSubQuadTrees);
    ComputeSpheres(true);
}

// Takes a column and row of sub-quad-trees, not tiles, and gives null outside the grid. The
// pointer is into this object's array and ends with the next Init or Reset.
V_WaterSubQuadTree* V_WaterSuperQuadTree::GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    V_ASSERT(subQuadTreeX < m_NumSubQuadTreesAcross);
    V_ASSERT(subQuadTreeY < m_NumSubQuadTreesDeep);
    if (subQuadTreeX >= m_NumSubQuadTreesAcross || subQuadTreeY >= m_NumSubQuadTreesDeep)
        return nullptr;
    return &m_pSubQuadTrees[subQuadTreeX + subQuadTreeY * m_NumSubQuadTreesAcross];
}

uint32_t V_WaterSuperQuadTree::GetNumLeafNodes() const
{
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    uint32_t total = 0;
    // Adds up m_NumLeafNodesInGrid and not m_NumLeafNodes, which is rounded up to a full tree
    // level.
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
        total += m_pSubQuadTrees[i].m_NumLeafNodesInGrid;
    return total;
}

// Takes a tile of the whole water and passes it on relative to its sub-quad-tree. With 64 tiles
// per tree, tile 70 across belongs to tree 1 and is tile 6 there.
void V_WaterSuperQuadTree::UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY)
{
    if (!m_pWater || !m_pSubQuadTrees)
        return;
    V_ASSERT(tileX < m_pWater->m_NumTilesAcross);
    V_ASSERT(tileY < m_pWater->m_NumTilesDeep);
    if (tileX >= m_pWater->m_NumTilesAcross || tileY >= m_pWater->m_NumTilesDeep)
        return;
    V_WaterSubQuadTree* pSubQuadTree =
        GetSubQuadTree(tileX / m_NumTilesAcrossPerSubQuadTree, tileY / m_NumTilesDeepPerSubQuadTree);
    if (pSubQuadTree)
        pSubQuadTree->UpdateLeafNodeTextures(tileX - pSubQuadTree->m_FirstTileX, tileY - pSubQuadTree->m_FirstTileY);
}

void V_WaterSuperQuadTree::UpdateVisibility(const V_Frustum& frustum)
{
    if (!m_pWater)
        return;
    // Emptied even when there are no nodes, so that leaf nodes of an earlier update are not drawn
    // again.
    m_pWater->m_VisibleLeafNodes.RemoveAll();
    if (!m_pNodes)
        return;
    for (uint32_t root = 0; root < 4; ++root)
        VisitNode(frustum, root, false);
}

void V_WaterSuperQuadTree::VisitNode(const V_Frustum& frustum, uint32_t nodeIndex, bool fullyInside)
{
    const V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    // A radius of 0 marks a node with nothing computed below it, such as one whose sub-quad-tree
    // had no vertices yet.
    if ((node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    if (!fullyInside && !frustum.TestSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], fullyInside))
        return;
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex != V_MAX_ULONG);
        // The flag goes along, so a sub-quad-tree wholly in the frustum adds its drawable leaf
        // nodes without testing another sphere.
        m_pSubQuadTrees[node.m_SubQuadTreeIndex].UpdateVisibility(frustum, fullyInside);
        return;
    }
    V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex == V_MAX_ULONG);
    for (uint32_t child = 0; child < 4; ++child)
        VisitNode(frustum, 4 * nodeIndex + 4 + child, fullyInside);
}
