/*
 * Keeps one rectangular piece of a water as a complete quad tree, in flat arrays, and finds which
 * of its leaf nodes a frustum sees. There is no single root: nodes 0 to 3 are the top level, the
 * children of node n are 4n + 4 to 4n + 7, and the bottom level starts at m_FirstLeafLevelNode.
 * Init lays out the nodes first and then computes the bounding spheres from the bottom up, since
 * the spheres need the node flags and leaf indices. UpdateVisibility walks down from the top and
 * appends the leaf nodes it reaches to the water's shared visible list.
 */
#include "V_Terrain/V_WaterSubQuadTree.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Frustum.h"
#include "V_Standard/V_Geometry.h"
#include "V_Standard/V_MemoryManager.h"
#include "V_Terrain/V_Water.h"

#include <algorithm>

namespace
{
// Waves and ripples move the surface up to this far from its rest height.
constexpr float WAVE_ALLOWANCE = 2.0f;
} // namespace

// Init runs this first, so a tree can be laid out again. The vectors come from new[] and the other
// arrays from V_NewArray, and each must be freed by its own counterpart. The water's visible list
// may still point at the leaf nodes freed here, so it has to be rebuilt before it is next walked.
void V_WaterSubQuadTree::Reset()
{
    V_FreeArray(m_pLeafNodes);
    V_FreeArray(m_pNodes);
    V_FreeArray(m_pSphereRadii);
    delete[] m_pSphereCenters;
    delete[] m_pTempBoundingInfoVectors;
    m_pSphereCenters = nullptr;
    m_pTempBoundingInfoVectors = nullptr;
    m_pWater = nullptr;
    m_FirstTileX = m_FirstTileY = 0;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = 0;
    m_InvTilesAcrossPerLeafNode = m_InvTilesDeepPerLeafNode = 0.0f;
    m_NumLeafNodesAcross = m_NumLeafNodesDeep = 0;
    m_NumVertsPerLeaf = 0;
    m_NumTotalNodes = m_NumLeafNodes = m_NumLeafNodesInGrid = 0;
    m_FirstLeafLevelNode = m_NumLeafNodesAssigned = 0;
    m_BoundingSphereRadius = 0.0f;
    m_BoundingSphereCenter.Clear();
}

// The range is in tiles of the whole water and spans the full sub-quad-tree size, even when this
// tree covers fewer tiles at the water's edge. That keeps the splits the same in every tree.
// m_pWater must be set.
V_TerrainTileRange V_WaterSubQuadTree::GetWholeRange() const
{
    return {m_FirstTileX, m_FirstTileY, m_FirstTileX + m_pWater->m_NumTilesAcrossPerSubQuadTree,
            m_FirstTileY + m_pWater->m_NumTilesDeepPerSubQuadTree};
}

