#pragma once
// One pass of a meta-material: the texture stages, samplers and texture-coordinate records that draw one batch.
// Samplers name textures and stages name constant colours by their index in the meta-material's pools.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "d3d9/D3D9Types.h"

#include <algorithm>
#include <cstdint>

constexpr uint32_t V_META_MATERIAL_MAX_STAGES = 16;
constexpr uint32_t V_META_MATERIAL_MAX_SAMPLERS = 16;
constexpr uint32_t V_META_MATERIAL_MAX_TEXCOORDS = 8;

struct V_MetaMaterialStage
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
    // Index of one of the pass's texture-coordinate records.
    DWORD TexCoordIndex;
    DWORD TransformFlags;
    // Index into the constant-colour pool; -1 for none.
    int32_t ConstantColorIndex;
};

struct V_MetaMaterialSampler
{
    // Index into the texture pool; -1 for none.
    int32_t TextureIndex;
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

struct V_MetaMaterialTexCoord
{
    DWORD Wrap;
    DWORD TexCoordGeneration;
};

// Resizes an array the allocation registry knows: a new array of the new size takes the kept elements (copied, so
// nested arrays are copied deeply) and the old one is freed; a size of 0 leaves no array.
template <typename T>
void V_MetaMaterialResize(T*& pArray, uint32_t& count, uint32_t newCount, const char16_t* sourceFile, int32_t line)
{
    T* pNew = newCount > 0 ? V_NewArray<T>(newCount, sourceFile, line) : nullptr;
    std::copy(pArray, pArray + std::min(count, newCount), pNew);
    V_FreeArray(pArray);
    pArray = pNew;
    count = newCount;
}

// Replaces an array by a copy of another's elements (deep for nested levels); safe when both are the same.
template <typename T>
void V_MetaMaterialAssign(T*& pArray, uint32_t& count, const T* pSource, uint32_t sourceCount,
                          const char16_t* sourceFile, int32_t line)
{
    T* pNew = sourceCount > 0 ? V_NewArray<T>(sourceCount, sourceFile, line) : nullptr;
    std::copy(pSource, pSource + sourceCount, pNew);
    V_FreeArray(pArray);
    pArray = pNew;
    count = sourceCount;
}

class V_MetaMaterialPass
{
public:
    // A new pass: two stages, two samplers and one texture-coordinate record.
    V_MetaMaterialPass();
    ~V_MetaMaterialPass();
    V_MetaMaterialPass(const V_MetaMaterialPass& other);
    V_MetaMaterialPass& operator=(const V_MetaMaterialPass& other);
    bool operator==(const V_MetaMaterialPass& other) const;
    bool operator!=(const V_MetaMaterialPass& other) const { return !(*this == other); }

    // Each gives the new element's index, or -1 when the pass holds the most it may.
    int32_t AddStage();
    int32_t AddSampler();
    int32_t AddTexCoord();
    void RemoveLastStage();
    void RemoveLastSampler();
    // The last record stays; stages that pointed past the records point at the last one left.
    void RemoveLastTexCoord();

    uint32_t GetNumStages() const { return m_NumStages; }
    uint32_t GetNumSamplers() const { return m_NumSamplers; }
    uint32_t GetNumTexCoords() const { return m_NumTexCoords; }
    const V_MetaMaterialStage* GetStages() const { return m_pStages; }
    const V_MetaMaterialSampler* GetSamplers() const { return m_pSamplers; }
    const V_MetaMaterialTexCoord* GetTexCoords() const { return m_pTexCoords; }
    // The highest sampler with a texture; 0 when none has one.
    uint32_t GetHighestUsedSampler() const;

