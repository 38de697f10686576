/*
 * Sends Direct3D states to a device and checks them from both ends: the value the device reports
 * back, and the state its OpenGL context ends up in. A call counter, read through the testing
 * interface, shows that each accepted or deliberately failed call is counted. Most checks run from
 * tables of state and value pairs. The OpenGL table resets the device before each case, so a case
 * lists just what differs from the defaults and may rely on those defaults. No test here draws
 * anything; the OpenGL queries alone must see the states applied.
 */
#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/GLStateMap.h"

// Has to stand before the OpenGL headers: glext.h declares functions such as
// glGetSamplerParameteriv only when it is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using D3D9Test::DeviceFixture;

namespace
{
// Render states are DWORDs, so a float travels as its bit pattern: 1.0f is sent as 0x3F800000, not
// as 1.
DWORD F(float value)
{
    return GLStateMap::FloatBits(value);
}

// Serves both as a value to send and as a value to expect.
struct Setting
{
    D3DRENDERSTATETYPE state;
    DWORD value;
};
} // namespace

TEST_F(DeviceFixture, RenderStatesStartAtDirect3DDefaults)
{
    const Setting defaults[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},
        {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_LIGHTING, TRUE},
        {D3DRS_COLORWRITEENABLE, 0xF},
        {D3DRS_STENCILMASK, 0xFFFFFFFF},
        {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
        {D3DRS_FOGEND, F(1.0f)},
        {D3DRS_FOGDENSITY, F(1.0f)},
        {D3DRS_CLIPPING, TRUE},
        {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS},
        {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
        {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
        {D3DRS_DEPTHBIAS, 0},
        {D3DRS_LOCALVIEWER, TRUE},
    };
    for (const Setting& expected : defaults)
    {
        // A filler that matches no default, so a getter that reported success without writing
        // would fail, even for states whose default is 0.
        DWORD value = 0x12345678;
        ASSERT_EQ(m_pDevice->GetRenderState(expected.state, &value), D3D_OK) << expected.state;
        EXPECT_EQ(value, expected.value) << expected.state;
    }
}

// Every state the engine's render-state cache and fog setters send is kept as sent and counted once per call.
TEST_F(DeviceFixture, CachedRenderStatesRoundTripAndAreCounted)
{
    // Each state may appear just once: the checks below expect a count of one, and a second entry
    // would overwrite the first value. Values go in raw, so the depth bias of 16 is compared as an
    // integer here although the device reads it as float bits.
    const Setting settings[] = {
        {D3DRS_ZENABLE, D3DZB_FALSE},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_ZFUNC, D3DCMP_GREATER},
        {D3DRS_DEPTHBIAS, 16},
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_ALPHATESTENABLE, TRUE},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATER},
        {D3DRS_ALPHAREF, 127},
        {D3DRS_FILLMODE, D3DFILL_WIREFRAME},
        {D3DRS_SHADEMODE, D3DSHADE_FLAT},
        {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_NORMALIZENORMALS, TRUE},
        {D3DRS_DIFFUSEMATERIALSOURCE, 0},
        {D3DRS_SPECULARMATERIALSOURCE, 1},
        {D3DRS_AMBIENTMATERIALSOURCE, 2},
        {D3DRS_EMISSIVEMATERIALSOURCE, 1},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_SCISSORTESTENABLE, TRUE},
        {D3DRS_DITHERENABLE, TRUE},
        {D3DRS_SPECULARENABLE, TRUE},
        {D3DRS_LOCALVIEWER, FALSE},
        {D3DRS_ANTIALIASEDLINEENABLE, TRUE},
        {D3DRS_CLIPPING, FALSE},
        {D3DRS_COLORVERTEX, FALSE},
        {D3DRS_TEXTUREFACTOR, 0x80402010},
        {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
        {D3DRS_LIGHTING, FALSE},
        {D3DRS_COLORWRITEENABLE, 0},
        {D3DRS_AMBIENT, 0xFF7F7F7F},
        {D3DRS_STENCILENABLE, TRUE},
        {D3DRS_TWOSIDEDSTENCILMODE, TRUE},
        {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
        {D3DRS_STENCILREF, 3},
        {D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO},
        {D3DRS_STENCILZFAIL, D3DSTENCILOP_INCR},
        {D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE},
        {D3DRS_CCW_STENCILFUNC, D3DCMP_NOTEQUAL},
        {D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_INVERT},
        {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_DECR},
        {D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECRSAT},
        {D3DRS_FOGENABLE, TRUE},
        {D3DRS_RANGEFOGENABLE, TRUE},
        {D3DRS_FOGCOLOR, 0xFF0000FF},
        {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
        {D3DRS_FOGDENSITY, F(0.5f)},
        {D3DRS_FOGSTART, F(10.0f)},
        {D3DRS_FOGEND, F(100.0f)},
    };
    D3D9CallCounter* calls = D3D9GetCallCounter(m_pDevice);
    ASSERT_NE(calls, nullptr);
    // Clears what was counted before this point, so that the totals below belong to this list
    // alone.
    calls->Reset();
    for (const Setting& setting : settings)
        ASSERT_EQ(m_pDevice->SetRenderState(setting.state, setting.value), D3D_OK) << setting.state;
    // Reading starts only after the whole list is sent. A state that spilled into another's slot
    // would be caught, which checking after each call could miss.
    for (const Setting& setting : settings)
    {
        DWORD value = 0;
        ASSERT_EQ(m_pDevice->GetRenderState(setting.state, &value), D3D_OK);
        EXPECT_EQ(value, setting.value) << setting.state;
        // Still one after the read above, so reading a state does not count as setting it.
        EXPECT_EQ(calls->RenderStateCalls(setting.state), 1u) << setting.state;
    }
    // The total matches the list, so no call was counted twice or under a state outside the list.
    EXPECT_EQ(calls->Calls(D3D9CALL_SetRenderState), std::size(settings));
}

TEST_F(DeviceFixture, UnknownRenderStateIsRefusedAndForcedFailureChangesNothing)
{
    // Below the first state, a gap in the numbering, the limit itself and beyond it.
    for (DWORD unknown : {1u, 17u, D3D9_RENDERSTATE_LIMIT, 300u})
    {
        // These numbers have no enumerator, hence the cast. Setter and getter must both refuse
        // them.
        const auto state = static_cast<D3DRENDERSTATETYPE>(unknown);
        EXPECT_EQ(m_pDevice->SetRenderState(state, 0), D3DERR_INVALIDCALL) << unknown;
        DWORD ignored = 0;
        EXPECT_EQ(m_pDevice->GetRenderState(state, &ignored), D3DERR_INVALIDCALL) << unknown;
    }
    DWORD value = 0;

    // Arms a failure for one call on one state. The set that follows returns the given code and
    // must leave the default in place, and the one after it succeeds, which shows that the failure
    // was used up.
    D3D9FailNextRenderState(m_pDevice, D3DRS_CULLMODE, E_FAIL);
    EXPECT_EQ(m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), E_FAIL);
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    // The failed call counts too: one failure and one success make two. The counter is not reset
    // in this test, so a further cull mode call before this line would break the number.
    EXPECT_EQ(D3D9GetCallCounter(m_pDevice)->RenderStateCalls(D3DRS_CULLMODE), 2u);
}

