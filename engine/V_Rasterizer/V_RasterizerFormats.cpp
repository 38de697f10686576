/*
 * Asks Direct3D 9 what the display adapter can do and answers questions about it by table lookup
 * or by testing bits of the device capabilities. InitDisplayModes enumerates the adapter's modes,
 * reads its identifier and records which depth formats work with which frame buffer format;
 * InitFormatTables does the same for textures, render targets and cube maps. Both write to
 * file-level tables that the query methods then read, so a query made before them sees empty lists
 * and false entries. Formats travel as small indices into fixed arrays, and the Get...Index
 * methods translate back. The remaining queries read m_DeviceCaps, which InitFormatTables also
 * needs filled beforehand.
 */
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Standard/system/V_Assert.h"

#include <cstring>
#include <functional>

namespace
{
// The position in this array is the texture index used throughout the class and the column in
// s_FormatSupport, so reordering it changes the meaning of every index a caller has kept.
const D3DFORMAT kTextureFormats[V_MAX_TEXTURE_FORMATS] = {
    D3DFMT_R8G8B8,        D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
    D3DFMT_X1R5G5B5,      D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_A8,
    D3DFMT_R3G3B2,        D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A2B10G10R10,
    D3DFMT_G16R16,        D3DFMT_A8P8,     D3DFMT_P8,       D3DFMT_L8,
    D3DFMT_L16,           D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,
    D3DFMT_Q8W8V8U8,      D3DFMT_V16U16,   D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8,
    D3DFMT_A2W10V10U10,   D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,
    D3DFMT_DXT4,          D3DFMT_DXT5,     D3DFMT_CxV8U8,   D3DFMT_A16B16G16R16F,
    D3DFMT_A32B32G32R32F, D3DFMT_R32F,     D3DFMT_UNKNOWN,
};
// The order must agree with GetFrameBufferFormat and GetFrameBufferFormatIndex, which hard-code
// R5G6B5 as 0 and X8R8G8B8 as 1. It also decides that 16-bit modes are enumerated before 32-bit
// ones.
const D3DFORMAT kFrameBufferFormats[V_MAX_FRAME_BUFFER_FORMATS] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
// The order is also a preference: GetDefaultZBufferFormat takes the first supported entry, so D16
// comes before the deeper formats and D24S8, the one with stencil, is tried last.
const D3DFORMAT kZBufferFormats[V_MAX_Z_BUFFER_FORMATS] = {D3DFMT_D16, D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D24S8};

// Selects the first dimension of s_FormatSupport. The values must stay in step with the queries
// array in InitFormatTables, and kSupportTables must remain last because it serves as the count.
enum SupportTable
{
    kTexture,
    kRenderTarget,
    kCubeMap,
    kRenderTargetCubeMap,
    kSupportTables
};
// Each table is a flattened grid with one row per frame buffer format. Texture index 3 under
// X8R8G8B8, row 1, lies at V_MAX_TEXTURE_FORMATS + 3. Entries are false until InitFormatTables
// fills them.
bool s_FormatSupport[kSupportTables][V_MAX_FRAME_BUFFER_FORMATS * V_MAX_TEXTURE_FORMATS] = {};
// Flattened in the same way, with V_MAX_Z_BUFFER_FORMATS columns per row: D24X8, index 2, under
// X8R8G8B8 lies at V_MAX_Z_BUFFER_FORMATS + 2.
bool s_ZBufferSupport[V_MAX_FRAME_BUFFER_FORMATS * V_MAX_Z_BUFFER_FORMATS] = {};
// Only the first s_NumDisplayModes entries come from the adapter; the slots after them hold the
// default written by InitDisplayModes.
V_DisplayMode s_DisplayModes[V_MAX_DISPLAY_MODES];
uint32_t s_NumDisplayModes = 0;
// Zero until InitDisplayModes reads it, so the vendor, device and driver getters report zeros or
// empty text before then.
D3DADAPTER_IDENTIFIER9 s_AdapterIdentifier = {};

bool IsSupported(SupportTable table, D3DFORMAT frameBufferFormat, uint32_t textureIndex)
{
    // An index past the last column would land in the next frame buffer's row, or beyond the array
    // for the last row, so it is refused before the offset is computed.
    if (textureIndex >= V_MAX_TEXTURE_FORMATS)
        return false;
    // The result is 0 or 1 for whatever format is passed: anything other than X8R8G8B8 is looked
    // up in the R5G6B5 row.
    const uint32_t frameBuffer = V_Rasterizer::GetFrameBufferFormatIndex(frameBufferFormat);
    return s_FormatSupport[table][frameBuffer * V_MAX_TEXTURE_FORMATS + textureIndex];
}

bool HasBit(DWORD field, DWORD bit)
{
    return (field & bit) != 0;
}

// Filter types 1, 2, 3, 6 and 7 map to five consecutive capability bits; no filter is always possible.
bool IsFilterSupported(DWORD field, DWORD filter, uint32_t firstBit)
{
    if (filter == D3DTEXF_NONE)
        return true;
    // The slot is the offset from firstBit, which is 8 for minification and 24 for magnification.
    // A linear magnification filter has slot 1 and tests bit 25. The switch is needed because the
    // filter values jump from 3 to 6 while the bits do not.
    uint32_t slot = 0;
    switch (filter)
    {
    case D3DTEXF_POINT:
        slot = 0;
        break;
    case D3DTEXF_LINEAR:
        slot = 1;
        break;
    case D3DTEXF_ANISOTROPIC:
        slot = 2;
        break;
    case D3DTEXF_PYRAMIDALQUAD:
        slot = 3;
        break;
    case D3DTEXF_GAUSSIANQUAD:
        slot = 4;
        break;
    default:
        return false;
    }
    return HasBit(field, 1u << (firstBit + slot));
}

// Tests enumerations that start at 1 and whose capability bits follow in the same order: value 5
// tests 1 << 4, or 0x10. Zero is rejected before the subtraction could wrap, and last keeps the
// test away from higher bits that mean something else.
bool IsNumberedBit(DWORD field, DWORD value, DWORD last)
{
    return value >= 1 && value <= last && HasBit(field, 1u << (value - 1));
}

bool IsAddressSupported(DWORD field, DWORD address)
{
    // Address modes 1 to 5 do not map to consecutive bits: 0x10 reports independent U and V
    // addressing, so mode 5, mirror once, uses 0x20. That gap is why IsNumberedBit cannot be used
    // here.
    static const DWORD kBits[] = {0x1, 0x2, 0x4, 0x8, 0x20};
    return address >= 1 && address <= 5 && HasBit(field, kBits[address - 1]);
}
} // namespace

