#include "DecalDeviceFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "v_decal/V_DecalManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using DecalTest::DecalDeviceFixture;

namespace
{
DWORD Red(DWORD pixel)
{
    return (pixel >> 16) & 0xFF;
}

DWORD Green(DWORD pixel)
{
    return (pixel >> 8) & 0xFF;
}

DWORD Blue(DWORD pixel)
{
    return pixel & 0xFF;
}

// Rolling hills over a 64 × 64 terrain, seen from the south and above, and decals of the arrow picture on it.
class V_DecalDraw : public DecalDeviceFixture
{
protected:
    void SetUp() override
    {
        DecalDeviceFixture::SetUp();
        m_pTerrain = FlatTerrain();
        ASSERT_TRUE(m_pTerrain);
        for (uint32_t row = 0; row <= 64; ++row)
            for (uint32_t column = 0; column <= 64; ++column)
            {
                const float height = 2.0f * std::sin(float(column) / 5.0f) * std::cos(float(row) / 6.0f);
                m_pTerrain->SetVertexHeight(column, row, height);
                // Sand, darker in the hollows, so the relief shows without lights.
                const float shade = 0.75f + 0.1f * height;
                m_pTerrain->SetDiffuseColor(column, row, V_Color(shade, shade * 0.85f, shade * 0.6f));
            }
        m_pTerrain->RebuildSurface();
        m_pTerrain->FillStaticBuffers();
        m_pTerrain->UpdateStaticDiffuseBuffers();
        V_Rasterizer::SetAmbientLightColor(V_COLOR_WHITE);
        V_Rasterizer::SetAmbientLightIntensity(1.0f);
        LookFrom(V_Vector(32.0f, -6.0f, 34.0f), V_Vector(32.0f, 30.0f, 0.0f));
        m_pTerrain->UpdateVisibility();
        m_Manager.Init(16, DecalTest::DECAL_FORMAT, DecalTest::DECAL_VERTICES, DecalTest::NoWater,
                       DecalTest::NoWaterDepth, false, true);
    }

    void TearDown() override
    {
        m_Manager.Shutdown();
        DecalDeviceFixture::TearDown();
    }

    V_Decal* Place(float x, float y, float width, float height, float rotation, uint32_t material)
    {
        V_Decal* pDecal = m_Manager.GetDecal(m_Manager.CreateDecal(0));
        pDecal->m_pTerrain = m_pTerrain;
        pDecal->SetMaterial(material);
        pDecal->SetStageTexture(DecalTest::ARROW_TEXTURE, 0);
        pDecal->m_pTexCoordGenerators[0] = V_Decal::ProjectTextureCoordinates;
        pDecal->SetAlpha(1.0f, 0.0f);
        pDecal->SetStartWidth(width, 0.0f);
        pDecal->SetEndWidth(width, 0.0f);
        pDecal->SetStartHeight(height, 0.0f);
        pDecal->SetEndHeight(height, 0.0f);
        pDecal->SetPosition(V_Vector(x, y, 0.0f));
        pDecal->SetRotation(rotation);
        pDecal->m_IsDrawnThisFrame = true;
        return pDecal;
    }

    // The terrain, and the decals when asked, over a black frame; kept as a picture when VORNE_TEST_PNG_DIR names a
    // folder.
    std::vector<DWORD> Frame(const char* name, bool withDecals)
    {
        V_Rasterizer::SetClearColor(V_COLOR_BLACK);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        m_pTerrain->Draw();
        if (withDecals)
        {
            m_Manager.UpdateDecals(1000);
            m_Manager.DrawDecals();
        }
        V_Rasterizer::EndScene();
        std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), m_Width, m_Height);
        VorneTest::SaveFramePng(name, m_Width, m_Height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(m_Width) * 4);
        return frame;
    }

    DWORD PixelAt(const std::vector<DWORD>& frame, const V_Vector& point) const
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        EXPECT_TRUE(x >= 0 && y >= 0 && uint32_t(x) < m_Width && uint32_t(y) < m_Height) << x << ", " << y;
        return frame[size_t(y) * m_Width + size_t(x)];
    }

    V_Terrain* m_pTerrain = nullptr;
    V_DecalManager m_Manager;
    UINT m_Width = 0;
    UINT m_Height = 0;
};
} // namespace

