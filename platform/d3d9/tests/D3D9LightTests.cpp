#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/D3DX9Math.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <numbers>

using D3D9Test::DeviceFixture;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

D3DLIGHT9 Directional(float dx, float dy, float dz)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Direction = {dx, dy, dz};
    return light;
}

D3DLIGHT9 Point(float x, float y, float z)
{
    D3DLIGHT9 light = {};
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    light.Position = {x, y, z};
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    return light;
}

D3DLIGHT9 Spot(float dx, float dy, float dz)
{
    D3DLIGHT9 light = Point(0.0f, 0.0f, 0.0f);
    light.Type = D3DLIGHT_SPOT;
    light.Direction = {dx, dy, dz};
    light.Theta = 0.5f;
    light.Phi = 1.0f;
    light.Falloff = 1.0f;
    return light;
}

int Channel(DWORD colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xFF);
}

struct Rgb
{
    int r;
    int g;
    int b;
};

void ExpectColour(DWORD colour, const Rgb& expected, int tolerance, const char* what)
{
    EXPECT_NEAR(Channel(colour, 16), expected.r, tolerance) << what;
    EXPECT_NEAR(Channel(colour, 8), expected.g, tolerance) << what;
    EXPECT_NEAR(Channel(colour, 0), expected.b, tolerance) << what;
}

// A camera at the origin looking along -z; a unit quad facing it two units away fills the middle of the view.
class LightFixture : public DeviceFixture
{
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        D3DXMATRIX projection;
        D3DXMatrixPerspectiveFovRH(&projection, kPi / 2.0f, 1.0f, 0.5f, 10.0f);
        ASSERT_EQ(m_pDevice->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    // The quad in its own frame: at z = -2 with its normal towards +z, white.
    void DrawQuad()
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(D3D9MakeCurrent(m_pDevice));
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glColor4ub(255, 255, 255, 255);
        glVertex3f(-1.0f, -1.0f, -2.0f);
        glVertex3f(-1.0f, 1.0f, -2.0f);
        glVertex3f(1.0f, 1.0f, -2.0f);
        glVertex3f(1.0f, -1.0f, -2.0f);
        glEnd();
    }

    DWORD Centre() { return ReadPixel(32, 24); }
};
} // namespace

TEST_F(DeviceFixture, SetLightRefusesWhatDirect3DRefuses)
{
    D3DLIGHT9 badType = Point(0, 0, 0);
    badType.Type = static_cast<D3DLIGHTTYPE>(4);
    D3DLIGHT9 negativeRange = Point(0, 0, 0);
    negativeRange.Range = -1.0f;
    D3DLIGHT9 hugeRange = Point(0, 0, 0);
    hugeRange.Range = 1.0e20f;
    D3DLIGHT9 negativeAttenuation = Point(0, 0, 0);
    negativeAttenuation.Attenuation1 = -0.5f;
    D3DLIGHT9 noAttenuation = Point(0, 0, 0);
    noAttenuation.Attenuation0 = 0.0f;
    D3DLIGHT9 innerWiderThanOuter = Spot(0, 0, -1);
    innerWiderThanOuter.Theta = 1.2f;
    D3DLIGHT9 outerPastPi = Spot(0, 0, -1);
    outerPastPi.Phi = 3.5f;
    const D3DLIGHT9 spotWithoutDirection = Spot(0, 0, 0);
    const D3DLIGHT9 directionalWithoutDirection = Directional(0, 0, 0);
    const D3DLIGHT9* refused[] = {&badType,
                                  &negativeRange,
                                  &hugeRange,
                                  &negativeAttenuation,
                                  &noAttenuation,
                                  &innerWiderThanOuter,
                                  &outerPastPi,
                                  &spotWithoutDirection,
                                  &directionalWithoutDirection};
    for (const D3DLIGHT9* light : refused)
        EXPECT_EQ(m_pDevice->SetLight(0, light), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetLight(0, nullptr), D3DERR_INVALIDCALL);
    D3DLIGHT9 back = {};
    EXPECT_EQ(m_pDevice->GetLight(0, &back), D3DERR_INVALIDCALL) << "nothing was taken";

    // A directional light ignores range and attenuation, as Direct3D does.
    D3DLIGHT9 directional = Directional(0, 0, -1);
    directional.Range = -5.0f;
    EXPECT_EQ(m_pDevice->SetLight(3, &directional), D3D_OK);
    EXPECT_EQ(m_pDevice->GetLight(3, &back), D3D_OK);
    EXPECT_EQ(back.Range, -5.0f);
}

