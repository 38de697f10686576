/*
 * Mirrors the device's render states in m_RenderStates, so that repeated values need not be sent
 * again. The plain setters hand their cached field, the new value, the device's form of it and an
 * error number to SetCachedState, and return the previous value so that a caller can put it back.
 * SetDefaultRenderStates and ApplyRenderStateSet run these setters in bulk to reach the defaults
 * or a given set. Texture transforms go through SetTextureTransform, which also notifies the
 * shader effects. The mirror holds only while the device's states are changed through these
 * methods.
 */
#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cstring>
#include <utility>

V_RenderStateSet V_Rasterizer::m_RenderStates;
// The last value sent for D3DRS_AMBIENT, which is colour and intensity combined. It is kept beside
// the set because different pairs can give the same device value, and then no device call is
// needed.
DWORD V_Rasterizer::m_AmbientDeviceValue = 1;
// The four material sources live outside V_RenderStateSet, so ApplyRenderStateSet does not change
// them. 0xFFFFFFFF is none of the D3DMCS values, so the first real source differs from it.
DWORD V_Rasterizer::m_DiffuseSource = 0xFFFFFFFF;
DWORD V_Rasterizer::m_SpecularSource = 0xFFFFFFFF;
DWORD V_Rasterizer::m_AmbientSource = 0xFFFFFFFF;
DWORD V_Rasterizer::m_EmissiveSource = 0xFFFFFFFF;

namespace
{
// Passed as the error number, it makes SetRenderState keep quiet about a refused state; the false
// result still tells the caller.
constexpr V_RASTERIZER_ERROR kNoReport = V_RASTERIZER_ERROR_INVALID;

DWORD Flag(bool value)
{
    return value ? TRUE : FALSE;
}

// The value the pre-pass of the defaults gives a numbered state, so that setting the default reaches the device.
DWORD Other(DWORD defaultValue)
{
    // Any valid value different from the default will do. D3DCMP_LESSEQUAL is 4 and gives 1, while
    // D3DSTENCILOP_KEEP is 1 and gives 2.
    return defaultValue != 1 ? 1 : 2;
}

// Stages 8 to 15 of the set have no device transform.
constexpr DWORD kDeviceTextureTransforms = 8;

// Alpha references are compared and sent as the byte the device keeps.
DWORD AlphaByte(float value)
{
    // The fraction is cut off, not rounded: 0.5 gives 127.5 and so 127, and only 1.0 reaches 255.
    // Values must already lie between 0 and 1.
    return static_cast<DWORD>(value * 255.0f);
}
} // namespace

// Sends a state without looking at the cache or changing it, so a caller that bypasses
// SetCachedState has to update the cached field itself, as the alpha reference and ambient setters
// do. Without a device it asserts and returns false.
bool V_Rasterizer::SetRenderState(D3DRENDERSTATETYPE state, DWORD value, V_RASTERIZER_ERROR error)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return false;
    const HRESULT result = m_pDirect3DDevice->SetRenderState(state, value);
    if (FAILED(result) && error != kNoReport)
        ReportError(error, result);
    return SUCCEEDED(result);
}

// Keeps a bool in the cache while the device receives TRUE or FALSE. As in the other setters, the
// result is the value held before, not a sign of success.
bool V_Rasterizer::SetCachedBool(bool& cached, bool enable, D3DRENDERSTATETYPE state, V_RASTERIZER_ERROR error)
{
    return SetCachedState(cached, enable, state, Flag(enable), error);
}

bool V_Rasterizer::EnableZBuffer(bool enable)
{
    return SetCachedState(m_RenderStates.m_ZEnable, enable, D3DRS_ZENABLE, enable ? D3DZB_TRUE : D3DZB_FALSE, 51);
}

bool V_Rasterizer::EnableZWrites(bool enable)
{
    return SetCachedBool(m_RenderStates.m_ZWrites, enable, D3DRS_ZWRITEENABLE, 52);
}

DWORD V_Rasterizer::SetZCompare(DWORD compare)
{
    return SetCachedState(m_RenderStates.m_ZCompare, compare, D3DRS_ZFUNC, compare, 53);
}

