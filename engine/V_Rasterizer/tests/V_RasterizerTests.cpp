/*
 * Drives the rasterizer's static interface through start-up, clearing, presenting, device loss and
 * shutdown, and checks the outcome through its getters, counted device calls and pixels read back.
 * Tests that need their own start-up parameters call Init and Kill themselves; the others use a
 * fixture that starts them with a windowed device. The rasterizer's state is static, so a test
 * that calls Init has to end in Kill, or its device would still be there for the next one.
 * Recovery from a lost device runs entirely inside PresentScene, so those tests step through it
 * one present at a time.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "d3d9/D3D9WindowSurface.h"

#include <gtest/gtest.h>

using V_RasterizerTest::FakeWindow;
using V_RasterizerTest::Params;
using V_RasterizerTest::FrameBufferPixel;
using V_RasterizerTest::RasterizerFixture;

namespace
{
// Statics outlive a single test, so a test that reads the count sets it to zero first.
int s_Resets = 0;
uintptr_t s_ResetContext = 0;

// Registered through SetDeviceResetCallback. It stores the context so that a test can check that
// the value given at registration, such as 99, comes back unchanged.
void CountReset(uintptr_t context)
{
    ++s_Resets;
    s_ResetContext = context;
}

} // namespace

TEST(V_RasterizerInit, RefusesResolutionsItCannotSizeWithoutMakingADevice)
{
    // With DISPLAY unset, an X client has no default server to open, so the result does not depend
    // on a screen. It must happen before Init.
    unsetenv("DISPLAY");
    struct Case
    {
        V_RESOLUTION resolution;
        bool windowed;
    };
    // Resolution 0 asks for the window's client size, which gives a full screen request no mode to
    // use. The invalid value is refused even for a window.
    const Case cases[] = {{V_RESOLUTION_INVALID, true}, {0, false}, {1, false}};
    for (const Case& c : cases)
    {
        V_RasterizerInitParams params = Params();
        params.m_Resolution = c.resolution;
        params.m_IsWindowed = c.windowed;
        EXPECT_FALSE(V_Rasterizer::Init(params, FakeWindow())) << c.resolution;
        // The Direct3D object exists although Init was refused, so Kill is needed after a failure
        // too, before the next case starts.
        EXPECT_NE(V_Rasterizer::GetDirect3DObject(), nullptr);
        EXPECT_EQ(V_Rasterizer::GetDirect3DDevice(), nullptr);
        EXPECT_FALSE(V_Rasterizer::IsInitialized());
        V_Rasterizer::Kill();
    }
}

TEST(V_RasterizerInit, WindowWithoutAClientAreaFailsWithInvalidSize)
{
    unsetenv("DISPLAY");
    V_RasterizerInitParams params = Params();
    params.m_Resolution = 0;
    // The expected box has to be scripted before the Init call that raises it. Resolution 0 takes
    // its size from the window, and no surface is registered for the fake window here to supply
    // one.
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::Init -- Invalid frame buffer size.", IDOK);
    EXPECT_FALSE(V_Rasterizer::Init(params, FakeWindow()));
    EXPECT_EQ(V_Rasterizer::GetDirect3DDevice(), nullptr);
    V_Rasterizer::Kill();
}

TEST(V_RasterizerInit, FullScreenRequestForAnUnlistedModeTakesTheFirstListedMode)
{
    unsetenv("DISPLAY");
    V_RasterizerInitParams params = Params();
    // Index 10 has no size in the resolution table. Init does not fail on it but falls back to
    // index 2, which is 640 by 480, in that mode's own 16-bit format.
    params.m_Resolution = 10;
    params.m_IsWindowed = false;
    ASSERT_TRUE(V_Rasterizer::Init(params, FakeWindow()));
    V_RESOLUTION resolution = V_RESOLUTION_INVALID;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    V_Rasterizer::GetCurrentResolution(resolution, format);
    EXPECT_EQ(resolution, 2u);
    EXPECT_EQ(format, D3DFMT_R5G6B5);
    EXPECT_TRUE(V_Rasterizer::IsFullScreen());
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    V_Rasterizer::Kill();
}

TEST_F(RasterizerFixture, WindowedDeviceTakesTheDesktopFormat)
{
    EXPECT_TRUE(V_Rasterizer::IsInitialized());
    V_RESOLUTION resolution = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    V_Rasterizer::GetCurrentResolution(resolution, format);
    EXPECT_EQ(resolution, 2u);
    EXPECT_EQ(format, D3DFMT_X8R8G8B8);
    // The unused X byte of X8R8G8B8 counts towards the depth: 8 + 8 + 8 + 8 = 32.
    EXPECT_EQ(V_Rasterizer::GetFrameBufferBitDepth(), 32u);
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    EXPECT_TRUE(V_Rasterizer::HasStencilBuffer());
}

TEST_F(RasterizerFixture, ClearsWithTheClearValues)
{
    V_Rasterizer::SetClearColor(0xFF336699);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
    V_Rasterizer::SetClearColor(0xFFFF0000);
    // The numbers are left, top, right and bottom, not a position and a size. Pixel (30, 20) keeps
    // the first colour below, so the right edge is excluded; a width of 30 would have covered it.
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET, 10, 20, 30, 40);
    V_Rasterizer::EndScene();
    V_Rasterizer::PresentScene();
    // The first ClearBuffers names three buffers but costs a single device call, so the two calls
    // make two.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Clear), 2u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Present), 1u);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 0, 0), 0xFF336699u);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 10, 20), 0xFFFF0000u);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 30, 20), 0xFF336699u);
}

TEST_F(RasterizerFixture, ClearValuesAreClamped)
{
    // The setters answer with the previous value, so each clamped value shows up in the answer of
    // the next call: 1.5 was kept as 1.0, 300 as 255 and -1 as 0.
    V_Rasterizer::SetClearDepth(1.5f);
    EXPECT_EQ(V_Rasterizer::SetClearDepth(0.5f), 1.0f);
    V_Rasterizer::SetClearStencil(300);
    EXPECT_EQ(V_Rasterizer::SetClearStencil(-1), 255);
    EXPECT_EQ(V_Rasterizer::SetClearStencil(0), 0);
}

TEST_F(RasterizerFixture, NewStartForgetsTheClearValuesAndTheReflectionOfTheLastOne)
{
    V_Rasterizer::SetClearColor(0xFF336699);
    V_Rasterizer::SetClearDepth(0.25f);
    V_Rasterizer::SetClearStencil(7);
    V_Rasterizer::EnableReflection(true);
    V_Rasterizer::Kill();
    ASSERT_TRUE(V_Rasterizer::Init(Params(), FakeWindow()));
    // Kill ended the device that the fixture's pointer referred to, so the pointer is taken again
    // from the new start.
    m_pDevice = V_Rasterizer::GetDirect3DDevice();

    // Each setter returns what was kept before it, so these calls read the values the new start
    // put in place while setting the same ones again.
    EXPECT_EQ(V_Rasterizer::SetClearColor(V_COLOR_BLACK).GetPacked(), V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(V_Rasterizer::SetClearDepth(1.0f), 1.0f);
    EXPECT_EQ(V_Rasterizer::SetClearStencil(0), 0);
    EXPECT_FALSE(V_Rasterizer::EnableReflection(false));
    // A world matrix set now is not mirrored.
    V_Matrix world;
    world.SetTranslation(0.0f, 0.0f, 5.0f);
    V_Rasterizer::SetWorldMatrix(world);
    // Element 14 is the z translation. Reflection left on from the last start would have turned it
    // into -5.
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix().m[14], 5.0f);
}

TEST(V_RasterizerInit, StencilClearWithoutStencilMakesNoDeviceCall)
{
    unsetenv("DISPLAY");
    // D16 has depth bits and no stencil bits.
    ASSERT_TRUE(V_Rasterizer::Init(Params(D3DFMT_D16), FakeWindow()));
    D3D9CallCounter* calls = D3D9GetCallCounter(V_Rasterizer::GetDirect3DDevice());
    EXPECT_FALSE(V_Rasterizer::HasStencilBuffer());
    // Direct3D rejects a clear that names a stencil buffer the device does not have. The stencil
    // flag is dropped first, which leaves nothing to clear here, while the combined request below
    // still clears depth.
    V_Rasterizer::ClearBuffers(D3DCLEAR_STENCIL);
    EXPECT_EQ(calls->Calls(D3D9CALL_Clear), 0u);
    V_Rasterizer::ClearBuffers(D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER);
    EXPECT_EQ(calls->Calls(D3D9CALL_Clear), 1u);
    V_Rasterizer::Kill();
}

TEST_F(RasterizerFixture, LostDeviceDropsFramesUntilItCanBeResetThenRestoresAndCallsBack)
{
    s_Resets = 0;
    V_Rasterizer::SetDeviceResetCallback(CountReset, 99);
    // Moves the cull mode off its default, so that the return to D3DCULL_CW after the reset can be
    // seen.
    V_Rasterizer::SetCullMode(D3DCULL_NONE);
    V_Rasterizer::SetAmbientLightColor(0xFF808080);
    V_Rasterizer::SetAmbientLightIntensity(0.5f);
    // This is the colour already scaled by the intensity, read from the device before the loss to
    // compare with the value restored after it.
    const DWORD ambient = DeviceState(D3DRS_AMBIENT);

    // The 2 is how many further presents find the device still lost. The first present meets the
    // loss, the next two are dropped, and the fourth finds a device that can be reset.
    D3D9ForceDeviceLost(m_pDevice, 2);
    V_Rasterizer::PresentScene(); // the device reports the loss
    V_Rasterizer::PresentScene(); // still lost: the frame is dropped
    V_Rasterizer::PresentScene();
    // The one counted Present is the call that reported the loss; the two dropped frames never
    // reached the device.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Present), 1u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 0u);
    EXPECT_EQ(s_Resets, 0);

    V_Rasterizer::PresentScene(); // not reset yet: reset, call back, present
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 1u);
    EXPECT_EQ(s_Resets, 1);
    EXPECT_EQ(s_ResetContext, 99u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Present), 2u);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);

    // Defaults again, except the ambient light, which keeps its colour and intensity.
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_CullMode, static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_AmbientColor, 0xFF808080u);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_AmbientIntensity, 0.5f);
    EXPECT_EQ(DeviceState(D3DRS_AMBIENT), ambient);

    // The buffers were fetched again: the frame draws.
    V_Rasterizer::SetClearColor(0xFF00FF00);
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 5, 5), 0xFF00FF00u);
    // Unregisters the callback so that a reset in a later test does not change the counter.
    V_Rasterizer::SetDeviceResetCallback(nullptr, 0);
}

TEST_F(RasterizerFixture, FailedResetLeavesTheDeviceLostAndTriesAgainLater)
{
    s_Resets = 0;
    V_Rasterizer::SetDeviceResetCallback(CountReset, 0);
    // With 0 the device can be reset as soon as the loss has been reported, so no frame is dropped
    // in between.
    D3D9ForceDeviceLost(m_pDevice, 0);
    V_Rasterizer::PresentScene();
    // Clears the count of the present that found the loss, so the numbers below cover the recovery
    // attempts alone.
    m_pCalls->Reset();

    // The failure applies to one Reset call, which lets the second attempt below succeed without
    // further scripting.
    D3D9FailNextCall(m_pDevice, D3D9CALL_Reset, D3DERR_DEVICELOST);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::CreateDevice -- Reset() failed.", IDOK);
    V_Rasterizer::PresentScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 1u);
    // Nothing was restored on the dead device, nothing presented, and nobody was told of a reset.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetRenderState), 0u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Present), 0u);
    EXPECT_EQ(s_Resets, 0);
    // D3DERR_DEVICENOTRESET is the state in which Direct3D 9 accepts a Reset, so the next present
    // can try again.
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    V_Rasterizer::PresentScene();
    // The counter was not cleared between the attempts: one failed Reset plus one that worked.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 2u);
    EXPECT_EQ(s_Resets, 1);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Present), 1u);
    EXPECT_EQ(m_pDevice->TestCooperativeLevel(), D3D_OK);
    V_Rasterizer::SetDeviceResetCallback(nullptr, 0);
}

TEST_F(RasterizerFixture, ToggleFullScreenResetsIntoTheModeOnTheNextPresent)
{
    V_Rasterizer::ToggleFullScreen(3, D3DFMT_X8R8G8B8);
    V_Rasterizer::PresentScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 1u);
    EXPECT_TRUE(V_Rasterizer::IsFullScreen());
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    EXPECT_EQ(width, 800u);
    EXPECT_EQ(height, 600u);
    D3DVIEWPORT9 viewport = {};
    m_pDevice->GetViewport(&viewport);
    // The viewport follows the new back buffer, from 640 to 800 wide, instead of keeping its
    // windowed size.
    EXPECT_EQ(viewport.Width, 800u);
}

TEST_F(RasterizerFixture, GammaWithoutFullScreenGammaChangesNothing)
{
    ASSERT_FALSE(V_Rasterizer::IsFullScreenGammaSupported());
    V_Rasterizer::SetGamma(0.5f, true);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetGammaRamp), 0u);
    D3DGAMMARAMP ramp = {};
    V_Rasterizer::GetGammaRamp(ramp);
    // The ramp starts zeroed, so a full last entry shows that GetGammaRamp filled it in although
    // no ramp was sent.
    EXPECT_EQ(ramp.red[255], 65535);
}

TEST(V_RasterizerResolution, SizesFollowTheTable)
{
    struct Case
    {
        V_RESOLUTION resolution;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {
        {2, 640, 480},   {3, 800, 600},  {4, 1024, 768},  {5, 1152, 864}, {6, 1280, 960},
        {7, 1280, 1024}, {8, 1600, 900}, {9, 1600, 1200}, {10, 0, 0},     {V_RESOLUTION_INVALID, 0, 0}};
    for (const Case& c : cases)
    {
        // Starting from 1 makes the rows without a size prove that zeros are really written.
        uint32_t width = 1;
        uint32_t height = 1;
        V_Rasterizer::GetResolutionSize(c.resolution, width, height);
        EXPECT_EQ(width, c.width) << c.resolution;
        EXPECT_EQ(height, c.height) << c.resolution;
        // Two indices give 0 by 0, so that size has no single index to look up in reverse.
        if (c.width != 0)
        {
            EXPECT_EQ(V_Rasterizer::GetResolutionFromSize(c.width, c.height), c.resolution);
        }
    }
    // A size outside the table is not matched to the nearest entry.
    EXPECT_EQ(V_Rasterizer::GetResolutionFromSize(1920, 1080), V_RESOLUTION_INVALID);
}

TEST(V_RasterizerInit, WindowResolutionTakesTheClientSizeAndPresentsIntoTheWindow)
{
    unsetenv("DISPLAY");
    D3D9TestWindow window(320, 200);
    // The surface has to be registered before Init, which reads the client size from it.
    D3D9RegisterWindowSurface(FakeWindow(), &window);
    V_RasterizerInitParams params = Params();
    params.m_Resolution = 0;
    ASSERT_TRUE(V_Rasterizer::Init(params, FakeWindow()));
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetFrameBufferSize(width, height);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 200u);
    V_Rasterizer::SetClearColor(0xFF00FF00);
    V_Rasterizer::BeginScene();
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    V_Rasterizer::EndScene();
    V_Rasterizer::PresentScene();
    EXPECT_EQ(window.Swaps(), 1);
    // Pixel (319, 199) is the last one of a 320 by 200 window, so the clear and the present both
    // covered the full area.
    EXPECT_EQ(window.ReadPixel(319, 199), 0xFF00FF00u);
    V_Rasterizer::Kill();
    // The window object is local to this test, so its registration has to go before it does. Kill
    // comes first, while the surface is still registered.
    D3D9RegisterWindowSurface(FakeWindow(), nullptr);
}

TEST(V_RasterizerMemory, StateWithoutManagersCountsTheClassAlone)
{
    // The figure is exact, so a change in the size of the state that GetMemorySize counts has to
    // be matched here. Init is not called, so no managers add to it.
    EXPECT_EQ(V_Rasterizer::GetMemorySize(), 2492u);
}
