#include "V_MaterialDrawFixture.h"

#include "TestPng.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>


using V_MaterialDrawTest::ExpectColour;
using V_MaterialDrawTest::MaterialDrawFixture;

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

    const Frame frame = ReadFrame("rasterizer-textured-quad");
    auto at = [&](UINT x, UINT y) { return frame.At(x, y); };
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

    const Frame frame = ReadFrame("rasterizer-detail-quad");
    auto at = [&](UINT x, UINT y) { return frame.At(x, y); };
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