DWORD V_Rasterizer::SetZBias(DWORD level)
{
    // Clamped before it is compared and cached, so levels 16 and 20 are the same state and the
    // value returned later is the clamped one.
    const DWORD clamped = std::min<DWORD>(level, 16);
    return SetCachedState(m_RenderStates.m_ZBias, clamped, D3DRS_DEPTHBIAS, clamped, 54);
}

bool V_Rasterizer::EnableAlphaBlend(bool enable)
{
    return SetCachedBool(m_RenderStates.m_AlphaBlend, enable, D3DRS_ALPHABLENDENABLE, 55);
}

bool V_Rasterizer::EnableAlphaTest(bool enable)
{
    return SetCachedBool(m_RenderStates.m_AlphaTest, enable, D3DRS_ALPHATESTENABLE, 56);
}

DWORD V_Rasterizer::SetAlphaCompare(DWORD compare)
{
    return SetCachedState(m_RenderStates.m_AlphaCompare, compare, D3DRS_ALPHAFUNC, compare, 57);
}

// Does not use SetCachedState, because equality is judged on the device's byte rather than on the
// float. The previous float is returned, so it can be passed back in to restore the state.
float V_Rasterizer::SetAlphaTestCompareValue(float value)
{
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    const float previous = m_RenderStates.m_AlphaReference;
    // 0.5 and 0.501 both become 127, so the second call sends nothing and the cache keeps 0.5.
    if (AlphaByte(previous) == AlphaByte(clamped))
        return previous;
    m_RenderStates.m_AlphaReference = clamped;
    SetRenderState(D3DRS_ALPHAREF, AlphaByte(clamped), 92);
    return previous;
}

DWORD V_Rasterizer::SetFillMode(DWORD fill)
{
    return SetCachedState(m_RenderStates.m_FillMode, fill, D3DRS_FILLMODE, fill, 58);
}

DWORD V_Rasterizer::SetShadeMode(DWORD shade)
{
    return SetCachedState(m_RenderStates.m_ShadeMode, shade, D3DRS_SHADEMODE, shade, 59);
}

DWORD V_Rasterizer::SetCullMode(DWORD cull)
{
    return SetCachedState(m_RenderStates.m_CullMode, cull, D3DRS_CULLMODE, cull, 60);
}

bool V_Rasterizer::EnableNormalizingNormals(bool enable)
{
    return SetCachedBool(m_RenderStates.m_NormalizeNormals, enable, D3DRS_NORMALIZENORMALS, 61);
}

DWORD V_Rasterizer::SetDiffuseSource(DWORD source)
{
    return SetCachedState(m_DiffuseSource, source, D3DRS_DIFFUSEMATERIALSOURCE, source, 62);
}

DWORD V_Rasterizer::SetSpecularSource(DWORD source)
{
    return SetCachedState(m_SpecularSource, source, D3DRS_SPECULARMATERIALSOURCE, source, 63);
}

DWORD V_Rasterizer::SetAmbientSource(DWORD source)
{
    return SetCachedState(m_AmbientSource, source, D3DRS_AMBIENTMATERIALSOURCE, source, 64);
}

DWORD V_Rasterizer::SetEmissiveSource(DWORD source)
{
    return SetCachedState(m_EmissiveSource, source, D3DRS_EMISSIVEMATERIALSOURCE, source, 65);
}

// Forgets the four sources without touching the device, so that the next call of each setter sends
// its value even if it is the one used before.
void V_Rasterizer::ResetMaterialSourceCache()
{
    m_DiffuseSource = m_SpecularSource = m_AmbientSource = m_EmissiveSource = 0xFFFFFFFF;
}

// Sets both factors and hands back the old pair, which ApplyBlendModes can later restore. The new
// factors are taken by value, so the same variables may serve for the new and the old ones.
void V_Rasterizer::SetBlendModes(DWORD source, DWORD& previousSource, DWORD destination, DWORD& previousDestination)
{
    previousSource = SetSourceBlend(source);
    previousDestination = SetDestinationBlend(destination);
}

void V_Rasterizer::ApplyBlendModes(DWORD source, DWORD destination)
{
    SetSourceBlend(source);
    SetDestinationBlend(destination);
}

