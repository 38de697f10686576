#pragma once
// The engine's fixed-function material: material colours and their sources, the texture-stage states of sixteen
// stages, the sampler states and texture of sixteen samplers and eight texture-coordinate records, in one flat value
// that is copied, compared, saved ("MATL" files) and applied to the device in one call. Applying goes through a
// process-wide cache of what was last sent, so an unchanged state never reaches the device again.

#include "V_Rasterizer/V_RenderStateSet.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "d3d9/D3D9Types.h"

#include <cstdint>

class V_Texture;

// Texture and material handles are the nodes of their managers' pools; null means none.
using HVTEXTURE = V_PoolList<V_Texture>::Node*;
class V_Material;
using HVMATERIAL = V_PoolList<V_Material>::Node*;

constexpr uint32_t V_MATERIAL_STAGE_TOTAL = 16;
constexpr uint32_t V_SAMPLER_STAGE_TOTAL = 16;
constexpr uint32_t V_MATERIAL_TEXCOORD_TOTAL = 8;

// The engine's stand-in for the application-wide filter, resolved when a minification filter is applied.
constexpr DWORD V_FILTER_TYPE_APPLICATION = 8;

struct V_MaterialStage
{
    DWORD ColorOp;
    DWORD AlphaOp;
    DWORD ColorArg1;
    DWORD ColorArg2;
    DWORD ColorArg0;
    DWORD AlphaArg1;
    DWORD AlphaArg2;
    DWORD AlphaArg0;
    DWORD ResultArg;
    DWORD TexCoordIndex;
    float BumpEnvLScale;
    float BumpEnvLOffset;
    float BumpEnvMat00;
    float BumpEnvMat01;
    float BumpEnvMat10;
    float BumpEnvMat11;
    DWORD Constant;
};

struct V_MaterialSampler
{
    HVTEXTURE Texture;
    DWORD AddressU;
    DWORD AddressV;
    DWORD AddressW;
    DWORD BorderColor;
    DWORD MagFilter;
    DWORD MinFilter;
    DWORD MipFilter;
    float MipMapLodBias;
    DWORD MaxMipLevel;
    DWORD MaxAnisotropy;
    bool SRGBTexture;
    DWORD ElementIndex;
    DWORD DMapOffset;
};

struct V_MaterialTexCoord
{
    DWORD Wrap;
    DWORD TexCoordGeneration;
    DWORD TransformFlags;
    V_Matrix Transform;
    DWORD TransformKind;
};

class V_Material
{
public:
    V_Material();
    // With false the defaults are not applied (scratch materials that are filled at once).
    explicit V_Material(bool applyDefaults);
    ~V_Material();
    V_Material(const V_Material& other);
    V_Material& operator=(const V_Material& other);
    bool operator==(const V_Material& other) const;
    bool operator!=(const V_Material& other) const { return !(*this == other); }

    void SetDefaults();
    bool Initialize();

    // Preset stage set-ups; each writes only the fields it names.
    void SetSingleTexture(HVTEXTURE hTexture);
    void SetSingleTextureMaterialColor(HVTEXTURE hTexture);
    void SetTextureOnly(HVTEXTURE hTexture);
    void SetMaterialColorOnly();
    void SetVertexColorOnly();
    void SetDetailTextures(HVTEXTURE hBaseTexture, HVTEXTURE hDetailTexture);
    void SetDotProductBumpTextures(HVTEXTURE hNormalMap, HVTEXTURE hBaseTexture);

    // Single states, stage or sampler first; the index is not checked.
    void SetColorOp(uint32_t stage, DWORD op) { m_Stages[stage].ColorOp = op; }
    DWORD GetColorOp(uint32_t stage) const { return m_Stages[stage].ColorOp; }
    void SetAlphaOp(uint32_t stage, DWORD op);
    DWORD GetAlphaOp(uint32_t stage) const { return m_Stages[stage].AlphaOp; }
    void SetColorArg1(uint32_t stage, DWORD arg) { m_Stages[stage].ColorArg1 = arg; }
    void SetColorArg2(uint32_t stage, DWORD arg) { m_Stages[stage].ColorArg2 = arg; }
    void SetColorArg0(uint32_t stage, DWORD arg) { m_Stages[stage].ColorArg0 = arg; }
    void SetAlphaArg1(uint32_t stage, DWORD arg) { m_Stages[stage].AlphaArg1 = arg; }
    void SetAlphaArg2(uint32_t stage, DWORD arg) { m_Stages[stage].AlphaArg2 = arg; }
    void SetAlphaArg0(uint32_t stage, DWORD arg) { m_Stages[stage].AlphaArg0 = arg; }
    void SetResultArg(uint32_t stage, DWORD arg);
    DWORD GetResultArg(uint32_t stage) const { return m_Stages[stage].ResultArg; }
    void SetTexCoordIndex(uint32_t stage, DWORD index) { m_Stages[stage].TexCoordIndex = index; }
    void SetBumpEnvLScale(uint32_t stage, float value) { m_Stages[stage].BumpEnvLScale = value; }
    void SetBumpEnvLOffset(uint32_t stage, float value) { m_Stages[stage].BumpEnvLOffset = value; }
    void SetBumpEnvMat00(uint32_t stage, float value);
    void SetBumpEnvMat01(uint32_t stage, float value);
    void SetBumpEnvMat10(uint32_t stage, float value);
    void SetBumpEnvMat11(uint32_t stage, float value);
    void SetConstant(uint32_t stage, DWORD color) { m_Stages[stage].Constant = color; }

