/*
 * Splits one block of a water's tiles into leaf nodes, arranges them under a quad tree and uses it
 * to collect the leaves in view. Init sizes the leaf grid, lets the layout place the leaves and
 * then has the bounding spheres computed, a pass that also refreshes the leaves' textures and
 * notes whether they have a tile to draw. UpdateVisibility relies on those results. The spheres
 * need the water's vertices, so UpdateBoundingSpheres has to run again once these exist or their
 * flags change.
 */
#include "V_Terrain/water/V_WaterSubQuadTree.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>

namespace
{
// Waves and ripples move the surface up to this far from its rest height.
constexpr float WAVE_ALLOWANCE = 2.0f;
} // namespace

void V_WaterSubQuadTree::Reset()
{
    V_FreeArray(m_pLeafNodes);
    m_Layout.Reset();
    // Allocated with new[] in Init, so it is released with delete[] and not with V_FreeArray.
    delete[] m_pTempBoundingInfoVectors;
    m_pTempBoundingInfoVectors = nullptr;
    m_pWater = nullptr;
    m_FirstTileX = m_FirstTileY = 0;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = 0;
    m_InvTilesAcrossPerLeafNode = m_InvTilesDeepPerLeafNode = 0.0f;
    m_NumLeafNodesAcross = m_NumLeafNodesDeep = 0;
    m_NumVertsPerLeaf = 0;
    m_NumLeafNodesInGrid = m_NumLeafNodesAssigned = 0;
    m_BoundingSphereRadius = 0.0f;
    m_BoundingSphereCenter.Clear();
}

void V_WaterSubQuadTree::Init(V_Water* pWater, uint32_t firstTileX, uint32_t firstTileY, uint32_t numTilesAcross,
                              uint32_t numTilesDeep)
{
    Reset();
    V_ASSERT(pWater);
    if (!pWater)
        return;
    // The leaves read the water and the first tile through this tree while they are being
    // initialised, so these are set before the layout places them.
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
    // Returning here avoids a division by zero and leaves the tree without a layout, in which
    // state the queries by tile find nothing.
    if (m_NumTilesAcrossPerLeafNode == 0 || m_NumTilesDeepPerLeafNode == 0 || m_NumVertsPerLeaf == 0)
        return;
    m_InvTilesAcrossPerLeafNode = 1.0f / static_cast<float>(m_NumTilesAcrossPerLeafNode);
    m_InvTilesDeepPerLeafNode = 1.0f / static_cast<float>(m_NumTilesDeepPerLeafNode);
    m_pTempBoundingInfoVectors = new V_Vector[m_NumVertsPerLeaf];

    const uint32_t tilesAcross = pWater->m_NumTilesAcrossPerSubQuadTree;
    const uint32_t tilesDeep = pWater->m_NumTilesDeepPerSubQuadTree;
    // The count starts from the tiles of a full tree; this tree's own tiles add one leaf when they
    // do not divide evenly. With 64 tiles per full tree and 16 per leaf, a tree of 64 gets 4
    // leaves across, and one of 40 gets 5, as 40 % 16 is 8.
    m_NumLeafNodesAcross = tilesAcross / m_NumTilesAcrossPerLeafNode +
                           (m_NumTilesAcross % m_NumTilesAcrossPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesDeep =
        tilesDeep / m_NumTilesDeepPerLeafNode + (m_NumTilesDeep % m_NumTilesDeepPerLeafNode != 0 ? 1 : 0);
    m_NumLeafNodesInGrid = m_NumLeafNodesAcross * m_NumLeafNodesDeep;

    m_Layout.Allocate(m_NumLeafNodesInGrid, V_THIS_FILE);
    m_pLeafNodes = V_NewArray<V_WaterSubQuadTreeLeafNode>(m_Layout.GetNumBottomNodes(), V_THIS_FILE, __LINE__);

    // The range is in tiles of the whole water, while the x and y handed to a leaf are offsets
    // from the tree's first tile, which GetTileX and GetTileY add back.
    const V_TerrainTileRange whole{m_FirstTileX, m_FirstTileY, m_FirstTileX + tilesAcross, m_FirstTileY + tilesDeep};
    m_NumLeafNodesAssigned = m_Layout.LayOutLeaves(whole, m_NumTilesAcross, m_NumTilesDeep,
                                                   [this](uint32_t leaf, uint32_t x, uint32_t y)
                                                   { m_pLeafNodes[leaf].Init(this, x, y); });
    UpdateBoundingSpheres();
}

// The sphere of the leaf's vertices at the water level, with room for the waves above and below. The first vertex
// also gives the leaf its textures, and the first vertices of its tiles tell whether it has a tile to draw.
void V_WaterSubQuadTree::ComputeLeafSphere(uint32_t leafNodeIndex, V_Vector& sphereCentre, float& sphereRadius)
{
    V_ASSERT(leafNodeIndex < m_Layout.GetNumBottomNodes());
    V_WaterSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafNodeIndex];
    const V_Water& water = *m_pWater;
    const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();
    pLeafNode->UpdateTextures();

    bool hasDrawableTile = false;
    V_Vector sum;
    uint32_t count = 0;
    // The <= takes in the far row and column of vertices: a leaf of 16 by 16 tiles has 17 by 17
    // vertices.
    for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
    {
        // A leaf past the grid's edge repeats its last vertex.
        const uint32_t row = std::min(tileY + r, water.m_NumVertsDeep - 1);
        for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode && count < m_NumVertsPerLeaf; ++c)
        {
            const uint32_t column = std::min(tileX + c, water.m_NumVertsAcross - 1);
            const V_WaterVertex& vertex = water.m_pWaterVertices[column + row * water.m_NumVertsAcross];
            // A tile is judged by its first vertex, so the far row and column do not count here.
            // Tiles past the water's edge are left out too, since their clamped vertex belongs to
            // another place.
            if (r < m_NumTilesDeepPerLeafNode && c < m_NumTilesAcrossPerLeafNode && tileX + c < water.m_NumTilesAcross &&
                tileY + r < water.m_NumTilesDeep && (vertex.m_Flags & V_WATER_VERTEX_NOT_WATER) == 0)
                hasDrawableTile = true;
            V_Vector& position = m_pTempBoundingInfoVectors[count++];
            water.GetFlatVertexPosition(column, row, position);
            sum += position;
        }
    }
    V_Vector centre = sum;
    centre /= static_cast<float>(m_NumVertsPerLeaf);
    sphereCentre = centre;
    sphereRadius = V_Geometry::GetBoundingRadiusWithHeight(centre, m_pTempBoundingInfoVectors, count, WAVE_ALLOWANCE);
    pLeafNode->m_HasNoDrawableTile = hasDrawableTile ? 0 : 1;
}

