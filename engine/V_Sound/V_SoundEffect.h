#pragma once
// One logical sound started by the game side: a file in the effect manager's cache, the properties of the sound,
// a handle of its own and, while audible, a sound of the sound manager. An effect whose position makes it inaudible
// gives up its sound and keeps its play time running, and starts a sound again at that time when it is heard.

#include "V_Sound/V_FileCache.h"
#include "V_Sound/V_SoundProperties.h"

#include <cstdint>

enum V_SoundEffectState : uint32_t
{
    V_SOUND_EFFECT_STATE_FREE = 0,
    V_SOUND_EFFECT_STATE_PLAYING = 1,
    V_SOUND_EFFECT_STATE_STOPPING = 2,
    V_SOUND_EFFECT_STATE_STOPPED = 3,
    V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE = 4,
    V_SOUND_EFFECT_STATE_INAUDIBLE = 5,
    V_SOUND_EFFECT_STATE_WAITING = 6,
};

class V_SoundEffect
{
public:
    V_SoundEffect() = default;

    // Every field back to its initial value (the caller has unlocked the file and given up the sound).
    void Clear();
    // Its properties' position, or for an effect along a path the point of the path nearest to the listener.
    V_Vector GetEffectivePosition() const;

    uint32_t GetHandle() const { return m_Handle; }
    uint32_t GetState() const { return m_State; }
    uint32_t GetSound() const { return m_hSound; }
    float GetPlayTime() const { return m_PlayTime; }
    float GetDuration() const { return m_Duration; }
    float GetBaseVolume() const { return m_BaseVolume; }
    bool IsPositional() const { return m_IsPositional; }
    int32_t GetSimultaneousID() const { return m_SimultaneousID; }
    uintptr_t GetOwnerValue() const { return m_OwnerValue; }
    const V_SoundProperties& GetProperties() const { return m_Properties; }

    uint32_t m_Handle = 0;
    uint32_t m_hSound = 0;
    V_FileCacheHandle m_hCacheFile = nullptr;
    bool m_LockedCache = false;
    bool m_IsPositional = false;
    uint32_t m_State = V_SOUND_EFFECT_STATE_FREE;
    float m_BaseVolume = 1.0f;
    float m_PlayTime = 0.0f;
    float m_Duration = 0.0f;
    uint32_t m_MaxSimultaneous = 0;
    int32_t m_SimultaneousID = -1;
    float m_FadeIn = 0.0f;
    uint32_t m_StartTick = 0;
    uint32_t m_InaudibleFadeStart = 0;
    uint32_t m_InaudibleFadeLength = 0;
    V_SoundProperties m_Properties;
    uintptr_t m_OwnerValue = 0;
};
