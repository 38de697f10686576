/*
 * Checks box queries in two ways: random boxes compared with a slower reference, and fixed
 * examples whose answers can be worked out by hand. Each random test draws its shapes, lets the
 * reference answer overlap, separate or undecided, and compares only the decided cases, because
 * close to a surface float rounding may tip the result either way. A tally closes each of these
 * tests by asking for enough cases of both answers. The fixed examples cover contact, rotation,
 * flat boxes, transforms and the stored record.
 */
#include "BruteForce.h"
#include "MathTestHelpers.h"

#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Matrix.h"

#include <gtest/gtest.h>

using BruteForce::Answer;
using MathTest::Near;

namespace
{
// Half sizes start at 0.2, so no random box is flat; a flat one appears among the fixed examples.
V_BBox RandomBox(MathTest::Random& random, float spread = 3.0f)
{
    V_BBox box;
    box.Set(random.Vector(spread),
            V_Vector(random.Uniform(0.2f, 2.0f), random.Uniform(0.2f, 2.0f), random.Uniform(0.2f, 2.0f)));
    box.SetRotation(random.Rotation());
    return box;
}

// Draws again while the length is below 0.1 (0.01 squared), since normalising a vector close to
// zero would divide by almost nothing.
V_Vector RandomUnit(MathTest::Random& random)
{
    V_Vector v;
    do
        v = random.Vector(1.0f);
    while (v.MagnitudeSquared() < 0.01f);
    v.Normalize();
    return v;
}

// Counts the answers of a random comparison, so that a reference that decides nothing fails the test.
struct Tally
{
    int overlap = 0, separate = 0, undecided = 0;
    // The conditional yields the counter itself, not a copy, so the increment lands on the chosen
    // one.
    void Add(Answer a) { (a == Answer::Overlap ? overlap : a == Answer::Separate ? separate : undecided)++; }
    void ExpectMostlyDecided(int total) const
    {
        // With a total of 2000 this asks for more than 200 overlaps, more than 200 separations and
        // fewer than 400 undecided cases.
        EXPECT_GT(overlap, total / 10);
        EXPECT_GT(separate, total / 10);
        EXPECT_LT(undecided, total / 5);
    }
};
} // namespace

TEST(V_BBox, PointTestsMatchBruteForce)
{
    MathTest::Random random(7);
    Tally tally;
    const int total = 2000;
    for (int i = 0; i < total; ++i)
    {
        const V_BBox box = RandomBox(random);
        const BruteForce::Box exact(box);
        const V_Vector p = box.m_Centre + random.Vector(1.8f);
        const BruteForce::D3 q(p);
        // A positive margin shrinks the reference box and a negative one grows it. A point inside
        // the shrunk box is in, a point outside the grown box is out, and one within about 1e-4 of
        // the surface stays undecided.
        const Answer expected = exact.Contains(q, 1e-4)     ? Answer::Overlap
                                : !exact.Contains(q, -1e-4) ? Answer::Separate
                                                            : Answer::Undecided;
        tally.Add(expected);
        if (expected == Answer::Undecided)
            continue;
        const bool want = expected == Answer::Overlap;
        EXPECT_EQ(box.ContainsPoint(p), want) << i;
        // The SSE switch is static, so its state is saved here and put back once both settings
        // have been tried. The check in between is an EXPECT, which carries on after a failure, so
        // the restore is still reached.
        const bool sse = V_Vector::IsSSEEnabled();
        for (bool on : {false, true})
        {
            on ? V_Vector::EnableSSE() : V_Vector::DisableSSE();
            EXPECT_EQ(box.ContainsPoint(p, true), want) << i << " " << on;
        }
        sse ? V_Vector::EnableSSE() : V_Vector::DisableSSE();
        V_Vector nearest;
        EXPECT_EQ(box.ContainsPoint(p, nearest), want) << i;
        if (want)
        {
            // Being outside the box shrunk by 1e-3 but inside the box grown by 1e-3 leaves only a
            // thin shell around the surface.
            EXPECT_FALSE(exact.Contains(BruteForce::D3(nearest), 1e-3)) << "the nearest point lies on the surface";
            EXPECT_TRUE(exact.Contains(BruteForce::D3(nearest), -1e-3));
        }
    }
    tally.ExpectMostlyDecided(total);
}

