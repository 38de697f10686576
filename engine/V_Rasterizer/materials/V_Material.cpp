/*
 * Holds a fixed-function material and sends it to the Direct3D 9 device. Setters change the object
 * alone; SetAsCurrentMaterial sends colours, then stages, then textures and samplers, then wrap
 * modes. Stage, sampler and wrap states pass through one process-wide cache of what the device was
 * last asked for, so an unchanged value costs no device call. Callers that set such a state on
 * their own must use the static methods here, or cache and device drift apart. ResetStateCache
 * makes the cache forget, and colours and textures are also passed on to the shader-effect
 * manager.
 */
#include "V_Rasterizer/materials/V_Material.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <iterator>

namespace
{
// Stands for a value not known in the cache, so that the next real value differs and is sent.
// SetAsCurrentMaterialTextureOnly also uses it for no coordinate index to send.
constexpr DWORD kUnknown = 0xFFFFFFFF;
// The first stage whose texture coordinates have no device transform.
constexpr uint32_t kTransformStages = 8;

// What the device was last asked for, per stage and sampler.
struct StageCache
{
    // Stage states down to constant are indexed by stage, sampler states from address on by
    // sampler; both share one array entry per number.
    DWORD colorOp;
    DWORD alphaOp;
    DWORD colorArg1;
    DWORD colorArg2;
    DWORD colorArg0;
    DWORD alphaArg1;
    DWORD alphaArg2;
    DWORD alphaArg0;
    DWORD resultArg;
    DWORD transformFlags;
    float bumpEnvLScale;
    float bumpEnvLOffset;
    float bumpEnvMat[4];
    DWORD constant;
    DWORD address[3];
    DWORD borderColor;
    DWORD magFilter;
    DWORD minFilter;
    DWORD mipFilter;
    float mipMapLodBias;
    DWORD maxMipLevel;
    DWORD maxAnisotropy;
    bool srgbTexture;
    DWORD elementIndex;
    DWORD dmapOffset;
    // The handle last recorded for the stage. It does not hold back the bind in
    // SetAsCurrentMaterialTextureOnly; RecordStageTexture and ClearTextureFromStages compare
    // against it.
    HVTEXTURE texture;
};

// Shared by all materials, since it mirrors the device and not an object. Sampler n uses
// stages[n], so there must be at least as many stages as samplers.
struct StateCache
{
    StageCache stages[V_MATERIAL_STAGE_TOTAL];
    DWORD wrap[V_MATERIAL_TEXCOORD_TOTAL];
    V_ColorFloat diffuse;
    V_ColorFloat specular;
    V_ColorFloat ambient;
    V_ColorFloat emissive;
    float power;
    // In the order diffuse, specular, ambient, emissive, as ApplyColors builds them.
    DWORD sources[4];
};

// Created on the first call, so it does not depend on the order in which static objects are set
// up.
StateCache& Cache()
{
    static StateCache s_Cache;
    return s_Cache;
}

IDirect3DDevice9* Device()
{
    return V_Rasterizer::GetDirect3DDevice();
}

// The one cached send behind every state: nothing without a device, past the index's bound or for the cached
// value; otherwise the device call, its failure reported, and the value cached whether the call succeeded or not.
template <typename T, typename Send>
void SendCached(uint32_t index, uint32_t bound, T& cached, T value, V_RASTERIZER_ERROR error, Send send)
{
    IDirect3DDevice9* device = Device();
    if (device == nullptr || index >= bound || cached == value)
        return;
    const HRESULT result = send(device);
    if (FAILED(result))
        V_Rasterizer::ReportError(error, result);
    // Caching a refused value too means its error is reported once, not again whenever the same
    // value is set.
    cached = value;
}

// Takes the value in its own type for the comparison and as the DWORD the device call needs, so
// floats can share the path with flags.
template <typename T>
void SetStageState(uint32_t stage, T& cached, T value, D3DTEXTURESTAGESTATETYPE type, DWORD deviceValue,
                   V_RASTERIZER_ERROR error)
{
    SendCached(stage, V_MATERIAL_STAGE_TOTAL, cached, value, error,
               [&](IDirect3DDevice9* device) { return device->SetTextureStageState(stage, type, deviceValue); });
}

// The sampler counterpart, bounded by the number of samplers instead of stages.
template <typename T>
void SetSamplerState(uint32_t sampler, T& cached, T value, D3DSAMPLERSTATETYPE type, DWORD deviceValue,
                     V_RASTERIZER_ERROR error)
{
    SendCached(sampler, V_SAMPLER_STAGE_TOTAL, cached, value, error,
               [&](IDirect3DDevice9* device) { return device->SetSamplerState(sampler, type, deviceValue); });
}

void SetStageFloat(uint32_t stage, float& cached, float value, D3DTEXTURESTAGESTATETYPE type,
                   V_RASTERIZER_ERROR error)
{
    // Direct3D takes float states as their raw bits in a DWORD: 1.0f goes out as 0x3F800000. The
    // cache compares the floats themselves.
    SetStageState(stage, cached, value, type, std::bit_cast<DWORD>(value), error);
}

void SendWrap(uint32_t record, DWORD wrap)
{
    // The first eight wrap states are numbered consecutively from 128, so record 3 gives 131. The
    // sum holds for those eight alone.
    const auto state = static_cast<D3DRENDERSTATETYPE>(D3DRS_WRAP0 + record);
    SendCached(record, V_MATERIAL_TEXCOORD_TOTAL, Cache().wrap[record], wrap, 137,
               [&](IDirect3DDevice9* device) { return device->SetRenderState(state, wrap); });
}

// Bump-matrix elements are kept where the device can represent them.
float ClampBump(float value)
{
    // Written as a negated test so that a NaN, which fails every comparison, also becomes -8.
    if (!(value >= -8.0f))
        return -8.0f;
    // The upper limit stays just under 8: 9.0 becomes 7.99, while 7.5 passes unchanged.
    return std::min(value, 7.99f);
}

// Sends everything a sampler holds except its texture, which SetAsCurrentMaterialTextureOnly
// binds.
void SendSamplerStates(uint32_t sampler, const V_MaterialSampler& s)
{
    StageCache& c = Cache().stages[sampler];
    SetSamplerState(sampler, c.address[0], s.AddressU, D3DSAMP_ADDRESSU, s.AddressU, 117);
    SetSamplerState(sampler, c.address[1], s.AddressV, D3DSAMP_ADDRESSV, s.AddressV, 118);
    SetSamplerState(sampler, c.address[2], s.AddressW, D3DSAMP_ADDRESSW, s.AddressW, 119);
    SetSamplerState(sampler, c.borderColor, s.BorderColor, D3DSAMP_BORDERCOLOR, s.BorderColor, 120);
    const DWORD magFilter = s.MagFilter;
    // The application-wide marker is the engine's own and no device filter. Minification replaces
    // it below; magnification and mip filters must not carry it.
    V_ASSERT(magFilter != V_FILTER_TYPE_APPLICATION);
    SetSamplerState(sampler, c.magFilter, magFilter, D3DSAMP_MAGFILTER, magFilter, 121);
    // The application-wide minification filter; nothing in the system changes it.
    const DWORD minFilter = s.MinFilter == V_FILTER_TYPE_APPLICATION ? DWORD(D3DTEXF_LINEAR) : s.MinFilter;
    V_ASSERT(minFilter != V_FILTER_TYPE_APPLICATION);
    SetSamplerState(sampler, c.minFilter, minFilter, D3DSAMP_MINFILTER, minFilter, 122);
    const DWORD mipFilter = s.MipFilter;
    V_ASSERT(mipFilter != V_FILTER_TYPE_APPLICATION);
    SetSamplerState(sampler, c.mipFilter, mipFilter, D3DSAMP_MIPFILTER, mipFilter, 123);
    // Without support the bias is neither sent nor cached.
    if (V_Rasterizer::IsMipMapLODBiasSupported())
        SetSamplerState(sampler, c.mipMapLodBias, s.MipMapLodBias, D3DSAMP_MIPMAPLODBIAS,
                        std::bit_cast<DWORD>(s.MipMapLodBias), 124);
    SetSamplerState(sampler, c.maxMipLevel, s.MaxMipLevel, D3DSAMP_MAXMIPLEVEL, s.MaxMipLevel, 125);
    SetSamplerState(sampler, c.maxAnisotropy, s.MaxAnisotropy, D3DSAMP_MAXANISOTROPY, s.MaxAnisotropy, 126);
    // Cached as a bool but sent as TRUE or FALSE.
    SetSamplerState(sampler, c.srgbTexture, s.SRGBTexture, D3DSAMP_SRGBTEXTURE, s.SRGBTexture ? TRUE : FALSE, 134);
    SetSamplerState(sampler, c.elementIndex, s.ElementIndex, D3DSAMP_ELEMENTINDEX, s.ElementIndex, 135);
    SetSamplerState(sampler, c.dmapOffset, s.DMapOffset, D3DSAMP_DMAPOFFSET, s.DMapOffset, 136);
}

// Sends the arguments, bump values and constant of an enabled stage. The two operations are sent
// before by SetAsCurrentMaterial, while transform flags and coordinate index go out with the
// texture.
void SendStageStates(uint32_t stage, const V_MaterialStage& s)
{
    StageCache& c = Cache().stages[stage];
    SetStageState(stage, c.colorArg1, s.ColorArg1, D3DTSS_COLORARG1, s.ColorArg1, 110);
    SetStageState(stage, c.colorArg2, s.ColorArg2, D3DTSS_COLORARG2, s.ColorArg2, 111);
    SetStageState(stage, c.colorArg0, s.ColorArg0, D3DTSS_COLORARG0, s.ColorArg0, 112);
    SetStageState(stage, c.alphaArg1, s.AlphaArg1, D3DTSS_ALPHAARG1, s.AlphaArg1, 113);
    SetStageState(stage, c.alphaArg2, s.AlphaArg2, D3DTSS_ALPHAARG2, s.AlphaArg2, 114);
    SetStageState(stage, c.alphaArg0, s.AlphaArg0, D3DTSS_ALPHAARG0, s.AlphaArg0, 115);
    SetStageState(stage, c.resultArg, s.ResultArg, D3DTSS_RESULTARG, s.ResultArg, 116);
    SetStageFloat(stage, c.bumpEnvLScale, s.BumpEnvLScale, D3DTSS_BUMPENVLSCALE, 127);
    SetStageFloat(stage, c.bumpEnvLOffset, s.BumpEnvLOffset, D3DTSS_BUMPENVLOFFSET, 128);
    SetStageFloat(stage, c.bumpEnvMat[0], s.BumpEnvMat00, D3DTSS_BUMPENVMAT00, 129);
    SetStageFloat(stage, c.bumpEnvMat[1], s.BumpEnvMat01, D3DTSS_BUMPENVMAT01, 130);
    SetStageFloat(stage, c.bumpEnvMat[2], s.BumpEnvMat10, D3DTSS_BUMPENVMAT10, 131);
    SetStageFloat(stage, c.bumpEnvMat[3], s.BumpEnvMat11, D3DTSS_BUMPENVMAT11, 132);
    SetStageState(stage, c.constant, s.Constant, D3DTSS_CONSTANT, s.Constant, 133);
}

} // namespace

