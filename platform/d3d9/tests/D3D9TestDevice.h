#pragma once
// A headless device for the layer's tests: no display is consulted, whatever the machine has.

#include "d3d9/D3D9.h"

#include "TestPng.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace D3D9Test
{
inline constexpr DWORD kRed = 0xFFFF0000;
inline constexpr DWORD kGreen = 0xFF00FF00;
inline constexpr DWORD kBlue = 0xFF0000FF;

inline IDirect3D9* CreateObject()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    return Direct3DCreate9(D3D_SDK_VERSION);
}

inline D3DPRESENT_PARAMETERS Presentation(UINT width, UINT height, D3DFORMAT depth = D3DFMT_D24S8)
{
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = width;
    p.BackBufferHeight = height;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    p.AutoDepthStencilFormat = depth;
    return p;
}

// The Direct3D object and one device on it, released in the order a program would.
class DeviceFixture : public ::testing::Test
{
protected:
    static constexpr UINT kWidth = 64;
    static constexpr UINT kHeight = 48;

    void SetUp() override
    {
        m_pD3D = CreateObject();
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS p = Presentation(kWidth, kHeight);
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_pDevice),
                  D3D_OK);
    }

    void TearDown() override
    {
        if (m_pDevice != nullptr)
        {
            EXPECT_EQ(m_pDevice->Release(), 0u);
        }
        if (m_pD3D != nullptr)
        {
            EXPECT_EQ(m_pD3D->Release(), 0u);
        }
    }

    // A render-target surface copied out as a program would read it, handed to the reader while it is locked.
    template <typename Reader> void ReadSurface(IDirect3DSurface9* surface, Reader reader)
    {
        IDirect3DSurface9* copy = nullptr;
        D3DSURFACE_DESC desc = {};
        surface->GetDesc(&desc);
        EXPECT_EQ(m_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                         nullptr),
                  D3D_OK);
        EXPECT_EQ(m_pDevice->GetRenderTargetData(surface, copy), D3D_OK);
        D3DLOCKED_RECT locked = {};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        reader(desc, static_cast<const uint8_t*>(locked.pBits), static_cast<size_t>(locked.Pitch));
        copy->UnlockRect();
        copy->Release();
    }

    // The back buffer, the same way.
    template <typename Reader> void ReadFrame(Reader reader)
    {
        IDirect3DSurface9* backBuffer = nullptr;
        ASSERT_EQ(m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
        ReadSurface(backBuffer, reader);
        backBuffer->Release();
    }

    // The pixels of a render-target surface as packed colours, rows from the top.
    std::vector<DWORD> ReadSurface(IDirect3DSurface9* surface)
    {
        std::vector<DWORD> pixels;
        ReadSurface(surface, [&](const D3DSURFACE_DESC& desc, const uint8_t* bits, size_t pitch)
                    { pixels = Pixels(desc, bits, pitch); });
        return pixels;
    }

    static std::vector<DWORD> Pixels(const D3DSURFACE_DESC& desc, const uint8_t* bits, size_t pitch)
    {
        std::vector<DWORD> pixels(static_cast<size_t>(desc.Width) * desc.Height);
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width], bits + y * pitch, desc.Width * 4);
        return pixels;
    }

    std::vector<DWORD> ReadBackBuffer()
    {
        std::vector<DWORD> pixels;
        ReadFrame([&](const D3DSURFACE_DESC& desc, const uint8_t* bits, size_t pitch)
                  { pixels = Pixels(desc, bits, pitch); });
        return pixels;
    }

    // The colour of one pixel of the back buffer: the bytes of D3DFMT_X8R8G8B8.
    DWORD ReadPixel(UINT x, UINT y)
    {
        DWORD value = 0;
        ReadFrame(
            [&](const D3DSURFACE_DESC&, const uint8_t* bits, size_t pitch)
            {
                const uint8_t* pixel = bits + y * pitch + x * 4;
                value = pixel[0] | (pixel[1] << 8) | (pixel[2] << 16) | (static_cast<DWORD>(pixel[3]) << 24);
            });
        return value;
    }

    // The whole back buffer as a PNG for a person to look at (see TestPng.h).
    void SaveFrame(const char* name)
    {
        ReadFrame([&](const D3DSURFACE_DESC& desc, const uint8_t* bits, size_t pitch)
                  { VorneTest::SaveFramePng(name, desc.Width, desc.Height, bits, pitch); });
    }

    IDirect3D9* m_pD3D = nullptr;
    IDirect3DDevice9* m_pDevice = nullptr;
};
} // namespace D3D9Test