// Three arrows lie on the hills: one pointing north in its own colours, and two that take the sand's colour: one
// turned a quarter (a positive turn turns the picture clockwise, so it points east) and a wide one turned a little.
// Each follows the ground; the picture's red arrow and green east block show where they should.
TEST_F(V_DecalDraw, DecalsLieOnTheTerrainWithTheirPictureUpright)
{
    const std::vector<DWORD> bare = Frame("decals-bare-terrain", false);
    V_Decal* pNorth = Place(22.0f, 26.0f, 12.0f, 12.0f, 0.0f, DecalTest::BRIGHT_MATERIAL);
    pNorth->m_BlendsWithTerrainDiffuse = false;
    Place(42.0f, 26.0f, 10.0f, 10.0f, 1.5707964f, DecalTest::BRIGHT_MATERIAL);
    Place(32.0f, 42.0f, 16.0f, 8.0f, 0.3f, DecalTest::ARROW_MATERIAL);
    const std::vector<DWORD> drawn = Frame("decals-on-terrain", true);

    size_t changed = 0;
    for (size_t i = 0; i < drawn.size(); ++i)
        changed += drawn[i] != bare[i];
    EXPECT_GT(changed, drawn.size() / 50);

    // The north arrow: red in its middle (the arrow's body), green at its east edge, the ground at its west side
    // where the picture is clear.
    const auto ground = [&](float x, float y) { return V_Vector(x, y, m_pTerrain->GetHeightAt(x, y)); };
    const DWORD middle = PixelAt(drawn, ground(22.0f, 25.0f));
    EXPECT_GT(Red(middle), 150u);
    EXPECT_LT(Green(middle), 80u);
    const DWORD east = PixelAt(drawn, ground(26.1f, 26.0f));
    EXPECT_GT(Green(east), 150u);
    EXPECT_LT(Red(east), 80u);
    EXPECT_EQ(PixelAt(drawn, ground(18.0f, 24.0f)), PixelAt(bare, ground(18.0f, 24.0f)));
    EXPECT_NE(Blue(PixelAt(drawn, ground(22.0f, 31.25f))), Blue(PixelAt(bare, ground(22.0f, 31.25f))))
        << "the white frame at the north edge";
    EXPECT_FALSE(pNorth->m_IsChanged);
}

// A patch raised into a mound in front of the camera: an arrow laid on the patch grid climbs over it, and one laid
// on the terrain grid beside it takes its heights from the patches.
TEST_F(V_DecalDraw, DecalsClimbHyperTerrainPatches)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(m_pTerrain);
    ASSERT_TRUE(pLayer);
    ASSERT_TRUE(Mound(*pLayer, 24.0f, 16.0f, 3.0f));
    V_Decal* pOnPatch = Place(28.0f, 20.0f, 6.0f, 6.0f, 0.0f, DecalTest::BRIGHT_MATERIAL);
    pOnPatch->m_pHyperTerrainLayer = pLayer;
    pOnPatch->m_IsOnHyperTerrainLayer = true;
    pOnPatch->m_BlendsWithTerrainDiffuse = false;
    V_Decal* pBeside = Place(36.0f, 20.0f, 6.0f, 6.0f, 0.0f, DecalTest::BRIGHT_MATERIAL);
    pBeside->m_pHyperTerrainLayer = pLayer;
    pBeside->m_UsesHyperTerrainHeights = true;
    pBeside->m_BlendsWithTerrainDiffuse = false;
    LookFrom(V_Vector(30.0f, 6.0f, 9.0f), V_Vector(31.0f, 20.0f, 1.0f));
    m_pTerrain->UpdateVisibility();

    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    EXPECT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    m_pTerrain->Draw();
    pLayer->m_IsDirty = true;
    pLayer->Draw();
    m_Manager.UpdateDecals(1000);
    m_Manager.DrawDecals();
    V_Rasterizer::EndScene();
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), m_Width, m_Height);
    VorneTest::SaveFramePng("decals-on-hyper-terrain", m_Width, m_Height,
                            reinterpret_cast<const uint8_t*>(frame.data()), static_cast<size_t>(m_Width) * 4);

    // The arrow's body on top of the mound, where the patch surface lies, not at the terrain under it.
    const DWORD top = PixelAt(frame, V_Vector(28.0f, 19.5f, pLayer->GetAnimatedHeight(28.0f, 19.5f)));
    EXPECT_GT(Red(top), 150u);
    EXPECT_LT(Green(top), 80u);
    EXPECT_GT(pLayer->GetAnimatedHeight(28.0f, 19.5f), 2.5f);
}