D3DFORMAT V_Rasterizer::GetTextureFormat(uint32_t index)
{
    V_ASSERT(index < V_MAX_TEXTURE_FORMATS);
    // The range is tested again after the assert so that a bad index yields D3DFMT_UNKNOWN instead
    // of a read past the array.
    return index < V_MAX_TEXTURE_FORMATS ? kTextureFormats[index] : D3DFMT_UNKNOWN;
}

uint32_t V_Rasterizer::GetTextureFormatIndex(D3DFORMAT format)
{
    for (uint32_t i = 0; i < V_MAX_TEXTURE_FORMATS; ++i)
    {
        if (kTextureFormats[i] == format)
            return i;
    }
    // An unlisted format gives 0, which is also the index of D3DFMT_R8G8B8. A caller that must
    // tell the two apart has to compare GetTextureFormat(0) with its format.
    return 0;
}

D3DFORMAT V_Rasterizer::GetFrameBufferFormat(uint32_t index)
{
    V_ASSERT(index < V_MAX_FRAME_BUFFER_FORMATS);
    // Any index other than 1 gives R5G6B5, so even an out-of-range value produces a usable format.
    return index == 1 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
}

uint32_t V_Rasterizer::GetFrameBufferFormatIndex(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 ? 1 : 0;
}

D3DFORMAT V_Rasterizer::GetZBufferFormat(uint32_t index)
{
    V_ASSERT(index < V_MAX_Z_BUFFER_FORMATS);
    return index < V_MAX_Z_BUFFER_FORMATS ? kZBufferFormats[index] : D3DFMT_D16;
}

// Returns the position in kZBufferFormats, or 0 for an unlisted format, the same answer as for
// D16.
uint32_t V_Rasterizer::GetZBufferFormatIndex(D3DFORMAT format)
{
    for (uint32_t i = 0; i < V_MAX_Z_BUFFER_FORMATS; ++i)
    {
        if (kZBufferFormats[i] == format)
            return i;
    }
    return 0;
}