TEST_F(DeviceFixture, LightEnableGivesANewIndexTheDefaultLightAndCapsTheActiveLights)
{
    ASSERT_EQ(m_pDevice->LightEnable(40, FALSE), D3D_OK);
    D3DLIGHT9 light = {};
    ASSERT_EQ(m_pDevice->GetLight(40, &light), D3D_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Direction.z, 1.0f);
    BOOL enabled = TRUE;
    ASSERT_EQ(m_pDevice->GetLightEnable(40, &enabled), D3D_OK);
    EXPECT_EQ(enabled, FALSE);
    EXPECT_EQ(m_pDevice->GetLightEnable(41, &enabled), D3DERR_INVALIDCALL);

    D3DCAPS9 caps = {};
    m_pDevice->GetDeviceCaps(&caps);
    for (DWORD index = 100; index < 100 + caps.MaxActiveLights; ++index)
        ASSERT_EQ(m_pDevice->LightEnable(index, TRUE), D3D_OK) << index;
    EXPECT_EQ(m_pDevice->LightEnable(7, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->LightEnable(100, TRUE), D3D_OK) << "enabling an enabled light takes no second slot";
    ASSERT_EQ(m_pDevice->LightEnable(101, FALSE), D3D_OK);
    EXPECT_EQ(m_pDevice->LightEnable(7, TRUE), D3D_OK);
    EXPECT_EQ(m_pDevice->GetLightEnable(7, &enabled), D3D_OK);
    EXPECT_NE(enabled, FALSE);

    // A reset forgets every light, as it does every other state.
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(64, 48);
    ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
    EXPECT_EQ(m_pDevice->GetLight(7, &light), D3DERR_INVALIDCALL);
    EXPECT_FALSE(D3D9IsGLEnabled(m_pDevice, GL_LIGHT0));
}

TEST_F(LightFixture, LitQuadTakesTheColourOfEachKindOfLight)
{
    D3DLIGHT9 tinted = Directional(0, 0, -1);
    tinted.Diffuse = {0.5f, 1.0f, 0.25f, 1.0f};
    D3DLIGHT9 ambientOnly = Directional(0, 0, 1);
    ambientOnly.Ambient = {0.25f, 0.25f, 0.25f, 1.0f};
    D3DLIGHT9 linear = Point(0, 0, 0);
    linear.Attenuation0 = 0.0f;
    linear.Attenuation1 = 1.0f;
    D3DLIGHT9 constantTwo = Point(0, 0, 0);
    constantTwo.Attenuation0 = 2.0f;
    // Inner and outer cone alike: a hard edge, the same in GL and Direct3D.
    D3DLIGHT9 wideSpot = Spot(0, 0, -1);
    wideSpot.Theta = wideSpot.Phi = 1.6f;
    struct Case
    {
        const char* what;
        D3DLIGHT9 light;
        Rgb expected;
        const char* png = nullptr;
    };
    // Every corner of the quad is sqrt(6) from the origin at a cosine of 2 / sqrt(6) to the normal.
    const Case cases[] = {
        {"directional onto the face", tinted, {128, 255, 64}, "d3d9_lit_quad_directional"},
        {"directional onto the back, ambient term only", ambientOnly, {64, 64, 64}},
        {"point light, linear attenuation", linear, {85, 85, 85}},
        {"point light, constant attenuation 2", constantTwo, {104, 104, 104}},
        {"spot light, quad inside its cone", wideSpot, {208, 208, 208}, "d3d9_lit_quad_spot"},
        {"spot light turned away", Spot(0, 1, 0), {0, 0, 0}},
    };
    // The ambient material follows the vertex colour, so the light's ambient term shows.
    m_pDevice->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
    for (const Case& c : cases)
    {
        ASSERT_EQ(m_pDevice->SetLight(0, &c.light), D3D_OK) << c.what;
        ASSERT_EQ(m_pDevice->LightEnable(0, TRUE), D3D_OK);
        DrawQuad();
        ExpectColour(Centre(), c.expected, 3, c.what);
        if (c.png != nullptr)
            SaveFrame(c.png);
    }
}

// Direct3D keeps the material apart from where its colours come from; GL's colour tracking overwrites the material
// while it is on, so a material set before its colour source changes must still be the one lit.
TEST_F(LightFixture, MaterialSetBeforeItsColourSourceChangesIsTheOneLit)
{
    const D3DLIGHT9 light = Directional(0, 0, -1);
    ASSERT_EQ(m_pDevice->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(m_pDevice->LightEnable(0, TRUE), D3D_OK);
    D3DMATERIAL9 red = {};
    red.Diffuse = {1.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* what;
        DWORD diffuseSource;
        Rgb expected;
    };
    const Case cases[] = {
        {"the material's diffuse colour", D3DMCS_MATERIAL, {255, 0, 0}},
        {"the vertex colour again", D3DMCS_COLOR1, {255, 255, 255}},
        {"the material's diffuse colour once more", D3DMCS_MATERIAL, {255, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // The material first, while the previous source is still in force.
        ASSERT_EQ(m_pDevice->SetMaterial(&red), D3D_OK);
        ASSERT_EQ(m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuseSource), D3D_OK);
        DrawQuad();
        ExpectColour(Centre(), c.expected, 3, c.what);
    }
}

TEST_F(LightFixture, LightsStayInWorldSpaceWhenTheViewTurns)
{
    const D3DLIGHT9 light = Directional(0, 0, -1);
    ASSERT_EQ(m_pDevice->SetLight(2, &light), D3D_OK);
    ASSERT_EQ(m_pDevice->LightEnable(2, TRUE), D3D_OK);
    DrawQuad();
    ExpectColour(Centre(), {255, 255, 255}, 2, "facing the light");

    // The view turns a quarter about y and the world turns back: the quad fills the same pixels, but in the world
    // it now faces across the light, which does not reach it.
    D3DMATRIX view = {};
    view._12 = view._21 = 0.0f;
    view._13 = -1.0f;
    view._31 = 1.0f;
    view._22 = view._44 = 1.0f;
    D3DMATRIX world = {};
    world._13 = 1.0f;
    world._31 = -1.0f;
    world._22 = world._44 = 1.0f;
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(m_pDevice->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    DrawQuad();
    ExpectColour(Centre(), {0, 0, 0}, 2, "side on to the light");
}

TEST_F(LightFixture, VertexFogBlendsLinearlyWithDepth)
{
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    m_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    const float start = 1.0f;
    const float end = 3.0f;
    m_pDevice->SetRenderState(D3DRS_FOGSTART, std::bit_cast<DWORD>(start));
    m_pDevice->SetRenderState(D3DRS_FOGEND, std::bit_cast<DWORD>(end));
    DrawQuad();
    // Halfway between start and end: half white, half blue.
    ExpectColour(Centre(), {128, 128, 255}, 3, "depth 2 of 1 to 3");
    SaveFrame("d3d9_fogged_quad");
}
