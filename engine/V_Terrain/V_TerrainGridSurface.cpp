#include "V_Terrain/V_TerrainGridSurface.h"

#include "V_Standard/V_Assert.h"

void V_TerrainGridSurface::RebuildPlanes(uint32_t column, uint32_t row) const
{
    const float res = m_GridResolution;
    const float x0 = m_Origin.x + static_cast<float>(column) * res, y0 = m_Origin.y + static_cast<float>(row) * res;
    const float x1 = x0 + res, y1 = y0 + res;
    const bool lastColumn = column == m_NumTilesAcross, lastRow = row == m_NumTilesDeep;
    const float h00 = GetWorldHeight(column, row);
    const float h10 = lastColumn ? h00 : GetWorldHeight(column + 1, row);
    const float h01 = lastRow ? h00 : GetWorldHeight(column, row + 1);
    const float h11 = lastColumn || lastRow ? h00 : GetWorldHeight(column + 1, row + 1);

    V_TerrainVertex& vertex = VertexAt(column, row);
    V_Plane& lowerLeft = vertex.m_LowerLeftPlane;
    lowerLeft.m_Normal = V_Cross(V_Vector(x1 - x0, 0.0f, h10 - h00), V_Vector(0.0f, y1 - y0, h01 - h00));
    lowerLeft.m_Normal.Normalize();
    lowerLeft.d = -lowerLeft.m_Normal.Dot(V_Vector(x0, y0, h00));
    V_Plane& upperRight = vertex.m_UpperRightPlane;
    upperRight.m_Normal = V_Cross(V_Vector(0.0f, y1 - y0, h11 - h10), V_Vector(x0 - x1, y1 - y0, h01 - h10));
    upperRight.m_Normal.Normalize();
    upperRight.d = -upperRight.m_Normal.Dot(V_Vector(x1, y1, h11));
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
        sum.Normalize();
        vertex.m_Normal = sum;
    }

    const V_Vector position(m_Origin.x + static_cast<float>(column) * m_GridResolution,
                            m_Origin.y + static_cast<float>(row) * m_GridResolution, GetWorldHeight(column, row));
    if (column == m_NumTilesAcross && column > 0)
        vertex.m_LowerLeftPlane.Set(VertexAt(column - 1, row).m_UpperRightPlane.m_Normal, position);
    if (row == m_NumTilesDeep && row > 0)
        vertex.m_LowerLeftPlane.Set(VertexAt(column, row - 1).m_UpperRightPlane.m_Normal, position);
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
