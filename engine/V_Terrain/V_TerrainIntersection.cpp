// Intersections of segments, rays and spheres with the terrain's stored triangles, consistent with its planes.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainGridWalk.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplies the ray's direction, so it is a distance in world units only for a unit vector.
constexpr float RAY_LENGTH = 1000.0f;
} // namespace

// Looks up the height under the line instead of testing triangles. The line must be exactly
// vertical, and points on the terrain's border count as inside.
bool V_Terrain::IntersectVerticalLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    V_ASSERT(line.m_Start.x == line.m_End.x);
    V_ASSERT(line.m_Start.y == line.m_End.y);
    const float x = line.m_Start.x, y = line.m_Start.y;
    if (!m_pTerrainVertices || x < m_Origin.x || x > m_Origin.x + m_WorldWidth || y < m_Origin.y ||
        y > m_Origin.y + m_WorldDepth)
        return false;
    V_Vector normal(0.0f, 0.0f, 0.0f);
    const float h = GetHeightAndNormalAt(x, y, normal);
    const float z1 = line.m_Start.z, z2 = line.m_End.z;
    // Accepts the line in either direction, ends included: from z 10 down to 0 or from 0 up to 10,
    // a height of 4 is a hit and 12 is not. The negated form also turns a NaN height into a miss.
    if (!((z2 <= h && h <= z1) || (z1 <= h && h <= z2)))
        return false;
    hit.Set(x, y, h);
    if (pNormal)
        *pNormal = normal;
    return true;
}

// Tests the tile's two triangles in the order the walk meets them; the first hit ends the walk.
bool V_Terrain::IntersectTile(const V_Segment& segment, uint32_t column, uint32_t row, bool lowerLeftFirst,
                              V_Vector& hit, V_Vector* pNormal) const
{
    const float res = m_GridResolution;
    const float x0 = static_cast<float>(column) * res + m_Origin.x, y0 = static_cast<float>(row) * res + m_Origin.y;
    // The four corners share the diagonal from p10 to p01, which splits the tile into a lower left
    // and an upper right triangle.
    const V_Vector p00(x0, y0, GetWorldHeight(column, row));
    const V_Vector p10(x0 + res, y0, GetWorldHeight(column + 1, row));
    const V_Vector p01(x0, y0 + res, GetWorldHeight(column, row + 1));
    const V_Vector p11(x0 + res, y0 + res, GetWorldHeight(column + 1, row + 1));

    // Most tiles lie wholly above or below the part of the segment over them.
    V_Segment part = segment;
    // Only the copy is clipped, and it serves for the height test alone; the triangle tests below
    // use the whole segment.
    V_Intersection::ClipSegmentToRangeX(part, x0, x0 + res);
    V_Intersection::ClipSegmentToRangeY(part, y0, y0 + res);
    const float zLow = std::min(part.m_Start.z, part.m_End.z), zHigh = std::max(part.m_Start.z, part.m_End.z);
    // With corner heights between 3 and 5, a part running from z 9 to 6 is rejected since 5 < 6,
    // while one from 6 to 4 goes on to the triangles.
    if (std::max({p00.z, p10.z, p01.z, p11.z}) < zLow || std::min({p00.z, p10.z, p01.z, p11.z}) > zHigh)
        return false;

    const V_TerrainVertex& vertex = VertexAt(column, row);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // With lowerLeftFirst true the attempts take lower left, then upper right; with it false
        // the comparison flips and the order is reversed.
        const bool lowerLeft = (attempt == 0) == lowerLeftFirst;
        const V_Plane& plane = lowerLeft ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane;
        const bool isHit = lowerLeft ? V_SegmentHitsGridTriangle(segment, p00, p10, p01, plane, hit)
                                     : V_SegmentHitsGridTriangle(segment, p10, p11, p01, plane, hit);
        if (isHit)
        {
            // The normal is that of the stored plane the hit was tested against, so it is constant
            // across the triangle.
            if (pNormal)
                *pNormal = plane.m_Normal;
            return true;
        }
    }
    return false;
}

V_TerrainGridShape V_Terrain::GetGridShape() const
{
    return V_TerrainGridShape{m_Origin.x,   m_Origin.y,       m_GridResolution, m_InvGridResolution,
                              m_WorldWidth, m_WorldDepth,     m_NumTilesAcross, m_NumTilesDeep};
}

// Clips the segment to the grid, then walks the tiles it crosses and lets IntersectTile decide at
// each one.
bool V_Terrain::IntersectLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    if (!m_pTerrainVertices)
        return false;
    const V_TerrainGridShape shape = GetGridShape();
    // Works on a copy because Clip changes the segment it is given.
    V_Segment s = line;
    if (!shape.Clip(s))
        return false;
    // With no extent in x and y there is no direction to walk the grid in, so the height lookup
    // takes over. The comparison is exact, which is what the asserts in IntersectVerticalLine
    // require.
    if (s.m_End.x == s.m_Start.x && s.m_End.y == s.m_Start.y)
        return IntersectVerticalLine(s, hit, pNormal);
    return shape.WalkSegment(s, [&](uint32_t column, uint32_t row, bool lowerLeftFirst)
                             { return IntersectTile(s, column, row, lowerLeftFirst, hit, pNormal); });
}

// Handled as a segment of finite length: a unit direction reaches 1000 units and a direction of
// length 2 reaches 2000. Terrain farther away is not hit.
bool V_Terrain::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectLine(V_Segment(origin, origin + direction * RAY_LENGTH), hit, pNormal);
}

// Tests the triangles of each tile in the range under the sphere, row by row, and stops at the
// first one touched. That is the first in grid order, not necessarily the one nearest the centre.
bool V_Terrain::IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal) const
{
    uint32_t colMin = 0, colMax = 0, rowMin = 0, rowMax = 0;
    if (!GetGridShape().GetTilesUnderSphere(centre, radius, colMin, colMax, rowMin, rowMax))
        return false;
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return false;
    const float res = m_GridResolution;
    // Both upper bounds are inclusive, and each tile also reads the vertices at column + 1 and row
    // + 1.
    for (uint32_t row = rowMin; row <= rowMax; ++row)
    {
        for (uint32_t column = colMin; column <= colMax; ++column)
        {
            const float x0 = static_cast<float>(column) * res + m_Origin.x;
            const float y0 = static_cast<float>(row) * res + m_Origin.y;
            const V_Vector p00(x0, y0, GetWorldHeight(column, row));
            const V_Vector p10(x0 + res, y0, GetWorldHeight(column + 1, row));
            const V_Vector p01(x0, y0 + res, GetWorldHeight(column, row + 1));
            const V_Vector p11(x0 + res, y0 + res, GetWorldHeight(column + 1, row + 1));
            if (V_Intersection::SphereTouchesTriangle(p00, p01, p10, centre, radius, hit) ||
                V_Intersection::SphereTouchesTriangle(p10, p11, p01, centre, radius, hit))
            {
                // The normal is looked up at the hit's x and y, since the test does not tell which
                // of the two triangles was touched.
                if (pNormal)
                    GetNormalAt(hit.x, hit.y, *pNormal);
                return true;
            }
        }
    }
    return false;
}