DWORD V_Rasterizer::SetSourceBlend(DWORD source)
{
    return SetCachedState(m_RenderStates.m_SourceBlend, source, D3DRS_SRCBLEND, source, 66);
}

DWORD V_Rasterizer::SetDestinationBlend(DWORD destination)
{
    return SetCachedState(m_RenderStates.m_DestinationBlend, destination, D3DRS_DESTBLEND, destination, 67);
}

// Answers from the cache without asking the device.
void V_Rasterizer::GetBlendModes(DWORD& source, DWORD& destination)
{
    source = m_RenderStates.m_SourceBlend;
    destination = m_RenderStates.m_DestinationBlend;
}

bool V_Rasterizer::EnableScissorTest(bool enable)
{
    return SetCachedBool(m_RenderStates.m_ScissorTest, enable, D3DRS_SCISSORTESTENABLE, 68);
}

// The rectangle is not cached and is sent on each call. It has an effect only while
// EnableScissorTest has the test switched on.
void V_Rasterizer::SetScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    // Corners may come in any order: left 100 and right 20 are sent as left 20 and right 100. The
    // parameters are copies, so the caller's values stay as they are.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const RECT rect = {left, top, right, bottom};
    const HRESULT result = m_pDirect3DDevice->SetScissorRect(&rect);
    if (FAILED(result))
        ReportError(69, result);
}

bool V_Rasterizer::EnableDithering(bool enable)
{
    return SetCachedBool(m_RenderStates.m_Dithering, enable, D3DRS_DITHERENABLE, 71);
}

bool V_Rasterizer::EnableSpecular(bool enable)
{
    return SetCachedBool(m_RenderStates.m_Specular, enable, D3DRS_SPECULARENABLE, 72);
}

// The one cached switch here whose refusal by the device is not reported.
bool V_Rasterizer::EnableLocalViewer(bool enable)
{
    return SetCachedBool(m_RenderStates.m_LocalViewer, enable, D3DRS_LOCALVIEWER, kNoReport);
}

bool V_Rasterizer::EnableLineAntialiasing(bool enable)
{
    return SetCachedBool(m_RenderStates.m_LineAntialiasing, enable, D3DRS_ANTIALIASEDLINEENABLE, 73);
}

bool V_Rasterizer::EnableClipping(bool enable)
{
    return SetCachedBool(m_RenderStates.m_Clipping, enable, D3DRS_CLIPPING, 74);
}

bool V_Rasterizer::EnableVertexColoring(bool enable)
{
    return SetCachedBool(m_RenderStates.m_VertexColoring, enable, D3DRS_COLORVERTEX, 75);
}

// The factor has two users, the device's fixed-function stages and the shader effects, and both
// must get the same colour. The device takes the packed colour, the effects take channels from 0
// to 1.
V_Color V_Rasterizer::SetTextureFactor(const V_Color& color)
{
    const V_Color previous =
        SetCachedState(m_RenderStates.m_TextureFactor, color, D3DRS_TEXTUREFACTOR, color.GetPacked(), 76);
    // The returned colour is the one from before the call, so comparing it with the new one tells
    // whether the effects need the update.
    if (!(previous == color))
        V_ShaderEffectManager::SetTextureFactor(color.GetRed() / 255.0f, color.GetGreen() / 255.0f,
                                                color.GetBlue() / 255.0f, color.GetAlpha() / 255.0f);
    return previous;
}

bool V_Rasterizer::EnableAntialiasing(bool enable)
{
    return SetCachedBool(m_RenderStates.m_Antialiasing, enable, D3DRS_MULTISAMPLEANTIALIAS, 77);
}

bool V_Rasterizer::EnableLighting(bool enable)
{
    return SetCachedBool(m_RenderStates.m_Lighting, enable, D3DRS_LIGHTING, 78);
}

bool V_Rasterizer::EnableColorWrites(bool enable)
{
    // 0xF joins the red, green, blue and alpha write bits, 1 + 2 + 4 + 8, so the four channels are
    // switched together.
    return SetCachedState(m_RenderStates.m_ColorWrites, enable, D3DRS_COLORWRITEENABLE, enable ? 0xFu : 0u, 79);
}

