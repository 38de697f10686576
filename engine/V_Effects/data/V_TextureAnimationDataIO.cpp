// The "TANM" file of a texture animation definition: the engine header, frame count, frame time and play mode, then
// one texture resource ID per frame.

#include "V_Effects/data/V_TextureAnimationData.h"

#include "V_Effects/data/V_EffectFileIO.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
} // namespace

// Steps run from header check to count check to allocation to IDs to textures, so a refusal before
// AllocateFrames changes no field.
bool V_TextureAnimationData::ReadFromFile(V_File& file)
{
    V_FileHeader header;
    // The negated comparison also refuses a NaN version, which a plain test for less than 1.0
    // would let through.
    if (!header.ReadFromFile(file) || !header.IsType(V_TEXTURE_ANIMATION_DATA_TAG) || !(header.GetVersion() >= 1.0f))
        return false;
    uint32_t count = 0;
    uint32_t frameTime = 0;
    uint32_t playMode = 0;
    uint64_t remaining = 0;
    // The product is taken in 64 bits: a count of 0x40000000 needs 4294967296 bytes, which 32 bits
    // would wrap to 0 and so pass the check.
    if (!V_ReadU32(file, count) || !V_ReadU32(file, frameTime) || !V_ReadU32(file, playMode) ||
        !V_GetRemainingBytes(file, remaining) || uint64_t{4} * count > remaining)
        return false;
    AllocateFrames(count);
    m_FrameTime = frameTime;
    m_PlayMode = playMode;
    if (count == 0)
        return true;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!V_ReadI32(file, m_pTextureIDs[i]))
        {
            // A list that breaks off part way ends with no frames, but the frame time and play
            // mode are already those of the file.
            ReleaseBuffer();
            m_FrameCount = 0;
            return false;
        }
    }
    // A second pass, so SetTextureID is not called for a list that turns out to be short.
    for (uint32_t i = 0; i < count; ++i)
        SetTextureID(i, m_pTextureIDs[i]);
    return true;
}

bool V_TextureAnimationData::WriteToFile(V_File& file) const
{
    V_FileHeader header;
    header.Set(V_TEXTURE_ANIMATION_DATA_TAG, V_TEXTURE_ANIMATION_DATA_VERSION);
    // Without an ID array the count is written as 0, so the stored count matches the IDs that
    // follow it.
    const uint32_t count = m_pTextureIDs ? m_FrameCount : 0;
    if (!header.WriteToFile(file) || !V_WriteU32(file, count) || !V_WriteU32(file, m_FrameTime) ||
        !V_WriteU32(file, m_PlayMode))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!V_WriteI32(file, m_pTextureIDs[i]))
            return false;
    }
    return true;
}

bool V_TextureAnimationData::LoadFromFile(const V_String& fileName)
{
    return V_ReadEffectFile(fileName, [this](V_File& file) { return ReadFromFile(file); });
}

bool V_TextureAnimationData::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    if (!pArchive)
    {
        V_Assert::RaiseAndBreak(u"hTextureAnimationDataArchive", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!V_ReadEffectArchiveEntry(resourceID, pArchive, [this](V_File& file) { return ReadFromFile(file); }))
        return false;
    // Set only after a successful read; a failed load keeps the earlier resource ID.
    m_ResourceID = resourceID;
    return true;
}

bool V_TextureAnimationData::SaveToFile(const V_String& fileName)
{
    return V_WriteEffectFile(fileName, [this](V_File& file) { return WriteToFile(file); });
}
