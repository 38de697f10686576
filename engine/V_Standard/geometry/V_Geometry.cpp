/*
 * Computes bounding spheres, boxes and radii for sets of points, and the convex hull of points in
 * the plane. The functions are independent and keep no state between calls; results go back
 * through return values and reference or pointer arguments. The sphere and radius functions differ
 * in who picks the centre: GetBoundingSphere finds one, while the radius functions measure from
 * the caller's. The hull sorts points around a pivot and then scans them once, with Turn deciding
 * both steps.
 */
#include "V_Standard/geometry/V_Geometry.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <xmmintrin.h>

namespace
{
struct Point2
{
    float x, y;
};

// Cross product of o to a and o to b: positive for a left turn, negative for a right turn, zero
// when the three are collinear. For (0,0), (1,0), (0,1) it is 1.
float Turn(const Point2& o, const Point2& a, const Point2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}
} // namespace

void V_Geometry::MergeSpheres(V_Vector& c1, float& r1, const V_Vector& c2, float r2)
{
    const float k = r2 - r1;
    const float s = (c2 - c1).MagnitudeSquared();
    // One sphere holds the other when the radii differ by at least the distance between centres.
    // Comparing squares avoids the root; the sign of k then tells which one is larger.
    if (k * k >= s)
    {
        if (k >= 0.0f)
        {
            c1 = c2;
            r1 = r2;
        }
        return;
    }
    const float d = std::sqrt(s);
    // The new diameter spans both outer ends. Radii 1 and 2 at distance 5 give r = 4, and the
    // centre moves r - r1 = 3 towards c2, covering -1 to 7 along the line.
    const float r = (r1 + r2 + d) * 0.5f;
    if (d > 0.0f)
        c1 = c1 + (c2 - c1) * ((r - r1) / d);
    // Stored last because the centre's shift needs the old radius.
    r1 = r;
}

float V_Geometry::GetBoundingSphere(const V_Vector* pPoints, uint32_t count, V_Vector& centre)
{
    if (!pPoints || count == 0)
    {
        centre.Set(0.0f, 0.0f, 0.0f);
        return 0.0f;
    }
    // The extreme points along each axis; the pair farthest apart seeds the sphere.
    uint32_t minIndex[3] = {0, 0, 0}, maxIndex[3] = {0, 0, 0};
    float minValue[3] = {1e8f, 1e8f, 1e8f}, maxValue[3] = {-1e8f, -1e8f, -1e8f};
    for (uint32_t i = 0; i < count; ++i)
    {
        const float c[3] = {pPoints[i].x, pPoints[i].y, pPoints[i].z};
        for (int axis = 0; axis < 3; ++axis)
        {
            if (c[axis] < minValue[axis])
            {
                minValue[axis] = c[axis];
                minIndex[axis] = i;
            }
            if (c[axis] > maxValue[axis])
            {
                maxValue[axis] = c[axis];
                maxIndex[axis] = i;
            }
        }
    }
    int widest = 0;
    // Starting below zero lets a span of 0 win, so a single point or identical points give radius
    // 0 and not the root of -1.
    float widestSpan = -1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Compares the full distance between the two extreme points, not just their extent along
        // the axis.
        const float span = pPoints[minIndex[axis]].GetDistanceSquared(pPoints[maxIndex[axis]]);
        if (span > widestSpan)
        {
            widestSpan = span;
            widest = axis;
        }
    }
    const V_Vector& a = pPoints[minIndex[widest]];
    const V_Vector& b = pPoints[maxIndex[widest]];
    centre = (a + b) * 0.5f;
    float radius = std::sqrt(widestSpan) * 0.5f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const float d = centre.Distance(pPoints[i]);
        if (d > radius)
        {
            // Grows just enough to reach the point while still touching the old sphere's far side.
            // With radius 2 and d = 4 the radius becomes 3 and the centre moves 1 towards the
            // point, so points handled earlier stay covered. The result need not be the smallest
            // sphere.
            const float grown = (radius + d) * 0.5f;
            centre = (centre * grown + pPoints[i] * (d - grown)) * (1.0f / d);
            radius = grown;
        }
    }
    return radius;
}

