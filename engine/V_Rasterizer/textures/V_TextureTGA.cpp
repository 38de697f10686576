/*
 * Converts between TGA images and textures. Read checks the header completely before it touches
 * any pixels, loads the whole image into the texture manager's scratch buffer, creates the texture
 * and copies the rows over in reverse order. Write goes the other way through a buffer of its own
 * and so leaves the scratch buffer alone. Both keep the file's tightly packed row size apart from
 * the locked texture's pitch, which may be larger.
 */
#include "V_Rasterizer/textures/V_TextureTGA.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kTgaHeaderSize = 18;
constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kRightToLeft = 0x10;
constexpr uint8_t kTopToBottom = 0x20;
// Images wider or higher than this are refused; the scratch buffer holds no more.
constexpr int32_t kLargestSide = 4096;
constexpr uint32_t kTgaScratchSide = 512;
} // namespace

bool V_TextureTGA::Read(V_Texture& texture, V_File& file, bool dynamic)
{
    uint8_t header[kTgaHeaderSize];
    // The first header byte is the length of a free-form field that lies between the header and
    // what follows, so it is skipped by that length.
    if (!file.Read(header, 1, kTgaHeaderSize) || !file.Skip(header[0]))
        return false;
    // A colour map in a true-colour file precedes the pixels: its entries are skipped.
    if (header[1] == 1)
    {
        const uint32_t entries = V_ReadU16(header + 5);
        // Entry bits are rounded up to whole bytes: 15 bits give 22 / 8 = 2 bytes, 24 bits give 31
        // / 8 = 3, so 256 entries of 24 bits skip 768 bytes.
        const uint32_t entryBytes = (header[7] + 7u) / 8u;
        if (!file.Skip(static_cast<int64_t>(entries) * entryBytes))
            return false;
    }
    // The sides are taken as signed, so a stored 32,768 or more turns negative and is refused by
    // the range test below.
    const int32_t width = static_cast<int16_t>(V_ReadU16(header + 12));
    const int32_t height = static_cast<int16_t>(V_ReadU16(header + 14));
    const uint32_t bits = header[16];
    const uint8_t descriptor = header[17];
    // Run-length and palette images are refused here by their type, and so are images whose origin
    // is not the lower left corner, since the copy below assumes that order.
    if (header[2] != kTrueColour || (descriptor & (kRightToLeft | kTopToBottom)) != 0)
        return false;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return false;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (bits == 16)
        format = D3DFMT_X1R5G5B5;
    else if (bits == 24)
        format = D3DFMT_X8R8G8B8;
    else if (bits == 32)
        format = (descriptor & 0xF) == 8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    else
        return false;
    const uint32_t bytesPerPixel = bits / 8;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    const uint32_t rowBytes = w * bytesPerPixel;
    // No overflow is possible after the range test: 4,096 by 4,096 at 4 bytes is 67,108,864.
    const uint32_t pixelBytes = rowBytes * h;

    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(file, remaining) || remaining < pixelBytes)
        return false;
    // The scratch buffer holds four bytes per texel, room for every depth read here.
    V_TextureManager::EnsureScratchBuffer(w, h);
    auto* pBuffer = reinterpret_cast<uint8_t*>(V_TextureManager::GetScratchBuffer());
    V_ASSERT(pBuffer);
    uint32_t scratchWidth = 0;
    uint32_t scratchHeight = 0;
    V_TextureManager::GetScratchBufferSize(scratchWidth, scratchHeight);
    // EnsureScratchBuffer may give less than was asked, so the size it really has is compared in
    // 64 bits before the read.
    if (pBuffer == nullptr || static_cast<uint64_t>(scratchWidth) * scratchHeight * 4 < pixelBytes ||
        !file.Read(pBuffer, 1, pixelBytes))
        return false;
    texture.m_MemorySize += pixelBytes;

    if (dynamic || !texture.Create(w, h, format, false, 1))
        return false;
    V_LockedTexture locked;
    if (!texture.Lock(locked, false, 0))
    {
        texture.FailCreation();
        return false;
    }
    V_ASSERT(locked.m_pPixels);
    // Rows come from the bottom up; the texture's first row is the file's last.
    for (uint32_t y = 0; y < h; ++y)
    {
        const uint8_t* from = pBuffer + static_cast<size_t>(h - 1 - y) * rowBytes;
        uint8_t* to = static_cast<uint8_t*>(locked.m_pPixels) + static_cast<size_t>(y) * locked.m_Pitch;
        if (bits != 24)
        {
            std::memcpy(to, from, rowBytes);
            continue;
        }
        // There is no 24-bit texture format in use here, so three file bytes become four. Texel 1
        // is read from bytes 3 to 5 and written to bytes 4 to 7, the last one 0.
        for (uint32_t x = 0; x < w; ++x)
        {
            to[x * 4 + 0] = from[x * 3 + 0];
            to[x * 4 + 1] = from[x * 3 + 1];
            to[x * 4 + 2] = from[x * 3 + 2];
            to[x * 4 + 3] = 0;
        }
    }
    texture.Unlock();
    // EnsureScratchBuffer does not shrink a buffer that is large enough, so the big one is freed
    // first. After a 1,024 by 256 image the buffer returns to 512 by 512.
    if (w > kTgaScratchSide || h > kTgaScratchSide)
    {
        V_TextureManager::FreeScratchBuffer();
        V_TextureManager::EnsureScratchBuffer(kTgaScratchSide, kTgaScratchSide);
    }
    // Create counted nothing for a plain texture; the load counts its pixels.
    texture.m_MemorySize = pixelBytes;
    V_Texture::AddToMemoryTotal(pixelBytes);
    return true;
}