    // Stage fields. Out of range, getters give the default shown and setters false.
    DWORD GetColorOp(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::ColorOp); }
    DWORD GetAlphaOp(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::AlphaOp); }
    DWORD GetColorArg1(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::ColorArg1); }
    DWORD GetColorArg2(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::ColorArg2); }
    DWORD GetColorArg0(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::ColorArg0); }
    DWORD GetAlphaArg1(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::AlphaArg1); }
    DWORD GetAlphaArg2(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::AlphaArg2); }
    DWORD GetAlphaArg0(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::AlphaArg0); }
    DWORD GetResultArg(uint32_t i) const { return GetStageWord(i, &V_MetaMaterialStage::ResultArg); }
    DWORD GetTexCoordIndex(uint32_t i) const
    {
        return Get(m_pStages, m_NumStages, i, &V_MetaMaterialStage::TexCoordIndex, 0xFFFFFFFFu);
    }
    DWORD GetTransformFlags(uint32_t i) const
    {
        return Get(m_pStages, m_NumStages, i, &V_MetaMaterialStage::TransformFlags, 0u);
    }
    int32_t GetConstantColorIndex(uint32_t i) const
    {
        return Get(m_pStages, m_NumStages, i, &V_MetaMaterialStage::ConstantColorIndex, -1);
    }
    bool SetColorOp(uint32_t i, DWORD op) { return SetStage(i, &V_MetaMaterialStage::ColorOp, op); }
    // Operations 18 to 23 (colour with alpha, bump mapping) have no alpha form.
    bool SetAlphaOp(uint32_t i, DWORD op);
    bool SetColorArg1(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::ColorArg1, arg); }
    bool SetColorArg2(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::ColorArg2, arg); }
    bool SetColorArg0(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::ColorArg0, arg); }
    bool SetAlphaArg1(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::AlphaArg1, arg); }
    bool SetAlphaArg2(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::AlphaArg2, arg); }
    bool SetAlphaArg0(uint32_t i, DWORD arg) { return SetStage(i, &V_MetaMaterialStage::AlphaArg0, arg); }
    // Only D3DTA_CURRENT and D3DTA_TEMP.
    bool SetResultArg(uint32_t i, DWORD arg);
    bool SetTexCoordIndex(uint32_t i, DWORD index) { return SetStage(i, &V_MetaMaterialStage::TexCoordIndex, index); }
    bool SetTransformFlags(uint32_t i, DWORD flags) { return SetStage(i, &V_MetaMaterialStage::TransformFlags, flags); }
    bool SetConstantColorIndex(uint32_t i, int32_t index)
    {
        return SetStage(i, &V_MetaMaterialStage::ConstantColorIndex, index);
    }

    // Sampler fields.
    int32_t GetTextureIndex(uint32_t i) const
    {
        return Get(m_pSamplers, m_NumSamplers, i, &V_MetaMaterialSampler::TextureIndex, -1);
    }
    DWORD GetAddressU(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::AddressU, 1u); }
    DWORD GetAddressV(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::AddressV, 1u); }
    DWORD GetAddressW(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::AddressW, 1u); }
    DWORD GetBorderColor(uint32_t i) const
    {
        return GetSamplerWord(i, &V_MetaMaterialSampler::BorderColor, V_COLOR_BLACK.GetPacked());
    }
    DWORD GetMagFilter(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::MagFilter, 0u); }
    DWORD GetMinFilter(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::MinFilter, 0u); }
    DWORD GetMipFilter(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::MipFilter, 0u); }
    float GetMipMapLodBias(uint32_t i) const
    {
        return Get(m_pSamplers, m_NumSamplers, i, &V_MetaMaterialSampler::MipMapLodBias, 0.0f);
    }
    DWORD GetMaxMipLevel(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::MaxMipLevel, 0u); }
    DWORD GetMaxAnisotropy(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::MaxAnisotropy, 1u); }
    bool GetSRGBTexture(uint32_t i) const
    {
        return Get(m_pSamplers, m_NumSamplers, i, &V_MetaMaterialSampler::SRGBTexture, false);
    }
    DWORD GetElementIndex(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::ElementIndex, 0u); }
    DWORD GetDMapOffset(uint32_t i) const { return GetSamplerWord(i, &V_MetaMaterialSampler::DMapOffset, 0u); }
    bool SetTextureIndex(uint32_t i, int32_t index)
    {
        return SetSampler(i, &V_MetaMaterialSampler::TextureIndex, index);
    }
    bool SetAddressU(uint32_t i, DWORD mode) { return SetSampler(i, &V_MetaMaterialSampler::AddressU, mode); }
    bool SetAddressV(uint32_t i, DWORD mode) { return SetSampler(i, &V_MetaMaterialSampler::AddressV, mode); }
    bool SetAddressW(uint32_t i, DWORD mode) { return SetSampler(i, &V_MetaMaterialSampler::AddressW, mode); }
    bool SetBorderColor(uint32_t i, DWORD color) { return SetSampler(i, &V_MetaMaterialSampler::BorderColor, color); }
    bool SetMagFilter(uint32_t i, DWORD filter) { return SetSampler(i, &V_MetaMaterialSampler::MagFilter, filter); }
    bool SetMinFilter(uint32_t i, DWORD filter) { return SetSampler(i, &V_MetaMaterialSampler::MinFilter, filter); }
    bool SetMipFilter(uint32_t i, DWORD filter) { return SetSampler(i, &V_MetaMaterialSampler::MipFilter, filter); }
    bool SetMipMapLodBias(uint32_t i, float bias) { return SetSampler(i, &V_MetaMaterialSampler::MipMapLodBias, bias); }
    bool SetMaxMipLevel(uint32_t i, DWORD level) { return SetSampler(i, &V_MetaMaterialSampler::MaxMipLevel, level); }
    // 0 becomes 1 and anything above the device's maximum the maximum.
    bool SetMaxAnisotropy(uint32_t i, DWORD anisotropy);
    bool SetSRGBTexture(uint32_t i, bool on) { return SetSampler(i, &V_MetaMaterialSampler::SRGBTexture, on); }
    bool SetElementIndex(uint32_t i, DWORD index) { return SetSampler(i, &V_MetaMaterialSampler::ElementIndex, index); }
    bool SetDMapOffset(uint32_t i, DWORD offset) { return SetSampler(i, &V_MetaMaterialSampler::DMapOffset, offset); }

    // Texture-coordinate records.
    DWORD GetWrap(uint32_t i) const { return Get(m_pTexCoords, m_NumTexCoords, i, &V_MetaMaterialTexCoord::Wrap, 0u); }
    DWORD GetTexCoordGeneration(uint32_t i) const
    {
        return Get(m_pTexCoords, m_NumTexCoords, i, &V_MetaMaterialTexCoord::TexCoordGeneration, 0u);
    }
    bool SetWrap(uint32_t i, DWORD wrap)
    {
        return Set(m_pTexCoords, m_NumTexCoords, i, &V_MetaMaterialTexCoord::Wrap, wrap);
    }
    bool SetTexCoordGeneration(uint32_t i, DWORD generation)
    {
        return Set(m_pTexCoords, m_NumTexCoords, i, &V_MetaMaterialTexCoord::TexCoordGeneration, generation);
    }

    // Whole arrays, for the file reader: the counts are taken as given (the editing limits do not apply).
    void SetStages(const V_MetaMaterialStage* pStages, uint32_t count);
    void SetSamplers(const V_MetaMaterialSampler* pSamplers, uint32_t count);
    void SetTexCoords(const V_MetaMaterialTexCoord* pTexCoords, uint32_t count);
    // The meta-material renumbers pool references when a pool item goes.
    void RenumberTextureIndex(int32_t removed);
    void RenumberConstantColorIndex(int32_t removed);

    // The defaults of a new element.
    static V_MetaMaterialStage DefaultStage(bool isFirst);
    static V_MetaMaterialSampler DefaultSampler();

