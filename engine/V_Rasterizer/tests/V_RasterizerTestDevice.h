/*
 * Starts the rasterizer on an offscreen device for each test and shuts it down afterwards, with
 * helpers for reading back what the device received. Tests derive from the fixture, or call Init
 * themselves with the same parameters when something must be prepared first.
 */
#pragma once
// The rasterizer started headless, as the editor's view starts it but without a window the layer knows: the device
// runs offscreen with one of the fixed sizes.

#include "V_Rasterizer/V_Rasterizer.h"
#include "TestFrame.h"
#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace V_RasterizerTest
{
inline HWND FakeWindow()
{
    // Only a non-null value to pass along; no window stands behind it.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
}

inline V_RasterizerInitParams Params(D3DFORMAT zBuffer = D3DFMT_D24S8)
{
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    params.m_IsWindowed = true;
    params.m_ZBufferFormat = zBuffer;
    return params;
}

class RasterizerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The display variables must be gone before Init, which then runs headless.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(V_Rasterizer::Init(Params(), FakeWindow()));
        m_pDevice = V_Rasterizer::GetDirect3DDevice();
        m_pCalls = D3D9GetCallCounter(m_pDevice);
        ASSERT_NE(m_pCalls, nullptr);
        // Leaves the calls made by Init out of the counts.
        m_pCalls->Reset();
    }

    void TearDown() override { V_Rasterizer::Kill(); }

    DWORD DeviceState(D3DRENDERSTATETYPE state)
    {
        // A filler that shows up if the device writes nothing.
        DWORD value = 0xDEADBEEF;
        EXPECT_EQ(m_pDevice->GetRenderState(state, &value), D3D_OK);
        return value;
    }

    UINT Sent(D3DRENDERSTATETYPE state) { return m_pCalls->RenderStateCalls(state); }

    IDirect3DDevice9* m_pDevice = nullptr;
    D3D9CallCounter* m_pCalls = nullptr;
};

using VorneTest::FrameBufferPixels;

inline DWORD FrameBufferPixel(IDirect3DDevice9* device, UINT x, UINT y)
{
    UINT width = 0;
    UINT height = 0;
    // The call fills in width before the index is computed, an order guaranteed since C++17. The
    // position must lie inside the frame.
    return FrameBufferPixels(device, width, height)[static_cast<size_t>(y) * width + x];
}

// Float render states travel as their bit pattern: 1.0f is 0x3F800000.
inline DWORD Bits(float value)
{
    return std::bit_cast<DWORD>(value);
}
} // namespace V_RasterizerTest