// A plain material starts from the defaults; passing false leaves it cleared instead.
V_Material::V_Material() : V_Material(true)
{
}

V_Material::V_Material(bool applyDefaults)
{
    Clear();
    // SetDefaults gives a coordinate index only to stages 0 to 7, so the later ones get theirs
    // here.
    for (uint32_t stage = 8; stage < V_MATERIAL_STAGE_TOTAL; ++stage)
        m_Stages[stage].TexCoordIndex = 0;
    if (applyDefaults)
        SetDefaults();
}

// Resets the object's own fields. The state cache is not touched, so it still describes what was
// last sent.
V_Material::~V_Material()
{
    SetDefaults();
}

V_Material::V_Material(const V_Material& other)
{
    *this = other;
}

// Zeroes the colours and puts stages, samplers and coordinate records back to their initial
// values. These are not the defaults for drawing, which SetDefaults sets.
void V_Material::Clear()
{
    m_Diffuse = m_Specular = m_Ambient = m_Emissive = V_ColorFloat(0.0f, 0.0f, 0.0f, 0.0f);
    m_Power = 0.0f;
    m_DiffuseSource = m_SpecularSource = m_AmbientSource = m_EmissiveSource = 0;
    for (V_MaterialStage& stage : m_Stages)
        stage = V_MaterialStage{};
    for (V_MaterialSampler& sampler : m_Samplers)
        sampler = V_MaterialSampler{};
    for (V_MaterialTexCoord& record : m_TexCoords)
    {
        record.Wrap = record.TexCoordGeneration = record.TransformFlags = 0;
        record.Transform.SetIdentity();
        record.TransformKind = V_TEXTURE_TRANSFORM_NONE;
    }
}

