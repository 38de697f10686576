// Heights, normals and intersections of a water surface, against its waved triangles or the flat plane at its
// level. Tiles flagged as not water are never hit.
#include "V_Terrain/water/V_Water.h"

#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainGridWalk.h"

#include <cmath>

namespace
{
// Multiplied by the direction to turn a ray into a segment, so this is the reach in units only for
// a direction of length one; a direction of length 2 reaches twice as far.
constexpr float WATER_RAY_LENGTH = 1000000.0f;
constexpr float FLAT_RAY_LENGTH = 100000.0f;

} // namespace

// The triangle under the point: the lower-left one while the offsets inside the tile sum below one tile.
float V_Water::GetHeightAndNormalAt(float x, float y, V_Vector& normal) const
{
    V_ASSERT(m_pWaterVertices);
    // With the origin at 100 and a resolution of 2, x = 107 gives 3.5 and so column 3.
    const uint32_t column = V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution);
    const uint32_t row = V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution);
    // A point exactly on the far edge gives an index equal to the tile count and is still
    // accepted, reading the planes of the vertex there. Beyond that the result is 0 and the normal
    // is left unchanged.
    if (!m_pWaterVertices || column > m_NumTilesAcross || row > m_NumTilesDeep)
        return 0.0f;
    const float fx = std::fmod(x - m_Origin.x, m_GridResolution), fy = std::fmod(y - m_Origin.y, m_GridResolution);
    const V_WaterVertex& vertex = VertexAt(column, row);
    // Both planes of a tile are kept on its first vertex. At a resolution of 2, offsets of 1 and
    // 0.5 sum to 1.5 and pick the lower-left plane; 1 and 1 sum to 2, on the diagonal, and pick
    // the upper-right one.
    const V_Plane& plane = fx + fy < m_GridResolution ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane;
    normal = plane.m_Normal;
    return plane.GetZ(x, y);
}

float V_Water::GetHeightAt(float x, float y) const
{
    V_ASSERT(m_pWaterVertices);
    if (!m_pWaterVertices)
        return 0.0f;
    // Unlike GetHeightAndNormalAt, this clamps instead of refusing: past the far edge the last
    // vertex's plane is used, evaluated at the given x and y and not at the edge.
    const uint32_t column = std::min(V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution), m_NumTilesAcross);
    const uint32_t row = std::min(V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution), m_NumTilesDeep);
    const float fx = std::fmod(x - m_Origin.x, m_GridResolution), fy = std::fmod(y - m_Origin.y, m_GridResolution);
    const V_WaterVertex& vertex = VertexAt(column, row);
    return (fx + fy < m_GridResolution ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane).GetZ(x, y);
}

void V_Water::GetNormalAt(float x, float y, V_Vector& normal) const
{
    V_Vector found;
    const uint32_t column = V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution);
    const uint32_t row = V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution);
    // The bounds are tested again here because the height call answers 0 outside the grid, which
    // is also a possible height. Outside, the caller's normal is left as it was.
    if (m_pWaterVertices && column <= m_NumTilesAcross && row <= m_NumTilesDeep)
    {
        GetHeightAndNormalAt(x, y, found);
        normal = found;
    }
}

float V_Water::GetFlatHeight(V_Vector& normal) const
{
    normal = m_FlatPlane.m_Normal;
    return m_Origin.z;
}

