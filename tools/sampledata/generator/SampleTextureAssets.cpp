#include "SampleTextureAssets.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_File.h"
#include "sampledata/ark/ArkWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace
{
// The identifier of the texture a material names, as the Textures table numbers its rows.
constexpr uint32_t kScorch = 3;
constexpr uint32_t kCloudMapBase = 197;
constexpr uint32_t kDefaultSky = 877;
constexpr uint32_t kTextureCount = kDefaultSky + 1;
constexpr uint32_t kSkyDomeMaterial = 18;

// Not a window the device layer knows: the device runs offscreen.
HWND HeadlessWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5A4D));
}

uint16_t To565(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A DXT1 block of one colour, or of a dark ground with one bright texel in it.
void Block(uint8_t* block, uint16_t ground, uint16_t spark, bool withSpark)
{
    const uint16_t first = withSpark ? spark : ground;
    block[0] = static_cast<uint8_t>(first);
    block[1] = static_cast<uint8_t>(first >> 8);
    block[2] = static_cast<uint8_t>(ground);
    block[3] = static_cast<uint8_t>(ground >> 8);
    // Index 1 (the second end) everywhere, except index 0 at texel 5 when there is a spark.
    const uint32_t indices = withSpark ? 0x55555455u : 0x55555555u;
    std::memcpy(block + 4, &indices, 4);
}

bool ReadBack(const std::u16string& path, std::string& bytes)
{
    const uint32_t size = V_File::GetFileSize(path.c_str());
    bytes.assign(size, '\0');
    return size > 0 && V_File::ReadWholeFile(path.c_str(), bytes.data(), size) == size;
}

// Fills every texel of a locked 32-bit level from a function of its position.
void Paint(const V_LockedTexture& locked, const std::function<uint32_t(uint32_t, uint32_t)>& colour)
{
    for (uint32_t y = 0; y < locked.m_Height; ++y)
    {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch);
        for (uint32_t x = 0; x < locked.m_Width; ++x)
            row[x] = colour(x, y);
    }
}

// A texture made and filled by the caller, written by the engine, then added to the archive under its name.
bool AddTexture(ArkWriter& archive, const std::u16string& scratch, const char16_t* name, HVTEXTURE hTexture, bool dds)
{
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    const std::u16string path = scratch + name;
    std::string bytes;
    const bool written = texture != nullptr && texture->SaveToFile(path.c_str(), dds) && ReadBack(path, bytes);
    V_TextureManager::ReleaseTexture(hTexture);
    if (!written)
        return false;
    archive.AddFile(std::u16string(u"Textures\\") + name, bytes, !dds);
    return true;
}

// A square 32-bit texture of the side, every texel from a function of its position, added as a TGA.
bool AddPaintedTexture(ArkWriter& archive, const std::u16string& scratch, const char16_t* name, uint32_t side,
                       const std::function<uint32_t(uint32_t, uint32_t)>& colour)
{
    HVTEXTURE hTexture = V_TextureManager::CreateDynamicTexture(side, side, D3DFMT_A8R8G8B8, 1);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    V_LockedTexture locked;
    if (texture == nullptr || !texture->Lock(locked, false, 0))
        return false;
    Paint(locked, colour);
    texture->Unlock();
    return AddTexture(archive, scratch, name, hTexture, false);
}
} // namespace

