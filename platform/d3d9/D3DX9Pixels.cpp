/*
 * Converts pixels between Direct3D's byte formats and float colours, and resamples images between
 * sizes. Uncompressed formats are rows of one mask table, which decoding, encoding and the format
 * look-ups share; the DXT block formats have their own decoder and no encoder. The usual path is
 * D3DXDecodePixels, then D3DXResample, then D3DXEncodePixels, with a vector of colours between the
 * steps. D3DXResampleBytes is a shortcut for pairs of four-byte formats that D3DXCanResampleBytes
 * accepts, and has to give the bytes the long path would. Buffers carry no length, so the caller
 * answers for their size.
 */
#include "d3d9/D3DX9Pixels.h"

#include "d3d9/D3DX9.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace
{
using Layout = D3DXChannelMasks;

// Columns are format, bytes per pixel, red, green, blue and alpha masks, and the luminance flag.
// An alpha mask of 0 means the format has none, and the X formats differ from their A twins only
// there. No two rows may describe the same layout, since D3DXFormatFromMasks returns the first
// that fits.
const Layout kLayouts[] = {
    {D3DFMT_A8R8G8B8, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, false},
    {D3DFMT_X8R8G8B8, 4, 0xFF0000, 0xFF00, 0xFF, 0, false},
    {D3DFMT_R8G8B8, 3, 0xFF0000, 0xFF00, 0xFF, 0, false},
    {D3DFMT_A8B8G8R8, 4, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, false},
    {D3DFMT_X8B8G8R8, 4, 0xFF, 0xFF00, 0xFF0000, 0, false},
    {D3DFMT_R5G6B5, 2, 0xF800, 0x7E0, 0x1F, 0, false},
    {D3DFMT_X1R5G5B5, 2, 0x7C00, 0x3E0, 0x1F, 0, false},
    {D3DFMT_A1R5G5B5, 2, 0x7C00, 0x3E0, 0x1F, 0x8000, false},
    {D3DFMT_A4R4G4B4, 2, 0xF00, 0xF0, 0xF, 0xF000, false},
    {D3DFMT_X4R4G4B4, 2, 0xF00, 0xF0, 0xF, 0, false},
    {D3DFMT_A8, 1, 0, 0, 0, 0xFF, false},
    {D3DFMT_L8, 1, 0xFF, 0, 0, 0, true},
    {D3DFMT_A8L8, 2, 0xFF, 0, 0, 0xFF00, true},
};

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

float Extract(uint32_t value, uint32_t mask)
{
    // This test has to precede the shift: countr_zero of 0 is 32, and shifting a 32-bit value that
    // far is undefined.
    if (mask == 0)
        return 0.0f;
    const int shift = std::countr_zero(mask);
    // Dividing by the field's own maximum makes a full field exactly 1. With mask 0x7E0 the shift
    // is 5 and the maximum 63, so the value 0x400 gives 32 / 63, about 0.51.
    return static_cast<float>((value & mask) >> shift) / static_cast<float>(mask >> shift);
}

uint32_t Insert(float channel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    // Adding a half before the cast rounds to the nearest step. A channel of 0.5 under mask 0xF800
    // gives 0.5 × 31 + 0.5 = 16, stored as 0x8000. Channels outside 0..1 are clamped first, so
    // they cannot spill into a neighbouring field.
    const float scaled = std::clamp(channel, 0.0f, 1.0f) * static_cast<float>(top) + 0.5f;
    return (std::min(static_cast<uint32_t>(scaled), top) << shift) & mask;
}

D3DXColour From565(uint16_t value)
{
    return {Extract(value, 0xF800), Extract(value, 0x7E0), Extract(value, 0x1F), 1.0f};
}

// The weights should add up to 1. Alpha is set to 1 rather than mixed, because the end points are
// opaque and DecodeBlock fills in any stored alpha afterwards.
D3DXColour Blend(const D3DXColour& a, const D3DXColour& b, float wa, float wb)
{
    return {a.r * wa + b.r * wb, a.g * wa + b.g * wb, a.b * wa + b.b * wb, 1.0f};
}


// The colour half of a block: two 5:6:5 end points and sixteen two-bit indices.
void DecodeColours(const uint8_t* block, bool threeColourMode, D3DXColour out[16])
{
    const uint16_t c0 = D3DXReadLE16(block);
    const uint16_t c1 = D3DXReadLE16(block + 2);
    D3DXColour palette[4];
    palette[0] = From565(c0);
    palette[1] = From565(c1);
    // In DXT1 the order of the end points picks the mode: c0 above c1 gives two blends at thirds,
    // otherwise one midpoint and a transparent black fourth entry. The other formats pass false
    // and get four colours whatever the order. The comparison is on the raw 16-bit values, not on
    // the decoded colours.
    if (c0 > c1 || !threeColourMode)
    {
        palette[2] = Blend(palette[0], palette[1], 2.0f / 3.0f, 1.0f / 3.0f);
        palette[3] = Blend(palette[0], palette[1], 1.0f / 3.0f, 2.0f / 3.0f);
    }
    else
    {
        palette[2] = Blend(palette[0], palette[1], 0.5f, 0.5f);
        palette[3] = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    // Texel 0 sits in the lowest two bits, so a first index byte of 0xE4 gives texels 0 to 3 the
    // palette entries 0, 1, 2 and 3. The top byte is cast before its shift, which could otherwise
    // run into the sign bit of an int.
    const uint32_t indices = block[4] | (block[5] << 8) | (block[6] << 16) | (static_cast<uint32_t>(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeBlock(D3DFORMAT format, const uint8_t* block, D3DXColour out[16])
{
    if (format == D3DFMT_DXT1)
    {
        DecodeColours(block, true, out);
        return;
    }
    // A 16-byte block holds its alpha in the first eight bytes and its colours in the last eight.
    // Colours are decoded first because DecodeColours writes alpha too, and the code below then
    // replaces it.
    DecodeColours(block + 8, false, out);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
    {
        // Explicit alpha has four bits per texel, the even texel in the low half of each byte. A
        // byte of 0xA3 gives texel 0 an alpha of 3 / 15 and texel 1 an alpha of 10 / 15.
        for (int i = 0; i < 16; ++i)
            out[i].a = static_cast<float>((block[i / 2] >> (4 * (i % 2))) & 0xF) / 15.0f;
        return;
    }
    const float a0 = block[0] / 255.0f;
    const float a1 = block[1] / 255.0f;
    float alphas[8] = {a0, a1};
    for (int i = 2; i < 8; ++i)
    {
        // As with the colours, the order of the end points picks the mode. Above, six steps lie
        // between them: 255 and 0 give 6/7 for entry 2 down to 1/7 for entry 7. Otherwise there
        // are four steps at fifths, and entries 6 and 7 are fixed at 0 and 1.
        if (block[0] > block[1])
            alphas[i] = (a0 * static_cast<float>(8 - i) + a1 * static_cast<float>(i - 1)) / 7.0f;
        else
            alphas[i] = i < 6 ? (a0 * static_cast<float>(6 - i) + a1 * static_cast<float>(i - 1)) / 5.0f
                              : (i == 6 ? 0.0f : 1.0f);
    }
    // The sixteen three-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six
    // bytes are joined into one 48-bit number before any index is taken.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        out[i].a = alphas[(indices >> (3 * i)) & 7];
}

// Coordinates outside the image take the nearest edge texel, which lets the bilinear filter ask
// for neighbours at -1 or at width. Both sizes must be at least 1, or the clamp's bounds would
// cross.
D3DXColour Sample(const std::vector<D3DXColour>& colours, UINT width, UINT height, int x, int y)
{
    x = std::clamp(x, 0, static_cast<int>(width) - 1);
    y = std::clamp(y, 0, static_cast<int>(height) - 1);
    return colours[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
}
} // namespace

// The pointer leads into the static table, so it stays valid and nobody frees it.
const D3DXChannelMasks* D3DXFindChannelMasks(D3DFORMAT format)
{
    for (const Layout& layout : kLayouts)
    {
        if (layout.format == format)
            return &layout;
    }
    return nullptr;
}

D3DFORMAT D3DXFormatFromMasks(UINT bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool luminance)
{
    for (const Layout& layout : kLayouts)
    {
        // Alpha has to match exactly, which is what tells A8R8G8B8 from X8R8G8B8. For luminance
        // the green and blue masks are not compared, so a caller may pass anything there.
        if (layout.bytes * 8 == bits && layout.red == red && layout.alpha == alpha && layout.luminance == luminance &&
            (luminance || (layout.green == green && layout.blue == blue)))
            return layout.format;
    }
    return D3DFMT_UNKNOWN;
}

bool D3DXCanDecode(D3DFORMAT format)
{
    return D3DXFindChannelMasks(format) != nullptr || IsBlockFormat(format);
}

bool D3DXCanEncode(D3DFORMAT format)
{
    return D3DXFindChannelMasks(format) != nullptr;
}

bool D3DXDecodePixels(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                      std::vector<D3DXColour>& colours)
{
    // The output is sized and filled with opaque black before the format is looked up, so a false
    // return still replaces what the vector held.
    colours.assign(static_cast<size_t>(width) * height, D3DXColour{0, 0, 0, 1});
    if (IsBlockFormat(format))
    {
        // DXT1 blocks take 8 bytes, the others 16. The block counts round up, as even a 1 by 1
        // level is stored as a whole block, and pitch is the distance between rows of blocks.
        const UINT blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        for (UINT by = 0; by < (height + 3) / 4; ++by)
        {
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx)
            {
                D3DXColour block[16];
                DecodeBlock(format, bits + static_cast<size_t>(by) * pitch + static_cast<size_t>(bx) * blockBytes,
                            block);
                for (UINT i = 0; i < 16; ++i)
                {
                    const UINT x = bx * 4 + i % 4;
                    const UINT y = by * 4 + i / 4;
                    // Texels past the edge are dropped: an image 6 wide reads two blocks across
                    // and ignores columns 6 and 7.
                    if (x < width && y < height)
                        colours[static_cast<size_t>(y) * width + x] = block[i];
                }
            }
        }
        return true;
    }
    const Layout* layout = D3DXFindChannelMasks(format);
    if (layout == nullptr)
        return false;
    for (UINT y = 0; y < height; ++y)
    {
        const uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x)
        {
            // Bytes are joined lowest first, whatever the host's byte order. In R8G8B8, therefore,
            // the first byte in memory is blue.
            uint32_t value = 0;
            for (UINT b = 0; b < layout->bytes; ++b)
                value |= static_cast<uint32_t>(row[x * layout->bytes + b]) << (8 * b);
            D3DXColour& c = colours[static_cast<size_t>(y) * width + x];
            c.r = Extract(value, layout->red);
            c.g = layout->luminance ? c.r : Extract(value, layout->green);
            c.b = layout->luminance ? c.r : Extract(value, layout->blue);
            // A format without alpha reads as opaque, where Extract alone would give 0.
            c.a = layout->alpha != 0 ? Extract(value, layout->alpha) : 1.0f;
        }
    }
    return true;
}

bool D3DXEncodePixels(D3DFORMAT format, const std::vector<D3DXColour>& colours, UINT width, UINT height,
                      uint8_t* bits, UINT pitch)
{
    const Layout* layout = D3DXFindChannelMasks(format);
    if (layout == nullptr || colours.size() < static_cast<size_t>(width) * height)
        return false;
    for (UINT y = 0; y < height; ++y)
    {
        // Only width × bytes of each row are written and the rest of the pitch is left alone.
        // D3DXLoadSurfaceFromSurface relies on this to fill a rectangle inside a larger image.
        uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x)
        {
            const D3DXColour& c = colours[static_cast<size_t>(y) * width + x];
            // Luminance as Direct3D weighs it.
            const float level = layout->luminance ? 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b : c.r;
            // A mask of 0 adds nothing, so the unused bits of an X format are written as 0.
            uint32_t value = Insert(level, layout->red) | Insert(c.a, layout->alpha);
            if (!layout->luminance)
                value |= Insert(c.g, layout->green) | Insert(c.b, layout->blue);
            for (UINT b = 0; b < layout->bytes; ++b)
                row[x * layout->bytes + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    return true;
}

std::vector<D3DXColour> D3DXResample(const std::vector<D3DXColour>& colours, UINT width, UINT height,
                                     UINT targetWidth, UINT targetHeight, DWORD filter)
{
    std::vector<D3DXColour> target(static_cast<size_t>(targetWidth) * targetHeight);
    // Only the low byte selects the filter; flags in the higher bits have no effect here.
    const DWORD kind = filter & 0xFF;
    const bool point = kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT;
    const float sx = static_cast<float>(width) / static_cast<float>(targetWidth);
    const float sy = static_cast<float>(height) / static_cast<float>(targetHeight);
    for (UINT y = 0; y < targetHeight; ++y)
    {
        for (UINT x = 0; x < targetWidth; ++x)
        {
            D3DXColour& out = target[static_cast<size_t>(y) * targetWidth + x];
            // At equal sizes both scales are 1, so this branch copies each texel exactly, whatever
            // the filter.
            if (point || (width == targetWidth && height == targetHeight))
            {
                // The cast truncates, so going from 4 texels to 2 picks source columns 0 and 2.
                out = Sample(colours, width, height, static_cast<int>(static_cast<float>(x) * sx),
                             static_cast<int>(static_cast<float>(y) * sy));
                continue;
            }
            // One shrinking axis is enough to take the box for both; an axis that grows then
            // averages over a single texel.
            if (sx > 1.0f || sy > 1.0f)
            {
                // Shrinking: the mean of the source texels under the target texel.
                const UINT x0 = static_cast<UINT>(static_cast<float>(x) * sx);
                const UINT y0 = static_cast<UINT>(static_cast<float>(y) * sy);
                // The end rounds up, so texels partly covered count in full: from 5 to 2, target 0
                // averages columns 0 to 2 and target 1 columns 2 to 4. The outer max keeps at
                // least one column, so the divisor n is never 0.
                const UINT x1 = std::max(x0 + 1, std::min(width, static_cast<UINT>(std::ceil((x + 1) * sx))));
                const UINT y1 = std::max(y0 + 1, std::min(height, static_cast<UINT>(std::ceil((y + 1) * sy))));
                D3DXColour sum = {0, 0, 0, 0};
                for (UINT v = y0; v < y1; ++v)
                {
                    for (UINT u = x0; u < x1; ++u)
                    {
                        const D3DXColour& c = Sample(colours, width, height, static_cast<int>(u), static_cast<int>(v));
                        sum.r += c.r;
                        sum.g += c.g;
                        sum.b += c.b;
                        sum.a += c.a;
                    }
                }
                const float n = static_cast<float>((x1 - x0) * (y1 - y0));
                out = {sum.r / n, sum.g / n, sum.b / n, sum.a / n};
                continue;
            }
            // Enlarging: bilinear between the texel centres.
            const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
            // floor, not a cast, because the first positions are negative. From 2 texels to 4, x =
            // 0 lies at -0.25, giving ix = -1 and tx = 0.75, and both neighbours clamp to texel 0.
            // x = 1 lies at 0.25, three parts texel 0 to one part texel 1.
            const int ix = static_cast<int>(std::floor(fx));
            const int iy = static_cast<int>(std::floor(fy));
            const float tx = fx - static_cast<float>(ix);
            const float ty = fy - static_cast<float>(iy);
            const D3DXColour c00 = Sample(colours, width, height, ix, iy);
            const D3DXColour c10 = Sample(colours, width, height, ix + 1, iy);
            const D3DXColour c01 = Sample(colours, width, height, ix, iy + 1);
            const D3DXColour c11 = Sample(colours, width, height, ix + 1, iy + 1);
            const auto mix = [&](float a, float b, float c, float d)
            { return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty; };
            out = {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
                   mix(c00.a, c10.a, c01.a, c11.a)};
        }
    }
    return target;
}

bool D3DXCanResampleBytes(D3DFORMAT format, UINT width, UINT height, D3DFORMAT targetFormat, UINT targetWidth,
                          UINT targetHeight, DWORD filter)
{
    const Layout* from = D3DXFindChannelMasks(format);
    const Layout* to = D3DXFindChannelMasks(targetFormat);
    // The byte loop treats the fourth byte as alpha, so alpha must be absent or lie exactly there.
    const auto byteAlpha = [](const Layout* layout) { return layout->alpha == 0 || layout->alpha == 0xFF000000u; };
    // The zero tests stand before the remainders, which would otherwise divide by zero. A target
    // larger than its source leaves a remainder (2 % 4 is 2), so enlarging is refused here as
    // well.
    if (from == nullptr || to == nullptr || from->bytes != 4 || to->bytes != 4 || from->luminance ||
        to->luminance || from->red != to->red || from->green != to->green || from->blue != to->blue ||
        !byteAlpha(from) || !byteAlpha(to) || width == 0 || height == 0 || targetWidth == 0 || targetHeight == 0 ||
        width % targetWidth != 0 || height % targetHeight != 0)
        return false;
    const DWORD kind = filter & 0xFF;
    const bool point = kind == D3DX_FILTER_NONE || kind == D3DX_FILTER_POINT;
    // A point filter takes one texel where the byte loop averages, so the two agree only when the
    // size stays the same.
    return !point || (width == targetWidth && height == targetHeight);
}

bool D3DXResampleBytes(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                       D3DFORMAT targetFormat, uint8_t* targetBits, UINT targetPitch, UINT targetWidth,
                       UINT targetHeight, DWORD filter)
{
    if (!D3DXCanResampleBytes(format, width, height, targetFormat, targetWidth, targetHeight, filter))
        return false;
    const Layout* from = D3DXFindChannelMasks(format);
    const Layout* to = D3DXFindChannelMasks(targetFormat);
    const UINT fx = width / targetWidth;
    const UINT fy = height / targetHeight;
    const bool alphaIn = from->alpha != 0;
    const bool alphaOut = to->alpha != 0;
    const float n = static_cast<float>(fx * fy);
    // The colour path's values: each byte as its float, summed in its order, divided and rounded as it does. Each
    // texel is read once and its bytes converted in place: the loop runs for every texel of a picture, and in the
    // checked builds every container access, table look-up and inner loop was a call or a check of its own.
    for (UINT y = 0; y < targetHeight; ++y)
    {
        uint8_t* out = targetBits + static_cast<size_t>(y) * targetPitch;
        const uint8_t* const rows = bits + static_cast<size_t>(y) * fy * pitch;
        for (UINT x = 0; x < targetWidth; ++x, out += 4)
        {
            // The names stand for byte positions 0 to 3, not for channels: in A8R8G8B8 byte 0 is
            // blue. That does no harm, as both formats place their colours alike and each byte is
            // averaged by itself.
            float red = 0.0f;
            float green = 0.0f;
            float blue = 0.0f;
            float alpha = 0.0f;
            const uint8_t* row = rows + static_cast<size_t>(x) * fx * 4;
            for (UINT v = 0; v < fy; ++v, row += pitch)
            {
                const uint8_t* const end = row + static_cast<size_t>(fx) * 4;
                for (const uint8_t* in = row; in != end; in += 4)
                {
                    uint8_t texel[4];
                    std::memcpy(texel, in, sizeof(texel));
                    red += static_cast<float>(texel[0]) / 255.0f;
                    green += static_cast<float>(texel[1]) / 255.0f;
                    blue += static_cast<float>(texel[2]) / 255.0f;
                    alpha += alphaIn ? static_cast<float>(texel[3]) / 255.0f : 1.0f;
                }
            }
            // Insert with mask 0xFF rounds as the encoder does: bytes 255 and 0 average to 0.5,
            // and 0.5 × 255 + 0.5 gives 128.
            out[0] = static_cast<uint8_t>(Insert(red / n, 0xFF));
            out[1] = static_cast<uint8_t>(Insert(green / n, 0xFF));
            out[2] = static_cast<uint8_t>(Insert(blue / n, 0xFF));
            // An absent source alpha was summed as 1 per texel and so becomes 255 here; an absent
            // target alpha is written as 0, matching D3DXEncodePixels.
            out[3] = alphaOut ? static_cast<uint8_t>(Insert(alpha / n, 0xFF)) : 0;
        }
    }
    return true;
}
