/*
 * Converts between image files held in memory and D3DXImage. The two parsers check the header,
 * settle on a Direct3D format, let Shape size one buffer per face and level, then fill those
 * buffers; the image is written only once every check has passed, so a false return leaves it as
 * it was. The two writers go the other way and return an empty vector for a format they cannot
 * express. DDS data keeps the order of the surfaces in both directions, while TGA and BMP rows may
 * need turning over because surfaces start at the top.
 */
#include "d3d9/D3DX9Image.h"

#include "d3d9/D3D9Format.h"
#include "d3d9/D3DX9Pixels.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kDDSMagic = MakeFourCC('D', 'D', 'S', ' ');
// Does not count the four magic bytes before it, so pixel data begins at byte 128 of the file.
constexpr size_t kDDSHeaderSize = 124;
// Offset from the start of the header, not of the file.
constexpr size_t kDDSPixelFormat = 72;

// Flags saying which header fields are filled in. Only the writer uses them; the parser reads the
// fields without looking at these bits.
constexpr uint32_t kDDSDCaps = 0x1;
constexpr uint32_t kDDSDHeight = 0x2;
constexpr uint32_t kDDSDWidth = 0x4;
constexpr uint32_t kDDSDPitch = 0x8;
constexpr uint32_t kDDSDPixelFormat = 0x1000;
constexpr uint32_t kDDSDMipMapCount = 0x20000;
constexpr uint32_t kDDSDLinearSize = 0x80000;

// Pixel format flags, telling whether the FourCC or the bit count and masks describe the pixels.
// DDSFormat and D3DXWriteDDS must agree on them for a written file to be read back.
constexpr uint32_t kDDPFAlphaPixels = 0x1;
constexpr uint32_t kDDPFAlpha = 0x2;
constexpr uint32_t kDDPFFourCC = 0x4;
constexpr uint32_t kDDPFRGB = 0x40;
constexpr uint32_t kDDPFLuminance = 0x20000;

// The first three go into the caps field at header offset 104, the kDDSCaps2 ones into the field
// at 108.
constexpr uint32_t kDDSCapsComplex = 0x8;
constexpr uint32_t kDDSCapsTexture = 0x1000;
constexpr uint32_t kDDSCapsMipMap = 0x400000;
constexpr uint32_t kDDSCaps2CubeMap = 0x200;
constexpr uint32_t kDDSCaps2AllFaces = 0xFC00;
constexpr uint32_t kDDSCaps2Volume = 0x200000;

