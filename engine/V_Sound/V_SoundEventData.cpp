/*
 * Holds the list of sounds and the play settings of a sound event in memory. The list is one
 * exactly sized array owned by the object, and AddSound and RemoveSound replace it with a new one
 * at each change. Pointers from GetSound and FindSound point into that array and are dead after
 * the next change. FreeSounds leaves m_SoundTotal alone, so code that frees the array must set the
 * count itself or, like GetSound, test the array pointer too.
 */
#include "V_Sound/V_SoundEventData.h"

#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
}

// The members start from their defaults, so the assignment finds a null array and has no old
// sounds to free.
V_SoundEventData::V_SoundEventData(const V_SoundEventData& other) : V_Resource()
{
    *this = other;
}

// Gives this object its own copy of the array. The V_Resource part is not assigned, so the target
// keeps its own resource state.
V_SoundEventData& V_SoundEventData::operator=(const V_SoundEventData& other)
{
    // Without this test a self-assignment would free the very array it is about to copy.
    if (&other == this)
        return *this;
    FreeSounds();
    m_SoundTotal = other.m_SoundTotal;
    if (other.m_pSoundArray && m_SoundTotal != 0)
    {
        m_pSoundArray = V_NewArray<V_SoundEventSound>(m_SoundTotal, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_SoundTotal; ++i)
            m_pSoundArray[i] = other.m_pSoundArray[i];
    }
    m_Loop = other.m_Loop;
    m_Repeat = other.m_Repeat;
    m_Priority = other.m_Priority;
    m_ChanceToPlay = other.m_ChanceToPlay;
    m_MinVolume = other.m_MinVolume;
    m_MaxVolume = other.m_MaxVolume;
    m_MinPitch = other.m_MinPitch;
    m_MaxPitch = other.m_MaxPitch;
    m_MinDelay = other.m_MinDelay;
    m_MaxDelay = other.m_MaxDelay;
    m_MaxSimultaneous = other.m_MaxSimultaneous;
    return *this;
}

V_SoundEventData::~V_SoundEventData()
{
    FreeSounds();
}

void V_SoundEventData::FreeSounds()
{
    V_DeleteArray(m_pSoundArray);
    m_pSoundArray = nullptr;
}

void V_SoundEventData::ResetSettings()
{
    m_Loop = false;
    m_Repeat = false;
    m_Priority = 50;
    m_ChanceToPlay = 1.0f;
    m_MinVolume = m_MaxVolume = 1.0f;
    m_MinPitch = m_MaxPitch = 1.0f;
    m_MinDelay = m_MaxDelay = 0.0f;
    m_MaxSimultaneous = 0;
}

void V_SoundEventData::Reset()
{
    V_Resource::Reset();
    // The entries are left to ReleaseBuffer, as the resource manager pairs the two.
    m_SoundTotal = 0;
    // Only drops the pointer, so ReleaseBuffer has to run before Reset; afterwards the array can
    // no longer be reached from here.
    m_pSoundArray = nullptr;
    ResetSettings();
}

void V_SoundEventData::ReleaseBuffer()
{
    FreeSounds();
}

const V_SoundEventSound* V_SoundEventData::GetSound(uint32_t index) const
{
    V_ASSERT(m_pSoundArray);
    V_ASSERT(index < m_SoundTotal);
    if (!m_pSoundArray || index >= m_SoundTotal)
        return nullptr;
    return &m_pSoundArray[index];
}

const V_SoundEventSound* V_SoundEventData::FindSound(const V_SoundEventSound& sound) const
{
    for (uint32_t i = 0; m_pSoundArray && i < m_SoundTotal; ++i)
        if (m_pSoundArray[i] == sound)
            return &m_pSoundArray[i];
    return nullptr;
}

void V_SoundEventData::AddSound(const V_SoundEventSound& sound)
{
    V_SoundEventSound* pNewSoundArray = V_NewArray<V_SoundEventSound>(m_SoundTotal + 1, V_THIS_FILE, __LINE__);
    V_ASSERT(pNewSoundArray);
    for (uint32_t i = 0; m_pSoundArray && i < m_SoundTotal; ++i)
        pNewSoundArray[i] = m_pSoundArray[i];
    // Copied before the old array is freed, because the argument may refer to an element of that
    // array.
    pNewSoundArray[m_SoundTotal] = sound;
    FreeSounds();
    m_pSoundArray = pNewSoundArray;
    ++m_SoundTotal;
}

void V_SoundEventData::RemoveSound(const V_SoundEventSound& sound)
{
    V_ASSERT(m_pSoundArray);
    const V_SoundEventSound* pFound = FindSound(sound);
    if (!pFound)
        return;
    // The distance from the start of the array is the index to leave out. Removing index 1 of
    // three sounds copies 0 to 0 and 2 to 1, as k advances only on a copy.
    const uint32_t removed = static_cast<uint32_t>(pFound - m_pSoundArray);
    // Stays null when the last sound goes, so an empty list has no array.
    V_SoundEventSound* pNewSoundArray = nullptr;
    if (m_SoundTotal > 1)
    {
        pNewSoundArray = V_NewArray<V_SoundEventSound>(m_SoundTotal - 1, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0, k = 0; i < m_SoundTotal; ++i)
            if (i != removed)
                pNewSoundArray[k++] = m_pSoundArray[i];
    }
    FreeSounds();
    m_pSoundArray = pNewSoundArray;
    --m_SoundTotal;
}

// Stops at the first sound that fails; those prepared before it are not undone. An empty list
// counts as success.
bool V_SoundEventData::PrepareSounds() const
{
    for (uint32_t i = 0; i < m_SoundTotal; ++i)
    {
        const V_SoundEventSound* pNode = GetSound(i);
        V_ASSERT(pNode != NULL);
        if (!pNode)
            return false;
        const V_ArkHandle hArchive = V_SoundEventManager::GetArchive(pNode->m_ArchiveIndex);
        V_ASSERT(hArchive != V_INVALID_HANDLE);
        if (hArchive == V_INVALID_HANDLE ||
            !V_SoundEffectManager::PrepareFile(static_cast<uint32_t>(pNode->m_Entry), hArchive))
            return false;
    }
    return true;
}