bool SampleTextureAssets::AddTextures(const std::u16string& scratch, ArkWriter& textures)
{
    // 0: a night sky of dark blue blocks with scattered stars, as a DXT1 cube map.
    HVTEXTURE hStars = V_TextureManager::CreateCubeMap(32, D3DFMT_DXT1, false);
    V_Texture* stars = V_TextureManager::GetTexture(hStars);
    for (uint32_t face = 0; stars != nullptr && face < 6; ++face)
    {
        V_LockedTexture locked;
        if (!stars->Lock(locked, static_cast<D3DCUBEMAP_FACES>(face), false, 0))
            return false;
        for (uint32_t by = 0; by < 8; ++by)
        {
            for (uint32_t bx = 0; bx < 8; ++bx)
                Block(static_cast<uint8_t*>(locked.m_pPixels) + by * locked.m_Pitch + bx * 8, To565(8, 12, 40),
                      To565(255, 250, 230), (bx * 7 + by * 3 + face) % 5 == 0);
        }
        stars->Unlock(static_cast<D3DCUBEMAP_FACES>(face), 0);
    }
    if (!AddTexture(textures, scratch, u"StarCubemap.dds", hStars, true))
        return false;

    // 1: a tiling sky, blue growing paler downwards, as a DXT1 DDS with every level.
    HVTEXTURE hSky = V_TextureManager::CreateTexture(64, 64, D3DFMT_DXT1, false, 7);
    V_Texture* sky = V_TextureManager::GetTexture(hSky);
    V_LockedTexture locked;
    for (uint32_t level = 0; sky != nullptr && level < sky->GetLevelCount(); ++level)
    {
        if (!sky->Lock(locked, false, level))
            return false;
        const uint32_t rows = std::max(1u, (locked.m_Height + 3) / 4);
        for (uint32_t by = 0; by < rows; ++by)
        {
            const uint32_t pale = by * 96 / rows;
            for (uint32_t bx = 0; bx < std::max(1u, (locked.m_Width + 3) / 4); ++bx)
                Block(static_cast<uint8_t*>(locked.m_pPixels) + by * locked.m_Pitch + bx * 8,
                      To565(40 + pale, 90 + pale, 200 + pale / 3), To565(230, 235, 245), (bx * 5 + by * 3) % 7 == 0);
        }
        sky->Unlock();
    }
    if (!AddTexture(textures, scratch, u"SkyboxTiled02.dds", hSky, true))
        return false;

    // 2: soft clouds, white with their density in the alpha, as a 32-bit TGA.
    if (!AddPaintedTexture(textures, scratch, u"Clouds.tga", 64,
                           [](uint32_t x, uint32_t y)
                           {
                               // Waves whose periods divide the side, so that the image tiles.
                               constexpr float kTurn = 6.2831853f / 64.0f;
                               const float fx = static_cast<float>(x) * kTurn;
                               const float fy = static_cast<float>(y) * kTurn;
                               const float wave = std::sin(2.0f * fx) * std::cos(fy) + 0.6f * std::sin(fx + 2.0f * fy) +
                                                  0.3f * std::cos(3.0f * fx - fy);
                               const float density = std::clamp(0.45f + 0.3f * wave, 0.0f, 1.0f);
                               return static_cast<uint32_t>(density * 255.0f) << 24 | 0xF0F0F8u;
                           }))
        return false;

    // 3: a scorch mark, black at the centre fading out to transparent, as a 32-bit TGA.
    if (!AddPaintedTexture(textures, scratch, u"DecalScorch.tga", 32,
                           [](uint32_t x, uint32_t y)
                           {
                               const int dx = static_cast<int>(x) - 16;
                               const int dy = static_cast<int>(y) - 16;
                               const int distance = dx * dx + dy * dy;
                               const uint32_t alpha = distance >= 256 ? 0 : static_cast<uint32_t>(255 - distance);
                               return alpha << 24 | 0x140C08u;
                           }))
        return false;

    // 197: the cloud map's base, whose red channel the cloud shadows are made from: soft blobs that tile.
    while (textures.AddEmptySlot() + 1 < kCloudMapBase)
    {
    }
    if (!AddPaintedTexture(textures, scratch, u"CloudMapBase.tga", 64,
                           [](uint32_t x, uint32_t y)
                           {
                               constexpr float kTurn = 6.2831853f / 64.0f;
                               const float fx = static_cast<float>(x) * kTurn;
                               const float fy = static_cast<float>(y) * kTurn;
                               const float wave = std::cos(fx) * std::sin(2.0f * fy) + 0.5f * std::sin(3.0f * fx + fy);
                               const auto red = static_cast<uint32_t>(std::clamp(160.0f + 90.0f * wave, 0.0f, 255.0f));
                               return 0xFF000000u | red << 16 | red << 8 | red;
                           }))
        return false;

    // 877: the sky every new sky box and sky dome starts with, pale blue over white haze from the top down.
    while (textures.AddEmptySlot() + 1 < kDefaultSky)
    {
    }
    return AddPaintedTexture(textures, scratch, u"SkyDefault.tga", 32,
                             [](uint32_t, uint32_t y)
                             {
                                 const uint32_t haze = y * 4;
                                 return 0xFF000000u | (96 + haze) << 16 | (150 + haze * 3 / 4) << 8 | 235u;
                             });
}

