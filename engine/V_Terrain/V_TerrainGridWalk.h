#pragma once
// The tiles a segment or a sphere reaches on a regular grid, shared by the terrain's and the water's intersection
// tests: the segment's tiles in the order its projection crosses them, the sphere's as a rectangle of tiles.

#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The segment crosses the triangle's plane inside the triangle (within the tolerance); the hit is written only then.
inline bool V_SegmentHitsGridTriangle(const V_Segment& segment, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                      const V_Plane& plane, V_Vector& hit)
{
    constexpr float TRIANGLE_TOLERANCE = 0.002f;
    const float d1 = plane.GetDistance(segment.m_Start), d2 = plane.GetDistance(segment.m_End);
    if ((d1 > 0.0f && d2 > 0.0f) || (d1 < 0.0f && d2 < 0.0f) || (d1 == d2 && d1 != 0.0f))
        return false;
    const V_Vector crossing =
        d1 == 0.0f ? segment.m_Start : segment.m_Start + (segment.m_End - segment.m_Start) * (d1 / (d1 - d2));
    if (!V_Intersection::PointInTriangle(crossing, a, b, c, plane.m_Normal, TRIANGLE_TOLERANCE))
        return false;
    hit = crossing;
    return true;
}

class V_TerrainGridShape
{
public:
    float m_OriginX;
    float m_OriginY;
    float m_GridResolution;
    float m_InvGridResolution;
    float m_WorldWidth;
    float m_WorldDepth;
    uint32_t m_NumTilesAcross;
    uint32_t m_NumTilesDeep;

    // The far edges stay this far inside, so that every index a walk computes names a tile.
    static constexpr float EDGE_MARGIN = 0.01f;

    // Cuts the segment to the grid; false when nothing of it lies over the grid.
    bool Clip(V_Segment& segment) const
    {
        return V_Intersection::ClipSegmentToRangeX(segment, m_OriginX, m_OriginX + m_WorldWidth - EDGE_MARGIN) &&
               V_Intersection::ClipSegmentToRangeY(segment, m_OriginY, m_OriginY + m_WorldDepth - EDGE_MARGIN);
    }

    // Walks the tiles under a clipped segment that is not vertical, one strip at a time: rows when it runs more
    // along x, else columns. testTile(column, row, lowerLeftFirst) answers whether the tile was hit, which ends the
    // walk; the flag names the triangle the segment meets first.
    template <typename TileTest> bool WalkSegment(const V_Segment& s, TileTest testTile) const
    {
        const float deltaX = s.m_End.x - s.m_Start.x, deltaY = s.m_End.y - s.m_Start.y;
        const bool rows = std::fabs(deltaX) > std::fabs(deltaY);
        const float a1 = (rows ? s.m_Start.x - m_OriginX : s.m_Start.y - m_OriginY);
        const float a2 = (rows ? s.m_End.x - m_OriginX : s.m_End.y - m_OriginY);
        const float b1 = (rows ? s.m_Start.y - m_OriginY : s.m_Start.x - m_OriginX);
        const float b2 = (rows ? s.m_End.y - m_OriginY : s.m_End.x - m_OriginX);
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
                if (testTile(rows ? tile : strip, rows ? strip : tile, lowerLeftFirst))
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

    // The tiles under the sphere's square, bounds included; false when the square misses the grid.
    bool GetTilesUnderSphere(const V_Vector& centre, float radius, uint32_t& colMin, uint32_t& colMax,
                             uint32_t& rowMin, uint32_t& rowMax) const
    {
        const float minX = centre.x - radius - m_OriginX, maxX = centre.x + radius - m_OriginX;
        const float minY = centre.y - radius - m_OriginY, maxY = centre.y + radius - m_OriginY;
        const float lastX = m_WorldWidth - EDGE_MARGIN, lastY = m_WorldDepth - EDGE_MARGIN;
        if (!(maxX >= 0.0f && minX <= lastX && maxY >= 0.0f && minY <= lastY))
            return false;
        const auto toIndex = [&](float offset, float last, uint32_t count)
        { return std::min(V_ClampedTileIndex(std::clamp(offset, 0.0f, last) * m_InvGridResolution), count - 1); };
        colMin = toIndex(minX, lastX, m_NumTilesAcross);
        colMax = toIndex(maxX, lastX, m_NumTilesAcross);
        rowMin = toIndex(minY, lastY, m_NumTilesDeep);
        rowMax = toIndex(maxY, lastY, m_NumTilesDeep);
        return true;
    }
};