uint32_t Read32(const uint8_t* p)
{
    // The top byte is widened to unsigned first, since shifting a promoted int of 128 or more by
    // 24 would run into the sign bit. The caller must have four bytes at p.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}


// Stores the value low byte first whatever the host's byte order, so 124 becomes 7C 00 00 00. It
// overwrites and does not grow the vector: at + 4 must lie within out.
void Write32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Size of one level without padding between rows. Rows gives rows of blocks for compressed
// formats, and the product is taken in 64 bits so that it cannot wrap before Shape compares it.
uint64_t LevelBytes(const D3D9Format& format, UINT width, UINT height)
{
    return static_cast<uint64_t>(format.Pitch(width)) * format.Rows(height);
}

// Picks the format from the pixel format block at pf: flags at 4, FourCC at 8, bit count at 12,
// then the red, green, blue and alpha masks from 16 to 28. D3DFMT_UNKNOWN makes the caller refuse
// the file.
D3DFORMAT DDSFormat(const uint8_t* pf)
{
    const uint32_t flags = Read32(pf + 4);
    if ((flags & kDDPFFourCC) != 0)
    {
        // A FourCC is either four characters or a Direct3D format number.
        const uint32_t fourCC = Read32(pf + 8);
        return D3D9Format::Find(static_cast<D3DFORMAT>(fourCC)) != nullptr ? static_cast<D3DFORMAT>(fourCC)
                                                                           : D3DFMT_UNKNOWN;
    }
    const UINT bits = Read32(pf + 12);
    // The alpha mask counts only when a flag announces it; otherwise a leftover value there could
    // turn an X format into one with alpha.
    const uint32_t alpha = (flags & (kDDPFAlphaPixels | kDDPFAlpha)) != 0 ? Read32(pf + 28) : 0;
    // Alpha alone, with neither colour nor luminance, is accepted only as eight full bits.
    if ((flags & kDDPFAlpha) != 0 && (flags & (kDDPFRGB | kDDPFLuminance)) == 0)
        return bits == 8 && alpha == 0xFF ? D3DFMT_A8 : D3DFMT_UNKNOWN;
    if ((flags & (kDDPFRGB | kDDPFLuminance)) == 0)
        return D3DFMT_UNKNOWN;
    return D3DXFormatFromMasks(bits, Read32(pf + 16), Read32(pf + 20), Read32(pf + 24), alpha,
                               (flags & kDDPFLuminance) != 0);
}

// Sets the image's shape and makes room for every level; false when the bytes cannot hold it.
bool Shape(D3DXImage& image, D3DFORMAT format, UINT width, UINT height, UINT levels, UINT faces, uint64_t available)
{
    // The sides are checked before any size is computed, and the image is not touched until the
    // total is known to fit.
    const D3D9Format* info = D3D9Format::Find(format);
    if (info == nullptr || width == 0 || height == 0 || width > D3DX_MAX_IMAGE_SIDE || height > D3DX_MAX_IMAGE_SIDE)
        return false;
    uint64_t total = 0;
    // The shorter side reaches zero first and is held at 1: 8×2 gives 8×2, 4×1, 2×1, 1×1. The
    // level count must stay below 32 for the shift to be defined, which the callers ensure.
    for (UINT level = 0; level < levels; ++level)
        total += LevelBytes(*info, std::max(1u, width >> level), std::max(1u, height >> level));
    if (total * faces > available)
        return false;
    image.format = format;
    image.width = width;
    image.height = height;
    image.levels = levels;
    image.faces = faces;
    image.surfaces.assign(static_cast<size_t>(levels) * faces, {});
    // Face-major order, as D3DXImage::Surface expects: with 3 levels, face 2 level 1 is at index
    // 7.
    for (UINT face = 0; face < faces; ++face)
    {
        for (UINT level = 0; level < levels; ++level)
            image.surfaces[face * levels + level].resize(
                LevelBytes(*info, std::max(1u, width >> level), std::max(1u, height >> level)));
    }
    return true;
}

// Reads TGA pixels, plain or run-length encoded, into width × height pixels of bytesPerPixel in file order.
bool ReadTGAPixels(const uint8_t* data, size_t size, size_t& at, bool encoded, UINT bytesPerPixel, size_t count,
                   std::vector<uint8_t>& pixels)
{
    // The subtraction relies on at not being past size, which D3DXParseTGA has checked. A
    // run-length image cannot be measured in advance, so its packets are checked one by one below.
    if (!encoded && size - at < count * bytesPerPixel)
        return false;
    pixels.resize(count * bytesPerPixel);
    if (!encoded)
    {
        std::memcpy(pixels.data(), data + at, pixels.size());
        at += pixels.size();
        return true;
    }
    size_t done = 0;
    while (done < count)
    {
        if (at >= size)
            return false;
        const uint8_t packet = data[at++];
        // The low seven bits hold the length less one and the top bit marks a repeat: 0x83 is one
        // pixel repeated four times, 0x03 is four separate pixels. The run is cut to the pixels
        // still missing so that it cannot write past the buffer. Packets may cross row ends, since
        // the pixels are filled as one sequence.
        const size_t run = std::min<size_t>((packet & 0x7F) + 1u, count - done);
        if ((packet & 0x80) != 0)
        {
            if (size - at < bytesPerPixel)
                return false;
            for (size_t i = 0; i < run; ++i)
                std::memcpy(&pixels[(done + i) * bytesPerPixel], data + at, bytesPerPixel);
            at += bytesPerPixel;
        }
        else
        {
            // A raw packet longer than the pixels left is cut at the image's end.
            const size_t bytes = static_cast<size_t>((packet & 0x7F) + 1u) * bytesPerPixel;
            // The whole packet must be present, even when only part of it is copied.
            if (size - at < bytes)
                return false;
            std::memcpy(&pixels[done * bytesPerPixel], data + at, run * bytesPerPixel);
            at += bytes;
        }
        done += run;
    }
    return true;
}
} // namespace

