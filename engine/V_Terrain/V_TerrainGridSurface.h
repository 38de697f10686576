#pragma once
// The derived surface of a grid of vertex records, shared by the terrain and the water surfaces: the planes of each
// tile's two triangles and the vertex normals, rebuilt from the heights.

#include "V_Standard/V_CopyList.h"
#include "V_Terrain/V_TerrainVertex.h"

#include <cstdint>

class V_TerrainGridSurface
{
public:
    V_TerrainVertex* m_pVertices;
    // x and y of vertex (0, 0); z, the height the vertices' heights are measured from.
    V_Vector m_Origin;
    float m_GridResolution;
    uint32_t m_NumTilesAcross;
    uint32_t m_NumTilesDeep;

    // The two triangles of the tile whose P00 the vertex is. On the last column and row the missing neighbours take
    // the vertex's own height; those planes are replaced when the normals are rebuilt.
    void RebuildPlanes(uint32_t column, uint32_t row) const;
    // The mean of the normals of the up to six triangles that touch the vertex. A vertex of the last column or row
    // also gets the plane that continues the last real triangle, so that height queries on the far edges stay
    // continuous.
    void RebuildNormal(uint32_t column, uint32_t row) const;
    // Both passes over the whole grid, planes first.
    void Rebuild() const;
    // The planes of the listed vertices, then the normals of the others listed (row-major indices; an index past
    // the grid is skipped).
    void Rebuild(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices) const;

private:
    V_TerrainVertex& VertexAt(uint32_t column, uint32_t row) const
    {
        return m_pVertices[column + row * (m_NumTilesAcross + 1)];
    }
    float GetWorldHeight(uint32_t column, uint32_t row) const { return VertexAt(column, row).m_Height + m_Origin.z; }
};
