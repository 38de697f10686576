/*
 * Splits a terrain into a grid of sub-quad-trees and runs work over them: layout, bounding
 * spheres, culling, texture lookups and static buffers. Init must come first, since it creates the
 * trees and the layout above them that culling descends. A visibility pass resets the trees,
 * collects those the frustum meets, lets each list its own leaves, then merges the results into
 * the terrain. The visited list is kept afterwards, so a later rewalk of a few trees can rebuild
 * the terrain's lists without descending the layout again.
 */
#include "V_Terrain/V_TerrainSuperQuadTree.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <vector>

namespace
{
// Fewer leaves than this to a thread are listed on the calling one.
constexpr uint64_t kLeafNodesListedPerThread = 2048;
} // namespace

void V_TerrainSuperQuadTree::Reset()
{
    m_Layout.Reset();
    V_FreeArray(m_pSubQuadTrees);
    m_pTerrain = nullptr;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_InvTilesAcrossPerSubQuadTree = m_InvTilesDeepPerSubQuadTree = 0.0f;
    m_NumSubQuadTreesAcross = m_NumSubQuadTreesDeep = 0;
    m_NumSubQuadTrees = 0;
    m_BoundingSphereCenter.Clear();
    m_BoundingSphereRadius = 0.0f;
    // These hold indices into the array of trees freed above, so they must not outlive it.
    m_VisitedSubQuadTrees.clear();
    m_VisitedFullyInside.clear();
}

// Any earlier grid is dropped before the arguments are checked, so a null terrain or a zero size
// leaves the object empty rather than as it was.
void V_TerrainSuperQuadTree::Init(V_Terrain* pTerrain, uint32_t numTilesAcrossPerSubQuadTree,
                                  uint32_t numTilesDeepPerSubQuadTree)
{
    Reset();
    V_ASSERT(pTerrain);
    V_ASSERT(numTilesAcrossPerSubQuadTree > 0);
    V_ASSERT(numTilesDeepPerSubQuadTree > 0);
    if (!pTerrain || numTilesAcrossPerSubQuadTree == 0 || numTilesDeepPerSubQuadTree == 0)
        return;
    m_pTerrain = pTerrain;
    m_NumTilesAcrossPerSubQuadTree = numTilesAcrossPerSubQuadTree;
    m_NumTilesDeepPerSubQuadTree = numTilesDeepPerSubQuadTree;
    m_InvTilesAcrossPerSubQuadTree = 1.0f / static_cast<float>(numTilesAcrossPerSubQuadTree);
    m_InvTilesDeepPerSubQuadTree = 1.0f / static_cast<float>(numTilesDeepPerSubQuadTree);

    const uint32_t tilesAcross = pTerrain->m_NumTilesAcross, tilesDeep = pTerrain->m_NumTilesDeep;
    // Rounding up lets the last column and row be short. With 100 tiles and 32 per tree there are
    // 4 trees, a shortfall of 4 * 32 - 100 = 28, and a last tree of 32 - 28 = 4 tiles. The others
    // keep full size, which lets a tile's tree be found by plain division.
    m_NumSubQuadTreesAcross = V_CeilDivide(tilesAcross, m_NumTilesAcrossPerSubQuadTree);
    m_NumSubQuadTreesDeep = V_CeilDivide(tilesDeep, m_NumTilesDeepPerSubQuadTree);
    const uint32_t shortfallAcross = m_NumTilesAcrossPerSubQuadTree * m_NumSubQuadTreesAcross - tilesAcross;
    const uint32_t shortfallDeep = m_NumTilesDeepPerSubQuadTree * m_NumSubQuadTreesDeep - tilesDeep;
    m_NumSubQuadTrees = m_NumSubQuadTreesAcross * m_NumSubQuadTreesDeep;
    // A terrain without tiles ends here with no array and no layout, though m_pTerrain is already
    // set; this is why other methods test the array and not just the terrain.
    if (m_NumSubQuadTrees == 0)
        return;
    m_pSubQuadTrees = V_NewArray<V_TerrainSubQuadTree>(m_NumSubQuadTrees, V_THIS_FILE, __LINE__);

    for (uint32_t j = 0; j < m_NumSubQuadTreesDeep; ++j)
    {
        for (uint32_t i = 0; i < m_NumSubQuadTreesAcross; ++i)
        {
            const bool lastColumn = i + 1 == m_NumSubQuadTreesAcross, lastRow = j + 1 == m_NumSubQuadTreesDeep;
            // Trees are stored row by row, the order GetSubQuadTree indexes by.
            m_pSubQuadTrees[i + j * m_NumSubQuadTreesAcross].Init(
                pTerrain, i * m_NumTilesAcrossPerSubQuadTree, j * m_NumTilesDeepPerSubQuadTree,
                m_NumTilesAcrossPerSubQuadTree - (lastColumn ? shortfallAcross : 0),
                m_NumTilesDeepPerSubQuadTree - (lastRow ? shortfallDeep : 0));
        }
    }

    // Every tree must have its sphere before ComputeSpheres below gathers them for the layout's
    // nodes.
    ForEachSubQuadTreeSideBySide(
        [this](uint32_t i)
        {
            m_pSubQuadTrees[i].LayOutLeaves();
            m_pSubQuadTrees[i].UpdateBoundingSpheres();
        });
    m_Layout.LayOutGrid(m_NumSubQuadTreesAcross, m_NumSubQuadTreesDeep, V_THIS_FILE);
    ComputeSpheres();
}