bool V_Water::IntersectVerticalLineWith(const V_Segment& line, bool flat, V_Vector& hit, V_Vector* pNormal) const
{
    V_ASSERT(line.m_Start.x == line.m_End.x);
    V_ASSERT(line.m_Start.y == line.m_End.y);
    const float x = line.m_Start.x, y = line.m_Start.y;
    // Points on the border count as inside. Written as a negated range, the test also turns away
    // coordinates that are not numbers.
    if (!m_pWaterVertices || !(x >= m_Origin.x && x <= m_Origin.x + m_WorldWidth && y >= m_Origin.y &&
                               y <= m_Origin.y + m_WorldDepth))
        return false;
    if (GetVertexFlagsAt(x, y) & V_WATER_VERTEX_NOT_WATER)
        return false;
    // Already right for the flat case; the waved case overwrites it in the next step.
    V_Vector normal = m_FlatPlane.m_Normal;
    const float h = flat ? m_Origin.z : GetHeightAndNormalAt(x, y, normal);
    const float z1 = line.m_Start.z, z2 = line.m_End.z;
    // The segment may run up or down, and its ends count: with the surface at 5, both 10 to 2 and
    // 2 to 10 hit.
    if (!((z2 <= h && h <= z1) || (z1 <= h && h <= z2)))
        return false;
    hit.Set(x, y, h);
    if (pNormal)
        *pNormal = normal;
    return true;
}

bool V_Water::IntersectVerticalLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectVerticalLineWith(line, false, hit, pNormal);
}

bool V_Water::IntersectVerticalLineFlat(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectVerticalLineWith(line, true, hit, pNormal);
}

bool V_Water::IntersectTileWith(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst,
                                bool flat, V_Vector& hit, V_Vector* pNormal) const
{
    V_ASSERT(tileX < m_NumVertsAcross);
    V_ASSERT(tileY < m_NumVertsDeep);
    V_ASSERT(m_pWaterVertices);
    // The limit is the tile count, not the vertex count of the asserts: the last vertex column and
    // row begin no tile, and the corners below are read at tileX + 1 and tileY + 1.
    if (!m_pWaterVertices || tileX >= m_NumTilesAcross || tileY >= m_NumTilesDeep)
        return false;
    const V_WaterVertex& vertex = VertexAt(tileX, tileY);
    if (vertex.m_Flags & V_WATER_VERTEX_NOT_WATER)
        return false;
    const float res = m_GridResolution;
    const float x0 = m_Origin.x + static_cast<float>(tileX) * res, y0 = m_Origin.y + static_cast<float>(tileY) * res;
    // The flat and waved tests differ only in these corner heights and in the plane chosen below.
    const auto z = [&](uint32_t column, uint32_t row) { return flat ? m_Origin.z : GetWorldHeight(column, row); };
    const V_Vector p00(x0, y0, z(tileX, tileY));
    const V_Vector p10(x0 + res, y0, z(tileX + 1, tileY));
    const V_Vector p01(x0, y0 + res, z(tileX, tileY + 1));
    const V_Vector p11(x0 + res, y0 + res, z(tileX + 1, tileY + 1));
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Tries the triangle the caller named first, then the other. With lowerLeftFirst false,
        // attempt 0 gives false, the upper-right triangle, and attempt 1 gives true. The order
        // matters because the first hit is returned even if the segment crosses both.
        const bool lowerLeft = (attempt == 0) == lowerLeftFirst;
        const V_Plane& plane = flat ? m_FlatPlane : lowerLeft ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane;
        const bool isHit = lowerLeft ? V_SegmentHitsGridTriangle(segment, p00, p10, p01, plane, hit)
                                     : V_SegmentHitsGridTriangle(segment, p10, p11, p01, plane, hit);
        if (isHit)
        {
            if (pNormal)
                *pNormal = plane.m_Normal;
            return true;
        }
    }
    return false;
}

bool V_Water::IntersectTile(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst,
                            V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectTileWith(tileX, tileY, segment, lowerLeftFirst, false, hit, pNormal);
}

bool V_Water::IntersectTileFlat(uint32_t tileX, uint32_t tileY, const V_Segment& segment, bool lowerLeftFirst,
                                V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectTileWith(tileX, tileY, segment, lowerLeftFirst, true, hit, pNormal);
}

