/*
 * Runs one sound event from its start to its end. Bind attaches the data, PlayNext rolls the
 * chance, has PickSound choose a sound and starts an effect, and Update watches that effect and,
 * for repeating data, times the next play. The methods share m_hEffect, which tells whether a
 * sound is out, and m_RepeatStart, where zero means that no delay has been drawn yet. Without
 * bound data PlayNext and Update return false.
 */
#include "V_Sound/V_SoundEvent.h"

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Timer.h"
#include "win32/Win32Time.h"

#include <vector>

// Forgets the effect handle without stopping the effect, so a sound still playing goes on by
// itself.
void V_SoundEvent::Reset()
{
    if (m_hData)
        V_SoundEventDataManager::ReleaseData(m_hData);
    m_hData = nullptr;
    m_pSoundEventData = nullptr;
    m_Handle = 0;
    m_hEffect = 0;
    m_CurrentEntry = -1;
    m_CurrentArchiveIndex = -1;
    m_EventID = -1;
    m_IsPositional = false;
    m_IsStopped = false;
    m_RepeatStart = 0;
    m_RepeatDelay = 0;
    m_FadeIn = 0.0f;
    m_VolumeOverride = -1.0f;
    m_PitchOverride = -1.0f;
    m_ChanceOverride = -1.0f;
    m_Properties = V_SoundProperties();
    m_pFilterCallback = nullptr;
    m_FilterData = 0;
    m_OwnerValue = 0;
}

bool V_SoundEvent::Bind(V_SoundEventDataHandle hData)
{
    // Resetting first releases the reference of an earlier use, which overwriting m_hData would
    // lose. On failure the event holds nothing and the caller still owns hData.
    Reset();
    V_SoundEventData* pData = V_SoundEventDataManager::GetData(hData);
    if (!pData)
        return false;
    m_hData = hData;
    m_pSoundEventData = pData;
    return true;
}

// A negative override means none, so 0.0f is a real override and wins over the range.
float V_SoundEvent::Draw(float override, float minimum, float maximum) const
{
    if (override >= 0.0f)
        return override;
    if (minimum == maximum)
        return minimum;
    return V_Sound::RandomFloat(minimum, maximum);
}

int32_t V_SoundEvent::PickSound()
{
    const V_SoundEventData& data = *m_pSoundEventData;
    const uint32_t total = data.GetSoundTotal();
    std::vector<bool> refused(total, false);
    for (uint32_t left = total; left > 0; --left)
    {
        float weights = 0.0f;
        for (uint32_t i = 0; i < total; ++i)
        {
            const V_SoundEventSound* pSound = data.GetSound(i);
            V_ASSERT(pSound);
            if (pSound && !refused[i])
                weights += pSound->m_Weight;
        }
        // A sum of zero gives a draw of 0, so when all weights are zero the first remaining sound
        // is taken.
        const float r = V_Sound::RandomFloat(0.0f, weights > 0.0f ? weights : 0.0f);
        float running = 0.0f;
        int32_t picked = -1;
        for (uint32_t i = 0; i < total; ++i)
        {
            const V_SoundEventSound* pSound = data.GetSound(i);
            if (!pSound || refused[i])
                continue;
            running += pSound->m_Weight;
            // The last candidate also takes what rounding leaves past the sum.
            picked = static_cast<int32_t>(i);
            if (r <= running)
                break;
        }
        if (picked < 0)
            return -1;
        const V_SoundEventSound* pSound = data.GetSound(static_cast<uint32_t>(picked));
        if (!m_pFilterCallback || m_pFilterCallback(this, pSound->m_Entry, pSound->m_ArchiveIndex, m_FilterData))
            return picked;
        refused[static_cast<uint32_t>(picked)] = true;
    }
    return -1;
}

