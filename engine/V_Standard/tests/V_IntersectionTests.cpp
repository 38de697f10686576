#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/V_Geometry.h"
#include "V_Standard/V_Intersection.h"
#include "V_Standard/V_Math.h"
#include "V_Standard/V_Plane.h"
#include "V_Standard/V_Rect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_FALSE(
        V_Intersection::RayIntersectsSphere(V_Vector(5, 0, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 0), 1, entry));
    EXPECT_FALSE(
        V_Intersection::RayIntersectsSphere(V_Vector(-5, 2, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 0), 1, entry));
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
    for (const Case& k : {Case{{0.5f, 0.5f, 0}, 0, true}, Case{{1, 0, 0}, 0, true}, Case{{1, 1, 0}, 0, true},
                          Case{{1, -0.01f, 0}, 0, false}, Case{{1, -0.01f, 0}, 0.05f, true}, Case{{2, 2, 0}, 0, false}})
        EXPECT_EQ(V_Intersection::PointInTriangle(k.point, a, b, c, up, k.tolerance), k.inside)
            << k.point.x << k.point.y;
    EXPECT_FALSE(V_Intersection::PointInTriangle(a, a, a, c, up, 1.0f));
    EXPECT_FALSE(V_Intersection::PointInTriangle(a, a, b, c, V_Vector(0, 0, 0), 1.0f));

    V_Vector normal;
    V_Intersection::GetTriangleNormal(a, b, c, normal);
    EXPECT_TRUE(Near(normal, up, 1e-5f));
    const V_Plane plane(up, a);
    V_Vector hit;
    EXPECT_TRUE(V_Intersection::SegmentIntersectsTriangle(V_Vector(0.5f, 0.5f, 1), V_Vector(0.5f, 0.5f, -1), a, b, c,
                                                          plane, hit));
    EXPECT_TRUE(Near(hit, V_Vector(0.5f, 0.5f, 0), 1e-6f));
    EXPECT_FALSE(V_Intersection::SegmentIntersectsTriangle(V_Vector(0.5f, 0.5f, 2), V_Vector(0.5f, 0.5f, 1), a, b, c,
                                                           plane, hit));
    EXPECT_TRUE(
        V_Intersection::RayIntersectsTriangle(V_Ray(V_Vector(0.5f, 0.5f, 3), V_Vector(0, 0, -1)), a, b, c, plane, hit));
    EXPECT_FALSE(
        V_Intersection::RayIntersectsTriangle(V_Ray(V_Vector(0.5f, 0.5f, 3), V_Vector(0, 0, 1)), a, b, c, plane, hit));

    V_Vector closest;
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(0.5f, 0.5f, 0.5f), 0.6f, closest));
    EXPECT_TRUE(Near(closest, V_Vector(0.5f, 0.5f, 0), 1e-6f));
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(2, 2, 0), 1.5f, closest));
    EXPECT_TRUE(Near(closest, V_Vector(1, 1, 0), 1e-6f)); // on the long edge
    EXPECT_TRUE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(-1, -1, 0), 1.5f, closest));
    EXPECT_TRUE(Near(closest, a, 0.0f));
    EXPECT_FALSE(V_Intersection::SphereTouchesTriangle(a, b, c, V_Vector(-1, -1, 0), 1.4f, closest));
}

TEST(V_Intersection, SegmentsAndLines)
{
    const V_Segment segment(V_Vector(0, 0, 0), V_Vector(4, 0, 0));
    V_Vector out;
    V_Intersection::ClosestPointOnSegment(V_Vector(-3, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(0, 0, 0));
    V_Intersection::ClosestPointOnSegment(V_Vector(9, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(4, 0, 0));
    V_Intersection::ClosestPointOnSegment(V_Vector(1, 2, 0), segment, out);
    EXPECT_EQ(out, V_Vector(1, 0, 0));
    V_Intersection::ClosestPointOnLine(segment, V_Vector(9, 2, 0), out);
    EXPECT_EQ(out, V_Vector(9, 0, 0));

    V_Segment clipped(V_Vector(-2, 0, 0), V_Vector(6, 4, 0));
    EXPECT_TRUE(V_Intersection::ClipSegmentToRangeX(clipped, 0, 2));
    EXPECT_TRUE(Near(clipped.m_Start, V_Vector(0, 1, 0), 1e-6f));
    EXPECT_TRUE(Near(clipped.m_End, V_Vector(2, 2, 0), 1e-6f));
    V_Segment outside(V_Vector(0, 5, 0), V_Vector(1, 6, 0));
    EXPECT_FALSE(V_Intersection::ClipSegmentToRangeY(outside, 0, 2));
    V_Segment inside(V_Vector(0, 0, 1), V_Vector(1, 6, 1.5f));
    EXPECT_TRUE(V_Intersection::ClipSegmentToRangeZ(inside, 0, 2));
    EXPECT_EQ(inside.m_End, V_Vector(1, 6, 1.5f));

    float x, y;
    bool parallel = true;
    EXPECT_TRUE(V_Intersection::SegmentIntersection2D(0, 0, 4, 4, 0, 4, 4, 0, x, y, parallel, 0.0f));
    EXPECT_FALSE(parallel);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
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
    V_Vector diagonal(1, 0, -1);
    diagonal.Normalize();
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-1, 0, 2), diagonal), standing, hit));
    EXPECT_TRUE(Near(hit, V_Vector(0, 0, 1), 1e-4f)); // through the top cap
    V_Cylinder centred(0.5f, 2.0f);
    centred.m_IsBaseAtPosition = false;
    EXPECT_TRUE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, -0.9f), V_Vector(1, 0, 0)), centred, hit));
    EXPECT_FALSE(V_Intersection::RayIntersectsCylinder(V_Ray(V_Vector(-5, 0, -1.1f), V_Vector(1, 0, 0)), centred, hit));

    struct Case
    {
        float value, stored;
    };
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

