/*
 * Checks the terrain's vertical line, segment, ray and sphere queries against hand-computed hit
 * points and normals. One table drives them: each row names a query kind and a ground, and the
 * loop picks the matching terrain, runs the query and compares the outcome. A miss must leave the
 * hit point unwritten, and a hit must also agree with the terrain's own height query. The grounds
 * are built afresh for each test and only queried afterwards.
 */
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"

#include <gtest/gtest.h>

#include <cmath>

using TerrainTest::MakeGrid;
using TerrainTest::Near;

namespace
{
enum class Kind
{
    Vertical,
    Segment,
    Ray,
    Sphere
};
enum class Ground
{
    Flat5,
    Flat0,
    Slope
};

// 8 × 8 tiles of 1 unit from (10, 20): flat at 5 and at 0, and a slope rising 1 per unit along x from 0.
class V_TerrainIntersection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MakeGrid(m_Flat5, 8, 8, 1.0f, V_Vector(10, 20, 5)));
        ASSERT_TRUE(MakeGrid(m_Flat0, 8, 8, 1.0f, V_Vector(10, 20, 0)));
        ASSERT_TRUE(MakeGrid(m_Slope, 8, 8, 1.0f, V_Vector(10, 20, 0)));
        // Eight tiles need nine vertices per side, hence the inclusive bounds. Column c lies at x
        // = 10 + c with height c, so the surface is z = x − 10, the plane the slope rows are
        // worked out from.
        for (uint32_t row = 0; row <= 8; ++row)
            for (uint32_t column = 0; column <= 8; ++column)
                m_Slope.SetVertexHeight(column, row, static_cast<float>(column));
        m_Slope.RebuildSurface();
    }
    const V_Terrain& Get(Ground ground) const
    {
        return ground == Ground::Flat5 ? m_Flat5 : ground == Ground::Flat0 ? m_Flat0 : m_Slope;
    }
    V_Terrain m_Flat5, m_Flat0, m_Slope;
};

// One row of the table. The meaning of a and b depends on the kind, and fields a kind does not use
// are left zero or empty.
struct Case
{
    const char* name;
    Kind kind;
    Ground ground;
    V_Vector a;   // start, ray origin or sphere centre
    V_Vector b;   // end or ray direction
    float radius; // spheres
    bool hit;
    // Compared for hits only, so rows that expect a miss leave this and the normal empty.
    V_Vector point;
    V_Vector normal;
};

const float R2 = 1.0f / std::sqrt(2.0f);
const V_Vector UP(0, 0, 1);
// The plane z = x − 10 has the upward normal (−1, 0, 1), scaled here to unit length.
const V_Vector SLOPE_NORMAL(-R2, 0, R2);
// The diagonal segment meets z = x − 10 at t = 8.8 / 19.5.
const float T = 8.8f / 19.5f;
// On this segment z = 10 − 14t and the ground is 1.2 + 5.5t; they are equal at t ≈ 0.451, near
// (13.68, 23.92, 3.68). The reversed segment must give the same point.
const V_Vector CROSSING(11.2f + 5.5f * T, 21.3f + 5.8f * T, 10.0f - 14.0f * T);