TEST(V_BBox, RayTestsMatchBruteForce)
{
    MathTest::Random random(11);
    Tally tally;
    const int total = 600;
    for (int i = 0; i < total; ++i)
    {
        const V_BBox box = RandomBox(random);
        const BruteForce::Box exact(box);
        const V_Vector origin = random.Vector(8.0f);
        // Aimed roughly at the box, so that hits and misses both occur often.
        V_Vector direction = box.m_Centre + random.Vector(2.5f) - origin;
        // A target less than 0.01 from the origin gives no usable direction, so a random one
        // replaces it before normalising.
        if (direction.MagnitudeSquared() < 1e-4f)
            direction = RandomUnit(random);
        direction.Normalize();
        const BruteForce::D3 o(origin), d(direction);

        Answer expected = Answer::Undecided;
        // The direction has unit length, so t is a distance along the ray, and tc is where the
        // ray's line passes closest to the box centre.
        const double tc = (exact.centre - o).Dot(d);
        // Half the box diagonal. The box fits in a sphere of this radius, so a hit can only lie
        // between tc - reach and tc + reach.
        const double reach =
            std::sqrt(exact.half[0] * exact.half[0] + exact.half[1] * exact.half[1] + exact.half[2] * exact.half[2]);
        for (int k = 0; k <= 6000 && expected == Answer::Undecided; ++k)
        {
            // With tc 5 and reach 2 the samples run from 3 to 7 in steps of 4/6000, about 0.0007.
            // Starting no lower than 0 keeps points behind the origin from counting as hits.
            const double t = std::max(0.0, tc - reach) + (2.0 * reach) * k / 6000.0;
            if (exact.Contains(o + d * t, 1e-3))
                expected = Answer::Overlap;
        }
        // Samples that all miss prove nothing, as a ray may clip a corner between two of them. A
        // miss needs a gap of more than 1e-3 between the box and the first 100 units of the ray.
        if (expected == Answer::Undecided &&
            BruteForce::SeparationLowerBound(exact.Corners(), {o, o + d * 100.0}) > 1e-3)
            expected = Answer::Separate;
        tally.Add(expected);
        if (expected == Answer::Undecided)
            continue;

        V_Vector hit;
        const bool got = box.IntersectsRay(origin, direction, hit);
        EXPECT_EQ(got, expected == Answer::Overlap) << i << " " << BruteForce::Name(expected);
        if (got)
        {
            EXPECT_TRUE(exact.Contains(BruteForce::D3(hit), -1e-3)) << i;
            EXPECT_GE((BruteForce::D3(hit) - o).Dot(d), -1e-4) << i;
        }
    }
    tally.ExpectMostlyDecided(total);
}

TEST(V_BBox, BoxTestsMatchBruteForce)
{
    MathTest::Random random(13);
    Tally tally;
    const int total = 400;
    for (int i = 0; i < total; ++i)
    {
        const V_BBox a = RandomBox(random, 2.5f), b = RandomBox(random, 2.5f);
        const BruteForce::Box ea(a), eb(b);
        Answer expected = Answer::Undecided;
        // Samples of each box are tried in the other, because a small box inside a large one can
        // lie between the large one's samples.
        for (const auto& [from, to] : {std::pair{&ea, &eb}, std::pair{&eb, &ea}})
        {
            for (const BruteForce::D3& p : from->Samples(8))
            {
                if (expected == Answer::Undecided && to->Contains(p, 1e-3))
                    expected = Answer::Overlap;
            }
        }
        if (expected == Answer::Undecided && BruteForce::SeparationLowerBound(ea.Corners(), eb.Corners()) > 1e-3)
            expected = Answer::Separate;
        tally.Add(expected);
        if (expected == Answer::Undecided)
            continue;
        EXPECT_EQ(a.IntersectsBBox(b), expected == Answer::Overlap) << i << " " << BruteForce::Name(expected);
        EXPECT_EQ(b.IntersectsBBox(a), expected == Answer::Overlap) << i;
    }
    tally.ExpectMostlyDecided(total);
}