// The cache holds the colour as given, while the device gets it multiplied by the ambient
// intensity. Keeping the unscaled colour lets SetAmbientLightIntensity scale it afresh without
// adding up rounding losses.
V_Color V_Rasterizer::SetAmbientLightColor(const V_Color& color)
{
    const V_Color previous = m_RenderStates.m_AmbientColor;
    if (color == previous)
        return previous;
    m_RenderStates.m_AmbientColor = color;
    const float intensity = m_RenderStates.m_AmbientIntensity;
    // Brings a channel to 0..1, applies the intensity and returns to a byte, cutting off the
    // fraction: 255 at intensity 0.5 gives 127.5 and is sent as 127.
    const auto scaled = [&](uint32_t channel)
    { return static_cast<uint32_t>(static_cast<float>(channel) / 255.0f * intensity * 255.0f); };
    const DWORD deviceValue =
        V_Color::MakeColor(scaled(color.GetRed()), scaled(color.GetGreen()), scaled(color.GetBlue()));
    // At intensity 0 every colour scales to black, so changing the colour then updates the cache
    // but needs no device call.
    if (deviceValue != m_AmbientDeviceValue)
    {
        m_AmbientDeviceValue = deviceValue;
        SetRenderState(D3DRS_AMBIENT, deviceValue, 80);
    }
    // The effects get the colour unpacked from the device value, not the colour passed in, so they
    // light with the same scaled and truncated channels as the device.
    const V_Color sent(deviceValue);
    V_ShaderEffectManager::SetAmbientColor(sent.GetRed() / 255.0f, sent.GetGreen() / 255.0f, sent.GetBlue() / 255.0f,
                                           sent.GetAlpha() / 255.0f);
    return previous;
}

float V_Rasterizer::SetAmbientLightIntensity(float intensity)
{
    const float clamped = std::clamp(intensity, 0.0f, 1.0f);
    const float previous = m_RenderStates.m_AmbientIntensity;
    if (clamped == previous)
        return previous;
    m_RenderStates.m_AmbientIntensity = clamped;
    // A copy is needed because the cached field is overwritten next and the setter takes its
    // colour by reference. The setter then puts this colour back into the cache.
    const V_Color color = m_RenderStates.m_AmbientColor;
    // A stand-in colour, so that the colour setter cannot take the unchanged colour for no change.
    m_RenderStates.m_AmbientColor = V_Color(1u);
    SetAmbientLightColor(color);
    return previous;
}

bool V_Rasterizer::EnableStencilBuffer(bool enable)
{
    return SetCachedBool(m_RenderStates.m_StencilBuffer, enable, D3DRS_STENCILENABLE, 81);
}

bool V_Rasterizer::EnableTwoSidedStencilMode(bool enable)
{
    return SetCachedBool(m_RenderStates.m_TwoSidedStencil, enable, D3DRS_TWOSIDEDSTENCILMODE, 87);
}

DWORD V_Rasterizer::SetStencilCompare(DWORD compare)
{
    return SetCachedState(m_RenderStates.m_StencilCompare, compare, D3DRS_STENCILFUNC, compare, 82);
}

DWORD V_Rasterizer::SetStencilRef(DWORD reference)
{
    return SetCachedState(m_RenderStates.m_StencilReference, reference, D3DRS_STENCILREF, reference, 83);
}

DWORD V_Rasterizer::SetOnStencilFailMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnStencilFail, op, D3DRS_STENCILFAIL, op, 84);
}

DWORD V_Rasterizer::SetOnStencilZFailMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnStencilZFail, op, D3DRS_STENCILZFAIL, op, 85);
}

DWORD V_Rasterizer::SetOnStencilPassMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnStencilPass, op, D3DRS_STENCILPASS, op, 86);
}

// This and the three setters after it cover counter-clockwise triangles, and the device uses them
// only while two-sided stencil mode is on. Otherwise the plain stencil compare and operations
// apply to both windings.
DWORD V_Rasterizer::SetBackFaceStencilCompare(DWORD compare)
{
    return SetCachedState(m_RenderStates.m_BackFaceStencilCompare, compare, D3DRS_CCW_STENCILFUNC, compare, 88);
}

