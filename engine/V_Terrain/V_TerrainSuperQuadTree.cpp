#include "V_Terrain/V_TerrainSuperQuadTree.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Frustum.h"
#include "V_Standard/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>

namespace
{
}

void V_TerrainSuperQuadTree::Reset()
{
    delete[] m_pSphereCenters;
    if (m_pSphereRadii)
        V_DeleteArray(m_pSphereRadii);
    if (m_pNodes)
        V_DeleteArray(m_pNodes);
    if (m_pSubQuadTrees)
        V_DeleteArray(m_pSubQuadTrees);
    m_pSphereCenters = nullptr;
    m_pSphereRadii = nullptr;
    m_pNodes = nullptr;
    m_pSubQuadTrees = nullptr;
    m_pTerrain = nullptr;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_InvTilesAcrossPerSubQuadTree = m_InvTilesDeepPerSubQuadTree = 0.0f;
    m_NumSubQuadTreesAcross = m_NumSubQuadTreesDeep = 0;
    m_NumTotalNodes = m_NumLeafLevelNodes = m_NumSubQuadTrees = m_FirstLeafLevelNode = 0;
    m_NumLeafLevelNodesAcross = m_NumLeafLevelNodesDeep = 0;
    m_BoundingSphereCenter.Clear();
    m_BoundingSphereRadius = 0.0f;
}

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
    m_NumSubQuadTreesAcross = V_CeilDivide(tilesAcross, m_NumTilesAcrossPerSubQuadTree);
    m_NumSubQuadTreesDeep = V_CeilDivide(tilesDeep, m_NumTilesDeepPerSubQuadTree);
    const uint32_t shortfallAcross = m_NumTilesAcrossPerSubQuadTree * m_NumSubQuadTreesAcross - tilesAcross;
    const uint32_t shortfallDeep = m_NumTilesDeepPerSubQuadTree * m_NumSubQuadTreesDeep - tilesDeep;
    m_NumSubQuadTrees = m_NumSubQuadTreesAcross * m_NumSubQuadTreesDeep;
    if (m_NumSubQuadTrees == 0)
        return;
    m_pSubQuadTrees = V_NewArray<V_TerrainSubQuadTree>(m_NumSubQuadTrees, V_THIS_FILE, __LINE__);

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
    m_NumLeafLevelNodesDeep = m_NumLeafLevelNodesAcross;
    m_FirstLeafLevelNode = m_NumTotalNodes - m_NumLeafLevelNodes;
    m_pNodes = V_NewArray<V_TerrainSuperQuadTreeNode>(m_NumTotalNodes, V_THIS_FILE, __LINE__);
    m_pSphereCenters = new V_Vector[m_NumTotalNodes];
    m_pSphereRadii = V_NewArray<float>(m_NumTotalNodes, V_THIS_FILE, __LINE__);

    for (uint32_t j = 0; j < m_NumSubQuadTreesDeep; ++j)
    {
        for (uint32_t i = 0; i < m_NumSubQuadTreesAcross; ++i)
        {
            const bool lastColumn = i + 1 == m_NumSubQuadTreesAcross, lastRow = j + 1 == m_NumSubQuadTreesDeep;
            m_pSubQuadTrees[i + j * m_NumSubQuadTreesAcross].Init(
                pTerrain, i * m_NumTilesAcrossPerSubQuadTree, j * m_NumTilesDeepPerSubQuadTree,
                m_NumTilesAcrossPerSubQuadTree - (lastColumn ? shortfallAcross : 0),
                m_NumTilesDeepPerSubQuadTree - (lastRow ? shortfallDeep : 0));
        }
    }

    const V_TerrainTileRange whole{0, 0, m_NumLeafLevelNodesAcross, m_NumLeafLevelNodesAcross};
    for (uint32_t root = 0; root < 4; ++root)
        LayOutNode(root, whole.Quadrant(root));
    // The sub-quad-trees computed their spheres as they were made.
    ComputeSpheres(false);
}

void V_TerrainSuperQuadTree::LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range)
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
    if (range.x0 < m_NumSubQuadTreesAcross && range.y0 < m_NumSubQuadTreesDeep)
    {
        node.m_SubQuadTreeIndex = range.x0 + range.y0 * m_NumSubQuadTreesAcross;
        node.m_NodeFlags = 0;
    }
    else
    {
        node.m_SubQuadTreeIndex = V_MAX_ULONG;
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_EMPTY_NODE;
    }
}

bool V_TerrainSuperQuadTree::ComputeNodeSphere(uint32_t nodeIndex, const V_TerrainTileRange& range, bool recompute)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    const V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        if (node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
        {
            m_pSphereCenters[nodeIndex].Clear();
            m_pSphereRadii[nodeIndex] = 0.0f;
            return false;
        }
        V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex < V_MAX_ULONG);
        V_TerrainSubQuadTree& subQuadTree = m_pSubQuadTrees[node.m_SubQuadTreeIndex];
        if (recompute)
            subQuadTree.UpdateBoundingSpheres();
        m_pSphereCenters[nodeIndex] = subQuadTree.GetBoundingSphereCenter();
        m_pSphereRadii[nodeIndex] = subQuadTree.GetBoundingSphereRadius();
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

void V_TerrainSuperQuadTree::ComputeSpheres(bool recompute)
{
    if (!m_pNodes)
        return;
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

void V_TerrainSuperQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pSubQuadTrees);
    ComputeSpheres(true);
}

