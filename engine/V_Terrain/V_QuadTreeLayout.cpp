/*
 * Sizes, lays out and queries a complete four-way tree held in flat arrays, and keeps parent
 * bounding spheres in step with their children's. Allocate must come before LayOut, which assigns
 * the items, and sphere refreshes come after both. A refresh writes the changed bottom spheres and
 * leaves their indices in m_ChangedNodes, from which MergeAboveListedNodes climbs level by level
 * to the roots. V_MergeChildSpheres does that merging with SSE and must pair siblings exactly as
 * the scalar V_MergeQuadSpheres does.
 */
#include "V_Terrain/V_QuadTreeLayout.h"

#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

#include <xmmintrin.h>

// Halves round down, so an odd width gives its extra cell to the high side: 0 to 5 splits into 0
// to 2 and 2 to 5. FindBottomNode repeats this midpoint and has to agree with it.
V_TerrainTileRange V_TerrainTileRange::Quadrant(uint32_t child) const
{
    const uint32_t xm = x0 + (x1 - x0) / 2;
    const uint32_t ym = y0 + (y1 - y0) / 2;
    const bool highX = (child & 1) != 0, highY = (child & 2) != 0;
    return {highX ? xm : x0, highY ? ym : y0, highX ? x1 : xm, highY ? y1 : ym};
}

void V_MergeQuadSpheres(const V_Vector* pCentres, const float* pRadii, V_Vector& centre, float& radius)
{
    // Works on copies and writes the results last, so the inputs stay untouched while merging. The
    // pairing matters, because another order can give a different sphere.
    V_Vector lowCentre = pCentres[0], highCentre = pCentres[2];
    float lowRadius = pRadii[0], highRadius = pRadii[2];
    V_Geometry::MergeSpheres(lowCentre, lowRadius, pCentres[1], pRadii[1]);
    V_Geometry::MergeSpheres(highCentre, highRadius, pCentres[3], pRadii[3]);
    V_Geometry::MergeSpheres(lowCentre, lowRadius, highCentre, highRadius);
    centre = lowCentre;
    radius = lowRadius;
}

namespace
{
// Four spheres, one in each lane.
struct QuadTreeSpheres
{
    __m128 x, y, z, w, r;
};

// Each mask lane must be all ones or all zeros, as the SSE comparisons give it, since the choice
// is made bit by bit.
__m128 QuadTreeSelect(__m128 mask, __m128 ifSet, __m128 otherwise)
{
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}

// V_Geometry::MergeSpheres(a, b) in each lane, with its operations in its order, so the bits are its.
QuadTreeSpheres QuadTreeMerge(const QuadTreeSpheres& a, const QuadTreeSpheres& b)
{
    const __m128 zero = _mm_setzero_ps();
    // The radius difference squared is compared with the squared distance, which spares a root:
    // radii 5 and 1 at distance 3 give k = -4 and 16 >= 9, so b lies inside a, and the negative k
    // keeps a.
    const __m128 k = _mm_sub_ps(b.r, a.r);
    const __m128 dx = _mm_sub_ps(b.x, a.x), dy = _mm_sub_ps(b.y, a.y), dz = _mm_sub_ps(b.z, a.z);
    const __m128 s = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
    // One sphere holds the other: the larger (b when the radii are equal) stands.
    const __m128 contained = _mm_cmpge_ps(_mm_mul_ps(k, k), s);
    const __m128 takeB = _mm_and_ps(contained, _mm_cmpge_ps(k, zero));
    const __m128 d = _mm_sqrt_ps(s);
    // The new sphere spans both far edges: radii 1 and 2 at distance 5 give r = 4 and t = (4 - 1)
    // / 5 = 0.6, which moves the centre 3 units from a towards b.
    const __m128 r = _mm_mul_ps(_mm_add_ps(_mm_add_ps(a.r, b.r), d), _mm_set1_ps(0.5f));
    const __m128 moves = _mm_andnot_ps(contained, _mm_cmpgt_ps(d, zero));
    // Lanes that do not move may divide by zero here; what they get is not taken.
    const __m128 t = _mm_div_ps(_mm_sub_ps(r, a.r), d);
    QuadTreeSpheres merged;
    merged.x = QuadTreeSelect(takeB, b.x, QuadTreeSelect(moves, _mm_add_ps(a.x, _mm_mul_ps(dx, t)), a.x));
    merged.y = QuadTreeSelect(takeB, b.y, QuadTreeSelect(moves, _mm_add_ps(a.y, _mm_mul_ps(dy, t)), a.y));
    merged.z = QuadTreeSelect(takeB, b.z, QuadTreeSelect(moves, _mm_add_ps(a.z, _mm_mul_ps(dz, t)), a.z));
    // A moved centre is a new vector, whose w is 0; a centre taken keeps its own.
    merged.w = QuadTreeSelect(takeB, b.w, _mm_andnot_ps(moves, a.w));
    merged.r = QuadTreeSelect(takeB, b.r, QuadTreeSelect(contained, a.r, r));
    return merged;
}
} // namespace