// Rebuilds the mode list and depth table from adapter 0. The old results are cleared first, so
// each early return leaves the count and the depth entries consistent with how far the work got.
// s_AdapterIdentifier is not cleared and keeps its earlier contents if the method returns before
// reading it.
void V_Rasterizer::InitDisplayModes()
{
    V_ASSERT(m_pDirect3DObject);
    // The count must be zero before enumeration, since it is both the write position and the limit
    // of the duplicate search in IsDisplayModeSupported.
    s_NumDisplayModes = 0;
    for (V_DisplayMode& mode : s_DisplayModes)
        mode = {3, D3DFMT_R5G6B5};
    std::memset(s_ZBufferSupport, 0, sizeof(s_ZBufferSupport));
    if (m_pDirect3DObject == nullptr)
        return;

    for (D3DFORMAT format : kFrameBufferFormats)
    {
        const UINT count = m_pDirect3DObject->GetAdapterModeCount(0, format);
        // The second condition guards the fixed array: once it is full, further modes are ignored.
        for (UINT j = 0; j < count && s_NumDisplayModes < V_MAX_DISPLAY_MODES; ++j)
        {
            D3DDISPLAYMODE mode = {};
            const HRESULT result = m_pDirect3DObject->EnumAdapterModes(0, format, j, &mode);
            if (FAILED(result))
            {
                ReportError(202, result);
                // One failing mode is reported and skipped; the rest are still collected.
                continue;
            }
            if (mode.Format != D3DFMT_R5G6B5 && mode.Format != D3DFMT_X8R8G8B8)
                continue;
            // The size is reduced to a resolution value, and sizes that have none are dropped. The
            // refresh rate is not kept, so an adapter listing 1024 by 768 at 60 and 75 Hz would
            // give two equal entries; the search through those already stored lets only the first
            // in.
            const V_DisplayMode entry = {GetResolutionFromSize(mode.Width, mode.Height), mode.Format};
            if (entry.m_Resolution != V_RESOLUTION_INVALID && !IsDisplayModeSupported(entry))
                s_DisplayModes[s_NumDisplayModes++] = entry;
        }
    }
    // Without a usable mode the identifier is not read and the depth table stays false throughout.
    if (s_NumDisplayModes == 0)
        return;

    const HRESULT result = m_pDirect3DObject->GetAdapterIdentifier(0, 0, &s_AdapterIdentifier);
    if (FAILED(result))
    {
        ReportError(204, result);
        // Leaving here keeps the display modes already found, but no depth format is marked as
        // supported, so GetDefaultZBufferFormat falls back to D16.
        return;
    }
    for (uint32_t f = 0; f < V_MAX_FRAME_BUFFER_FORMATS; ++f)
    {
        for (uint32_t z = 0; z < V_MAX_Z_BUFFER_FORMATS; ++z)
        {
            const D3DFORMAT frameBuffer = kFrameBufferFormats[f];
            const D3DFORMAT zBuffer = kZBufferFormats[z];
            // Both tests must pass: the format has to exist as a depth surface under this display
            // format, and it has to be usable together with a render target of that format. The
            // target is assumed to share the display's format, hence frameBuffer appears twice.
            s_ZBufferSupport[f * V_MAX_Z_BUFFER_FORMATS + z] =
                SUCCEEDED(m_pDirect3DObject->CheckDeviceFormat(0, m_DeviceType, frameBuffer, D3DUSAGE_DEPTHSTENCIL,
                                                               D3DRTYPE_SURFACE, zBuffer)) &&
                SUCCEEDED(
                    m_pDirect3DObject->CheckDepthStencilMatch(0, m_DeviceType, frameBuffer, frameBuffer, zBuffer));
        }
    }
}

