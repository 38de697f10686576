#include "SampleTextureAssets.h"

#include "V_Rasterizer/V_MaterialManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/V_TextureManager.h"
#include "V_Standard/V_File.h"
#include "sampledata/ark/ArkWriter.h"

#include <cstring>
#include <functional>

namespace
{
// Identifiers of the textures the material names, as the Textures table numbers its rows.
constexpr uint32_t kTerrain = 2;
constexpr uint32_t kDetail = 3;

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
bool AddTexture(ArkWriter& archive, const std::u16string& scratch, const char16_t* name, HVTEXTURE hTexture,
                bool dds)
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
} // namespace

const std::vector<const char16_t*>& SampleTextureAssets::TextureRows()
{
    static const std::vector<const char16_t*> rows = {u"TEXTURE_STAR_CUBEMAP", u"TEXTURE_SKYBOX_TILED02",
                                                      u"TEXTURE_TERRAIN_DEFAULT", u"TEXTURE_DETAIL_NOISE"};
    return rows;
}

const std::vector<const char16_t*>& SampleTextureAssets::MaterialRows()
{
    static const std::vector<const char16_t*> rows = {u"MATERIAL_TERRAIN_DEFAULT"};
    return rows;
}

bool SampleTextureAssets::AddTextures(const std::u16string& scratch, ArkWriter& textures)
{
    // A night sky of dark blue blocks with scattered stars, as a DXT1 cube map.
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
    if (!AddTexture(textures, scratch, u"StarCubeMap.dds", hStars, true))
        return false;

    // A tiling sky: blue, lighter towards the top edge, as a 32-bit TGA.
    HVTEXTURE hSky = V_TextureManager::CreateDynamicTexture(64, 64, D3DFMT_A8R8G8B8, 1);
    V_LockedTexture locked;
    if (V_TextureManager::GetTexture(hSky) == nullptr || !V_TextureManager::GetTexture(hSky)->Lock(locked, false, 0))
        return false;
    Paint(locked, [](uint32_t, uint32_t y) { return 0xFF000000u | (96 - y) << 16 | (150 - y) << 8 | 230u; });
    V_TextureManager::GetTexture(hSky)->Unlock();
    if (!AddTexture(textures, scratch, u"SkyTiled02.tga", hSky, false))
        return false;

    // The default ground: grass green with a coarse check of lighter patches, as a 24-bit TGA.
    HVTEXTURE hGround = V_TextureManager::CreateDynamicTexture(64, 64, D3DFMT_X8R8G8B8, 1);
    if (V_TextureManager::GetTexture(hGround) == nullptr ||
        !V_TextureManager::GetTexture(hGround)->Lock(locked, false, 0))
        return false;
    Paint(locked,
          [](uint32_t x, uint32_t y)
          {
              const uint32_t light = ((x / 8 + y / 8) % 2) * 24 + (x * 13 + y * 7) % 16;
              return 0xFF000000u | (60 + light) << 16 | (110 + light) << 8 | (40 + light / 2);
          });
    V_TextureManager::GetTexture(hGround)->Unlock();
    if (!AddTexture(textures, scratch, u"TerrainDefault.tga", hGround, false))
        return false;

    // A grey detail texture with every level, as a DXT1 DDS.
    HVTEXTURE hDetail = V_TextureManager::CreateTexture(64, 64, D3DFMT_DXT1, false, 7);
    V_Texture* detail = V_TextureManager::GetTexture(hDetail);
    for (uint32_t level = 0; detail != nullptr && level < detail->GetLevelCount(); ++level)
    {
        if (!detail->Lock(locked, false, level))
            return false;
        const uint32_t blocks = std::max(1u, (locked.m_Width + 3) / 4);
        for (uint32_t by = 0; by < std::max(1u, (locked.m_Height + 3) / 4); ++by)
        {
            for (uint32_t bx = 0; bx < blocks; ++bx)
            {
                const uint32_t grey = 112 + ((bx * 5 + by * 11 + level) % 4) * 12;
                Block(static_cast<uint8_t*>(locked.m_pPixels) + by * locked.m_Pitch + bx * 8,
                      To565(grey, grey, grey), To565(grey + 20, grey + 20, grey + 20), (bx + by) % 3 == 0);
            }
        }
        detail->Unlock();
    }
    return AddTexture(textures, scratch, u"DetailNoise.dds", hDetail, true);
}

bool SampleTextureAssets::AddMaterials(const std::u16string& scratch, ArkWriter& materials)
{
    // The default terrain material: the default ground modulated by the vertex colour, detail on the second stage.
    HVTEXTURE hGround = V_TextureManager::LoadTexture(kTerrain);
    HVTEXTURE hDetail = V_TextureManager::LoadTexture(kDetail);
    if (hGround == nullptr || hDetail == nullptr)
        return false;
    V_Material material;
    material.Initialize();
    material.SetDetailTextures(hGround, hDetail);
    // The detail repeats eight times across the ground.
    V_Matrix scale;
    scale.m[0] = scale.m[5] = 8.0f;
    material.SetTextureTransform(1, scale, V_TEXTURE_TRANSFORM_MATRIX);
    material.SetTextureTransformFlags(1, D3DTTFF_COUNT2);
    material.m_Ambient = V_ColorFloat(0.8f, 0.8f, 0.8f, 1.0f);
    const std::u16string path = scratch + u"TerrainDefault.mat";
    std::string bytes;
    const bool written = material.SaveToFile(path.c_str()) && ReadBack(path, bytes);
    V_TextureManager::ReleaseTexture(hGround);
    V_TextureManager::ReleaseTexture(hDetail);
    if (!written)
        return false;
    materials.AddFile(u"Materials\\TerrainDefault.mat", bytes, true);
    return true;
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
    V_TextureManager::Init(8, static_cast<uint32_t>(TextureRows().size()), nullptr);
    ArkWriter textures;
    ok = ok && AddTextures(scratch, textures) && textures.Write(texturesPath.c_str());
    V_TextureManager::Kill();

    // The materials name their textures by identifier, so they are written against the finished archive.
    ArkWriter materials;
    V_ArkHandle hTextures = ok ? V_File::OpenArchive(texturesPath.c_str(), false, false) : nullptr;
    if (hTextures != nullptr)
    {
        V_TextureManager::Init(8, static_cast<uint32_t>(TextureRows().size()), hTextures);
        ok = AddMaterials(scratch, materials) && materials.Write((archiveFolder + u"Materials.Ark").c_str());
        V_TextureManager::Kill();
        V_File::CloseArchive(hTextures);
    }
    V_File::DeleteFolder(scratch.c_str());
    V_Rasterizer::Kill();
    return ok && hTextures != nullptr;
}