void V_MergeChildSpheres(const uint32_t* pNodes, uint32_t count, V_Vector* pCentres, float* pRadii)
{
    for (uint32_t i = 0; i < count; i += 4)
    {
        uint32_t nodes[4];
        const uint32_t lanes = std::min(count - i, 4u);
        // A short last group repeats its final node in the spare lanes, so that the loads stay on
        // listed nodes: with six nodes the second group is 4, 5, 5, 5 by list position.
        for (uint32_t lane = 0; lane < 4; ++lane)
            nodes[lane] = pNodes[i + std::min(lane, lanes - 1)];
        // Child c of every lane's node, and the four children's radii of every lane, turned into lanes.
        QuadTreeSpheres children[4];
        __m128 radii[4];
        for (uint32_t lane = 0; lane < 4; ++lane)
            radii[lane] = _mm_loadu_ps(&pRadii[4 * nodes[lane] + 4]);
        _MM_TRANSPOSE4_PS(radii[0], radii[1], radii[2], radii[3]);
        for (uint32_t c = 0; c < 4; ++c)
        {
            __m128 v[4];
            // The aligned load needs centres on 16-byte boundaries; the radii above are plain
            // floats and are loaded unaligned.
            for (uint32_t lane = 0; lane < 4; ++lane)
                v[lane] = _mm_load_ps(&pCentres[4 * nodes[lane] + 4 + c].x);
            _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
            children[c] = {v[0], v[1], v[2], v[3], radii[c]};
        }
        const QuadTreeSpheres merged =
            QuadTreeMerge(QuadTreeMerge(children[0], children[1]), QuadTreeMerge(children[2], children[3]));
        __m128 v[4] = {merged.x, merged.y, merged.z, merged.w};
        _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]);
        alignas(16) float r[4];
        _mm_store_ps(r, merged.r);
        // Only the real lanes are stored, after the whole group has been read.
        for (uint32_t lane = 0; lane < lanes; ++lane)
        {
            _mm_store_ps(&pCentres[nodes[lane]].x, v[lane]);
            pRadii[nodes[lane]] = r[lane];
        }
    }
}

void V_QuadTreeLayout::MergeAboveListedNodes()
{
    // The changed bottom nodes are listed in layout order, which is index order within a level, so siblings come
    // together and each level's parents are found in order, once each, by skipping repeats.
    const std::vector<uint32_t>* pLevel = &m_ChangedNodes;
    // The list holds one level, so its first index tells whether parents exist; indices 0 to 3 are
    // roots. For example 20, 22, 25 give parents 4, 5, then 0, where the climb ends.
    while (!pLevel->empty() && pLevel->front() >= 4)
    {
        // The two buffers alternate, so the level being read is never the one being cleared and
        // filled.
        std::vector<uint32_t>& parents = pLevel == &m_NodesToMerge ? m_ParentNodes : m_NodesToMerge;
        parents.clear();
        for (const uint32_t node : *pLevel)
        {
            const uint32_t parent = (node - 4) / 4;
            if (parents.empty() || parents.back() != parent)
                parents.push_back(parent);
        }
        V_MergeChildSpheres(parents.data(), static_cast<uint32_t>(parents.size()), m_pSphereCenters, m_pSphereRadii);
        pLevel = &parents;
    }
}

