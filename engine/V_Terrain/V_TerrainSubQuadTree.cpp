#include "V_Terrain/V_TerrainSubQuadTree.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <iterator>
#include <new>

#include <xmmintrin.h>

namespace
{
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
    V_FreeArray(m_pLeafNodes);
    m_LeavesUnmade = false;
    m_Layout.Reset();
    delete[] m_pTempBoundingInfoVectors;
    m_pTempBoundingInfoVectors = nullptr;
    m_pTerrain = nullptr;
    m_FirstTileX = m_FirstTileY = 0;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = 0;
    m_NumLeafNodesAcross = m_NumLeafNodesDeep = 0;
    m_NumVertsPerLeaf = 0;
    m_InvTilesAcrossPerLeafNode = m_InvTilesDeepPerLeafNode = 0.0f;
    m_NumLeafNodesInGrid = m_NumLeafNodesAssigned = 0;
    m_LeafTiles.Clear();
    m_BoundingSphereRadius = 0.0f;
    m_BoundingSphereCenter.Clear();
    m_MaxPassesToDraw = 0;
    m_VisibleLeafNodes.FreeAll();
    m_LeafAtCell.clear();
    m_HasSpheres = false;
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

    m_Layout.Allocate(m_NumLeafNodesInGrid, V_THIS_FILE);
    // The leaves are made, laid out and their spheres computed after: the super-quad-tree does every tree's side by
    // side, where on this thread making a large terrain's leaves took as long as all the rest of the tree's setup.
    m_pLeafNodes = V_NewArrayStorage<V_TerrainSubQuadTreeLeafNode>(m_Layout.GetNumBottomNodes(), V_THIS_FILE, __LINE__);
    m_LeavesUnmade = true;
}

void V_TerrainSubQuadTree::LayOutLeaves()
{
    if (!m_pLeafNodes)
        return;
    // Leaves not yet made are made where they are laid out, each record written once.
    const bool unmade = m_LeavesUnmade;
    m_LeavesUnmade = false;
    const uint32_t tilesAcross = m_pTerrain->m_NumTilesAcrossPerSubQuadTree;
    const uint32_t tilesDeep = m_pTerrain->m_NumTilesDeepPerSubQuadTree;
    const V_TerrainTileRange whole{m_FirstTileX, m_FirstTileY, m_FirstTileX + tilesAcross, m_FirstTileY + tilesDeep};
    m_LeafAtCell.assign(static_cast<size_t>(m_NumLeafNodesAcross) * m_NumLeafNodesDeep, V_MAX_ULONG);
    m_HasSpheres = false;
    m_LeafTiles.Clear();
    m_NumLeafNodesAssigned = m_Layout.LayOutLeaves(whole, m_NumTilesAcross, m_NumTilesDeep,
                                                   [this, unmade](uint32_t leaf, uint32_t x, uint32_t y)
                                                   {
                                                       if (unmade)
                                                           new (&m_pLeafNodes[leaf]) V_TerrainSubQuadTreeLeafNode();
                                                       else
                                                           m_pLeafNodes[leaf].Reset();
                                                       m_pLeafNodes[leaf].Locate(this, x, y);
                                                       m_LeafTiles.Add(x, y, x + m_NumTilesAcrossPerLeafNode,
                                                                       y + m_NumTilesDeepPerLeafNode);
                                                       const size_t cell = LeafCell(x, y);
                                                       if (cell < m_LeafAtCell.size())
                                                           m_LeafAtCell[cell] = leaf;
                                                   });
    // The leaves the layout leaves out (numbered after those it lays out) are made too.
    for (uint32_t i = m_NumLeafNodesAssigned; unmade && i < m_Layout.GetNumBottomNodes(); ++i)
        new (&m_pLeafNodes[i]) V_TerrainSubQuadTreeLeafNode();
}

