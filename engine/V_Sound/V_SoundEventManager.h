#pragma once
// The pool of sound events, one per process: starts events in four forms (3D at a point, 3D along a path,
// positional 2D, plain 2D) by event ID or by a data reference, hands out event handles, and updates and recycles
// the events once per frame. The archive list it keeps gives the archive of a sound entry's archive index. Main
// thread only.

#include "V_Sound/V_SoundEvent.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

// What a host's fill callback gives for an event ID, in place of the data manager's data.
struct V_SoundEventRecord
{
    static constexpr uint32_t kMaxSounds = 10;
    // Archive entries of archive 0; -1 for none.
    int32_t m_Sounds[kMaxSounds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float m_ChanceToPlay = 1.0f;
    float m_MinVolume = 1.0f;
    float m_MaxVolume = 1.0f;
    bool m_Loop = false;
    bool m_Repeat = false;
    uint32_t m_Priority = 50;
    float m_MinDelay = 0.0f;
    float m_MaxDelay = 0.0f;
    uint32_t m_MaxSimultaneous = 0;
};
using V_SoundEventFillCallback = bool (*)(int32_t eventID, V_SoundEventRecord& record);

// The overrides and fade every start takes; an override below 0 leaves the data's range to decide.
struct V_SoundEventStart
{
    float m_VolumeOverride = -1.0f;
    float m_PitchOverride = -1.0f;
    float m_ChanceOverride = -1.0f;
    float m_FadeIn = 0.0f;
};

class V_SoundEventManager
{
public:
    static constexpr uint32_t kDefaultEventCount = 256;

    static void Init();
    static void InitWithCount(uint32_t count, V_ArkHandle hArchive, V_SoundEventFillCallback fill);
    static void Shutdown();
    static bool IsInitialized();

    static void AddArchive(V_ArkHandle hArchive);
    // None past the end of the list.
    static V_ArkHandle GetArchive(int32_t index);

    // By event ID (a row of the SoundEvents table); each gives the event's handle, 0 when it could not start.
    static uint32_t PlayEvent3D(int32_t eventID, const V_SoundEventStart& start, const V_Vector& position,
                                const V_Vector& velocity, float minDistance, float maxDistance,
                                uint32_t insideConeAngle, uint32_t outsideConeAngle, const V_Vector& coneOrientation,
                                float coneOutsideVolume, V_SoundEventFilterCallback filter, uintptr_t filterData,
                                uint32_t volumeGroups, uintptr_t ownerValue);
    static uint32_t PlayEventOnPath(int32_t eventID, const V_SoundEventStart& start, uint32_t numPathPoints,
                                    const V_Vector* pPathPoints, float minDistance, float maxDistance,
                                    V_SoundEventFilterCallback filter, uintptr_t filterData, uint32_t volumeGroups,
                                    uintptr_t ownerValue);
    static uint32_t PlayEventPositional(int32_t eventID, const V_SoundEventStart& start, const V_Vector& position,
                                        float minDistance, float maxDistance, V_SoundEventFilterCallback filter,
                                        uintptr_t filterData, uint32_t volumeGroups, uintptr_t ownerValue);
    static uint32_t PlayEvent(int32_t eventID, const V_SoundEventStart& start, V_SoundEventFilterCallback filter,
                              uintptr_t filterData, uint32_t volumeGroups, uintptr_t ownerValue);

    // By a data reference, which the event takes over; the event ID stays -1.
    static uint32_t PlayEvent3D(V_SoundEventDataHandle hData, const V_SoundEventStart& start, const V_Vector& position,
                                const V_Vector& velocity, float minDistance, float maxDistance,
                                uint32_t insideConeAngle, uint32_t outsideConeAngle, const V_Vector& coneOrientation,
                                float coneOutsideVolume);
    static uint32_t PlayEventOnPath(V_SoundEventDataHandle hData, const V_SoundEventStart& start,
                                    uint32_t numPathPoints, const V_Vector* pPathPoints, float minDistance,
                                    float maxDistance);
    static uint32_t PlayEventPositional(V_SoundEventDataHandle hData, const V_SoundEventStart& start,
                                        const V_Vector& position, float minDistance, float maxDistance);
    static uint32_t PlayEvent(V_SoundEventDataHandle hData, const V_SoundEventStart& start);

    static V_SoundEvent* FindEvent(uint32_t handle);
    static void StopEvent(uint32_t handle, float fade);
    static void PauseEvent(uint32_t handle, float fade);
    static void ResumeEvent(uint32_t handle, float fade);
    static bool IsEventPlaying(uint32_t handle);
    static uint32_t GetNumActiveEvents();

    static void Update();

private:
    struct Binding
    {
        int32_t eventID;
        V_SoundEventDataHandle hData;
    };
    struct Placement
    {
        V_SoundProperties properties;
        bool positional;
        V_SoundEventFilterCallback filter;
        uintptr_t filterData;
        uintptr_t ownerValue;
    };
    static uint32_t Start(const Binding& binding, const V_SoundEventStart& start, const Placement& placement);
    static V_SoundEventDataHandle DataFromRecord(int32_t eventID);
    static V_SoundProperties Properties3D(const V_Vector& position, const V_Vector& velocity, float minDistance,
                                          float maxDistance, uint32_t inside, uint32_t outside,
                                          const V_Vector& coneOrientation, float coneOutsideVolume);
    static V_SoundProperties PropertiesOnPath(uint32_t numPathPoints, const V_Vector* pPathPoints, float minDistance,
                                              float maxDistance);
    static V_SoundProperties PropertiesPositional(const V_Vector& position, float minDistance, float maxDistance);
};
