#include "DecalDeviceFixture.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "v_decal/V_DecalManager.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using DecalTest::DecalDeviceFixture;

namespace
{
// A mound of height 2 on the patch from (16, 16) to (24, 24) of a flat 64 × 64 terrain, every tile in view.
class V_DecalHyperTerrain : public DecalDeviceFixture
{
protected:
    void SetUp() override
    {
        DecalDeviceFixture::SetUp();
        m_pTerrain = FlatTerrain();
        ASSERT_TRUE(m_pTerrain);
        m_pTerrain->UpdateVisibility();
        m_pLayer = NewLayer(m_pTerrain);
        ASSERT_TRUE(m_pLayer);
        ASSERT_TRUE(Mound(*m_pLayer, 16.0f, 16.0f, 2.0f));
        m_Manager.Init(4, DecalTest::DECAL_FORMAT, DecalTest::DECAL_VERTICES, DecalTest::NoWater,
                       DecalTest::NoWaterDepth, false, true);
    }

    void TearDown() override
    {
        m_Manager.Shutdown();
        DecalDeviceFixture::TearDown();
    }

    V_Decal* Place(float x, float y, float size)
    {
        V_Decal* pDecal = m_Manager.GetDecal(m_Manager.CreateDecal(0));
        pDecal->m_pTerrain = m_pTerrain;
        pDecal->m_pHyperTerrainLayer = m_pLayer;
        pDecal->m_pTexCoordGenerators[0] = V_Decal::ProjectTextureCoordinates;
        pDecal->SetAlpha(1.0f, 0.0f);
        for (auto setter :
             {&V_Decal::SetStartWidth, &V_Decal::SetStartHeight, &V_Decal::SetEndWidth, &V_Decal::SetEndHeight})
            (pDecal->*setter)(size, 0.0f);
        pDecal->SetPosition(V_Vector(x, y, 0.0f));
        return pDecal;
    }

    // The decal drawn alone; its vertex positions and indices as the drawer's buffers hold them.
    void Drawn(V_Decal& decal, std::vector<V_Vector>& positions, std::vector<uint16_t>& indices)
    {
        decal.Update(10);
        V_DecalDrawer& drawer = *m_Manager.GetDrawer();
        decal.Draw(&drawer);
        const uint32_t count = drawer.GetCurrentVertexOffset();
        const uint32_t indexCount = drawer.GetCurrentIndexOffset();
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        drawer.Flush();
        V_Rasterizer::EndScene();
        const std::vector<uint8_t> bytes = Contents(drawer.GetVertexBuffer());
        positions.clear();
        for (uint32_t n = 0; n < count; ++n)
        {
            const uint8_t* p = bytes.data() + size_t(n) * 48;
            positions.emplace_back(std::bit_cast<float>(V_ReadU32(p)), std::bit_cast<float>(V_ReadU32(p + 4)),
                                   std::bit_cast<float>(V_ReadU32(p + 8)));
        }
        const std::vector<uint16_t> all = Indices(drawer.GetIndexBuffer());
        indices.assign(all.begin(), all.begin() + indexCount);
    }

    V_Terrain* m_pTerrain = nullptr;
    V_HyperTerrain2Layer* m_pLayer = nullptr;
    V_DecalManager m_Manager;
};
} // namespace

TEST_F(V_DecalHyperTerrain, TwoByThreeTilesTakeTwoHundredAndFiftyTwoVertices)
{
    V_Decal* pDecal = Place(20.0f, 20.0f, 2.0f);
    pDecal->m_IsOnHyperTerrainLayer = true;
    pDecal->m_TileStartX = 10;
    pDecal->m_TileStartY = 20;
    pDecal->m_TileCountAcross = 2;
    pDecal->m_TileCountUp = 3;
    pDecal->ClipToTerrainView();
    EXPECT_EQ(pDecal->GetNumVertices(), 252u);
    EXPECT_EQ(pDecal->GetNumIndices(), 750u);
    pDecal->m_IsOnHyperTerrainLayer = false;
    EXPECT_EQ(pDecal->GetNumVertices(), 12u);
    EXPECT_EQ(pDecal->GetNumIndices(), 36u);
}