// The sphere of the leaf's vertices. A brush step asks for hundreds of leaves: each position is made and summed as one
// SSE vector, whose lanes add exactly as the sum's x, y and z would one by one.
void V_TerrainSubQuadTree::ComputeLeafSphere(uint32_t leafNodeIndex, V_Vector& sphereCentre, float& sphereRadius)
{
    V_ASSERT(leafNodeIndex < m_Layout.GetNumBottomNodes());
    const V_TerrainSubQuadTreeLeafNode& leaf = m_pLeafNodes[leafNodeIndex];
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t tileX = m_FirstTileX + leaf.m_TileOffsetX, tileY = m_FirstTileY + leaf.m_TileOffsetY;
    const float resolution = terrain.m_GridResolution;

    __m128 sum = _mm_setzero_ps();
    uint32_t count = 0;
    for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
    {
        // A leaf never reaches past the grid's last vertex.
        const uint32_t row = std::min(tileY + r, terrain.m_NumVertsDeep - 1);
        // V_Terrain::GetVertexPosition's sums, without its look-up of a vertex known to be in the grid.
        const float y = static_cast<float>(row) * resolution + terrain.m_Origin.y;
        const V_TerrainVertex* pRow = terrain.m_pTerrainVertices + row * terrain.m_NumVertsAcross;
        for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode && count < m_NumVertsPerLeaf; ++c)
        {
            const uint32_t column = std::min(tileX + c, terrain.m_NumVertsAcross - 1);
            const __m128 position = _mm_setr_ps(static_cast<float>(column) * resolution + terrain.m_Origin.x, y,
                                                pRow[column].m_Height + terrain.m_Origin.z, 0.0f);
            _mm_store_ps(&m_pTempBoundingInfoVectors[count++].x, position);
            sum = _mm_add_ps(sum, position);
        }
    }
    V_Vector centre;
    _mm_store_ps(&centre.x, sum);
    centre /= static_cast<float>(m_NumVertsPerLeaf);
    sphereCentre = centre;
    sphereRadius = V_Geometry::GetBoundingRadius(m_pTempBoundingInfoVectors, count, centre);
}

void V_TerrainSubQuadTree::UpdateBoundingSpheres()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_Layout.IsAllocated());
    if (!m_pTerrain || !m_Layout.IsAllocated())
        return;
    m_StaleSphereVertices.Clear();
    // A loaded level's surface is rebuilt before its trees are laid out, so the compact copy is good then.
    if (m_pTerrain->m_UnsyncedShapes.IsEmpty())
        m_Layout.ComputeSpheresOf([this](const uint32_t*, const uint32_t* pLeaves, uint32_t count, V_Vector* pCentres,
                                         float* pRadii) { ComputeLeafSpheresOf(pLeaves, count, pCentres, pRadii); },
                                  m_BoundingSphereCenter, m_BoundingSphereRadius);
    else
        m_Layout.ComputeSpheres([this](uint32_t, uint32_t leafNodeIndex, V_Vector& centre, float& radius)
                                { ComputeLeafSphere(leafNodeIndex, centre, radius); },
                                m_BoundingSphereCenter, m_BoundingSphereRadius);
    m_HasSpheres = true;
}

void V_TerrainSubQuadTree::BringBoundingSpheresUpToDate()
{
    if (m_HasSpheres)
        RefreshBoundingSpheres();
    else
        UpdateBoundingSpheres();
}

