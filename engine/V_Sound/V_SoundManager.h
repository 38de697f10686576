#pragma once
// The owner of the sound nodes, one per process: a fixed pool with one node per channel, each bound to its
// channel's type for the whole run. Starts sounds and hands out handles, steals nodes by priority when a type runs
// out, refills playing nodes from a periodic timer on the timer's own thread, finishes stopped nodes on the main
// thread once per frame (running their finish callbacks there, after its lock is let go, so a client's lock is
// always taken before this one), and keeps the volume groups. One lock guards all.

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundNode.h"
#include "V_Standard/files/V_File.h"
#include "win32/Win32MultimediaTimer.h"

#include <cstdint>

class V_CriticalSection;

class V_SoundManager
{
public:
    static bool Init(const V_SoundInitInfo& info);
    static void Shutdown();
    static bool IsInitialized();

    // Detects the file into properties (updated in place) and plays it; the sound's handle, 0 on failure.
    static uint32_t PlaySound(const uint8_t* pBuffer, uint32_t bufferSize, V_SoundProperties& properties,
                              V_SoundFinishCallback callback, void* pData, float fadeIn, float startTime);
    static uint32_t PlaySound(uint32_t entry, V_ArkHandle hArchive, V_SoundProperties& properties,
                              V_SoundFinishCallback callback, void* pData, float fadeIn, float startTime);

    // Main thread, every frame: finishes the stopped sounds.
    static void Update();
    // The refill timer's callback.
    static void OnTimer(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

    static void StopSound(uint32_t handle, float fade);
    static void PauseSound(uint32_t handle, float fade);
    static void ResumeSound(uint32_t handle, float fade);
    static void SetSoundVolume(uint32_t handle, float volume, float fade);
    static void SetSoundPitch(uint32_t handle, float pitch);
    static void SetSoundPan(uint32_t handle, float pan);
    static void SetSoundPosition(uint32_t handle, const V_Vector& position);
    static void SetSoundVelocity(uint32_t handle, const V_Vector& velocity);
    static void SetSoundConeOrientation(uint32_t handle, const V_Vector& orientation);
    static void SetSoundConeAngles(uint32_t handle, uint32_t inside, uint32_t outside);
    static void SetSoundMinDistance(uint32_t handle, float distance);
    static void SetSoundMaxDistance(uint32_t handle, float distance);
    static void SetSoundConeOutsideVolume(uint32_t handle, float volume);
    static void SeekSound(uint32_t handle, float seconds);
    static void SetSoundPriority(uint32_t handle, uint32_t priority);
    static void SetSoundLoop(uint32_t handle, bool loop);
    static void SetSoundType(uint32_t handle, uint32_t type);

    static float GetSoundTime(uint32_t handle);
    static float GetSoundDuration(uint32_t handle);
    static float GetSoundVolume(uint32_t handle);
    static float GetSoundPitch(uint32_t handle);
    static float GetSoundPan(uint32_t handle);
    static V_Vector GetSoundPosition(uint32_t handle);
    static V_Vector GetSoundVelocity(uint32_t handle);
    static V_Vector GetSoundConeOrientation(uint32_t handle);
    static void GetSoundConeAngles(uint32_t handle, uint32_t& inside, uint32_t& outside);
    static float GetSoundMinDistance(uint32_t handle);
    static float GetSoundMaxDistance(uint32_t handle);
    static float GetSoundConeOutsideVolume(uint32_t handle);
    static uint32_t GetSoundPriority(uint32_t handle);
    static bool GetSoundLoop(uint32_t handle);
    static uint32_t GetSoundType(uint32_t handle);
    // Playing, stopping or paused.
    static bool IsSoundPlaying(uint32_t handle);
    static bool IsSoundPaused(uint32_t handle);

    // Seconds; 0.0 when the file's format cannot be told.
    static float GetFileDuration(const uint8_t* pBuffer, uint32_t bufferSize);
    // A sound file of a channel count, rate or sample width the mixer's channels do not come in, for a sound of the
    // type's 3D bit (a 3D sound takes one channel only).
    static bool IsOfUnplayableType(const uint8_t* pBuffer, uint32_t bufferSize, uint32_t type);
    static float GetFileDuration(uint32_t entry, V_ArkHandle hArchive);

    // Volume groups, matched by equal bits; a sound's group factor is the product of the volumes of every group
    // that shares a bit with its set. Main thread only.
    static void AddVolumeGroup(uint32_t bits, float volume);
    static float GetGroupVolume(uint32_t bits);
    static float GetGroupFactor(uint32_t groups);
    static void SetGroupVolume(uint32_t bits, float volume);
    static bool IsSoundTypeMuted(uint32_t bits);
    static void SetSoundTypeMuted(uint32_t bits, bool mute);
    // The master group 1, which every sound joins.
    static bool IsMasterMuted();
    static float GetMasterVolume();
    static void SetMasterVolume(float volume);
    static void SetMasterMuted(bool mute);

    static V_CriticalSection& GetLock();
    static uint32_t GetTimerPeriod();
    static uint32_t GetNumActiveSounds();

private:
    template <typename Source>
    static uint32_t Play(const Source& source, V_SoundProperties& properties, V_SoundFinishCallback callback,
                         void* pData, float fadeIn, float startTime);
    template <typename Source>
    static uint32_t PlayLocked(const Source& source, V_SoundProperties& properties, V_SoundFinishCallback callback,
                               void* pData, float fadeIn, float startTime, V_SoundFinish& stolen);
    // A free node of the type, or the active one of the lowest priority below priority, stopped and reset, its
    // finish callback handed back in stolen.
    static V_SoundNode* AcquireNode(uint32_t type, uint32_t priority, V_SoundFinish& stolen);
    static V_SoundNode* FindNode(uint32_t handle);
};