V_TerrainSubQuadTree* V_TerrainSuperQuadTree::GetSubQuadTree(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    V_ASSERT(subQuadTreeX < m_NumSubQuadTreesAcross);
    V_ASSERT(subQuadTreeY < m_NumSubQuadTreesDeep);
    if (subQuadTreeX >= m_NumSubQuadTreesAcross || subQuadTreeY >= m_NumSubQuadTreesDeep)
        return nullptr;
    return &m_pSubQuadTrees[subQuadTreeX + subQuadTreeY * m_NumSubQuadTreesAcross];
}

void V_TerrainSuperQuadTree::UpdateLeafNodeTextures(uint32_t tileX, uint32_t tileY)
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain || !m_pSubQuadTrees)
        return;
    V_ASSERT(tileX < m_pTerrain->m_NumTilesAcross);
    V_ASSERT(tileY < m_pTerrain->m_NumTilesDeep);
    if (tileX >= m_pTerrain->m_NumTilesAcross || tileY >= m_pTerrain->m_NumTilesDeep)
        return;
    V_TerrainSubQuadTree* pSubQuadTree =
        GetSubQuadTree(tileX / m_NumTilesAcrossPerSubQuadTree, tileY / m_NumTilesDeepPerSubQuadTree);
    if (pSubQuadTree)
        pSubQuadTree->UpdateLeafNodeTextures(tileX - pSubQuadTree->GetFirstTileX(),
                                             tileY - pSubQuadTree->GetFirstTileY());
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

void V_TerrainSuperQuadTree::UpdateVisibility(const V_Frustum& frustum)
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain)
        return;
    V_Terrain& terrain = *m_pTerrain;
    terrain.m_VisibleLeafNodes.RemoveAll();
    terrain.m_VisibleSubQuadTrees.RemoveAll();
    const uint32_t numSubQuadTrees = m_NumSubQuadTrees;
    V_ASSERT(numSubQuadTrees > 0);
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
        m_pSubQuadTrees[i].GetVisibleLeafNodes().RemoveAll();
    terrain.m_MinVisibleTileX = terrain.m_MinVisibleTileY = V_MAX_ULONG;
    terrain.m_MaxVisibleTileX = terrain.m_MaxVisibleTileY = 0;
    if (!m_pNodes)
        return;
    for (uint32_t root = 0; root < 4; ++root)
        VisitNode(frustum, root, false);
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
    {
        V_PointerList<V_TerrainSubQuadTreeLeafNode>& visible = m_pSubQuadTrees[i].GetVisibleLeafNodes();
        if (visible.IsEmpty())
            continue;
        visible.Sort(true);
        terrain.m_VisibleSubQuadTrees.AddTail(&m_pSubQuadTrees[i]);
    }
}

void V_TerrainSuperQuadTree::VisitNode(const V_Frustum& frustum, uint32_t nodeIndex, bool fullyInside)
{
    const V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    if ((node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    if (!fullyInside && !frustum.TestSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], fullyInside))
        return;
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex != V_MAX_ULONG);
        m_pSubQuadTrees[node.m_SubQuadTreeIndex].UpdateVisibility(frustum, fullyInside);
        return;
    }
    V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex == V_MAX_ULONG);
    for (uint32_t child = 0; child < 4; ++child)
        VisitNode(frustum, 4 * nodeIndex + 4 + child, fullyInside);
}

template <typename Operation> void V_TerrainSuperQuadTree::ForAll(Operation operation)
{
    for (uint32_t i = 0; m_pSubQuadTrees && i < m_NumSubQuadTrees; ++i)
        (m_pSubQuadTrees[i].*operation)();
}

template <typename Operation>
void V_TerrainSuperQuadTree::ForList(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, Operation operation)
{
    V_PointerList<V_TerrainSubQuadTree>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTree* pSubQuadTree = subQuadTrees.GetHead(hNode); pSubQuadTree;
         pSubQuadTree = subQuadTrees.GetNextNode(hNode, hNode))
        (pSubQuadTree->*operation)();
}

void V_TerrainSuperQuadTree::ResetTextureCoordinateLookups()
{
    ForAll(&V_TerrainSubQuadTree::ResetTextureCoordinateLookups);
}

void V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups()
{
    ForAll(&V_TerrainSubQuadTree::UpdateTextureCoordinateLookups);
}

void V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::UpdateTextureCoordinateLookups);
}

void V_TerrainSuperQuadTree::CreateStaticBuffers()
{
    ForAll(&V_TerrainSubQuadTree::CreateStaticBuffers);
}

void V_TerrainSuperQuadTree::FillStaticBuffers()
{
    ForAll(&V_TerrainSubQuadTree::FillStaticBuffers);
}

void V_TerrainSuperQuadTree::FillStaticBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    ForList(subQuadTrees, &V_TerrainSubQuadTree::FillStaticBuffers);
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

void V_TerrainSuperQuadTree::DrawBoundingSpheres()
{
    for (uint32_t root = 0; m_pNodes && root < 4; ++root)
        DrawNodeSphere(root, false, 0);
}

// A bottom node hands over to its sub-quad-tree, which starts again at depth 0.
void V_TerrainSuperQuadTree::DrawNodeSphere(uint32_t nodeIndex, bool fullyInside, uint32_t depth)
{
    const V_TerrainSuperQuadTreeNode& node = m_pNodes[nodeIndex];
    if ((node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    if (!V_DrawQuadTreeSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], fullyInside, depth))
        return;
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex != V_MAX_ULONG);
        m_pSubQuadTrees[node.m_SubQuadTreeIndex].DrawBoundingSpheres(fullyInside);
        return;
    }
    V_ASSERT(m_pNodes[nodeIndex].m_SubQuadTreeIndex == V_MAX_ULONG);
    for (uint32_t child = 0; child < 4; ++child)
        DrawNodeSphere(4 * nodeIndex + 4 + child, fullyInside, depth + 1);
}