    void SetTexture(uint32_t sampler, HVTEXTURE hTexture) { m_Samplers[sampler].Texture = hTexture; }
    HVTEXTURE GetTexture(uint32_t sampler) const { return m_Samplers[sampler].Texture; }
    // -1 when the sampler has no texture.
    int32_t GetTextureResourceID(uint32_t sampler) const;
    void SetAddressU(uint32_t sampler, DWORD mode) { m_Samplers[sampler].AddressU = mode; }
    void SetAddressV(uint32_t sampler, DWORD mode) { m_Samplers[sampler].AddressV = mode; }
    void SetAddressW(uint32_t sampler, DWORD mode) { m_Samplers[sampler].AddressW = mode; }
    void SetBorderColor(uint32_t sampler, DWORD color) { m_Samplers[sampler].BorderColor = color; }
    void SetMagFilter(uint32_t sampler, DWORD filter) { m_Samplers[sampler].MagFilter = filter; }
    void SetMinFilter(uint32_t sampler, DWORD filter) { m_Samplers[sampler].MinFilter = filter; }
    void SetMipFilter(uint32_t sampler, DWORD filter) { m_Samplers[sampler].MipFilter = filter; }
    void SetMipMapLodBias(uint32_t sampler, float bias) { m_Samplers[sampler].MipMapLodBias = bias; }
    void SetMaxMipLevel(uint32_t sampler, DWORD level) { m_Samplers[sampler].MaxMipLevel = level; }
    void SetMaxAnisotropy(uint32_t sampler, DWORD anisotropy);
    void SetSRGBTexture(uint32_t sampler, bool on) { m_Samplers[sampler].SRGBTexture = on; }
    void SetElementIndex(uint32_t sampler, DWORD index) { m_Samplers[sampler].ElementIndex = index; }
    void SetDMapOffset(uint32_t sampler, DWORD offset) { m_Samplers[sampler].DMapOffset = offset; }

    void SetWrap(uint32_t record, DWORD wrap) { m_TexCoords[record].Wrap = wrap; }
    void SetTexCoordGeneration(uint32_t record, DWORD generation) { m_TexCoords[record].TexCoordGeneration = generation; }
    void SetTextureTransformFlags(uint32_t record, DWORD flags) { m_TexCoords[record].TransformFlags = flags; }

    // Texture transforms, by texture-coordinate record.
    void SetTexturePan(uint32_t record, float u, float v);
    void SetTexturePanU(uint32_t record, float u);
    void SetTexturePanV(uint32_t record, float v);
    void GetTexturePan(uint32_t record, float& u, float& v) const;
    float GetTexturePanU(uint32_t record) const { return m_TexCoords[record].Transform.m[8]; }
    float GetTexturePanV(uint32_t record) const { return m_TexCoords[record].Transform.m[9]; }
    void SetTextureTransform(uint32_t record, const V_Matrix& matrix, DWORD kind);
    void GetTextureTransform(uint32_t record, V_Matrix& matrix) const { matrix = m_TexCoords[record].Transform; }
    void ResetTextureTransform(uint32_t record);
    void SetTextureRotation(uint32_t record, float radians);
    void SetProjectedTextureTransform(uint32_t record, const V_Matrix& projectorView,
                                      const V_Matrix& projectorProjection);
    void SetEnvironmentMapTransform(uint32_t record);
    // The kind a matrix read from an older file has: matrix unless it is an identity with at most a u, v offset.
    static DWORD DeriveTransformKind(const V_Matrix& matrix);

