// The derived surface of a terrain: triangle planes and vertex normals rebuilt from the heights, and the shadows.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/V_Assert.h"
#include "V_Terrain/V_TerrainGridSurface.h"

void V_Terrain::RebuildSurface()
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    for (uint32_t row = 0; row < m_NumVertsDeep; ++row)
        for (uint32_t column = 0; column < m_NumVertsAcross; ++column)
            RebuildPlanes(column, row);
    for (uint32_t row = 0; row < m_NumVertsDeep; ++row)
        for (uint32_t column = 0; column < m_NumVertsAcross; ++column)
            RebuildNormal(column, row);
}

void V_Terrain::RebuildSurface(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices)
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    const uint32_t numVerts = m_NumVertsAcross * m_NumVertsDeep;
    V_CopyList<uint32_t>::Node* hNode = nullptr;
    for (const uint32_t* pIndex = planeVertices.GetHead(hNode); pIndex; pIndex = planeVertices.GetNextNode(hNode))
        if (*pIndex < numVerts)
            RebuildPlanes(*pIndex % m_NumVertsAcross, *pIndex / m_NumVertsAcross);
    for (const uint32_t* pIndex = normalVertices.GetHead(hNode); pIndex; pIndex = normalVertices.GetNextNode(hNode))
        if (*pIndex < numVerts)
            RebuildNormal(*pIndex % m_NumVertsAcross, *pIndex / m_NumVertsAcross);
}

V_TerrainGridSurface V_Terrain::GetGridSurface() const
{
    return V_TerrainGridSurface{m_pTerrainVertices, m_Origin, m_GridResolution, m_NumTilesAcross, m_NumTilesDeep};
}

void V_Terrain::RebuildPlanes(uint32_t column, uint32_t row)
{
    GetGridSurface().RebuildPlanes(column, row);
}

void V_Terrain::RebuildNormal(uint32_t column, uint32_t row)
{
    GetGridSurface().RebuildNormal(column, row);
}

void V_Terrain::SetShadowColor(const V_Color& color)
{
    m_ShadowColor = color;
    if (m_pShadowColorMap)
        BuildShadowColorMap();
}

void V_Terrain::ApplyShadowColorMap()
{
    V_ASSERT(m_pTerrainVertices);
    V_ASSERT(m_pShadowColorMap);
    if (!m_pTerrainVertices || !m_pShadowColorMap)
        return;
    for (uint32_t i = 0; i < m_NumVertsAcross * m_NumVertsDeep; ++i)
    {
        V_TerrainVertex* pVertex = &m_pTerrainVertices[i];
        pVertex->m_DiffuseColor.Modulate(m_pShadowColorMap[pVertex->GetShadowValue()]);
    }
}