// Each tree's leaf layout and spheres read the terrain's vertices and write only the tree's own leaves and nodes,
// so the trees do them side by side.
template <typename Work> void V_TerrainSuperQuadTree::ForEachSubQuadTreeSideBySide(const Work& work)
{
    // The thread count follows the terrain's vertices, not its trees. The product is taken in 64
    // bits because 65536 by 65536 vertices would wrap to 0 in 32.
    V_ParallelFor(m_NumSubQuadTrees, work,
                  V_ParallelThreadsFor(uint64_t(m_pTerrain->m_NumVertsAcross) * m_pTerrain->m_NumVertsDeep,
                                       V_GRID_VERTS_PER_THREAD));
}

// Takes the trees' spheres as they are and works out only the nodes above them and the sphere of
// the whole, so the trees must be up to date beforehand.
void V_TerrainSuperQuadTree::ComputeSpheres()
{
    m_Layout.ComputeSpheres(
        [this](uint32_t, uint32_t subQuadTreeIndex, V_Vector& centre, float& radius)
        {
            const V_TerrainSubQuadTree& subQuadTree = m_pSubQuadTrees[subQuadTreeIndex];
            centre = subQuadTree.GetBoundingSphereCenter();
            radius = subQuadTree.GetBoundingSphereRadius();
        },
        m_BoundingSphereCenter, m_BoundingSphereRadius);
}

void V_TerrainSuperQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pSubQuadTrees);
    if (!m_pSubQuadTrees || !m_pTerrain)
        return;
    ForEachSubQuadTreeSideBySide([this](uint32_t i) { m_pSubQuadTrees[i].BringBoundingSpheresUpToDate(); });
    ComputeSpheres();
}

V_TerrainSubQuadTree* V_TerrainSuperQuadTree::GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    V_ASSERT(subQuadTreeX < m_NumSubQuadTreesAcross);
    V_ASSERT(subQuadTreeY < m_NumSubQuadTreesDeep);
    // With 4 trees across, tree (2, 1) is index 2 + 1 * 4 = 6. Without trees at least one count is
    // 0, so every request ends here with null and the array is not touched.
    if (subQuadTreeX >= m_NumSubQuadTreesAcross || subQuadTreeY >= m_NumSubQuadTreesDeep)
        return nullptr;
    return &m_pSubQuadTrees[subQuadTreeX + subQuadTreeY * m_NumSubQuadTreesAcross];
}