DWORD V_Rasterizer::SetOnBackFaceStencilFailMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnBackFaceStencilFail, op, D3DRS_CCW_STENCILFAIL, op, 89);
}

DWORD V_Rasterizer::SetOnBackFaceStencilZFailMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnBackFaceStencilZFail, op, D3DRS_CCW_STENCILZFAIL, op, 90);
}

DWORD V_Rasterizer::SetOnBackFaceStencilPassMode(DWORD op)
{
    return SetCachedState(m_RenderStates.m_OnBackFaceStencilPass, op, D3DRS_CCW_STENCILPASS, op, 91);
}

// Works in two passes. The first writes values that differ from the defaults into the cache alone,
// and the second calls the setters, which then see a change and send it. A default changed in the
// second pass needs a look at its counterpart in the first, since equal values would keep it from
// the device.
void V_Rasterizer::SetDefaultRenderStates()
{
    V_RenderStateSet& c = m_RenderStates;
    c.m_ZEnable = false;
    c.m_ZWrites = false;
    c.m_ZCompare = Other(D3DCMP_LESSEQUAL);
    c.m_ZBias = 1;
    c.m_AlphaBlend = false;
    c.m_AlphaTest = false;
    c.m_AlphaCompare = Other(D3DCMP_GREATER);
    // The alpha setter compares bytes, so the value must differ from the default as a byte: 1.0 is
    // 255 and the default 0.0 is 0.
    c.m_AlphaReference = 1.0f;
    c.m_FillMode = Other(D3DFILL_SOLID);
    c.m_ShadeMode = Other(D3DSHADE_GOURAUD);
    c.m_CullMode = Other(D3DCULL_CW);
    c.m_NormalizeNormals = false;
    c.m_SourceBlend = Other(D3DBLEND_SRCALPHA);
    c.m_DestinationBlend = Other(D3DBLEND_INVSRCALPHA);
    c.m_ScissorTest = true;
    c.m_Dithering = true;
    c.m_Specular = true;
    c.m_LocalViewer = true;
    c.m_LineAntialiasing = true;
    c.m_Clipping = false;
    c.m_VertexColoring = false;
    c.m_TextureFactor = V_Color(0u);
    c.m_Antialiasing = true;
    c.m_Lighting = true;
    c.m_ColorWrites = false;
    // White at full intensity differs from both defaults, black and 0, so neither ambient setter
    // returns early in the second pass.
    c.m_AmbientColor = V_COLOR_WHITE;
    c.m_AmbientIntensity = 1.0f;
    c.m_StencilBuffer = true;
    c.m_TwoSidedStencil = false;
    c.m_StencilCompare = Other(D3DCMP_ALWAYS);
    c.m_StencilReference = 1;
    c.m_OnStencilFail = Other(D3DSTENCILOP_KEEP);
    c.m_OnStencilZFail = Other(D3DSTENCILOP_KEEP);
    c.m_OnStencilPass = Other(D3DSTENCILOP_KEEP);
    c.m_BackFaceStencilCompare = Other(D3DCMP_ALWAYS);
    c.m_OnBackFaceStencilFail = Other(D3DSTENCILOP_KEEP);
    c.m_OnBackFaceStencilZFail = Other(D3DSTENCILOP_KEEP);
    c.m_OnBackFaceStencilPass = Other(D3DSTENCILOP_KEEP);

    EnableZBuffer(true);
    EnableZWrites(true);
    SetZCompare(D3DCMP_LESSEQUAL);
    SetZBias(0);
    EnableAlphaBlend(true);
    EnableAlphaTest(true);
    SetAlphaCompare(D3DCMP_GREATER);
    SetAlphaTestCompareValue(0.0f);
    SetFillMode(D3DFILL_SOLID);
    SetShadeMode(D3DSHADE_GOURAUD);
    SetCullMode(D3DCULL_CW);
    EnableNormalizingNormals(true);
    // The first pass does not cover the material sources. They are sent when the cached source
    // differs, as it does at the start or after ResetMaterialSourceCache.
    SetDiffuseSource(D3DMCS_COLOR1);
    SetSpecularSource(D3DMCS_COLOR2);
    SetAmbientSource(D3DMCS_MATERIAL);
    SetEmissiveSource(D3DMCS_MATERIAL);
    ApplyBlendModes(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    EnableScissorTest(false);
    EnableDithering(false);
    EnableSpecular(false);
    EnableLineAntialiasing(false);
    EnableClipping(true);
    EnableVertexColoring(true);
    SetTextureFactor(V_COLOR_WHITE);
    EnableAntialiasing(false);
    EnableLighting(false);
    EnableColorWrites(true);
    // The intensity is still the 1.0 of the first pass here; the next call lowers it to 0 and
    // scales the black again.
    SetAmbientLightColor(V_COLOR_BLACK);
    SetAmbientLightIntensity(0.0f);
    EnableStencilBuffer(false);
    EnableTwoSidedStencilMode(false);
    SetStencilCompare(D3DCMP_ALWAYS);
    SetStencilRef(0);
    SetOnStencilFailMode(D3DSTENCILOP_KEEP);
    SetOnStencilZFailMode(D3DSTENCILOP_KEEP);
    SetOnStencilPassMode(D3DSTENCILOP_KEEP);
    SetBackFaceStencilCompare(D3DCMP_ALWAYS);
    SetOnBackFaceStencilFailMode(D3DSTENCILOP_KEEP);
    SetOnBackFaceStencilZFailMode(D3DSTENCILOP_KEEP);
    SetOnBackFaceStencilPassMode(D3DSTENCILOP_KEEP);
}

// Brings the device to the given set through the ordinary setters, so states that already match
// cost little and the cache follows along. The set should be a copy: the reference from
// GetRenderStateSet is the live cache, which would be compared with itself.
void V_Rasterizer::ApplyRenderStateSet(const V_RenderStateSet& set)
{
    EnableZBuffer(set.m_ZEnable);
    EnableZWrites(set.m_ZWrites);
    SetZCompare(set.m_ZCompare);
    SetZBias(set.m_ZBias);
    EnableAlphaBlend(set.m_AlphaBlend);
    EnableAlphaTest(set.m_AlphaTest);
    SetAlphaCompare(set.m_AlphaCompare);
    SetAlphaTestCompareValue(set.m_AlphaReference);
    SetFillMode(set.m_FillMode);
    SetShadeMode(set.m_ShadeMode);
    SetCullMode(set.m_CullMode);
    EnableNormalizingNormals(set.m_NormalizeNormals);
    ApplyBlendModes(set.m_SourceBlend, set.m_DestinationBlend);
    EnableScissorTest(set.m_ScissorTest);
    EnableDithering(set.m_Dithering);
    EnableSpecular(set.m_Specular);
    EnableLocalViewer(set.m_LocalViewer);
    EnableLineAntialiasing(set.m_LineAntialiasing);
    EnableClipping(set.m_Clipping);
    EnableVertexColoring(set.m_VertexColoring);
    SetTextureFactor(set.m_TextureFactor);
    EnableAntialiasing(set.m_Antialiasing);
    EnableLighting(set.m_Lighting);
    EnableColorWrites(set.m_ColorWrites);
    // The colour is scaled first by the intensity still in force, and the next call scales it
    // again by the set's own. The final value comes from the set's pair, though an in-between
    // colour may be sent.
    SetAmbientLightColor(set.m_AmbientColor);
    SetAmbientLightIntensity(set.m_AmbientIntensity);
    EnableStencilBuffer(set.m_StencilBuffer);
    EnableTwoSidedStencilMode(set.m_TwoSidedStencil);
    SetStencilCompare(set.m_StencilCompare);
    SetStencilRef(set.m_StencilReference);
    SetOnStencilFailMode(set.m_OnStencilFail);
    SetOnStencilZFailMode(set.m_OnStencilZFail);
    SetOnStencilPassMode(set.m_OnStencilPass);
    SetBackFaceStencilCompare(set.m_BackFaceStencilCompare);
    SetOnBackFaceStencilFailMode(set.m_OnBackFaceStencilFail);
    SetOnBackFaceStencilZFailMode(set.m_OnBackFaceStencilZFail);
    SetOnBackFaceStencilPassMode(set.m_OnBackFaceStencilPass);
    // The loop runs over the whole array of the set, but SetTextureTransform returns at once for
    // stages without a device transform.
    for (DWORD stage = 0; stage < V_MAX_TEXTURE_TRANSFORMS; ++stage)
        SetTextureTransform(stage, set.m_TextureTransforms[stage], set.m_TextureTransformKinds[stage]);
    EnableFog(set.m_Fog);
    EnableRangeFog(set.m_RangeFog);
    SetFogColor(set.m_FogColor);
    // Setting the mode turns table fog off; the set's table mode is not applied.
    SetFogMode(set.m_FogMode);
    SetFogDensity(set.m_FogDensity);
    SetFogDistances(set.m_FogStart, set.m_FogEnd);
}

// Caches and sends a stage's matrix together with its kind, which decides how repeats are found.
// NONE after NONE is skipped, a translation is skipped if its two offsets are unchanged, and a
// general matrix is sent each time without comparison. A change of kind is sent too, even with an
// equal matrix.
void V_Rasterizer::SetTextureTransform(DWORD stage, const V_Matrix& matrix, DWORD kind)
{
    if (stage >= kDeviceTextureTransforms)
        return;
    V_Matrix& cached = m_RenderStates.m_TextureTransforms[stage];
    DWORD& cachedKind = m_RenderStates.m_TextureTransformKinds[stage];
    if (kind == cachedKind)
    {
        if (kind == V_TEXTURE_TRANSFORM_NONE)
            return;
        // A pan only moves the offsets of row 2.
        if (kind == V_TEXTURE_TRANSFORM_TRANSLATION && matrix.m[8] == cached.m[8] && matrix.m[9] == cached.m[9])
            return;
    }
    cached = matrix;
    cachedKind = kind;
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    D3DMATRIX deviceMatrix;
    // Both matrices hold sixteen floats in the same row order, so m[8] lands in the device's third
    // row, first column. The destination's size bounds the copy.
    std::memcpy(deviceMatrix.m, matrix.m, sizeof(deviceMatrix.m));
    // The texture transform states are numbered consecutively from D3DTS_TEXTURE0, so adding the
    // stage picks the right one for stages 0 to 7.
    const HRESULT result =
        m_pDirect3DDevice->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &deviceMatrix);
    if (FAILED(result))
        ReportError(95, result);
    // Comes after the cache has been updated, so that the new matrix and kind are in place when
    // the effects hear of the change.
    V_ShaderEffectManager::TextureTransformChanged(stage);
}

