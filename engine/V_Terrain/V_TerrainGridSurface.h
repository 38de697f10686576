#pragma once
// The derived surface of a grid of vertex records, shared by the terrain and the water surfaces: the planes of each
// tile's two triangles and the vertex normals, rebuilt from the heights.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainVertex.h"

#include <cstdint>
#include <vector>

class V_TerrainGridSurface
{
public:
    V_TerrainVertex* m_pVertices;
    // x and y of vertex (0, 0); z, the height the vertices' heights are measured from.
    V_Vector m_Origin;
    float m_GridResolution;
    uint32_t m_NumTilesAcross;
    uint32_t m_NumTilesDeep;
    // When set, each normal rebuilt is also written here with its vertex's height (the terrain's copy for its
    // buffers, one per record).
    V_TerrainVertexShape* m_pShapes = nullptr;
    // The row passes of planes read the heights from m_pShapes, which their caller has made good: 16 bytes a vertex
    // instead of its whole record.
    bool m_HeightsFromShapes = false;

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
    // The rectangle around the normals rebuilt grows to hold them, when asked for.
    void Rebuild(const std::vector<uint32_t>& planeVertices, const std::vector<uint32_t>& normalVertices,
                 V_TerrainVertexRect* pNormalsRebuilt = nullptr) const;
    void Rebuild(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices,
                 V_TerrainVertexRect* pNormalsRebuilt = nullptr) const;

private:
    // Consecutive listed vertices within one row: columns [first, end).
    struct Run
    {
        uint32_t m_Row;
        uint32_t m_First;
        uint32_t m_End;
    };
    // The runs of both lists, in list order.
    void CollectRuns(const std::vector<uint32_t>& planeVertices, const std::vector<uint32_t>& normalVertices,
                     std::vector<Run>& planeRuns, std::vector<Run>& normalRuns) const;
    // The runs' planes and then their normals, shared among a few threads; false (nothing done) when too few to share.
    bool RebuildRunsSideBySide(std::vector<Run>& planeRuns, std::vector<Run>& normalRuns,
                               V_TerrainVertexRect* pNormalsRebuilt) const;
    // The planes or normals of columns [first, end) of one row.
    void RebuildPlanesOfRun(uint32_t row, uint32_t first, uint32_t end) const;
    void RebuildNormalsOfRun(uint32_t row, uint32_t first, uint32_t end) const;

    V_TerrainVertex& VertexAt(uint32_t column, uint32_t row) const
    {
        return m_pVertices[column + row * (m_NumTilesAcross + 1)];
    }
    float GetWorldHeight(uint32_t column, uint32_t row) const { return VertexAt(column, row).m_Height + m_Origin.z; }
};