// Fills the four texture tables by asking Direct3D about each combination of use, frame buffer
// format and texture format. The adapter and device type come from m_DeviceCaps, so the
// capabilities must be read first. With no Direct3D object the tables keep their previous
// contents.
void V_Rasterizer::InitFormatTables()
{
    V_ASSERT(m_pDirect3DObject);
    if (m_pDirect3DObject == nullptr)
        return;
    struct Query
    {
        DWORD usage;
        D3DRESOURCETYPE resource;
    };
    // The rows follow the order of SupportTable, because the loop index picks both the query and
    // the table that receives its answer.
    const Query queries[kSupportTables] = {{0, D3DRTYPE_TEXTURE},
                                           {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE},
                                           {0, D3DRTYPE_CUBETEXTURE},
                                           {D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE}};
    for (int table = 0; table < kSupportTables; ++table)
    {
        for (uint32_t f = 0; f < V_MAX_FRAME_BUFFER_FORMATS; ++f)
        {
            for (uint32_t t = 0; t < V_MAX_TEXTURE_FORMATS; ++t)
            {
                const HRESULT result = m_pDirect3DObject->CheckDeviceFormat(
                    m_DeviceCaps.AdapterOrdinal, m_DeviceCaps.DeviceType, kFrameBufferFormats[f], queries[table].usage,
                    queries[table].resource, kTextureFormats[t]);
                // The offset must match the one IsSupported computes, with the frame buffer as row
                // and the texture format as column.
                s_FormatSupport[table][f * V_MAX_TEXTURE_FORMATS + t] = SUCCEEDED(result);
            }
        }
    }
}

