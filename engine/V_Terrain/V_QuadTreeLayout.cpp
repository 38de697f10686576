#include "V_Terrain/V_QuadTreeLayout.h"

#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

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

void V_QuadTreeLayout::Reset()
{
    V_FreeArray(m_pNodes);
    V_FreeArray(m_pSphereRadii);
    delete[] m_pSphereCenters;
    m_pSphereCenters = nullptr;
    m_Whole = {0, 0, 0, 0};
    m_NumTotalNodes = m_NumBottomNodes = m_NumBottomNodesAcross = m_FirstBottomNode = 0;
}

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
    Allocate(n * n, sourceFile);
    LayOut({0, 0, m_NumBottomNodesAcross, m_NumBottomNodesAcross}, [&](const V_TerrainTileRange& range)
           { return range.x0 < across && range.y0 < deep ? range.x0 + range.y0 * across : V_MAX_ULONG; });
}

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