namespace
{
// The terrain's grid and the leaves' size, as a tree's leaf spheres read them: the heights from the terrain's compact
// copy, made good before a refresh.
struct LeafGrid
{
    const V_TerrainVertexShape* m_pShapes;
    uint32_t m_VertsAcross, m_VertsDeep;
    float m_Resolution;
    V_Vector m_Origin;
    uint32_t m_TilesAcross, m_TilesDeep, m_NumVerts;
};

// The most vertices of a leaf whose sphere is computed in a lane: those of 4 × 4 tiles.
constexpr uint32_t kMaxLeafSphereVerts = 25;

// V_TerrainSubQuadTree::ComputeLeafSphere of 4 × Groups leaves at once, named by their first columns and rows, a
// leaf in each lane of each group: each lane sums, scales, subtracts, squares and compares the same floats in the
// same order as ComputeLeafSphere does, so the spheres are the same to the bit. A lane's sums are chains of
// dependent additions; two groups side by side keep twice as many under way.
template <uint32_t Groups>
void ComputeLeafSpheres(const LeafGrid& grid, const uint32_t* firstColumns, const uint32_t* firstRows,
                        V_Vector* pCentres, float* pRadii)
{
    const __m128 resolution = _mm_set1_ps(grid.m_Resolution);
    const __m128 originZ = _mm_set1_ps(grid.m_Origin.z);
    // Each lane's columns and rows clamped to the grid as ComputeLeafSphere clamps them, and their x and y: a
    // position's x depends on its column alone and its y on its row, so each is made once, not once a vertex.
    const auto lanes = [&](const uint32_t* firsts, uint32_t step, uint32_t last, float origin, uint32_t* pClamped)
    {
        for (uint32_t lane = 0; lane < 4; ++lane)
            pClamped[lane] = std::min(firsts[lane] + step, last);
        return _mm_add_ps(_mm_mul_ps(_mm_setr_ps(static_cast<float>(pClamped[0]), static_cast<float>(pClamped[1]),
                                                 static_cast<float>(pClamped[2]), static_cast<float>(pClamped[3])),
                                     resolution),
                          _mm_set1_ps(origin));
    };
    __m128 xs[Groups][kMaxLeafSphereVerts], ys[Groups][kMaxLeafSphereVerts];
    uint32_t columns[Groups][kMaxLeafSphereVerts][4], rows[Groups][kMaxLeafSphereVerts][4];
    for (uint32_t g = 0; g < Groups; ++g)
    {
        for (uint32_t c = 0; c <= grid.m_TilesAcross; ++c)
            xs[g][c] = lanes(firstColumns + 4 * g, c, grid.m_VertsAcross - 1, grid.m_Origin.x, columns[g][c]);
        for (uint32_t r = 0; r <= grid.m_TilesDeep; ++r)
            ys[g][r] = lanes(firstRows + 4 * g, r, grid.m_VertsDeep - 1, grid.m_Origin.y, rows[g][r]);
    }
    // The heights of vertex (c, r) of each lane's leaf, the positions summed as they are made.
    __m128 zs[Groups][kMaxLeafSphereVerts];
    __m128 sumX[Groups], sumY[Groups], sumZ[Groups];
    for (uint32_t g = 0; g < Groups; ++g)
        sumX[g] = sumY[g] = sumZ[g] = _mm_setzero_ps();
    for (uint32_t r = 0, i = 0; r <= grid.m_TilesDeep; ++r)
    {
        const V_TerrainVertexShape* pRows[Groups][4];
        for (uint32_t g = 0; g < Groups; ++g)
            for (uint32_t lane = 0; lane < 4; ++lane)
                pRows[g][lane] = grid.m_pShapes + static_cast<size_t>(rows[g][r][lane]) * grid.m_VertsAcross;
        for (uint32_t c = 0; c <= grid.m_TilesAcross; ++c, ++i)
            for (uint32_t g = 0; g < Groups; ++g)
            {
                const uint32_t* pColumns = columns[g][c];
                const __m128 z = _mm_add_ps(_mm_setr_ps(pRows[g][0][pColumns[0]].m_Height,
                                                        pRows[g][1][pColumns[1]].m_Height,
                                                        pRows[g][2][pColumns[2]].m_Height,
                                                        pRows[g][3][pColumns[3]].m_Height),
                                            originZ);
                zs[g][i] = z;
                sumX[g] = _mm_add_ps(sumX[g], xs[g][c]);
                sumY[g] = _mm_add_ps(sumY[g], ys[g][r]);
                sumZ[g] = _mm_add_ps(sumZ[g], z);
            }
    }
    const __m128 scale = _mm_set1_ps(1.0f / static_cast<float>(grid.m_NumVerts));
    __m128 centreX[Groups], centreY[Groups], centreZ[Groups], largest[Groups];
    for (uint32_t g = 0; g < Groups; ++g)
    {
        centreX[g] = _mm_mul_ps(sumX[g], scale);
        centreY[g] = _mm_mul_ps(sumY[g], scale);
        centreZ[g] = _mm_mul_ps(sumZ[g], scale);
        largest[g] = _mm_setzero_ps();
    }
    for (uint32_t r = 0, i = 0; r <= grid.m_TilesDeep; ++r)
        for (uint32_t c = 0; c <= grid.m_TilesAcross; ++c, ++i)
            for (uint32_t g = 0; g < Groups; ++g)
            {
                const __m128 dx = _mm_sub_ps(centreX[g], xs[g][c]), dy = _mm_sub_ps(centreY[g], ys[g][r]);
                const __m128 dz = _mm_sub_ps(centreZ[g], zs[g][i]);
                const __m128 squared =
                    _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
                largest[g] = _mm_max_ps(squared, largest[g]);
            }
    for (uint32_t g = 0; g < Groups; ++g)
    {
        alignas(16) float cx[4], cy[4], cz[4];
        _mm_store_ps(cx, centreX[g]);
        _mm_store_ps(cy, centreY[g]);
        _mm_store_ps(cz, centreZ[g]);
        _mm_storeu_ps(pRadii + 4 * g, _mm_sqrt_ps(largest[g]));
        for (uint32_t lane = 0; lane < 4; ++lane)
            pCentres[4 * g + lane] = V_Vector(cx[lane], cy[lane], cz[lane]);
    }
}
} // namespace