bool V_Rasterizer::IsTextureFormatSupported(uint32_t textureIndex)
{
    // The short form of each format query uses the frame buffer format in the current settings;
    // the two-argument form can ask about another one before switching to it.
    return IsTextureFormatSupported(m_Setting.m_FrameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsTextureFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex)
{
    return IsSupported(kTexture, frameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsRenderTargetFormatSupported(uint32_t textureIndex)
{
    return IsRenderTargetFormatSupported(m_Setting.m_FrameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsRenderTargetFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex)
{
    return IsSupported(kRenderTarget, frameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsCubeMapFormatSupported(uint32_t textureIndex)
{
    return IsCubeMapFormatSupported(m_Setting.m_FrameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsCubeMapFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex)
{
    return IsSupported(kCubeMap, frameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsRenderTargetCubeMapFormatSupported(uint32_t textureIndex)
{
    return IsRenderTargetCubeMapFormatSupported(m_Setting.m_FrameBufferFormat, textureIndex);
}

bool V_Rasterizer::IsRenderTargetCubeMapFormatSupported(D3DFORMAT frameBufferFormat, uint32_t textureIndex)
{
    return IsSupported(kRenderTargetCubeMap, frameBufferFormat, textureIndex);
}

// Both formats pass through their index methods, so an unlisted depth format is answered with the
// entry for D16 and an unlisted frame buffer format with the row for R5G6B5.
bool V_Rasterizer::IsZBufferFormatSupported(D3DFORMAT frameBufferFormat, D3DFORMAT zBufferFormat)
{
    return s_ZBufferSupport[GetFrameBufferFormatIndex(frameBufferFormat) * V_MAX_Z_BUFFER_FORMATS +
                            GetZBufferFormatIndex(zBufferFormat)];
}

D3DFORMAT V_Rasterizer::GetDefaultZBufferFormat(D3DFORMAT frameBufferFormat)
{
    for (D3DFORMAT zBuffer : kZBufferFormats)
    {
        if (IsZBufferFormatSupported(frameBufferFormat, zBuffer))
            return zBuffer;
    }
    // Also returned when nothing in the row is supported, so the result alone does not prove that
    // D16 works.
    return D3DFMT_D16;
}

bool V_Rasterizer::HasStencilBuffer()
{
    // D24S8 is the only entry of kZBufferFormats that carries stencil bits.
    return m_Setting.m_ZBufferFormat == D3DFMT_D24S8;
}

bool V_Rasterizer::IsMultisamplingSupported()
{
    return m_IsMultisamplingSupported;
}

DWORD V_Rasterizer::GetMultisampleQuality()
{
    return m_MultisampleQuality;
}

// Valid indices for GetDisplayMode run from 0 to one less than this count.
uint32_t V_Rasterizer::GetNumDisplayModes()
{
    return s_NumDisplayModes;
}

// Leaves mode untouched when the list is empty, so the caller should initialise it. R5G6B5 modes
// are enumerated first, so the first entry is 16-bit whenever any such mode was stored.
void V_Rasterizer::GetFirstDisplayMode(V_DisplayMode& mode)
{
    if (s_NumDisplayModes > 0)
        mode = s_DisplayModes[0];
}

// An index at or past the count leaves mode unchanged, with no other sign of failure.
void V_Rasterizer::GetDisplayMode(uint32_t index, V_DisplayMode& mode)
{
    if (index < s_NumDisplayModes)
        mode = s_DisplayModes[index];
}

// Compares resolution and format against the stored modes. InitDisplayModes also calls it while
// building the list, when it sees just the entries added so far.
bool V_Rasterizer::IsDisplayModeSupported(const V_DisplayMode& mode)
{
    for (uint32_t i = 0; i < s_NumDisplayModes; ++i)
    {
        if (s_DisplayModes[i].m_Resolution == mode.m_Resolution && s_DisplayModes[i].m_Format == mode.m_Format)
            return true;
    }
    return false;
}

namespace
{
// Walks the modes in order; a mode's size replaces the kept one only when it wins in both width and height.
template <typename Wins> void PickDisplayModeSize(uint32_t& width, uint32_t& height, Wins wins)
{
    for (uint32_t i = 0; i < s_NumDisplayModes; ++i)
    {
        uint32_t w = 0;
        uint32_t h = 0;
        V_Rasterizer::GetResolutionSize(s_DisplayModes[i].m_Resolution, w, h);
        // Since both sides must win, the result can depend on the order. When looking for the
        // largest, 1280 by 720 does not replace a kept 1024 by 768, because 720 is below 768.
        if (wins(w, width) && wins(h, height))
        {
            width = w;
            height = h;
        }
    }
}
} // namespace

void V_Rasterizer::GetSmallestDisplayMode(uint32_t& width, uint32_t& height)
{
    // Starting from the highest value lets the first mode win on both sides. With no modes stored,
    // the caller gets 0xFFFFFFFF for both.
    width = 0xFFFFFFFF;
    height = 0xFFFFFFFF;
    PickDisplayModeSize(width, height, std::less<uint32_t>());
}

void V_Rasterizer::GetLargestDisplayMode(uint32_t& width, uint32_t& height)
{
    // Starting from zero lets the first mode with a nonzero size win; with no modes stored, both
    // results stay zero.
    width = 0;
    height = 0;
    PickDisplayModeSize(width, height, std::greater<uint32_t>());
}

DWORD V_Rasterizer::GetVendorID()
{
    return s_AdapterIdentifier.VendorId;
}

DWORD V_Rasterizer::GetDeviceID()
{
    return s_AdapterIdentifier.DeviceId;
}

DWORD V_Rasterizer::GetSubSysID()
{
    return s_AdapterIdentifier.SubSysId;
}

// Splits the 64-bit driver version into four 16-bit parts. A high half of 0x0006000E gives 6 and
// 14, and a low half of 0x000A1234 gives 10 and 4660, so the version reads 6.14.10.4660.
void V_Rasterizer::GetDriverVersion(uint32_t& product, uint32_t& version, uint32_t& subVersion, uint32_t& build)
{
    // HighPart is signed; the cast makes the later shift bring in zeros instead of copies of the
    // sign bit.
    const uint32_t high = static_cast<uint32_t>(s_AdapterIdentifier.DriverVersion.u.HighPart);
    const uint32_t low = s_AdapterIdentifier.DriverVersion.u.LowPart;
    product = high >> 16;
    version = high & 0xFFFF;
    subVersion = low >> 16;
    build = low & 0xFFFF;
}

void V_Rasterizer::GetDriverVersionString(V_String& text)
{
    uint32_t product = 0;
    uint32_t version = 0;
    uint32_t subVersion = 0;
    uint32_t build = 0;
    GetDriverVersion(product, version, subVersion, build);
    // Each part is at most 65535, so printing the unsigned values with %d cannot show a negative
    // number.
    text.Format(u"%d.%d.%d.%d", product, version, subVersion, build);
}

void V_Rasterizer::GetDriverName(V_String& text)
{
    text = s_AdapterIdentifier.Driver;
}

void V_Rasterizer::GetDriverDescription(V_String& text)
{
    text = s_AdapterIdentifier.Description;
}

// Turns the shader version into a level from 0 to 6. The tests run from newest to oldest, so the
// first match is the highest: a device reporting 2.0 fails the 3.0 test and gets 5. A version of
// zero, meaning no pixel shaders, fails each test and gets 0.
uint32_t V_Rasterizer::GetPixelShaderLevel()
{
    const DWORD version = m_DeviceCaps.PixelShaderVersion;
    if (version >= D3DPS_VERSION(3, 0))
        return 6;
    if (version >= D3DPS_VERSION(2, 0))
        return 5;
    if (version >= D3DPS_VERSION(1, 4))
        return 4;
    if (version >= D3DPS_VERSION(1, 3))
        return 3;
    if (version >= D3DPS_VERSION(1, 2))
        return 2;
    if (version >= D3DPS_VERSION(1, 1))
        return 1;
    return 0;
}

// Uses the same scale as GetPixelShaderLevel, where 5 stands for 2.0 and 6 for 3.0. Levels 2 to 4
// are never returned, as vertex shaders have no versions 1.2 to 1.4.
uint32_t V_Rasterizer::GetVertexShaderLevel()
{
    const DWORD version = m_DeviceCaps.VertexShaderVersion;
    if (version >= D3DVS_VERSION(3, 0))
        return 6;
    if (version >= D3DVS_VERSION(2, 0))
        return 5;
    // Minor versions are whole numbers in the low byte, so anything above 1.0 is at least 1.1.
    if (version > D3DVS_VERSION(1, 0))
        return 1;
    return 0;
}

// Looks for an exact match in the list, then compares the device's version with the one needed. A
// device with 3.0 therefore also answers true for 1.4, while an unlisted number such as 2.5 is
// false on any device.
bool V_Rasterizer::IsPixelShaderVersionSupported(float version)
{
    struct Known
    {
        float version;
        DWORD needed;
    };
    static const Known kKnown[] = {{1.1f, D3DPS_VERSION(1, 1)}, {1.2f, D3DPS_VERSION(1, 2)},
                                   {1.3f, D3DPS_VERSION(1, 3)}, {1.4f, D3DPS_VERSION(1, 4)},
                                   {2.0f, D3DPS_VERSION(2, 0)}, {3.0f, D3DPS_VERSION(3, 0)}};
    for (const Known& known : kKnown)
    {
        // Exact equality works for values written as the same literals; a number reached by
        // arithmetic may differ in its last bit and match nothing.
        if (version == known.version)
            return m_DeviceCaps.PixelShaderVersion >= known.needed;
    }
    return false;
}

// Accepts just 1.1, 2.0 and 3.0, again by exact comparison; other values are false whatever the
// device supports.
bool V_Rasterizer::IsVertexShaderVersionSupported(float version)
{
    const DWORD supported = m_DeviceCaps.VertexShaderVersion;
    if (version == 1.1f)
        return supported > D3DVS_VERSION(1, 0);
    if (version == 2.0f)
        return supported >= D3DVS_VERSION(2, 0);
    if (version == 3.0f)
        return supported >= D3DVS_VERSION(3, 0);
    return false;
}

bool V_Rasterizer::IsTextureOpSupported(DWORD op)
{
    return IsNumberedBit(m_DeviceCaps.TextureOpCaps, op, 26);
}

bool V_Rasterizer::IsStencilOpSupported(DWORD op)
{
    // The limit of 8 matters because the next bit, 0x100, reports two-sided stencil and is not an
    // operation.
    return IsNumberedBit(m_DeviceCaps.StencilCaps, op, 8);
}

bool V_Rasterizer::IsTwoSidedStencilSupported()
{
    return HasBit(m_DeviceCaps.StencilCaps, D3DSTENCILCAPS_TWOSIDED);
}

bool V_Rasterizer::IsTextureAddressSupported(DWORD address)
{
    return IsAddressSupported(m_DeviceCaps.TextureAddressCaps, address);
}

bool V_Rasterizer::IsVolumeTextureAddressSupported(DWORD address)
{
    return IsAddressSupported(m_DeviceCaps.VolumeTextureAddressCaps, address);
}

bool V_Rasterizer::IsMagFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.TextureFilterCaps, filter, 24);
}

bool V_Rasterizer::IsCubeMagFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.CubeTextureFilterCaps, filter, 24);
}

bool V_Rasterizer::IsVolumeMagFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.VolumeTextureFilterCaps, filter, 24);
}

bool V_Rasterizer::IsMinFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.TextureFilterCaps, filter, 8);
}

bool V_Rasterizer::IsCubeMinFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.CubeTextureFilterCaps, filter, 8);
}