bool V_Water::IntersectLineWith(const V_Segment& line, bool flat, V_Vector& hit, V_Vector* pNormal) const
{
    if (!m_pWaterVertices)
        return false;
    const V_TerrainGridShape shape{m_Origin.x,   m_Origin.y,   m_GridResolution, m_InvGridResolution,
                                   m_WorldWidth, m_WorldDepth, m_NumTilesAcross, m_NumTilesDeep};
    // A copy is clipped, so the caller's line stays as it was; the steps after this use the
    // clipped one.
    V_Segment s = line;
    if (!shape.Clip(s))
        return false;
    // Such a segment stays over one point and has no direction across the grid to walk along. The
    // exact comparison matches what the vertical test asserts.
    if (s.m_End.x == s.m_Start.x && s.m_End.y == s.m_Start.y)
        return IntersectVerticalLineWith(s, flat, hit, pNormal);
    return shape.WalkSegment(s, [&](uint32_t column, uint32_t row, bool lowerLeftFirst)
                             { return IntersectTileWith(column, row, s, lowerLeftFirst, flat, hit, pNormal); });
}

bool V_Water::IntersectLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectLineWith(line, false, hit, pNormal);
}

bool V_Water::IntersectLineFlat(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectLineWith(line, true, hit, pNormal);
}

bool V_Water::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, V_Vector* pNormal) const
{
    // Tests the waved triangles and reaches ten times as far as the flat version for the same
    // direction.
    return IntersectLineWith(V_Segment(origin, origin + direction * WATER_RAY_LENGTH), false, hit, pNormal);
}

bool V_Water::IntersectRayFlat(const V_Vector& origin, const V_Vector& direction, V_Vector& hit,
                               V_Vector* pNormal) const
{
    return IntersectLineWith(V_Segment(origin, origin + direction * FLAT_RAY_LENGTH), true, hit, pNormal);
}

bool V_Water::IntersectSphereWith(const V_Vector& centre, float radius, bool flat, V_Vector& hit,
                                  V_Vector* pNormal) const
{
    const V_TerrainGridShape shape{m_Origin.x,   m_Origin.y,   m_GridResolution, m_InvGridResolution,
                                   m_WorldWidth, m_WorldDepth, m_NumTilesAcross, m_NumTilesDeep};
    uint32_t colMin = 0, colMax = 0, rowMin = 0, rowMax = 0;
    // Narrows the search to a block of tiles, so the cost follows the sphere's size and not the
    // grid's. Both maxima are included in the loops, and each tile also reads the vertices one
    // column and one row further on.
    if (!shape.GetTilesUnderSphere(centre, radius, colMin, colMax, rowMin, rowMax))
        return false;
    V_ASSERT(m_pWaterVertices);
    if (!m_pWaterVertices)
        return false;
    const float res = m_GridResolution;
    const auto z = [&](uint32_t column, uint32_t row) { return flat ? m_Origin.z : GetWorldHeight(column, row); };
    for (uint32_t row = rowMin; row <= rowMax; ++row)
    {
        for (uint32_t column = colMin; column <= colMax; ++column)
        {
            if (VertexAt(column, row).m_Flags & V_WATER_VERTEX_NOT_WATER)
                continue;
            const float x0 = m_Origin.x + static_cast<float>(column) * res;
            const float y0 = m_Origin.y + static_cast<float>(row) * res;
            const V_Vector p00(x0, y0, z(column, row));
            const V_Vector p10(x0 + res, y0, z(column + 1, row));
            const V_Vector p01(x0, y0 + res, z(column, row + 1));
            const V_Vector p11(x0 + res, y0 + res, z(column + 1, row + 1));
            // The first touched triangle in row, then column order is the answer, which need not
            // be the one nearest the centre.
            if (V_Intersection::SphereTouchesTriangle(p00, p01, p10, centre, radius, hit) ||
                V_Intersection::SphereTouchesTriangle(p10, p11, p01, centre, radius, hit))
            {
                if (pNormal)
                {
                    if (flat)
                        *pNormal = m_FlatPlane.m_Normal;
                    else
                        GetNormalAt(hit.x, hit.y, *pNormal);
                }
                return true;
            }
        }
    }
    return false;
}

bool V_Water::IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectSphereWith(centre, radius, false, hit, pNormal);
}

bool V_Water::IntersectSphereFlat(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectSphereWith(centre, radius, true, hit, pNormal);
}
