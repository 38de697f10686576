#include "V_Terrain/V_TerrainSubQuadTree.h"

#include "V_Rasterizer/V_RUTSphere.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Frustum.h"
#include "V_Standard/V_Geometry.h"
#include "V_Standard/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <iterator>

namespace
{
}

V_TerrainTileRange V_TerrainTileRange::Quadrant(uint32_t child) const
{
    const uint32_t xm = x0 + (x1 - x0) / 2;
    const uint32_t ym = y0 + (y1 - y0) / 2;
    const bool highX = (child & 1) != 0, highY = (child & 2) != 0;
    return {highX ? xm : x0, highY ? ym : y0, highX ? x1 : xm, highY ? y1 : ym};
}

void V_MergeQuadSpheres(const V_Vector* pCentres, const float* pRadii, V_Vector& centre, float& radius)
{
    V_Vector lowCentre = pCentres[0], highCentre = pCentres[2];
    float lowRadius = pRadii[0], highRadius = pRadii[2];
    V_Geometry::MergeSpheres(lowCentre, lowRadius, pCentres[1], pRadii[1]);
    V_Geometry::MergeSpheres(highCentre, highRadius, pCentres[3], pRadii[3]);
    V_Geometry::MergeSpheres(lowCentre, lowRadius, highCentre, highRadius);
    centre = lowCentre;
    radius = lowRadius;
}

bool V_DrawQuadTreeSphere(const V_Vector& centre, float radius, bool& fullyInside, uint32_t depth)
{
    const bool passed = fullyInside || V_Rasterizer::TestSphere(centre, radius, fullyInside);
    static const V_Color DEPTH_COLORS[] = {
        V_COLOR_CYAN, V_Color(1.0f, 0.5f, 0.0f, 1.0f), V_COLOR_YELLOW, V_COLOR_GREEN, V_COLOR_BLUE, V_COLOR_MAGENTA};
    const V_Color color = !passed ? V_Color(0.75f, 0.75f, 0.75f, 1.0f)
                                  : (depth < std::size(DEPTH_COLORS) ? DEPTH_COLORS[depth] : V_COLOR_RED);
    V_Matrix world;
    world.SetIdentity();
    world.SetTranslation(centre);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawWire(radius, color, 10, 8, 20);
    return passed;
}

V_TerrainSubQuadTree::V_TerrainSubQuadTree()
{
    Reset();
}

V_TerrainSubQuadTree::~V_TerrainSubQuadTree()
{
    Reset();
}

void V_TerrainSubQuadTree::Reset()
{
    DestroyStaticBuffers();
    if (m_pLeafNodes)
        V_DeleteArray(m_pLeafNodes);
    if (m_pNodes)
        V_DeleteArray(m_pNodes);
    if (m_pSphereRadii)
        V_DeleteArray(m_pSphereRadii);
    delete[] m_pSphereCenters;
    delete[] m_pTempBoundingInfoVectors;
    m_pLeafNodes = nullptr;
    m_pNodes = nullptr;
    m_pSphereRadii = nullptr;
    m_pSphereCenters = nullptr;
    m_pTempBoundingInfoVectors = nullptr;
    m_pTerrain = nullptr;
    m_FirstTileX = m_FirstTileY = 0;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = 0;
    m_NumLeafNodesAcross = m_NumLeafNodesDeep = 0;
    m_NumVertsPerLeaf = 0;
    m_InvTilesAcrossPerLeafNode = m_InvTilesDeepPerLeafNode = 0.0f;
    m_NumTotalNodes = m_NumLeafNodes = m_NumLeafNodesInGrid = 0;
    m_FirstLeafLevelNode = m_NumLeafNodesAssigned = 0;
    m_BoundingSphereRadius = 0.0f;
    m_BoundingSphereCenter.Clear();
    m_MaxPassesToDraw = 0;
    m_VisibleLeafNodes.FreeAll();
}

