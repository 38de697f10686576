/*
 * Stores key frames as nested records: a key frame writes its version and change flags, then lets
 * each data block write itself with a version of its own. Reads follow the same order, and the
 * first failure ends the chain, leaving the fields already read in place. Colour and effect blocks
 * share one set of templates and differ only in block type and channel count. The texture block is
 * the one that owns memory, three parallel arrays that live as long as the object.
 */
#include "v_modelsystem/data/V_KeyFrameData.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// Shared by all records here except the mesh key frame. Raising it changes what each of them
// writes, and makes the exact-match readers refuse files written before.
constexpr uint32_t kKeyFrameVersion = 1;
constexpr uint32_t kKeyFrameMeshVersion = 2;

// Both ends are included. On success the version tells the caller which fields follow.
bool ReadVersionUpTo(V_File& file, uint32_t lowest, uint32_t highest, uint32_t& version)
{
    return V_ReadU32(file, version) && version >= lowest && version <= highest;
}

bool WriteBytes(V_File& file, const uint8_t* bytes, uint32_t count)
{
    return file.Write(bytes, 1, count);
}

bool ReadBytes(V_File& file, uint8_t* bytes, uint32_t count)
{
    return file.Read(bytes, 1, count);
}

// Works for a block type that offers Switches(), kSwitchCount, m_Colors and m_Scalar. The channel
// count is not written, so the reader must be given the same number.
template <typename Block>
bool WriteColorBlock(V_File& file, const Block& block, uint32_t channels)
{
    if (!V_WriteU32(file, kKeyFrameVersion) || !WriteBytes(file, block.Switches(), Block::kSwitchCount))
        return false;
    for (uint32_t channel = 0; channel < channels; ++channel)
        if (!block.m_Colors[channel].WriteToFile(file))
            return false;
    return V_WriteF32(file, block.m_Scalar);
}

// Must be called with the writer's channel count: one channel more or fewer would shift the scalar
// and every record after it.
template <typename Block>
bool ReadColorBlock(V_File& file, Block& block, uint32_t channels)
{
    if (!V_ReadExpectedU32(file, kKeyFrameVersion) || !ReadBytes(file, block.Switches(), Block::kSwitchCount))
        return false;
    for (uint32_t channel = 0; channel < channels; ++channel)
        if (!block.m_Colors[channel].ReadFromFile(file))
            return false;
    return V_ReadF32(file, block.m_Scalar);
}

template <typename Block>
void LerpColorBlock(const Block& first, const Block& second, float t, Block& out, uint32_t channels)
{
    // Switches are on or off and cannot be blended, so the whole interval takes those of the first
    // key.
    std::copy_n(first.Switches(), Block::kSwitchCount, out.Switches());
    for (uint32_t channel = 0; channel < channels; ++channel)
        out.m_Colors[channel].Lerp(first.m_Colors[channel], second.m_Colors[channel], t);
    // t is not clamped: 0 gives the first key, 1 the second, and values outside extrapolate. From
    // 2 to 6 at t = 0.25 the result is 2 + 0.25 * 4 = 3.
    out.m_Scalar = first.m_Scalar + t * (second.m_Scalar - first.m_Scalar);
}
} // namespace

bool V_EnableDataBlock::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_Enabled);
}

// Versions 0 and 1 are both accepted and read alike, whereas the detach block takes version 1
// alone.
bool V_EnableDataBlock::ReadFromFile(V_File& file)
{
    uint32_t version = 0;
    return ReadVersionUpTo(file, 0, kKeyFrameVersion, version) && V_ReadU8(file, m_Enabled);
}

bool V_DetachDataBlock::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_Detached);
}

bool V_DetachDataBlock::ReadFromFile(V_File& file)
{
    return V_ReadExpectedU32(file, kKeyFrameVersion) && V_ReadU8(file, m_Detached);
}

// Colours and scalar of this block stay as they are; the CopyChangeFlags functions count on that.
void V_ColorDataBlock::CopySwitches(const V_ColorDataBlock& source)
{
    std::copy_n(source.Switches(), kSwitchCount, Switches());
}

void V_ColorDataBlock::Lerp(const V_ColorDataBlock& first, const V_ColorDataBlock& second, float t,
                            V_ColorDataBlock& out)
{
    LerpColorBlock(first, second, t, out, V_COLOR_DATA_CHANNEL_TOTAL);
}

bool V_ColorDataBlock::WriteToFile(V_File& file) const
{
    return WriteColorBlock(file, *this, V_COLOR_DATA_CHANNEL_TOTAL);
}

