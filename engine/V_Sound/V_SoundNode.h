#pragma once
// One playing sound: it owns one channel for the whole run, opens one sound file per sound, keeps the channel's
// ring filled ahead of the play cursor, counts the bytes played to know the time and the end, runs volume fades,
// and carries the sound's priority, volume, pan, pitch and 3D parameters. Nodes live in the sound manager's pool,
// which calls them only with its lock held.

#include "V_Sound/V_SoundFile.h"
#include "V_Sound/V_SoundProperties.h"

#include <cstdint>

class V_SoundChannel;

// Called with the sound's handle and the data given at play, when the sound is finished on the main thread.
using V_SoundFinishCallback = void (*)(uint32_t handle, void* pData);

// A finish callback taken from a node, to be run once the sound manager's lock is let go.
struct V_SoundFinish
{
    V_SoundFinishCallback m_pCallback = nullptr;
    uint32_t m_Handle = 0;
    void* m_pData = nullptr;

    void Run() const
    {
        if (m_pCallback)
            m_pCallback(m_Handle, m_pData);
    }
};

enum V_SoundNodeState : int32_t
{
    V_SOUND_NODE_STATE_NONE = -1,
    V_SOUND_NODE_STATE_FREE = 0,
    V_SOUND_NODE_STATE_PLAYING = 1,
    V_SOUND_NODE_STATE_STOPPING = 2,
    V_SOUND_NODE_STATE_PAUSED = 3,
    V_SOUND_NODE_STATE_STOPPED = 4,
};

enum V_SoundFadeMode : int32_t
{
    V_SOUND_FADE_NONE = 0,
    V_SOUND_FADE_IN_AFTER_PLAY = 1,
    V_SOUND_FADE_OUT_THEN_STOP = 2,
    V_SOUND_FADE_IN_AFTER_RESUME = 3,
    V_SOUND_FADE_OUT_THEN_PAUSE = 4,
    V_SOUND_FADE_TO_VOLUME = 5,
};

class V_SoundNode
{
public:
    V_SoundNode() = default;
    V_SoundNode(const V_SoundNode&) = delete;
    V_SoundNode& operator=(const V_SoundNode&) = delete;

    void ApplyProperties(const V_SoundProperties& properties);
    bool Open(const uint8_t* pBuffer, uint32_t bufferSize, const V_SoundProperties& properties);
    bool Open(uint32_t entry, V_ArkHandle hArchive, const V_SoundProperties& properties);
    bool Play(float fadeIn, V_SoundFinishCallback callback, void* pData);
    // The refill; false when the sound has ended or a write failed.
    bool Update();
    void UpdateFade();
    void Stop(float fade);
    void Pause(float fade);
    void Resume(float fade);
    void SetVolume(float volume, float fade);
    void SeekToTime(float seconds);
    void SetPriority(uint32_t priority);
    void SetPan(float pan);
    void SetPitch(float pitch);
    void SetVolumeGroups(uint32_t groups);
    void Set3DProperties(const V_SoundProperties& properties);
    void Set3DPosition(const V_Vector& position);
    void Set3DVelocity(const V_Vector& velocity);
    void Set3DConeOrientation(const V_Vector& orientation);
    void Set3DMinDistance(float minDistance);
    void Set3DMaxDistance(float maxDistance);
    void Set3DConeAngles(uint32_t inside, uint32_t outside);
    void Set3DConeOutsideVolume(float volume);
    void Reset();
    void Finish();
    // Finish without the call: the callback comes back to be run later, and the node is reset.
    V_SoundFinish TakeFinish();