void V_TerrainSubQuadTree::Init(V_Terrain* pTerrain, uint32_t firstTileX, uint32_t firstTileY, uint32_t numTilesAcross,
                                uint32_t numTilesDeep)
{
    Reset();
    V_ASSERT(pTerrain);
    if (!pTerrain)
        return;
    m_pTerrain = pTerrain;
    m_FirstTileX = firstTileX;
    m_FirstTileY = firstTileY;
    m_NumTilesAcross = numTilesAcross;
    m_NumTilesDeep = numTilesDeep;
    m_NumTilesAcrossPerLeafNode = pTerrain->m_NumTilesAcrossPerSubQuadTreeLeafNode;
    m_NumTilesDeepPerLeafNode = pTerrain->m_NumTilesDeepPerSubQuadTreeLeafNode;
    m_NumVertsPerLeaf = pTerrain->m_NumVertsPerLeafNode;
    V_ASSERT(m_NumTilesAcrossPerLeafNode > 0);
    V_ASSERT(m_NumTilesDeepPerLeafNode > 0);
    V_ASSERT(m_NumVertsPerLeaf > 0);
    if (m_NumTilesAcrossPerLeafNode == 0 || m_NumTilesDeepPerLeafNode == 0 || m_NumVertsPerLeaf == 0)
        return;
    m_InvTilesAcrossPerLeafNode = 1.0f / static_cast<float>(m_NumTilesAcrossPerLeafNode);
    m_InvTilesDeepPerLeafNode = 1.0f / static_cast<float>(m_NumTilesDeepPerLeafNode);
    m_pTempBoundingInfoVectors = new V_Vector[m_NumVertsPerLeaf];

    const uint32_t tilesAcross = pTerrain->m_NumTilesAcrossPerSubQuadTree;
    const uint32_t tilesDeep = pTerrain->m_NumTilesDeepPerSubQuadTree;
    m_NumLeafNodesAcross =
        tilesAcross / m_NumTilesAcrossPerLeafNode + (m_NumTilesAcross % m_NumTilesAcrossPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesDeep =
        tilesDeep / m_NumTilesDeepPerLeafNode + (m_NumTilesDeep % m_NumTilesDeepPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesInGrid = m_NumLeafNodesAcross * m_NumLeafNodesDeep;

    m_NumTotalNodes = 4;
    m_NumLeafNodes = 4;
    while (m_NumLeafNodes < m_NumLeafNodesInGrid)
    {
        m_NumLeafNodes *= 4;
        m_NumTotalNodes += m_NumLeafNodes;
    }
    m_FirstLeafLevelNode = m_NumTotalNodes - m_NumLeafNodes;

    m_pNodes = V_NewArray<V_TerrainSubQuadTreeNode>(m_NumTotalNodes, V_THIS_FILE, __LINE__);
    m_pLeafNodes = V_NewArray<V_TerrainSubQuadTreeLeafNode>(m_NumLeafNodes, V_THIS_FILE, __LINE__);
    m_pSphereCenters = new V_Vector[m_NumTotalNodes];
    m_pSphereRadii = V_NewArray<float>(m_NumTotalNodes, V_THIS_FILE, __LINE__);

    m_NumLeafNodesAssigned = 0;
    const V_TerrainTileRange whole{m_FirstTileX, m_FirstTileY, m_FirstTileX + tilesAcross, m_FirstTileY + tilesDeep};
    for (uint32_t root = 0; root < 4; ++root)
        LayOutNode(root, whole.Quadrant(root));
    UpdateBoundingSpheres();
}

void V_TerrainSubQuadTree::LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range)
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    V_TerrainSubQuadTreeNode& node = m_pNodes[nodeIndex];
    node.m_NodeFlags = 0;
    node.m_LeafNodeIndex = V_MAX_ULONG;
    if (nodeIndex < m_FirstLeafLevelNode)
    {
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_NON_LEAF_NODE;
        for (uint32_t child = 0; child < 4; ++child)
            LayOutNode(4 * nodeIndex + 4 + child, range.Quadrant(child));
        return;
    }
    if (range.x0 < m_FirstTileX + m_NumTilesAcross && range.y0 < m_FirstTileY + m_NumTilesDeep)
    {
        node.m_LeafNodeIndex = m_NumLeafNodesAssigned++;
        m_pLeafNodes[node.m_LeafNodeIndex].Init(this, range.x0 - m_FirstTileX, range.y0 - m_FirstTileY);
    }
    else
    {
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_EMPTY_NODE;
    }
}

