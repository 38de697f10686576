#pragma once
// Image files in memory for the utility calls: DDS and TGA parsed into levels of a Direct3D format, and DDS and BMP
// written from them. Parsing treats the bytes as outside input: every size is checked against the bytes present.

#include "d3d9/D3D9Types.h"

#include <cstddef>
#include <vector>

struct D3DXImage
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0;
    UINT height = 0;
    UINT levels = 0;
    UINT faces = 1;
    // Face-major, each level's rows (of blocks) tightly packed, rows from the top.
    std::vector<std::vector<uint8_t>> surfaces;

    const std::vector<uint8_t>& Surface(UINT face, UINT level) const { return surfaces[face * levels + level]; }
};

// The largest side an image file may give; larger ones are refused before anything is allocated.
constexpr UINT D3DX_MAX_IMAGE_SIDE = 16384;

bool D3DXParseDDS(const uint8_t* data, size_t size, D3DXImage& image);
// Uncompressed and run-length encoded true-colour and grey images, either row order; a colour map is skipped.
bool D3DXParseTGA(const uint8_t* data, size_t size, D3DXImage& image);

std::vector<uint8_t> D3DXWriteDDS(const D3DXImage& image);
// 24-bit rows for an image without alpha, 32-bit with it; the image must be A8R8G8B8 or X8R8G8B8.
std::vector<uint8_t> D3DXWriteBMP(const D3DXImage& image);
