/*
 * Checks V_Frustum's containment and intersection answers against a brute-force reference and
 * against hand-worked cases. The helpers turn one set of random parameters into both a V_Frustum
 * and a double-precision counterpart, then pick points around it. The two randomised tests compare
 * the pair, skipping cases too close to call and requiring enough decided cases of each outcome.
 * The last two tests use fixed cameras to check planes, corners, rejected input, rectangle
 * selection and assertions.
 */
#include "BruteForce.h"
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"

#include <gtest/gtest.h>

using BruteForce::Answer;
using BruteForce::D3;
using MathTest::Near;

namespace
{
// A right-handed view matrix for a camera whose right, forward and up are q's x, y and z axes.
V_Matrix ViewMatrix(const V_Quat& q, const V_Vector& eye)
{
    V_Vector r, f, u;
    q.GetAxes(r, f, u);
    V_Matrix view;
    // Each source line fills one matrix row, whose elements lie four apart in m, so an axis reads
    // across 0, 4 and 8.
    view.m[0] = r.x, view.m[4] = r.y, view.m[8] = r.z;
    view.m[1] = u.x, view.m[5] = u.y, view.m[9] = u.z;
    // Forward is negated because a right-handed view looks down negative z. The translation's
    // third term is therefore +eye.Dot(f), which sends the eye itself to the origin.
    view.m[2] = -f.x, view.m[6] = -f.y, view.m[10] = -f.z;
    view.SetTranslation(-eye.Dot(r), -eye.Dot(u), eye.Dot(f));
    return view;
}

struct Camera
{
    // Both members must describe the same volume, or every comparison between them is meaningless.
    V_Frustum frustum;
    BruteForce::Frustum exact;
};

Camera RandomCamera(MathTest::Random& random)
{
    Camera c;
    const V_Quat q = random.Rotation();
    const V_Vector eye = random.Vector(5.0f);
    // The ranges don't overlap, so near is always less than far here; swapped distances are
    // covered in BuildCases.
    const float n = random.Uniform(0.5f, 2.0f), f = random.Uniform(5.0f, 20.0f);
    // Half extents on the near plane, scaled by n so that the opening angle doesn't depend on the
    // near distance.
    const float w = n * random.Uniform(0.3f, 1.0f), h = n * random.Uniform(0.3f, 1.0f);
    c.frustum.Build(ViewMatrix(q, eye), eye, n, f, w, h);
    V_Vector r, fw, u;
    q.GetAxes(r, fw, u);
    c.exact = {D3(eye), D3(r), D3(fw), D3(u), n, f, w, h};
    return c;
}

V_Vector Around(MathTest::Random& random, const Camera& c)
{
    const BruteForce::Frustum& e = c.exact;
    // Depth runs from 2 behind the eye to 3 past the far plane, so points fall beyond both ends as
    // well as between them.
    const double s = random.Uniform(-2.0f, static_cast<float>(e.f) + 3.0f);
    const D3 p = e.eye + e.forward * s + e.right * random.Uniform(-8.0f, 8.0f) + e.up * random.Uniform(-8.0f, 8.0f);
    return V_Vector(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}
} // namespace

TEST(V_Frustum, SphereTestsMatchBruteForce)
{
    MathTest::Random random(17);
    int decided[2] = {0, 0};
    for (int i = 0; i < 3000; ++i)
    {
        const Camera c = RandomCamera(random);
        const V_Vector centre = Around(random, c);
        const float radius = random.Uniform(-0.5f, 3.0f);
        bool grazing = false, outside = false, inside = true;
        for (double d : c.exact.PlaneDistances(D3(centre)))
        {
            // Distances are positive outside a plane. Within 1e-3 of touching, float rounding
            // could tip the answer either way, so such spheres are skipped.
            grazing = grazing || std::fabs(d - radius) < 1e-3 || std::fabs(d + radius) < 1e-3;
            outside = outside || d > radius;
            inside = inside && d <= -radius;
        }
        if (grazing)
            continue;
        // A negative radius must be rejected even when the centre is well inside.
        const bool expected = radius >= 0.0f && !outside;
        ++decided[expected];
        EXPECT_EQ(c.frustum.IntersectsSphere(centre, radius), expected) << i;
        // Starts as true so that a missed sphere passes only if TestSphere clears the flag.
        bool fullyInside = true;
        EXPECT_EQ(c.frustum.TestSphere(centre, radius, fullyInside), expected) << i;
        EXPECT_EQ(fullyInside, expected && inside) << i;
        if (radius >= 0.0f)
        {
            const bool point = c.exact.Contains(D3(centre), 0.0);
            // A positive margin demands depth inside and a negative one allows slack outside, so
            // this keeps only points clearly in or clearly out.
            if (c.exact.Contains(D3(centre), 1e-3) || !c.exact.Contains(D3(centre), -1e-3))
            {
                EXPECT_EQ(c.frustum.ContainsPoint(centre), point) << i;
            }
        }
    }
    // Guards against a run that passes because nearly all spheres were skipped or fell on one
    // side.
    EXPECT_GT(decided[0], 300);
    EXPECT_GT(decided[1], 300);
}

TEST(V_Frustum, BoxTestsMatchBruteForce)
{
    MathTest::Random random(19);
    int tally[3] = {0, 0, 0};
    const int total = 400;
    for (int i = 0; i < total; ++i)
    {
        const Camera c = RandomCamera(random);
        V_BBox box;
        box.Set(Around(random, c),
                V_Vector(random.Uniform(0.2f, 3.0f), random.Uniform(0.2f, 3.0f), random.Uniform(0.2f, 3.0f)));
        box.SetRotation(random.Rotation());
        const BruteForce::Box exact(box);

        Answer expected = Answer::Undecided;
        // A sample of one shape lying inside the other proves overlap. Both directions are tried,
        // because a small shape can slip between the larger one's samples.
        for (const D3& p : exact.Samples(8))
        {
            if (c.exact.Contains(p, 1e-3))
            {
                expected = Answer::Overlap;
                break;
            }
        }
        if (expected == Answer::Undecided)
        {
            for (const D3& p : c.exact.Samples(10))
            {
                if (exact.Contains(p, 1e-3))
                {
                    expected = Answer::Overlap;
                    break;
                }
            }
        }
        // Finding no shared sample doesn't prove a gap, so separation needs its own positive lower
        // bound; otherwise the case stays undecided.
        if (expected == Answer::Undecided &&
            BruteForce::SeparationLowerBound(exact.Corners(), c.exact.Corners(), 1000) > 1e-3)
            expected = Answer::Separate;
        // The enum values are used as indices, so they must stay within 0 to 2.
        ++tally[static_cast<int>(expected)];
        if (expected == Answer::Undecided)
            continue;
        EXPECT_EQ(c.frustum.IntersectsBBox(box), expected == Answer::Overlap) << i << " " << BruteForce::Name(expected);
    }
    EXPECT_GT(tally[0], total / 10);
    EXPECT_GT(tally[1], total / 10);
    EXPECT_LT(tally[2], total / 5);
}

TEST(V_Frustum, BuildCases)
{
    const V_Quat q(0, 0, 1, 0.4f);
    const V_Vector eye(1, 2, 3);
    const V_Matrix view = ViewMatrix(q, eye);
    V_Frustum frustum, swapped;
    frustum.Build(view, eye, 1.0f, 10.0f, 0.5f, 0.4f);
    // Near and far are passed in reverse and must still give the same six-sided volume, plane by
    // plane.
    swapped.Build(view, eye, 10.0f, 1.0f, 0.5f, 0.4f);
    for (int i = 0; i < V_FRUSTUM_PLANE_TOTAL; ++i)
    {
        V_Plane a, b;
        frustum.GetPlane(i, a);
        swapped.GetPlane(i, b);
        EXPECT_TRUE(a == b) << i;
    }

    V_Vector forward;
    q.GetForwardVector(forward);
    EXPECT_TRUE(Near(frustum.m_Rays[4], forward, 1e-5f));
    V_Plane nearPlane;
    frustum.GetPlane(V_FRUSTUM_PLANE_NEAR, nearPlane);
    // With near at 1, eye + forward lies on the plane, and the eye is 1 outside it on the positive
    // side.
    EXPECT_NEAR(nearPlane.GetDistance(eye + forward), 0.0f, 1e-5f);
    EXPECT_NEAR(nearPlane.GetDistance(eye), 1.0f, 1e-5f);
    // A point on a plane is not contained.
    V_Frustum straight;
    straight.Build(ViewMatrix(V_Quat(), V_Vector()), V_Vector(), 1.0f, 10.0f, 1.0f, 0.4f);
    // The half width equals the near distance, so at depth 2 the left edge is at x = -2.
    EXPECT_EQ(straight.m_Planes[V_FRUSTUM_PLANE_LEFT].GetDistance(V_Vector(-2, 2, 0)), 0.0f);
    EXPECT_FALSE(straight.ContainsPoint(V_Vector(-2, 2, 0)));
    EXPECT_TRUE(straight.ContainsPoint(V_Vector(-1.99f, 2, 0)));
    // Far is ten times near, so a far corner is ten times as far from the eye along the same ray.
    EXPECT_TRUE(Near(frustum.m_Corners[1] - eye, (frustum.m_Corners[0] - eye) * 10.0f, 1e-4f));

    // Nearer than the near distance is rejected; a box around everything intersects.
    V_BBox box;
    box.Set(eye + forward * 0.5f, V_Vector(0.2f, 0.2f, 0.2f));
    box.SetRotation(q);
    EXPECT_FALSE(frustum.IntersectsBBox(box));
    box.Set(eye, V_Vector(100, 100, 100));
    EXPECT_TRUE(frustum.IntersectsBBox(box));
    EXPECT_TRUE(frustum.IntersectsAABBox(V_AABBox(V_Vector(100, 100, 100), eye)));
    // Depth 5 lies between near 1 and far 10, so only the negative radius can cause the rejection.
    EXPECT_FALSE(frustum.IntersectsSphere(eye + forward * 5.0f, -1.0f));
    bool inside = true;
    EXPECT_FALSE(frustum.TestSphere(eye + forward * 5.0f, -1.0f, inside));
    EXPECT_FALSE(inside);

    // The expectation has to be set before the call that triggers it; index 6 is past the last
    // plane.
    VorneTest::ExpectAssertion(u"planeIndex > V_FRUSTUM_PLANE_INVALID && planeIndex < V_FRUSTUM_PLANE_TOTAL");
    V_Plane unused;
    frustum.GetPlane(6, unused);
}

TEST(V_Frustum, RectangleBuildsCoverTheSelection)
{
    const V_Quat q(0, 0, 1, 0.0f);
    const V_Vector eye(0, 0, 0);
    const V_Matrix view = ViewMatrix(q, eye);
    V_Frustum whole, rect, thin;
    whole.Build(view, eye, 1.0f, 100.0f, 1.0f, 0.75f);
    rect.BuildFromRect(view, 0, 0, 400, 300, 800, 600, eye, 1.0f, 100.0f, 1.0f, 0.75f);
    // The upper-left quarter of the screen: left and up of the centre.
    EXPECT_TRUE(rect.ContainsPoint(V_Vector(-5, 10, 3)));
    EXPECT_FALSE(rect.ContainsPoint(V_Vector(5, 10, 3)));
    EXPECT_FALSE(rect.ContainsPoint(V_Vector(-5, 10, -3)));
    EXPECT_TRUE(whole.ContainsPoint(V_Vector(5, 10, -3)));
    // The rectangle takes half of each screen dimension: 400/800 of 1.0 and 300/600 of 0.75.
    EXPECT_NEAR(rect.m_HalfWidth, 0.5f, 1e-6f);
    EXPECT_NEAR(rect.m_HalfHeight, 0.375f, 1e-6f);

    // A rectangle without width still builds a thin volume.
    thin.BuildFromRect(view, 400, 100, 400, 200, 800, 600, eye, 1.0f, 100.0f, 1.0f, 0.75f);
    // Rows 100 to 200 cover z from 2.5 to 5 at depth 10, so z = 4 fits and only x decides. One
    // pixel there is 0.025 wide, so 0.02 is a sub-pixel offset from the centre column.
    EXPECT_TRUE(thin.ContainsPoint(V_Vector(0.02f, 10, 4)));
    EXPECT_FALSE(thin.ContainsPoint(V_Vector(1.0f, 10, 4)));

    // Only the screen width is zero in the call below; the height stays valid.
    VorneTest::ExpectAssertion(u"screenWidth");
    thin.BuildFromRect(view, 0, 0, 1, 1, 0, 600, eye, 1.0f, 100.0f, 1.0f, 0.75f);
}
