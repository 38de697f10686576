#pragma once
// What one key frame of an animation variant's tracks changes: the enable and detach values, the colour blocks of
// meshes, attachments and cloth, the per-kind records that combine them with their changed flags, and the material
// and sampler-texture records of the model-wide tracks. Each reads and writes its own versioned record.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_File;

struct V_EnableDataBlock
{
    uint8_t m_Enabled = 0;

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_DetachDataBlock
{
    uint8_t m_Detached = 0;

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

inline constexpr uint32_t V_COLOR_DATA_CHANNEL_TOTAL = 5;
inline constexpr uint32_t V_EFFECT_DATA_CHANNEL_TOTAL = 2;

// Five colour channels and a scalar; a channel's switches say whether its whole colour, or only its alpha, is
// interpolated between key frames.
struct V_ColorDataBlock
{
    uint8_t m_ColorSwitch0 = 0;
    uint8_t m_AlphaSwitch0 = 0;
    uint8_t m_ColorSwitch1 = 0;
    uint8_t m_AlphaSwitch1 = 0;
    uint8_t m_ColorSwitch2 = 0;
    uint8_t m_AlphaSwitch2 = 0;
    uint8_t m_ColorSwitch3 = 0;
    uint8_t m_AlphaSwitch3 = 0;
    uint8_t m_ColorSwitch4 = 0;
    uint8_t m_AlphaSwitch4 = 0;
    uint8_t m_ScalarSwitch = 0;
    V_Color m_Colors[V_COLOR_DATA_CHANNEL_TOTAL] = {V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE,
                                                    V_COLOR_WHITE};
    float m_Scalar = 0.0f;

    static constexpr uint32_t kSwitchCount = 11;
    uint8_t* Switches() { return &m_ColorSwitch0; }
    const uint8_t* Switches() const { return &m_ColorSwitch0; }
    void CopySwitches(const V_ColorDataBlock& source);

    // Colours clamp t to 0..1; the scalar does not.
    static void Lerp(const V_ColorDataBlock& first, const V_ColorDataBlock& second, float t, V_ColorDataBlock& out);

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_EffectDataBlock
{
    uint8_t m_ColorSwitch0 = 0;
    uint8_t m_AlphaSwitch0 = 0;
    uint8_t m_ColorSwitch1 = 0;
    uint8_t m_AlphaSwitch1 = 0;
    uint8_t m_ScalarSwitch = 0;
    V_Color m_Colors[V_EFFECT_DATA_CHANNEL_TOTAL] = {V_COLOR_WHITE, V_COLOR_WHITE};
    float m_Scalar = 1.0f;

    static constexpr uint32_t kSwitchCount = 5;
    uint8_t* Switches() { return &m_ColorSwitch0; }
    const uint8_t* Switches() const { return &m_ColorSwitch0; }
    void CopySwitches(const V_EffectDataBlock& source);

    static void Lerp(const V_EffectDataBlock& first, const V_EffectDataBlock& second, float t, V_EffectDataBlock& out);

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_MeshKeyFrameData
{
    uint8_t m_EnableChanged = 0;
    uint8_t m_DetachChanged = 0;
    uint8_t m_DataChanged = 0;
    V_EnableDataBlock m_Enable;
    V_DetachDataBlock m_Detach;
    V_ColorDataBlock m_ColorData;

    // The changed flags and the block's switches: what the track animates, kept equal over its key frames.
    static void CopyChangeFlags(const V_MeshKeyFrameData& source, V_MeshKeyFrameData& target);
    bool HasNoChanges() const { return !m_EnableChanged && !m_DetachChanged && !m_DataChanged; }

    // Written as version 2; version 1 has no detach part.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_ModelKeyFrameData
{
    uint8_t m_EnableChanged = 0;
    uint8_t m_DetachChanged = 0;
    uint8_t m_DataChanged = 0;
    V_EnableDataBlock m_Enable;
    V_DetachDataBlock m_Detach;
    V_ColorDataBlock m_ColorData;

    static void CopyChangeFlags(const V_ModelKeyFrameData& source, V_ModelKeyFrameData& target);
    bool HasNoChanges() const { return !m_EnableChanged && !m_DetachChanged && !m_DataChanged; }

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_EffectKeyFrameData
{
    uint8_t m_EnableChanged = 0;
    uint8_t m_DetachChanged = 0;
    uint8_t m_DataChanged = 0;
    V_EnableDataBlock m_Enable;
    V_DetachDataBlock m_Detach;
    V_EffectDataBlock m_EffectData;

    static void CopyChangeFlags(const V_EffectKeyFrameData& source, V_EffectKeyFrameData& target);
    bool HasNoChanges() const { return !m_EnableChanged && !m_DetachChanged && !m_DataChanged; }

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_ClothKeyFrameData
{
    uint8_t m_EnableChanged = 0;
    uint8_t m_DataChanged = 0;
    V_EnableDataBlock m_Enable;
    V_ColorDataBlock m_ColorData;

    static void CopyChangeFlags(const V_ClothKeyFrameData& source, V_ClothKeyFrameData& target);
    bool HasNoChanges() const { return !m_EnableChanged && !m_DataChanged; }

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

struct V_DecalKeyFrameData
{
    uint8_t m_EnableChanged = 0;
    V_EnableDataBlock m_Enable;

    static void CopyChangeFlags(const V_DecalKeyFrameData& source, V_DecalKeyFrameData& target);
    bool HasNoChanges() const { return !m_EnableChanged; }

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

// A material key frame: the material resource the model switches to.
struct V_SetResourceDataBlock
{
    uint32_t m_ResourceIndex = V_MAX_ULONG;
    uint8_t m_IsRecursive = 0;

    // The key-frame record: its own version, then the block's.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);
};

// A texture key frame: per sampler stage whether it sets the stage's texture, to which texture resource, and
// whether attached models follow.
class V_SetTextureDataBlock
{
public:
    V_SetTextureDataBlock();
    V_SetTextureDataBlock(const V_SetTextureDataBlock& other);
    V_SetTextureDataBlock& operator=(const V_SetTextureDataBlock& other);
    ~V_SetTextureDataBlock();

    void Clear();
    bool IsStageUsed(uint32_t stage) const;
    void SetStageUsed(uint32_t stage, bool used);
    uint32_t GetResourceIndex(uint32_t stage) const;
    void SetResourceIndex(uint32_t stage, uint32_t index);
    bool IsRecursive(uint32_t stage) const;
    void SetRecursive(uint32_t stage, bool recursive);

    // The key-frame record: its own version, then the block with its stage count (16 written; a longer list is
    // read and its extra entries dropped).
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    uint8_t* m_pIsStageUsed = nullptr;
    uint32_t* m_pResourceIndex = nullptr;
    uint8_t* m_pIsRecursive = nullptr;
};