bool V_Rasterizer::IsVolumeMinFilterSupported(DWORD filter)
{
    return IsFilterSupported(m_DeviceCaps.VolumeTextureFilterCaps, filter, 8);
}

bool V_Rasterizer::IsAlphaCompareSupported(DWORD compare)
{
    return IsNumberedBit(m_DeviceCaps.AlphaCmpCaps, compare, 8);
}

bool V_Rasterizer::IsZCompareSupported(DWORD compare)
{
    return IsNumberedBit(m_DeviceCaps.ZCmpCaps, compare, 8);
}

bool V_Rasterizer::IsSourceBlendSupported(DWORD blend)
{
    // Blend factors above 11 answer false whatever the capability field holds; the same limit
    // applies to destination factors.
    return IsNumberedBit(m_DeviceCaps.SrcBlendCaps, blend, 11);
}

bool V_Rasterizer::IsDestinationBlendSupported(DWORD blend)
{
    return IsNumberedBit(m_DeviceCaps.DestBlendCaps, blend, 11);
}

bool V_Rasterizer::IsCullModeSupported(DWORD cull)
{
    // The three cull modes start at bit 4 of a field shared with other capabilities: mode 1 tests
    // 0x10, mode 2 tests 0x20 and mode 3 tests 0x40. The range check keeps other values from
    // reaching neighbouring bits.
    return cull >= 1 && cull <= 3 && HasBit(m_DeviceCaps.PrimitiveMiscCaps, 0x10u << (cull - 1));
}