void V_Rasterizer::SetTexturePan(DWORD stage, float u, float v)
{
    V_Matrix pan;
    // The device extends a two-part coordinate with a 1 in third place, so the first two numbers
    // of the third row are added to u and v. The usual fourth row would not shift such
    // coordinates.
    pan.m[8] = u;
    pan.m[9] = v;
    SetTextureTransform(stage, pan, V_TEXTURE_TRANSFORM_TRANSLATION);
}

// Resets by a pan of zero, not by the NONE kind. A stage cached as NONE or as a matrix therefore
// gets a device call, while a second reset in a row sends nothing.
void V_Rasterizer::ResetTextureTransforms()
{
    for (DWORD stage = 0; stage < kDeviceTextureTransforms; ++stage)
        SetTexturePan(stage, 0.0f, 0.0f);
}

// Turns the coordinates about the z axis. No offset is added, so the centre is the texture's
// corner at (0, 0), not its middle.
void V_Rasterizer::SetTextureRotation(DWORD stage, float radians)
{
    V_Matrix rotation;
    rotation.Rotate(V_Vector(0.0f, 0.0f, 1.0f), radians);
    SetTextureTransform(stage, rotation, V_TEXTURE_TRANSFORM_MATRIX);
}

// The matrix is taken from the view at the time of the call, so it has to be set again once the
// view has turned.
void V_Rasterizer::SetEnvironmentMapTransform(DWORD stage)
{
    V_Matrix environment;
    GetEnvironmentMapMatrix(environment);
    SetTextureTransform(stage, environment, V_TEXTURE_TRANSFORM_MATRIX);
}