void V_WaterSubQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pWater);
    V_ASSERT(m_Layout.IsAllocated());
    if (!m_pWater || !m_Layout.IsAllocated() || !m_pWater->m_pWaterVertices)
        return;
    m_Layout.ComputeSpheres([this](uint32_t, uint32_t leafNodeIndex, V_Vector& centre, float& radius)
                            { ComputeLeafSphere(leafNodeIndex, centre, radius); },
                            m_BoundingSphereCenter, m_BoundingSphereRadius);
}

// The layout was built in tiles of the whole water: with a first tile of 64, relative tile 5 is
// looked up as 69.
uint32_t V_WaterSubQuadTree::FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    return m_Layout.FindBottomNode(m_FirstTileX + relativeTileX, m_FirstTileY + relativeTileY);
}

// Gives V_MAX_ULONG for a tile outside the tree or before Init has built the layout, so callers
// have to test the result before indexing the leaves.
uint32_t V_WaterSubQuadTree::GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_Layout.IsAllocated() || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return V_MAX_ULONG;
    const V_QuadTreeNode& node = m_Layout.GetNode(FindBottomNode(relativeTileX, relativeTileY));
    V_ASSERT(node.m_NodeFlags == 0);
    return node.m_ItemIndex;
}

// For a tile outside the tree, the centre and radius stay as the caller had them.
void V_WaterSubQuadTree::GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre,
                                               float& radius) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_Layout.IsAllocated() || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return;
    const uint32_t curNodeIndex = FindBottomNode(relativeTileX, relativeTileY);
    V_ASSERT(m_Layout.GetNode(curNodeIndex).m_NodeFlags == 0);
    centre = m_Layout.GetSphereCenter(curNodeIndex);
    radius = m_Layout.GetSphereRadius(curNodeIndex);
}

void V_WaterSubQuadTree::UpdateLeafNodeTextures(uint32_t relativeTileX, uint32_t relativeTileY)
{
    const uint32_t leafNodeIndex = GetLeafNodeIndex(relativeTileX, relativeTileY);
    // V_MAX_ULONG is not below any assigned count, so this one test also catches a failed lookup.
    if (leafNodeIndex >= m_NumLeafNodesAssigned)
        return;
    V_ASSERT(relativeTileX >= m_pLeafNodes[leafNodeIndex].m_TileOffsetX);
    V_ASSERT(relativeTileX < m_pLeafNodes[leafNodeIndex].m_TileOffsetX + m_NumTilesAcrossPerLeafNode);
    V_ASSERT(relativeTileY >= m_pLeafNodes[leafNodeIndex].m_TileOffsetY);
    V_ASSERT(relativeTileY < m_pLeafNodes[leafNodeIndex].m_TileOffsetY + m_NumTilesDeepPerLeafNode);
    // The leaf takes its textures from its own first tile, whichever of its tiles was given.
    m_pLeafNodes[leafNodeIndex].UpdateTextures();
}

// The list receives pointers into m_pLeafNodes and is not emptied here, so it has to be cleared
// before each new pass and not used once Reset has freed the leaves.
void V_WaterSubQuadTree::UpdateVisibility(const V_Frustum& frustum, bool fullyInside)
{
    m_Layout.VisitVisible(frustum, fullyInside,
                          [this](uint32_t leafNodeIndex, bool)
                          {
                              V_WaterSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafNodeIndex];
                              if (!pLeafNode->m_HasNoDrawableTile)
                                  m_pWater->m_VisibleLeafNodes.AddTail(pLeafNode);
                          });
}