TEST(V_BBox, PartExamples)
{
    // The box spans 0 to 2 in x, 1 to 3 in y and 1 to 5 in z; the expected values below follow
    // from these faces.
    V_BBox box;
    box.Set(V_Vector(1, 2, 3), V_Vector(1, 1, 2));

    // A point on a face is contained and is its own nearest surface point.
    V_Vector nearest;
    EXPECT_TRUE(box.ContainsPoint(V_Vector(2, 2, 3), nearest));
    EXPECT_TRUE(Near(nearest, V_Vector(2, 2, 3), 1e-6f));
    // Equally near an x face and a y face: the x face wins.
    EXPECT_TRUE(box.ContainsPoint(V_Vector(1.5f, 2.5f, 3), nearest));
    // The point is 0.5 away from both x = 2 and y = 3, and only its x has moved.
    EXPECT_TRUE(Near(nearest, V_Vector(2, 2.5f, 3), 1e-6f));

    // A ray from inside reports its exit; one pointing away from a box behind it misses.
    V_Vector hit;
    EXPECT_TRUE(box.IntersectsRay(V_Vector(1, 2, 3), V_Vector(1, 0, 0), hit));
    EXPECT_TRUE(Near(hit, V_Vector(2, 2, 3), 1e-6f));
    EXPECT_FALSE(box.IntersectsRay(V_Vector(5, 2, 3), V_Vector(1, 0, 0), hit));
    EXPECT_TRUE(box.IntersectsRay(V_Vector(5, 2, 3), V_Vector(-1, 0, 0), hit));
    EXPECT_TRUE(Near(hit, V_Vector(2, 2, 3), 1e-6f));
    // Parallel to a face: outside the slab misses, inside it the other axes decide.
    EXPECT_FALSE(box.IntersectsRay(V_Vector(5, 3.5f, 3), V_Vector(-1, 0, 0), hit));
    EXPECT_TRUE(box.IntersectsRay(V_Vector(5, 2.5f, 3), V_Vector(-1, 0, 0), hit));

    // Both ends inside: the segment intersects even though the ray's exit lies beyond its end.
    EXPECT_TRUE(box.IntersectsSegment(V_Vector(0.5f, 2, 3), V_Vector(1.5f, 2, 3)));
    EXPECT_FALSE(box.IntersectsSegment(V_Vector(3, 2, 3), V_Vector(4, 2, 3)));
    EXPECT_TRUE(box.IntersectsSegment(V_Vector(3, 2, 3), V_Vector(0, 2, 3), hit));
    EXPECT_TRUE(box.IntersectsSegment(V_Segment(V_Vector(3, 2, 3), V_Vector(0, 2, 3))));
    EXPECT_FALSE(box.IntersectsSegment(V_Segment(V_Vector(3, 2, 3), V_Vector(4, 2, 3))));

    // Face to face contact intersects.
    V_BBox touching;
    // Spans 2 to 4 in x and so shares the face x = 2 with the box; moving the centre to 3.01 opens
    // a gap of 0.01.
    touching.Set(V_Vector(3, 2, 3), V_Vector(1, 1, 1));
    EXPECT_TRUE(box.IntersectsBBox(touching));
    touching.SetCenter(V_Vector(3.01f, 2, 3));
    EXPECT_FALSE(box.IntersectsBBox(touching));

    // The footprint needs some extent; a rotated box keeps its unrotated min and max.
    V_BBox flat;
    // A box without any size set contains nothing, not even its own centre; one extent of zero is
    // still accepted.
    EXPECT_FALSE(flat.ContainsPoint2D(0, 0, 0.0f));
    flat.SetHalfDims(V_Vector(0, 1, 1));
    EXPECT_TRUE(flat.ContainsPoint2D(0, 0.5f, 0.001f));
    V_BBox turned = box;
    turned.SetRotation(V_Quat(0, 0, 1, 0.7f));
    V_Vector min, max;
    turned.GetMinMax(min, max);
    // Centre minus and plus half sizes, compared with zero tolerance: the 0.7 rotation must leave
    // no trace in them.
    EXPECT_TRUE(Near(min, V_Vector(0, 1, 1), 0.0f));
    EXPECT_TRUE(Near(max, V_Vector(2, 3, 5), 0.0f));

    float nearDistance, farDistance;
    EXPECT_FALSE(V_RayIntersectsMinMaxBox(V_Vector(5, 0, 0), V_Vector(1, 0, 0), V_Vector(-1, -1, -1), V_Vector(1, 1, 1),
                                          nearDistance, farDistance));
    EXPECT_TRUE(V_RayIntersectsMinMaxBox(V_Vector(0, 0, 0), V_Vector(1, 0, 0), V_Vector(-1, -1, -1), V_Vector(1, 1, 1),
                                         nearDistance, farDistance));
    EXPECT_FLOAT_EQ(farDistance, 1.0f);
}