// Copies the object's state only; nothing reaches the device until the copy is made current.
V_Material& V_Material::operator=(const V_Material& other)
{
    V_CopyMaterialColors(*this, other);
    std::copy(std::begin(other.m_Stages), std::end(other.m_Stages), std::begin(m_Stages));
    std::copy(std::begin(other.m_Samplers), std::end(other.m_Samplers), std::begin(m_Samplers));
    for (uint32_t i = 0; i < V_MATERIAL_TEXCOORD_TOTAL; ++i)
    {
        m_TexCoords[i].Wrap = other.m_TexCoords[i].Wrap;
        m_TexCoords[i].TexCoordGeneration = other.m_TexCoords[i].TexCoordGeneration;
        m_TexCoords[i].TransformFlags = other.m_TexCoords[i].TransformFlags;
        m_TexCoords[i].Transform = other.m_TexCoords[i].Transform;
        m_TexCoords[i].TransformKind = other.m_TexCoords[i].TransformKind;
    }
    return *this;
}

// Compares every part, including stages past the end of the chain, so two materials that draw
// alike can still differ.
bool V_Material::operator==(const V_Material& o) const
{
    if (!V_SameMaterialColors(*this, o))
        return false;
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
    {
        const V_MaterialStage& a = m_Stages[i];
        const V_MaterialStage& b = o.m_Stages[i];
        if (a.ColorOp != b.ColorOp || a.AlphaOp != b.AlphaOp || a.ColorArg1 != b.ColorArg1 ||
            a.ColorArg2 != b.ColorArg2 || a.ColorArg0 != b.ColorArg0 || a.AlphaArg1 != b.AlphaArg1 ||
            a.AlphaArg2 != b.AlphaArg2 || a.AlphaArg0 != b.AlphaArg0 || a.ResultArg != b.ResultArg ||
            a.TexCoordIndex != b.TexCoordIndex || a.BumpEnvLScale != b.BumpEnvLScale ||
            a.BumpEnvLOffset != b.BumpEnvLOffset || a.BumpEnvMat00 != b.BumpEnvMat00 ||
            a.BumpEnvMat01 != b.BumpEnvMat01 || a.BumpEnvMat10 != b.BumpEnvMat10 ||
            a.BumpEnvMat11 != b.BumpEnvMat11 || a.Constant != b.Constant)
            return false;
    }
    for (uint32_t i = 0; i < V_SAMPLER_STAGE_TOTAL; ++i)
    {
        const V_MaterialSampler& a = m_Samplers[i];
        const V_MaterialSampler& b = o.m_Samplers[i];
        if (a.Texture != b.Texture || a.AddressU != b.AddressU || a.AddressV != b.AddressV ||
            a.AddressW != b.AddressW || a.BorderColor != b.BorderColor || a.MagFilter != b.MagFilter ||
            a.MinFilter != b.MinFilter || a.MipFilter != b.MipFilter || a.MipMapLodBias != b.MipMapLodBias ||
            a.MaxMipLevel != b.MaxMipLevel || a.MaxAnisotropy != b.MaxAnisotropy || a.SRGBTexture != b.SRGBTexture ||
            a.ElementIndex != b.ElementIndex || a.DMapOffset != b.DMapOffset)
            return false;
    }
    for (uint32_t i = 0; i < V_MATERIAL_TEXCOORD_TOTAL; ++i)
    {
        const V_MaterialTexCoord& a = m_TexCoords[i];
        const V_MaterialTexCoord& b = o.m_TexCoords[i];
        // The matrices are compared bit by bit: 0.0 and -0.0 count as different here, though the
        // float fields above treat them as equal.
        if (a.Wrap != b.Wrap || a.TexCoordGeneration != b.TexCoordGeneration || a.TransformFlags != b.TransformFlags ||
            a.TransformKind != b.TransformKind ||
            std::memcmp(a.Transform.m, b.Transform.m, sizeof(a.Transform.m)) != 0)
            return false;
    }
    return true;
}