// Maps clip space, -1 to 1 with y upwards, to texture space, 0 to 1 with v downwards. With u and v
// at 0.5 the clip corner (-1, 1) lands on (0, 0) and (1, -1) on (1, 1).
void V_Rasterizer::GetTextureScaleBias(float u, float v, V_Matrix& matrix)
{
    matrix.Clear();
    matrix.m[0] = 0.5f;
    matrix.m[5] = -0.5f;
    matrix.m[12] = u;
    matrix.m[13] = v;
    // Copies the incoming w into the third output as well. Projected lookups with three
    // coordinates divide by the third, so this makes the perspective divide work.
    matrix.m[14] = 1.0f;
    matrix.m[15] = 1.0f;
}

// Projects a texture onto the surface as seen through the given view and projection. The matrix
// chain leads from camera space to world, then into that view, its projection and finally texture
// space; the order of the products must follow this path.
void V_Rasterizer::SetTextureReflection(DWORD stage, const V_Matrix& view, const V_Matrix& projection)
{
    V_Matrix matrix = m_ViewMatrix;
    // The device supplies positions in camera space, so the current view has to be undone first.
    // The short inverse relies on a view of rotation and translation without scale.
    matrix.InvertOrthonormal();
    matrix.Multiply(matrix, view);
    matrix.Multiply(matrix, projection);
    V_Matrix scaleBias;
    GetTextureScaleBias(0.5f, 0.5f, scaleBias);
    matrix.Multiply(matrix, scaleBias);
    SetTextureTransform(stage, matrix, V_TEXTURE_TRANSFORM_MATRIX);
    // Three coordinates are produced and the first two are divided by the third, which
    // GetTextureScaleBias filled with w.
    V_Material::SetStageTransformFlags(stage, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, 43);
    // Makes the device feed the camera-space position into the transform in place of the mesh's
    // own coordinates.
    SetTexCoordIndex(stage, D3DTSS_TCI_CAMERASPACEPOSITION, 42);
}

