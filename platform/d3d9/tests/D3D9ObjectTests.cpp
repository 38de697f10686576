/*
 * Questions the Direct3D object about its adapter and checks the answers: display modes, device
 * types, formats, multisampling, capabilities and identifier. It then checks that device creation
 * refuses what the adapter cannot do. Apart from the version test, the tests share a fixture that
 * makes a fresh object beforehand and expects its reference count to fall to zero afterwards, so a
 * test that creates a device has to release it before it ends. Several tests run a table of cases
 * through one call and stream the inputs into the failure message, since a loop would not
 * otherwise show which row failed.
 */
#include "D3D9TestDevice.h"

#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
class D3D9ObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pD3D = D3D9Test::CreateObject();
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown, which is
        // why the pointer is tested for null there.
        ASSERT_NE(m_pD3D, nullptr);
    }
    void TearDown() override
    {
        if (m_pD3D != nullptr)
        {
            // Release answers the count that is left, so a reference a test took and kept shows up
            // here as a number above zero.
            EXPECT_EQ(m_pD3D->Release(), 0u);
        }
    }
    IDirect3D9* m_pD3D = nullptr;
};
} // namespace

TEST(D3D9Object, WrongVersionCreatesNothing)
{
    // D3D_SDK_VERSION is 32 in Direct3D 9, so 31 is a mismatch and must give null. The fixture is
    // not used because there is no object to release.
    EXPECT_EQ(Direct3DCreate9(31), nullptr);
}

TEST_F(D3D9ObjectTest, EveryEngineSizeIsListedInBothDisplayFormats)
{
    EXPECT_EQ(m_pD3D->GetAdapterCount(), 1u);
    // These sizes must be among the listed modes; further modes, repeats and another order would
    // pass as well.
    const std::pair<UINT, UINT> sizes[] = {{640, 480},  {800, 600},   {1024, 768}, {1152, 864},
                                           {1280, 960}, {1280, 1024}, {1600, 900}, {1600, 1200}};
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        // The count is also the bound of the index: 0 to count - 1 must answer a mode, and count
        // itself is the first index refused below.
        const UINT count = m_pD3D->GetAdapterModeCount(0, format);
        std::vector<std::pair<UINT, UINT>> listed;
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODE mode = {};
            ASSERT_EQ(m_pD3D->EnumAdapterModes(0, format, i, &mode), D3D_OK);
            EXPECT_EQ(mode.Format, format);
            listed.emplace_back(mode.Width, mode.Height);
        }
        // The pair compares width and height together, so 1280x960 does not pass for 1280x1024.
        for (const auto& size : sizes)
            EXPECT_NE(std::find(listed.begin(), listed.end(), size), listed.end()) << size.first << "x" << size.second;
        D3DDISPLAYMODE mode = {};
        EXPECT_EQ(m_pD3D->EnumAdapterModes(0, format, count, &mode), D3DERR_INVALIDCALL);
    }
    // A format with alpha is no display format, and adapter 1 is past the single adapter. Both get
    // a count of zero, as the return value has no room for an error code.
    EXPECT_EQ(m_pD3D->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
    EXPECT_EQ(m_pD3D->GetAdapterModeCount(1, D3DFMT_X8R8G8B8), 0u);

    D3DDISPLAYMODE desktop = {};
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Format, D3DFMT_X8R8G8B8);
    EXPECT_GT(desktop.Width, 0u);
}

TEST_F(D3D9ObjectTest, DeviceTypeCheckFollowsDisplayAndBackBufferFormats)
{
    struct Case
    {
        D3DDEVTYPE type;
        D3DFORMAT display;
        D3DFORMAT backBuffer;
        BOOL windowed;
        HRESULT expected;
    };
    // In a window the back buffer may differ from the display, so R5G6B5 over X8R8G8B8 passes; the
    // same pair is refused full screen. Alpha in the back buffer is accepted over X8R8G8B8 even
    // full screen, yet A8R8G8B8 is refused as the display format itself.
    const Case cases[] = {
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3D_OK},
        {D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE, D3D_OK},
        {D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, FALSE, D3D_OK},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, TRUE, D3D_OK},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_HAL, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_L8, TRUE, D3DERR_NOTAVAILABLE},
        {D3DDEVTYPE_SW, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE, D3DERR_NOTAVAILABLE},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one has failed.
    for (const Case& c : cases)
        EXPECT_EQ(m_pD3D->CheckDeviceType(0, c.type, c.display, c.backBuffer, c.windowed), c.expected)
            << c.type << " " << c.display << " " << c.backBuffer << " " << c.windowed;
}