void V_QuadTreeLayout::Reset()
{
    V_FreeArray(m_pNodes);
    V_FreeArray(m_pSphereRadii);
    // The centres come from new[] in Allocate, hence delete[] here; the null pointer makes a
    // repeated Reset harmless for them.
    delete[] m_pSphereCenters;
    m_pSphereCenters = nullptr;
    m_Whole = {0, 0, 0, 0};
    m_NumTotalNodes = m_NumBottomNodes = m_NumBottomNodesAcross = m_FirstBottomNode = 0;
}

// Zeroed spheres make empty nodes count as points at the origin, and let ListBottomNode see that
// they have no sphere to lose.
void V_QuadTreeLayout::ClearSpheres()
{
    for (uint32_t i = 0; m_pNodes && i < m_NumTotalNodes; ++i)
    {
        m_pSphereCenters[i].Clear();
        m_pSphereRadii[i] = 0.0f;
    }
}

void V_QuadTreeLayout::Allocate(uint32_t minBottomNodes, const char16_t* sourceFile)
{
    Reset();
    m_NumTotalNodes = m_NumBottomNodes = 4;
    m_NumBottomNodesAcross = 2;
    // Each level has four times the nodes of the one above: a minimum of 10 gives 16 bottom nodes,
    // 4 across, 20 in total, with the first bottom node at 4.
    while (m_NumBottomNodes < minBottomNodes)
    {
        m_NumBottomNodes *= 4;
        m_NumBottomNodesAcross *= 2;
        m_NumTotalNodes += m_NumBottomNodes;
    }
    m_FirstBottomNode = m_NumTotalNodes - m_NumBottomNodes;
    m_pNodes = V_NewArray<V_QuadTreeNode>(m_NumTotalNodes, sourceFile, __LINE__);
    m_pSphereCenters = new V_Vector[m_NumTotalNodes];
    m_pSphereRadii = V_NewArray<float>(m_NumTotalNodes, sourceFile, __LINE__);
}

void V_QuadTreeLayout::LayOutGrid(uint32_t across, uint32_t deep, const char16_t* sourceFile)
{
    const uint32_t n = std::max(across, deep);
    // The longer side squared makes the square bottom level cover both directions. A grid of 3 by
    // 2 gets 4 by 4 cells: cell (2, 1) holds item 5 and cell (3, 0) stays empty.
    Allocate(n * n, sourceFile);
    LayOut({0, 0, m_NumBottomNodesAcross, m_NumBottomNodesAcross}, [&](const V_TerrainTileRange& range)
           { return range.x0 < across && range.y0 < deep ? range.x0 + range.y0 * across : V_MAX_ULONG; });
}

// Descends by the same halving that LayOut used, so m_Whole must already be set. In a 4 by 4 tree
// cell (2, 1) goes through root 1 to its child 2, node 10. Coordinates outside the range end at a
// node on the nearest edge.
uint32_t V_QuadTreeLayout::FindBottomNode(uint32_t x, uint32_t y) const
{
    V_TerrainTileRange range = m_Whole;
    uint32_t first = 0;
    for (;;)
    {
        const uint32_t xm = range.x0 + (range.x1 - range.x0) / 2;
        const uint32_t ym = range.y0 + (range.y1 - range.y0) / 2;
        const uint32_t child = (x >= xm ? 1 : 0) + (y >= ym ? 2 : 0);
        const uint32_t nodeIndex = first + child;
        if (nodeIndex >= m_FirstBottomNode)
            return nodeIndex;
        range = range.Quadrant(child);
        first = 4 * nodeIndex + 4;
    }
}