void V_TerrainSuperQuadTree::UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY)
{
    V_ASSERT(m_pTerrain);
    // Leaves still to fetch their textures will fetch this one with the rest.
    if (!m_pTerrain || !m_pSubQuadTrees || m_pTerrain->AreLeafTexturesPending())
        return;
    V_ASSERT(tileX < m_pTerrain->m_NumTilesAcross);
    V_ASSERT(tileY < m_pTerrain->m_NumTilesDeep);
    if (tileX >= m_pTerrain->m_NumTilesAcross || tileY >= m_pTerrain->m_NumTilesDeep)
        return;
    // Converts a terrain tile to a tree and a tile within it. With 32 tiles per tree, tile 70
    // falls in tree 2, whose first tile is 64, and is passed on as local tile 6.
    V_TerrainSubQuadTree* pSubQuadTree =
        GetSubQuadTree(tileX / m_NumTilesAcrossPerSubQuadTree, tileY / m_NumTilesDeepPerSubQuadTree);
    if (pSubQuadTree)
        pSubQuadTree->UpdateLeafNodeTextures(tileX - pSubQuadTree->GetFirstTileX(),
                                             tileY - pSubQuadTree->GetFirstTileY());
}

// Each tree's leaves read the channels and write only themselves.
void V_TerrainSuperQuadTree::UpdateAllLeafNodeTextures()
{
    if (m_pSubQuadTrees)
        ForEachSubQuadTreeSideBySide([this](uint32_t i) { m_pSubQuadTrees[i].UpdateAllLeafNodeTextures(); });
}

uint32_t V_TerrainSuperQuadTree::GetNumLeafNodes() const
{
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    uint32_t total = 0;
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
        total += m_pSubQuadTrees[i].GetNumLeafNodesInGrid();
    return total;
}

// Works in three steps: a serial descent picks the trees, a parallel step walks their leaves, and
// a serial merge fills the terrain's lists. Only the merge writes to the terrain's lists, so their
// order does not depend on which thread finishes first.
void V_TerrainSuperQuadTree::UpdateVisibility(const V_Frustum& frustum)
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain)
        return;
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    // All trees are reset, not just those about to be visited: one that has left the view would
    // otherwise keep its old leaves and be listed as visible by the merge.
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
        m_pSubQuadTrees[i].ResetVisibility();
    m_VisitedSubQuadTrees.clear();
    m_VisitedFullyInside.clear();
    uint64_t numLeafNodes = 0;
    m_Layout.VisitVisible(frustum, false,
                          [&](uint32_t subQuadTreeIndex, bool fullyInside)
                          {
                              // Done here on the calling thread, before the walks start side by
                              // side. The leaf count gathered next decides how many threads those
                              // walks are worth.
                              m_pSubQuadTrees[subQuadTreeIndex].ReserveVisibleLeafNodes();
                              numLeafNodes += m_pSubQuadTrees[subQuadTreeIndex].GetNumLeafNodesAssigned();
                              // The two lists grow together, so entry k of one belongs to entry k
                              // of the other.
                              m_VisitedSubQuadTrees.push_back(subQuadTreeIndex);
                              m_VisitedFullyInside.push_back(fullyInside);
                          });
    // Each visited tree walks and lists only its own leaves, reading their spheres and textures: side by side.
    V_ParallelFor(
        static_cast<uint32_t>(m_VisitedSubQuadTrees.size()),
        [&](uint32_t k)
        { m_pSubQuadTrees[m_VisitedSubQuadTrees[k]].UpdateVisibility(frustum, m_VisitedFullyInside[k] != 0); },
        V_ParallelThreadsFor(numLeafNodes, kLeafNodesListedPerThread));
    ListVisibleInTerrain();
}