    // Applying, and the process-wide cache of what the device was last sent.
    void SetAsCurrentMaterial() const;
    void SetAsCurrentMaterialTextureOnly(uint32_t stage) const;
    static void ClearTextureFromStages(HVTEXTURE hTexture);
    // Single steps of applying, for the meta-materials' passes, which go through the same cache: a colour block,
    // one cached texture-stage state (operations, arguments, result, transform flags, constant; other types are
    // not cached and are ignored), a sampler's states, a record's wrap, and the texture recorded for a stage (false
    // when that texture was recorded already).
    static void ApplyColorBlock(const V_ColorFloat& diffuse, const V_ColorFloat& specular, const V_ColorFloat& ambient,
                                const V_ColorFloat& emissive, float power, const DWORD (&sources)[4]);
    static void SetCachedStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    static void SetCachedSamplerStates(uint32_t sampler, const V_MaterialSampler& states);
    static void SetCachedWrap(uint32_t record, DWORD wrap);
    static bool RecordStageTexture(uint32_t stage, HVTEXTURE hTexture);
    // A stage's texture-transform flags set outside a material, through the same cache.
    static void SetStageTransformFlags(uint32_t stage, DWORD flags, int32_t error);
    static void ResetStateCache();
    static void ResetTextureCoordinateIndexes();
    static float GetCurrentPower();

    // The "MATL" file (V_MaterialIO.cpp).
    bool Write(V_File& file) const;
    bool SaveToFile(const char16_t* path) const;
    bool Read(V_File& file);
    bool LoadFromFile(const char16_t* path, V_ArkHandle hArchive = nullptr);
    bool LoadFromArchive(uint32_t resourceID, V_ArkHandle hArchive);

    V_ColorFloat m_Diffuse;
    V_ColorFloat m_Specular;
    V_ColorFloat m_Ambient;
    V_ColorFloat m_Emissive;
    float m_Power;
    DWORD m_DiffuseSource;
    DWORD m_SpecularSource;
    DWORD m_AmbientSource;
    DWORD m_EmissiveSource;
    V_MaterialStage m_Stages[V_MATERIAL_STAGE_TOTAL];
    V_MaterialSampler m_Samplers[V_SAMPLER_STAGE_TOTAL];
    V_MaterialTexCoord m_TexCoords[V_MATERIAL_TEXCOORD_TOTAL];

private:
    void Clear();
    void DisableStage(uint32_t stage);
    void ApplyColors() const;
    bool HasDeviceFilters();
    bool ReadRecord(V_File& file);
    void FitStagesToDevice(const V_File& file);
};

// The colours, power and colour sources every material and meta-material starts from.
template <typename T> void V_SetDefaultMaterialColors(T& m)
{
    m.m_Diffuse = V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    m.m_Specular = V_ColorFloat(0.0f, 0.0f, 0.0f, 1.0f);
    m.m_Ambient = V_ColorFloat(1.0f, 1.0f, 1.0f, 1.0f);
    m.m_Emissive = V_ColorFloat(0.0f, 0.0f, 0.0f, 0.0f);
    m.m_Power = 0.0f;
    m.m_DiffuseSource = D3DMCS_COLOR1;
    m.m_SpecularSource = D3DMCS_COLOR2;
    m.m_AmbientSource = D3DMCS_MATERIAL;
    m.m_EmissiveSource = D3DMCS_MATERIAL;
}

// The colour block of one material or meta-material into another.
template <typename T, typename U> void V_CopyMaterialColors(T& to, const U& from)
{
    to.m_Diffuse = from.m_Diffuse;
    to.m_Specular = from.m_Specular;
    to.m_Ambient = from.m_Ambient;
    to.m_Emissive = from.m_Emissive;
    to.m_Power = from.m_Power;
    to.m_DiffuseSource = from.m_DiffuseSource;
    to.m_SpecularSource = from.m_SpecularSource;
    to.m_AmbientSource = from.m_AmbientSource;
    to.m_EmissiveSource = from.m_EmissiveSource;
}

// Colours component by component, power as a float, and the four sources.
template <typename T, typename U> bool V_SameMaterialColors(const T& a, const U& b)
{
    return a.m_Diffuse == b.m_Diffuse && a.m_Specular == b.m_Specular && a.m_Ambient == b.m_Ambient &&
           a.m_Emissive == b.m_Emissive && a.m_Power == b.m_Power && a.m_DiffuseSource == b.m_DiffuseSource &&
           a.m_SpecularSource == b.m_SpecularSource && a.m_AmbientSource == b.m_AmbientSource &&
           a.m_EmissiveSource == b.m_EmissiveSource;
}
