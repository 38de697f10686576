/*
 * Keeps the frames of a texture animation in two parallel arrays, the texture identifiers and the
 * handles loaded for them, under one frame count. AllocateFrames sizes both and marks the slots
 * empty, after which SetTextureID fills them one at a time. ReleaseBuffer gives back each held
 * texture before freeing the arrays, so the count must still match them when it runs.
 */
#include "V_Effects/data/V_TextureAnimationData.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <utility>

namespace
{
} // namespace

V_TextureAnimationData::~V_TextureAnimationData()
{
    V_TextureAnimationData::ReleaseBuffer();
}

// What a loaded definition holds is let go first, so a reset never strands a reference.
void V_TextureAnimationData::Reset()
{
    ReleaseBuffer();
    V_Resource::Reset();
    ResetFields();
}

// Only overwrites the fields and releases nothing, so arrays still held must be let go first.
void V_TextureAnimationData::ResetFields()
{
    m_pTextureIDs = nullptr;
    m_phTextures = nullptr;
    m_FrameCount = 0;
    m_FrameTime = 20;
    m_PlayMode = V_TEXTURE_ANIMATION_LOOP;
}

void V_TextureAnimationData::ReleaseBuffer()
{
    if (m_phTextures)
    {
        for (uint32_t i = 0; i < m_FrameCount; ++i)
        {
            if (m_phTextures[i])
                V_TextureManager::ReleaseTexture(m_phTextures[i]);
        }
    }
    V_FreeArray(m_phTextures);
    V_FreeArray(m_pTextureIDs);
}

bool V_TextureAnimationData::AllocateFrames(uint32_t count)
{
    // A count of zero leaves what is held untouched; a caller that wants no frames must release
    // them itself, as CopyFrom does.
    if (count == 0)
        return true;
    // Arrays held before would otherwise be lost with their texture references.
    ReleaseBuffer();
    m_pTextureIDs = V_NewArray<int32_t>(count, V_THIS_FILE, __LINE__);
    m_phTextures = V_NewArray<HVTEXTURE>(count, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_phTextures);
    m_FrameCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        m_pTextureIDs[i] = -1;
        m_phTextures[i] = nullptr;
    }
    return true;
}

void V_TextureAnimationData::SetTextureID(uint32_t index, int32_t textureID)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_phTextures);
    if (!m_pTextureIDs || !m_phTextures || index >= m_FrameCount)
        return;
    // The handle is about to be overwritten, so its reference has to be given back now.
    if (m_phTextures[index])
        V_TextureManager::ReleaseTexture(m_phTextures[index]);
    m_phTextures[index] = textureID != -1 ? V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID)) : nullptr;
    m_pTextureIDs[index] = textureID;
}

HVTEXTURE V_TextureAnimationData::GetTexture(uint32_t index) const
{
    V_ASSERT(m_phTextures);
    return m_phTextures && index < m_FrameCount ? m_phTextures[index] : nullptr;
}

int32_t V_TextureAnimationData::GetTextureID(uint32_t index) const
{
    V_ASSERT(m_pTextureIDs);
    return m_pTextureIDs && index < m_FrameCount ? m_pTextureIDs[index] : -1;
}

void V_TextureAnimationData::SwapFrames(uint32_t first, uint32_t second)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_phTextures);
    if (!m_pTextureIDs || !m_phTextures || first >= m_FrameCount || second >= m_FrameCount)
        return;
    // Identifier and handle move together to stay paired; the references only change places, so
    // nothing is loaded or released.
    std::swap(m_pTextureIDs[first], m_pTextureIDs[second]);
    std::swap(m_phTextures[first], m_phTextures[second]);
}

void V_TextureAnimationData::CopyFrom(const V_TextureAnimationData& source)
{
    if (&source == this)
        return;
    ReleaseBuffer();
    // AllocateFrames returns early for an empty source and would otherwise leave the old count
    // standing.
    m_FrameCount = 0;
    AllocateFrames(source.m_FrameCount);
    m_FrameTime = source.m_FrameTime;
    m_PlayMode = source.m_PlayMode;
    // Each texture is loaded again through its identifier, so the copy holds references of its
    // own.
    for (uint32_t i = 0; source.m_pTextureIDs && i < source.m_FrameCount; ++i)
        SetTextureID(i, source.m_pTextureIDs[i]);
}

bool V_TextureAnimationData::operator==(const V_TextureAnimationData& other) const
{
    if (m_FrameCount != other.m_FrameCount || m_FrameTime != other.m_FrameTime || m_PlayMode != other.m_PlayMode ||
        (m_pTextureIDs == nullptr) != (other.m_pTextureIDs == nullptr))
        return false;
    for (uint32_t i = 0; m_pTextureIDs && i < m_FrameCount; ++i)
    {
        if (m_pTextureIDs[i] != other.m_pTextureIDs[i])
            return false;
    }
    return true;
}

uint32_t V_TextureAnimationData::GetMemorySize() const
{
    // Entries count as four bytes in both arrays: five frames give 32 + 20 + 20 = 72.
    return 32 + (m_pTextureIDs ? 4 * m_FrameCount : 0) + (m_phTextures ? 4 * m_FrameCount : 0);
}
