#pragma once
// How each Direct3D format is stored in GL: internal format, client format and type for uploads and read-backs,
// and the size of one pixel (of one 4x4 block for compressed formats). GL's enumerants are held as plain numbers
// so that nothing outside the layer's sources sees a GL header.

#include "d3d9/D3D9Types.h"

struct D3D9Format
{
    enum Flags : uint32_t
    {
        Texture = 0x1,
        RenderTarget = 0x2,
        Depth = 0x4,
        Stencil = 0x8,
        Compressed = 0x10,
        // Allowed as the back buffer of a swap chain, and as the display format of the adapter.
        BackBuffer = 0x20,
        Display = 0x40,
    };

    D3DFORMAT format;
    uint32_t internalFormat;
    uint32_t pixelFormat;
    uint32_t pixelType;
    uint32_t bytes;
    uint32_t flags;

    bool Is(uint32_t flag) const { return (flags & flag) != 0; }

    // Null for a format the layer cannot store at all.
    static const D3D9Format* Find(D3DFORMAT format);
    // Every storable format, for the adapter's probe.
    static const D3D9Format* Table(uint32_t& count);
    // Bytes of one row (of one row of blocks) and number of rows (of blocks) of a surface.
    uint32_t Pitch(uint32_t width) const;
    uint32_t Rows(uint32_t height) const;
};

// The number of levels of a full mip chain down to 1 × 1.
inline UINT D3D9FullMipCount(UINT width, UINT height)
{
    UINT levels = 1;
    for (UINT side = width > height ? width : height; side > 1; side /= 2)
        ++levels;
    return levels;
}
