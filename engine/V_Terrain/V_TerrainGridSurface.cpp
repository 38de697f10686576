#include "V_Terrain/V_TerrainGridSurface.h"

#include "V_Standard/V_Assert.h"

#include <cmath>

namespace
{
// A plane through the point with the normal (x, y, z) made unit length; z is never 0 for a grid triangle.
void SetPlane(V_Plane& plane, float x, float y, float z, const V_Vector& point)
{
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    plane.m_Normal.Set(x * inverse, y * inverse, z * inverse);
    plane.d = -plane.m_Normal.Dot(point);
}
} // namespace

// The cross products written out, as this runs for every vertex a brush touches: (P10 − P00) × (P01 − P00) for the
// lower-left triangle, (P11 − P10) × (P01 − P10) for the upper-right one.
void V_TerrainGridSurface::RebuildPlanes(uint32_t column, uint32_t row) const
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

void V_TerrainGridSurface::RebuildNormal(uint32_t column, uint32_t row) const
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
                            m_Origin.y + static_cast<float>(row) * m_GridResolution, GetWorldHeight(column, row));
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

void V_TerrainGridSurface::Rebuild() const
{
    V_ASSERT(m_pVertices);
    if (!m_pVertices)
        return;
    for (uint32_t row = 0; row <= m_NumTilesDeep; ++row)
        for (uint32_t column = 0; column <= m_NumTilesAcross; ++column)
            RebuildPlanes(column, row);
    for (uint32_t row = 0; row <= m_NumTilesDeep; ++row)
        for (uint32_t column = 0; column <= m_NumTilesAcross; ++column)
            RebuildNormal(column, row);
}

void V_TerrainGridSurface::Rebuild(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices) const
{
    V_ASSERT(m_pVertices);
    if (!m_pVertices)
        return;
    const uint32_t across = m_NumTilesAcross + 1;
    const uint32_t numVerts = across * (m_NumTilesDeep + 1);
    V_CopyList<uint32_t>::Node* hNode = nullptr;
    for (const uint32_t* pIndex = planeVertices.GetHead(hNode); pIndex; pIndex = planeVertices.GetNextNode(hNode))
        if (*pIndex < numVerts)
            RebuildPlanes(*pIndex % across, *pIndex / across);
    for (const uint32_t* pIndex = normalVertices.GetHead(hNode); pIndex; pIndex = normalVertices.GetNextNode(hNode))
        if (*pIndex < numVerts)
            RebuildNormal(*pIndex % across, *pIndex / across);
}
