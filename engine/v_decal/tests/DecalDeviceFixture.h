#pragma once
// The hyper-terrain tests' fixture (a started rasterizer, terrain and hyper-terrain managers, flat terrains at the
// origin, a view from high above) with the stores decals draw from: textures (the terrain's two, then the decal's
// arrow and a second picture), a materials archive (an arrow material and a brighter one, each modulating the
// texture of stage 0 by the vertex colour) and a texture-animation archive (the two decal pictures in turn).

#include "HyperTerrainFixture.h"

#include "RecordFile.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "v_decal/V_Decal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace DecalTest
{
inline constexpr uint32_t ARROW_TEXTURE = 2;
inline constexpr uint32_t SECOND_TEXTURE = 3;
inline constexpr uint32_t ARROW_MATERIAL = 0;
inline constexpr uint32_t BRIGHT_MATERIAL = 1;
inline constexpr uint32_t ANIMATION = 0;
// The editor's decal vertices: position, normal, diffuse, specular and two coordinate sets, 48 bytes.
inline constexpr DWORD DECAL_FORMAT = 0x2D2;
inline constexpr uint32_t DECAL_VERTICES = 40512;

// A 32 × 32 picture with alpha, rows from the top: a white frame inside a clear edge (the materials clamp, so the
// edge texels reach over the rest of the covered square), a red arrow pointing to the top edge (north on the
// ground) and a green block at the right edge (east); clear elsewhere.
inline std::string ArrowPicture(uint8_t shade)
{
    TgaFile tga;
    tga.m_Width = tga.m_Height = 32;
    tga.m_Bits = 32;
    tga.m_Descriptor = 0x08;
    // The file holds the bottom row first.
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
        {
            uint8_t b = 0, g = 0, r = 0, a = 0;
            const int half = (y - 4) / 2;
            if (x == 0 || y == 0 || x == 31 || y == 31)
                ;
            else if (x < 3 || y < 3 || x > 28 || y > 28)
                b = g = r = shade, a = 255;
            else if (y >= 4 && y < 26 && x >= 16 - half - 1 && x <= 15 + half + 1)
                r = shade, a = 255;
            else if (x >= 25 && y >= 13 && y < 19)
                g = shade, a = 255;
            tga.m_Body.insert(tga.m_Body.end(), {b, g, r, a});
        }
    const std::vector<uint8_t> bytes = tga.Build();
    return std::string(bytes.begin(), bytes.end());
}

// Water nowhere, for managers that must be given water functions.
inline bool NoWater(V_Decal*, float, float)
{
    return false;
}

inline float NoWaterDepth(V_Decal*, float, float)
{
    return 0.0f;
}

class DecalDeviceFixture : public HyperTerrainTest::HyperTerrainFixture
{
protected:
    void SetUp() override
    {
        HyperTerrainFixture::SetUp();
        V_TextureManager::Kill();
        ArkWriter textures;
        AddTerrainTextures(textures);
        textures.AddFile(u"Textures\\arrow.tga", ArrowPicture(255), false);
        textures.AddFile(u"Textures\\second.tga", ArrowPicture(120), false);
        V_File::CloseArchive(m_hTextures);
        m_hTextures = OpenArchive(textures, u"DecalTextures.Ark");
        ASSERT_TRUE(V_TextureManager::Init(16, 8, m_hTextures));

        ArkWriter materials;
        for (float level : {0.6f, 1.0f})
        {
            V_Material material;
            const HVTEXTURE hArrow = V_TextureManager::LoadTexture(ARROW_TEXTURE);
            material.SetSingleTexture(hArrow);
            material.m_Diffuse = V_ColorFloat(level, level, level, 1.0f);
            material.SetAddressU(0, D3DTADDRESS_CLAMP);
            material.SetAddressV(0, D3DTADDRESS_CLAMP);
            const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& file) { return material.Write(file); });
            V_TextureManager::ReleaseTexture(hArrow);
            materials.AddFile(level < 1.0f ? u"Materials\\arrow.mat" : u"Materials\\bright.mat",
                              std::string(bytes.begin(), bytes.end()), false);
        }
        m_hMaterials = OpenArchive(materials, u"Materials.Ark");
        V_MaterialResourceManager::Initialize(4, 8, V_File::GetArchive(m_hMaterials));

        ArkWriter animations;
        {
            V_TextureAnimationData data;
            ASSERT_TRUE(data.AllocateFrames(2));
            data.SetTextureID(0, ARROW_TEXTURE);
            data.SetTextureID(1, SECOND_TEXTURE);
            data.SetFrameTime(100);
            const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& file) { return data.WriteToFile(file); });
            animations.AddFile(u"TextureAnimations\\arrows.tan", std::string(bytes.begin(), bytes.end()), false);
        }
        m_hAnimations = OpenArchive(animations, u"TextureAnimations.Ark");
        V_TextureAnimationDataManager::Initialize(4, 8, V_File::GetArchive(m_hAnimations));
    }

    void TearDown() override
    {
        V_TextureAnimationDataManager::Kill();
        V_MaterialResourceManager::Kill();
        V_File::CloseArchive(m_hAnimations);
        V_File::CloseArchive(m_hMaterials);
        HyperTerrainFixture::TearDown();
    }

    // A size-8 patch at (x0, y0) raised into a round mound of the given height in its middle.
    static V_HyperTerrain2* Mound(V_HyperTerrain2Layer& layer, float x0, float y0, float height)
    {
        HVHYPERTERRAIN hPatch = layer.CreatePatch(x0, y0, 8, 0.0f, 1, 0, TerrainTest::ROCK_TEXTURE);
        if (!hPatch)
            return nullptr;
        V_HyperTerrain2* pPatch = hPatch->element;
        for (float x = x0; x <= x0 + 8.0f; x += 0.125f)
            for (float y = y0; y <= y0 + 8.0f; y += 0.125f)
            {
                const float d2 = (x - x0 - 4.0f) * (x - x0 - 4.0f) + (y - y0 - 4.0f) * (y - y0 - 4.0f);
                pPatch->SetHeight(x, y, pPatch->GetTerrainHeight(x, y) + std::max(0.05f, height - d2 / 8.0f));
            }
        layer.ShowPatches();
        return pPatch;
    }

    // References held on a texture of the archive (0 when it is not loaded).
    static uint32_t TextureReferences(uint32_t resourceID)
    {
        const V_Texture* pTexture = V_TextureManager::GetTexture(V_TextureManager::FindTexture(resourceID));
        return pTexture ? pTexture->GetRefCount() : 0;
    }

    static uint32_t MaterialReferences(uint32_t resourceID)
    {
        const V_SharedMaterial* pMaterial =
            V_MaterialResourceManager::GetElement(V_MaterialResourceManager::GetResource(resourceID));
        return pMaterial ? pMaterial->GetRefCount() : 0;
    }

    static uint32_t AnimationReferences(uint32_t resourceID)
    {
        const V_TextureAnimationData* pData =
            V_TextureAnimationDataManager::GetElement(V_TextureAnimationDataManager::GetResource(resourceID));
        return pData ? pData->GetRefCount() : 0;
    }

    V_ArkHandle m_hMaterials = nullptr;
    V_ArkHandle m_hAnimations = nullptr;
};
} // namespace DecalTest