void V_TerrainSubQuadTree::RefreshBoundingSpheres()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_Layout.IsAllocated());
    if (!m_pTerrain || !m_Layout.IsAllocated())
        return;
    const V_TerrainVertexRect stale = m_StaleSphereVertices;
    m_StaleSphereVertices.Clear();
    // Nothing moved and every bottom node holds a leaf: no sphere would change, so the tree is not walked.
    if (stale.IsEmpty() && m_NumLeafNodesAssigned >= m_Layout.GetNumBottomNodes())
        return;
    const auto isStale = [&](uint32_t leafNodeIndex)
    { return leafNodeIndex >= m_NumLeafNodesAssigned || LeafMeets(m_pLeafNodes[leafNodeIndex], stale, true); };
    // A node's leaves start on its tiles and reach a leaf further: the walk passes by nodes whose reach misses the
    // moved vertices.
    const auto mayHoldStale = [&](const V_TerrainTileRange& range)
    {
        return stale.x0 < range.x1 + m_NumTilesAcrossPerLeafNode && stale.x1 >= range.x0 &&
               stale.y0 < range.y1 + m_NumTilesDeepPerLeafNode && stale.y1 >= range.y0;
    };
    // A node whose tiles the moved vertices cover (their last column and row at most one short of its far edges) has
    // every leaf start within them: each leaf meets them, and so does each node below.
    const auto allStale = [&](const V_TerrainTileRange& range)
    {
        return range.x1 > range.x0 && range.y1 > range.y0 && stale.x0 <= range.x0 && stale.x1 + 1 >= range.x1 &&
               stale.y0 <= range.y0 && stale.y1 + 1 >= range.y1;
    };
    m_Layout.RefreshSpheresOf(
        mayHoldStale, allStale, isStale,
        [&](const uint32_t*, const uint32_t* pLeaves, uint32_t count, V_Vector* pCentres, float* pRadii)
        { ComputeLeafSpheresOf(pLeaves, count, pCentres, pRadii); },
        m_BoundingSphereCenter, m_BoundingSphereRadius);
}

