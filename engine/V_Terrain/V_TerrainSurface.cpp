// The derived surface of a terrain: triangle planes and vertex normals rebuilt from the heights, and the shadows.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainGridSurface.h"

void V_Terrain::RebuildSurface()
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    GetGridSurface().Rebuild();
    NoteAllVerticesChanged();
}

void V_Terrain::RebuildSurface(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices)
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    // Planes do not reach the buffers; the normals do.
    GetGridSurface().Rebuild(planeVertices, normalVertices, &m_ChangedVertices);
}

void V_Terrain::RebuildSurface(const std::vector<uint32_t>& planeVertices, const std::vector<uint32_t>& normalVertices)
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    GetGridSurface().Rebuild(planeVertices, normalVertices, &m_ChangedVertices);
}

V_TerrainGridSurface V_Terrain::GetGridSurface() const
{
    V_TerrainGridSurface surface{m_pTerrainVertices, m_Origin, m_GridResolution, m_NumTilesAcross, m_NumTilesDeep};
    surface.m_pShapes = m_pVertexShapes;
    return surface;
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
    NoteAllVerticesChanged();
    for (uint32_t i = 0; i < m_NumVertsAcross * m_NumVertsDeep; ++i)
    {
        V_TerrainVertex* pVertex = &m_pTerrainVertices[i];
        pVertex->m_DiffuseColor.Modulate(m_pShadowColorMap[pVertex->GetShadowValue()]);
    }
}
