#pragma once
// The rasterizer with the texture and material managers, drawing screen quads of texture coordinates 0 to 1 with
// lighting and the z buffer off, on a black frame.

#include "V_TextureTestData.h"

#include "TestPng.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace V_MaterialDrawTest
{
constexpr DWORD kTexturedScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct TexturedVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

// Channels within two steps of 8-bit rounding.
inline void ExpectColour(DWORD actual, DWORD expected, const char* where)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 2)
            << where << std::hex << " actual " << actual << " expected " << expected;
}

class MaterialDrawFixture : public V_TextureTest::TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        V_Rasterizer::EnableLighting(false);
        V_Rasterizer::EnableZBuffer(false);
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    }

    // A quad over pixels [left, left + size) × [top, top + size), texture coordinates 0 to 1, one vertex colour;
    // its triangles run counter-clockwise on screen, as the engine's culling keeps them.
    HVVERTEXBUFFER Quad(float left, float top, float size, DWORD colour)
    {
        const float right = left + size;
        const float bottom = top + size;
        const std::vector<TexturedVertex> vertices = {
            {left, top, 0.5f, 1.0f, colour, 0, 0},     {left, bottom, 0.5f, 1.0f, colour, 0, 1},
            {right, top, 0.5f, 1.0f, colour, 1, 0},    {right, top, 0.5f, 1.0f, colour, 1, 0},
            {left, bottom, 0.5f, 1.0f, colour, 0, 1},  {right, bottom, 0.5f, 1.0f, colour, 1, 1}};
        const HVVERTEXBUFFER handle = V_VertexBufferManager::CreateDynamicVertexBuffer(
            kTexturedScreenFVF, sizeof(TexturedVertex), static_cast<uint32_t>(vertices.size()), true);
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
        EXPECT_NE(buffer, nullptr);
        if (buffer != nullptr)
        {
            std::memcpy(buffer->LockAll(D3DLOCK_DISCARD), vertices.data(), vertices.size() * sizeof(TexturedVertex));
            buffer->Unlock();
        }
        return handle;
    }

    // The current target read back and saved as a PNG for a person to look at; At gives opaque colours.
    struct Frame
    {
        std::vector<DWORD> pixels;
        UINT width = 0;
        UINT height = 0;
        DWORD At(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x] | 0xFF000000; }
    };
    Frame ReadFrame(const char* pngName)
    {
        Frame frame;
        frame.pixels = V_RasterizerTest::FrameBufferPixels(m_pDevice, frame.width, frame.height);
        VorneTest::SaveFramePng(pngName, frame.width, frame.height,
                                reinterpret_cast<const uint8_t*>(frame.pixels.data()),
                                static_cast<size_t>(frame.width) * 4);
        return frame;
    }

    // Red and green on the top row, blue and white below.
    HVTEXTURE FourTexels()
    {
        const HVTEXTURE hTexture = V_TextureManager::CreateTexture(2, 2, D3DFMT_A8R8G8B8, false, 1);
        V_Texture* texture = V_TextureManager::GetTexture(hTexture);
        V_LockedTexture locked;
        EXPECT_TRUE(texture != nullptr && texture->Lock(locked, false, 0));
        const DWORD texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        for (uint32_t y = 0; y < 2 && texture != nullptr; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch, &texels[y * 2], 8);
        if (texture != nullptr)
            texture->Unlock();
        return hTexture;
    }
};
} // namespace V_MaterialDrawTest
