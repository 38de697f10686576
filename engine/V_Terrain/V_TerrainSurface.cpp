// The derived surface of a terrain: triangle planes and vertex normals rebuilt from the heights, and the shadows.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainGridSurface.h"

#include <algorithm>

// Rebuilds planes and normals over the whole grid. Every vertex is then noted as changed, so no
// list of touched vertices is gathered as in the overloads below.
void V_Terrain::RebuildSurface()
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    GetGridSurface().Rebuild();
    // The normal pass wrote every vertex's height and normal into the compact copy.
    m_UnsyncedShapes.Clear();
    NoteAllVerticesChanged();
}

void V_Terrain::RebuildSurface(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices)
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    // Planes do not reach the buffers; the normals do.
    SyncVertexShapes();
    // This surface takes its heights from the compact copy, so the sync above has to come first or
    // edited heights would be missed. Changed vertices are gathered into m_ChangedVertices along
    // the way.
    GetShapeHeightSurface().Rebuild(planeVertices, normalVertices, &m_ChangedVertices);
}

void V_Terrain::RebuildSurface(const std::vector<uint32_t>& planeVertices, const std::vector<uint32_t>& normalVertices)
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    SyncVertexShapes();
    GetShapeHeightSurface().Rebuild(planeVertices, normalVertices, &m_ChangedVertices);
}

V_TerrainGridSurface V_Terrain::GetGridSurface() const
{
    V_TerrainGridSurface surface{m_pTerrainVertices, m_Origin, m_GridResolution, m_NumTilesAcross, m_NumTilesDeep};
    surface.m_pShapes = m_pVertexShapes;
    return surface;
}

// Call SyncVertexShapes before using the result, because its heights come from the compact copy
// and not from the vertices.
V_TerrainGridSurface V_Terrain::GetShapeHeightSurface() const
{
    V_TerrainGridSurface surface = GetGridSurface();
    surface.m_HeightsFromShapes = true;
    return surface;
}

void V_Terrain::SyncVertexShapes()
{
    // Copied before the clear, which would otherwise lose the rectangle still to be synced.
    const V_TerrainVertexRect unsynced = m_UnsyncedShapes;
    m_UnsyncedShapes.Clear();
    if (unsynced.IsEmpty() || !m_pTerrainVertices)
        return;
    // The rectangle's far edges are inclusive and may lie past the grid: with 5 vertices across,
    // an x1 of 9 becomes 4.
    const uint32_t x1 = std::min(unsynced.x1, m_NumVertsAcross - 1), y1 = std::min(unsynced.y1, m_NumVertsDeep - 1);
    for (uint32_t row = unsynced.y0; row <= y1; ++row)
        for (uint32_t column = unsynced.x0; column <= x1; ++column)
        {
            const V_TerrainVertex& vertex = VertexAt(column, row);
            // Shapes are stored row by row: with 5 vertices across, column 2 of row 3 is shape 17.
            V_TerrainVertexShape& shape = m_pVertexShapes[row * m_NumVertsAcross + column];
            shape.m_Height = vertex.m_Height;
            shape.m_Normal[0] = vertex.m_Normal.x;
            shape.m_Normal[1] = vertex.m_Normal.y;
            shape.m_Normal[2] = vertex.m_Normal.z;
        }
}

void V_Terrain::SetShadowColor(const V_Color& color)
{
    m_ShadowColor = color;
    // Without a map the color is only stored.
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
        // Each vertex's shadow value picks its map entry. The stored diffuse color is changed in
        // place, so a second call works on the result of the first.
        pVertex->m_DiffuseColor.Modulate(m_pShadowColorMap[pVertex->GetShadowValue()]);
    }
}