// The sphere of the leaf's vertices. The first vertex also gives the leaf the textures of the terrain's passes.
void V_TerrainSubQuadTree::ComputeLeafSphere(uint32_t nodeIndex, uint32_t leafNodeIndex)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    V_ASSERT(leafNodeIndex < m_NumLeafNodes);
    V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafNodeIndex];
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();

    // Only the passes and stages a leaf keeps, and only stages that name a channel.
    const uint32_t numPasses = std::min(terrain.m_NumDrawPasses, V_TERRAIN_DRAW_PASSES);
    for (uint32_t pass = 0; pass < numPasses; ++pass)
    {
        const V_TerrainDrawPass& drawPass = terrain.m_pDrawPasses[pass];
        const uint32_t numStages = std::min(drawPass.m_NumStages, V_TERRAIN_DRAW_STAGES_PER_PASS);
        for (uint32_t stage = 0; stage < numStages; ++stage)
        {
            const uint32_t channel = drawPass.m_TextureChannelIndices[stage];
            if (channel != V_MAX_ULONG)
                pLeafNode->SetTexture(pass, stage, terrain.GetChannelTextureAt(channel, tileX, tileY));
        }
    }

    V_Vector sum;
    uint32_t count = 0;
    for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
    {
        // A leaf never reaches past the grid's last vertex.
        const uint32_t row = std::min(tileY + r, terrain.m_NumVertsDeep - 1);
        for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode && count < m_NumVertsPerLeaf; ++c)
        {
            const uint32_t column = std::min(tileX + c, terrain.m_NumVertsAcross - 1);
            V_Vector& position = m_pTempBoundingInfoVectors[count++];
            terrain.GetVertexPosition(column, row, position);
            sum += position;
        }
    }
    V_Vector centre = sum;
    centre /= static_cast<float>(m_NumVertsPerLeaf);
    m_pSphereCenters[nodeIndex] = centre;
    m_pSphereRadii[nodeIndex] = V_Geometry::GetBoundingRadius(m_pTempBoundingInfoVectors, count, centre);
}

bool V_TerrainSubQuadTree::ComputeNodeSphere(uint32_t nodeIndex, const V_TerrainTileRange& range)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    const V_TerrainSubQuadTreeNode& node = m_pNodes[nodeIndex];
    if (node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
        return false;
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        ComputeLeafSphere(nodeIndex, node.m_LeafNodeIndex);
        return true;
    }
    // A child without a sphere takes part as a point at the world origin.
    V_Vector centres[4];
    float radii[4] = {};
    for (uint32_t child = 0; child < 4; ++child)
    {
        const uint32_t childIndex = 4 * nodeIndex + 4 + child;
        if (ComputeNodeSphere(childIndex, range.Quadrant(child)))
        {
            centres[child] = m_pSphereCenters[childIndex];
            radii[child] = m_pSphereRadii[childIndex];
        }
    }
    V_MergeQuadSpheres(centres, radii, m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex]);
    return true;
}

void V_TerrainSubQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_pNodes);
    if (!m_pTerrain || !m_pNodes)
        return;
    const V_TerrainTileRange whole{m_FirstTileX, m_FirstTileY,
                                   m_FirstTileX + m_pTerrain->m_NumTilesAcrossPerSubQuadTree,
                                   m_FirstTileY + m_pTerrain->m_NumTilesDeepPerSubQuadTree};
    for (uint32_t root = 0; root < 4; ++root)
        ComputeNodeSphere(root, whole.Quadrant(root));
    V_MergeQuadSpheres(m_pSphereCenters, m_pSphereRadii, m_BoundingSphereCenter, m_BoundingSphereRadius);
}

uint32_t V_TerrainSubQuadTree::FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_TerrainTileRange range{0, 0, m_pTerrain->m_NumTilesAcrossPerSubQuadTree,
                             m_pTerrain->m_NumTilesDeepPerSubQuadTree};
    uint32_t first = 0;
    for (;;)
    {
        const uint32_t xm = range.x0 + (range.x1 - range.x0) / 2;
        const uint32_t ym = range.y0 + (range.y1 - range.y0) / 2;
        const uint32_t child = (relativeTileX >= xm ? 1 : 0) + (relativeTileY >= ym ? 2 : 0);
        const uint32_t curNodeIndex = first + child;
        if (curNodeIndex >= m_FirstLeafLevelNode)
            return curNodeIndex;
        range = range.Quadrant(child);
        first = 4 * curNodeIndex + 4;
    }
}

uint32_t V_TerrainSubQuadTree::GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_pNodes || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return V_MAX_ULONG;
    const uint32_t curNodeIndex = FindBottomNode(relativeTileX, relativeTileY);
    V_ASSERT(m_pNodes[curNodeIndex].m_NodeFlags == 0);
    return m_pNodes[curNodeIndex].m_LeafNodeIndex;
}

