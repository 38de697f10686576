/*
 * Checks the sphere tables of each resolution for size, unit radius, distinct vertices, outward
 * winding and the place of the poles. It then checks the order of subdivision, a repeated Init,
 * and what an empty or out-of-range resolution returns.
 */
#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/rut/V_SphereGeometry.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>
#include <tuple>

TEST(V_SphereGeometry, EveryResolutionIsAClosedUnitSphere)
{
    V_SphereGeometry::Init();
    // Resolution 1 is an icosahedron with 12 vertices and 20 triangles. Each further step adds a
    // vertex per edge and splits each triangle into four: 12 + 30 = 42 vertices and 60 * 4 = 240
    // indices. Resolution 0 is empty.
    const uint32_t vertices[] = {0, 12, 42, 162, 642};
    const uint32_t indices[] = {0, 60, 240, 960, 3840};
    for (V_SPHERE_RESOLUTION r = 1; r < V_SPHERE_RESOLUTION_TOTAL; ++r)
    {
        ASSERT_EQ(V_SphereGeometry::GetNumVertices(r), vertices[r]);
        ASSERT_EQ(V_SphereGeometry::GetNumIndices(r), indices[r]);
        const V_Vector* v = V_SphereGeometry::GetVertices(r);
        const uint16_t* i = V_SphereGeometry::GetIndices(r);
        std::set<std::tuple<float, float, float>> distinct;
        for (uint32_t k = 0; k < vertices[r]; ++k)
        {
            EXPECT_NEAR(v[k].Magnitude(), 1.0f, 1e-5f) << r << ":" << k;
            distinct.insert({v[k].x, v[k].y, v[k].z});
        }
        // A midpoint stored once for each of the two triangles that share its edge would make the
        // set smaller than the table.
        EXPECT_EQ(distinct.size(), vertices[r]);
        // Every triangle faces outwards: counter-clockwise seen from outside.
        for (uint32_t t = 0; t < indices[r]; t += 3)
        {
            ASSERT_LT(i[t + 2], vertices[r]);
            V_Vector e1 = v[i[t + 1]] - v[i[t]];
            V_Vector e2 = v[i[t + 2]] - v[i[t]];
            V_Vector n;
            n.Cross(e1, e2);
            // The sphere is centred on the origin, so a corner's position is also its outward
            // direction.
            EXPECT_GT(n.Dot(v[i[t]]), 0.0f) << r << " triangle " << t / 3;
        }
        // The poles, within the precision of the engine's normalisation.
        EXPECT_NEAR(v[0].z, 1.0f, 1e-5f);
        EXPECT_NEAR(V_SphereGeometry::GetVs(r)[0], 0.0f, 1e-5f);
        EXPECT_NEAR(V_SphereGeometry::GetUs(r)[0], 0.25f, 1e-6f);
        EXPECT_NEAR(v[11].z, -1.0f, 1e-5f);
        EXPECT_NEAR(V_SphereGeometry::GetVs(r)[11], 1.0f, 1e-5f);
    }
    // The first new vertex of resolution 2 is the normalised midpoint of vertices 0 and 1.
    const V_Vector* base = V_SphereGeometry::GetVertices(1);
    V_Vector middle = (base[0] + base[1]) * 0.5f;
    middle.Normalize();
    const V_Vector& first = V_SphereGeometry::GetVertices(2)[12];
    EXPECT_EQ(std::make_tuple(first.x, first.y, first.z), std::make_tuple(middle.x, middle.y, middle.z));

    const float before = V_SphereGeometry::GetUs(4)[100];
    V_SphereGeometry::Init();
    EXPECT_EQ(V_SphereGeometry::GetUs(4)[100], before);

    EXPECT_EQ(V_SphereGeometry::GetVertices(0), nullptr);
    // The assertion is announced before the call that raises it. Resolution 5 is the first one
    // past the end; 0 is in range and gives null without an assertion.
    VorneTest::ExpectAssertion(u"resolution < V_SPHERE_RESOLUTION_TOTAL");
    EXPECT_EQ(V_SphereGeometry::GetNumIndices(5), 0u);
}
