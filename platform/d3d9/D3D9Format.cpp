/*
 * Maps Direct3D formats to their GL storage and does the size arithmetic for rows. One constant
 * table is the source for both lookups: Find scans it and Table exposes it whole. Both hand out
 * pointers to static entries, which callers may keep and must not free. Pitch and Rows work from
 * the entry's bytes and flags, and their product is the tightly packed size of a surface.
 */
#include "d3d9/D3D9Format.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

namespace
{
using F = D3D9Format;
// Formats that can be both sampled and drawn to; rows add back-buffer and display use on top of
// this.
constexpr uint32_t kColour = F::Texture | F::RenderTarget;

// Bytes are those of Direct3D's layout of the format; the client format and type give GL the same bytes, so that
// a locked surface reads and writes exactly what a Direct3D program expects (BGRA for the ARGB formats).
const D3D9Format kFormats[] = {
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, F::Texture},
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kColour | F::BackBuffer},
    {D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4, kColour | F::BackBuffer | F::Display},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, kColour | F::BackBuffer | F::Display},
    {D3DFMT_X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, kColour | F::BackBuffer},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, kColour | F::BackBuffer},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, kColour},
    {D3DFMT_X4R4G4B4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, F::Texture},
    {D3DFMT_R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, 1, F::Texture},
    {D3DFMT_A8, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, 1, F::Texture},
    {D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, kColour},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, kColour},
    {D3DFMT_X8B8G8R8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, 4, kColour},
    {D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4, kColour},
    {D3DFMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, kColour},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8, kColour},
    {D3DFMT_L8, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, F::Texture},
    {D3DFMT_A8L8, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, F::Texture},
    {D3DFMT_L16, GL_LUMINANCE16, GL_LUMINANCE, GL_UNSIGNED_SHORT, 2, F::Texture},
    // Signed formats sample as signed values; the bump-environment stage operations that read them as such are
    // not available (the capabilities say so).
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, 2, F::Texture},
    {D3DFMT_Q8W8V8U8, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, F::Texture},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, 4, F::Texture},
    // The premultiplied variants share the block layout of their neighbours; only the meaning of colour differs.
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 8, F::Texture | F::Compressed},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, F::Texture | F::Compressed},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 16, F::Texture | F::Compressed},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, F::Texture | F::Compressed},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 16, F::Texture | F::Compressed},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, 2, kColour},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4, kColour},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8, kColour},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, 4, kColour},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, 8, kColour},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16, kColour},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, F::Depth},
    {D3DFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, F::Depth},
    {D3DFMT_D24X8, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, F::Depth},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, F::Depth | F::Stencil},
};
} // namespace

// Matches on the Direct3D format alone and returns the first hit, so a second row for the same
// format would never be found.
const D3D9Format* D3D9Format::Find(D3DFORMAT format)
{
    for (const D3D9Format& entry : kFormats)
    {
        if (entry.format == format)
            return &entry;
    }
    return nullptr;
}

const D3D9Format* D3D9Format::Table(uint32_t& count)
{
    // Taken from the array itself, so a new row is counted without any other change.
    count = static_cast<uint32_t>(sizeof(kFormats) / sizeof(kFormats[0]));
    return kFormats;
}

// For compressed formats the width is rounded up to whole blocks, and bytes is the size of a
// block: DXT1 at width 10 gives (10 + 3) / 4 = 3 blocks, so 24 bytes. An R5G6B5 row of the same
// width takes 10 * 2 = 20 bytes. No padding is added; a caller that needs aligned rows rounds the
// result up itself.
uint32_t D3D9Format::Pitch(uint32_t width) const
{
    if (Is(Compressed))
        return ((width + 3) / 4) * bytes;
    return width * bytes;
}

// A compressed height of 10 gives 3 rows of blocks. Heights 1 and 2 still give one row, so the
// smallest levels of a mip chain occupy a full block.
uint32_t D3D9Format::Rows(uint32_t height) const
{
    return Is(Compressed) ? (height + 3) / 4 : height;
}