TEST_F(D3D9ObjectTest, FormatChecksAnswerWhatGLCanHold)
{
    struct Case
    {
        // Zero asks for a plain resource without a special role; the other values ask whether it
        // can be drawn into or serve as a depth buffer.
        DWORD usage;
        D3DRESOURCETYPE resource;
        D3DFORMAT format;
        HRESULT expected;
    };
    // The answer depends on the role as well as the format: L8 is accepted as a texture but
    // refused as a render target, and X8R8G8B8 is accepted as a cube texture but refused as a
    // depth buffer.
    const Case cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8, D3D_OK},
        {0, D3DRTYPE_VERTEXBUFFER, D3DFMT_VERTEXDATA, D3D_OK},
        {0, D3DRTYPE_INDEXBUFFER, D3DFMT_INDEX16, D3D_OK},
        // Palettes and the packed bump formats have no GL storage.
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A8P8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_L6V5U5, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_X8L8V8U8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_A4L4, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.resource, c.format),
                  c.expected)
            << c.usage << " " << c.resource << " " << c.format;
    // An unusable adapter format makes the question itself invalid, which is a different error
    // from the D3DERR_NOTAVAILABLE given for a resource that cannot be had.
    EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_L8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D9ObjectTest, EveryDepthFormatMatchesBothFrameBufferFormats)
{
    // Two targets by four depth formats make eight pairs, and each pair has to pass both
    // questions: whether the depth format exists and whether it works with that target.
    for (D3DFORMAT target : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        for (D3DFORMAT depth : {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8})
        {
            EXPECT_EQ(
                m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, target, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, depth),
                D3D_OK);
            // The target is passed twice, first as the display format and then as the render
            // target's format.
            EXPECT_EQ(m_pD3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, target, target, depth), D3D_OK);
        }
    }
    EXPECT_EQ(m_pD3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_L8, D3DFMT_D16),
              D3DERR_NOTAVAILABLE);
}

TEST_F(D3D9ObjectTest, MultisampleCheckAnswersLevels)
{
    // Seven is neither of the answers expected below, so finding 1 afterwards proves that the call
    // wrote the value.
    DWORD levels = 7;
    EXPECT_EQ(
        m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE, &levels),
        D3D_OK);
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_P8, TRUE, D3DMULTISAMPLE_2_SAMPLES, &levels),
              D3DERR_NOTAVAILABLE);
    // The earlier call left 1 here, so zero shows that a refusal writes the level count too.
    EXPECT_EQ(levels, 0u);
    // The enumeration ends at 16 samples. A value outside it is an invalid call, while a known
    // sample count on an unsupported format is merely not available.
    EXPECT_EQ(m_pD3D->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                 static_cast<D3DMULTISAMPLE_TYPE>(17), &levels),
              D3DERR_INVALIDCALL);
}