private:
    template <typename T, typename F> static F Get(const T* p, uint32_t count, uint32_t i, F T::*field, F fallback)
    {
        return i < count ? p[i].*field : fallback;
    }
    template <typename T, typename F> static bool Set(T* p, uint32_t count, uint32_t i, F T::*field, F value)
    {
        if (i >= count)
            return false;
        p[i].*field = value;
        return true;
    }
    DWORD GetStageWord(uint32_t i, DWORD V_MetaMaterialStage::*field) const
    {
        return Get(m_pStages, m_NumStages, i, field, 1u);
    }
    DWORD GetSamplerWord(uint32_t i, DWORD V_MetaMaterialSampler::*field, DWORD fallback) const
    {
        return Get(m_pSamplers, m_NumSamplers, i, field, fallback);
    }
    template <typename F> bool SetStage(uint32_t i, F V_MetaMaterialStage::*field, F value)
    {
        return Set(m_pStages, m_NumStages, i, field, value);
    }
    template <typename F> bool SetSampler(uint32_t i, F V_MetaMaterialSampler::*field, F value)
    {
        return Set(m_pSamplers, m_NumSamplers, i, field, value);
    }
    void CopyFrom(const V_MetaMaterialPass& other);
    void Free();

    V_MetaMaterialStage* m_pStages = nullptr;
    uint32_t m_NumStages = 0;
    V_MetaMaterialSampler* m_pSamplers = nullptr;
    uint32_t m_NumSamplers = 0;
    V_MetaMaterialTexCoord* m_pTexCoords = nullptr;
    uint32_t m_NumTexCoords = 0;
};