namespace
{
// Some names return several values, so there is room for four and the first is returned. A failed
// query is recorded as a test failure and yields 0, and the test runs on.
GLint Integer(IDirect3DDevice9* device, GLenum name)
{
    int32_t values[4] = {};
    EXPECT_TRUE(D3D9GetGLIntegers(device, name, values)) << name;
    return values[0];
}

// Sixteen values are enough for a matrix, the largest result such a query gives. The index picks a
// component, as 2 picks blue from a colour, and must stay below 16.
float Float(IDirect3DDevice9* device, GLenum name, int index = 0)
{
    float values[16] = {};
    EXPECT_TRUE(D3D9GetGLFloats(device, name, values)) << name;
    return values[index];
}

// One row of the table below: the settings are applied in order to a freshly reset device, then
// the check looks at OpenGL. An empty list checks the defaults.
struct GLCase
{
    const char* name;
    std::vector<Setting> settings;
    std::function<void(IDirect3DDevice9*)> check;
};
} // namespace

TEST_F(DeviceFixture, RenderStatesReachGL)
{
    const GLCase cases[] = {
        {"front faces are clockwise", {}, [](IDirect3DDevice9* d) { EXPECT_EQ(Integer(d, GL_FRONT_FACE), GL_CW); }},
        {"clip depth is zero to one",
         {},
         [](IDirect3DDevice9* d) { EXPECT_EQ(Integer(d, GL_CLIP_DEPTH_MODE), GL_ZERO_TO_ONE); }},
        {"z off",
         {{D3DRS_ZENABLE, D3DZB_FALSE}},
         [](IDirect3DDevice9* d) { EXPECT_FALSE(D3D9IsGLEnabled(d, GL_DEPTH_TEST)); }},
        {"z compare and writes",
         {{D3DRS_ZFUNC, D3DCMP_GREATER}, {D3DRS_ZWRITEENABLE, FALSE}},
         [](IDirect3DDevice9* d)
         {
             // The case does not enable the depth test itself; it is on by default.
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_DEPTH_TEST));
             EXPECT_EQ(Integer(d, GL_DEPTH_FUNC), GL_GREATER);
             EXPECT_EQ(Integer(d, GL_DEPTH_WRITEMASK), GL_FALSE);
         }},
        {"cull clockwise culls front faces",
         {{D3DRS_CULLMODE, D3DCULL_CW}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_CULL_FACE));
             // Front faces are the clockwise ones, as the first case shows, so culling clockwise
             // means culling the front. Changing the winding would turn both cull cases round.
             EXPECT_EQ(Integer(d, GL_CULL_FACE_MODE), GL_FRONT);
         }},
        {"cull counter-clockwise culls back faces",
         {},
         [](IDirect3DDevice9* d) { EXPECT_EQ(Integer(d, GL_CULL_FACE_MODE), GL_BACK); }},
        {"cull none",
         {{D3DRS_CULLMODE, D3DCULL_NONE}},
         [](IDirect3DDevice9* d) { EXPECT_FALSE(D3D9IsGLEnabled(d, GL_CULL_FACE)); }},
        {"alpha test",
         {{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ALPHAFUNC, D3DCMP_GREATER}, {D3DRS_ALPHAREF, 51}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_ALPHA_TEST));
             EXPECT_EQ(Integer(d, GL_ALPHA_TEST_FUNC), GL_GREATER);
             // The reference is sent as 0 to 255 and OpenGL takes a fraction: 51 / 255 = 0.2.
             EXPECT_NEAR(Float(d, GL_ALPHA_TEST_REF), 0.2f, 1e-4f);
         }},
        {"alpha blend",
         {{D3DRS_ALPHABLENDENABLE, TRUE},
          {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
          {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
          {D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_BLEND));
             EXPECT_EQ(Integer(d, GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
             EXPECT_EQ(Integer(d, GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
             // No separate alpha blending is asked for, so the alpha factor follows the colour
             // factor.
             EXPECT_EQ(Integer(d, GL_BLEND_SRC_ALPHA), GL_SRC_ALPHA);
             EXPECT_EQ(Integer(d, GL_BLEND_EQUATION_RGB), GL_FUNC_REVERSE_SUBTRACT);
         }},
        {"both-source-alpha sets both factors",
         {{D3DRS_SRCBLEND, D3DBLEND_BOTHINVSRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_ONE}},
         [](IDirect3DDevice9* d)
         {
             // This source factor decides both sides: the destination becomes source alpha and the
             // D3DBLEND_ONE sent for it has no effect. Blending is left off here, so the factors
             // must reach OpenGL even then.
             EXPECT_EQ(Integer(d, GL_BLEND_SRC_RGB), GL_ONE_MINUS_SRC_ALPHA);
             EXPECT_EQ(Integer(d, GL_BLEND_DST_RGB), GL_SRC_ALPHA);
         }},
        {"fill and shade",
         {{D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_SHADEMODE, D3DSHADE_FLAT}},
         [](IDirect3DDevice9* d)
         {
             // OpenGL keeps a mode for front and one for back faces; the helper returns the first
             // of them.
             EXPECT_EQ(Integer(d, GL_POLYGON_MODE), GL_LINE);
             EXPECT_EQ(Integer(d, GL_SHADE_MODEL), GL_FLAT);
         }},
        {"linear vertex fog",
         {{D3DRS_FOGENABLE, TRUE},
          {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR},
          {D3DRS_FOGSTART, F(10.0f)},
          {D3DRS_FOGEND, F(100.0f)},
          {D3DRS_FOGCOLOR, 0xFF0000FF}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_FOG));
             EXPECT_EQ(Integer(d, GL_FOG_MODE), GL_LINEAR);
             EXPECT_FLOAT_EQ(Float(d, GL_FOG_START), 10.0f);
             EXPECT_FLOAT_EQ(Float(d, GL_FOG_END), 100.0f);
             // The colour is packed as alpha, red, green, blue, so 0xFF0000FF is opaque blue:
             // component 2 is 1 and component 0 is 0.
             EXPECT_FLOAT_EQ(Float(d, GL_FOG_COLOR, 2), 1.0f);
             EXPECT_FLOAT_EQ(Float(d, GL_FOG_COLOR, 0), 0.0f);
         }},
        {"fog enabled without a mode draws no fog",
         {{D3DRS_FOGENABLE, TRUE}},
         [](IDirect3DDevice9* d) { EXPECT_FALSE(D3D9IsGLEnabled(d, GL_FOG)); }},
        {"table fog wins over vertex fog",
         {{D3DRS_FOGENABLE, TRUE}, {D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR}, {D3DRS_FOGTABLEMODE, D3DFOG_EXP2}},
         [](IDirect3DDevice9* d) { EXPECT_EQ(Integer(d, GL_FOG_MODE), GL_EXP2); }},
        {"one-sided stencil applies to both faces",
         {{D3DRS_STENCILENABLE, TRUE},
          {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
          {D3DRS_STENCILPASS, D3DSTENCILOP_INCR},
          {D3DRS_CCW_STENCILFUNC, D3DCMP_NEVER},
          {D3DRS_STENCILREF, 7}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_STENCIL_TEST));
             EXPECT_EQ(Integer(d, GL_STENCIL_FUNC), GL_EQUAL);
             // The counter-clockwise function was set to D3DCMP_NEVER, but without two-sided mode
             // it must be ignored and the back faces use the same set as the front.
             EXPECT_EQ(Integer(d, GL_STENCIL_BACK_FUNC), GL_EQUAL);
             // The names do not match across the two interfaces. Direct3D's INCR wraps round,
             // which is GL_INCR_WRAP, while its INCRSAT stops at the maximum, which is plain
             // GL_INCR, as the next case shows.
             EXPECT_EQ(Integer(d, GL_STENCIL_PASS_DEPTH_PASS), GL_INCR_WRAP);
             EXPECT_EQ(Integer(d, GL_STENCIL_BACK_PASS_DEPTH_PASS), GL_INCR_WRAP);
             EXPECT_EQ(Integer(d, GL_STENCIL_REF), 7);
         }},
        {"two-sided stencil gives the back faces their own set",
         {{D3DRS_TWOSIDEDSTENCILMODE, TRUE},
          {D3DRS_STENCILFUNC, D3DCMP_EQUAL},
          {D3DRS_CCW_STENCILFUNC, D3DCMP_NOTEQUAL},
          {D3DRS_STENCILZFAIL, D3DSTENCILOP_INCRSAT},
          {D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_DECR}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_EQ(Integer(d, GL_STENCIL_FUNC), GL_EQUAL);
             // Counter-clockwise faces are the back faces here, so the CCW states go to the back
             // set. The stencil test itself stays off in this case, yet its functions are passed
             // on.
             EXPECT_EQ(Integer(d, GL_STENCIL_BACK_FUNC), GL_NOTEQUAL);
             EXPECT_EQ(Integer(d, GL_STENCIL_PASS_DEPTH_FAIL), GL_INCR);
             EXPECT_EQ(Integer(d, GL_STENCIL_BACK_PASS_DEPTH_FAIL), GL_DECR_WRAP);
         }},
        {"colour writes",
         {{D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA}},
         [](IDirect3DDevice9* d)
         {
             // Asks for the whole mask because the helper returns just the first value. The order
             // is red, green, blue, alpha.
             int32_t mask[4] = {};
             ASSERT_TRUE(D3D9GetGLIntegers(d, GL_COLOR_WRITEMASK, mask));
             EXPECT_EQ(mask[0], GL_TRUE);
             EXPECT_EQ(mask[1], GL_FALSE);
             EXPECT_EQ(mask[2], GL_FALSE);
             EXPECT_EQ(mask[3], GL_TRUE);
         }},
        {"lighting, ambient, normalize",
         {{D3DRS_LIGHTING, FALSE}, {D3DRS_AMBIENT, 0xFF336699}, {D3DRS_NORMALIZENORMALS, TRUE}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_FALSE(D3D9IsGLEnabled(d, GL_LIGHTING));
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_NORMALIZE));
             // 0x33 is 51 and 0x99 is 153, which give 0.2 for red and 0.6 for blue once divided by
             // 255.
             EXPECT_NEAR(Float(d, GL_LIGHT_MODEL_AMBIENT, 0), 0.2f, 1e-4f);
             EXPECT_NEAR(Float(d, GL_LIGHT_MODEL_AMBIENT, 2), 0.6f, 1e-4f);
         }},
        {"vertex colour feeds the diffuse material",
         {},
         [](IDirect3DDevice9* d)
         {
             // Comes from the defaults: lighting takes its diffuse material from the first vertex
             // colour.
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_COLOR_MATERIAL));
             EXPECT_EQ(Integer(d, GL_COLOR_MATERIAL_PARAMETER), GL_DIFFUSE);
         }},
        {"depth bias is a fraction of the depth range",
         {{D3DRS_DEPTHBIAS, F(1.0f / 16777216.0f * 4.0f)}, {D3DRS_SLOPESCALEDEPTHBIAS, F(2.0f)}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_POLYGON_OFFSET_FILL));
             // OpenGL counts in smallest depth steps. With 24 bits of depth a step is 1 /
             // 16777216, so a bias of four such fractions becomes 4 units. The slope factor is
             // passed on unchanged.
             EXPECT_FLOAT_EQ(Float(d, GL_POLYGON_OFFSET_UNITS), 4.0f);
             EXPECT_FLOAT_EQ(Float(d, GL_POLYGON_OFFSET_FACTOR), 2.0f);
         }},
        {"switches",
         {{D3DRS_SCISSORTESTENABLE, TRUE},
          {D3DRS_DITHERENABLE, TRUE},
          {D3DRS_ANTIALIASEDLINEENABLE, TRUE},
          {D3DRS_MULTISAMPLEANTIALIAS, FALSE},
          {D3DRS_SPECULARENABLE, TRUE}},
         [](IDirect3DDevice9* d)
         {
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_SCISSOR_TEST));
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_DITHER));
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_LINE_SMOOTH));
             // Multisampling is on by default, so this switch is tested by turning it off; the
             // others in the list are turned on.
             EXPECT_FALSE(D3D9IsGLEnabled(d, GL_MULTISAMPLE));
             EXPECT_TRUE(D3D9IsGLEnabled(d, GL_COLOR_SUM));
         }},
    };
    for (const GLCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled in anew for each case, because Reset receives a pointer through which it may
        // change the values.
        D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(64, 48);
        // Returns the states to their defaults. Without it a case would inherit the settings of
        // those before it, and the cases with empty lists would check the wrong thing.
        ASSERT_EQ(m_pDevice->Reset(&p), D3D_OK);
        for (const Setting& setting : c.settings)
            ASSERT_EQ(m_pDevice->SetRenderState(setting.state, setting.value), D3D_OK);
        c.check(m_pDevice);
    }
}

