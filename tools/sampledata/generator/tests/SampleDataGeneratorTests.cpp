#include "SampleDataGenerator.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/V_TextureManager.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_Ark.h"
#include "V_Standard/V_PathName.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>

TEST(SampleDataGenerator, WrittenDatabaseOpensAndNamesItsRows)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));

    V_PathName pack;
    pack = folder.Path(u"Data\\Database\\ZYN.vrp").c_str();
    ASSERT_TRUE(V_ToolResource::Initialize(pack));
    const uint32_t materials = V_ToolResource::GetTableIndex(V_String(u"Materials"));
    ASSERT_NE(materials, V_MAX_ULONG);
    V_String name;
    ASSERT_TRUE(V_ToolResource::GetEnumName(materials, 0, name));
    EXPECT_TRUE(name.IsEqual(V_String(u"MATERIAL_TERRAIN_DEFAULT")));
    V_ToolResource::Shutdown();

    for (const char16_t* name : SampleDataGenerator::kArchiveNames)
    {
        V_Ark ark;
        EXPECT_TRUE(ark.Open(folder.Path(u"Data\\Archives\\" + std::u16string(name) + u".Ark").c_str(), false, false))
            << VorneTest::ToUtf8(name);
    }
}

TEST(SampleDataGenerator, TexturesAndTheDefaultMaterialLoadFromTheirArchives)
{
    Win32TestFolder folder;
    ASSERT_TRUE(SampleDataGenerator::Write(folder.Path(u"Data")));
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
    const V_ArkHandle hTextures =
        V_File::OpenArchive(folder.Path(u"Data\\Archives\\Textures.Ark").c_str(), false, false);
    const V_ArkHandle hMaterials =
        V_File::OpenArchive(folder.Path(u"Data\\Archives\\Materials.Ark").c_str(), false, false);
    ASSERT_NE(hTextures, nullptr);
    ASSERT_NE(hMaterials, nullptr);
    V_TextureManager::Init(8, 4, hTextures);
    V_MaterialResourceManager::Initialize(2, 2, V_File::GetArchive(hMaterials));

    // The entries follow the Textures table: the star cube map, the sky, the clouds and the scorch mark.
    const HVTEXTURE hStars = V_TextureManager::LoadTexture(0);
    ASSERT_NE(hStars, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hStars)->GetType(), V_TEXTURE_TYPE_CUBE_MAP);
    const HVTEXTURE hSky = V_TextureManager::LoadTexture(1);
    ASSERT_NE(hSky, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hSky)->GetFormat(), D3DFMT_DXT1);
    EXPECT_EQ(V_TextureManager::GetTexture(hSky)->GetLevelCount(), 7u);
    const HVTEXTURE hClouds = V_TextureManager::LoadTexture(2);
    ASSERT_NE(hClouds, nullptr);
    EXPECT_EQ(V_TextureManager::GetTexture(hClouds)->GetFormat(), D3DFMT_A8R8G8B8);
    const HVMATERIALRESOURCE hTerrain = V_MaterialResourceManager::Acquire(0);
    ASSERT_NE(hTerrain, nullptr);
    const HVMATERIALRESOURCE hScorch = V_MaterialResourceManager::Acquire(1);
    ASSERT_NE(hScorch, nullptr);
    const V_Material& scorch = V_MaterialResourceManager::GetElement(hScorch)->GetMaterial();
    EXPECT_EQ(scorch.GetTextureResourceID(0), 3);
    EXPECT_EQ(scorch.m_Samplers[0].AddressU, DWORD(D3DTADDRESS_CLAMP));

    V_TextureManager::ReleaseTexture(hStars);
    V_TextureManager::ReleaseTexture(hSky);
    V_TextureManager::ReleaseTexture(hClouds);
    V_MaterialResourceManager::Kill();
    V_TextureManager::Kill();
    V_File::CloseArchive(hMaterials);
    V_File::CloseArchive(hTextures);
    V_Rasterizer::Kill();
}