bool V_Rasterizer::IsRangeFogSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_FOGRANGE);
}

bool V_Rasterizer::IsFullScreenGammaSupported()
{
    return HasBit(m_DeviceCaps.Caps2, D3DCAPS2_FULLSCREENGAMMA);
}

bool V_Rasterizer::IsGammaCalibrationSupported()
{
    return HasBit(m_DeviceCaps.Caps2, D3DCAPS2_CANCALIBRATEGAMMA);
}

// Returns a reference to the member itself, so a caller holding it sees any later change to
// m_DeviceCaps.
const D3DCAPS9& V_Rasterizer::GetDeviceCaps()
{
    return m_DeviceCaps;
}

bool V_Rasterizer::IsMRTPostPixelShaderBlendingSupported()
{
    return HasBit(m_DeviceCaps.PrimitiveMiscCaps, D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING);
}

bool V_Rasterizer::IsMRTIndependentBitDepthsSupported()
{
    // When this is false, render targets bound at the same time must share one bit depth.
    return HasBit(m_DeviceCaps.PrimitiveMiscCaps, D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS);
}

bool V_Rasterizer::IsTempRegisterArgumentSupported()
{
    return HasBit(m_DeviceCaps.PrimitiveMiscCaps, D3DPMISCCAPS_TSSARGTEMP);
}

bool V_Rasterizer::IsColorWriteEnableSupported()
{
    return HasBit(m_DeviceCaps.PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE);
}

bool V_Rasterizer::IsBlendOperationSupported()
{
    return HasBit(m_DeviceCaps.PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP);
}

bool V_Rasterizer::IsAutoGenMipMapSupported()
{
    return HasBit(m_DeviceCaps.Caps2, D3DCAPS2_CANAUTOGENMIPMAP);
}

bool V_Rasterizer::IsStreamOffsetSupported()
{
    return HasBit(m_DeviceCaps.DevCaps2, D3DDEVCAPS2_STREAMOFFSET);
}

bool V_Rasterizer::IsMipMappedCubeMapSupported()
{
    return HasBit(m_DeviceCaps.TextureCaps, D3DPTEXTURECAPS_MIPCUBEMAP);
}

bool V_Rasterizer::IsVolumeMapSupported()
{
    return HasBit(m_DeviceCaps.TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP);
}

bool V_Rasterizer::IsCubeMapSupported()
{
    return HasBit(m_DeviceCaps.TextureCaps, D3DPTEXTURECAPS_CUBEMAP);
}