// The grid covers x 10 to 18 and y 20 to 28, and its far edge counts as ground: x = 18 hits,
// 18.001 misses. Rays have a limited reach, so ground 500 units away is hit and ground 1500 away
// is not. The angled ray drops 10 while moving 10 along x, from 2 to 12. The sphere on the slope
// reports (14, 24, 4), although the plane's nearest point to its centre is (14.25, 24, 4.25),
// because the first triangle met ends at x = 14.
const Case CASES[] = {
    {"vertical through", Kind::Vertical, Ground::Flat5, {14, 24, 1000}, {14, 24, -1000}, 0, true, {14, 24, 5}, UP},
    {"vertical upwards", Kind::Vertical, Ground::Flat5, {14.5f, 23, -3}, {14.5f, 23, 8}, 0, true, {14.5f, 23, 5}, UP},
    {"vertical above", Kind::Vertical, Ground::Flat5, {14, 24, 10}, {14, 24, 6}, 0, false, {}, {}},
    {"vertical on far edge", Kind::Vertical, Ground::Flat5, {18, 24, 9}, {18, 24, 1}, 0, true, {18, 24, 5}, UP},
    {"vertical past far edge", Kind::Vertical, Ground::Flat5, {18.001f, 24, 9}, {18.001f, 24, 1}, 0, false, {}, {}},
    {"vertical before origin", Kind::Vertical, Ground::Flat5, {9.5f, 24, 9}, {9.5f, 24, 1}, 0, false, {}, {}},
    {"segment below the ground", Kind::Segment, Ground::Flat5, {11, 22.5f, 2}, {17, 22.5f, 2}, 0, false, {}, {}},
    {"segment down through a slope",
     Kind::Segment,
     Ground::Slope,
     {11.2f, 21.3f, 10},
     {16.7f, 27.1f, -4},
     0,
     true,
     CROSSING,
     SLOPE_NORMAL},
    {"segment up through a slope",
     Kind::Segment,
     Ground::Slope,
     {16.7f, 27.1f, -4},
     {11.2f, 21.3f, 10},
     0,
     true,
     CROSSING,
     SLOPE_NORMAL},
    {"segment mostly along y",
     Kind::Segment,
     Ground::Slope,
     {13.5f, 27.5f, 6},
     {13.5f, 21.5f, 0},
     0,
     true,
     {13.5f, 25, 3.5f},
     SLOPE_NORMAL},
    {"segment from outside the grid",
     Kind::Segment,
     Ground::Flat5,
     {0, 24, 16},
     {30, 24, -14},
     0,
     true,
     {11, 24, 5},
     UP},
    {"segment beside the grid", Kind::Segment, Ground::Flat5, {0, 10, 15}, {30, 10, -15}, 0, false, {}, {}},
    {"vertical segment walk",
     Kind::Segment,
     Ground::Flat0,
     {12.25f, 23.5f, 4},
     {12.25f, 23.5f, -4},
     0,
     true,
     {12.25f, 23.5f, 0},
     UP},
    {"ray from above", Kind::Ray, Ground::Flat5, {14, 24, 505}, {0, 0, -1}, 0, true, {14, 24, 5}, UP},
    {"ray that ends short", Kind::Ray, Ground::Flat5, {14, 24, 1505}, {0, 0, -1}, 0, false, {}, {}},
    {"ray at an angle", Kind::Ray, Ground::Flat5, {2, 24, 15}, {R2, 0, -R2}, 0, true, {12, 24, 5}, UP},
    {"ray away from the ground", Kind::Ray, Ground::Flat5, {14, 24, 6}, {0, 0, 1}, 0, false, {}, {}},
    // The first triangle met, row by row from the sphere's lowest tile, answers: not the nearest.
    {"sphere resting on the ground", Kind::Sphere, Ground::Flat0, {14.3f, 24.6f, 0.5f}, {}, 1, true, {14, 24, 0}, UP},
    {"sphere within one tile",
     Kind::Sphere,
     Ground::Flat0,
     {14.5f, 24.3f, 0.2f},
     {},
     0.25f,
     true,
     {14.5f, 24.3f, 0},
     UP},
    {"sphere just clear", Kind::Sphere, Ground::Flat0, {14.5f, 24.5f, 1.5f}, {}, 1, false, {}, {}},
    {"sphere touching the far edge", Kind::Sphere, Ground::Flat0, {18.5f, 24, 0}, {}, 1, true, {18, 24, 0}, UP},
    {"sphere beyond the far edge", Kind::Sphere, Ground::Flat0, {30, 24, 0}, {}, 1, false, {}, {}},
    {"sphere before the origin", Kind::Sphere, Ground::Flat0, {5, 24, 0}, {}, 1, false, {}, {}},
    {"sphere on a slope", Kind::Sphere, Ground::Slope, {14, 24, 4.5f}, {}, 1, true, {14, 24, 4}, SLOPE_NORMAL},
};
} // namespace

TEST_F(V_TerrainIntersection, CaseTable)
{
    for (const Case& k : CASES)
    {
        const V_Terrain& terrain = Get(k.ground);
        // No row expects this point, so any write to the hit point on a miss is noticed.
        const V_Vector untouched(-7, -7, -7);
        V_Vector hit = untouched, normal = untouched;
        bool result = false;
        switch (k.kind)
        {
        case Kind::Vertical:
            result = terrain.IntersectVerticalLine(V_Segment(k.a, k.b), hit, &normal);
            break;
        case Kind::Segment:
            result = terrain.IntersectLine(V_Segment(k.a, k.b), hit, &normal);
            break;
        case Kind::Ray:
            // Here b is a direction, whereas the two segment kinds pass it as an end point.
            result = terrain.IntersectRay(k.a, k.b, hit, &normal);
            break;
        case Kind::Sphere:
            result = terrain.IntersectSphere(k.a, k.radius, hit, &normal);
            break;
        }
        // A wrong verdict stops the whole table, since the checks that follow depend on it; the
        // later mismatches only mark their row and go on.
        ASSERT_EQ(result, k.hit) << k.name;
        if (!k.hit)
        {
            EXPECT_EQ(hit, untouched) << k.name;
            continue;
        }
        EXPECT_TRUE(Near(hit, k.point, 1e-4f)) << k.name;
        EXPECT_TRUE(Near(normal, k.normal, 1e-5f)) << k.name;
        // Every hit lies on the surface the height query gives.
        EXPECT_NEAR(terrain.GetHeightAt(hit.x, hit.y), hit.z, 1e-4f) << k.name;
    }
}

TEST_F(V_TerrainIntersection, NormalIsOptional)
{
    V_Vector hit;
    // The segment falls from 9 to 1, so it crosses the ground at 5 halfway along, at (13.5, 23.5).
    EXPECT_TRUE(m_Flat5.IntersectLine(V_Segment(V_Vector(11, 21, 9), V_Vector(16, 26, 1)), hit));
    EXPECT_TRUE(m_Flat5.IntersectVerticalLine(V_Segment(V_Vector(11, 21, 9), V_Vector(11, 21, 1)), hit));
    // The centre lies on the ground itself, so the sphere overlaps it whatever its radius.
    EXPECT_TRUE(m_Flat0.IntersectSphere(V_Vector(11, 21, 0), 0.5f, hit));
}
