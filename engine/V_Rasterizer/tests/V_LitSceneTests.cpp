#include "V_RasterizerTestDevice.h"

#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/scene/V_LightManager.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using V_RasterizerTest::FrameBufferPixels;
using V_RasterizerTest::RasterizerFixture;

namespace
{
constexpr DWORD kLitFVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD colour;
};

int Channel(DWORD colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

// A quad standing in the plane y = 0, facing the camera ten units away along -y, lit by a coloured sun that
// shines along +y, in white ambient light of a quarter, and half hidden in blue fog.
class LitSceneTest : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        V_Rasterizer::SetCullMode(D3DCULL_NONE);
        V_Rasterizer::EnableZBuffer(false);
        V_Rasterizer::EnableLighting(true);
        // The vertex colour is both the diffuse and the ambient material.
        V_Rasterizer::EnableVertexColoring(true);
        V_Rasterizer::SetDiffuseSource(D3DMCS_COLOR1);
        V_Rasterizer::SetAmbientSource(D3DMCS_COLOR1);
        V_Rasterizer::SetAmbientLightColor(V_Color(0xFF404040u));
        V_Rasterizer::SetAmbientLightIntensity(1.0f);
        V_Rasterizer::EnableFog(true);
        V_Rasterizer::SetFogMode(D3DFOG_LINEAR);
        V_Rasterizer::SetFogColor(V_Color(0xFF0000FFu));
        V_Rasterizer::SetFogDistances(5.0f, 15.0f);
        V_Rasterizer::SetClearColor(V_Color(0xFF000000u));

        // Lighter at the top than at the bottom, grey 200 in the middle.
        const DWORD top = 0xFFF0F0F0u;
        const DWORD bottom = 0xFFA0A0A0u;
        const std::vector<LitVertex> quad = {
            {-2.0f, 0.0f, -1.5f, 0.0f, -1.0f, 0.0f, bottom},
            {-2.0f, 0.0f, 1.5f, 0.0f, -1.0f, 0.0f, top},
            {2.0f, 0.0f, -1.5f, 0.0f, -1.0f, 0.0f, bottom},
            {2.0f, 0.0f, 1.5f, 0.0f, -1.0f, 0.0f, top},
        };
        m_hQuad = V_VertexBufferManager::CreateVertexBuffer(kLitFVF, sizeof(LitVertex), 4, true);
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(m_hQuad);
        ASSERT_NE(buffer, nullptr);
        void* data = buffer->LockAll(0);
        ASSERT_NE(data, nullptr);
        std::memcpy(data, quad.data(), quad.size() * sizeof(LitVertex));
        buffer->Unlock();

        m_hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
        V_Light* sun = V_LightManager::GetLight(m_hSun);
        ASSERT_NE(sun, nullptr);
        sun->SetDirection(V_Vector(0.0f, 1.0f, 0.0f));
        sun->SetDiffuse(0.8f, 0.6f, 0.4f);
        ASSERT_TRUE(V_LightManager::ActivateLight(m_hSun));
    }

    // The centre pixel of a frame of the quad seen from ten units away with the given up vector.
    DWORD DrawFrom(const V_Vector& up, const char* png)
    {
        V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -10.0f, 0.0f), V_Vector(), up);
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::DrawTriangleStrip(m_hQuad, 0, 2);
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
        VorneTest::SaveFramePng(png, width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(width) * 4);
        m_Corner = frame[5 * width + 5];
        m_NearTop = frame[(height / 2 - 40) * width + width / 2];
        m_NearBottom = frame[(height / 2 + 40) * width + width / 2];
        return frame[(height / 2) * width + width / 2];
    }

    HVVERTEXBUFFER m_hQuad = V_INVALID_HANDLE;
    V_LightHandle m_hSun = V_INVALID_HANDLE;
    DWORD m_Corner = 0;
    DWORD m_NearTop = 0;
    DWORD m_NearBottom = 0;
};
} // namespace

TEST_F(LitSceneTest, LitFoggedQuadShowsSunAmbientAndFogMixed)
{
    // Grey 200/255 times (sun + ambient quarter) per channel, then half way from that to the blue fog.
    const int expected[3] = {105, 85, 193};
    struct View
    {
        V_Vector up;
        const char* png;
    };
    // Turning the camera about its view line changes no colour: the sun stays where the world has it.
    const View views[] = {{V_Vector(0.0f, 0.0f, 1.0f), "rasterizer-lit-fogged-quad"},
                          {V_Vector(1.0f, 0.0f, 1.0f), "rasterizer-lit-fogged-quad-turned"}};
    for (const View& view : views)
    {
        SCOPED_TRACE(view.png);
        const DWORD centre = DrawFrom(view.up, view.png);
        EXPECT_NEAR(Channel(centre, 16), expected[0], 3);
        EXPECT_NEAR(Channel(centre, 8), expected[1], 3);
        EXPECT_NEAR(Channel(centre, 0), expected[2], 3);
        EXPECT_EQ(m_Corner & 0x00FFFFFFu, 0u) << "the quad does not reach the corner";
    }

    // The world's up is the screen's up.
    DrawFrom(V_Vector(0.0f, 0.0f, 1.0f), "rasterizer-lit-fogged-quad");
    EXPECT_GT(Channel(m_NearTop, 16), Channel(m_NearBottom, 16) + 20);

    // Without the sun only the ambient quarter lights the quad.
    V_LightManager::DeactivateLight(m_hSun);
    const DWORD ambientOnly = DrawFrom(V_Vector(0.0f, 0.0f, 1.0f), "rasterizer-ambient-fogged-quad");
    EXPECT_NEAR(Channel(ambientOnly, 16), 25, 3);
    EXPECT_NEAR(Channel(ambientOnly, 0), 153, 3);
}