// Leaves a material whose chain ends at stage 0, with texture coordinates passed through
// untransformed.
void V_Material::SetDefaults()
{
    V_SetDefaultMaterialColors(*this);
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
    {
        V_MaterialStage& s = m_Stages[i];
        // A disabled colour operation ends the chain, so a setup method must enable stage 0 before
        // a texture shows.
        s.ColorOp = D3DTOP_DISABLE;
        s.AlphaOp = D3DTOP_SELECTARG1;
        s.ColorArg1 = s.ColorArg2 = s.ColorArg0 = D3DTA_DIFFUSE;
        s.AlphaArg1 = s.AlphaArg2 = s.AlphaArg0 = D3DTA_DIFFUSE;
        s.ResultArg = D3DTA_CURRENT;
        s.BumpEnvLScale = s.BumpEnvLOffset = 0.0f;
        s.BumpEnvMat00 = 1.0f;
        s.BumpEnvMat01 = 0.0f;
        s.BumpEnvMat10 = 0.0f;
        s.BumpEnvMat11 = 1.0f;
        s.Constant = 0;
        // Stage n reads coordinate set n. Stages from 8 on keep the index they have.
        if (i < 8)
            s.TexCoordIndex = i;
    }
    for (V_MaterialSampler& s : m_Samplers)
    {
        s.Texture = nullptr;
        s.AddressU = s.AddressV = s.AddressW = D3DTADDRESS_WRAP;
        s.BorderColor = V_COLOR_BLACK.GetPacked();
        s.MagFilter = s.MinFilter = s.MipFilter = D3DTEXF_LINEAR;
        s.MipMapLodBias = 0.0f;
        s.MaxMipLevel = 0;
        // One is the lowest degree and means no anisotropy.
        s.MaxAnisotropy = 1;
        s.SRGBTexture = false;
        s.ElementIndex = 0;
        s.DMapOffset = 0;
    }
    for (V_MaterialTexCoord& record : m_TexCoords)
    {
        record.Wrap = record.TexCoordGeneration = record.TransformFlags = 0;
        record.Transform.SetIdentity();
        record.TransformKind = V_TEXTURE_TRANSFORM_NONE;
    }
}

// Sets up modulation of stage 0 with the vertex colour, with no texture chosen yet, and reports
// success in every case.
bool V_Material::Initialize()
{
    SetDefaults();
    SetSingleTexture(nullptr);
    // The second argument becomes the result of the stage before, so enabling one of these stages
    // continues the chain instead of starting again from the diffuse colour.
    for (uint32_t stage = 1; stage <= 3; ++stage)
    {
        m_Stages[stage].ColorArg2 = D3DTA_CURRENT;
        m_Stages[stage].AlphaArg2 = D3DTA_CURRENT;
    }
    return true;
}

// Switches off alpha as well as colour, where SetDefaults leaves alpha selecting its first
// argument. The stage must be below V_MATERIAL_STAGE_TOTAL; it is not checked here or in the
// setters below.
void V_Material::DisableStage(uint32_t stage)
{
    m_Stages[stage].ColorOp = D3DTOP_DISABLE;
    m_Stages[stage].AlphaOp = D3DTOP_DISABLE;
}

// Multiplies the texture by the diffuse colour, taken from the vertices: a texel of 0.5 under a
// diffuse of 0.5 gives 0.25.
void V_Material::SetSingleTexture(HVTEXTURE hTexture)
{
    m_Samplers[0].Texture = hTexture;
    m_DiffuseSource = D3DMCS_COLOR1;
    V_MaterialStage& s = m_Stages[0];
    s.ColorOp = s.AlphaOp = D3DTOP_MODULATE;
    s.ColorArg1 = s.AlphaArg1 = D3DTA_TEXTURE;
    s.ColorArg2 = s.AlphaArg2 = D3DTA_DIFFUSE;
    // Ends the chain here, in case an earlier setup had enabled stage 1.
    DisableStage(1);
}

void V_Material::SetSingleTextureMaterialColor(HVTEXTURE hTexture)
{
    SetSingleTexture(hTexture);
    // Must follow the call above, which chooses the vertex colour as the source.
    m_DiffuseSource = D3DMCS_MATERIAL;
}

// Passes the texel through unchanged. The diffuse source is left alone, since no argument in use
// reads it.
void V_Material::SetTextureOnly(HVTEXTURE hTexture)
{
    m_Samplers[0].Texture = hTexture;
    V_MaterialStage& s = m_Stages[0];
    s.ColorOp = s.AlphaOp = D3DTOP_SELECTARG1;
    s.ColorArg1 = s.AlphaArg1 = D3DTA_TEXTURE;
    DisableStage(1);
}

// Stage 0 passes on the diffuse colour, which comes from the material record. Sampler 0 keeps its
// texture, though stage 0 no longer reads it.
void V_Material::SetMaterialColorOnly()
{
    m_DiffuseSource = D3DMCS_MATERIAL;
    V_MaterialStage& s = m_Stages[0];
    s.ColorOp = s.AlphaOp = D3DTOP_SELECTARG1;
    s.ColorArg1 = s.AlphaArg1 = D3DTA_DIFFUSE;
    DisableStage(1);
}

void V_Material::SetVertexColorOnly()
{
    SetMaterialColorOnly();
    // The stage setup is the same; only the origin of the diffuse colour changes, so this must
    // come after the call.
    m_DiffuseSource = D3DMCS_COLOR1;
}

void V_Material::SetDetailTextures(HVTEXTURE hBaseTexture, HVTEXTURE hDetailTexture)
{
    SetSingleTexture(hBaseTexture);
    m_Samplers[1].Texture = hDetailTexture;
    V_MaterialStage& s = m_Stages[1];
    s.ColorOp = D3DTOP_MODULATE2X;
    // With alpha off in stage 1, the final alpha is the one stage 0 made.
    s.AlphaOp = D3DTOP_DISABLE;
    s.ColorArg1 = D3DTA_TEXTURE;
    s.ColorArg2 = D3DTA_CURRENT;
    DisableStage(2);
}

