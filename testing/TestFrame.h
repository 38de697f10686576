#pragma once
// The pixels a test drew, read back from the device's current render target.

#include "d3d9/D3D9.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace VorneTest
{
// The pixels of the current render target as packed colours, rows from the top, read back through the device.
inline std::vector<DWORD> FrameBufferPixels(IDirect3DDevice9* device, UINT& width, UINT& height)
{
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
    D3DSURFACE_DESC desc = {};
    target->GetDesc(&desc);
    width = desc.Width;
    height = desc.Height;
    EXPECT_EQ(
        device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
        D3D_OK);
    EXPECT_EQ(device->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked = {};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&pixels[static_cast<size_t>(y) * width],
                    static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, width * 4);
    copy->UnlockRect();
    copy->Release();
    target->Release();
    return pixels;
}
} // namespace VorneTest