TEST_F(D3D9ObjectTest, CapabilitiesDescribeTheGLBackend)
{
    D3DCAPS9 caps = {};
    ASSERT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_HAL);
    const DWORD hardware = D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // Comparing with the whole mask demands all three bits; a test against zero would pass with
    // one of them.
    EXPECT_EQ(caps.DevCaps & hardware, hardware);
    EXPECT_NE(caps.StencilCaps & D3DSTENCILCAPS_TWOSIDED, 0u);
    // The operations count from 1 and their capability bits from 0: KEEP (1) is bit 0 and DECR (8)
    // is bit 7, so the loop covers the low eight bits.
    for (DWORD op = D3DSTENCILOP_KEEP; op <= D3DSTENCILOP_DECR; ++op)
        EXPECT_NE(caps.StencilCaps & (1u << (op - 1)), 0u);
    const DWORD culls = D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW;
    EXPECT_EQ(caps.PrimitiveMiscCaps & culls, culls);
    EXPECT_NE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_COLORWRITEENABLE, 0u);
    EXPECT_NE(caps.RasterCaps & D3DPRASTERCAPS_DEPTHBIAS, 0u);
    // What the backend cannot do is not claimed.
    EXPECT_EQ(caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE), 0u);
    EXPECT_EQ(caps.Caps2 & (D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANCALIBRATEGAMMA), 0u);
    EXPECT_EQ(caps.DevCaps & (D3DDEVCAPS_RTPATCHES | D3DDEVCAPS_NPATCHES | D3DDEVCAPS_QUINTICRTPATCHES), 0u);
    // Texture operations map to bits the same way: MODULATE is 4, so its bit is 1 << 3, or 8.
    EXPECT_NE(caps.TextureOpCaps & (1u << (D3DTOP_MODULATE - 1)), 0u);
    EXPECT_GE(caps.MaxTextureWidth, 2048u);
    EXPECT_GE(caps.MaxSimultaneousTextures, 1u);
    EXPECT_GE(caps.MaxActiveLights, 8u);
    // The version word carries a marker in its upper half, so the major number has to be taken out
    // before it can be compared.
    EXPECT_GE(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion), 2u);
    // The record is read again below, so this refused call must leave the width from the first
    // call in place.
    EXPECT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_NOTAVAILABLE);

    // The device reports the same record, and the limits are GL's own.
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(8, 8);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
              D3D_OK);
    D3DCAPS9 deviceCaps = {};
    ASSERT_EQ(device->GetDeviceCaps(&deviceCaps), D3D_OK);
    EXPECT_EQ(deviceCaps.MaxTextureWidth, caps.MaxTextureWidth);
    int32_t maxTexture = 0;
    ASSERT_TRUE(D3D9GetGLIntegers(device, 0x0D33 /* GL_MAX_TEXTURE_SIZE */, &maxTexture));
    EXPECT_EQ(static_cast<int32_t>(caps.MaxTextureWidth), maxTexture);
    // The device has to go before TearDown, which expects the object's own count to reach zero.
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(D3D9ObjectTest, IdentifierNamesTheGLVersion)
{
    D3DADAPTER_IDENTIFIER9 identifier = {};
    ASSERT_EQ(m_pD3D->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    // The high part is signed, so it is cast before the shift to keep the sign bit from spreading.
    // Version 4.6 would be 0x00040006: 4 in the upper sixteen bits and 6 in the lower.
    const UINT major = static_cast<UINT>(identifier.DriverVersion.u.HighPart) >> 16;
    const UINT minor = static_cast<UINT>(identifier.DriverVersion.u.HighPart) & 0xFFFF;
    EXPECT_GE(major, 3u);
    const std::string expected = std::to_string(major) + "." + std::to_string(minor);
    // Searching backwards from position 0 can match nowhere else, so this asks whether the driver
    // string starts with the version, such as "4.6".
    EXPECT_EQ(std::string(identifier.Driver).rfind(expected, 0), 0u) << identifier.Driver;
    EXPECT_GT(std::string(identifier.Description).size(), 0u);
    EXPECT_EQ(m_pD3D->GetAdapterIdentifier(1, 0, &identifier), D3DERR_INVALIDCALL);
}

TEST_F(D3D9ObjectTest, DeviceCreationRefusesWhatTheAdapterCannotDo)
{
    struct Case
    {
        const char* name;
        DWORD flags;
        D3DPRESENT_PARAMETERS parameters;
        HRESULT expected;
    };
    const DWORD hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    D3DPRESENT_PARAMETERS fullScreen = D3D9Test::Presentation(800, 600);
    fullScreen.Windowed = FALSE;
    D3DPRESENT_PARAMETERS oddFullScreen = fullScreen;
    oddFullScreen.BackBufferWidth = 1920;
    oddFullScreen.BackBufferHeight = 1080;
    // A size of zero is normally taken from the window, but no window is given either, so there is
    // nothing to take it from.
    D3DPRESENT_PARAMETERS noSize = D3D9Test::Presentation(0, 0);
    // The third argument is the depth format. As it is not D3DFMT_UNKNOWN, Presentation also turns
    // the automatic depth buffer on, and the colour format is then refused.
    D3DPRESENT_PARAMETERS badDepth = D3D9Test::Presentation(8, 8, D3DFMT_X8R8G8B8);
    D3DPRESENT_PARAMETERS fourBuffers = D3D9Test::Presentation(8, 8);
    // Direct3D 9 allows at most three back buffers.
    fourBuffers.BackBufferCount = 4;
    const Case cases[] = {
        {"full screen in a listed mode", hw, fullScreen, D3D_OK},
        {"full screen in an unlisted mode", hw, oddFullScreen, D3DERR_INVALIDCALL},
        {"no size and no window", hw, noSize, D3DERR_INVALIDCALL},
        {"colour format as depth", hw, badDepth, D3DERR_INVALIDCALL},
        {"four back buffers", hw, fourBuffers, D3DERR_INVALIDCALL},
        {"no vertex processing", 0, D3D9Test::Presentation(8, 8), D3DERR_INVALIDCALL},
        {"two vertex processings", hw | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3D9Test::Presentation(8, 8),
         D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases)
    {
        // CreateDevice takes a pointer it may write through, and the case is const, so it gets a
        // copy.
        D3DPRESENT_PARAMETERS p = c.parameters;
        // A pointer that is neither null nor valid: finding null after a refusal proves that the
        // call cleared it.
        IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
        EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, c.flags, &p, &device), c.expected) << c.name;
        if (c.expected == D3D_OK)
        {
            // Releasing inside the loop leaves no device behind when the next case creates its
            // own.
            EXPECT_EQ(device->Release(), 0u);
        }
        else
        {
            EXPECT_EQ(device, nullptr) << c.name;
        }
    }
}