bool V_Rasterizer::IsTextureAlphaSupported()
{
    return HasBit(m_DeviceCaps.TextureCaps, D3DPTEXTURECAPS_ALPHA);
}

bool V_Rasterizer::IsZFogSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_ZFOG);
}

bool V_Rasterizer::IsDepthBiasSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_DEPTHBIAS);
}

bool V_Rasterizer::IsMipMapLODBiasSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_MIPMAPLODBIAS);
}

bool V_Rasterizer::IsVertexFogSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_FOGVERTEX);
}

bool V_Rasterizer::IsTableFogSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_FOGTABLE);
}

bool V_Rasterizer::IsDitheringSupported()
{
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_DITHER);
}

bool V_Rasterizer::IsAnisotropicFilteringSupported()
{
    // Tells whether the rasterizer can filter anisotropically at all; whether it works for
    // minifying or magnifying a given texture type is answered by the filter queries, and its
    // highest degree by GetMaxAnisotropy.
    return HasBit(m_DeviceCaps.RasterCaps, D3DPRASTERCAPS_ANISOTROPY);
}

bool V_Rasterizer::IsAntialiasedLineSupported()
{
    return HasBit(m_DeviceCaps.LineCaps, D3DLINECAPS_ANTIALIAS);
}

bool V_Rasterizer::IsPositionalLightSupported()
{
    return HasBit(m_DeviceCaps.VertexProcessingCaps, D3DVTXPCAPS_POSITIONALLIGHTS);
}

bool V_Rasterizer::IsDirectionalLightSupported()
{
    return HasBit(m_DeviceCaps.VertexProcessingCaps, D3DVTXPCAPS_DIRECTIONALLIGHTS);
}

bool V_Rasterizer::IsRectPatchSupported()
{
    // The same bit covers rectangular and triangular patches.
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_RTPATCHES);
}

bool V_Rasterizer::IsQuinticPatchSupported()
{
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_QUINTICRTPATCHES);
}

bool V_Rasterizer::IsPureDeviceSupported()
{
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_PUREDEVICE);
}

bool V_Rasterizer::IsNPatchSupported()
{
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_NPATCHES);
}

bool V_Rasterizer::IsHardwareTransformAndLightSupported()
{
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
}

bool V_Rasterizer::IsHardwareRasterizationSupported()
{
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_HWRASTERIZATION);
}

bool V_Rasterizer::IsTransformedVertexSupported()
{
    // Concerns vertices already in screen space, which skip the transform stage.
    return HasBit(m_DeviceCaps.DevCaps, D3DDEVCAPS_DRAWPRIMTLVERTEX);
}

DWORD V_Rasterizer::GetMaxVertexShaderConstants()
{
    return m_DeviceCaps.MaxVertexShaderConst;
}

DWORD V_Rasterizer::GetMaxActiveLights()
{
    return m_DeviceCaps.MaxActiveLights;
}

DWORD V_Rasterizer::GetMaxSimultaneousRenderTargets()
{
    return m_DeviceCaps.NumSimultaneousRTs;
}

DWORD V_Rasterizer::GetMaxSimultaneousTextures()
{
    return m_DeviceCaps.MaxSimultaneousTextures;
}

DWORD V_Rasterizer::GetMaxTextureBlendStages()
{
    // Counts fixed-function blending stages, which may exceed the number of textures that
    // GetMaxSimultaneousTextures allows to be bound to them.
    return m_DeviceCaps.MaxTextureBlendStages;
}

DWORD V_Rasterizer::GetMaxAnisotropy()
{
    return m_DeviceCaps.MaxAnisotropy;
}

DWORD V_Rasterizer::GetMaxTextureRepeat()
{
    return m_DeviceCaps.MaxTextureRepeat;
}

DWORD V_Rasterizer::GetMaxVolumeExtent()
{
    return m_DeviceCaps.MaxVolumeExtent;
}

DWORD V_Rasterizer::GetMaxTextureWidth()
{
    return m_DeviceCaps.MaxTextureWidth;
}

// The height of its own field: a device whose textures may be wider than tall answers both sizes truly.
DWORD V_Rasterizer::GetMaxTextureHeight()
{
    return m_DeviceCaps.MaxTextureHeight;
}