bool V_ColorDataBlock::ReadFromFile(V_File& file)
{
    return ReadColorBlock(file, *this, V_COLOR_DATA_CHANNEL_TOTAL);
}

void V_EffectDataBlock::CopySwitches(const V_EffectDataBlock& source)
{
    std::copy_n(source.Switches(), kSwitchCount, Switches());
}

void V_EffectDataBlock::Lerp(const V_EffectDataBlock& first, const V_EffectDataBlock& second, float t,
                             V_EffectDataBlock& out)
{
    LerpColorBlock(first, second, t, out, V_EFFECT_DATA_CHANNEL_TOTAL);
}

bool V_EffectDataBlock::WriteToFile(V_File& file) const
{
    return WriteColorBlock(file, *this, V_EFFECT_DATA_CHANNEL_TOTAL);
}

bool V_EffectDataBlock::ReadFromFile(V_File& file)
{
    return ReadColorBlock(file, *this, V_EFFECT_DATA_CHANNEL_TOTAL);
}

// Copies which parts a key frame changes, not what they change to: the enable and detach blocks,
// the colours and the scalar of the target are untouched. The switches inside the colour block
// count as change flags and go along.
void V_MeshKeyFrameData::CopyChangeFlags(const V_MeshKeyFrameData& source, V_MeshKeyFrameData& target)
{
    target.m_EnableChanged = source.m_EnableChanged;
    target.m_DetachChanged = source.m_DetachChanged;
    target.m_DataChanged = source.m_DataChanged;
    target.m_ColorData.CopySwitches(source.m_ColorData);
}

// The detach flag and block come last because version 1 records end before them. Moving them up
// beside the other flags would break the reading of version 1.
bool V_MeshKeyFrameData::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameMeshVersion) && V_WriteU8(file, m_EnableChanged) && V_WriteU8(file, m_DataChanged) &&
           m_Enable.WriteToFile(file) && m_ColorData.WriteToFile(file) && V_WriteU8(file, m_DetachChanged) &&
           m_Detach.WriteToFile(file);
}

bool V_MeshKeyFrameData::ReadFromFile(V_File& file)
{
    uint32_t version = 0;
    if (!ReadVersionUpTo(file, 1, kKeyFrameMeshVersion, version) || !V_ReadU8(file, m_EnableChanged) ||
        !V_ReadU8(file, m_DataChanged) || !m_Enable.ReadFromFile(file) || !m_ColorData.ReadFromFile(file))
        return false;
    // Version 1 succeeds here without touching the detach flag and block, which keep what they
    // held before the call. A caller that wants defaults must read into a fresh object.
    return version < 2 || (V_ReadU8(file, m_DetachChanged) && m_Detach.ReadFromFile(file));
}

void V_ModelKeyFrameData::CopyChangeFlags(const V_ModelKeyFrameData& source, V_ModelKeyFrameData& target)
{
    target.m_EnableChanged = source.m_EnableChanged;
    target.m_DetachChanged = source.m_DetachChanged;
    target.m_DataChanged = source.m_DataChanged;
    target.m_ColorData.CopySwitches(source.m_ColorData);
}

// The three flags stand together ahead of the blocks, with detach second. The mesh record orders
// them differently, so the two layouts are not interchangeable.
bool V_ModelKeyFrameData::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_EnableChanged) && V_WriteU8(file, m_DetachChanged) &&
           V_WriteU8(file, m_DataChanged) && m_Enable.WriteToFile(file) && m_Detach.WriteToFile(file) &&
           m_ColorData.WriteToFile(file);
}

bool V_ModelKeyFrameData::ReadFromFile(V_File& file)
{
    return V_ReadExpectedU32(file, kKeyFrameVersion) && V_ReadU8(file, m_EnableChanged) && V_ReadU8(file, m_DetachChanged) &&
           V_ReadU8(file, m_DataChanged) && m_Enable.ReadFromFile(file) && m_Detach.ReadFromFile(file) &&
           m_ColorData.ReadFromFile(file);
}

// Same split as for the mesh and the model, with the effect block's switches in place of the
// colour block's.
void V_EffectKeyFrameData::CopyChangeFlags(const V_EffectKeyFrameData& source, V_EffectKeyFrameData& target)
{
    target.m_EnableChanged = source.m_EnableChanged;
    target.m_DetachChanged = source.m_DetachChanged;
    target.m_DataChanged = source.m_DataChanged;
    target.m_EffectData.CopySwitches(source.m_EffectData);
}