// Walks just the given trees again and returns whether any of them reported a change. The
// terrain's lists are rebuilt only in that case, in the visiting order left by the last
// UpdateVisibility.
bool V_TerrainSuperQuadTree::RewalkVisibility(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees,
                                              const V_Frustum& frustum)
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain)
        return false;
    bool changed = false;
    V_PointerList<V_TerrainSubQuadTree>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTree* pSubQuadTree = subQuadTrees.GetHead(hNode); pSubQuadTree;
         pSubQuadTree = subQuadTrees.GetNextNode(hNode, hNode))
        changed |= pSubQuadTree->RewalkVisibility(frustum);
    if (changed)
        ListVisibleInTerrain();
    return changed;
}

// The terrain lists its leaves in walk order, tree after tree as the pass visited them, and its trees in index order.
void V_TerrainSuperQuadTree::ListVisibleInTerrain()
{
    V_Terrain& terrain = *m_pTerrain;
    // Clearing comes first because everything below appends to the lists or widens the range.
    terrain.ClearVisibleLeafNodes();
    terrain.m_VisibleSubQuadTrees.RemoveAll();
    // The range starts inside out so that the first tree sets all four bounds. Trees spanning x 4
    // to 9 and 12 to 20 give 4 to 20, and if no tree was visited the minimum stays above the
    // maximum.
    terrain.m_MinVisibleTileX = terrain.m_MinVisibleTileY = V_MAX_ULONG;
    terrain.m_MaxVisibleTileX = terrain.m_MaxVisibleTileY = 0;
    for (const uint32_t i : m_VisitedSubQuadTrees)
    {
        const V_TerrainSubQuadTree& subQuadTree = m_pSubQuadTrees[i];
        const std::vector<V_TerrainSubQuadTreeLeafNode*>& walked = subQuadTree.GetWalkedLeafNodes();
        terrain.m_VisibleLeafWalk.insert(terrain.m_VisibleLeafWalk.end(), walked.begin(), walked.end());
        const V_TerrainTileRange& tiles = subQuadTree.GetVisibleTiles();
        terrain.m_MinVisibleTileX = std::min(terrain.m_MinVisibleTileX, tiles.x0);
        terrain.m_MinVisibleTileY = std::min(terrain.m_MinVisibleTileY, tiles.y0);
        terrain.m_MaxVisibleTileX = std::max(terrain.m_MaxVisibleTileX, tiles.x1);
        terrain.m_MaxVisibleTileY = std::max(terrain.m_MaxVisibleTileY, tiles.y1);
    }
    // Goes over all trees instead of the visited ones to get index order, and leaves out those
    // that were visited but list no leaf.
    for (uint32_t i = 0; i < m_NumSubQuadTrees; ++i)
        if (!m_pSubQuadTrees[i].GetVisibleLeafNodes().IsEmpty())
            terrain.m_VisibleSubQuadTrees.AddTail(&m_pSubQuadTrees[i]);
    // The walk has just been replaced, so a leaf list made from an earlier one must no longer
    // count as current.
    terrain.m_VisibleLeafNodesListed = false;
}

// Takes a pointer to a V_TerrainSubQuadTree method without arguments and calls it on one tree
// after another on the calling thread. Does nothing when there are no trees.
template <typename Operation> void V_TerrainSuperQuadTree::ForAll(Operation operation)
{
    for (uint32_t i = 0; m_pSubQuadTrees && i < m_NumSubQuadTrees; ++i)
        (m_pSubQuadTrees[i].*operation)();
}

template <typename Operation>
void V_TerrainSuperQuadTree::ForList(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, Operation operation)
{
    V_PointerList<V_TerrainSubQuadTree>::Node* hNode = nullptr;
    // hNode is both the current position and the place the next one is written to. It is read
    // again after the operation has run, so the operation must not take its tree out of the list.
    for (V_TerrainSubQuadTree* pSubQuadTree = subQuadTrees.GetHead(hNode); pSubQuadTree;
         pSubQuadTree = subQuadTrees.GetNextNode(hNode, hNode))
        (pSubQuadTree->*operation)();
}

// Each tree's leaves clear, or read the coordinate sets and write, only their own lookups.
void V_TerrainSuperQuadTree::ResetTextureCoordinateLookups()
{
    if (m_pSubQuadTrees)
        ForEachSubQuadTreeSideBySide([this](uint32_t i) { m_pSubQuadTrees[i].ResetTextureCoordinateLookups(); });
}