bool SampleTextureAssets::AddMaterials(const std::u16string& scratch, ArkWriter& materials)
{
    // 0: the default terrain material, the vertex colour lit by the material's ambient and diffuse colours: the
    // ground of the base atlas (coordinates 0), darkened by the cloud shadows (coordinates 1), with the alpha of the
    // alpha atlas (coordinates 2) that blends a pass over the ones before it.
    V_Material terrain;
    terrain.Initialize();
    terrain.m_Ambient = V_ColorFloat(0.8f, 0.8f, 0.8f, 1.0f);
    terrain.SetColorOp(0, D3DTOP_MODULATE);
    terrain.SetColorArg1(0, D3DTA_TEXTURE);
    terrain.SetColorArg2(0, D3DTA_DIFFUSE);
    terrain.SetTexCoordIndex(0, 0);
    terrain.SetColorOp(1, D3DTOP_MODULATE);
    terrain.SetColorArg1(1, D3DTA_TEXTURE);
    terrain.SetColorArg2(1, D3DTA_CURRENT);
    terrain.SetTexCoordIndex(1, 1);
    terrain.SetColorOp(2, D3DTOP_SELECTARG2);
    terrain.SetColorArg2(2, D3DTA_CURRENT);
    terrain.SetAlphaOp(2, D3DTOP_SELECTARG1);
    terrain.SetAlphaArg1(2, D3DTA_TEXTURE);
    terrain.SetTexCoordIndex(2, 2);
    // 1: the scorch decal, its texture modulated by the vertex colour, clamped at the edges.
    HVTEXTURE hScorch = V_TextureManager::LoadTexture(kScorch);
    if (hScorch == nullptr)
        return false;
    V_Material scorch;
    scorch.Initialize();
    scorch.SetSingleTexture(hScorch);
    scorch.SetAddressU(0, D3DTADDRESS_CLAMP);
    scorch.SetAddressV(0, D3DTADDRESS_CLAMP);
    // 2: placed objects that show the clouds of the ground: the lit vertex colour darkened by the cloud texture
    // (coordinates 1).
    V_Material objectClouds;
    objectClouds.Initialize();
    objectClouds.SetColorOp(0, D3DTOP_SELECTARG1);
    objectClouds.SetColorArg1(0, D3DTA_DIFFUSE);
    objectClouds.SetAlphaOp(0, D3DTOP_SELECTARG1);
    objectClouds.SetAlphaArg1(0, D3DTA_DIFFUSE);
    objectClouds.SetColorOp(1, D3DTOP_MODULATE);
    objectClouds.SetColorArg1(1, D3DTA_TEXTURE);
    objectClouds.SetColorArg2(1, D3DTA_CURRENT);
    objectClouds.SetAlphaOp(1, D3DTOP_SELECTARG1);
    objectClouds.SetAlphaArg1(1, D3DTA_CURRENT);
    objectClouds.SetTexCoordIndex(1, 1);
    // 18: the sky dome's, the base sky modulated by the vertex colour with the cloudy sky blended over it by the
    // texture factor's alpha.
    V_Material skyDome;
    skyDome.Initialize();
    skyDome.m_DiffuseSource = D3DMCS_COLOR1;
    skyDome.SetColorOp(0, D3DTOP_MODULATE);
    skyDome.SetColorArg1(0, D3DTA_TEXTURE);
    skyDome.SetColorArg2(0, D3DTA_DIFFUSE);
    skyDome.SetColorOp(1, D3DTOP_BLENDFACTORALPHA);
    skyDome.SetColorArg1(1, D3DTA_TEXTURE);
    skyDome.SetColorArg2(1, D3DTA_CURRENT);
    skyDome.SetTexCoordIndex(1, 1);
    const std::pair<const V_Material*, const char16_t*> files[] = {{&terrain, u"TerrainDefault.vmt"},
                                                                   {&scorch, u"DecalScorch.vmt"},
                                                                   {&objectClouds, u"ObjectClouds.vmt"},
                                                                   {&skyDome, u"SkyDome.vmt"}};
    bool written = true;
    for (const auto& [material, name] : files)
    {
        const std::u16string path = scratch + name;
        std::string bytes;
        written = written && material->SaveToFile(path.c_str()) && ReadBack(path, bytes);
        if (material == &skyDome)
            while (materials.AddEmptySlot() + 1 < kSkyDomeMaterial)
            {
            }
        if (written)
            materials.AddFile(std::u16string(u"Materials\\") + name, bytes, true);
    }
    V_TextureManager::ReleaseTexture(hScorch);
    return written;
}

bool SampleTextureAssets::Write(const std::u16string& archiveFolder)
{
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    if (!V_Rasterizer::Init(params, HeadlessWindow()))
        return false;
    const std::u16string scratch = archiveFolder + u"TextureScratch\\";
    const std::u16string texturesPath = archiveFolder + u"Textures.Ark";
    bool ok = V_File::CreateFolder(scratch.c_str());
    V_TextureManager::Init(8, kTextureCount, nullptr);
    ArkWriter textures;
    ok = ok && AddTextures(scratch, textures) && textures.Write(texturesPath.c_str());
    V_TextureManager::Kill();

    // The materials name their textures by identifier, so they are written against the finished archive.
    ArkWriter materials;
    V_ArkHandle hTextures = ok ? V_File::OpenArchive(texturesPath.c_str(), false, false) : nullptr;
    if (hTextures != nullptr)
    {
        V_TextureManager::Init(8, kTextureCount, hTextures);
        ok = AddMaterials(scratch, materials) && materials.Write((archiveFolder + u"Materials.Ark").c_str());
        V_TextureManager::Kill();
        V_File::CloseArchive(hTextures);
    }
    V_File::DeleteFolder(scratch.c_str());
    V_Rasterizer::Kill();
    return ok && hTextures != nullptr;
}