bool V_SoundEvent::PlayNext()
{
    V_ASSERT(m_pSoundEventData);
    if (!m_pSoundEventData)
        return false;
    const V_SoundEventData& data = *m_pSoundEventData;
    const float chanceToPlay = m_ChanceOverride >= 0.0f ? m_ChanceOverride : data.m_ChanceToPlay;
    V_ASSERT((chanceToPlay >= 0.0f) && (chanceToPlay <= 1.0f));
    // With a chance of 0.25 a roll of 0.4 fails. A one-shot event then ends, while a repeating one
    // stays alive in silence: clearing m_RepeatStart makes the next Update draw a new delay.
    if (chanceToPlay < 1.0f && V_Sound::RandomFloat(0.0f, 1.0f) > chanceToPlay)
    {
        if (!data.m_Repeat)
            return false;
        m_RepeatStart = 0;
        return true;
    }
    if (data.GetSoundTotal() == 0)
        return false;
    const int32_t picked = PickSound();
    if (picked < 0)
        return false;
    const V_SoundEventSound& sound = *data.GetSound(static_cast<uint32_t>(picked));

    // Read from the shared data at every play, so a change there reaches the next repeat.
    m_Properties.m_Priority = data.m_Priority;
    m_Properties.m_Loop = data.m_Loop;
    const float minVolume = data.m_MinVolume;
    const float maxVolume = data.m_MaxVolume;
    const float minPitch = data.m_MinPitch;
    const float maxPitch = data.m_MaxPitch;
    if (m_VolumeOverride < 0.0f)
        V_ASSERT(minVolume <= maxVolume);
    if (m_PitchOverride < 0.0f)
        V_ASSERT(minPitch <= maxPitch);
    m_Properties.m_Volume = Draw(m_VolumeOverride, minVolume, maxVolume);
    m_Properties.m_Pitch = Draw(m_PitchOverride, minPitch, maxPitch);

    const V_ArkHandle hArchive = V_SoundEventManager::GetArchive(sound.m_ArchiveIndex);
    if (!hArchive || sound.m_Entry < 0)
        return false;
    const uint32_t hEffect =
        V_SoundEffectManager::PlayEffect(m_Properties, static_cast<uint32_t>(sound.m_Entry), hArchive,
                                         data.m_MaxSimultaneous, m_EventID, m_FadeIn, m_IsPositional, m_OwnerValue);
    if (hEffect == V_SOUND_INVALID_HANDLE)
        return false;
    // Recorded only after the effect has started. Each false return above also ends a repeating
    // event, because Update passes it on.
    m_hEffect = hEffect;
    m_CurrentEntry = sound.m_Entry;
    m_CurrentArchiveIndex = sound.m_ArchiveIndex;
    return true;
}

bool V_SoundEvent::Update()
{
    V_ASSERT(m_pSoundEventData);
    if (!m_pSoundEventData)
        return false;
    const bool repeats = m_pSoundEventData->m_Repeat;
    const bool effectLives = m_hEffect != V_SOUND_INVALID_HANDLE && V_SoundEffectManager::IsEffectActive(m_hEffect);
    if (m_hEffect != V_SOUND_INVALID_HANDLE && !effectLives)
    {
        if (!repeats)
            return false;
        m_CurrentEntry = -1;
        m_CurrentArchiveIndex = -1;
        m_hEffect = V_SOUND_INVALID_HANDLE;
        // Zero makes the code below draw a fresh delay, counted from the moment the end of the
        // sound was noticed.
        m_RepeatStart = 0;
    }
    if (!repeats || effectLives)
        return true;
    const uint32_t now = GetTickCount();
    if (m_RepeatStart == 0)
    {
        m_RepeatStart = now;
        const float delay = V_Sound::RandomFloat(m_pSoundEventData->m_MinDelay, m_pSoundEventData->m_MaxDelay);
        // Seconds become whole milliseconds, rounded to nearest: 0.0126 gives 12.6, then 13.1 with
        // the half added, and is stored as 13.
        m_RepeatDelay = static_cast<uint32_t>(delay * 1000.0f + 0.5f);
    }
    // Tested only once no effect is alive, so a stopped event lasts until its fading sound has
    // ended.
    if (m_IsStopped)
        return false;
    // The comparison includes equality, so even a delay of 0 waits until the tick count has moved
    // on.
    if (V_Timer::GetElapsedTicks(m_RepeatStart, now) <= m_RepeatDelay)
        return true;
    return PlayNext();
}

void V_SoundEvent::SetVolume(float volume, float fade)
{
    // Kept for later repeats as well; the fade applies only to the effect playing now.
    m_VolumeOverride = volume;
    if (m_hEffect != V_SOUND_INVALID_HANDLE)
        V_SoundEffectManager::SetEffectVolume(m_hEffect, volume, true, fade);
}

void V_SoundEvent::SetPitch(float pitch)
{
    m_PitchOverride = pitch;
    if (m_hEffect != V_SOUND_INVALID_HANDLE)
        V_SoundEffectManager::SetEffectPitch(m_hEffect, pitch);
}

void V_SoundEvent::SetPosition(const V_Vector& position)
{
    m_Properties.m_Position = position;
    if (m_hEffect != V_SOUND_INVALID_HANDLE)
        V_SoundEffectManager::SetEffectPosition(m_hEffect, position);
}

bool V_SoundEvent::GetEffectivePosition(V_Vector& position) const
{
    return m_hEffect != V_SOUND_INVALID_HANDLE && V_SoundEffectManager::GetEffectPosition(m_hEffect, position);
}
