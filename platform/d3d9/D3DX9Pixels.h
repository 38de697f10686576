#pragma once
// Pixels of the Direct3D formats the utility calls convert between, as colours of four floats 0..1. Block-compressed
// formats decode only.

#include "d3d9/D3D9Types.h"

#include <vector>

// Image files store their fields little-endian.
inline uint16_t D3DXReadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

struct D3DXColour
{
    float r;
    float g;
    float b;
    float a;
};

// An uncompressed format as channel masks over the little-endian value of its bytes; a luminance format keeps its
// level in the red mask.
struct D3DXChannelMasks
{
    D3DFORMAT format;
    UINT bytes;
    uint32_t red;
    uint32_t green;
    uint32_t blue;
    uint32_t alpha;
    bool luminance;
};

// Null for a compressed format or one without a mask layout.
const D3DXChannelMasks* D3DXFindChannelMasks(D3DFORMAT format);
// The format whose layout these bits and masks describe, D3DFMT_UNKNOWN when none.
D3DFORMAT D3DXFormatFromMasks(UINT bits, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, bool luminance);

bool D3DXCanDecode(D3DFORMAT format);
bool D3DXCanEncode(D3DFORMAT format);

// width × height colours, rows from the top; bits holds rows (of blocks) pitch bytes apart.
bool D3DXDecodePixels(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                      std::vector<D3DXColour>& colours);
bool D3DXEncodePixels(D3DFORMAT format, const std::vector<D3DXColour>& colours, UINT width, UINT height,
                      uint8_t* bits, UINT pitch);

// Resamples a width × height image to the target size: point for D3DX_FILTER_POINT and NONE, else the average of
// the source texels each target texel covers (a box, which is a linear filter when enlarging).
std::vector<D3DXColour> D3DXResample(const std::vector<D3DXColour>& colours, UINT width, UINT height,
                                     UINT targetWidth, UINT targetHeight, DWORD filter);

// The same resample between two four-byte formats whose colour channels lie alike, on the bytes themselves: the
// same size copied, or shrunk by whole factors other than by a point filter. Writes what decoding, resampling and
// encoding would write; false, nothing written, for any other pair of formats or sizes.
bool D3DXCanResampleBytes(D3DFORMAT format, UINT width, UINT height, D3DFORMAT targetFormat, UINT targetWidth,
                          UINT targetHeight, DWORD filter);
bool D3DXResampleBytes(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                       D3DFORMAT targetFormat, uint8_t* targetBits, UINT targetPitch, UINT targetWidth,
                       UINT targetHeight, DWORD filter);