// Stage 0 takes the dot product of the normal map and the vertex diffuse colour, so the vertices
// must carry the light direction encoded as a colour. Stage 1 multiplies the base texture by that
// result.
void V_Material::SetDotProductBumpTextures(HVTEXTURE hNormalMap, HVTEXTURE hBaseTexture)
{
    m_Samplers[0].Texture = hNormalMap;
    m_Samplers[1].Texture = hBaseTexture;
    m_DiffuseSource = D3DMCS_COLOR1;
    V_MaterialStage& first = m_Stages[0];
    first.ColorOp = D3DTOP_DOTPRODUCT3;
    first.AlphaOp = D3DTOP_MODULATE;
    first.ColorArg1 = first.AlphaArg1 = D3DTA_TEXTURE;
    first.ColorArg2 = first.AlphaArg2 = D3DTA_DIFFUSE;
    V_MaterialStage& second = m_Stages[1];
    second.ColorOp = D3DTOP_MODULATE;
    second.AlphaOp = D3DTOP_DISABLE;
    second.ColorArg1 = D3DTA_TEXTURE;
    second.ColorArg2 = D3DTA_CURRENT;
    DisableStage(2);
}

// An operation without an alpha form, 18 to 23 in Direct3D's numbering, is ignored and the stage
// keeps its old one. The dot product, 24, is accepted.
void V_Material::SetAlphaOp(uint32_t stage, DWORD op)
{
    // The combined and bump-environment operations have no alpha form.
    if (op >= D3DTOP_MODULATEALPHA_ADDCOLOR && op <= D3DTOP_BUMPENVMAPLUMINANCE)
        return;
    m_Stages[stage].AlphaOp = op;
}

// A stage can write only to the current or the temporary register; another argument is ignored and
// the old choice stays.
void V_Material::SetResultArg(uint32_t stage, DWORD arg)
{
    if (arg == D3DTA_CURRENT || arg == D3DTA_TEMP)
        m_Stages[stage].ResultArg = arg;
}

// The four bump setters limit the value on its way in, so the object already holds what will be
// sent.
void V_Material::SetBumpEnvMat00(uint32_t stage, float value)
{
    m_Stages[stage].BumpEnvMat00 = ClampBump(value);
}

void V_Material::SetBumpEnvMat01(uint32_t stage, float value)
{
    m_Stages[stage].BumpEnvMat01 = ClampBump(value);
}

void V_Material::SetBumpEnvMat10(uint32_t stage, float value)
{
    m_Stages[stage].BumpEnvMat10 = ClampBump(value);
}

void V_Material::SetBumpEnvMat11(uint32_t stage, float value)
{
    m_Stages[stage].BumpEnvMat11 = ClampBump(value);
}

// Gives -1 when the sampler's handle leads to no texture.
int32_t V_Material::GetTextureResourceID(uint32_t sampler) const
{
    const V_Texture* texture = V_TextureManager::GetTexture(m_Samplers[sampler].Texture);
    return texture != nullptr ? static_cast<int32_t>(texture->GetResourceID()) : -1;
}

void V_Material::SetMaxAnisotropy(uint32_t sampler, DWORD anisotropy)
{
    // The inner maximum keeps the upper limit at 1 or more, which std::clamp needs if the device
    // reports 0. With a device limit of 8, a request for 16 gives 8 and one for 0 gives 1.
    m_Samplers[sampler].MaxAnisotropy = std::clamp<DWORD>(anisotropy, 1, std::max<DWORD>(1, V_Rasterizer::GetMaxAnisotropy()));
}

// Replaces the whole matrix, so a rotation set earlier is lost.
void V_Material::SetTexturePan(uint32_t record, float u, float v)
{
    V_MaterialTexCoord& r = m_TexCoords[record];
    r.Transform.SetIdentity();
    // Direct3D extends a two-float coordinate to (u, v, 1), so the shift belongs in the third row,
    // elements 8 and 9, and not in the fourth as for positions.
    r.Transform.m[8] = u;
    r.Transform.m[9] = v;
    r.TransformKind = V_TEXTURE_TRANSFORM_PAN;
}

void V_Material::SetTexturePanU(uint32_t record, float u)
{
    // The other axis is read before the call, which resets the matrix. SetTexturePanV does the
    // same for u.
    SetTexturePan(record, u, GetTexturePanV(record));
}

void V_Material::SetTexturePanV(uint32_t record, float v)
{
    SetTexturePan(record, GetTexturePanU(record), v);
}

void V_Material::GetTexturePan(uint32_t record, float& u, float& v) const
{
    u = GetTexturePanU(record);
    v = GetTexturePanV(record);
}

// The kind must describe the matrix, as both are handed to the rasterizer together.
// DeriveTransformKind works it out for a matrix of unknown content.
void V_Material::SetTextureTransform(uint32_t record, const V_Matrix& matrix, DWORD kind)
{
    m_TexCoords[record].Transform = matrix;
    m_TexCoords[record].TransformKind = kind;
}

// Wrap mode, generation mode and transform flags stay as they are.
void V_Material::ResetTextureTransform(uint32_t record)
{
    m_TexCoords[record].Transform.SetIdentity();
    m_TexCoords[record].TransformKind = V_TEXTURE_TRANSFORM_NONE;
}

// Turns about the z axis through the coordinate origin, a corner of the texture and not its
// middle. It replaces an earlier pan.
void V_Material::SetTextureRotation(uint32_t record, float radians)
{
    V_Matrix rotation;
    rotation.Rotate(V_Vector(0.0f, 0.0f, 1.0f), radians);
    SetTextureTransform(record, rotation, V_TEXTURE_TRANSFORM_MATRIX);
}

