#include "HyperTerrainFixture.h"

#include "sampledata/effects/SampleShaderEffects.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using HyperTerrainTest::HyperTerrainFixture;

namespace
{
// The sample data's effects in an archive, their rows' order giving the resource identifiers (4: the hyper-terrain).
constexpr uint32_t kHyperTerrainEffect = 4;
} // namespace

class V_HyperTerrain2Draw : public HyperTerrainFixture
{
protected:
    void SetUp() override
    {
        HyperTerrainFixture::SetUp();
        ArkWriter effects;
        for (const auto* list : {&SampleShaderEffects::Effects(), &SampleShaderEffects::Includes()})
            for (const SampleShaderEffect& effect : *list)
                effects.AddFile(effect.m_FileName, std::string(effect.m_Source), true);
        m_hEffects = OpenArchive(effects, u"ShaderEffects.Ark");
        const uint32_t total = static_cast<uint32_t>(SampleShaderEffects::Effects().size());
        ASSERT_TRUE(V_ShaderEffectManager::Init(total, total, V_File::GetArchive(m_hEffects), 10));
    }

    void TearDown() override
    {
        V_HyperTerrain2Manager::SetShaderEffect(V_INVALID_HANDLE);
        V_ShaderEffectManager::Kill();
        V_File::CloseArchive(m_hEffects);
        HyperTerrainFixture::TearDown();
    }

    std::vector<DWORD> Drawn(const char* name, V_HyperTerrain2Layer& layer)
    {
        return DrawnFrame(name,
                          [&]
                          {
                              layer.m_IsDirty = true;
                              layer.Draw();
                          });
    }

    V_ArkHandle m_hEffects = nullptr;
};

// A raised mound on a patch of the rock texture, seen from above and to the south: drawn through the hyper-terrain
// effect when there is one, through the fixed-function fallback when there is none.
TEST_F(V_HyperTerrain2Draw, PatchesDrawThroughTheEffectOrTheFallback)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    ASSERT_TRUE(pLayer);
    V_HyperTerrain2* pPatch = pLayer->CreatePatch(24.0f, 24.0f, 8, 0.0f, 1, 0, TerrainTest::ROCK_TEXTURE)->element;
    for (float x = 24.0f; x <= 32.0f; x += 0.125f)
        for (float y = 24.0f; y <= 32.0f; y += 0.125f)
        {
            const float d2 = (x - 28.0f) * (x - 28.0f) + (y - 28.0f) * (y - 28.0f);
            const float rise = std::max(0.05f, 2.0f - d2 / 4.0f);
            pPatch->SetHeight(x, y, pPatch->GetTerrainHeight(x, y) + rise);
            // Brighter with height, redder to the east, so the mound's shape shows without lights.
            const uint32_t level = 0x50 + static_cast<uint32_t>(rise * 0x50);
            const uint32_t red = std::min(0xFFu, level + static_cast<uint32_t>((x - 24.0f) * 8.0f));
            pPatch->SetVertexColor(x, y, 0xFF000000u | red << 16 | level << 8 | level);
        }
    pLayer->ShowPatches();
    ASSERT_TRUE(pPatch->IsVisible());
    // The effect mixes a layer texture (the clouds' stage) and a detail texture over the patch's own.
    pLayer->SetCloudTexture(pPatch->GetTexture());
    V_MaterialManager::GetMaterial(pLayer->GetMaterial())->SetTexture(2, pPatch->GetTexture());
    V_Rasterizer::SetAmbientLightColor(V_COLOR_WHITE);
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    LookFrom(V_Vector(28.0f, 14.0f, 12.0f), V_Vector(28.0f, 28.0f, 0.0f));

    V_HyperTerrain2Manager::SetShaderEffect(V_INVALID_HANDLE);
    const std::vector<DWORD> fallback = Drawn("hyper-terrain-fallback", *pLayer);
    EXPECT_GT(pPatch->GetNumTriangles(), 32u);
    EXPECT_GT(Lit(fallback), static_cast<std::ptrdiff_t>(fallback.size() / 40));

    const HVSHADEREFFECT hEffect = V_ShaderEffectManager::LoadShaderEffect(kHyperTerrainEffect);
    ASSERT_NE(hEffect, V_INVALID_HANDLE);
    V_HyperTerrain2Manager::SetShaderEffect(hEffect);
    ASSERT_EQ(V_HyperTerrain2Manager::GetShaderEffect(), hEffect) << "the device runs pixel shaders 1.1";
    const std::vector<DWORD> shaded = Drawn("hyper-terrain-effect", *pLayer);
    EXPECT_GT(Lit(shaded), static_cast<std::ptrdiff_t>(shaded.size() / 40));
    EXPECT_NE(shaded, fallback);
    // The patch leaves the state it found: cull mode back, effects switched back off.
    EXPECT_FALSE(V_ShaderEffectManager::AreShaderEffectsEnabled());
}
