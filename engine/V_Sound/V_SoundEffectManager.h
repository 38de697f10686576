#pragma once
// The pool of sound effects, one per process: starts effects from its file cache, limits how many plays of one
// sound event run at once, and once per frame moves positional effects through the host's position callback, which
// turns an effect's position into volume, pan and fade; an effect that becomes inaudible gives up its sound and
// gets one again, at its play time, when it is heard. Its own lock guards effects, counters and cache; effect calls
// take it and then the sound manager's lock, finish callbacks the two the other way round, both on the main thread.

#include "V_Sound/V_FileCache.h"
#include "V_Sound/V_SoundEffect.h"

#include <cstdint>

class V_CriticalSection;

// In: the effective position, the base volume, the properties' pan and a fade of 0. Out: the position, a volume
// 0..1, a pan -1..1 and the fade in seconds for the change.
using V_SoundEffectPositionCallback = void (*)(V_SoundEffect* pEffect, void* pUserData, V_Vector& position,
                                               float& volume, float& pan, float& fade);

constexpr uint32_t V_SOUND_EFFECT_VOLUME_GROUP = 2;

class V_SoundEffectManager
{
public:
    static bool Init(uint32_t numSoundEffects, uint32_t numSimultaneousIDs, uint32_t cacheSize,
                     V_SoundEffectPositionCallback callback, void* pUserData);
    static void Shutdown();
    static bool IsInitialized();

    // The effect's handle, 0 when it could not start. simultaneousID -1 and maxSimultaneous 0 mean no limit.
    static uint32_t PlayEffect(const V_SoundProperties& properties, uint32_t entry, V_ArkHandle hArchive,
                               uint32_t maxSimultaneous, int32_t simultaneousID, float fadeIn, bool positional,
                               uintptr_t ownerValue);
    // A disk file (no archive) or a file by path in an archive.
    static uint32_t PlayEffect(const V_SoundProperties& properties, const char16_t* path, V_ArkHandle hArchive,
                               uint32_t maxSimultaneous, int32_t simultaneousID, float fadeIn, bool positional,
                               uintptr_t ownerValue);
    // Registers the file and loads it once, so it is in the cache before it is needed.
    static bool PrepareFile(uint32_t entry, V_ArkHandle hArchive);

    static void StopEffect(uint32_t handle, float fade);
    static void StopAllEffects(float fade);
    static void PauseEffect(uint32_t handle, float fade);
    static void ResumeEffect(uint32_t handle, float fade);
    static void PauseAllEffects(float fade);
    static void ResumeAllEffects(float fade);
    static void SetEffectVolume(uint32_t handle, float volume, bool setBaseVolume, float fade);
    static void SetEffectPan(uint32_t handle, float pan);
    static void SetEffectPitch(uint32_t handle, float pitch);
    static void SetEffectPosition(uint32_t handle, const V_Vector& position);
    // The effective position of a live effect (false when there is none).
    static bool GetEffectPosition(uint32_t handle, V_Vector& position);

    // FindEffect does not take the lock (for use inside locked operations); FindEffectLocked does.
    static V_SoundEffect* FindEffect(uint32_t handle);
    static V_SoundEffect* FindEffectLocked(uint32_t handle);
    static bool IsEffectActive(uint32_t handle);
    static bool IsAnyEffectActive();

    // The effects' volume group.
    static bool IsEffectsMuted();
    static float GetEffectsVolume();
    static void SetEffectsVolume(float volume);
    static void SetEffectsMuted(bool mute);

    static void Update();

    static V_CriticalSection& GetLock();
    static V_FileCache& GetCache();
    static uint8_t GetSimultaneousCount(int32_t simultaneousID);

private:
    template <typename Register>
    static uint32_t Play(const V_SoundProperties& properties, Register registerFile, uint32_t maxSimultaneous,
                         int32_t simultaneousID, float fadeIn, bool positional, uintptr_t ownerValue);
    static V_SoundEffect* Allocate(uint32_t priority);
    static uint32_t Start(V_SoundEffect* pEffect);
    // The file behind a cache handle, for messages: its path, or its archive entry's name.
    static V_String NameOf(V_FileCacheHandle hFile);
    static bool IsBlocked(const V_SoundEffect* pEffect);
    static bool WorkOutDuration(V_SoundEffect* pEffect);
    static bool CallPositionCallback(V_SoundEffect* pEffect, float& fade);
    static void Stop(V_SoundEffect* pEffect, float fade);
    static void ResetEffect(V_SoundEffect* pEffect);
    static void Free(V_SoundEffect* pEffect);
    static void ReleaseCounter(V_SoundEffect* pEffect);
    static void OnSoundFinished(uint32_t hSound, void* pData);
};
