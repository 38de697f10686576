/*
 * Checks plane construction, solving for a coordinate, intersection with rays, segments and boxes,
 * sphere sweeps and reflection. Most cases use the ground plane, z = 0 with its normal up, so that
 * the results can be worked out by hand.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/geometry/V_Plane.h"

#include <gtest/gtest.h>

using MathTest::Near;

TEST(V_Plane, ConstructionAndSolving)
{
    const V_Plane ground(V_Vector(0, 0, 1), V_Vector(5, 5, 2));
    // d is minus the normal's dot product with the point: -(1 * 2). The distance of a point at z =
    // 5 is then 5 - 2 = 3.
    EXPECT_EQ(ground.d, -2.0f);
    EXPECT_EQ(ground.GetDistance(V_Vector(1, 1, 5)), 3.0f);
    EXPECT_EQ(ground.GetZ(10, 10), 2.0f);
    EXPECT_EQ(ground.GetX(1, 1), 0.0f); // no x component
    const V_Plane wall(V_Vector(1, 0, 0), V_Vector(3, 0, 0));
    // The wall has no z component to divide by, so the answer is 0.
    EXPECT_EQ(wall.GetZ(1, 1), 0.0f);
    EXPECT_EQ(wall.GetX(7, 7), 3.0f);

    // Counter-clockwise seen from above: the normal points up.
    const V_Plane fromPoints(V_Vector(0, 0, 1), V_Vector(1, 0, 1), V_Vector(0, 1, 1));
    EXPECT_TRUE(Near(fromPoints.m_Normal, V_Vector(0, 0, 1), 1e-5f));
    EXPECT_NEAR(fromPoints.d, -1.0f, 1e-5f);
    // Two equal corners span no area and give no normal, so the result is the default plane, which
    // is at distance 0 from everything.
    const V_Plane degenerate(V_Vector(1, 2, 3), V_Vector(1, 2, 3), V_Vector(0, 1, 1));
    EXPECT_TRUE(degenerate == V_Plane());
    EXPECT_EQ(degenerate.GetDistance(V_Vector(4, 5, 6)), 0.0f);

    // The normal must have unit length; this one has a squared length of 4.
    VorneTest::ExpectAssertion(u"m_Normal.MagnitudeSquared() > 0.998f && m_Normal.MagnitudeSquared() < 1.002f");
    V_Plane bad(V_Vector(0, 0, 2), V_Vector(0, 0, 0));
}

TEST(V_Plane, RaysSegmentsSweepsAndMirrors)
{
    const V_Plane ground(V_Vector(0, 0, 1), V_Vector(0, 0, 0));
    V_Vector point;
    // The direction comes first and the start third. The direction need not be of unit length: 4 -
    // 2t = 0 gives t = 2.
    EXPECT_TRUE(V_Plane::IntersectRay(V_Vector(0, 0, -2), ground, V_Vector(1, 2, 4), point));
    EXPECT_TRUE(Near(point, V_Vector(1, 2, 0), 0.0f));
    EXPECT_FALSE(V_Plane::IntersectRay(V_Vector(0, 0, 1), ground, V_Vector(1, 2, 4), point));  // behind
    EXPECT_FALSE(V_Plane::IntersectRay(V_Vector(0, 0, -1), ground, V_Vector(1, 2, 0), point)); // t = 0
    EXPECT_FALSE(V_Plane::IntersectRay(V_Vector(1, 0, 0), ground, V_Vector(1, 2, 4), point));  // parallel
    EXPECT_TRUE(V_Ray(V_Vector(0, 0, 3), V_Vector(1, 0, -1)).IntersectPlane(ground, point));
    EXPECT_TRUE(Near(point, V_Vector(3, 0, 0), 1e-6f));

    EXPECT_TRUE(V_Plane::IntersectSegment(V_Segment(V_Vector(0, 0, 2), V_Vector(0, 0, -2)), ground, point));
    EXPECT_TRUE(Near(point, V_Vector(0, 0, 0), 1e-6f));
    EXPECT_FALSE(V_Plane::IntersectSegment(V_Segment(V_Vector(0, 0, 4), V_Vector(0, 0, 2)), ground, point));

    struct Case
    {
        float startZ, endZ, radius;
        bool hits;
        float fraction;
    };
    // The sphere touches when its centre is one radius above the plane: (5 - 1) / 10 = 0.4. One
    // that already overlaps hits at 0. Starting behind the plane, stopping short of it or having a
    // negative radius is no hit.
    for (const Case& c : {Case{5, -5, 1, true, 0.4f}, Case{0.5f, -5, 1, true, 0.0f}, Case{-3, 5, 1, false, 0},
                          Case{5, 3, 1, false, 0}, Case{5, -5, -1, false, 0}})
    {
        float fraction = -1.0f;
        const bool hits =
            ground.SweepSphere(V_Segment(V_Vector(0, 0, c.startZ), V_Vector(0, 0, c.endZ)), c.radius, fraction, point);
        EXPECT_EQ(hits, c.hits) << c.startZ;
        if (hits)
        {
            EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.startZ;
        }
    }

    V_Vector mirrored(1, 2, 3);
    // The plane is z = 1, so a point 2 above it lands 2 below, at -1.
    V_Plane(V_Vector(0, 0, 1), V_Vector(0, 0, 1)).Reflect(mirrored);
    EXPECT_TRUE(Near(mirrored, V_Vector(1, 2, -1), 1e-6f));

    V_BBox box;
    // Centre at 1.2 and half size 1, so the untilted box ends 0.2 above the ground.
    box.Set(V_Vector(0, 0, 1.2f), V_Vector(1, 1, 1));
    EXPECT_TRUE(ground.IntersectsBBox(box) == false);
    box.SetRotation(V_Quat(1, 0, 0, 0.7853982f)); // the tilted box reaches down to 1.2 − √2
    EXPECT_TRUE(ground.IntersectsBBox(box));
}
