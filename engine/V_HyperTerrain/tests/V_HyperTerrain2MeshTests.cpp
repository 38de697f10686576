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