// Builds a matrix for coordinates generated from camera-space positions: back to world space, into
// the projector's view, through its projection, then scaled and shifted for texture lookup.
void V_Material::SetProjectedTextureTransform(uint32_t record, const V_Matrix& projectorView,
                                              const V_Matrix& projectorProjection)
{
    V_Matrix scaleBias;
    V_Rasterizer::GetTextureScaleBias(0.5f, 0.5f, scaleBias);
    // Taken from the view at the moment of the call, so the transform must be set again once the
    // camera moves.
    V_Matrix matrix = V_Rasterizer::GetViewMatrix();
    matrix.Invert();
    matrix.Multiply(matrix, projectorView);
    matrix.Multiply(matrix, projectorProjection);
    matrix.Multiply(matrix, scaleBias);
    SetTextureTransform(record, matrix, V_TEXTURE_TRANSFORM_MATRIX);
}

void V_Material::SetEnvironmentMapTransform(uint32_t record)
{
    V_Matrix matrix;
    // Also a snapshot: the record keeps this matrix until it is set again.
    V_Rasterizer::GetEnvironmentMapMatrix(matrix);
    SetTextureTransform(record, matrix, V_TEXTURE_TRANSFORM_MATRIX);
}

// Tests the fourteen elements a pan leaves alone, then the two it uses. Identity with element 8 at
// 0.25 is a pan, while a shift in element 12 makes it a full matrix. The comparisons are exact, so
// a tiny rounding error also counts as a matrix.
DWORD V_Material::DeriveTransformKind(const V_Matrix& m)
{
    const bool identityPart = m.m[0] == 1.0f && m.m[5] == 1.0f && m.m[10] == 1.0f && m.m[15] == 1.0f &&
                              m.m[1] == 0.0f && m.m[2] == 0.0f && m.m[3] == 0.0f && m.m[4] == 0.0f &&
                              m.m[6] == 0.0f && m.m[7] == 0.0f && m.m[11] == 0.0f && m.m[12] == 0.0f &&
                              m.m[13] == 0.0f && m.m[14] == 0.0f;
    if (!identityPart)
        return V_TEXTURE_TRANSFORM_MATRIX;
    // A pan of 0, 0 comes out as no transform here, although SetTexturePan marks it as a pan.
    return m.m[8] != 0.0f || m.m[9] != 0.0f ? V_TEXTURE_TRANSFORM_PAN : V_TEXTURE_TRANSFORM_NONE;
}

// The order of this array must match the setters in ApplyColorBlock.
void V_Material::ApplyColors() const
{
    const DWORD sources[4] = {m_DiffuseSource, m_SpecularSource, m_AmbientSource, m_EmissiveSource};
    ApplyColorBlock(m_Diffuse, m_Specular, m_Ambient, m_Emissive, m_Power, sources);
}

// Needs a device: callers check for one first, as SetAsCurrentMaterial does.
void V_Material::ApplyColorBlock(const V_ColorFloat& diffuse, const V_ColorFloat& specular,
                                 const V_ColorFloat& ambient, const V_ColorFloat& emissive, float power,
                                 const DWORD (&sources)[4])
{
    IDirect3DDevice9* device = Device();
    // Direct3D's record puts ambient before specular, unlike the parameters.
    const D3DMATERIAL9 record = {{diffuse.r, diffuse.g, diffuse.b, diffuse.a},
                                 {ambient.r, ambient.g, ambient.b, ambient.a},
                                 {specular.r, specular.g, specular.b, specular.a},
                                 {emissive.r, emissive.g, emissive.b, emissive.a},
                                 power};
    // The record goes to the device on each call. The comparisons below only spare the effect
    // manager needless notices.
    const HRESULT result = device->SetMaterial(&record);
    if (FAILED(result))
        V_Rasterizer::ReportError(102, result);
    StateCache& c = Cache();
    // The shader-effect manager keeps the current colours for effects and hears of each change.
    V_ShaderMaterial& shader = V_ShaderEffectManager::m_CurrentMaterial;
    if (!(c.diffuse == diffuse))
    {
        c.diffuse = shader.m_Diffuse = diffuse;
        V_ShaderEffectManager::MaterialDiffuseChanged();
    }
    if (!(c.specular == specular))
    {
        c.specular = shader.m_Specular = specular;
        V_ShaderEffectManager::MaterialSpecularChanged();
    }
    if (!(c.ambient == ambient))
    {
        c.ambient = shader.m_Ambient = ambient;
        V_ShaderEffectManager::MaterialAmbientChanged();
    }
    // An emissive change is stored for effects without a notice.
    if (!(c.emissive == emissive))
        c.emissive = shader.m_Emissive = emissive;
    if (c.power != power)
    {
        c.power = shader.m_SpecularPower = power;
        V_ShaderEffectManager::MaterialSpecularPowerChanged();
    }
    // Matches the sources by position: diffuse, specular, ambient, emissive.
    DWORD (*const setters[4])(DWORD) = {&V_Rasterizer::SetDiffuseSource, &V_Rasterizer::SetSpecularSource,
                                        &V_Rasterizer::SetAmbientSource, &V_Rasterizer::SetEmissiveSource};
    for (int i = 0; i < 4; ++i)
    {
        if (c.sources[i] == sources[i])
            continue;
        setters[i](sources[i]);
        c.sources[i] = sources[i];
    }
}