bool D3DXParseDDS(const uint8_t* data, size_t size, D3DXImage& image)
{
    // Once 128 bytes are known to be there, the fixed-offset header reads below need no checks of
    // their own.
    if (data == nullptr || size < 4 + kDDSHeaderSize || Read32(data) != kDDSMagic)
        return false;
    const uint8_t* header = data + 4;
    const UINT height = Read32(header + 8);
    const UINT width = Read32(header + 12);
    const UINT caps2 = Read32(header + 108);
    const D3DFORMAT format = DDSFormat(header + kDDSPixelFormat);
    if (format == D3DFMT_UNKNOWN || (caps2 & kDDSCaps2Volume) != 0)
        return false;
    UINT faces = 1;
    if ((caps2 & kDDSCaps2CubeMap) != 0)
    {
        // A cube map is square and has all six faces.
        if ((caps2 & kDDSCaps2AllFaces) != kDDSCaps2AllFaces || width != height)
            return false;
        faces = 6;
    }
    // A mip count of zero means just the top level.
    UINT levels = std::max(1u, Read32(header + 24));
    if (width == 0 || height == 0 || width > D3DX_MAX_IMAGE_SIDE || height > D3DX_MAX_IMAGE_SIDE)
        return false;
    // The count comes from the file, so it is capped at the full chain before Shape loops and
    // shifts by it.
    levels = std::min(levels, D3D9FullMipCount(width, height));
    const size_t available = size - 4 - kDDSHeaderSize;
    if (!Shape(image, format, width, height, levels, faces, available))
        return false;
    size_t at = 4 + kDDSHeaderSize;
    // The file stores each face's levels together, largest first, which is the order of surfaces,
    // so one running offset is enough. Shape has already compared the sum of these sizes with the
    // bytes available.
    for (std::vector<uint8_t>& surface : image.surfaces)
    {
        std::memcpy(surface.data(), data + at, surface.size());
        at += surface.size();
    }
    // Three-byte pixels become four, as the texture formats have them.
    if (format == D3DFMT_R8G8B8)
    {
        for (std::vector<uint8_t>& surface : image.surfaces)
        {
            // Prefilled with 0xFF, so the fourth byte of each pixel that the copy skips is opaque.
            std::vector<uint8_t> wide(surface.size() / 3 * 4, 0xFF);
            for (size_t i = 0; i < surface.size() / 3; ++i)
                std::memcpy(&wide[i * 4], &surface[i * 3], 3);
            surface.swap(wide);
        }
        // The format must change together with the buffers, because later sizes are worked out
        // from it.
        image.format = D3DFMT_X8R8G8B8;
    }
    return true;
}