bool V_EffectKeyFrameData::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_EnableChanged) && V_WriteU8(file, m_DetachChanged) &&
           V_WriteU8(file, m_DataChanged) && m_Enable.WriteToFile(file) && m_Detach.WriteToFile(file) &&
           m_EffectData.WriteToFile(file);
}

bool V_EffectKeyFrameData::ReadFromFile(V_File& file)
{
    return V_ReadExpectedU32(file, kKeyFrameVersion) && V_ReadU8(file, m_EnableChanged) && V_ReadU8(file, m_DetachChanged) &&
           V_ReadU8(file, m_DataChanged) && m_Enable.ReadFromFile(file) && m_Detach.ReadFromFile(file) &&
           m_EffectData.ReadFromFile(file);
}

// Cloth key frames carry no detach part, in memory or in the file.
void V_ClothKeyFrameData::CopyChangeFlags(const V_ClothKeyFrameData& source, V_ClothKeyFrameData& target)
{
    target.m_EnableChanged = source.m_EnableChanged;
    target.m_DataChanged = source.m_DataChanged;
    target.m_ColorData.CopySwitches(source.m_ColorData);
}

bool V_ClothKeyFrameData::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_EnableChanged) && V_WriteU8(file, m_DataChanged) &&
           m_Enable.WriteToFile(file) && m_ColorData.WriteToFile(file);
}

bool V_ClothKeyFrameData::ReadFromFile(V_File& file)
{
    return V_ReadExpectedU32(file, kKeyFrameVersion) && V_ReadU8(file, m_EnableChanged) && V_ReadU8(file, m_DataChanged) &&
           m_Enable.ReadFromFile(file) && m_ColorData.ReadFromFile(file);
}

// Enabling is all a decal key frame can change, so one flag covers it.
void V_DecalKeyFrameData::CopyChangeFlags(const V_DecalKeyFrameData& source, V_DecalKeyFrameData& target)
{
    target.m_EnableChanged = source.m_EnableChanged;
}

bool V_DecalKeyFrameData::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU8(file, m_EnableChanged) && m_Enable.WriteToFile(file);
}

bool V_DecalKeyFrameData::ReadFromFile(V_File& file)
{
    return V_ReadExpectedU32(file, kKeyFrameVersion) && V_ReadU8(file, m_EnableChanged) && m_Enable.ReadFromFile(file);
}

// Two versions in a row are intended: the reader takes them as separate fields and checks each by
// its own rule.
bool V_SetResourceDataBlock::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU32(file, kKeyFrameVersion) && V_WriteU32(file, m_ResourceIndex) &&
           V_WriteU8(file, m_IsRecursive);
}

bool V_SetResourceDataBlock::ReadFromFile(V_File& file)
{
    uint32_t version = 0;
    // The first version must be 1, while the second may be 0 or 1; the fields after them are the
    // same either way.
    return V_ReadExpectedU32(file, kKeyFrameVersion) && ReadVersionUpTo(file, 0, kKeyFrameVersion, version) &&
           V_ReadU32(file, m_ResourceIndex) && V_ReadU8(file, m_IsRecursive);
}

// Allocated here once and never resized, so the other methods can take V_SAMPLER_STAGE_TOTAL
// entries in each array for granted.
V_SetTextureDataBlock::V_SetTextureDataBlock()
{
    m_pIsStageUsed = V_NewArray<uint8_t>(V_SAMPLER_STAGE_TOTAL, V_THIS_FILE, __LINE__);
    m_pResourceIndex = V_NewArray<uint32_t>(V_SAMPLER_STAGE_TOTAL, V_THIS_FILE, __LINE__);
    m_pIsRecursive = V_NewArray<uint8_t>(V_SAMPLER_STAGE_TOTAL, V_THIS_FILE, __LINE__);
    Clear();
}

// Delegates to the default constructor first, because the assignment copies into existing arrays
// and allocates none.
V_SetTextureDataBlock::V_SetTextureDataBlock(const V_SetTextureDataBlock& other) : V_SetTextureDataBlock()
{
    *this = other;
}

V_SetTextureDataBlock& V_SetTextureDataBlock::operator=(const V_SetTextureDataBlock& other)
{
    // Besides saving work, this keeps std::copy_n from being given the same range as source and
    // target.
    if (&other != this)
    {
        std::copy_n(other.m_pIsStageUsed, V_SAMPLER_STAGE_TOTAL, m_pIsStageUsed);
        std::copy_n(other.m_pResourceIndex, V_SAMPLER_STAGE_TOTAL, m_pResourceIndex);
        std::copy_n(other.m_pIsRecursive, V_SAMPLER_STAGE_TOTAL, m_pIsRecursive);
    }
    return *this;
}

