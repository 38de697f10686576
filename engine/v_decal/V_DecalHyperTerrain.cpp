// Decals on hyper-terrain: every covered tile becomes one strip of quarter steps that follows the patches' animated
// surface, and decals on the terrain grid can take their heights from the patches too. The layer is asked at world
// positions (tile units times the tile size), as its queries expect.

#include "v_decal/V_Decal.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr float kDecalGridLift = 0.01f;
// Patches are tessellated finer than the terrain: the decal keeps further above them.
constexpr float kDecalPatchLift = 0.2f;
constexpr uint32_t kDecalStripSteps = 4;

// The strip of one tile as (column, row) quarter steps: four zig-zag rows, even ones to the east and odd ones back
// to the west, each column giving its lower then its upper point; the first and last points twice, so that
// consecutive tiles join through degenerate triangles.
struct V_DecalStripPoint
{
    uint8_t m_Column;
    uint8_t m_Row;
};

struct V_DecalStrip
{
    V_DecalStripPoint m_Points[V_DECAL_STRIP_VERTICES];

    constexpr V_DecalStrip() : m_Points()
    {
        uint32_t n = 1;
        for (uint32_t row = 0; row < kDecalStripSteps; ++row)
            for (uint32_t step = 0; step <= kDecalStripSteps; ++step)
            {
                const uint32_t column = row % 2 == 0 ? step : kDecalStripSteps - step;
                m_Points[n++] = {uint8_t(column), uint8_t(row)};
                m_Points[n++] = {uint8_t(column), uint8_t(row + 1)};
            }
        m_Points[0] = m_Points[1];
        m_Points[n] = m_Points[n - 1];
    }
};

constexpr V_DecalStrip kDecalTileStrip;
} // namespace

float V_Decal::HyperTerrainHeight(float x, float y, bool onPatchGrid)
{
    V_HyperTerrain2Layer& layer = *m_pHyperTerrainLayer;
    if (onPatchGrid)
        return layer.GetAnimatedHeight(x, y) + kDecalPatchLift;
    const float height = layer.GetCurrentHeight(x, y) + kDecalGridLift;
    return layer.GetPatchAt(x, y) ? height + kDecalPatchLift : height;
}

void V_Decal::WriteHyperTerrainGeometry(const V_VertexHelper& helper, const V_DecalBatchSpace& space)
{
    V_ASSERT(m_pHyperTerrainLayer);
    const float t = m_pTerrain->GetGridResolution();
    const float quarter = 1.0f / static_cast<float>(kDecalStripSteps);
    uint8_t* pVertex = space.m_pVertices;
    for (uint32_t j = 0; j < m_DrawCountUp; ++j)
        for (uint32_t i = 0; i < m_DrawCountAcross; ++i)
            for (const V_DecalStripPoint& point : kDecalTileStrip.m_Points)
            {
                V_DecalVertex vertex;
                vertex.m_GridX = static_cast<float>(m_DrawStartX + i) + point.m_Column * quarter;
                vertex.m_GridY = static_cast<float>(m_DrawStartY + j) + point.m_Row * quarter;
                vertex.m_Column = static_cast<uint32_t>(vertex.m_GridX);
                vertex.m_Row = static_cast<uint32_t>(vertex.m_GridY);
                vertex.m_X = vertex.m_GridX * t;
                vertex.m_Y = vertex.m_GridY * t;
                if (m_pHyperTerrainLayer)
                {
                    vertex.m_Height = HyperTerrainHeight(vertex.m_X, vertex.m_Y, true);
                    m_pHyperTerrainLayer->GetNormalAt(vertex.m_X, vertex.m_Y, vertex.m_Normal);
                }
                vertex.m_Height = LiftOverWater(vertex.m_X, vertex.m_Y, vertex.m_Height);
                m_pTerrain->GetDiffuseColorAt(vertex.m_X, vertex.m_Y, vertex.m_TerrainDiffuse);
                m_pTerrain->GetSpecularColorAt(vertex.m_X, vertex.m_Y, vertex.m_TerrainSpecular);
                WriteVertex(helper, pVertex, vertex);
                pVertex += helper.m_Stride;
            }

    // The strip as a list: every three consecutive vertices, the winding left as it falls (culling is off).
    const uint32_t count = GetNumVertices();
    uint16_t* pIndex = space.m_pIndices;
    for (uint32_t n = 0; n + 2 < count; ++n)
    {
        *pIndex++ = static_cast<uint16_t>(space.m_BaseVertex + n);
        *pIndex++ = static_cast<uint16_t>(space.m_BaseVertex + n + 1);
        *pIndex++ = static_cast<uint16_t>(space.m_BaseVertex + n + 2);
    }
}