TEST(V_Rect, OverlapAndContainment)
{
    const V_Rect a(0, 0, 4, 4);
    EXPECT_TRUE(a.Overlaps(V_Rect(4, 4, 6, 6)));
    EXPECT_FALSE(a.Overlaps(V_Rect(4.1f, 0, 6, 6)));
    EXPECT_TRUE(a.Contains(V_Rect(1, 1, 4, 4)));
    EXPECT_FALSE(a.Contains(V_Rect(1, 1, 5, 4)));
    EXPECT_TRUE(a.ContainsPointYDown(V_Vector(4, 0, 0)));
    EXPECT_TRUE(V_Rect(0, 4, 4, 0).ContainsPointYUp(2, 3));
    EXPECT_FALSE(V_Rect(0, 4, 4, 0).ContainsPointYDown(2, 3));
    const V_RectInt i(0, 0, 10, 5);
    EXPECT_TRUE(i.ContainsPoint(10, 5));
    EXPECT_FALSE(i.ContainsPoint(11, 5));
    EXPECT_TRUE(i.Overlaps(V_RectInt(10, 5, 12, 12)));
}

TEST(V_Geometry, BoundingVolumes)
{
    V_Vector c1(0, 0, 0), c2(0.5f, 0, 0);
    float r1 = 3.0f;
    V_Geometry::MergeSpheres(c1, r1, c2, 1.0f);
    EXPECT_EQ(c1, V_Vector(0, 0, 0));
    EXPECT_EQ(r1, 3.0f);
    V_Geometry::MergeSpheres(c1, r1, V_Vector(10, 0, 0), 1.0f);
    EXPECT_TRUE(Near(c1, V_Vector(4, 0, 0), 1e-5f));
    EXPECT_FLOAT_EQ(r1, 7.0f);
    V_Vector small(0, 0, 0);
    float smallRadius = 1.0f;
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
    EXPECT_LT(radius, 5.0f * 1.7321f * 1.2f);
    EXPECT_NEAR(V_Geometry::GetBoundingRadius(points.data(), 200, centre), radius, radius * 0.05f);

    V_Vector min, max;
    V_Geometry::GetBoundingBox(points.data(), 200, min, max);
    for (const V_Vector& p : points)
        EXPECT_TRUE(min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z);
    V_Geometry::GetBoundingBox(points.data(), 0, min, max);
    EXPECT_EQ(min.x, 3.4028235e38f);

    const V_Vector flat[2] = {{3, 4, 0}, {0, 0, 0}};
    EXPECT_FLOAT_EQ(V_Geometry::GetBoundingRadius(flat, 2, V_Vector(0, 0, 0)), 5.0f);
    EXPECT_FLOAT_EQ(V_Geometry::GetBoundingRadiusWithHeight(V_Vector(0, 0, 0), flat, 2, 12.0f), 13.0f);
}

TEST(V_Geometry, ConvexHull)
{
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
    EXPECT_EQ(hull[0], 5.0f);

    VorneTest::ExpectAssertion(u"numHullPoints > 2");
    const float line[] = {0, 0, 1, 1, 2, 2};
    V_Geometry::ComputeConvexHull(line, 3, hull, count);
}

TEST(V_Math, IntegerHelpers)
{
    struct Case
    {
        uint32_t n, power;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{5, 8}, Case{8, 8}, Case{0x80000000u, 0x80000000u}})
        EXPECT_EQ(V_Math::NextPowerOfTwo(c.n), c.power) << c.n;
    EXPECT_EQ(V_Math::GreatestCommonDivisor(12, 18), 6u);
    EXPECT_EQ(V_Math::GreatestCommonDivisor(0, 18), 0u);
    EXPECT_EQ(V_Math::GreatestCommonDivisor(1, 4000000000u), 1u);
    EXPECT_EQ(V_Math::LeastCommonMultiple(4, 6), 12u);
    EXPECT_EQ(V_Math::LeastCommonMultiple(4, 0), 0u);
    int32_t q, r;
    V_Math::Divide(-7, 2, q, r);
    EXPECT_EQ(q, -3);
    EXPECT_EQ(r, -1);
    VorneTest::ExpectAssertion(u"denominator != 0");
    V_Math::Divide(1, 0, q, r);
    EXPECT_FLOAT_EQ(V_Math::GetTurnRadius(0.5f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(V_Math::GetTurnRate(20.0f, 10.0f), 0.5f);
    EXPECT_EQ(V_Floor(-1.5f), -2.0f);
}

TEST(V_Math, FastArcCosineStaysCloseToTheExactOne)
{
    for (float c = -1.0f; c <= 1.0f; c += 0.0173f)
        ASSERT_NEAR(V_ACosFast(c), std::acos(c), 2e-3f) << c;
    EXPECT_NEAR(V_ACosFast(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(V_ACosFast(-1.0f), 3.1415927f, 1e-6f);
}