bool D3DXParseTGA(const uint8_t* data, size_t size, D3DXImage& image)
{
    if (data == nullptr || size < 18)
        return false;
    const uint8_t idLength = data[0];
    const uint8_t mapType = data[1];
    const uint8_t type = data[2];
    const UINT mapLength = D3DXReadLE16(data + 5);
    const UINT mapEntryBits = data[7];
    const UINT width = D3DXReadLE16(data + 12);
    const UINT height = D3DXReadLE16(data + 14);
    const UINT bits = data[16];
    const uint8_t descriptor = data[17];
    // Types 2 and 3 are plain true colour and grey; 10 and 11 are their run-length forms.
    const bool encoded = type == 10 || type == 11;
    const bool grey = type == 3 || type == 11;
    if ((type != 2 && type != 3 && type != 10 && type != 11) || mapType > 1 || width == 0 || height == 0 ||
        (width & 0x8000) != 0 || (height & 0x8000) != 0)
        return false;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // The descriptor's low four bits give the alpha depth. Alpha is kept only where it matches the
    // layout, 1 bit in 16 or 8 in 32; otherwise the X format ignores those bits.
    const UINT alphaBits = descriptor & 0xF;
    if (grey && bits == 8)
        format = D3DFMT_L8;
    else if (!grey && (bits == 15 || bits == 16))
        format = alphaBits == 1 ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    else if (!grey && bits == 24)
        format = D3DFMT_X8R8G8B8;
    else if (!grey && bits == 32)
        format = alphaBits == 8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (format == D3DFMT_UNKNOWN)
        return false;
    // The image identifier, then the colour map of a true-colour file that carries one.
    size_t at = 18 + static_cast<size_t>(idLength);
    // Entry bits round up to whole bytes, so a 15-bit entry takes two. The map is only stepped
    // over.
    if (mapType == 1)
        at += static_cast<size_t>(mapLength) * ((mapEntryBits + 7) / 8);
    // Keeps the later size - at subtractions from wrapping.
    if (at > size)
        return false;
    const UINT bytesPerPixel = (bits + 7) / 8;
    const size_t count = static_cast<size_t>(width) * height;
    // A run-length packet of a repeated pixel holds at most 128 pixels in 1 + bytesPerPixel bytes.
    if (count / 128 > (size - at) / (1 + bytesPerPixel))
        return false;
    std::vector<uint8_t> pixels;
    if (!ReadTGAPixels(data, size, at, encoded, bytesPerPixel, count, pixels))
        return false;
    // The pixel bytes have been checked already, and the surface may rightly be larger than the
    // file's data through run-length coding or 24-bit widening, so no limit is passed.
    if (!Shape(image, format, width, height, 1, 1, UINT64_MAX))
        return false;
    std::vector<uint8_t>& surface = image.surfaces[0];
    const UINT targetBytes = format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 ? 4 : bytesPerPixel;
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    for (UINT y = 0; y < height; ++y)
    {
        // Without the top-down bit the file starts at the bottom: with height 4, output row 0
        // comes from file row 3.
        const UINT fileRow = topDown ? y : height - 1 - y;
        for (UINT x = 0; x < width; ++x)
        {
            const UINT fileColumn = rightToLeft ? width - 1 - x : x;
            const uint8_t* from = &pixels[(static_cast<size_t>(fileRow) * width + fileColumn) * bytesPerPixel];
            uint8_t* to = &surface[(static_cast<size_t>(y) * width + x) * targetBytes];
            // File pixels are already in B, G, R, A order, the memory layout of the 32-bit
            // formats, so no channels are swapped.
            std::memcpy(to, from, bytesPerPixel);
            if (bits == 24)
                to[3] = 0xFF;
        }
    }
    return true;
}