// Sends only what the chain uses. With stages 0 and 1 enabled and 2 disabled, stages 0 to 2 get
// their operations and 0 and 1 their arguments; samplers 0 to 2 get their textures and 0 and 1
// their sampler states.
void V_Material::SetAsCurrentMaterial() const
{
    if (Device() == nullptr)
        return;
    ApplyColors();
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
    {
        const V_MaterialStage& s = m_Stages[i];
        StageCache& c = Cache().stages[i];
        // The operations go first, because a disabled stage must still be told that it is disabled
        // before the loop ends.
        SetStageState(i, c.colorOp, s.ColorOp, D3DTSS_COLOROP, s.ColorOp, 103);
        SetStageState(i, c.alphaOp, s.AlphaOp, D3DTSS_ALPHAOP, s.AlphaOp, 104);
        // The chain ends at the first disabled stage, which still takes its alpha operation.
        if (s.ColorOp == D3DTOP_DISABLE)
            break;
        SendStageStates(i, s);
    }
    for (uint32_t j = 0; j < V_SAMPLER_STAGE_TOTAL; ++j)
    {
        // Runs before the chain test, so the first disabled stage also has its texture and
        // coordinate states set.
        SetAsCurrentMaterialTextureOnly(j);
        if (m_Stages[j].ColorOp == D3DTOP_DISABLE)
            break;
        SendSamplerStates(j, m_Samplers[j]);
    }
    // Wrap modes are sent for every record, wherever the chain ends.
    for (uint32_t n = 0; n < V_MATERIAL_TEXCOORD_TOTAL; ++n)
        SendWrap(n, m_TexCoords[n].Wrap);
}

// Binds a sampler's texture and sets the stage's coordinate index and transform, which depend on
// whether the texture is flat, a cube map or missing.
void V_Material::SetAsCurrentMaterialTextureOnly(uint32_t stage) const
{
    if (stage >= V_SAMPLER_STAGE_TOTAL)
        return;
    StageCache& c = Cache().stages[stage];
    // Recorded even without a device, so the cache names the chosen handle.
    c.texture = m_Samplers[stage].Texture;
    const DWORD t = m_Stages[stage].TexCoordIndex;
    IDirect3DDevice9* device = Device();
    if (device == nullptr)
        return;
    const V_Texture* texture = V_TextureManager::GetTexture(m_Samplers[stage].Texture);
    IDirect3DTexture9* flat = texture != nullptr ? texture->GetDeviceTexture() : nullptr;
    IDirect3DCubeTexture9* cube = texture != nullptr ? texture->GetDeviceCubeMap() : nullptr;
    // Stays unknown if the stage's coordinate index is 8 or more, and then no index is sent.
    DWORD index = kUnknown;
    if (flat != nullptr)
    {
        // The bind is not held back by the cache; a repeated texture is set again.
        const HRESULT result = device->SetTexture(stage, flat);
        if (FAILED(result))
            V_Rasterizer::ReportError(105, result);
        V_ShaderEffectManager::SetSamplerTexture(stage, flat);
        // Of the generation modes, only camera-space positions apply to a flat texture.
        if (t < 8)
            index = stage < V_MATERIAL_TEXCOORD_TOTAL &&
                            m_TexCoords[stage].TexCoordGeneration == D3DTSS_TCI_CAMERASPACEPOSITION
                        ? (t | D3DTSS_TCI_CAMERASPACEPOSITION)
                        : t;
    }
    else if (cube != nullptr)
    {
        const HRESULT result = device->SetTexture(stage, cube);
        if (FAILED(result))
            V_Rasterizer::ReportError(106, result);
        V_ShaderEffectManager::SetSamplerTexture(stage, cube);
        if (t < 8)
        {
            const DWORD generation = m_TexCoords[t].TexCoordGeneration;
            // Generation modes sit above the low 16 bits, so the set number fits beside them:
            // reflection, 0x30000, with set 2 gives 0x30002. A cube map without generation uses
            // set 0.
            index = generation != 0 ? (generation | t) : 0;
        }
    }
    else
    {
        // A missing texture is bound as null, so the stage does not go on drawing with the
        // previous one.
        const HRESULT result = device->SetTexture(stage, nullptr);
        if (FAILED(result))
            V_Rasterizer::ReportError(109, result);
        V_ShaderEffectManager::SetSamplerTexture(stage, nullptr);
        if (t < 8)
            index = t;
    }
    // The last coordinate index is remembered by the rasterizer, not in this cache, which is why
    // it goes through there.
    if (index != kUnknown)
        V_Rasterizer::SetTexCoordIndex(stage, index, 107);
    if (stage >= kTransformStages)
        return;
    const V_MaterialTexCoord& record = m_TexCoords[stage];
    // Reflection vectors have three components and need the environment matrix, so the record's
    // own flags and transform are passed over.
    if (record.TexCoordGeneration == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)
    {
        SetStageState(stage, c.transformFlags, DWORD(D3DTTFF_COUNT3), D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3,
                      108);
        V_Rasterizer::SetEnvironmentMapTransform(stage);
    }
    else
    {
        SetStageState(stage, c.transformFlags, record.TransformFlags, D3DTSS_TEXTURETRANSFORMFLAGS,
                      record.TransformFlags, 108);
        V_Rasterizer::SetTextureTransform(stage, record.Transform, record.TransformKind);
    }
}

// Lets a caller set the flags through the same cache but under its own error number. A stage out
// of range is ignored.
void V_Material::SetStageTransformFlags(uint32_t stage, DWORD flags, int32_t error)
{
    if (stage < V_MATERIAL_STAGE_TOTAL)
        SetStageState(stage, Cache().stages[stage].transformFlags, flags, D3DTSS_TEXTURETRANSFORMFLAGS, flags, error);
}