TEST(V_BBox, FootprintsSpheresTrianglesAndTransforms)
{
    V_BBox box;
    box.Set(V_Vector(0, 0, 0), V_Vector(2, 1, 1));
    box.SetRotation(V_Quat(0, 0, 1, 1.5707964f)); // long side now along y
    // The turned box reaches 1 in x and 2 in y, so of two mirrored points only the one with the
    // large y is inside.
    EXPECT_TRUE(box.ContainsPoint2D(0.5f, 1.8f, 0.001f));
    EXPECT_FALSE(box.ContainsPoint2D(1.8f, 0.5f, 0.001f));
    float hx, hy;
    EXPECT_TRUE(box.IntersectsSegment2D(-3, 1.5f, 3, 1.5f, hx, hy));
    EXPECT_NEAR(hx, -1.0f, 1e-4f);
    EXPECT_FALSE(box.IntersectsSegment2D(-3, 2.5f, 3, 2.5f, hx, hy));

    V_BBox other;
    // Spans 1.4 to 2.4 in x, clear of the box's end at 1. With its centre at 1.4 it starts at 0.9
    // and overlaps in the footprint.
    other.Set(V_Vector(1.9f, 0, 5), V_Vector(0.5f, 0.5f, 0.5f));
    EXPECT_FALSE(box.IntersectsBBox2D(other)); // x extent of the turned box is 1
    other.SetCenter(V_Vector(1.4f, 0, 5));
    EXPECT_TRUE(box.IntersectsBBox2D(other));
    EXPECT_FALSE(box.IntersectsBBox(other)); // apart in z

    float depth;
    // The sphere reaches down to y = 2, exactly the end of the box: contact counts as a hit with
    // depth 0. A miss also sets the depth to 0, so only the return value tells them apart.
    EXPECT_TRUE(box.IntersectsSphere(V_Vector(0, 3, 0), 1.0f, depth));
    EXPECT_NEAR(depth, 0.0f, 1e-4f);
    EXPECT_FALSE(box.IntersectsSphere(V_Vector(0, 3.1f, 0), 1.0f, depth));
    EXPECT_EQ(depth, 0.0f);

    EXPECT_TRUE(box.IntersectsTriangle(V_Vector(-5, 0, 0), V_Vector(5, 0.1f, 0), V_Vector(0, 0, 5)));
    // The lowest corner is at z = 3, above the box's top at z = 1.
    EXPECT_FALSE(box.IntersectsTriangle(V_Vector(-5, 0, 3), V_Vector(5, 0.1f, 3), V_Vector(0, 0, 5)));

    V_Matrix move(V_Vector(10, 0, 0), V_Quat(0, 0, 1, 1.5707964f));
    V_BBox moved = box;
    moved.Transform(move);
    EXPECT_TRUE(Near(moved.m_Centre, V_Vector(10, 0, 0), 1e-5f));
    EXPECT_TRUE(moved.ContainsPoint(V_Vector(11.9f, 0, 0))); // two quarter turns: long side along x again
}

TEST(V_BBox, RecordIs48Bytes)
{
    V_BBox box;
    box.Set(V_Vector(1, 2, 3), V_Vector(4, 5, 6));
    box.SetRotation(V_Quat(1, 0, 0, 0.5f));
    const std::vector<uint8_t> record = MathTest::Record([&](V_File& f) { return box.WriteToFile(f); });
    ASSERT_EQ(record.size(), 48u);
    V_BBox back;
    EXPECT_TRUE(MathTest::ReadRecord(record, [&](V_File& f) { return back.ReadFromFile(f); }));
    EXPECT_EQ(back.m_Centre, box.m_Centre);
    EXPECT_EQ(back.m_HalfDims, box.m_HalfDims);
    EXPECT_EQ(back.m_Rotation, box.m_Rotation);
    // One byte short of the full record must make the read fail.
    EXPECT_FALSE(MathTest::ReadRecord(std::vector<uint8_t>(record.begin(), record.begin() + 47),
                                      [&](V_File& f) { return back.ReadFromFile(f); }));
}