V_SetTextureDataBlock::~V_SetTextureDataBlock()
{
    V_ASSERT(m_pIsStageUsed);
    V_ASSERT(m_pResourceIndex);
    V_ASSERT(m_pIsRecursive);
    V_FreeArray(m_pIsStageUsed);
    V_FreeArray(m_pResourceIndex);
    V_FreeArray(m_pIsRecursive);
}

void V_SetTextureDataBlock::Clear()
{
    V_ASSERT(m_pIsStageUsed);
    V_ASSERT(m_pResourceIndex);
    V_ASSERT(m_pIsRecursive);
    std::fill_n(m_pIsStageUsed, V_SAMPLER_STAGE_TOTAL, uint8_t{0});
    // V_MAX_ULONG means no resource; GetResourceIndex returns it for a stage out of range as well.
    std::fill_n(m_pResourceIndex, V_SAMPLER_STAGE_TOTAL, V_MAX_ULONG);
    std::fill_n(m_pIsRecursive, V_SAMPLER_STAGE_TOTAL, uint8_t{0});
}

// A stage out of range asserts, then reads as unused. The other accessors follow the same pattern:
// getters return the cleared value and setters do nothing.
bool V_SetTextureDataBlock::IsStageUsed(uint32_t stage) const
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    return stage < V_SAMPLER_STAGE_TOTAL && m_pIsStageUsed[stage] != 0;
}

void V_SetTextureDataBlock::SetStageUsed(uint32_t stage, bool used)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage < V_SAMPLER_STAGE_TOTAL)
        m_pIsStageUsed[stage] = used ? 1 : 0;
}

uint32_t V_SetTextureDataBlock::GetResourceIndex(uint32_t stage) const
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    return stage < V_SAMPLER_STAGE_TOTAL ? m_pResourceIndex[stage] : V_MAX_ULONG;
}

// Leaves the used flag alone; the caller marks the stage with SetStageUsed separately.
void V_SetTextureDataBlock::SetResourceIndex(uint32_t stage, uint32_t index)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage < V_SAMPLER_STAGE_TOTAL)
        m_pResourceIndex[stage] = index;
}

bool V_SetTextureDataBlock::IsRecursive(uint32_t stage) const
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    return stage < V_SAMPLER_STAGE_TOTAL && m_pIsRecursive[stage] != 0;
}

void V_SetTextureDataBlock::SetRecursive(uint32_t stage, bool recursive)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage < V_SAMPLER_STAGE_TOTAL)
        m_pIsRecursive[stage] = recursive ? 1 : 0;
}

// After two versions and the stage count, each array is written whole, one after the other, not
// stage by stage.
bool V_SetTextureDataBlock::WriteToFile(V_File& file) const
{
    return V_WriteU32(file, kKeyFrameVersion) && V_WriteU32(file, kKeyFrameVersion) && V_WriteU32(file, V_SAMPLER_STAGE_TOTAL) &&
           WriteBytes(file, m_pIsStageUsed, V_SAMPLER_STAGE_TOTAL) &&
           V_ModelFile::WriteU32s(file, m_pResourceIndex, V_SAMPLER_STAGE_TOTAL) &&
           WriteBytes(file, m_pIsRecursive, V_SAMPLER_STAGE_TOTAL);
}

bool V_SetTextureDataBlock::ReadFromFile(V_File& file)
{
    // A record with fewer stages than the block leaves the rest cleared: with a count of 8, stages
    // 8 to 15 stay unused.
    Clear();
    uint32_t count = 0;
    // The count is checked against the bytes present: the entries beyond 16 are read only to be dropped.
    if (!V_ReadExpectedU32(file, kKeyFrameVersion) || !V_ReadExpectedU32(file, kKeyFrameVersion) || !V_ReadCount(file, 6, count))
        return false;
    const uint32_t kept = std::min(count, V_SAMPLER_STAGE_TOTAL);
    // Widened to 64 bits so that the multiplication by 4 below cannot wrap.
    const int64_t dropped = static_cast<int64_t>(count - kept);
    // The surplus is skipped after each array, as the next one starts only behind it. A count of
    // 20 keeps 16 and drops 4, so the skips are 4, 16 and 4 bytes, and the file ends up just past
    // the record.
    return ReadBytes(file, m_pIsStageUsed, kept) && (dropped == 0 || file.Skip(dropped)) &&
           V_ModelFile::ReadU32s(file, m_pResourceIndex, kept) && (dropped == 0 || file.Skip(dropped * 4)) &&
           ReadBytes(file, m_pIsRecursive, kept) && (dropped == 0 || file.Skip(dropped));
}
