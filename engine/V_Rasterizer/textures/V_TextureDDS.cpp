#include "V_Rasterizer/textures/V_TextureDDS.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "d3d9/D3DX9.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
constexpr uint32_t kDdsHeaderSize = 124;
constexpr uint32_t kFourCCFlag = 0x4;
constexpr uint32_t kAllCubeFaces = 0xFE00;

uint32_t BlockBytes(uint32_t fourCC)
{
    switch (fourCC)
    {
    case D3DFMT_DXT1:
        return 8;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_CxV8U8:
        return 16;
    default:
        return 0;
    }
}

// A level of any side is made of whole blocks: a side that is not a multiple of 4 rounds up (in 64 bits, so that a
// side near 2^32 cannot wrap to one block and pass the size check).
uint32_t BlockColumns(uint32_t width)
{
    return std::max(1u, static_cast<uint32_t>((uint64_t{width} + 3) / 4));
}

uint32_t BlockRows(uint32_t height)
{
    return std::max(1u, static_cast<uint32_t>((uint64_t{height} + 3) / 4));
}

uint64_t LevelBytes(uint32_t width, uint32_t height, uint32_t blockBytes)
{
    return static_cast<uint64_t>(BlockColumns(width)) * BlockRows(height) * blockBytes;
}

} // namespace

bool V_TextureDDS::Read(V_Texture& texture, V_File& file, const char16_t* fileName, V_ArkHandle, bool dynamic)
{
    uint8_t magic[4];
    uint8_t header[kDdsHeaderSize];
    if (!file.Read(magic, 1, 4) || V_ReadU32(magic) != kMagic || !file.Read(header, 1, kDdsHeaderSize))
        return false;
    const uint32_t height = V_ReadU32(header + 8);
    const uint32_t width = V_ReadU32(header + 12);
    const uint32_t fileLevels = std::max(1u, V_ReadU32(header + 24));
    const uint32_t pixelFlags = V_ReadU32(header + 76);
    const uint32_t fourCC = V_ReadU32(header + 80);
    const uint32_t caps2 = V_ReadU32(header + 108);
    if ((pixelFlags & kFourCCFlag) == 0)
        return LoadThroughUtility(texture, file, fileName);
    const uint32_t blockBytes = BlockBytes(fourCC);
    if (blockBytes == 0)
        return false;
    const D3DFORMAT format = static_cast<D3DFORMAT>(fourCC);
    if (!V_Rasterizer::IsTextureFormatSupported(V_Rasterizer::GetTextureFormatIndex(format)))
        return LoadThroughUtility(texture, file, fileName);
    if (width == 0 || height == 0)
        return false;

    const bool cube = caps2 == kAllCubeFaces;
    // The file must hold every level it announces before anything is made for them.
    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(file, remaining))
        return false;
    // Compared by division: sides near 2^32 make 2^60 blocks, whose bytes would wrap past 2^64.
    const uint64_t faceBlockBytes = uint64_t{blockBytes} * (cube ? 6 : 1);
    uint64_t announced = 0;
    for (uint32_t level = 0, w = width, h = height; level < fileLevels; ++level)
    {
        const uint64_t blocks = uint64_t{BlockColumns(w)} * BlockRows(h);
        if (blocks > (remaining - announced) / faceBlockBytes)
            return false;
        announced += blocks * faceBlockBytes;
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    uint32_t levels = fileLevels;
    if (cube)
    {
        // A cube map's faces are square.
        if (width != height)
            return false;
        if (!V_Rasterizer::IsMipMappedCubeMapSupported())
            levels = 1;
        if (!texture.CreateCubeMap(width, format, false, levels))
            return false;
    }
    else if (dynamic || !texture.Create(width, height, format, false, levels))
    {
        return false;
    }
    const uint32_t faces = cube ? 6 : 1;
    const uint32_t created = cube ? texture.m_pDirect3DCubeMap->GetLevelCount() : texture.GetLevelCount();
    uint32_t memory = 0;
    for (uint32_t face = 0; face < faces; ++face)
    {
        uint32_t w = width;
        uint32_t h = height;
        for (uint32_t level = 0; level < created; ++level)
        {
            V_LockedTexture locked;
            const bool locking = cube ? texture.Lock(locked, static_cast<D3DCUBEMAP_FACES>(face), false, level)
                                      : texture.Lock(locked, false, level);
            if (!locking)
            {
                texture.FailCreation();
                return false;
            }
            V_ASSERT(locked.m_pPixels);
            // Block rows go one by one to the locked pitch, which may be wider than a row of blocks.
            const uint32_t rowBytes = BlockColumns(w) * blockBytes;
            bool read = true;
            for (uint32_t row = 0; row < BlockRows(h) && read; ++row)
                read = file.Read(static_cast<uint8_t*>(locked.m_pPixels) + static_cast<size_t>(row) * locked.m_Pitch,
                                 1, rowBytes);
            if (cube)
                texture.Unlock(static_cast<D3DCUBEMAP_FACES>(face), level);
            else
                texture.Unlock();
            if (!read)
            {
                texture.FailCreation();
                return false;
            }
            memory += rowBytes * BlockRows(h);
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
        // A cube map cut to fewer levels skips the rest of each face's levels in the file.
        for (uint32_t level = created; level < fileLevels && faces > 1; ++level)
        {
            file.Skip(static_cast<int64_t>(LevelBytes(w, h, blockBytes)));
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    texture.m_MemorySize = memory;
    V_Texture::AddToMemoryTotal(memory);
    return true;
}

// The whole file through the utility library, for what the block copy does not handle.
bool V_TextureDDS::LoadThroughUtility(V_Texture& texture, V_File& file, const char16_t* fileName)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    uint32_t size = 0;
    if (device == nullptr || !file.GetSize(size) || size == 0 || !file.Seek(0))
        return false;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
    if (!file.Read(bytes.get(), 1, size))
        return false;
    IDirect3DTexture9* created = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileInMemory(device, bytes.get(), size, &created);
    if (FAILED(result))
    {
        V_String name;
        name = fileName != nullptr ? fileName : u"";
        V_Rasterizer::ReportTextureError(1, result, name);
        return false;
    }
    texture.m_pDirect3DTexture = created;
    texture.m_Type = V_TEXTURE_TYPE_2D;
    texture.m_IsRenderTarget = false;
    if (!texture.ReadDescription())
    {
        texture.FailCreation();
        return false;
    }
    return true;
}
