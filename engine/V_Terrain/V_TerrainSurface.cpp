// The derived surface of a terrain: triangle planes and vertex normals rebuilt from the heights, and the shadows.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/V_Assert.h"

#include <cmath>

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

namespace
{
// A plane through the point with the normal (x, y, z) made unit length; z is never 0 for a terrain triangle.
void SetPlane(V_Plane& plane, float x, float y, float z, const V_Vector& point)
{
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    plane.m_Normal.Set(x * inverse, y * inverse, z * inverse);
    plane.d = -plane.m_Normal.Dot(point);
}
} // namespace

// The two triangles of the tile whose P00 the vertex is. On the last column and row the missing neighbours take
// the vertex's own height; those planes are replaced when the normals are rebuilt. The cross products are written
// out: (P10 − P00) × (P01 − P00) for the lower-left triangle, (P11 − P10) × (P01 − P10) for the upper-right one.
void V_Terrain::RebuildPlanes(uint32_t column, uint32_t row)
{
    const float res = m_GridResolution;
    const float x0 = m_Origin.x + static_cast<float>(column) * res, y0 = m_Origin.y + static_cast<float>(row) * res;
    const bool lastColumn = column == m_NumTilesAcross, lastRow = row == m_NumTilesDeep;
    const float h00 = GetWorldHeight(column, row);
    const float h10 = lastColumn ? h00 : GetWorldHeight(column + 1, row);
    const float h01 = lastRow ? h00 : GetWorldHeight(column, row + 1);
    const float h11 = lastColumn || lastRow ? h00 : GetWorldHeight(column + 1, row + 1);

    V_TerrainVertex& vertex = VertexAt(column, row);
    SetPlane(vertex.m_LowerLeftPlane, -res * (h10 - h00), -res * (h01 - h00), res * res, V_Vector(x0, y0, h00));
    SetPlane(vertex.m_UpperRightPlane, res * (h01 - h11), -res * (h11 - h10), res * res,
             V_Vector(x0 + res, y0 + res, h11));
}

// The mean of the normals of the up to six triangles that touch the vertex. A vertex of the last column or row also
// gets the plane that continues the last real triangle, so that height queries on the far edges stay continuous.
void V_Terrain::RebuildNormal(uint32_t column, uint32_t row)
{
    V_Vector sum;
    uint32_t numberOfComponents = 0;
    const auto add = [&](const V_Vector& normal)
    {
        sum += normal;
        ++numberOfComponents;
    };
    if (row < m_NumTilesDeep && column < m_NumTilesAcross)
        add(VertexAt(column, row).m_LowerLeftPlane.m_Normal);
    if (row < m_NumTilesDeep && column > 0)
    {
        add(VertexAt(column - 1, row).m_LowerLeftPlane.m_Normal);
        add(VertexAt(column - 1, row).m_UpperRightPlane.m_Normal);
    }
    if (row > 0 && column > 0)
        add(VertexAt(column - 1, row - 1).m_UpperRightPlane.m_Normal);
    if (row > 0 && column < m_NumTilesAcross)
    {
        add(VertexAt(column, row - 1).m_LowerLeftPlane.m_Normal);
        add(VertexAt(column, row - 1).m_UpperRightPlane.m_Normal);
    }
    V_ASSERT(numberOfComponents);
    V_TerrainVertex& vertex = VertexAt(column, row);
    if (numberOfComponents)
    {
        sum /= static_cast<float>(numberOfComponents);
        const float length = std::sqrt(sum.MagnitudeSquared());
        if (length > 0.0f)
            sum *= 1.0f / length;
        vertex.m_Normal = sum;
    }

    // The plane is set field by field: heights from a file may give a normal that is not unit length, which is
    // no reason to stop.
    const V_Vector position(m_Origin.x + static_cast<float>(column) * m_GridResolution,
                            m_Origin.y + static_cast<float>(row) * m_GridResolution, vertex.m_Height + m_Origin.z);
    const auto continuePlane = [&](const V_Plane& plane)
    {
        vertex.m_LowerLeftPlane.m_Normal = plane.m_Normal;
        vertex.m_LowerLeftPlane.d = -plane.m_Normal.Dot(position);
    };
    if (column == m_NumTilesAcross && column > 0)
        continuePlane(VertexAt(column - 1, row).m_UpperRightPlane);
    if (row == m_NumTilesDeep && row > 0)
        continuePlane(VertexAt(column, row - 1).m_UpperRightPlane);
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