// Each tile is one strip of quarter steps: four zig-zag rows, east then back west, the first and last points twice;
// every point 0.2 above the patch's animated surface; the strip drawn as a list of every three in a row.
TEST_F(V_DecalHyperTerrain, TilesBecomeStripsOverThePatchSurface)
{
    V_Decal* pDecal = Place(20.0f, 20.0f, 2.0f);
    pDecal->m_IsOnHyperTerrainLayer = true;
    std::vector<V_Vector> positions;
    std::vector<uint16_t> indices;
    Drawn(*pDecal, positions, indices);
    ASSERT_EQ(pDecal->m_DrawCountAcross, 2u);
    ASSERT_EQ(positions.size(), 4u * 42u);
    ASSERT_EQ(indices.size(), 3u * (4u * 42u - 2u));

    // The first tile, (19, 19): its strip in quarter steps.
    const struct
    {
        uint32_t n;
        float x, y;
    } points[] = {{0, 19, 19},      {1, 19, 19},      {2, 19, 19.25f}, {3, 19.25f, 19},      {9, 20, 19},
                  {10, 20, 19.25f}, {11, 20, 19.25f}, {12, 20, 19.5f}, {13, 19.75f, 19.25f}, {20, 19, 19.5f},
                  {21, 19, 19.5f},  {40, 19, 20},     {41, 19, 20},    {42, 20, 19},         {84, 19, 20}};
    for (const auto& point : points)
    {
        SCOPED_TRACE(point.n);
        EXPECT_FLOAT_EQ(positions[point.n].x, point.x);
        EXPECT_FLOAT_EQ(positions[point.n].y, point.y);
    }
    for (const V_Vector& p : positions)
        ASSERT_NEAR(p.z, m_pLayer->GetAnimatedHeight(p.x, p.y) + 0.2f, 1e-5f) << p.x << ", " << p.y;
    EXPECT_GT(positions[84].z, 1.0f) << "the mound rises under the decal";
    for (uint32_t n = 0; n + 2 < positions.size(); ++n)
    {
        ASSERT_EQ(indices[3 * n], n);
        ASSERT_EQ(indices[3 * n + 1], n + 1);
        ASSERT_EQ(indices[3 * n + 2], n + 2);
    }
}

// A decal on the terrain grid can take its heights from the layer: over a patch they stand 0.2 higher still.
TEST_F(V_DecalHyperTerrain, GridDecalsCanTakeTheirHeightsFromTheLayer)
{
    V_Decal* pDecal = Place(24.0f, 20.0f, 4.0f);
    pDecal->m_UsesHyperTerrainHeights = true;
    std::vector<V_Vector> positions;
    std::vector<uint16_t> indices;
    Drawn(*pDecal, positions, indices);
    ASSERT_EQ(positions.size(), 25u);
    uint32_t onPatch = 0;
    for (const V_Vector& p : positions)
    {
        const bool patch = m_pLayer->GetPatchAt(p.x, p.y) != nullptr;
        onPatch += patch;
        ASSERT_NEAR(p.z, m_pLayer->GetCurrentHeight(p.x, p.y) + (patch ? 0.21f : 0.01f), 1e-5f) << p.x << ", " << p.y;
    }
    EXPECT_EQ(onPatch, 10u);
    EXPECT_EQ(indices.size(), 6u * 16u);

    // Without the flag the same decal lies on the terrain itself.
    pDecal->m_UsesHyperTerrainHeights = false;
    Drawn(*pDecal, positions, indices);
    for (const V_Vector& p : positions)
        ASSERT_NEAR(p.z, 0.01f, 1e-6f);
}