bool V_TextureTGA::Write(V_Texture& texture, const char16_t* path)
{
    const D3DFORMAT format = texture.GetFormat();
    uint32_t bits = 0;
    if (format == D3DFMT_A8R8G8B8)
        bits = 32;
    else if (format == D3DFMT_X8R8G8B8)
        bits = 24;
    else if (format == D3DFMT_X1R5G5B5)
        bits = 16;
    else
        return false;
    V_File file;
    if (!file.OpenForWrite(path))
        return false;
    V_LockedTexture locked;
    if (!texture.Lock(locked, true, 0))
    {
        file.Close();
        return false;
    }
    // Zeroed fields mean no free-form field and no colour map, so the pixels follow the header
    // directly.
    uint8_t header[kTgaHeaderSize] = {};
    header[2] = kTrueColour;
    V_WriteU16(header + 12, static_cast<uint16_t>(locked.m_Width));
    V_WriteU16(header + 14, static_cast<uint16_t>(locked.m_Height));
    header[16] = static_cast<uint8_t>(bits);
    header[17] = bits == 32 ? 8 : 0;
    if (!file.Write(header, 1, kTgaHeaderSize))
    {
        texture.Unlock();
        file.Close();
        return false;
    }
    const uint32_t bytesPerPixel = bits / 8;
    // X8R8G8B8 holds four bytes a texel in memory but is written as three, so source and target
    // advance by different steps and the fourth byte is dropped.
    const uint32_t texelBytes = bits == 24 ? 4 : bytesPerPixel;
    const uint32_t rowBytes = locked.m_Width * bytesPerPixel;
    std::vector<uint8_t> pOutputBuffer(static_cast<size_t>(rowBytes) * locked.m_Height);
    for (uint32_t y = 0; y < locked.m_Height; ++y)
    {
        const uint8_t* from =
            static_cast<const uint8_t*>(locked.m_pPixels) + static_cast<size_t>(locked.m_Height - 1 - y) * locked.m_Pitch;
        uint8_t* to = pOutputBuffer.data() + static_cast<size_t>(y) * rowBytes;
        for (uint32_t x = 0; x < locked.m_Width; ++x)
            std::memcpy(to + x * bytesPerPixel, from + x * texelBytes, bytesPerPixel);
    }
    // The result is kept rather than returned at once, so that the texture is unlocked and the
    // file closed after a failed write too.
    const bool written = file.Write(pOutputBuffer.data(), 1, static_cast<uint32_t>(pOutputBuffer.size()));
    texture.Unlock();
    // A file that could not be finished replaces nothing.
    return file.Close() && written;
}
