/*
 * Checks the geometric queries on rays, segments, triangles, cylinders, cones, rectangles and
 * bounding volumes, along with a few integer and trigonometric helpers. Hand-worked cases pin down
 * edges, tolerances and degenerate input. Cones and segment-rectangle queries are also compared
 * with brute-force sampling on random shapes: points along the ray or segment are classified with
 * a margin, and the shared reference class judges the result only where that classification is
 * clear. Seeds are fixed, and the number streamed with a failure identifies the round.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/geometry/V_Rect.h"
#include "V_Standard/math/V_Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using MathTest::Near;

TEST(V_Intersection, RaysAndSpheres)
{
    V_Vector entry;
    EXPECT_TRUE(
        V_Intersection::RayIntersectsSphere(V_Vector(-5, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 0), 1, entry));
    EXPECT_TRUE(Near(entry, V_Vector(-1, 0, 0), 1e-6f));
    // From inside: a hit whose entry lies behind the origin.
    EXPECT_TRUE(V_Ray(V_Vector(0.5f, 0, 0), V_Vector(1, 0, 0)).IntersectsSphere(V_Vector(0, 0, 0), 1, entry));
    EXPECT_TRUE(Near(entry, V_Vector(-1, 0, 0), 1e-6f));
    // The whole sphere lies behind the origin, which is a miss, unlike the start inside it above.
    // In the next call the ray passes at distance 2 from a sphere of radius 1.
    EXPECT_FALSE(
        V_Intersection::RayIntersectsSphere(V_Vector(5, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 0), 1, entry));
    EXPECT_FALSE(
        V_Intersection::RayIntersectsSphere(V_Vector(-5, 2, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 0), 1, entry));
    // Here only the distance between the sphere's centre and the line counts: 0.5 is within the
    // radius of 1, and 1.5 is not.
    EXPECT_TRUE(V_Intersection::RayHitsSphereLine(V_Vector(5, 0.5f, 0), V_Vector(0, 0, 0), V_Vector(1, 0, 0), 1));
    EXPECT_FALSE(V_Intersection::RayHitsSphereLine(V_Vector(5, 1.5f, 0), V_Vector(0, 0, 0), V_Vector(1, 0, 0), 1));
}

TEST(V_Intersection, Triangles)
{
    const V_Vector a(0, 0, 0), b(2, 0, 0), c(0, 2, 0), up(0, 0, 1);
    struct Case
    {
        V_Vector point;
        float tolerance;
        bool inside;
    };
    // The long edge is the line x + y = 2, so (1, 1) lies exactly on it and edges count as inside
    // even with no tolerance. The point at y = -0.01 is 0.01 outside, which a tolerance of 0.05
    // accepts.
    for (const Case& k : {Case{{0.5f, 0.5f, 0}, 0, true}, Case{{1, 0, 0}, 0, true}, Case{{1, 1, 0}, 0, true},
                          Case{{1, -0.01f, 0}, 0, false}, Case{{1, -0.01f, 0}, 0.05f, true}, Case{{2, 2, 0}, 0, false}})
        EXPECT_EQ(V_Intersection::PointInTriangle(k.point, a, b, c, up, k.tolerance), k.inside)
            << k.point.x << k.point.y;
    // Two equal corners leave no area, and a zero normal gives no direction to test against. Both
    // are refused even though the point is a corner and the tolerance is generous.
    EXPECT_FALSE(V_Intersection::PointInTriangle(a, a, a, c, up, 1.0f));
    EXPECT_FALSE(V_Intersection::PointInTriangle(a, a, b, c, V_Vector(0, 0, 0), 1.0f));

    V_Vector normal;
    // The normal follows the winding: (2, 0, 0) cross (0, 2, 0) points towards +z. Swapping two
    // corners would turn it round.
    V_Intersection::GetTriangleNormal(a, b, c, normal);
    EXPECT_TRUE(Near(normal, up, 1e-5f));
    // The queries below take the plane as well as the corners, so it has to be the plane of this
    // same triangle.
    const V_Plane plane(up, a);
    V_Vector hit;
    EXPECT_TRUE(V_Intersection::SegmentIntersectsTriangle(V_Vector(0.5f, 0.5f, 1), V_Vector(0.5f, 0.5f, -1), a, b, c,
                                                          plane, hit));
    EXPECT_TRUE(Near(hit, V_Vector(0.5f, 0.5f, 0), 1e-6f));
    // This segment stops at z = 1, before it reaches the plane, though its line would pass through
    // the triangle.
    EXPECT_FALSE(V_Intersection::SegmentIntersectsTriangle(V_Vector(0.5f, 0.5f, 2), V_Vector(0.5f, 0.5f, 1), a, b, c,
                                                           plane, hit));
    EXPECT_TRUE(
        V_Intersection::RayIntersectsTriangle(V_Ray(V_Vector(0.5f, 0.5f, 3), V_Vector(0, 0, -1)), a, b, c, plane, hit));
    EXPECT_FALSE(
        V_Intersection::RayIntersectsTriangle(V_Ray(V_Vector(0.5f, 0.5f, 3), V_Vector(0, 0, 1)), a, b, c, plane, hit));

    V_Vector closest;
    // The centre hovers 0.5 above the face, so a radius of 0.6 reaches it and the closest point is
    // straight below.
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(0.5f, 0.5f, 0.5f), 0.6f, closest));
    EXPECT_TRUE(Near(closest, V_Vector(0.5f, 0.5f, 0), 1e-6f));
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(2, 2, 0), 1.5f, closest));
    EXPECT_TRUE(Near(closest, V_Vector(1, 1, 0), 1e-6f)); // on the long edge
    // The nearest point is corner a at a distance of about 1.414, which lies between the two radii
    // tried: 1.5 touches and 1.4 does not.
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(-1, -1, 0), 1.5f, closest));
    EXPECT_TRUE(Near(closest, a, 0.0f));
    EXPECT_FALSE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(-1, -1, 0), 1.4f, closest));
}

TEST(V_Intersection, SegmentsAndLines)
{
    const V_Segment segment(V_Vector(0, 0, 0), V_Vector(4, 0, 0));
    V_Vector out;
    // The segment query clamps to the ends, so x = -3 gives the start and x = 9 the end. The line
    // query further down does not clamp and returns (9, 0, 0). Note that the two take the point
    // and the segment in opposite order.
    V_Intersection::ClosestPointOnSegment(V_Vector(-3, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(0, 0, 0));
    V_Intersection::ClosestPointOnSegment(V_Vector(9, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(4, 0, 0));
    V_Intersection::ClosestPointOnSegment(V_Vector(1, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(1, 0, 0));
    V_Intersection::ClosestPointOnLine(segment, V_Vector(9, 2, 0), out);
    EXPECT_EQ(out, V_Vector(9, 0, 0));

    V_Segment clipped(V_Vector(-2, 0, 0), V_Vector(6, 4, 0));
    // The segment climbs 0.5 in y for each unit of x, so cutting at x = 0 and x = 2 gives y = 1
    // and y = 2. Both ends are rewritten in place.
    EXPECT_TRUE(V_Intersection::ClipSegmentToRangeX(clipped, 0, 2));
    EXPECT_TRUE(Near(clipped.m_Start, V_Vector(0, 1, 0), 1e-6f));
    EXPECT_TRUE(Near(clipped.m_End, V_Vector(2, 2, 0), 1e-6f));
    V_Segment outside(V_Vector(0, 5, 0), V_Vector(1, 6, 0));
    EXPECT_FALSE(V_Intersection::ClipSegmentToRangeY(outside, 0, 2));
    V_Segment inside(V_Vector(0, 0, 1), V_Vector(1, 6, 1.5f));
    // Only z is compared with the range, so y = 6 does not matter, and a segment already within it
    // keeps its end exactly.
    EXPECT_TRUE(V_Intersection::ClipSegmentToRangeZ(inside, 0, 2));
    EXPECT_EQ(inside.m_End, V_Vector(1, 6, 1.5f));

    float x, y;
    // Starts as true so that the first call has to write false itself.
    bool parallel = true;
    EXPECT_TRUE(V_Intersection::SegmentIntersection2D(0, 0, 4, 4, 0, 4, 4, 0, x, y, parallel, 0.0f));
    EXPECT_FALSE(parallel);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    // Two level lines one unit apart have no crossing; the flag tells this miss apart from one
    // where the crossing merely falls outside a segment.
    EXPECT_FALSE(V_Intersection::SegmentIntersection2D(0, 0, 4, 0, 0, 1, 4, 1, x, y, parallel, 0.0f));
    EXPECT_TRUE(parallel);
    // The crossing lies 0.1 beyond P's end: only a tolerance of that much accepts it, at the clamped end.
    EXPECT_FALSE(V_Intersection::SegmentIntersection2D(0, 0, 1.9f, 0, 2, -1, 2, 1, x, y, parallel, 0.05f));
    V_Vector point;
    EXPECT_TRUE(V_Intersection::SegmentIntersection2D(0, 0, 1.9f, 0, 2, -1, 2, 1, point, parallel, 0.2f));
    EXPECT_TRUE(Near(point, V_Vector(1.9f, 0, 0), 1e-6f));
}

TEST(V_Intersection, Cylinders)
{
    V_Cylinder standing; // base at the origin, radius 0.25, height 1
    EXPECT_EQ(standing.m_Radius, 0.25f);
    V_Vector hit;
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, 0.5f), V_Vector(1, 0, 0)), standing, hit));
    EXPECT_TRUE(Near(hit, V_Vector(-0.25f, 0, 0.5f), 1e-4f));
    EXPECT_FALSE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, 1.5f), V_Vector(1, 0, 0)), standing, hit));
    EXPECT_FALSE(
        V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0.3f, 0.5f), V_Vector(1, 0, 0)), standing, hit));
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(0.1f, 0, 5), V_Vector(0, 0, -1)), standing, hit));
    EXPECT_TRUE(Near(hit, V_Vector(0.1f, 0, 1), 1e-5f)); // along the axis: the top cap
    // From (-1, 0, 2) the ray descends as fast as it advances. It crosses x = -0.25 at z = 1.25,
    // above the side wall, so only the cap at z = 1 can stop it.
    V_Vector diagonal(1, 0, -1);
    diagonal.Normalize();
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-1, 0, 2), diagonal), standing, hit));
    EXPECT_TRUE(Near(hit, V_Vector(0, 0, 1), 1e-4f)); // through the top cap
    V_Cylinder centred(0.5f, 2.0f);
    // With the position at the middle, a height of 2 spans z from -1 to 1. The ray at -0.9 would
    // miss if the base were at the position.
    centred.m_IsBaseAtPosition = false;
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, -0.9f), V_Vector(1, 0, 0)), centred, hit));
    EXPECT_FALSE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, -1.1f), V_Vector(1, 0, 0)), centred, hit));

    struct Case
    {
        float value, stored;
    };
    // Negative and NaN sizes are stored as 0. NaN needs its own case because any ordered
    // comparison with it is false, so a plain test for values below zero would let it through.
    for (const Case& c :
         {Case{-1.0f, 0.0f}, Case{0.0f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}, Case{0.5f, 0.5f}})
    {
        V_Cylinder cylinder;
        cylinder.SetRadius(c.value);
        cylinder.SetHeight(c.value);
        EXPECT_EQ(cylinder.m_Radius, c.stored);
        EXPECT_EQ(cylinder.m_Height, c.stored);
    }
}

TEST(V_Intersection, ConesAgainstAnAxisAlignedCone)
{
    V_Cone cone; // base of radius 0.5 at the origin, apex at height 2.5
    EXPECT_EQ(cone.m_Radius, 0.5f);
    EXPECT_EQ(cone.m_Height, 2.5f);
    struct Case
    {
        const char* what;
        V_Vector origin, direction;
        bool hits;
    };
    // At half height, 1.25, the radius has shrunk to 0.25, which separates 0.24 from 0.26. A
    // cone's equation also describes a mirrored cone above the apex: the ray from (0, 0, 5) meets
    // that one at (1.5, 0, 10), and this must not count as a hit. A start inside is a hit whatever
    // the direction, even one of zero length.
    const Case cases[] = {
        {"across the base", {-5, 0, 0.1f}, {1, 0, 0}, true},
        {"across, just inside the slope at half height", {-5, 0.24f, 1.25f}, {1, 0, 0}, true},
        {"across, just outside the slope at half height", {-5, 0.26f, 1.25f}, {1, 0, 0}, false},
        {"above the apex", {-5, 0, 2.6f}, {1, 0, 0}, false},
        {"below the base", {-5, 0, -0.1f}, {1, 0, 0}, false},
        {"down the axis onto the apex", {0, 0, 9}, {0, 0, -1}, true},
        {"up the axis into the base", {0, 0, -9}, {0, 0, 1}, true},
        {"up the axis away from the apex", {0, 0, 3}, {0, 0, 1}, false},
        {"pointing away from the cone", {-5, 0, 0.1f}, {-1, 0, 0}, false},
        {"from inside, any way", {0.1f, 0, 0.5f}, {0, 1, 0}, true},
        {"down a line through the other nappe only", {0, 0, 5}, {0.3f, 0, 1}, false},
        {"the ray of no length inside", {0, 0, 1}, {0, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(V_Intersection::RayIntersectsCone(V_Ray(c.origin, c.direction), cone), c.hits) << c.what;

    // Centred on its position, turned on its side (apex towards -x).
    V_Cone lying(1.0f, 4.0f);
    lying.m_IsBaseAtPosition = false;
    // A turn of -90 degrees about y carries +z to -x, so the base centre lands at x = 2 and the
    // apex at x = -2.
    lying.m_Orientation.SetAxisAngle(V_Vector(0, 1, 0), -1.5707964f);
    V_Vector base, apex, axis;
    lying.GetEnds(base, apex, axis);
    ASSERT_TRUE(Near(base, V_Vector(2, 0, 0), 1e-5f) && Near(apex, V_Vector(-2, 0, 0), 1e-5f));
    EXPECT_TRUE(V_Intersection::RayIntersectsCone(V_Ray(V_Vector(1.9f, -5, 0), V_Vector(0, 1, 0)), lying));
    EXPECT_FALSE(V_Intersection::RayIntersectsCone(V_Ray(V_Vector(2.1f, -5, 0), V_Vector(0, 1, 0)), lying));
    // At x = -1.5 the ray is 3.5 from the base along a height of 4, where the radius is only
    // 0.125, so passing at z = 0.6 misses.
    EXPECT_FALSE(V_Intersection::RayIntersectsCone(V_Ray(V_Vector(-1.5f, -5, 0.6f), V_Vector(0, 1, 0)), lying));
    // A cone of zero radius is never hit here, even by a ray that starts at its base centre.
    EXPECT_FALSE(V_Intersection::RayIntersectsCone(V_Ray(V_Vector(0, 0, 0), V_Vector(0, 1, 0)), V_Cone(0.0f, 1.0f)));
}

namespace
{
// Builds a fresh distribution for each draw, so the generator passed by reference carries the
// state from one call to the next.
float Uniform(std::mt19937& random, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(random);
}

V_Vector RandomVector(std::mt19937& random, float extent)
{
    // Each component is drawn separately, so the vectors fill a cube and can be as long as extent
    // times the square root of 3. C++ leaves the order of the three draws to the compiler.
    return V_Vector(Uniform(random, -extent, extent), Uniform(random, -extent, extent), Uniform(random, -extent, extent));
}

// Holds a test to a reference that samples: a sample clearly inside demands a hit, no sample near demands a miss,
// and cases too close to call are skipped. Both kinds must turn up often enough to mean something.
class SamplingReference
{
public:
    // Takes the result under test and what the samples showed. When near is true but inside is
    // false, the shape was only grazed: nothing is expected and neither counter moves.
    void Check(bool result, bool inside, bool near, int i)
    {
        if (inside)
            EXPECT_TRUE(result) << i;
        else if (!near)
            EXPECT_FALSE(result) << i;
        m_Hits += inside;
        m_Misses += !near;
    }
    void ExpectBothKinds(int atLeast) const
    {
        // Without this, a generator that produced only misses or only grazes would let the test
        // pass while proving little. The bound itself is not enough; each count must exceed it.
        EXPECT_GT(m_Hits, atLeast);
        EXPECT_GT(m_Misses, atLeast);
    }

private:
    // These count the clear verdicts of the samples, not the results under test.
    int m_Hits = 0, m_Misses = 0;
};

// Inside the cone grown (margin > 0) or shrunk (margin < 0) by the margin, by its own definition.
bool InsideCone(const V_Cone& cone, const V_Vector& p, float margin)
{
    // Splits the point into a height along the axis and a distance from it; this relies on the
    // axis having unit length. The allowed radius falls evenly from the full radius at the base to
    // 0 at the apex: radius 0.5 and height 2.5 allow 0.25 at height 1.25. The margin moves the
    // base, the apex limit and the slope together.
    V_Vector base, apex, axis;
    cone.GetEnds(base, apex, axis);
    const float height = (p - base).Dot(axis);
    const float radial = (p - base - axis * height).Magnitude();
    const float allowed = cone.m_Radius * (1.0f - height / cone.m_Height);
    return -margin <= height && height <= cone.m_Height + margin && radial <= allowed + margin;
}
} // namespace

TEST(V_Intersection, ConesAgreeWithSamplingAlongTheRay)
{
    std::mt19937 random(4021);
    SamplingReference reference;
    for (int i = 0; i < 400; ++i)
    {
        V_Cone cone(Uniform(random, 0.2f, 3.0f), Uniform(random, 0.2f, 4.0f));
        cone.m_Position = RandomVector(random, 3.0f);
        V_Vector turn = RandomVector(random, 1.0f);
        turn.Normalize();
        cone.m_Orientation.SetAxisAngle(turn, Uniform(random, -3.0f, 3.0f));
        cone.m_IsBaseAtPosition = (random() & 1) != 0;
        V_Vector direction = RandomVector(random, 1.0f);
        // A zero vector cannot be normalized, so such a round is dropped before any sampling.
        if (direction.IsZero())
            continue;
        direction.Normalize();
        // Aimed near the cone half of the time, so that hits and grazes are common.
        const V_Vector origin = (random() & 1) ? RandomVector(random, 8.0f)
                                               : cone.m_Position - direction * 6.0f + RandomVector(random, 1.5f);
        // The step is a quarter of the margin, so a ray that dips into the cone between two
        // samples still leaves one within the grown cone. A round with no near sample is therefore
        // a real miss.
        constexpr float kStep = 0.005f, kMargin = 0.02f;
        bool inside = false, near = false;
        // A length of 30 is enough: the origin is at most about 13.9 from zero, the cone's
        // position at most 5.2, and no cone point lies more than 4 from its position, about 23 in
        // total.
        for (float t = 0.0f; t < 30.0f && !inside; t += kStep)
        {
            const V_Vector p = origin + direction * t;
            inside = InsideCone(cone, p, -kMargin);
            // Updated in the same pass that may end the loop. A point inside the shrunk cone is
            // also inside the grown one, so a hit is never counted as a miss too.
            near = near || InsideCone(cone, p, kMargin);
        }
        reference.Check(V_Intersection::RayIntersectsCone(V_Ray(origin, direction), cone), inside, near, i);
    }
    reference.ExpectBothKinds(60);
}

TEST(V_Intersection, SegmentsAgainstARectangle)
{
    struct Case
    {
        const char* what;
        float x0, y0, x1, y1;
        bool hits;
        float hitX, hitY;
    };
    // The expected point is the first one on the way from the start, so a segment that begins
    // inside reports its own start. For misses the last two numbers are placeholders and go
    // unchecked.
    const Case cases[] = {
        {"crossing from the left", -2, 1, 2, 1, true, 0, 1},
        {"crossing from above", 1, 5, 1, 0, true, 1, 3},
        {"starting inside", 1, 1, 9, 9, true, 1, 1},
        {"ending on the edge", -2, 1, 0, 1, true, 0, 1},
        {"stopping short of it", -2, 1, -0.5f, 1, false, 0, 0},
        {"pointing away from it", -2, 1, -4, 1, false, 0, 0},
        {"passing beside it", -2, 4, 5, 4, false, 0, 0},
        {"a point inside", 1, 2, 1, 2, true, 1, 2},
        {"a point outside", 5, 2, 5, 2, false, 0, 0},
    };
    for (const V_Rect& rect : {V_Rect(0, 0, 2, 3), V_Rect(0, 3, 2, 0)}) // y down and y up
        for (const Case& c : cases)
        {
            float x = 0, y = 0;
            EXPECT_EQ(V_Intersection::SegmentIntersectsRect(rect, c.x0, c.y0, c.x1, c.y1, x, y), c.hits) << c.what;
            // The form without a hit point has to give the same answer as the one above.
            EXPECT_EQ(V_Intersection::SegmentIntersectsRect(rect, c.x0, c.y0, c.x1, c.y1), c.hits) << c.what;
            if (c.hits)
                EXPECT_TRUE(std::fabs(x - c.hitX) < 1e-5f && std::fabs(y - c.hitY) < 1e-5f) << c.what;
        }
}

TEST(V_Intersection, SegmentsAgainstRectanglesAgreeWithSampling)
{
    std::mt19937 random(733);
    SamplingReference reference;
    for (int i = 0; i < 2000; ++i)
    {
        const float left = Uniform(random, -5, 5), bottom = Uniform(random, -5, 5);
        // The extents start near 0. A rectangle narrower than 0.04 has nothing left once shrunk by
        // the margin on both sides, so it can only count as a miss or be skipped.
        const V_Rect rect(left, bottom, left + Uniform(random, 0, 4), bottom + Uniform(random, 0, 4));
        const float x0 = Uniform(random, -8, 8), y0 = Uniform(random, -8, 8);
        const float x1 = Uniform(random, -8, 8), y1 = Uniform(random, -8, 8);
        constexpr float kMargin = 0.02f;
        bool inside = false, near = false;
        // The longest possible segment is about 22.6, so 4000 steps are at most 0.006 apart, well
        // below the margin of 0.02. A segment cannot slip through the rectangle unseen.
        for (int k = 0; k <= 4000 && !inside; ++k)
        {
            const float f = static_cast<float>(k) / 4000.0f;
            const float x = x0 + (x1 - x0) * f, y = y0 + (y1 - y0) * f;
            inside = rect.x0 + kMargin <= x && x <= rect.x1 - kMargin && rect.y0 + kMargin <= y && y <= rect.y1 - kMargin;
            near = near || (rect.x0 - kMargin <= x && x <= rect.x1 + kMargin && rect.y0 - kMargin <= y &&
                            y <= rect.y1 + kMargin);
        }
        float x = 0, y = 0;
        const bool result = V_Intersection::SegmentIntersectsRect(rect, x0, y0, x1, y1, x, y);
        reference.Check(result, inside, near, i);
        if (result) // the hit lies on the segment and on the rectangle
        {
            EXPECT_TRUE(rect.x0 - kMargin <= x && x <= rect.x1 + kMargin && rect.y0 - kMargin <= y &&
                        y <= rect.y1 + kMargin)
                << i;
            // The cross product is zero when the hit lies on the line through both ends. Its
            // rounding error grows with the segment, so the tolerance does too: a segment spanning
            // 10 by 4 is allowed 0.015.
            const float cross = (x1 - x0) * (y - y0) - (y1 - y0) * (x - x0);
            EXPECT_NEAR(cross, 0.0f, 1e-3f * (1.0f + std::fabs(x1 - x0) + std::fabs(y1 - y0))) << i;
        }
    }
    reference.ExpectBothKinds(200);
}

TEST(V_Rect, OverlapFlagsTellWhichSidesLieWithinTheOther)
{
    struct Case
    {
        const char* what;
        V_RectInt a, b;
        bool overlaps;
        V_RectOverlapFlags flags;
    };
    // The first four flags tell which sides of a lie within b's range, the last four which sides
    // of b lie within a's, each looking at one axis only. In "over the right side", a's right edge
    // 10 falls in 5 to 15, while b's 15 falls outside 0 to 10. Rectangles that are apart get no
    // flags, even though their y ranges match.
    const Case cases[] = {
        {"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, false, {}},
        {"the same", {0, 0, 10, 10}, {0, 0, 10, 10}, true, {true, true, true, true, true, true, true, true}},
        {"the other inside", {0, 0, 10, 10}, {2, 2, 8, 8}, true, {false, false, false, false, true, true, true, true}},
        {"inside the other", {2, 2, 8, 8}, {0, 0, 10, 10}, true, {true, true, true, true, false, false, false, false}},
        {"over the right side", {0, 0, 10, 10}, {5, 2, 15, 8}, true, {false, false, true, false, true, true, false, true}},
        {"corner over corner", {0, 0, 10, 10}, {5, 5, 15, 15}, true, {false, false, true, true, true, true, false, false}},
        {"a cross", {0, 4, 10, 6}, {4, 0, 6, 10}, true, {false, true, false, true, true, false, true, false}},
        {"edge to edge", {0, 0, 10, 10}, {10, 0, 20, 10}, true, {false, true, true, true, true, true, false, true}},
    };
    auto same = [](const V_RectOverlapFlags& f, const V_RectOverlapFlags& g)
    {
        return f.x0 == g.x0 && f.y0 == g.y0 && f.x1 == g.x1 && f.y1 == g.y1 && f.otherX0 == g.otherX0 &&
               f.otherY0 == g.otherY0 && f.otherX1 == g.otherX1 && f.otherY1 == g.otherY1;
    };
    for (const Case& c : cases)
    {
        V_RectOverlapFlags flags;
        // Fills the flags with nonzero bytes first, so the "apart" case fails if the integer form
        // returns without clearing them.
        std::memset(&flags, 1, sizeof(flags));
        EXPECT_EQ(c.a.GetOverlapFlags(c.b, flags), c.overlaps) << c.what;
        EXPECT_TRUE(same(flags, c.flags)) << c.what;
        // The float form answers the same, shifted by half a unit.
        const V_Rect a(c.a.x0 + 0.5f, c.a.y0 + 0.5f, c.a.x1 + 0.5f, c.a.y1 + 0.5f);
        const V_Rect b(c.b.x0 + 0.5f, c.b.y0 + 0.5f, c.b.x1 + 0.5f, c.b.y1 + 0.5f);
        EXPECT_EQ(a.GetOverlapFlags(b, flags), c.overlaps) << c.what;
        EXPECT_TRUE(same(flags, c.flags)) << c.what;
        // Asked the other way round, the halves change places.
        const V_RectOverlapFlags swapped = {c.flags.otherX0, c.flags.otherY0, c.flags.otherX1, c.flags.otherY1,
                                            c.flags.x0,      c.flags.y0,      c.flags.x1,      c.flags.y1};
        c.b.GetOverlapFlags(c.a, flags);
        EXPECT_TRUE(same(flags, swapped)) << c.what;
    }
}

TEST(V_Rect, OverlapAndContainment)
{
    const V_Rect a(0, 0, 4, 4);
    // Sharing a single corner counts as overlap, and a shared edge still counts as contained.
    EXPECT_TRUE(a.Overlaps(V_Rect(4, 4, 6, 6)));
    EXPECT_FALSE(a.Overlaps(V_Rect(4.1f, 0, 6, 6)));
    EXPECT_TRUE(a.Contains(V_Rect(1, 1, 4, 4)));
    EXPECT_FALSE(a.Contains(V_Rect(1, 1, 5, 4)));
    EXPECT_TRUE(a.ContainsPointYDown(V_Vector(4, 0, 0)));
    // With y0 = 4 above y1 = 0, the point at y = 3 is inside only when y grows upwards. The other
    // form expects y0 to be the smaller value and finds nothing.
    EXPECT_TRUE(V_Rect(0, 4, 4, 0).ContainsPointYUp(2, 3));
    EXPECT_FALSE(V_Rect(0, 4, 4, 0).ContainsPointYDown(2, 3));
    const V_RectInt i(0, 0, 10, 5);
    // Integer rectangles include their far edges, so (10, 5) belongs to this one.
    EXPECT_TRUE(i.ContainsPoint(10, 5));
    EXPECT_FALSE(i.ContainsPoint(11, 5));
    EXPECT_TRUE(i.Overlaps(V_RectInt(10, 5, 12, 12)));
}

TEST(V_Geometry, BoundingVolumes)
{
    V_Vector c1(0, 0, 0), c2(0.5f, 0, 0);
    float r1 = 3.0f;
    // The result replaces the first sphere. The second reaches 0.5 + 1 = 1.5 from the centre,
    // within the radius of 3, so nothing changes.
    V_Geometry::MergeSpheres(c1, r1, c2, 1.0f);
    EXPECT_EQ(c1, V_Vector(0, 0, 0));
    EXPECT_EQ(r1, 3.0f);
    V_Geometry::MergeSpheres(c1, r1, V_Vector(10, 0, 0), 1.0f);
    // Together the spheres span x from -3 to 11, which gives a radius of 7 around x = 4.
    EXPECT_TRUE(Near(c1, V_Vector(4, 0, 0), 1e-5f));
    EXPECT_FLOAT_EQ(r1, 7.0f);
    V_Vector small(0, 0, 0);
    float smallRadius = 1.0f;
    // The reverse case: the second sphere swallows the first, so its centre and radius are taken
    // over unchanged.
    V_Geometry::MergeSpheres(small, smallRadius, V_Vector(0.5f, 0, 0), 5.0f);
    EXPECT_EQ(small, V_Vector(0.5f, 0, 0));
    EXPECT_EQ(smallRadius, 5.0f);

    MathTest::Random random(23);
    std::vector<V_Vector> points(200);
    for (V_Vector& p : points)
        p = random.Vector(5.0f);
    V_Vector centre;
    const float radius = V_Geometry::GetBoundingSphere(points.data(), 200, centre);
    for (const V_Vector& p : points)
        EXPECT_LE(centre.Distance(p), radius * 1.0001f);
    // A cube corner at 5 in each axis is about 8.66 from the centre; the factor 1.2 leaves room
    // for a sphere that is not the smallest possible.
    EXPECT_LT(radius, 5.0f * 1.7321f * 1.2f);
    EXPECT_NEAR(V_Geometry::GetBoundingRadius(points.data(), 200, centre), radius, radius * 0.05f);

    V_Vector min, max;
    V_Geometry::GetBoundingBox(points.data(), 200, min, max);
    for (const V_Vector& p : points)
        EXPECT_TRUE(min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z);
    V_Geometry::GetBoundingBox(points.data(), 0, min, max);
    // With no points, min keeps the largest finite float as its starting value, so callers must
    // not treat such a box as a real one.
    EXPECT_EQ(min.x, 3.4028235e38f);

    const V_Vector flat[2] = {{3, 4, 0}, {0, 0, 0}};
    EXPECT_FLOAT_EQ(V_Geometry::GetBoundingRadius(flat, 2, V_Vector(0, 0, 0)), 5.0f);
    // The height joins the flat distance as the other leg of a right triangle: 5 and 12 give 13.
    EXPECT_FLOAT_EQ(V_Geometry::GetBoundingRadiusWithHeight(V_Vector(0, 0, 0), flat, 2, 12.0f), 13.0f);
}

TEST(V_Geometry, ConvexHull)
{
    // Points are stored as x, y pairs in no particular order, with two of them inside the square.
    // The hull starts at (0, 0) and runs counter-clockwise, and the output array has room in case
    // each point were a corner.
    const float square[] = {1, 1, 0, 0, 2, 2, 2, 0, 0, 2, 1, 0.5f};
    float hull[12];
    uint32_t count = 0;
    V_Geometry::ComputeConvexHull(square, 6, hull, count);
    ASSERT_EQ(count, 4u);
    const float expected[] = {0, 0, 2, 0, 2, 2, 0, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(hull[i], expected[i]) << i;

    const float collinear[] = {0, 0, 1, 0, 2, 0, 2, 2, 0, 2};
    V_Geometry::ComputeConvexHull(collinear, 5, hull, count);
    EXPECT_EQ(count, 4u); // (1, 0) lies on an edge

    const float two[] = {5, 5, 1, 1};
    V_Geometry::ComputeConvexHull(two, 2, hull, count);
    EXPECT_EQ(count, 2u);
    // Two points are passed through in the order given, so (5, 5) stays first.
    EXPECT_EQ(hull[0], 5.0f);

    VorneTest::ExpectAssertion(u"numHullPoints > 2");
    // Points on one line leave no hull of more than two corners, which raises the assertion.
    const float line[] = {0, 0, 1, 1, 2, 2};
    V_Geometry::ComputeConvexHull(line, 3, hull, count);
}

TEST(V_Math, IntegerHelpers)
{
    struct Case
    {
        uint32_t n, power;
    };
    // Powers of two map to themselves, 0 gives 1, and 0x80000000 is the largest power that fits in
    // 32 bits.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 8}, Case{8, 8}, Case{0x80000000u, 0x80000000u}})
        EXPECT_EQ(V_Math::NextPowerOfTwo(c.n), c.power) << c.n;
    EXPECT_EQ(V_Math::GreatestCommonDivisor(12, 18), 6u);
    // A zero operand yields 0 here, not the other operand as in the usual mathematical definition.
    EXPECT_EQ(V_Math::GreatestCommonDivisor(0, 18), 0u);
    EXPECT_EQ(V_Math::GreatestCommonDivisor(1, 4000000000u), 1u);
    EXPECT_EQ(V_Math::LeastCommonMultiple(4, 6), 12u);
    EXPECT_EQ(V_Math::LeastCommonMultiple(4, 0), 0u);
    int32_t q, r;
    V_Math::Divide(-7, 2, q, r);
    // Division truncates towards zero and the remainder takes the numerator's sign: -3 * 2 - 1 =
    // -7.
    EXPECT_EQ(q, -3);
    EXPECT_EQ(r, -1);
    VorneTest::ExpectAssertion(u"denominator != 0");
    V_Math::Divide(1, 0, q, r);
    // Radius is speed over rate, 10 / 0.5 = 20, and the next call inverts it. Speed is the second
    // argument in both.
    EXPECT_FLOAT_EQ(V_Math::GetTurnRadius(0.5f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(V_Math::GetTurnRate(20.0f, 10.0f), 0.5f);
    EXPECT_EQ(V_Floor(-1.5f), -2.0f);
}

TEST(V_Math, FastArcCosineStaysCloseToTheExactOne)
{
    // The steps end near 0.99 and never land on 1, so both ends are checked separately, with a
    // much tighter bound.
    for (float c = -1.0f; c <= 1.0f; c += 0.0173f)
        ASSERT_NEAR(V_ACosFast(c), std::acos(c), 2e-3f) << c;
    EXPECT_NEAR(V_ACosFast(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(V_ACosFast(-1.0f), 3.1415927f, 1e-6f);
}
