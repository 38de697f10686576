/*
 * Checks a box's containment, merging, resizing, intersection tests and stored record against
 * values worked out by hand. Many checks use kUnit, which reaches from -1 to 1 on each axis, so
 * expected points can be read off its faces. Several inputs lie exactly on a face or just past it,
 * because touching counts as contact for points, boxes, spheres and segments.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_Plane.h"

#include <gtest/gtest.h>

using MathTest::Near;

namespace
{
// The constructor takes the half dimensions first and the centre second.
const V_AABBox kUnit(V_Vector(1, 1, 1), V_Vector(0, 0, 0));
}

TEST(V_AABBox, ContainmentIsInclusive)
{
    EXPECT_TRUE(kUnit.ContainsPoint(V_Vector(1, 1, 1)));
    EXPECT_TRUE(kUnit.ContainsPoint(-1, 0, 0.5f));
    EXPECT_FALSE(kUnit.ContainsPoint(1.0001f, 0, 0));
    // Spans x 0 to 1, y -0.5 to 0.5 and z -1 to 1, so it reaches three faces of kUnit and still
    // counts as inside.
    const V_AABBox inner(V_Vector(0.5f, 0.5f, 1), V_Vector(0.5f, 0, 0));
    EXPECT_TRUE(kUnit.Contains(inner));
    EXPECT_TRUE(inner.IsInside(kUnit));
    EXPECT_FALSE(inner.Contains(kUnit));
    // Centred at x = 2 the other box begins at x = 1 and just touches; at 2.01 it begins at 1.01
    // and misses.
    EXPECT_TRUE(kUnit.Intersects(V_AABBox(V_Vector(1, 1, 1), V_Vector(2, 0, 0))));
    EXPECT_FALSE(kUnit.Intersects(V_AABBox(V_Vector(1, 1, 1), V_Vector(2.01f, 0, 0))));
}

TEST(V_AABBox, MergeExpandAndScale)
{
    V_AABBox merged = kUnit;
    merged.Merge(V_AABBox(V_Vector(1, 1, 1), V_Vector(3, 0, 0)));
    // From x = -1 to x = 4.
    EXPECT_TRUE(Near(merged.m_Centre, V_Vector(1.5f, 0, 0), 0.0f));
    EXPECT_TRUE(Near(merged.m_HalfDims, V_Vector(2.5f, 1, 1), 0.0f));

    V_AABBox box(V_Vector(1, 2, 3), V_Vector(1, 1, 1));
    // Shrinking stops at zero: 1 - 5, 2 - 5 and 3 - 5 would all be negative and become 0.
    box.Expand(-5.0f);
    EXPECT_TRUE(Near(box.m_HalfDims, V_Vector(0, 0, 0), 0.0f));
    box.Set(V_Vector(1, 2, 3), V_Vector(1, 1, 1));
    // Per axis this gives 1 + 1 = 2, then 2 - 2.5 held at 0, then 3 + 0 = 3.
    box.Expand(V_Vector(1, -2.5f, 0));
    EXPECT_TRUE(Near(box.m_HalfDims, V_Vector(2, 0, 3), 0.0f));
    box.Scale(2.0f);
    EXPECT_TRUE(Near(box.m_Centre, V_Vector(2, 2, 2), 0.0f));
    // The extents come in pairs per axis and in either order: 4 and 0 give 2, 1 and 2 give 0.5, 5
    // and 5 give 0.
    box.SetHalfDimsFromExtents(4, 0, 1, 2, 5, 5);
    EXPECT_TRUE(Near(box.m_HalfDims, V_Vector(2, 0.5f, 0), 0.0f));

    VorneTest::ExpectAssertion(u"(halfDims.x >= 0.0f) && (halfDims.y >= 0.0f) && (halfDims.z >= 0.0f)");
    box.SetHalfDims(V_Vector(-1, 0, 0));
    EXPECT_EQ(box.m_HalfDims.x, -1.0f); // stored as given after Ignore
}

TEST(V_AABBox, SpheresAndPlanes)
{
    float depth = -1.0f;
    EXPECT_TRUE(kUnit.IntersectsSphere(V_Vector(2, 0, 0), 1.0f, depth));
    EXPECT_EQ(depth, 0.0f);
    // The nearest point of the box is (1, 1, 0), about 1.41 away and beyond the radius.
    EXPECT_FALSE(kUnit.IntersectsSphere(V_Vector(2, 2, 0), 1.0f, depth));
    EXPECT_TRUE(kUnit.IntersectsSphere(V_Vector(1.5f, 0, 0), 1.0f, depth));
    // The depth is the squared radius less the squared distance, 1 - 0.25, and not the length 0.5
    // by which the sphere reaches in.
    EXPECT_FLOAT_EQ(depth, 0.75f);

    struct Case
    {
        V_Vector normal;
        float height;
        int32_t expected;
    };
    // A plane touching the top face has the whole box behind it.
    for (const Case& c : {Case{{0, 0, 1}, 1.0f, -1}, Case{{0, 0, 1}, 0.999f, 0}, Case{{0, 0, 1}, 1.5f, -1},
                          Case{{0, 0, 1}, -1.5f, 1}, Case{{0, 0, -1}, 1.5f, 1}, Case{{0, 0, 1}, 0.0f, 0}})
    {
        // The result is -1 with the box wholly behind the normal, 1 with it wholly in front and 0
        // when the plane cuts it, so turning the normal round at height 1.5 changes -1 to 1.
        const V_Plane plane(c.normal, V_Vector(0, 0, c.height));
        EXPECT_EQ(kUnit.ClassifyPlane(plane), c.expected) << c.height;
    }
}

TEST(V_AABBox, Rays)
{
    V_Vector hit;
    EXPECT_TRUE(kUnit.IntersectRay(V_Vector(0.5f, 0, 0), V_Vector(1, 0, 0), hit));
    EXPECT_TRUE(Near(hit, V_Vector(0.5f, 0, 0), 0.0f)); // from inside: the origin itself
    EXPECT_TRUE(kUnit.IntersectRay(V_Vector(-5, 0.5f, 0), V_Vector(1, 0, 0), hit));
    EXPECT_TRUE(Near(hit, V_Vector(-1, 0.5f, 0), 1e-6f));
    EXPECT_FALSE(kUnit.IntersectRay(V_Vector(-5, 1.5f, 0), V_Vector(1, 0, 0), hit));
}

TEST(V_AABBox, SegmentsHitOnlyWhatLiesBetweenTheirEnds)
{
    struct Case
    {
        const char* name;
        V_Vector start, end;
        bool expected;
        V_Vector hit;
    };
    const Case cases[] = {
        {"in front, reaching the box", {-5, 0, 0}, {-0.5f, 0, 0}, true, {-1, 0, 0}},
        {"in front, crossing the box", {0, 0, 5}, {0, 0, -5}, true, {0, 0, 1}},
        {"in front, ending short", {-5, 0, 0}, {-2, 0, 0}, false, {}},
        {"box behind the start", {5, 0, 0}, {10, 0, 0}, false, {}},
        {"box behind, off axis", {3, 0.5f, 0}, {6, 2, 0}, false, {}},
        {"starting inside", {0.5f, 0, 0}, {5, 0, 0}, true, {0.5f, 0, 0}},
        {"starting on a face, leaving", {1, 0, 0}, {5, 0, 0}, true, {1, 0, 0}},
        {"parallel, outside", {-5, 2, 0}, {5, 2, 0}, false, {}},
        {"parallel, along a face", {-5, 1, 0}, {5, 1, 0}, true, {-1, 1, 0}},
        {"no length", {-5, 0, 0}, {-5, 0, 0}, false, {}},
    };
    for (const Case& c : cases)
    {
        // Far from each expected point, so a hit that is reported but not written fails below. On
        // a miss the value is not checked.
        V_Vector hit(99, 99, 99);
        EXPECT_EQ(kUnit.IntersectSegment(c.start, c.end, hit), c.expected) << c.name;
        if (c.expected)
            EXPECT_TRUE(Near(hit, c.hit, 1e-6f)) << c.name;
    }
}

TEST(V_AABBox, SurfacePointsAndTriangles)
{
    V_Vector hit;
    EXPECT_TRUE(kUnit.GetSurfacePoint(V_Vector(0, 5, 0), hit));
    EXPECT_TRUE(Near(hit, V_Vector(0, 1, 0), 1e-6f));

    EXPECT_TRUE(kUnit.IntersectTriangle(V_Vector(-3, -3, 0.5f), V_Vector(3, -3, 0.5f), V_Vector(0, 3, 0.5f)));
    EXPECT_FALSE(kUnit.IntersectTriangle(V_Vector(-3, -3, 1.5f), V_Vector(3, -3, 1.5f), V_Vector(0, 3, 1.5f)));
    // Crossing a corner region only diagonally: the edge axes separate it.
    EXPECT_FALSE(kUnit.IntersectTriangle(V_Vector(2.5f, 0, -5), V_Vector(0, 2.5f, -5), V_Vector(1.25f, 1.25f, 5)));
}

TEST(V_AABBox, RecordIs32Bytes)
{
    const V_AABBox box(V_Vector(1, 2, 3, 9), V_Vector(4, 5, 6, 7));
    // Two vectors of four floats make the 32 bytes, so the w of the half dimensions, 9, is stored
    // and must come back too.
    const std::vector<uint8_t> record = MathTest::Record([&](V_File& f) { return box.WriteToFile(f); });
    ASSERT_EQ(record.size(), 32u);
    V_AABBox back;
    EXPECT_TRUE(MathTest::ReadRecord(record, [&](V_File& f) { return back.ReadFromFile(f); }));
    EXPECT_EQ(back.m_HalfDims.w, 9.0f);
    EXPECT_EQ(back.m_Centre, box.m_Centre);
    // One byte less than a record must fail the read.
    EXPECT_FALSE(MathTest::ReadRecord(std::vector<uint8_t>(record.begin(), record.begin() + 31),
                                      [&](V_File& f) { return back.ReadFromFile(f); }));
}