std::vector<uint8_t> D3DXWriteDDS(const D3DXImage& image)
{
    const D3D9Format* info = D3D9Format::Find(image.format);
    if (info == nullptr)
        return {};
    const bool compressed = info->Is(D3D9Format::Compressed);
    // Fields not written below stay zero.
    std::vector<uint8_t> out(4 + kDDSHeaderSize, 0);
    Write32(out, 0, kDDSMagic);
    const size_t h = 4;
    Write32(out, h + 0, kDDSHeaderSize);
    Write32(out, h + 4,
            kDDSDCaps | kDDSDHeight | kDDSDWidth | kDDSDPixelFormat | kDDSDMipMapCount |
                (compressed ? kDDSDLinearSize : kDDSDPitch));
    Write32(out, h + 8, image.height);
    Write32(out, h + 12, image.width);
    // Size of the whole top level for compressed formats, bytes of one row for the others.
    Write32(out, h + 16,
            compressed ? static_cast<uint32_t>(LevelBytes(*info, image.width, image.height)) : info->Pitch(image.width));
    Write32(out, h + 24, image.levels);
    const size_t pf = h + kDDSPixelFormat;
    Write32(out, pf, 32);
    const D3DXChannelMasks* masks = D3DXFindChannelMasks(image.format);
    if (masks == nullptr)
    {
        // A format without channel masks is stored by its number in the FourCC field, where
        // DDSFormat looks it up again.
        Write32(out, pf + 4, kDDPFFourCC);
        Write32(out, pf + 8, image.format);
    }
    else
    {
        // Luminance is tested first, so a luminance format that has a red mask is not marked as
        // RGB. With no red either, only alpha is left, and that flag needs no kDDPFAlphaPixels
        // beside it.
        uint32_t flags = masks->luminance ? kDDPFLuminance : (masks->red != 0 ? kDDPFRGB : kDDPFAlpha);
        if (masks->alpha != 0 && (flags & kDDPFAlpha) == 0)
            flags |= kDDPFAlphaPixels;
        Write32(out, pf + 4, flags);
        Write32(out, pf + 12, masks->bytes * 8);
        Write32(out, pf + 16, masks->red);
        Write32(out, pf + 20, masks->green);
        Write32(out, pf + 24, masks->blue);
        Write32(out, pf + 28, masks->alpha);
    }
    const bool complex = image.levels > 1 || image.faces == 6;
    Write32(out, h + 104,
            kDDSCapsTexture | (complex ? kDDSCapsComplex : 0) | (image.levels > 1 ? kDDSCapsMipMap : 0));
    Write32(out, h + 108, image.faces == 6 ? kDDSCaps2CubeMap | kDDSCaps2AllFaces : 0);
    for (const std::vector<uint8_t>& surface : image.surfaces)
        out.insert(out.end(), surface.begin(), surface.end());
    return out;
}

std::vector<uint8_t> D3DXWriteBMP(const D3DXImage& image)
{
    // Only the first surface is written, so further faces and levels are left out.
    if ((image.format != D3DFMT_A8R8G8B8 && image.format != D3DFMT_X8R8G8B8) || image.surfaces.empty())
        return {};
    const UINT bytesPerPixel = image.format == D3DFMT_A8R8G8B8 ? 4 : 3;
    // BMP rows are padded to four bytes: 5 pixels of 3 bytes make 15, stored as 16.
    const UINT rowBytes = (image.width * bytesPerPixel + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * image.height;
    // 54 is the 14-byte file header plus the 40-byte info header. Zero filling also supplies the
    // row padding and marks the pixels as uncompressed.
    std::vector<uint8_t> out(54 + static_cast<size_t>(pixelBytes), 0);
    out[0] = 'B';
    out[1] = 'M';
    Write32(out, 2, static_cast<uint32_t>(out.size()));
    Write32(out, 10, 54);
    Write32(out, 14, 40);
    Write32(out, 18, image.width);
    Write32(out, 22, image.height);
    out[26] = 1;
    out[28] = static_cast<uint8_t>(bytesPerPixel * 8);
    Write32(out, 34, pixelBytes);
    Write32(out, 38, 2835);
    Write32(out, 42, 2835);
    // Bottom row first, pixels B, G, R(, A).
    const std::vector<uint8_t>& source = image.surfaces[0];
    for (UINT y = 0; y < image.height; ++y)
    {
        uint8_t* row = &out[54 + static_cast<size_t>(image.height - 1 - y) * rowBytes];
        // The source always has four bytes per pixel; copying three drops the unused X byte.
        for (UINT x = 0; x < image.width; ++x)
            std::memcpy(row + x * bytesPerPixel, &source[(static_cast<size_t>(y) * image.width + x) * 4],
                        bytesPerPixel);
    }
    return out;
}