void V_Rasterizer::SetRenderTargetTextureTransform(DWORD stage, const V_Matrix& matrix, HVTEXTURE hTexture)
{
    const V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    // The sizes are divisors below, so a texture with a zero side is turned away here.
    if (texture == nullptr || texture->GetWidth() == 0 || texture->GetHeight() == 0)
        return;
    // Half a texel further, so that each pixel samples the texel drawn at its own position.
    V_Matrix bias;
    // For a texture 256 texels wide the horizontal offset is 0.5 + 0.5 / 256 = 0.501953125.
    GetTextureScaleBias(0.5f + 0.5f / static_cast<float>(texture->GetWidth()),
                        0.5f + 0.5f / static_cast<float>(texture->GetHeight()), bias);
    V_Matrix transform;
    transform.Multiply(matrix, bias);
    SetTextureTransform(stage, transform, V_TEXTURE_TRANSFORM_MATRIX);
}

// Drops what is remembered of the bindings, transforms and coordinate indexes without sending
// transforms or indexes itself. With the kind at NONE, the next pan or matrix for a device stage
// is sent. The other render states keep their cached values, which SetDefaultRenderStates deals
// with.
void V_Rasterizer::ResetCachedState()
{
    ResetDeviceBindings();
    for (uint32_t stage = 0; stage < V_MAX_TEXTURE_TRANSFORMS; ++stage)
    {
        m_RenderStates.m_TextureTransforms[stage].SetIdentity();
        m_RenderStates.m_TextureTransformKinds[stage] = V_TEXTURE_TRANSFORM_NONE;
        m_TexCoordIndexes[stage] = 0xFFFFFFFF;
    }
}

// Returns the live cache by reference, so later setters show through it. Copy the set to keep a
// state for ApplyRenderStateSet.
const V_RenderStateSet& V_Rasterizer::GetRenderStateSet()
{
    return m_RenderStates;
}