// A brush step makes hundreds of leaves stale: their spheres are computed four at a time. Large leaves, and leaves
// whose vertex count is not their grid's, take the one-by-one way.
void V_TerrainSubQuadTree::ComputeLeafSpheresOf(const uint32_t* pLeaves, uint32_t count, V_Vector* pCentres,
                                                float* pRadii)
{
    const V_Terrain& terrain = *m_pTerrain;
    const LeafGrid grid{terrain.m_pVertexShapes,     terrain.m_NumVertsAcross, terrain.m_NumVertsDeep,
                        terrain.m_GridResolution,   terrain.m_Origin,         m_NumTilesAcrossPerLeafNode,
                        m_NumTilesDeepPerLeafNode,  m_NumVertsPerLeaf};
    const bool inFours = m_NumVertsPerLeaf == (m_NumTilesAcrossPerLeafNode + 1) * (m_NumTilesDeepPerLeafNode + 1) &&
                         m_NumVertsPerLeaf <= kMaxLeafSphereVerts;
    // The first leaves of each lane; false when one of them is not laid out.
    uint32_t firstColumns[8], firstRows[8];
    const auto takeLeaves = [&](uint32_t first, uint32_t n)
    {
        if (!inFours || first + n > count ||
            *std::max_element(pLeaves + first, pLeaves + first + n) >= m_NumLeafNodesAssigned)
            return false;
        for (uint32_t lane = 0; lane < n; ++lane)
        {
            const V_TerrainSubQuadTreeLeafNode& node = m_pLeafNodes[pLeaves[first + lane]];
            firstColumns[lane] = m_FirstTileX + node.m_TileOffsetX;
            firstRows[lane] = m_FirstTileY + node.m_TileOffsetY;
        }
        return true;
    };
    uint32_t i = 0;
    for (; takeLeaves(i, 8); i += 8)
        ComputeLeafSpheres<2>(grid, firstColumns, firstRows, pCentres + i, pRadii + i);
    for (; takeLeaves(i, 4); i += 4)
        ComputeLeafSpheres<1>(grid, firstColumns, firstRows, pCentres + i, pRadii + i);
    for (; i < count; ++i)
        ComputeLeafSphere(pLeaves[i], pCentres[i], pRadii[i]);
}

bool V_TerrainSubQuadTree::LeafMeets(const V_TerrainSubQuadTreeLeafNode& leaf, const V_TerrainVertexRect& rect,
                                     bool farEdge) const
{
    const uint32_t x0 = m_FirstTileX + leaf.m_TileOffsetX, y0 = m_FirstTileY + leaf.m_TileOffsetY;
    const uint32_t x1 = x0 + m_NumTilesAcrossPerLeafNode - (farEdge ? 0 : 1);
    const uint32_t y1 = y0 + m_NumTilesDeepPerLeafNode - (farEdge ? 0 : 1);
    return rect.x0 <= x1 && rect.x1 >= x0 && rect.y0 <= y1 && rect.y1 >= y0;
}

uint32_t V_TerrainSubQuadTree::FindBottomNode(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    return m_Layout.FindBottomNode(m_FirstTileX + relativeTileX, m_FirstTileY + relativeTileY);
}

uint32_t V_TerrainSubQuadTree::GetLeafNodeIndex(uint32_t relativeTileX, uint32_t relativeTileY) const
{
    V_ASSERT(relativeTileX < m_NumTilesAcross);
    V_ASSERT(relativeTileY < m_NumTilesDeep);
    if (!m_Layout.IsAllocated() || relativeTileX >= m_NumTilesAcross || relativeTileY >= m_NumTilesDeep)
        return V_MAX_ULONG;
    const size_t cell = LeafCell(relativeTileX, relativeTileY);
    return cell < m_LeafAtCell.size() ? m_LeafAtCell[cell] : V_MAX_ULONG;
}