void V_TerrainSubQuadTree::GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre,
                                                 float& radius) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_pNodes || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return;
    const uint32_t curNodeIndex = FindBottomNode(relativeTileX, relativeTileY);
    V_ASSERT(m_pNodes[curNodeIndex].m_NodeFlags == 0);
    centre = m_pSphereCenters[curNodeIndex];
    radius = m_pSphereRadii[curNodeIndex];
}

void V_TerrainSubQuadTree::UpdateLeafNodeTextures(uint32_t relativeTileX, uint32_t relativeTileY)
{
    const uint32_t leafNodeIndex = GetLeafNodeIndex(relativeTileX, relativeTileY);
    if (leafNodeIndex >= m_NumLeafNodesAssigned)
        return;
    const V_TerrainSubQuadTreeLeafNode& leaf = m_pLeafNodes[leafNodeIndex];
    V_ASSERT(relativeTileX >= leaf.m_TileOffsetX);
    V_ASSERT(relativeTileX < leaf.m_TileOffsetX + m_NumTilesAcrossPerLeafNode);
    V_ASSERT(relativeTileY >= leaf.m_TileOffsetY);
    V_ASSERT(relativeTileY < leaf.m_TileOffsetY + m_NumTilesDeepPerLeafNode);
    m_pLeafNodes[leafNodeIndex].UpdateTextures();
}

void V_TerrainSubQuadTree::UpdateVisibility(const V_Frustum& frustum, bool fullyInside)
{
    m_VisibleLeafNodes.RemoveAll();
    if (!m_pNodes)
        return;
    for (uint32_t root = 0; root < 4; ++root)
        VisitNode(frustum, root, fullyInside);
}

// A node wholly inside the frustum passes its whole subtree without more tests.
void V_TerrainSubQuadTree::VisitNode(const V_Frustum& frustum, uint32_t nodeIndex, bool fullyInside)
{
    const V_TerrainSubQuadTreeNode& node = m_pNodes[nodeIndex];
    if ((node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    if (!fullyInside && !frustum.TestSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], fullyInside))
        return;
    if (nodeIndex < m_FirstLeafLevelNode)
    {
        V_ASSERT(m_pNodes[nodeIndex].m_NodeFlags & V_TERRAIN_SUBQUADTREE_NON_LEAF_NODE);
        for (uint32_t child = 0; child < 4; ++child)
            VisitNode(frustum, 4 * nodeIndex + 4 + child, fullyInside);
        return;
    }
    V_ASSERT(m_pNodes[nodeIndex].m_NodeFlags == 0);
    V_ASSERT(m_pNodes[nodeIndex].m_LeafNodeIndex < V_MAX_ULONG);
    V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[node.m_LeafNodeIndex];
    V_Terrain& terrain = *m_pTerrain;
    terrain.m_VisibleLeafNodes.AddTail(pLeafNode);
    m_VisibleLeafNodes.AddTail(pLeafNode);
    const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();
    terrain.m_MinVisibleTileX = std::min(terrain.m_MinVisibleTileX, tileX);
    terrain.m_MinVisibleTileY = std::min(terrain.m_MinVisibleTileY, tileY);
    terrain.m_MaxVisibleTileX = std::max(terrain.m_MaxVisibleTileX, tileX + m_NumTilesAcrossPerLeafNode);
    terrain.m_MaxVisibleTileY = std::max(terrain.m_MaxVisibleTileY, tileY + m_NumTilesDeepPerLeafNode);
}

void V_TerrainSubQuadTree::DrawBoundingSpheres(bool fullyInside)
{
    for (uint32_t root = 0; m_pNodes && root < 4; ++root)
        DrawNodeSphere(root, fullyInside, 0);
}

void V_TerrainSubQuadTree::DrawNodeSphere(uint32_t nodeIndex, bool fullyInside, uint32_t depth)
{
    if ((m_pNodes[nodeIndex].m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    if (!V_DrawQuadTreeSphere(m_pSphereCenters[nodeIndex], m_pSphereRadii[nodeIndex], fullyInside, depth))
        return;
    if (nodeIndex >= m_FirstLeafLevelNode)
    {
        V_ASSERT(m_pNodes[nodeIndex].m_NodeFlags == 0);
        V_ASSERT(m_pNodes[nodeIndex].m_LeafNodeIndex < V_MAX_ULONG);
        return;
    }
    for (uint32_t child = 0; child < 4; ++child)
        DrawNodeSphere(4 * nodeIndex + 4 + child, fullyInside, depth + 1);
}