// numTilesAcross and numTilesDeep are the tiles really present, which at the water's far edges may
// be fewer than the full sub-quad-tree size. The leaf node sizes and vertex count are copied from
// the water, so they must be set there before this call.
void V_WaterSubQuadTree::Init(V_Water* pWater, uint32_t firstTileX, uint32_t firstTileY, uint32_t numTilesAcross,
                              uint32_t numTilesDeep)
{
    Reset();
    V_ASSERT(pWater);
    if (!pWater)
        return;
    m_pWater = pWater;
    m_FirstTileX = firstTileX;
    m_FirstTileY = firstTileY;
    m_NumTilesAcross = numTilesAcross;
    m_NumTilesDeep = numTilesDeep;
    m_NumTilesAcrossPerLeafNode = pWater->m_NumTilesAcrossPerLeafNode;
    m_NumTilesDeepPerLeafNode = pWater->m_NumTilesDeepPerLeafNode;
    m_NumVertsPerLeaf = pWater->m_NumVertsPerLeafNode;
    V_ASSERT(m_NumTilesAcrossPerLeafNode > 0);
    V_ASSERT(m_NumTilesDeepPerLeafNode > 0);
    V_ASSERT(m_NumVertsPerLeaf > 0);
    // Leaves before any node is made; the lookups, the sphere update and the visibility walk test
    // m_pNodes for this.
    if (m_NumTilesAcrossPerLeafNode == 0 || m_NumTilesDeepPerLeafNode == 0 || m_NumVertsPerLeaf == 0)
        return;
    m_InvTilesAcrossPerLeafNode = 1.0f / static_cast<float>(m_NumTilesAcrossPerLeafNode);
    m_InvTilesDeepPerLeafNode = 1.0f / static_cast<float>(m_NumTilesDeepPerLeafNode);
    // Scratch space for ComputeLeafSphere, shared by all leaf nodes of this tree, so their spheres
    // cannot be computed on several threads at once.
    m_pTempBoundingInfoVectors = new V_Vector[m_NumVertsPerLeaf];

    const uint32_t tilesAcross = pWater->m_NumTilesAcrossPerSubQuadTree;
    const uint32_t tilesDeep = pWater->m_NumTilesDeepPerSubQuadTree;
    m_NumLeafNodesAcross = tilesAcross / m_NumTilesAcrossPerLeafNode +
                           (m_NumTilesAcross % m_NumTilesAcrossPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesDeep =
        tilesDeep / m_NumTilesDeepPerLeafNode + (m_NumTilesDeep % m_NumTilesDeepPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesInGrid = m_NumLeafNodesAcross * m_NumLeafNodesDeep;

    // Adds levels, each four times the last, until the bottom one has room for every leaf node.
    // For 16 leaf nodes the levels are 4 and 16, which gives 20 nodes in all and a first bottom
    // node of 4. For one leaf node the four top nodes are themselves the bottom level and
    // m_FirstLeafLevelNode is 0.
    m_NumTotalNodes = 4;
    m_NumLeafNodes = 4;
    while (m_NumLeafNodes < m_NumLeafNodesInGrid)
    {
        m_NumLeafNodes *= 4;
        m_NumTotalNodes += m_NumLeafNodes;
    }
    m_FirstLeafLevelNode = m_NumTotalNodes - m_NumLeafNodes;

    m_pNodes = V_NewArray<V_TerrainSubQuadTreeNode>(m_NumTotalNodes, V_THIS_FILE, __LINE__);
    m_pLeafNodes = V_NewArray<V_WaterSubQuadTreeLeafNode>(m_NumLeafNodes, V_THIS_FILE, __LINE__);
    m_pSphereCenters = new V_Vector[m_NumTotalNodes];
    m_pSphereRadii = V_NewArray<float>(m_NumTotalNodes, V_THIS_FILE, __LINE__);

    m_NumLeafNodesAssigned = 0;
    const V_TerrainTileRange whole = GetWholeRange();
    for (uint32_t root = 0; root < 4; ++root)
        LayOutNode(root, whole.Quadrant(root));
    UpdateBoundingSpheres();
}

// Splits the range by quadrants down to the bottom level, where a node gets a leaf node if its
// range starts inside the tiles present and is marked empty otherwise. A tree that starts at tile
// 64 with 20 tiles across has a leaf node for a range starting at 80, but none for one starting at
// 96. Upper nodes are marked non-leaf even if everything below them is empty.
void V_WaterSubQuadTree::LayOutNode(uint32_t nodeIndex, const V_TerrainTileRange& range)
{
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
        // Indices are given out in the order of the walk, without gaps, so those below
        // m_NumLeafNodesAssigned are the ones in use. The leaf node stores its place relative to
        // this tree.
        node.m_LeafNodeIndex = m_NumLeafNodesAssigned++;
        m_pLeafNodes[node.m_LeafNodeIndex].Init(this, range.x0 - m_FirstTileX, range.y0 - m_FirstTileY);
    }
    else
    {
        node.m_NodeFlags = V_TERRAIN_SUBQUADTREE_EMPTY_NODE;
    }
}

// The sphere of the leaf's vertices at the water level, with room for the waves above and below. The first vertex
// also gives the leaf its textures, and the first vertices of its tiles tell whether it has a tile to draw.
void V_WaterSubQuadTree::ComputeLeafSphere(uint32_t nodeIndex, uint32_t leafNodeIndex)
{
    V_ASSERT(nodeIndex < m_NumTotalNodes);
    V_ASSERT(leafNodeIndex < m_NumLeafNodes);
    V_WaterSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafNodeIndex];
    const V_Water& water = *m_pWater;
    const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();
    pLeafNode->UpdateTextures();

    bool hasDrawableTile = false;
    V_Vector sum;
    uint32_t count = 0;
    for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
    {
        // A leaf past the grid's edge repeats its last vertex.
        const uint32_t row = std::min(tileY + r, water.m_NumVertsDeep - 1);
        // The bounds are inclusive because a run of n tiles has n + 1 vertices: 16 by 16 tiles
        // visit 17 by 17, or 289. The test of count keeps the writes inside the scratch array.
        for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode && count < m_NumVertsPerLeaf; ++c)
        {
            // With 21 vertices across, a leaf node starting at tile 16 reads columns 16 to 20 and
            // then column 20 again for the rest.
            const uint32_t column = std::min(tileX + c, water.m_NumVertsAcross - 1);
            const V_WaterVertex& vertex = water.m_pWaterVertices[column + row * water.m_NumVertsAcross];
            // A tile is judged by the vertex at its lowest column and row. The last row and column
            // of vertices start no tile of this leaf node, and the repeated ones past the grid
            // start none at all, so both are left out.
            if (r < m_NumTilesDeepPerLeafNode && c < m_NumTilesAcrossPerLeafNode && tileX + c < water.m_NumTilesAcross &&
                tileY + r < water.m_NumTilesDeep && (vertex.m_Flags & V_WATER_VERTEX_NOT_WATER) == 0)
                hasDrawableTile = true;
            V_Vector& position = m_pTempBoundingInfoVectors[count++];
            water.GetFlatVertexPosition(column, row, position);
            sum += position;
        }
    }
    V_Vector centre = sum;
    // This is the mean only if the loops stored exactly m_NumVertsPerLeaf positions. Repeated edge
    // vertices pull it towards the edge, and the radius is then measured from that shifted centre.
    centre /= static_cast<float>(m_NumVertsPerLeaf);
    m_pSphereCenters[nodeIndex] = centre;
    m_pSphereRadii[nodeIndex] =
        V_Geometry::GetBoundingRadiusWithHeight(centre, m_pTempBoundingInfoVectors, count, WAVE_ALLOWANCE);
    // VisitNode passes over such a leaf node, though its sphere still counts in its parents.
    // Changed vertex flags are taken up here when the spheres are updated.
    pLeafNode->m_HasNoDrawableTile = hasDrawableTile ? 0 : 1;
}