// A null or empty set leaves min above max on each axis, an inverted box that callers can
// recognise.
void V_Geometry::GetBoundingBox(const V_Vector* pPoints, uint32_t count, V_Vector& min, V_Vector& max)
{
    min.Set(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
    max.Set(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (uint32_t i = 0; pPoints && i < count; ++i)
    {
        V_Vector::Min(min, pPoints[i], min);
        V_Vector::Max(max, pPoints[i], max);
    }
}

// A null pointer or a count of 0 gives 0. Ten points take two rounds of four and leave two for the
// scalar loop.
float V_Geometry::GetBoundingRadius(const V_Vector* pPoints, uint32_t count, const V_Vector& centre)
{
    V_ASSERT(pPoints);
    if (!pPoints)
        return 0.0f;
    // The square root rises with its argument, so the root of the largest square is the largest distance. Terrain
    // bounds ask for many small sets: four points at a time, each lane summing its squares in
    // V_Vector::MagnitudeSquared's order, so the largest square is the same float.
    const __m128 cx = _mm_set1_ps(centre.x), cy = _mm_set1_ps(centre.y), cz = _mm_set1_ps(centre.z);
    __m128 largest = _mm_setzero_ps();
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Each load reads four floats starting at x, so V_Vector must hold y, z and one more float
        // right behind it. The transpose turns four points into rows of x, y and z; the fourth row
        // is not used.
        __m128 xs = _mm_loadu_ps(&pPoints[i].x), ys = _mm_loadu_ps(&pPoints[i + 1].x);
        __m128 zs = _mm_loadu_ps(&pPoints[i + 2].x), ws = _mm_loadu_ps(&pPoints[i + 3].x);
        _MM_TRANSPOSE4_PS(xs, ys, zs, ws);
        const __m128 dx = _mm_sub_ps(cx, xs), dy = _mm_sub_ps(cy, ys), dz = _mm_sub_ps(cz, zs);
        const __m128 squared = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        // Operand order matters: _mm_max_ps returns its second operand when either is NaN, so such
        // a point leaves the maximum unchanged, as std::max does in the scalar loop.
        largest = _mm_max_ps(squared, largest);
    }
    // _mm_store_ps requires a 16 byte aligned address.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    float largestSquared = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    for (; i < count; ++i)
        largestSquared = std::max(largestSquared, centre.GetDistanceSquared(pPoints[i]));
    return std::sqrt(largestSquared);
}

float V_Geometry::GetBoundingRadiusWithHeight(const V_Vector& centre, const V_Vector* pPoints, uint32_t count,
                                              float halfHeight)
{
    V_ASSERT(pPoints);
    float largest = 0.0f;
    for (uint32_t i = 0; pPoints && i < count; ++i)
    {
        // Both shifts are tried because the farther one depends on which side of the centre the
        // point lies. A point 3 away in x at the centre's height, with halfHeight 4, gives 5.
        for (float dz : {-halfHeight, halfHeight})
            largest = std::max(largest, centre.Distance(pPoints[i] + V_Vector(0.0f, 0.0f, dz)));
    }
    return largest;
}

void V_Geometry::ComputeConvexHull(const float* pPoints, uint32_t numPoints, float* pHullPoints,
                                   uint32_t& numHullPoints)
{
    V_ASSERT(pPoints);
    V_ASSERT(pHullPoints);
    V_ASSERT(numPoints > 0);
    numHullPoints = 0;
    if (!pPoints || !pHullPoints || numPoints == 0)
        return;
    // One or two points are copied as they are, duplicates included, and skip the final assertion.
    if (numPoints <= 2)
    {
        std::copy(pPoints, pPoints + 2 * numPoints, pHullPoints);
        numHullPoints = numPoints;
        return;
    }

    std::vector<Point2> points(numPoints);
    uint32_t pivot = 0;
    for (uint32_t i = 0; i < numPoints; ++i)
    {
        points[i] = {pPoints[2 * i], pPoints[2 * i + 1]};
        if (points[i].x < points[pivot].x)
            pivot = i;
    }
    const Point2 p = points[pivot];
    // The pivot already starts the hull, so leaving it in the list would enter it twice.
    points.erase(points.begin() + pivot);
    // By the turn around the pivot; along one ray the nearer point first.
    std::sort(points.begin(), points.end(),
              [&](const Point2& a, const Point2& b)
              {
                  const float turn = Turn(p, a, b);
                  if (turn != 0.0f)
                      return turn > 0.0f;
                  const float da = (a.x - p.x) * (a.x - p.x) + (a.y - p.y) * (a.y - p.y);
                  const float db = (b.x - p.x) * (b.x - p.x) + (b.y - p.y) * (b.y - p.y);
                  return da < db;
              });

    std::vector<Point2> hull{p};
    for (const Point2& q : points)
    {
        // Removes points until the last two and q turn left. After (0,0), (2,-1), (2,0), the point
        // (2,1) gives a turn of 0, so (2,0) is dropped and (2,1) takes its place.
        while (hull.size() >= 2 && Turn(hull[hull.size() - 2], hull.back(), q) <= 0.0f)
            hull.pop_back();
        hull.push_back(q);
    }
    // Closing back at the pivot drops a last point that lies on the way.
    while (hull.size() >= 3 && Turn(hull[hull.size() - 2], hull.back(), p) <= 0.0f)
        hull.pop_back();

    // Each input enters the hull at most once, so numPoints pairs of room are enough.
    for (const Point2& q : hull)
    {
        pHullPoints[2 * numHullPoints] = q.x;
        pHullPoints[2 * numHullPoints + 1] = q.y;
        ++numHullPoints;
    }
    // Collinear input such as (0,0), (1,0), (2,0) shrinks to its two ends and trips this, after
    // the output has been written.
    V_ASSERT(numHullPoints > 2);
}
