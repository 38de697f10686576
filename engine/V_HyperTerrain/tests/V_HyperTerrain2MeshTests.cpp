#include "HyperTerrainFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using HyperTerrainTest::HyperTerrainFixture;

using V_HyperTerrain2Mesh = HyperTerrainFixture;

TEST_F(V_HyperTerrain2Mesh, DepthFollowsTheEyeAndTheFrustum)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    V_HyperTerrain2* pPatch = pLayer->CreatePatch(24.0f, 24.0f, 8, 0.5f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE)->element;
    pLayer->ShowPatches();

    // From 600 units above, every node stops at the minimum depth 4: 2 × 2⁴ triangles.
    pLayer->RebuildMesh();
    EXPECT_EQ(pPatch->GetNumTriangles(), 32u);
    EXPECT_EQ(pPatch->GetFirstVertex(), 0u);
    EXPECT_EQ(pLayer->GetNumTriangles(), 32u);
    EXPECT_FALSE(pLayer->m_IsDirty);
    ASSERT_EQ(pLayer->GetDrawList().GetSize(), 1u);
    const std::vector<uint8_t> mesh = Contents(V_HyperTerrain2Manager::GetVertexBuffer());
    V_HyperTerrain2MeshVertex first;
    std::memcpy(&first, mesh.data(), sizeof(first));
    EXPECT_FLOAT_EQ(first.x, 24.0f);
    EXPECT_FLOAT_EQ(first.y, 24.0f);
    EXPECT_FLOAT_EQ(first.u0, 3.0f);
    EXPECT_FLOAT_EQ(first.v1, -0.375f);
    EXPECT_EQ(first.diffuse, 0xFFFFFFFFu);

    // Close by, nodes split further; with a scale of 0 never past the minimum.
    LookFrom(V_Vector(28.0f, 28.0f, 5.0f), V_Vector(28.0f, 28.0f, 0.0f));
    pLayer->RebuildMesh();
    EXPECT_GT(pPatch->GetNumTriangles(), 32u);
    pLayer->m_LODScale = 0.0f;
    pLayer->RebuildMesh();
    EXPECT_LE(pPatch->GetNumTriangles(), 32u);

    // Looking away: nothing in view, nothing written.
    LookFrom(V_Vector(28.0f, 28.0f, 5.0f), V_Vector(28.0f, 28.0f, 50.0f));
    pPatch->Tessellate();
    EXPECT_EQ(pPatch->GetNumTriangles(), 0u);
}

TEST_F(V_HyperTerrain2Mesh, ARebuildStopsAtTheSharedBufferEnd)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    for (float x : {0.0f, 8.0f, 16.0f})
        for (float y : {0.0f, 8.0f, 16.0f})
            ASSERT_TRUE(pLayer->CreatePatch(x, y, 46, 0.5f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    pLayer->m_LODScale = 1.0e6f; // every node down to the maximum depth 15: 65,536 triangles a patch
    LookFrom(V_Vector(32.0f, 32.0f, 60.0f), V_Vector(32.0f, 32.0f, 0.0f));
    pLayer->RebuildMesh();
    EXPECT_EQ(pLayer->GetNumTriangles(), V_HYPER_TERRAIN_BUFFER_VERTICES / 3);
    EXPECT_TRUE(pLayer->m_IsDirty);
}

// A node between the minimum and the maximum depth splits while the eye is nearer its hypotenuse midpoint than its
// depth's split distance times the square root of the layer's LOD scale, and stays whole from that distance on. Size
// 8 patches split down from depth 4 to 10, with distances from 118.33 down to 35.
TEST_F(V_HyperTerrain2Mesh, NodesSplitExactlyInsideTheirDepthsSplitDistance)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    V_HyperTerrain2* pPatch = pLayer->CreatePatch(24.0f, 24.0f, 8, 0.5f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE)->element;
    pLayer->ShowPatches();
    ASSERT_EQ(pPatch->GetMinDepth(), 4u);
    ASSERT_EQ(pPatch->GetMaxDepth(), 10u);
    const float distances[] = {118.33333f, 101.66667f, 85.0f, 68.33333f, 51.66667f, 35.0f};
    for (uint32_t depth = 4; depth < 10; ++depth)
        EXPECT_NEAR(pPatch->GetSplitDistances()[depth], distances[depth - 4], 1e-3f) << depth;

    // The midpoint of the depth-4 node on the patch's diagonal, reached through the first child at every depth.
    V_Vector a(24.0f, 24.0f, 0.0f), b(32.0f, 24.0f, 0.0f), c(32.0f, 32.0f, 0.0f);
    for (uint32_t depth = 0; depth < 4; ++depth)
    {
        const V_Vector m = (a + c) * 0.5f;
        c = b;
        b = m;
    }
    const V_Vector midpoint = (a + c) * 0.5f;
    ASSERT_NEAR(midpoint.x, 25.0f, 1e-6f);
    ASSERT_NEAR(midpoint.y, 25.0f, 1e-6f);
    pLayer->RebuildMesh();
    V_HyperTerrain2MeshVertex first;
    const std::vector<uint8_t> mesh = Contents(V_HyperTerrain2Manager::GetVertexBuffer());
    std::memcpy(&first, mesh.data(), sizeof(first));
    const float ground = first.z;

    const struct
    {
        float lodScale;
        float heightOverSplitDistance;
        bool splits;
    } cases[] = {
        {1.0f, 0.9999f, true}, {1.0f, 1.0001f, false}, {4.0f, 1.9998f, true}, {4.0f, 2.0002f, false},
        {0.25f, 0.49995f, true}, {0.25f, 0.50005f, false},
    };
    for (const auto& k : cases)
    {
        pLayer->m_LODScale = k.lodScale;
        const float height = ground + distances[0] * k.heightOverSplitDistance;
        LookFrom(V_Vector(midpoint.x, midpoint.y, height), V_Vector(midpoint.x, midpoint.y, ground));
        pLayer->RebuildMesh();
        if (k.splits)
            EXPECT_GT(pPatch->GetNumTriangles(), 32u) << k.lodScale << " at " << k.heightOverSplitDistance;
        else
            EXPECT_EQ(pPatch->GetNumTriangles(), 32u) << k.lodScale << " at " << k.heightOverSplitDistance;
    }
}
