/*
 * Checks what V_Rasterizer answers about formats, display modes and device capabilities. The
 * format index tables are asked without starting the rasterizer; the capability, driver and
 * support queries run on a device that the fixture starts before each test. The display mode tests
 * start and stop the rasterizer themselves, because the adapter's mode list has to be replaced
 * before Init reads it. The capability tables compare each query with the matching field of the
 * caps the running device reports, so they stay valid if those values change.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using V_RasterizerTest::RasterizerFixture;

// No fixture is needed, since these lookups work before Init.
TEST(V_RasterizerFormats, IndicesMapToFormatsAndBack)
{
    struct Case
    {
        D3DFORMAT format;
        uint32_t index;
    };
    // R8G8B8 and G32R32F both give 0, so an index of 0 does not identify a format by itself.
    // D3DFMT_UNKNOWN has an index of its own, 34.
    const Case cases[] = {{D3DFMT_DXT3, 27}, {D3DFMT_R8G8B8, 0},   {D3DFMT_G32R32F, 0}, {D3DFMT_CxV8U8, 30},
                          {D3DFMT_R32F, 33}, {D3DFMT_UNKNOWN, 34}, {D3DFMT_L16, 16}};
    for (const Case& c : cases)
        EXPECT_EQ(V_Rasterizer::GetTextureFormatIndex(c.format), c.index) << c.format;
    // The round trip also proves that the entries differ: if two indices held the same format, the
    // later lookup would return the other's index.
    for (uint32_t index = 0; index < V_MAX_TEXTURE_FORMATS; ++index)
        EXPECT_EQ(V_Rasterizer::GetTextureFormatIndex(V_Rasterizer::GetTextureFormat(index)), index);

    EXPECT_EQ(V_Rasterizer::GetFrameBufferFormat(0), D3DFMT_R5G6B5);
    EXPECT_EQ(V_Rasterizer::GetFrameBufferFormat(1), D3DFMT_X8R8G8B8);
    // A8R8G8B8 gets 0 although entry 0 is R5G6B5, so it is not taken for the similar X8R8G8B8 at
    // index 1.
    EXPECT_EQ(V_Rasterizer::GetFrameBufferFormatIndex(D3DFMT_A8R8G8B8), 0u);
    EXPECT_EQ(V_Rasterizer::GetZBufferFormat(3), D3DFMT_D24S8);
    EXPECT_EQ(V_Rasterizer::GetZBufferFormatIndex(D3DFMT_D24X8), 2u);
    EXPECT_EQ(V_Rasterizer::GetZBufferFormatIndex(D3DFMT_D15S1), 0u);

    // The expected assertion has to be announced before the call that raises it. 35 is one past
    // D3DFMT_UNKNOWN at 34, and the 4 below is one past D24S8 at 3.
    VorneTest::ExpectAssertion(u"index < V_MAX_TEXTURE_FORMATS");
    V_Rasterizer::GetTextureFormat(35);
    VorneTest::ExpectAssertion(u"index < V_MAX_Z_BUFFER_FORMATS");
    V_Rasterizer::GetZBufferFormat(4);
}

TEST_F(RasterizerFixture, DisplayModesListEverySizeInBothFormatsOnce)
{
    // Two formats for each size, so 16 modes stand for 8 sizes.
    EXPECT_EQ(V_Rasterizer::GetNumDisplayModes(), 16u);
    EXPECT_TRUE(V_Rasterizer::IsDisplayModeSupported({4, D3DFMT_R5G6B5}));
    EXPECT_TRUE(V_Rasterizer::IsDisplayModeSupported({4, D3DFMT_X8R8G8B8}));
    // Resolution 1 is not in the list; the first listed one is 2, as checked below.
    EXPECT_FALSE(V_Rasterizer::IsDisplayModeSupported({1, D3DFMT_X8R8G8B8}));
    // 77 is a marker: index 16 is one past the last mode, and the call must leave the caller's
    // structure untouched instead of filling it.
    V_DisplayMode mode = {77, D3DFMT_UNKNOWN};
    V_Rasterizer::GetDisplayMode(16, mode);
    EXPECT_EQ(mode.m_Resolution, 77u);
    V_Rasterizer::GetFirstDisplayMode(mode);
    EXPECT_EQ(mode.m_Resolution, 2u);
    EXPECT_EQ(mode.m_Format, D3DFMT_R5G6B5);

    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetSmallestDisplayMode(width, height);
    EXPECT_EQ(width, 640u);
    EXPECT_EQ(height, 480u);
    // 1600 x 1200 is larger in both directions than every other size; 1280 x 1024 is not larger than 1280 x 960.
    V_Rasterizer::GetLargestDisplayMode(width, height);
    EXPECT_EQ(width, 1600u);
    EXPECT_EQ(height, 1200u);
}

// The single-argument forms take an index into the texture format table, not a D3DFORMAT.
TEST_F(RasterizerFixture, SupportTablesFollowTheAdapter)
{
    EXPECT_TRUE(V_Rasterizer::IsTextureFormatSupported(1));
    EXPECT_TRUE(V_Rasterizer::IsTextureFormatSupported(D3DFMT_R5G6B5, 15));
    EXPECT_FALSE(V_Rasterizer::IsTextureFormatSupported(14));
    // 34 is the index of D3DFMT_UNKNOWN, a valid entry that no adapter can support.
    EXPECT_FALSE(V_Rasterizer::IsTextureFormatSupported(34));
    EXPECT_TRUE(V_Rasterizer::IsRenderTargetFormatSupported(33));
    // Support as a texture does not imply support as a render target: index 15 passes as a texture
    // above and fails here.
    EXPECT_FALSE(V_Rasterizer::IsRenderTargetFormatSupported(15));
    EXPECT_TRUE(V_Rasterizer::IsCubeMapFormatSupported(2));
    EXPECT_TRUE(V_Rasterizer::IsRenderTargetCubeMapFormatSupported(1));
    // An index beyond the table is answered with false here, whereas GetTextureFormat asserts on
    // one.
    EXPECT_FALSE(V_Rasterizer::IsTextureFormatSupported(40));
    for (uint32_t z = 0; z < V_MAX_Z_BUFFER_FORMATS; ++z)
        EXPECT_TRUE(V_Rasterizer::IsZBufferFormatSupported(D3DFMT_X8R8G8B8, V_Rasterizer::GetZBufferFormat(z)));
    // D16 is the default even though the loop above found all the z buffer formats supported.
    EXPECT_EQ(V_Rasterizer::GetDefaultZBufferFormat(D3DFMT_X8R8G8B8), D3DFMT_D16);
}

// Queries that take an enumeration value are tried with members and with numbers just outside the
// enumeration, which must give false and not read some unrelated bit.
TEST_F(RasterizerFixture, CapabilityQueriesReadTheirBits)
{
    EXPECT_TRUE(V_Rasterizer::IsTwoSidedStencilSupported());
    EXPECT_TRUE(V_Rasterizer::IsStencilOpSupported(D3DSTENCILOP_DECR));
    // D3DSTENCILOP_DECR is 8, the last stencil operation, so 9 has no bit.
    EXPECT_FALSE(V_Rasterizer::IsStencilOpSupported(9));
    EXPECT_TRUE(V_Rasterizer::IsTextureOpSupported(D3DTOP_MODULATE));
    EXPECT_FALSE(V_Rasterizer::IsTextureOpSupported(D3DTOP_BUMPENVMAP));
    // Texture operations run from 1 to 26; 0 and 27 are the neighbours on either side.
    EXPECT_FALSE(V_Rasterizer::IsTextureOpSupported(0));
    EXPECT_FALSE(V_Rasterizer::IsTextureOpSupported(27));
    for (DWORD cull = D3DCULL_NONE; cull <= D3DCULL_CCW; ++cull)
        EXPECT_TRUE(V_Rasterizer::IsCullModeSupported(cull));
    EXPECT_FALSE(V_Rasterizer::IsCullModeSupported(4));
    // D3DTEXF_NONE is 0 and still counts as supported.
    EXPECT_TRUE(V_Rasterizer::IsMinFilterSupported(D3DTEXF_NONE));
    EXPECT_TRUE(V_Rasterizer::IsMagFilterSupported(D3DTEXF_LINEAR));
    EXPECT_FALSE(V_Rasterizer::IsMinFilterSupported(D3DTEXF_PYRAMIDALQUAD));
    // 5 falls in the gap of the filter enumeration between D3DTEXF_ANISOTROPIC, 3, and
    // D3DTEXF_PYRAMIDALQUAD, 6.
    EXPECT_FALSE(V_Rasterizer::IsMagFilterSupported(5));
    EXPECT_TRUE(V_Rasterizer::IsTextureAddressSupported(D3DTADDRESS_BORDER));
    EXPECT_FALSE(V_Rasterizer::IsTextureAddressSupported(6));
    EXPECT_TRUE(V_Rasterizer::IsZCompareSupported(D3DCMP_ALWAYS));
    // Compare functions start at D3DCMP_NEVER, which is 1, so 0 is no function at all.
    EXPECT_FALSE(V_Rasterizer::IsAlphaCompareSupported(0));
    EXPECT_TRUE(V_Rasterizer::IsSourceBlendSupported(D3DBLEND_SRCALPHASAT));
    EXPECT_FALSE(V_Rasterizer::IsDestinationBlendSupported(12));
    // A version is not accepted merely for being below a supported one: 1.5 fails while 2.0
    // passes, and for vertex shaders 1.0 fails while 1.1 passes.
    EXPECT_FALSE(V_Rasterizer::IsPixelShaderVersionSupported(1.5f));
    EXPECT_TRUE(V_Rasterizer::IsPixelShaderVersionSupported(2.0f));
    EXPECT_TRUE(V_Rasterizer::IsVertexShaderVersionSupported(1.1f));
    EXPECT_FALSE(V_Rasterizer::IsVertexShaderVersionSupported(1.0f));
    EXPECT_GE(V_Rasterizer::GetPixelShaderLevel(), 5u);
}

TEST_F(RasterizerFixture, DriverVersionTextJoinsItsFourParts)
{
    uint32_t product = 0;
    uint32_t version = 0;
    uint32_t subVersion = 0;
    uint32_t build = 0;
    V_Rasterizer::GetDriverVersion(product, version, subVersion, build);
    EXPECT_GE(product, 3u);
    V_String text;
    V_Rasterizer::GetDriverVersionString(text);
    // Builds the text from the numbers just read, so the test does not depend on a particular
    // driver version. Widening one character at a time is enough because the text holds only
    // digits and dots.
    const std::u16string expected = [&]
    {
        std::string narrow = std::to_string(product) + "." + std::to_string(version) + "." +
                             std::to_string(subVersion) + "." + std::to_string(build);
        return std::u16string(narrow.begin(), narrow.end());
    }();
    // The comparison includes the length, so GetSize must not count a terminator.
    EXPECT_EQ(std::u16string(text.GetBuffer(), text.GetSize()), expected);
    V_String description;
    V_Rasterizer::GetDriverDescription(description);
    EXPECT_FALSE(description.IsEmpty());
}

namespace
{
// The adapter lists only the given modes while the guard lives.
class AdapterModes
{
public:
    // The list belongs to the Direct3D layer and not to this object, so the guard must be created
    // before Init. The destructor clears the list even when an ASSERT leaves the test early, which
    // keeps it from reaching the next test.
    explicit AdapterModes(std::vector<D3DDISPLAYMODE> modes) { D3D9SetAdapterModes(modes); }
    ~AdapterModes() { D3D9SetAdapterModes({}); }
};

// Groups the modes by format: two sizes give four entries, first both in R5G6B5, then both in
// X8R8G8B8.
std::vector<D3DDISPLAYMODE> InBothFormats(const std::vector<std::pair<UINT, UINT>>& sizes, UINT refresh = 60)
{
    std::vector<D3DDISPLAYMODE> modes;
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    {
        for (const auto& size : sizes)
            modes.push_back({size.first, size.second, refresh, format});
    }
    return modes;
}
} // namespace

// One size in two formats at three refresh rates makes six adapter modes, which must shrink to two
// engine modes.
TEST(V_RasterizerDisplayModes, RefreshRatesAreNotDistinguished)
{
    unsetenv("DISPLAY");
    std::vector<D3DDISPLAYMODE> modes;
    for (UINT refresh : {60u, 75u, 85u})
    {
        for (const D3DDISPLAYMODE& mode : InBothFormats({{1024, 768}}, refresh))
            modes.push_back(mode);
    }
    AdapterModes listed(modes);
    ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
    ASSERT_EQ(V_Rasterizer::GetNumDisplayModes(), 2u);
    V_DisplayMode mode = {};
    // The order follows the formats, with R5G6B5 first, and both entries carry the same resolution
    // number for 1024 x 768.
    V_Rasterizer::GetDisplayMode(0, mode);
    EXPECT_EQ(mode.m_Resolution, 4u);
    EXPECT_EQ(mode.m_Format, D3DFMT_R5G6B5);
    V_Rasterizer::GetDisplayMode(1, mode);
    EXPECT_EQ(mode.m_Resolution, 4u);
    EXPECT_EQ(mode.m_Format, D3DFMT_X8R8G8B8);
    V_Rasterizer::Kill();
}

// With 1920 x 1080 alone the adapter offers no size the engine knows, so Init has to report it and
// fail.
TEST(V_RasterizerDisplayModes, AdapterWithoutAnEngineSizeCannotStart)
{
    unsetenv("DISPLAY");
    AdapterModes listed(InBothFormats({{1920, 1080}}));
    // The message box is scripted before Init, which shows it; IDOK is the answer it receives.
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::InitDisplayModes -- No supported display modes found.",
                         IDOK);
    EXPECT_FALSE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
    EXPECT_EQ(V_Rasterizer::GetNumDisplayModes(), 0u);
    EXPECT_EQ(V_Rasterizer::GetDirect3DDevice(), nullptr);
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetSmallestDisplayMode(width, height);
    // With no modes to compare, the searches hand back their starting values: the largest possible
    // number for the smallest size and 0 for the largest. A caller has to check the mode count
    // before using either.
    EXPECT_EQ(width, 0xFFFFFFFFu);
    V_Rasterizer::GetLargestDisplayMode(width, height);
    EXPECT_EQ(width, 0u);
    // Kill is called after a failed Init as well.
    V_Rasterizer::Kill();
}

// A size replaces the best one so far only if both its width and its height beat it.
TEST(V_RasterizerDisplayModes, LargestAndSmallestMustWinInBothDirections)
{
    unsetenv("DISPLAY");
    struct Case
    {
        std::vector<std::pair<UINT, UINT>> sizes;
        uint32_t smallestWidth, smallestHeight, largestWidth, largestHeight;
    };
    // In the first case 1280 x 1024 beats 1024 x 768 in both directions. In the second it only
    // ties with 1280 x 960 in width, so the earlier 1280 x 960 remains the largest despite having
    // fewer rows.
    const Case cases[] = {
        {{{800, 600}, {1024, 768}, {1280, 1024}}, 800, 600, 1280, 1024},
        {{{800, 600}, {1280, 960}, {1280, 1024}}, 800, 600, 1280, 960},
    };
    for (const Case& c : cases)
    {
        // Declared inside the loop so that each case has its own list, in place before Init and
        // dropped only after Kill.
        AdapterModes listed(InBothFormats(c.sizes));
        ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
        uint32_t width = 0;
        uint32_t height = 0;
        V_Rasterizer::GetSmallestDisplayMode(width, height);
        EXPECT_EQ(width, c.smallestWidth);
        EXPECT_EQ(height, c.smallestHeight);
        V_Rasterizer::GetLargestDisplayMode(width, height);
        EXPECT_EQ(width, c.largestWidth);
        EXPECT_EQ(height, c.largestHeight);
        V_Rasterizer::Kill();
    }
}

TEST_F(RasterizerFixture, SingleBitQueriesReadTheirFieldAndBit)
{
    // Pairs a query with the caps field and the bit it should read. The pointer to member lets one
    // loop reach different fields of the same structure.
    struct Case
    {
        bool (*query)();
        DWORD D3DCAPS9::*field;
        DWORD bit;
        const char* name;
    };
    // Bits as numbers, not the layer's constants, so that a query reading a neighbouring bit shows.
    const Case cases[] = {
        {V_Rasterizer::IsMRTPostPixelShaderBlendingSupported, &D3DCAPS9::PrimitiveMiscCaps, 0x80000, "MRT blend"},
        {V_Rasterizer::IsMRTIndependentBitDepthsSupported, &D3DCAPS9::PrimitiveMiscCaps, 0x40000, "MRT depths"},
        {V_Rasterizer::IsTempRegisterArgumentSupported, &D3DCAPS9::PrimitiveMiscCaps, 0x400, "temp argument"},
        {V_Rasterizer::IsColorWriteEnableSupported, &D3DCAPS9::PrimitiveMiscCaps, 0x80, "colour writes"},
        {V_Rasterizer::IsBlendOperationSupported, &D3DCAPS9::PrimitiveMiscCaps, 0x800, "blend operation"},
        {V_Rasterizer::IsGammaCalibrationSupported, &D3DCAPS9::Caps2, 0x100000, "calibrated gamma"},
        {V_Rasterizer::IsFullScreenGammaSupported, &D3DCAPS9::Caps2, 0x20000, "full-screen gamma"},
        {V_Rasterizer::IsAutoGenMipMapSupported, &D3DCAPS9::Caps2, 0x40000000, "automatic mipmaps"},
        {V_Rasterizer::IsStreamOffsetSupported, &D3DCAPS9::DevCaps2, 0x1, "stream offset"},
        {V_Rasterizer::IsMipMappedCubeMapSupported, &D3DCAPS9::TextureCaps, 0x10000, "mipmapped cube maps"},
        {V_Rasterizer::IsVolumeMapSupported, &D3DCAPS9::TextureCaps, 0x2000, "volume maps"},
        {V_Rasterizer::IsCubeMapSupported, &D3DCAPS9::TextureCaps, 0x800, "cube maps"},
        {V_Rasterizer::IsTextureAlphaSupported, &D3DCAPS9::TextureCaps, 0x4, "texture alpha"},
        {V_Rasterizer::IsZFogSupported, &D3DCAPS9::RasterCaps, 0x200000, "z fog"},
        {V_Rasterizer::IsDepthBiasSupported, &D3DCAPS9::RasterCaps, 0x4000000, "depth bias"},
        {V_Rasterizer::IsMipMapLODBiasSupported, &D3DCAPS9::RasterCaps, 0x2000, "mipmap bias"},
        {V_Rasterizer::IsVertexFogSupported, &D3DCAPS9::RasterCaps, 0x80, "vertex fog"},
        {V_Rasterizer::IsTableFogSupported, &D3DCAPS9::RasterCaps, 0x100, "table fog"},
        {V_Rasterizer::IsRangeFogSupported, &D3DCAPS9::RasterCaps, 0x10000, "range fog"},
        {V_Rasterizer::IsDitheringSupported, &D3DCAPS9::RasterCaps, 0x1, "dithering"},
        {V_Rasterizer::IsAnisotropicFilteringSupported, &D3DCAPS9::RasterCaps, 0x20000, "anisotropy"},
        {V_Rasterizer::IsAntialiasedLineSupported, &D3DCAPS9::LineCaps, 0x20, "antialiased lines"},
        {V_Rasterizer::IsPositionalLightSupported, &D3DCAPS9::VertexProcessingCaps, 0x10, "positional lights"},
        {V_Rasterizer::IsDirectionalLightSupported, &D3DCAPS9::VertexProcessingCaps, 0x8, "directional lights"},
        {V_Rasterizer::IsRectPatchSupported, &D3DCAPS9::DevCaps, 0x400000, "rectangular patches"},
        {V_Rasterizer::IsQuinticPatchSupported, &D3DCAPS9::DevCaps, 0x200000, "quintic patches"},
        {V_Rasterizer::IsPureDeviceSupported, &D3DCAPS9::DevCaps, 0x100000, "pure device"},
        {V_Rasterizer::IsNPatchSupported, &D3DCAPS9::DevCaps, 0x1000000, "N-patches"},
        {V_Rasterizer::IsHardwareTransformAndLightSupported, &D3DCAPS9::DevCaps, 0x10000, "transform and light"},
        {V_Rasterizer::IsHardwareRasterizationSupported, &D3DCAPS9::DevCaps, 0x80000, "rasterization"},
        {V_Rasterizer::IsTransformedVertexSupported, &D3DCAPS9::DevCaps, 0x400, "transformed vertices"},
    };
    const D3DCAPS9& caps = V_Rasterizer::GetDeviceCaps();
    // Both sides come from the same caps, so a query is right when it agrees with the device,
    // whether the bit is set or not. Comparing the masked value with 0 turns a high bit such as
    // 0x40000000 into a plain true before it meets the query's bool.
    for (const Case& c : cases)
        EXPECT_EQ(c.query(), (caps.*c.field & c.bit) != 0) << c.name;
    // The layer has neither patches nor a pure device, and has vertex fog: both answers are exercised.
    EXPECT_FALSE(V_Rasterizer::IsNPatchSupported());
    EXPECT_TRUE(V_Rasterizer::IsVertexFogSupported());
}

// Covers the queries that return a whole caps field instead of a single bit.
TEST_F(RasterizerFixture, ValueQueriesReadTheirFields)
{
    struct Case
    {
        DWORD (*query)();
        DWORD D3DCAPS9::*field;
        const char* name;
    };
    // GetMaxActiveLights and GetMaxActiveLightsSupported are two names for one field and must stay
    // in agreement.
    const Case cases[] = {
        {V_Rasterizer::GetMaxVertexShaderConstants, &D3DCAPS9::MaxVertexShaderConst, "shader constants"},
        {V_Rasterizer::GetMaxActiveLights, &D3DCAPS9::MaxActiveLights, "lights"},
        {V_Rasterizer::GetMaxActiveLightsSupported, &D3DCAPS9::MaxActiveLights, "lights, second name"},
        {V_Rasterizer::GetMaxSimultaneousRenderTargets, &D3DCAPS9::NumSimultaneousRTs, "render targets"},
        {V_Rasterizer::GetMaxSimultaneousTextures, &D3DCAPS9::MaxSimultaneousTextures, "textures"},
        {V_Rasterizer::GetMaxTextureBlendStages, &D3DCAPS9::MaxTextureBlendStages, "blend stages"},
        {V_Rasterizer::GetMaxAnisotropy, &D3DCAPS9::MaxAnisotropy, "anisotropy"},
        {V_Rasterizer::GetMaxTextureRepeat, &D3DCAPS9::MaxTextureRepeat, "repeat"},
        {V_Rasterizer::GetMaxVolumeExtent, &D3DCAPS9::MaxVolumeExtent, "volume extent"},
        {V_Rasterizer::GetMaxTextureWidth, &D3DCAPS9::MaxTextureWidth, "width"},
        {V_Rasterizer::GetMaxTextureHeight, &D3DCAPS9::MaxTextureHeight, "height"},
    };
    const D3DCAPS9& caps = V_Rasterizer::GetDeviceCaps();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.query(), caps.*c.field) << c.name;
        // Equality alone would also pass if both sides were 0, so each limit must be a real one.
        EXPECT_GT(c.query(), 0u) << c.name;
    }
    // Checked against a fixed number, not against a caps field.
    EXPECT_EQ(V_Rasterizer::GetMaxDataStreams(), 16u);
}