    const V_Vector& GetPosition() const { return m_Position; }
    const V_Vector& GetVelocity() const { return m_Velocity; }
    const V_Vector& GetConeOrientation() const { return m_ConeOrientation; }
    void GetConeAngles(uint32_t& inside, uint32_t& outside) const
    {
        inside = m_InsideConeAngle;
        outside = m_OutsideConeAngle;
    }
    float GetTime() const { return m_Time; }
    float GetDuration() const { return m_Duration; }
    float GetVolume() const { return m_Volume; }
    float GetGroupFactor() const { return m_GroupFactor; }
    void SetGroupFactor(float factor) { m_GroupFactor = factor; }
    uint32_t GetVolumeGroups() const { return m_VolumeGroups; }
    float GetPitch() const { return m_Pitch; }
    float GetPan() const { return m_Pan; }
    float GetMinDistance() const { return m_MinDistance; }
    float GetMaxDistance() const { return m_MaxDistance; }
    float GetConeOutsideVolume() const { return m_ConeOutsideVolume; }
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    uint32_t GetPriority() const { return m_Priority; }
    int32_t GetFormat() const { return m_Format; }
    void SetFormat(int32_t format) { m_Format = format; }
    uint32_t GetType() const { return m_SoundType; }
    void SetType(uint32_t type) { m_SoundType = type; }
    int32_t GetState() const { return m_State; }
    void SetState(int32_t state) { m_State = state; }
    uint32_t GetHandle() const { return m_Handle; }
    void SetHandle(uint32_t handle) { m_Handle = handle; }
    V_SoundChannel* GetChannel() const { return m_pSoundChannel; }
    void SetChannel(V_SoundChannel* pChannel) { m_pSoundChannel = pChannel; }
    void SetFinishCallback(V_SoundFinishCallback callback, void* pData)
    {
        m_pFinishCallback = callback;
        m_pFinishData = pData;
    }
    int32_t GetFadeMode() const { return m_FadeMode; }
    uint32_t GetBytesWritten() const { return m_BytesWritten; }
    uint32_t GetSilenceWritten() const { return m_SilenceWritten; }
    uint32_t GetBytesPlayed() const { return m_BytesPlayed; }

private:
    bool HasChannel() const;
    void ApplyVolume(float volume);
    void StartFade(int32_t mode, float from, float to, float seconds);
    bool WriteSilence(uint32_t bytes);

    V_Vector m_Position{0.0f, 0.0f, 0.0f};
    V_Vector m_Velocity{0.0f, 0.0f, 0.0f};
    V_Vector m_ConeOrientation{0.0f, 1.0f, 0.0f};
    V_SoundFile m_SoundFile;
    V_SoundChannel* m_pSoundChannel = nullptr;
    bool m_IsEnd = false;
    bool m_Loop = false;
    float m_Time = 0.0f;
    uint32_t m_BytesWritten = 0;
    uint32_t m_SilenceWritten = 0;
    uint32_t m_BytesPlayed = 0;
    uint32_t m_LastPlayCursor = 0;
    V_SoundFinishCallback m_pFinishCallback = nullptr;
    void* m_pFinishData = nullptr;
    uint32_t m_Handle = 0;
    uint32_t m_Priority = V_SOUND_PRIORITY_DEFAULT;
    uint32_t m_SoundType = 0;
    int32_t m_State = V_SOUND_NODE_STATE_NONE;
    int32_t m_Format = V_SOUND_FORMAT_INVALID;
    float m_Duration = 0.0f;
    int32_t m_FadeMode = V_SOUND_FADE_NONE;
    uint32_t m_FadeStart = 0;
    float m_FadeDuration = 0.0f;
    float m_FadeFrom = 0.0f;
    float m_FadeTo = 0.0f;
    float m_Volume = 1.0f;
    float m_TargetVolume = 1.0f;
    uint32_t m_VolumeGroups = 0;
    float m_GroupFactor = 1.0f;
    float m_Pitch = 1.0f;
    float m_Pan = 0.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 1.0e9f;
    uint32_t m_InsideConeAngle = 360;
    uint32_t m_OutsideConeAngle = 360;
    float m_ConeOutsideVolume = 0.0f;
};