// Unbinds a texture from the stages recorded as using it, so that no stage record still names the
// handle afterwards.
void V_Material::ClearTextureFromStages(HVTEXTURE hTexture)
{
    IDirect3DDevice9* device = Device();
    for (uint32_t stage = 0; stage < V_MATERIAL_STAGE_TOTAL; ++stage)
    {
        StageCache& c = Cache().stages[stage];
        if (c.texture != hTexture)
            continue;
        // Cleared with or without a device, so a later RecordStageTexture sees a change if the
        // handle comes back.
        c.texture = nullptr;
        if (device != nullptr)
            device->SetTexture(stage, nullptr);
        V_ShaderEffectManager::SetSamplerTexture(stage, nullptr);
    }
}

// Looks the state up in a table that pairs it with its cache field and error number. A state not
// in the table, such as a bump value or the coordinate index, is ignored.
void V_Material::SetCachedStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    struct Entry
    {
        D3DTEXTURESTAGESTATETYPE type;
        // A pointer to member, so one table serves the cache entry of whichever stage is given.
        DWORD StageCache::*cached;
        V_RASTERIZER_ERROR error;
    };
    static constexpr Entry kEntries[] = {
        {D3DTSS_COLOROP, &StageCache::colorOp, 103},
        {D3DTSS_ALPHAOP, &StageCache::alphaOp, 104},
        {D3DTSS_COLORARG1, &StageCache::colorArg1, 110},
        {D3DTSS_COLORARG2, &StageCache::colorArg2, 111},
        {D3DTSS_COLORARG0, &StageCache::colorArg0, 112},
        {D3DTSS_ALPHAARG1, &StageCache::alphaArg1, 113},
        {D3DTSS_ALPHAARG2, &StageCache::alphaArg2, 114},
        {D3DTSS_ALPHAARG0, &StageCache::alphaArg0, 115},
        {D3DTSS_RESULTARG, &StageCache::resultArg, 116},
        {D3DTSS_TEXTURETRANSFORMFLAGS, &StageCache::transformFlags, 108},
        {D3DTSS_CONSTANT, &StageCache::constant, 133},
    };
    if (stage >= V_MATERIAL_STAGE_TOTAL)
        return;
    for (const Entry& entry : kEntries)
    {
        if (entry.type == type)
            SetStageState(stage, Cache().stages[stage].*entry.cached, value, type, value, entry.error);
    }
}

// Sends a caller's sampler states without a material, through the cache, so the next material
// still compares against the right values.
void V_Material::SetCachedSamplerStates(uint32_t sampler, const V_MaterialSampler& states)
{
    if (sampler < V_SAMPLER_STAGE_TOTAL)
        SendSamplerStates(sampler, states);
}

void V_Material::SetCachedWrap(uint32_t record, DWORD wrap)
{
    SendWrap(record, wrap);
}

// Notes the handle and tells the caller whether it changed; binding the texture is left to the
// caller. False also means a stage out of range.
bool V_Material::RecordStageTexture(uint32_t stage, HVTEXTURE hTexture)
{
    if (stage >= V_MATERIAL_STAGE_TOTAL || Cache().stages[stage].texture == hTexture)
        return false;
    Cache().stages[stage].texture = hTexture;
    return true;
}

// To be called when the device's states are no longer those last sent, as with a new device. Most
// fields get a value that real settings do not use, so the next send reaches the device.
void V_Material::ResetStateCache()
{
    constexpr float kLargest = FLT_MAX;
    StateCache& c = Cache();
    for (StageCache& s : c.stages)
    {
        s.colorOp = s.alphaOp = s.colorArg1 = s.colorArg2 = s.colorArg0 = kUnknown;
        s.alphaArg1 = s.alphaArg2 = s.alphaArg0 = s.resultArg = s.transformFlags = kUnknown;
        s.bumpEnvLScale = s.bumpEnvLOffset = kLargest;
        std::fill(std::begin(s.bumpEnvMat), std::end(s.bumpEnvMat), kLargest);
        // Zero is a real value here, so a first constant of 0 counts as already set; the border
        // colour below works the same way.
        s.constant = 0;
        std::fill(std::begin(s.address), std::end(s.address), kUnknown);
        s.borderColor = 0;
        s.magFilter = s.minFilter = s.mipFilter = kUnknown;
        s.mipMapLodBias = kLargest;
        s.maxMipLevel = s.maxAnisotropy = kUnknown;
        // A bool has no spare value for unknown. With true in the cache, the default of false is
        // sent the first time.
        s.srgbTexture = true;
        s.elementIndex = s.dmapOffset = kUnknown;
        s.texture = nullptr;
    }
    std::fill(std::begin(c.wrap), std::end(c.wrap), kUnknown);
    // Black with zero alpha is a real colour too: the effect manager hears of the first material's
    // colours only where they differ from it.
    c.diffuse = c.specular = c.ambient = c.emissive = V_ColorFloat(0.0f, 0.0f, 0.0f, 0.0f);
    c.power = kLargest;
    std::fill(std::begin(c.sources), std::end(c.sources), kUnknown);
}

// Puts stages 0 to 7 back to reading the coordinate set of their own number.
void V_Material::ResetTextureCoordinateIndexes()
{
    IDirect3DDevice9* m_pDirect3DDevice = Device();
    V_ASSERT(m_pDirect3DDevice);
    if (m_pDirect3DDevice == nullptr)
        return;
    for (DWORD stage = 0; stage < 8; ++stage)
    {
        // Skips the device where the index is right already: a stage 2 that reads set 0 is sent 2,
        // one that reads set 2 is not.
        if (V_Rasterizer::GetTexCoordIndex(stage) != stage)
            m_pDirect3DDevice->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
        // Keeps the rasterizer's record in step with the direct device call above.
        V_Rasterizer::RecordTexCoordIndex(stage, stage);
    }
}

// The specular power last applied, not that of a given material. After ResetStateCache it is
// FLT_MAX until colours are applied again.
float V_Material::GetCurrentPower()
{
    return Cache().power;
}