void V_TerrainSubQuadTree::GetLeafBoundingSphere(uint32_t relativeTileX, uint32_t relativeTileY, V_Vector& centre,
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

void V_TerrainSubQuadTree::UpdateAllLeafNodeTextures()
{
    if (!m_pLeafNodes || !m_pTerrain)
        return;
    const V_TerrainLeafTexturePlan plan(*m_pTerrain);
    for (uint32_t i = 0; i < m_NumLeafNodesAssigned; ++i)
        m_pLeafNodes[i].UpdateTextures(plan);
}

void V_TerrainSubQuadTree::UpdateVisibility(const V_Frustum& frustum, bool fullyInside)
{
    ResetVisibility();
    m_IsVisited = true;
    m_IsFullyInside = fullyInside;
    m_Layout.VisitVisible(frustum, fullyInside,
                          [this](uint32_t leafNodeIndex, bool) { m_WalkedLeafIndices.push_back(leafNodeIndex); });
    ListWalkedLeafNodes(m_WalkedLeafIndices);
}

void V_TerrainSubQuadTree::ResetVisibility()
{
    m_VisibleLeafNodes.RemoveAll();
    m_IsVisited = m_IsFullyInside = false;
    m_WalkedLeafIndices.clear();
    m_WalkedLeafNodes.clear();
    m_VisibleTiles = {V_MAX_ULONG, V_MAX_ULONG, 0, 0};
}

bool V_TerrainSubQuadTree::RewalkVisibility(const V_Frustum& frustum)
{
    // Unvisited, the tree stays so; fully inside, every leaf stays listed whatever its sphere.
    if (!m_IsVisited || m_IsFullyInside)
        return false;
    m_RewalkedLeafIndices.clear();
    m_Layout.VisitVisible(frustum, false,
                          [this](uint32_t leafNodeIndex, bool) { m_RewalkedLeafIndices.push_back(leafNodeIndex); });
    if (m_RewalkedLeafIndices == m_WalkedLeafIndices)
        return false;
    m_WalkedLeafIndices.swap(m_RewalkedLeafIndices);
    m_VisibleLeafNodes.RemoveAll();
    m_WalkedLeafNodes.clear();
    m_VisibleTiles = {V_MAX_ULONG, V_MAX_ULONG, 0, 0};
    ListWalkedLeafNodes(m_WalkedLeafIndices);
    return true;
}

void V_TerrainSubQuadTree::ListWalkedLeafNodes(const std::vector<uint32_t>& leafNodeIndices)
{
    for (const uint32_t leafNodeIndex : leafNodeIndices)
    {
        V_ASSERT(leafNodeIndex < m_NumLeafNodesAssigned);
        V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafNodeIndex];
        m_WalkedLeafNodes.push_back(pLeafNode);
        m_VisibleLeafNodes.AddTail(pLeafNode);
        const uint32_t tileX = m_FirstTileX + pLeafNode->m_TileOffsetX, tileY = m_FirstTileY + pLeafNode->m_TileOffsetY;
        m_VisibleTiles.x0 = std::min(m_VisibleTiles.x0, tileX);
        m_VisibleTiles.y0 = std::min(m_VisibleTiles.y0, tileY);
        m_VisibleTiles.x1 = std::max(m_VisibleTiles.x1, tileX + m_NumTilesAcrossPerLeafNode);
        m_VisibleTiles.y1 = std::max(m_VisibleTiles.y1, tileY + m_NumTilesDeepPerLeafNode);
    }
    // Drawing meets equal textures together.
    if (m_VisibleLeafNodes.GetSize() >= 2)
        m_VisibleLeafNodes.Sort(true);
}

void V_TerrainSubQuadTree::DrawBoundingSpheres(bool fullyInside)
{
    V_DrawQuadTreeSpheres(m_Layout, fullyInside, [](uint32_t, bool) {});
}
