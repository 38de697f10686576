// Intersections of segments, rays and spheres with the terrain's stored triangles, consistent with its planes.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Intersection.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// The far edges stay just inside, so that every index the walk computes names a tile.
constexpr float EDGE_MARGIN = 0.01f;
constexpr float TRIANGLE_TOLERANCE = 0.002f;
constexpr float RAY_LENGTH = 1000.0f;

// The segment crosses the triangle's plane inside the triangle; the hit is written only then.
bool IntersectTriangle(const V_Segment& segment, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                       const V_Plane& plane, V_Vector& hit)
{
    const float d1 = plane.GetDistance(segment.m_Start), d2 = plane.GetDistance(segment.m_End);
    if ((d1 > 0.0f && d2 > 0.0f) || (d1 < 0.0f && d2 < 0.0f))
        return false;
    const V_Vector crossing =
        d1 == 0.0f ? segment.m_Start : segment.m_Start + (segment.m_End - segment.m_Start) * (d1 / (d1 - d2));
    if (!V_Intersection::PointInTriangle(crossing, a, b, c, plane.m_Normal, TRIANGLE_TOLERANCE))
        return false;
    hit = crossing;
    return true;
}
} // namespace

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
    const V_Vector p00(x0, y0, GetWorldHeight(column, row));
    const V_Vector p10(x0 + res, y0, GetWorldHeight(column + 1, row));
    const V_Vector p01(x0, y0 + res, GetWorldHeight(column, row + 1));
    const V_Vector p11(x0 + res, y0 + res, GetWorldHeight(column + 1, row + 1));

    // Most tiles lie wholly above or below the part of the segment over them.
    V_Segment part = segment;
    V_Intersection::ClipSegmentToRangeX(part, x0, x0 + res);
    V_Intersection::ClipSegmentToRangeY(part, y0, y0 + res);
    const float zLow = std::min(part.m_Start.z, part.m_End.z), zHigh = std::max(part.m_Start.z, part.m_End.z);
    if (std::max({p00.z, p10.z, p01.z, p11.z}) < zLow || std::min({p00.z, p10.z, p01.z, p11.z}) > zHigh)
        return false;

    const V_TerrainVertex& vertex = VertexAt(column, row);
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const bool lowerLeft = (attempt == 0) == lowerLeftFirst;
        const V_Plane& plane = lowerLeft ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane;
        const bool isHit = lowerLeft ? IntersectTriangle(segment, p00, p10, p01, plane, hit)
                                     : IntersectTriangle(segment, p10, p11, p01, plane, hit);
        if (isHit)
        {
            if (pNormal)
                *pNormal = plane.m_Normal;
            return true;
        }
    }
    return false;
}

// Walks the tiles under the segment one strip at a time: rows when it runs more along x, else columns.
bool V_Terrain::IntersectLine(const V_Segment& line, V_Vector& hit, V_Vector* pNormal) const
{
    if (!m_pTerrainVertices)
        return false;
    V_Segment s = line;
    if (!V_Intersection::ClipSegmentToRangeX(s, m_Origin.x, m_Origin.x + m_WorldWidth - EDGE_MARGIN) ||
        !V_Intersection::ClipSegmentToRangeY(s, m_Origin.y, m_Origin.y + m_WorldDepth - EDGE_MARGIN))
        return false;
    const float deltaX = s.m_End.x - s.m_Start.x, deltaY = s.m_End.y - s.m_Start.y;
    if (deltaX == 0.0f && deltaY == 0.0f)
        return IntersectVerticalLine(s, hit, pNormal);

    // The walk runs along the major axis (a) inside strips of the minor axis (b).
    const bool rows = std::fabs(deltaX) > std::fabs(deltaY);
    const float a1 = (rows ? s.m_Start.x - m_Origin.x : s.m_Start.y - m_Origin.y);
    const float a2 = (rows ? s.m_End.x - m_Origin.x : s.m_End.y - m_Origin.y);
    const float b1 = (rows ? s.m_Start.y - m_Origin.y : s.m_Start.x - m_Origin.x);
    const float b2 = (rows ? s.m_End.y - m_Origin.y : s.m_End.x - m_Origin.x);
    const float da = a2 - a1, db = b2 - b1;
    const uint32_t numA = rows ? m_NumTilesAcross : m_NumTilesDeep;
    const uint32_t numB = rows ? m_NumTilesDeep : m_NumTilesAcross;
    const auto toIndex = [&](float offset, uint32_t count)
    {
        const uint32_t index = V_ClampedTileIndex(offset * m_InvGridResolution);
        return index >= count ? count - 1 : index;
    };
    const int32_t stepA = da > 0.0f ? 1 : -1, stepB = db > 0.0f ? 1 : -1;
    const uint32_t strip1 = toIndex(b1, numB), strip2 = toIndex(b2, numB);
    // Rows meet the lower-left triangle first going along +x; columns meet the upper-right first going along +y.
    const bool lowerLeftFirst = rows ? deltaX > 0.0f : deltaY <= 0.0f;

    float aStart = a1, aEnd = a2, advance = 0.0f;
    if (db != 0.0f)
    {
        const float boundary = static_cast<float>(db > 0.0f ? strip1 + 1 : strip1) * m_GridResolution;
        aEnd = a1 + da * (boundary - b1) / db;
        advance = da / std::fabs(db) * m_GridResolution;
    }
    for (uint32_t strip = strip1; strip < numB; strip += stepB)
    {
        aEnd = da > 0.0f ? std::min(aEnd, a2) : std::max(aEnd, a2);
        const uint32_t first = toIndex(aStart, numA), last = toIndex(aEnd, numA);
        for (uint32_t tile = first; tile < numA; tile += stepA)
        {
            const uint32_t column = rows ? tile : strip, row = rows ? strip : tile;
            if (IntersectTile(s, column, row, lowerLeftFirst, hit, pNormal))
                return true;
            if (tile == last)
                break;
        }
        if (strip == strip2)
            break;
        aStart = aEnd;
        aEnd += advance;
    }
    return false;
}

bool V_Terrain::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, V_Vector* pNormal) const
{
    return IntersectLine(V_Segment(origin, origin + direction * RAY_LENGTH), hit, pNormal);
}

bool V_Terrain::IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal) const
{
    float minX = centre.x - radius - m_Origin.x, maxX = centre.x + radius - m_Origin.x;
    float minY = centre.y - radius - m_Origin.y, maxY = centre.y + radius - m_Origin.y;
    const float lastX = m_WorldWidth - EDGE_MARGIN, lastY = m_WorldDepth - EDGE_MARGIN;
    if (maxX < 0.0f || minX > lastX || maxY < 0.0f || minY > lastY)
        return false;
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return false;
    const auto toIndex = [&](float offset, float last, uint32_t count)
    { return std::min(V_ClampedTileIndex(std::clamp(offset, 0.0f, last) * m_InvGridResolution), count - 1); };
    const uint32_t colMin = toIndex(minX, lastX, m_NumTilesAcross), colMax = toIndex(maxX, lastX, m_NumTilesAcross);
    const uint32_t rowMin = toIndex(minY, lastY, m_NumTilesDeep), rowMax = toIndex(maxY, lastY, m_NumTilesDeep);
    const float res = m_GridResolution;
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
                if (pNormal)
                    GetNormalAt(hit.x, hit.y, *pNormal);
                return true;
            }
        }
    }
    return false;
}
