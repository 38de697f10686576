/*
 * Checks the cache that stands between the render state setters and the device. A setter compares
 * the new value with the cached one, sends it if they differ, and generally answers with the
 * previous value. Three things are compared: DeviceState gives what the device holds, Sent counts
 * how often a state was sent, and GetRenderStateSet shows the cache. The counts do not include the
 * start-up pass, which has already put the defaults in place, so a test begins with cache and
 * device in step.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using V_RasterizerTest::Bits;
using V_RasterizerTest::RasterizerFixture;

TEST_F(RasterizerFixture, DefaultsPassSendsEveryStateOnceWithItsDefault)
{
    // Values are DWORDs, as SetRenderState takes them. Float states travel as their raw bits, so a
    // fog density of 1.0 is expected as 0x3F800000 and not as 1.
    struct Expected
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Expected defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_DEPTHBIAS, 0},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_ALPHATESTENABLE, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_ALPHAREF, 0},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_NORMALIZENORMALS, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_SCISSORTESTENABLE, FALSE},
        {D3DRS_DITHERENABLE, FALSE},
        {D3DRS_SPECULARENABLE, FALSE},
        {D3DRS_ANTIALIASEDLINEENABLE, FALSE},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_COLORVERTEX, TRUE},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_COLORWRITEENABLE, 15},
        {D3DRS_AMBIENT, 0xFF000000},
        {D3DRS_STENCILENABLE, FALSE},
        {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_STENCILREF, 0},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
        {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
        {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGCOLOR, 0xFF0000FF},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGDENSITY, Bits(1.0f)},
        {D3DRS_FOGSTART, Bits(10.0f)},
        {D3DRS_FOGEND, Bits(100.0f)},
    };
    // The start-up pass already set these values, yet this pass sends them again. Unlike a single
    // setter it does not skip a state because its value is unchanged, which is what makes it fit
    // to restore a device after a reset.
    V_Rasterizer::SetDefaultRenderStates();
    V_Rasterizer::SetDefaultFogStates();
    for (const Expected& expected : defaults)
    {
        EXPECT_EQ(DeviceState(expected.state), expected.value) << expected.state;
        // The ambient value was already on the device from the start-up pass.
        if (expected.state != D3DRS_AMBIENT)
        {
            EXPECT_EQ(Sent(expected.state), 1u) << expected.state;
        }
    }
    // Two-sided stencil and the local viewer are not sent: the cache already holds their defaults.
    EXPECT_EQ(Sent(D3DRS_TWOSIDEDSTENCILMODE), 0u);
    EXPECT_EQ(Sent(D3DRS_LOCALVIEWER), 0u);
    EXPECT_FALSE(V_Rasterizer::GetRenderStateSet().m_TwoSidedStencil);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_AmbientIntensity, 0.0f);
}

TEST_F(RasterizerFixture, UnchangedValueMakesNoDeviceCall)
{
    // The first answer is the default and the second is the value just set, so two calls make one
    // send.
    EXPECT_EQ(V_Rasterizer::SetCullMode(D3DCULL_NONE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(V_Rasterizer::SetCullMode(D3DCULL_NONE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(Sent(D3DRS_CULLMODE), 1u);
    EXPECT_EQ(DeviceState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));

    EXPECT_TRUE(V_Rasterizer::EnableLighting(true) == false);
    EXPECT_TRUE(V_Rasterizer::EnableLighting(true));
    EXPECT_EQ(Sent(D3DRS_LIGHTING), 1u);

    // The answer says that writes were on. Turning them off clears the whole mask, from 15 (red 1,
    // green 2, blue 4, alpha 8) to 0.
    EXPECT_TRUE(V_Rasterizer::EnableColorWrites(false));
    EXPECT_EQ(DeviceState(D3DRS_COLORWRITEENABLE), 0u);

    DWORD source = 0;
    DWORD destination = 0;
    // The previous modes come back through the two references. The destination already has this
    // value, so the source alone is sent.
    V_Rasterizer::SetBlendModes(D3DBLEND_ONE, source, D3DBLEND_INVSRCALPHA, destination);
    EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(destination, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(Sent(D3DRS_SRCBLEND), 1u);
    EXPECT_EQ(Sent(D3DRS_DESTBLEND), 0u);
    // One send each for cull mode, lighting, colour writes and source blend; the repeated calls
    // add nothing.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetRenderState), 4u);
}

TEST_F(RasterizerFixture, ZBiasIsClampedToSixteen)
{
    EXPECT_EQ(V_Rasterizer::SetZBias(20), 0u);
    EXPECT_EQ(DeviceState(D3DRS_DEPTHBIAS), 16u);
    // As a DWORD, -1 is the largest value, 0xFFFFFFFF, and is clamped to 16 as well. That equals
    // the kept bias, so nothing is sent.
    EXPECT_EQ(V_Rasterizer::SetZBias(static_cast<DWORD>(-1)), 16u);
    EXPECT_EQ(Sent(D3DRS_DEPTHBIAS), 1u);
}

TEST_F(RasterizerFixture, AlphaReferenceIsComparedAsTheByteSent)
{
    // The fraction is scaled to a byte and truncated: 0.501 * 255 = 127.755, which gives 127.
    V_Rasterizer::SetAlphaTestCompareValue(0.501f);
    EXPECT_EQ(DeviceState(D3DRS_ALPHAREF), 127u);
    // 0.5 * 255 = 127.5 also gives 127, so no call is made even though the floats differ.
    EXPECT_FLOAT_EQ(V_Rasterizer::SetAlphaTestCompareValue(0.5f), 0.501f);
    EXPECT_EQ(Sent(D3DRS_ALPHAREF), 1u);
    // Out of range input is limited, not wrapped: 1.2 would scale to 306 and is sent as 255.
    V_Rasterizer::SetAlphaTestCompareValue(1.2f);
    EXPECT_EQ(DeviceState(D3DRS_ALPHAREF), 255u);
    EXPECT_EQ(Sent(D3DRS_ALPHAREF), 2u);
}

TEST_F(RasterizerFixture, AmbientIsSentScaledAndOnlyWhenTheDeviceValueChanges)
{
    EXPECT_EQ(DeviceState(D3DRS_AMBIENT), 0xFF000000u);
    V_Rasterizer::SetAmbientLightColor(0xFFFFFFFF);
    // Intensity 0 scales every colour to black: no new device value.
    EXPECT_EQ(Sent(D3DRS_AMBIENT), 0u);
    V_Rasterizer::SetAmbientLightColor(0xFF808080);
    V_Rasterizer::SetAmbientLightColor(0xFFFFFFFF);
    EXPECT_EQ(Sent(D3DRS_AMBIENT), 0u);
    // The colours set at intensity 0 were kept though not sent, so raising the intensity is enough
    // to bring the last one, white, to the device.
    EXPECT_EQ(V_Rasterizer::SetAmbientLightIntensity(1.0f), 0.0f);
    EXPECT_EQ(DeviceState(D3DRS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(Sent(D3DRS_AMBIENT), 1u);
    V_Rasterizer::SetAmbientLightIntensity(0.5f);
    // Each colour channel is scaled and truncated, 255 * 0.5 = 127.5 to 0x7F, while alpha stays at
    // 0xFF.
    EXPECT_EQ(DeviceState(D3DRS_AMBIENT), 0xFF7F7F7Fu);
    // The answer is the previous intensity; the 7.0 itself is limited to 1.0, as the cache shows
    // next.
    EXPECT_EQ(V_Rasterizer::SetAmbientLightIntensity(7.0f), 0.5f);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_AmbientIntensity, 1.0f);
}

TEST_F(RasterizerFixture, FailedCallIsReportedAndTheCacheKeepsTheNewValue)
{
    D3D9FailNextRenderState(m_pDevice, D3DRS_CULLMODE, E_FAIL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::SetCullMode -- SetRenderState() failed.", IDOK);
    EXPECT_EQ(V_Rasterizer::SetCullMode(D3DCULL_CCW), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_CullMode, static_cast<DWORD>(D3DCULL_CCW));
    // The cache took the new value although the device call failed, so asking for it again counts
    // as unchanged. The count stays at the one failed send, and the state is not retried until a
    // different value is set.
    V_Rasterizer::SetCullMode(D3DCULL_CCW);
    EXPECT_EQ(Sent(D3DRS_CULLMODE), 1u);

    // The local viewer reports nothing.
    D3D9FailNextRenderState(m_pDevice, D3DRS_LOCALVIEWER, E_FAIL);
    V_Rasterizer::EnableLocalViewer(false);
    // The one box is that of the cull mode; the failed local viewer call added none.
    EXPECT_EQ(VorneTest::CountBoxes(u"V_Rasterizer Error"), 1u);
}

TEST_F(RasterizerFixture, ScissorRectangleIsOrderedBeforeItIsSent)
{
    // Both pairs are given the wrong way round: left 100 with right 10, and top 40 with bottom 20.
    // Each pair is swapped on its own.
    V_Rasterizer::SetScissorRect(100, 40, 10, 20);
    RECT rect = {};
    ASSERT_EQ(m_pDevice->GetScissorRect(&rect), D3D_OK);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.bottom, 40);
}

TEST_F(RasterizerFixture, MaterialSourcesAreSentAgainOnceUnknown)
{
    // The cache already holds D3DMCS_COLOR1, so this call sends nothing.
    V_Rasterizer::SetDiffuseSource(D3DMCS_COLOR1);
    EXPECT_EQ(Sent(D3DRS_DIFFUSEMATERIALSOURCE), 0u);
    V_Rasterizer::ResetMaterialSourceCache();
    // Forgetting the sources stores 0xFFFFFFFF, which matches no real source. The next set
    // therefore always differs and is sent, and the marker comes back as the previous value.
    EXPECT_EQ(V_Rasterizer::SetDiffuseSource(D3DMCS_COLOR1), 0xFFFFFFFFu);
    EXPECT_EQ(Sent(D3DRS_DIFFUSEMATERIALSOURCE), 1u);
}

TEST_F(RasterizerFixture, ApplyingASetReachesOnlyTheStatesThatDiffer)
{
    // Works on a copy of the current set, so the fields left alone equal the cache and cause no
    // calls.
    V_RenderStateSet set = V_Rasterizer::GetRenderStateSet();
    set.m_ZWrites = false;
    set.m_FogColor = 0xFF123456;
    set.m_FogTableMode = D3DFOG_EXP; // never applied
    V_Rasterizer::ApplyRenderStateSet(set);
    // Three fields were changed but two calls are made: depth writes and fog colour. The table
    // mode stays D3DFOG_NONE on the device.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetRenderState), 2u);
    EXPECT_EQ(DeviceState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceState(D3DRS_FOGCOLOR), 0xFF123456u);
    EXPECT_EQ(DeviceState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_NONE));
}

TEST_F(RasterizerFixture, FogSettersReachTheDeviceOnlyOnChange)
{
    EXPECT_FALSE(V_Rasterizer::EnableFog(true));
    EXPECT_TRUE(V_Rasterizer::EnableFog(true));
    EXPECT_EQ(Sent(D3DRS_FOGENABLE), 1u);

    // The mode goes to vertex fog alone; the table mode is left as it was.
    EXPECT_EQ(V_Rasterizer::SetFogMode(D3DFOG_EXP), static_cast<DWORD>(D3DFOG_LINEAR));
    EXPECT_EQ(Sent(D3DRS_FOGVERTEXMODE), 1u);
    EXPECT_EQ(Sent(D3DRS_FOGTABLEMODE), 0u);

    EXPECT_EQ(V_Rasterizer::SetFogStart(20.0f), 10.0f);
    EXPECT_EQ(Sent(D3DRS_FOGSTART), 1u);
    EXPECT_EQ(Sent(D3DRS_FOGEND), 0u);
    // The setters above have already made calls, so the total is noted here and compared after the
    // next one.
    const UINT before = m_pCalls->Calls(D3D9CALL_SetRenderState);
    float start = 0.0f;
    float end = 0.0f;
    // Start 20 was set just above and end 100 is the default, so neither differs. The previous
    // distances are still handed back through the references.
    V_Rasterizer::SetFogDistances(20.0f, 100.0f, start, end);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetRenderState), before);
    EXPECT_EQ(start, 20.0f);
    EXPECT_EQ(end, 100.0f);
    EXPECT_EQ(V_Rasterizer::SetFogDensity(0.25f), 1.0f);
    EXPECT_EQ(DeviceState(D3DRS_FOGDENSITY), Bits(0.25f));
}

TEST_F(RasterizerFixture, FailedFogStartLeavesTheEndAlone)
{
    D3D9FailNextRenderState(m_pDevice, D3DRS_FOGSTART, E_FAIL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::SetFogDistances -- SetRenderState() failed.", IDOK);
    // The start is sent first, and its failure ends the call before the end distance is touched.
    // The cache already has the new start of 30, while the end keeps its default of 100.
    V_Rasterizer::SetFogDistances(30.0f, 300.0f);
    EXPECT_EQ(Sent(D3DRS_FOGEND), 0u);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_FogStart, 30.0f);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_FogEnd, 100.0f);
}

TEST_F(RasterizerFixture, FailedFogModeAnswersZero)
{
    D3D9FailNextRenderState(m_pDevice, D3DRS_FOGVERTEXMODE, E_FAIL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::SetFogMode -- SetRenderState() failed.", IDOK);
    // A failed call answers 0 and not the previous mode, D3DFOG_LINEAR, so a caller cannot use the
    // answer to restore the mode.
    EXPECT_EQ(V_Rasterizer::SetFogMode(D3DFOG_EXP2), 0u);
    D3D9FailNextRenderState(m_pDevice, D3DRS_FOGENABLE, E_FAIL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::EnableFog -- SetRenderState() failed.", IDOK);
    EXPECT_FALSE(V_Rasterizer::EnableFog(true));
    // The cache says fog is on although the call failed, the same rule as for the cull mode.
    EXPECT_TRUE(V_Rasterizer::GetRenderStateSet().m_Fog);
}

TEST_F(RasterizerFixture, RangeFogFollowsTheCapability)
{
    // Range fog depends on the device's capabilities, so both outcomes are covered and the device
    // in use decides which one runs.
    if (V_Rasterizer::IsRangeFogSupported())
    {
        EXPECT_FALSE(V_Rasterizer::EnableRangeFog(true));
        EXPECT_EQ(DeviceState(D3DRS_RANGEFOGENABLE), static_cast<DWORD>(TRUE));
    }
    else
    {
        // Without support the request is dropped entirely: nothing is sent, and the cache does not
        // claim that range fog is on.
        EXPECT_FALSE(V_Rasterizer::EnableRangeFog(true));
        EXPECT_EQ(Sent(D3DRS_RANGEFOGENABLE), 0u);
        EXPECT_FALSE(V_Rasterizer::GetRenderStateSet().m_RangeFog);
    }
}

TEST_F(RasterizerFixture, ColourSettersTakeAndGiveColoursAndSendThePackedValue)
{
    EXPECT_EQ(V_Rasterizer::SetFogColor(V_COLOR_ORANGE), V_COLOR_BLUE);
    EXPECT_EQ(DeviceState(D3DRS_FOGCOLOR), 0xFFFF8000u);
    // An alpha of 0.5 packs to 0x7F, because 127.5 is truncated.
    EXPECT_EQ(V_Rasterizer::SetTextureFactor(V_Color(0.0f, 1.0f, 0.0f, 0.5f)), V_COLOR_WHITE);
    EXPECT_EQ(DeviceState(D3DRS_TEXTUREFACTOR), 0x7F00FF00u);
    // At the default intensity of 0 any colour would be scaled to black, and gold would never show
    // on the device.
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    EXPECT_EQ(V_Rasterizer::SetAmbientLightColor(V_COLOR_GOLD), V_COLOR_BLACK);
    EXPECT_EQ(DeviceState(D3DRS_AMBIENT), 0xFFE5BF29u);
    // A returned colour can be passed straight back to restore the old value; the next answer is
    // then the grey that was set in between.
    const V_Color clear = V_Rasterizer::SetClearColor(V_COLOR_GREY);
    EXPECT_EQ(V_Rasterizer::SetClearColor(clear), V_COLOR_GREY);
}