void V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups()
{
    if (m_pSubQuadTrees)
        ForEachSubQuadTreeSideBySide([this](uint32_t i) { m_pSubQuadTrees[i].UpdateTextureCoordinateLookups(); });
}

void V_TerrainSuperQuadTree::RemakeTextureCoordinateLookups()
{
    if (m_pSubQuadTrees)
        ForEachSubQuadTreeSideBySide([this](uint32_t i) { m_pSubQuadTrees[i].RemakeTextureCoordinateLookups(); });
}

// Handles only the listed trees, one after another, whereas the overload without arguments spreads
// all trees over threads.
void V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::UpdateTextureCoordinateLookups);
}

void V_TerrainSuperQuadTree::RefreshTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::RefreshTextureCoordinateLookups);
}

void V_TerrainSuperQuadTree::CreateStaticBuffers(bool syncShapes)
{
    // The whole array goes over in one call, not tree by tree as in the filling below.
    if (m_pSubQuadTrees)
        V_TerrainSubQuadTree::CreateStaticBuffers(m_pSubQuadTrees, m_NumSubQuadTrees, syncShapes);
}

bool V_TerrainSuperQuadTree::HasStaticBuffers() const
{
    // No trees counts as having no buffers; the loop alone would answer true for an empty grid.
    if (!m_pSubQuadTrees || m_NumSubQuadTrees == 0)
        return false;
    // One tree without buffers is enough for false, so true means every tree can be filled.
    for (uint32_t i = 0; i < m_NumSubQuadTrees; ++i)
        if (!m_pSubQuadTrees[i].HasStaticBuffers())
            return false;
    return true;
}

void V_TerrainSuperQuadTree::FillStaticBuffers()
{
    ForAll(&V_TerrainSubQuadTree::FillStaticBuffers);
}

void V_TerrainSuperQuadTree::FillStaticBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    // Kept from call to call so that its memory is reused, and one per thread so that callers on
    // different threads do not share it. The old pointers are cleared before use.
    thread_local std::vector<V_TerrainSubQuadTree*> s_Trees;
    std::vector<V_TerrainSubQuadTree*>& trees = s_Trees;
    trees.clear();
    V_PointerList<V_TerrainSubQuadTree>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTree* pSubQuadTree = subQuadTrees.GetHead(hNode); pSubQuadTree;
         pSubQuadTree = subQuadTrees.GetNextNode(hNode, hNode))
        trees.push_back(pSubQuadTree);
    // The linked list is copied to an array because this call takes a pointer and a count. An
    // empty list passes a count of 0.
    V_TerrainSubQuadTree::FillListedStaticBuffers(trees.data(), static_cast<uint32_t>(trees.size()));
}

void V_TerrainSuperQuadTree::UpdateStaticDiffuseBuffers()
{
    ForAll(&V_TerrainSubQuadTree::UpdateStaticDiffuseBuffer);
}

void V_TerrainSuperQuadTree::UpdateStaticDiffuseBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::UpdateStaticDiffuseBuffer);
}

void V_TerrainSuperQuadTree::UpdateStaticSpecularBuffers()
{
    ForAll(&V_TerrainSubQuadTree::UpdateStaticSpecularBuffer);
}

void V_TerrainSuperQuadTree::UpdateStaticSpecularBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::UpdateStaticSpecularBuffer);
}

// A bottom node hands over to its sub-quad-tree, which starts again at depth 0.
void V_TerrainSuperQuadTree::DrawBoundingSpheres()
{
    // The fullyInside flag is handed on with the tree, so what the descent found out about the
    // frustum carries over into the tree's own drawing.
    V_DrawQuadTreeSpheres(m_Layout, false, [this](uint32_t subQuadTreeIndex, bool fullyInside)
                          { m_pSubQuadTrees[subQuadTreeIndex].DrawBoundingSpheres(fullyInside); });
}