TEST_F(DeviceFixture, StageAndSamplerStatesKeepValuesAndSamplersReachGL)
{
    DWORD value = 0;
    ASSERT_EQ(m_pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    ASSERT_EQ(m_pDevice->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &value), D3D_OK);
    // By default a stage reads the coordinate set with its own number, so stage 3 gives 3 and not
    // 0.
    EXPECT_EQ(value, 3u);
    ASSERT_EQ(m_pDevice->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    m_pDevice->GetTextureStageState(2, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_ADD));
    // Stages run from 0 to 7, so 8 is the first one refused. The next line takes a valid stage
    // with a number that lies in a gap of the stage states.
    EXPECT_EQ(m_pDevice->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0), D3DERR_INVALIDCALL);

    ASSERT_EQ(m_pDevice->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    ASSERT_EQ(m_pDevice->SetSamplerState(1, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(m_pDevice->SetSamplerState(1, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR), D3D_OK);
    // Vertex samplers have numbers far above the pixel samplers, so the device must map them to
    // slots of their own instead of treating them as out of range.
    ASSERT_EQ(m_pDevice->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    m_pDevice->GetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
    // Pixel samplers end at 15; 16 belongs to neither range.
    EXPECT_EQ(m_pDevice->SetSamplerState(16, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);

    int32_t sampler = 0;
    glActiveTexture(GL_TEXTURE0); // the device's context is current after the first query below
    ASSERT_TRUE(D3D9GetGLIntegers(m_pDevice, GL_SAMPLER_BINDING, &sampler));
    // The binding query answers for the active texture unit, and the states above were set on
    // sampler 1. This second result replaces the one from unit 0.
    glActiveTexture(GL_TEXTURE1);
    ASSERT_TRUE(D3D9GetGLIntegers(m_pDevice, GL_SAMPLER_BINDING, &sampler));
    // Puts the active unit back before an assertion can leave the test early.
    glActiveTexture(GL_TEXTURE0);
    // Zero would mean that no sampler object is bound, and the parameter queries below would have
    // nothing to read.
    ASSERT_NE(sampler, 0);
    GLint wrap = 0;
    GLint minFilter = 0;
    glGetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_WRAP_S, &wrap);
    glGetSamplerParameteriv(static_cast<GLuint>(sampler), GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    // OpenGL has one setting for what Direct3D splits in two: linear minification and linear mip
    // filtering combine into this value.
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
}
