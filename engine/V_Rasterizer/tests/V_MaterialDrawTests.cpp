#include "V_TextureTestData.h"

#include "TestPng.h"
#include "V_Rasterizer/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

using V_RasterizerTest::FrameBufferPixels;
using V_TextureTest::TextureFixture;

namespace
{
constexpr DWORD kTexturedScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct TexturedVertex
{
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

// Channels within two steps of 8-bit rounding.
void ExpectColour(DWORD actual, DWORD expected, const char* where)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF), static_cast<int>((expected >> shift) & 0xFF), 2)
            << where << std::hex << " actual " << actual << " expected " << expected;
}

class MaterialDrawFixture : public TextureFixture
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
} // namespace

TEST_F(MaterialDrawFixture, TexturedQuadModulatedByTheVertexColourShowsTexelsTimesColour)
{
    const HVTEXTURE hTexture = FourTexels();
    V_Material material;
    material.Initialize();
    material.SetSingleTexture(hTexture);
    material.SetMagFilter(0, D3DTEXF_POINT);
    material.SetMinFilter(0, D3DTEXF_POINT);
    const HVVERTEXBUFFER hQuad = Quad(120, 40, 400, 0xFF808080);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::SetMaterial(material);
    V_Rasterizer::DrawTriangleList(hQuad, 0, 2);
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rasterizer-textured-quad", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    auto at = [&](UINT x, UINT y) { return frame[static_cast<size_t>(y) * width + x] | 0xFF000000; };
    // Each texel covers a quarter of the quad; the first texel row is at the top.
    ExpectColour(at(220, 140), 0xFF800000, "top left");
    ExpectColour(at(420, 140), 0xFF008000, "top right");
    ExpectColour(at(220, 340), 0xFF000080, "bottom left");
    ExpectColour(at(420, 340), 0xFF808080, "bottom right");
    ExpectColour(at(60, 240), 0xFF000000, "outside");

    V_Rasterizer::SetDefaultMaterial();
    V_VertexBufferManager::DestroyVertexBuffer(hQuad);
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(MaterialDrawFixture, DetailStageDoublesTheModulatedBaseAndTheDefaultMaterialShowsTheVertexColour)
{
    const HVTEXTURE hBase = FourTexels();
    const HVTEXTURE hDetail = V_TextureManager::CreateTexture(1, 1, D3DFMT_X8R8G8B8, false, 1);
    V_LockedTexture locked;
    ASSERT_TRUE(V_TextureManager::GetTexture(hDetail)->Lock(locked, false, 0));
    *static_cast<DWORD*>(locked.m_pPixels) = 0xFF404040;
    V_TextureManager::GetTexture(hDetail)->Unlock();
    V_Material detail;
    detail.Initialize();
    detail.SetDetailTextures(hBase, hDetail);
    detail.SetMagFilter(0, D3DTEXF_POINT);
    const HVVERTEXBUFFER hQuad = Quad(120, 40, 400, 0xFFFFFFFF);
    const HVVERTEXBUFFER hPlain = Quad(0, 0, 40, 0xFF336699);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::SetMaterial(detail);
    V_Rasterizer::DrawTriangleList(hQuad, 0, 2);
    // A handle without a material draws with the default one: the vertex colour alone.
    V_Rasterizer::SetMaterial(HVMATERIAL(nullptr));
    V_Rasterizer::DrawTriangleList(hPlain, 0, 2);
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rasterizer-detail-quad", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    auto at = [&](UINT x, UINT y) { return frame[static_cast<size_t>(y) * width + x] | 0xFF000000; };
    // White times the texel, then twice the detail's quarter grey: half the texel.
    ExpectColour(at(220, 140), 0xFF800000, "detail over red");
    ExpectColour(at(420, 340), 0xFF808080, "detail over white");
    ExpectColour(at(20, 20), 0xFF336699, "default material");

    V_Rasterizer::SetDefaultMaterial();
    V_VertexBufferManager::DestroyVertexBuffer(hQuad);
    V_VertexBufferManager::DestroyVertexBuffer(hPlain);
    V_TextureManager::ReleaseTexture(hBase);
    V_TextureManager::ReleaseTexture(hDetail);
}