// Children are done before their parent, whose sphere is merged from theirs. False means an empty
// node, whose entries in the sphere arrays are not written.
bool V_WaterSubQuadTree::ComputeNodeSphere(uint32_t nodeIndex, const V_TerrainTileRange& range)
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
    V_Vector centres[4];
    // An empty child keeps radius 0 here, so nothing stale from the arrays goes into the merge.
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

// Without vertices this returns and changes nothing. If that happens during Init, the tree's
// radius is still 0 from Reset, and the super-quad-tree skips it until the spheres are updated.
void V_WaterSubQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pWater);
    V_ASSERT(m_pNodes);
    if (!m_pWater || !m_pNodes || !m_pWater->m_pWaterVertices)
        return;
    const V_TerrainTileRange whole = GetWholeRange();
    for (uint32_t root = 0; root < 4; ++root)
        ComputeNodeSphere(root, whole.Quadrant(root));
    // The first four entries of the arrays are the top nodes, so the arrays can be passed as they
    // are.
    V_MergeQuadSpheres(m_pSphereCenters, m_pSphereRadii, m_BoundingSphereCenter, m_BoundingSphereRadius);
}

// Goes down one level per pass, choosing the half by the midpoints; child bit 0 is the right half
// in x and bit 1 the far half in y. With 64 by 64 tiles and m_FirstLeafLevelNode 4, tile (40, 10)
// first gives node 1, whose children start at 8, and then node 8, which is returned. The splits
// must match those of LayOutNode, or the lookup ends at another leaf node.
uint32_t V_WaterSubQuadTree::FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_TerrainTileRange range{0, 0, m_pWater->m_NumTilesAcrossPerSubQuadTree, m_pWater->m_NumTilesDeepPerSubQuadTree};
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

