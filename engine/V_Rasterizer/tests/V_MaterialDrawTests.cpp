#include "V_MaterialDrawFixture.h"

#include "TestPng.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/system/V_Trace.h"
#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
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

// A chain of stages that would end past the device's stages fails at every draw ("SetTextureStageState" refused for
// the first stage the device lacks). It is cut at load to end at the device's last stage, said once in the trace;
// a chain that ends within the device's stages is read as written. Every material drawn here raises no report.
TEST_F(MaterialDrawFixture, StagesPastTheDevicesAreCutAtLoadAndTheMaterialDraws)
{
    const uint32_t deviceStages = V_Rasterizer::GetMaxTextureBlendStages();
    ASSERT_GT(deviceStages, 1u);
    ASSERT_LT(deviceStages, V_MATERIAL_STAGE_TOTAL);
    const HVVERTEXBUFFER hQuad = Quad(120, 40, 400, 0xFF808080);
    for (const uint32_t enabled : {1u, deviceStages - 1, deviceStages, V_MATERIAL_STAGE_TOTAL})
    {
        SCOPED_TRACE(testing::Message() << enabled << " stages enabled");
        V_Material written;
        written.Initialize();
        for (uint32_t stage = 0; stage < V_MATERIAL_STAGE_TOTAL; ++stage)
            written.SetColorOp(stage, stage < enabled ? D3DTOP_MODULATE : D3DTOP_DISABLE);
        V_File out;
        uint32_t size = 0;
        ASSERT_TRUE(out.OpenMemoryForWrite(u"stages.mat") && written.Write(out) && out.GetSize(size));
        const std::vector<uint8_t> bytes(out.GetMemoryData(), out.GetMemoryData() + size);

        // A line of the test's own, so the read's message is the last line only when the read wrote one.
        V_Trace::Write(u"before the read", u"test", u"test", 0);
        V_Material material;
        V_File in;
        ASSERT_TRUE(in.OpenMemoryBytes(bytes.data(), size, u"stages.mat") && material.Read(in));
        const bool cut = enabled >= deviceStages;
        const uint32_t end = cut ? deviceStages - 1 : enabled;
        for (uint32_t stage = 0; stage < end; ++stage)
            EXPECT_EQ(material.GetColorOp(stage), static_cast<DWORD>(D3DTOP_MODULATE)) << "stage " << stage;
        EXPECT_EQ(material.GetColorOp(end), static_cast<DWORD>(D3DTOP_DISABLE));
        const std::u16string trace = V_Trace::GetLineText();
        EXPECT_EQ(trace.find(u"stages.mat uses more texture stages") != std::u16string::npos, cut)
            << VorneTest::ToUtf8(trace);

        ASSERT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::SetMaterial(material);
        V_Rasterizer::DrawTriangleList(hQuad, 0, 2);
        V_Rasterizer::EndScene();
    }
    V_Rasterizer::SetDefaultMaterial();
    V_VertexBufferManager::DestroyVertexBuffer(hQuad);
}
