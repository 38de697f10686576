/*
 * Splits a water surface's tiles into a grid of sub-quad-trees and lays a quad tree over that grid
 * to cull them. Init builds the grid from the water's tile counts, and the later calls work on
 * what it left. Spheres flow up from the sub-quad-trees into the layout, while a visibility pass
 * goes down from the layout into the sub-quad-trees it reaches. Tile coordinates given here count
 * over the whole water and are made local before a sub-quad-tree sees them. The sub-quad-trees are
 * owned, the water is only pointed to.
 */
#include "V_Terrain/water/V_WaterSuperQuadTree.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>

namespace
{
}

void V_WaterSuperQuadTree::Reset()
{
    m_Layout.Reset();
    V_FreeArray(m_pSubQuadTrees);
    m_pWater = nullptr;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_NumSubQuadTreesAcross = m_NumSubQuadTreesDeep = 0;
    m_NumSubQuadTrees = 0;
    m_BoundingSphereCenter.Clear();
    m_BoundingSphereRadius = 0.0f;
}

void V_WaterSuperQuadTree::Init(V_Water* pWater)
{
    // A second Init starts from an empty tree, so that the earlier sub-quad-trees are freed and
    // not lost.
    Reset();
    V_ASSERT(pWater);
    if (!pWater)
        return;
    V_ASSERT(pWater->m_NumTilesAcrossPerSubQuadTree > 0);
    V_ASSERT(pWater->m_NumTilesDeepPerSubQuadTree > 0);
    // Both sizes are divisors, here and in UpdateLeafNodeTextures, so a zero leaves the tree empty
    // with no water set.
    if (pWater->m_NumTilesAcrossPerSubQuadTree == 0 || pWater->m_NumTilesDeepPerSubQuadTree == 0)
        return;
    m_pWater = pWater;
    m_NumTilesAcrossPerSubQuadTree = pWater->m_NumTilesAcrossPerSubQuadTree;
    m_NumTilesDeepPerSubQuadTree = pWater->m_NumTilesDeepPerSubQuadTree;

    const uint32_t tilesAcross = pWater->m_NumTilesAcross, tilesDeep = pWater->m_NumTilesDeep;
    m_NumSubQuadTreesAcross = V_CeilDivide(tilesAcross, m_NumTilesAcrossPerSubQuadTree);
    m_NumSubQuadTreesDeep = V_CeilDivide(tilesDeep, m_NumTilesDeepPerSubQuadTree);
    m_NumSubQuadTrees = m_NumSubQuadTreesAcross * m_NumSubQuadTreesDeep;
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    if (numSubQuadTrees == 0)
        return;
    m_pSubQuadTrees = V_NewArray<V_WaterSubQuadTree>(m_NumSubQuadTrees, V_THIS_FILE, __LINE__);

    for (uint32_t j = 0; j < m_NumSubQuadTreesDeep; ++j)
    {
        for (uint32_t i = 0; i < m_NumSubQuadTreesAcross; ++i)
        {
            const uint32_t firstX = i * m_NumTilesAcrossPerSubQuadTree, firstY = j * m_NumTilesDeepPerSubQuadTree;
            // The last column and row take only the tiles that are left: 100 tiles at 32 per
            // sub-quad-tree make 4 columns, the last starting at tile 96 with min(32, 100 - 96) =
            // 4 tiles.
            m_pSubQuadTrees[i + j * m_NumSubQuadTreesAcross].Init(
                pWater, firstX, firstY, std::min(m_NumTilesAcrossPerSubQuadTree, tilesAcross - firstX),
                std::min(m_NumTilesDeepPerSubQuadTree, tilesDeep - firstY));
        }
    }

    m_Layout.LayOutGrid(m_NumSubQuadTreesAcross, m_NumSubQuadTreesDeep, V_THIS_FILE);
    // The sub-quad-trees computed their spheres as they were made.
    ComputeSpheres(false);
}

void V_WaterSuperQuadTree::ComputeSpheres(bool recompute)
{
    m_Layout.ComputeSpheres(
        [this, recompute](uint32_t, uint32_t subQuadTreeIndex, V_Vector& centre, float& radius)
        {
            V_WaterSubQuadTree& subQuadTree = m_pSubQuadTrees[subQuadTreeIndex];
            // The refresh must come before the two reads below, which would otherwise hand the
            // layout the old sphere.
            if (recompute)
                subQuadTree.UpdateBoundingSpheres();
            centre = subQuadTree.m_BoundingSphereCenter;
            radius = subQuadTree.m_BoundingSphereRadius;
        },
        m_BoundingSphereCenter, m_BoundingSphereRadius);
}

void V_WaterSuperQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pSubQuadTrees);
    ComputeSpheres(true);
}

V_WaterSubQuadTree* V_WaterSuperQuadTree::GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    V_ASSERT(subQuadTreeX < m_NumSubQuadTreesAcross);
    V_ASSERT(subQuadTreeY < m_NumSubQuadTreesDeep);
    if (subQuadTreeX >= m_NumSubQuadTreesAcross || subQuadTreeY >= m_NumSubQuadTreesDeep)
        return nullptr;
    // Rows follow one another, the same order in which Init fills the array.
    return &m_pSubQuadTrees[subQuadTreeX + subQuadTreeY * m_NumSubQuadTreesAcross];
}

uint32_t V_WaterSuperQuadTree::GetNumLeafNodes() const
{
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    uint32_t total = 0;
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
        total += m_pSubQuadTrees[i].m_NumLeafNodesInGrid;
    return total;
}

void V_WaterSuperQuadTree::UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY)
{
    if (!m_pWater || !m_pSubQuadTrees)
        return;
    V_ASSERT(tileX < m_pWater->m_NumTilesAcross);
    V_ASSERT(tileY < m_pWater->m_NumTilesDeep);
    if (tileX >= m_pWater->m_NumTilesAcross || tileY >= m_pWater->m_NumTilesDeep)
        return;
    // With 32 by 32 tiles per sub-quad-tree, tile (70, 10) falls in sub-quad-tree (2, 0), whose
    // first tile is (64, 0), and is passed on as local tile (6, 10).
    V_WaterSubQuadTree* pSubQuadTree =
        GetSubQuadTree(tileX / m_NumTilesAcrossPerSubQuadTree, tileY / m_NumTilesDeepPerSubQuadTree);
    if (pSubQuadTree)
        pSubQuadTree->UpdateLeafNodeTextures(tileX - pSubQuadTree->m_FirstTileX, tileY - pSubQuadTree->m_FirstTileY);
}

void V_WaterSuperQuadTree::UpdateVisibility(const V_Frustum& frustum)
{
    if (!m_pWater)
        return;
    // The list is shared by all the sub-quad-trees, so it is emptied once, before the first of
    // them is visited.
    m_pWater->m_VisibleLeafNodes.RemoveAll();
    m_Layout.VisitVisible(frustum, false, [&](uint32_t subQuadTreeIndex, bool fullyInside)
                          { m_pSubQuadTrees[subQuadTreeIndex].UpdateVisibility(frustum, fullyInside); });
}