// The tile is counted from this tree's first tile, not the water's. V_MAX_ULONG comes back when
// the tree has no nodes or the tile is outside it.
uint32_t V_WaterSubQuadTree::GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_pNodes || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return V_MAX_ULONG;
    const uint32_t curNodeIndex = FindBottomNode(relativeTileX, relativeTileY);
    V_ASSERT(m_pNodes[curNodeIndex].m_NodeFlags == 0);
    return m_pNodes[curNodeIndex].m_LeafNodeIndex;
}

// For a tile outside the tree both results are left as they were, so the caller must set them
// beforehand.
void V_WaterSubQuadTree::GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre,
                                               float& radius) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_pNodes || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return;
    const uint32_t curNodeIndex = FindBottomNode(relativeTileX, relativeTileY);
    V_ASSERT(m_pNodes[ curNodeIndex ].m_NodeFlags == 0);
    centre = m_pSphereCenters[curNodeIndex];
    radius = m_pSphereRadii[curNodeIndex];
}

void V_WaterSubQuadTree::UpdateLeafNodeTextures(uint32_t relativeTileX, uint32_t relativeTileY)
{
    const uint32_t leafNodeIndex = GetLeafNodeIndex(relativeTileX, relativeTileY);
    // This also catches the V_MAX_ULONG of a failed lookup.
    if (leafNodeIndex >= m_NumLeafNodesAssigned)
        return;
    V_ASSERT(relativeTileX >= m_pLeafNodes[leafNodeIndex].m_TileOffsetX);
    V_ASSERT(relativeTileX < m_pLeafNodes[leafNodeIndex].m_TileOffsetX + m_NumTilesAcrossPerLeafNode);
    V_ASSERT(relativeTileY >= m_pLeafNodes[leafNodeIndex].m_TileOffsetY);
    V_ASSERT(relativeTileY < m_pLeafNodes[leafNodeIndex].m_TileOffsetY + m_NumTilesDeepPerLeafNode);
    m_pLeafNodes[leafNodeIndex].UpdateTextures();
}

// Only appends to the visible list; the super-quad-tree empties it once before it visits its
// trees. A true fullyInside means that a node above was wholly in the frustum, so no sphere here
// is tested.
void V_WaterSubQuadTree::UpdateVisibility(const V_Frustum& frustum, bool fullyInside)
{
    if (!m_pNodes)
        return;
    for (uint32_t root = 0; root < 4; ++root)
        VisitNode(frustum, root, fullyInside);
}

void V_WaterSubQuadTree::VisitNode(const V_Frustum& frustum, uint32_t nodeIndex, bool fullyInside)
{
    const V_TerrainSubQuadTreeNode& node = m_pNodes[nodeIndex];
    if ((node.m_NodeFlags & V_TERRAIN_SUBQUADTREE_EMPTY_NODE) || m_pSphereRadii[nodeIndex] == 0.0f)
        return;
    // TestSphere also reports through fullyInside whether the whole sphere is inside, which spares
    // the nodes below their tests. The flag is passed by value from node to node, so it does not
    // reach siblings.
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
    V_WaterSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[node.m_LeafNodeIndex];
    if (!pLeafNode->m_HasNoDrawableTile)
        m_pWater->m_VisibleLeafNodes.AddTail(pLeafNode);
}
