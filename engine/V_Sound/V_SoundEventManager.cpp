/*
 * Plays sound events from a fixed pool of V_SoundEvent objects. Every play method packs its
 * arguments into a Binding and a Placement and hands them to Start, which takes a free event,
 * binds data to it and moves it to the active list under a new handle. Update then steps the
 * active events and returns the finished ones to the free list. Callers hold only the handle,
 * which FindEvent looks up among the active events. Init must come before the first play, and
 * Update has to be called regularly, since nothing else gives ended events back.
 */
#include "V_Sound/V_SoundEventManager.h"

#include "V_Sound/V_SoundEffectManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// While initialized, each pool event is in one of the two lists: free or active. The lists hold
// pointers into m_pEvents, so the array must not move or go away before they are emptied.
struct EventState
{
    bool m_IsInitialized = false;
    uint32_t m_NumEvents = V_SoundEventManager::kDefaultEventCount;
    V_SoundEvent* m_pEvents = nullptr;
    V_PointerList<V_SoundEvent> m_ActiveEvents;
    V_PointerList<V_SoundEvent> m_FreeEvents;
    V_CopyList<V_ArkHandle> m_Archives;
    V_SoundEventFillCallback m_pFillCallback = nullptr;
    // Not cleared by Shutdown, so handles from before a restart do not match events started after
    // it.
    uint32_t m_LastHandle = 0;
};

EventState& EventManagerState()
{
    // Created on first use and not deleted, so it remains usable while other static objects are
    // destroyed at exit.
    static EventState* state = new EventState;
    return *state;
}
} // namespace

void V_SoundEventManager::Init()
{
    EventState& s = EventManagerState();
    if (s.m_IsInitialized)
        return;
    s.m_pEvents = V_NewArray<V_SoundEvent>(s.m_NumEvents, V_THIS_FILE, __LINE__);
    s.m_ActiveEvents.Init(s.m_NumEvents, 1);
    s.m_FreeEvents.Init(s.m_NumEvents, 1);
    for (uint32_t i = 0; i < s.m_NumEvents; ++i)
        s.m_FreeEvents.AddTail(&s.m_pEvents[i]);
    s.m_Archives.Init(4, 4);
    s.m_IsInitialized = true;
}

void V_SoundEventManager::InitWithCount(uint32_t count, V_ArkHandle hArchive, V_SoundEventFillCallback fill)
{
    // Set before Init, which sizes the pool and both lists from it.
    EventManagerState().m_NumEvents = count;
    Init();
    // Has to follow Init, which sets up the archive list. In a newly initialized manager this
    // archive gets index 0, the one DataFromRecord gives to its sounds.
    AddArchive(hArchive);
    EventManagerState().m_pFillCallback = fill;
}

void V_SoundEventManager::Shutdown()
{
    EventState& s = EventManagerState();
    if (!s.m_IsInitialized)
        return;
    // Resetting returns the data references, so it comes before the pool is deleted. It does not
    // stop effects that are still playing.
    for (uint32_t i = 0; i < s.m_NumEvents; ++i)
        s.m_pEvents[i].Reset();
    V_DeleteArray(s.m_pEvents);
    s.m_pEvents = nullptr;
    s.m_ActiveEvents.RemoveAll();
    s.m_FreeEvents.RemoveAll();
    s.m_Archives.Clear();
    s.m_pFillCallback = nullptr;
    s.m_IsInitialized = false;
}

bool V_SoundEventManager::IsInitialized()
{
    return EventManagerState().m_IsInitialized;
}

void V_SoundEventManager::AddArchive(V_ArkHandle hArchive)
{
    EventManagerState().m_Archives.AddTail(hArchive);
}

// Walks the list from its head, so index 2 takes two steps. A negative index or one past the end
// gives null. Sounds store these positions, so the order in which archives are added matters.
V_ArkHandle V_SoundEventManager::GetArchive(int32_t index)
{
    if (index < 0)
        return nullptr;
    V_CopyList<V_ArkHandle>::Node* hNode = nullptr;
    V_ArkHandle* pArchive = EventManagerState().m_Archives.GetHead(hNode);
    for (int32_t i = 0; pArchive && i < index; ++i)
        pArchive = EventManagerState().m_Archives.GetNextNode(hNode);
    return pArchive ? *pArchive : nullptr;
}

// Builds a private data object from a record for a single start. The caller owns the reference in
// the returned handle. The callback is called without a test for null, so Start comes here only
// when one is set.
V_SoundEventDataHandle V_SoundEventManager::DataFromRecord(int32_t eventID)
{
    V_SoundEventRecord record;
    if (!EventManagerState().m_pFillCallback(eventID, record))
        return nullptr;
    const V_SoundEventDataHandle hData = V_SoundEventDataManager::CreateData();
    V_SoundEventData* pData = V_SoundEventDataManager::GetData(hData);
    if (!pData)
        return nullptr;
    for (int32_t entry : record.m_Sounds)
        if (entry != -1)
            pData->AddSound({entry, 0, 1.0f});
    // The pitch range is not among the copied values and stays as CreateData left it.
    pData->m_ChanceToPlay = record.m_ChanceToPlay;
    pData->m_MinVolume = record.m_MinVolume;
    pData->m_MaxVolume = record.m_MaxVolume;
    pData->m_Loop = record.m_Loop;
    pData->m_Repeat = record.m_Repeat;
    pData->m_Priority = record.m_Priority;
    pData->m_MinDelay = record.m_MinDelay;
    pData->m_MaxDelay = record.m_MaxDelay;
    pData->m_MaxSimultaneous = record.m_MaxSimultaneous;
    return hData;
}

// Takes over the reference in binding.hData, whether the start succeeds or not: it is released
// here, or held by the event until its Reset. Callers must not release it again. A non-negative
// eventID selects the data by identifier instead, and the play methods pass a null handle with it.
uint32_t V_SoundEventManager::Start(const Binding& binding, const V_SoundEventStart& start, const Placement& placement)
{
    EventState& s = EventManagerState();
    if (!s.m_IsInitialized)
    {
        V_SoundEventDataManager::ReleaseData(binding.hData);
        return V_SOUND_INVALID_HANDLE;
    }
    V_PointerList<V_SoundEvent>::Node* hFree = nullptr;
    V_SoundEvent* pEvent = s.m_FreeEvents.GetHead(hFree);
    // With the pool used up the new event is refused; no running event is cut off for it. Data for
    // an identifier has not been acquired at this point.
    if (!pEvent)
    {
        V_SoundEventDataManager::ReleaseData(binding.hData);
        return V_SOUND_INVALID_HANDLE;
    }
    V_SoundEventDataHandle hData = binding.hData;
    // With a fill callback set, every identifier goes through the records and the loaded data is
    // not consulted.
    if (binding.eventID >= 0)
        hData = s.m_pFillCallback ? DataFromRecord(binding.eventID)
                                  : V_SoundEventDataManager::AcquireData(static_cast<uint32_t>(binding.eventID));
    if (!pEvent->Bind(hData))
    {
        // A failed Bind has not stored the handle, so the event's Reset could not release it.
        V_SoundEventDataManager::ReleaseData(hData);
        return V_SOUND_INVALID_HANDLE;
    }
    // Must follow Bind, whose Reset puts all these fields back to their defaults.
    pEvent->m_VolumeOverride = start.m_VolumeOverride;
    pEvent->m_PitchOverride = start.m_PitchOverride;
    pEvent->m_ChanceOverride = start.m_ChanceOverride;
    pEvent->m_FadeIn = start.m_FadeIn;
    pEvent->m_EventID = binding.eventID;
    pEvent->m_IsPositional = placement.positional;
    pEvent->m_Properties = placement.properties;
    pEvent->m_pFilterCallback = placement.filter;
    pEvent->m_FilterData = placement.filterData;
    pEvent->m_OwnerValue = placement.ownerValue;
    // A repeating event plays its first sound after its first delay.
    if (!pEvent->m_pSoundEventData->m_Repeat && !pEvent->PlayNext())
    {
        // Releases the data too. The event has not left the free list yet, so there is nothing to
        // put back.
        pEvent->Reset();
        return V_SOUND_INVALID_HANDLE;
    }
    // Numbered only once the start has succeeded, so failed starts use up no handles; the first
    // one is 1. For a one-shot event the filter has already run by now and saw a handle of 0.
    pEvent->m_Handle = ++s.m_LastHandle;
    s.m_FreeEvents.RemoveAt(hFree);
    s.m_ActiveEvents.AddTail(pEvent);
    return pEvent->m_Handle;
}

V_SoundProperties V_SoundEventManager::Properties3D(const V_Vector& position, const V_Vector& velocity,
                                                    float minDistance, float maxDistance, uint32_t inside,
                                                    uint32_t outside, const V_Vector& coneOrientation,
                                                    float coneOutsideVolume)
{
    V_SoundProperties properties;
    properties.m_Type = V_SOUND_TYPE_3D;
    properties.m_Position = position;
    properties.m_Velocity = velocity;
    properties.m_MinDistance = minDistance;
    properties.m_MaxDistance = maxDistance;
    properties.m_InsideConeAngle = inside;
    properties.m_OutsideConeAngle = outside;
    properties.m_ConeOrientation = coneOrientation;
    properties.m_ConeOutsideVolume = coneOutsideVolume;
    return properties;
}

V_SoundProperties V_SoundEventManager::PropertiesOnPath(uint32_t numPathPoints, const V_Vector* pPathPoints,
                                                        float minDistance, float maxDistance)
{
    V_SoundProperties properties;
    properties.m_Type = V_SOUND_TYPE_3D;
    properties.m_NumPathPoints = numPathPoints;
    // The caller's pointer is passed on as it is. A repeating event plays its first sound from a
    // later Update, so the points have to outlive the play call.
    properties.m_pPathPoints = pPathPoints;
    properties.m_MinDistance = minDistance;
    properties.m_MaxDistance = maxDistance;
    return properties;
}

// Leaves m_Type at its default, unlike the two functions above; Start's callers mark the event as
// positional separately.
V_SoundProperties V_SoundEventManager::PropertiesPositional(const V_Vector& position, float minDistance,
                                                            float maxDistance)
{
    V_SoundProperties properties;
    properties.m_Position = position;
    properties.m_MinDistance = minDistance;
    properties.m_MaxDistance = maxDistance;
    return properties;
}

uint32_t V_SoundEventManager::PlayEvent3D(int32_t eventID, const V_SoundEventStart& start, const V_Vector& position,
                                          const V_Vector& velocity, float minDistance, float maxDistance,
                                          uint32_t insideConeAngle, uint32_t outsideConeAngle,
                                          const V_Vector& coneOrientation, float coneOutsideVolume,
                                          V_SoundEventFilterCallback filter, uintptr_t filterData,
                                          uint32_t volumeGroups, uintptr_t ownerValue)
{
    Placement placement{Properties3D(position, velocity, minDistance, maxDistance, insideConeAngle, outsideConeAngle,
                                     coneOrientation, coneOutsideVolume),
                        true, filter, filterData, ownerValue};
    // Set afterwards because the shared property builders do not take volume groups.
    placement.properties.m_VolumeGroups = volumeGroups;
    return Start({eventID, nullptr}, start, placement);
}

uint32_t V_SoundEventManager::PlayEventOnPath(int32_t eventID, const V_SoundEventStart& start, uint32_t numPathPoints,
                                              const V_Vector* pPathPoints, float minDistance, float maxDistance,
                                              V_SoundEventFilterCallback filter, uintptr_t filterData,
                                              uint32_t volumeGroups, uintptr_t ownerValue)
{
    Placement placement{PropertiesOnPath(numPathPoints, pPathPoints, minDistance, maxDistance), true, filter,
                        filterData, ownerValue};
    placement.properties.m_VolumeGroups = volumeGroups;
    return Start({eventID, nullptr}, start, placement);
}

uint32_t V_SoundEventManager::PlayEventPositional(int32_t eventID, const V_SoundEventStart& start,
                                                  const V_Vector& position, float minDistance, float maxDistance,
                                                  V_SoundEventFilterCallback filter, uintptr_t filterData,
                                                  uint32_t volumeGroups, uintptr_t ownerValue)
{
    Placement placement{PropertiesPositional(position, minDistance, maxDistance), true, filter, filterData, ownerValue};
    placement.properties.m_VolumeGroups = volumeGroups;
    return Start({eventID, nullptr}, start, placement);
}

uint32_t V_SoundEventManager::PlayEvent(int32_t eventID, const V_SoundEventStart& start,
                                        V_SoundEventFilterCallback filter, uintptr_t filterData, uint32_t volumeGroups,
                                        uintptr_t ownerValue)
{
    Placement placement{V_SoundProperties(), false, filter, filterData, ownerValue};
    placement.properties.m_VolumeGroups = volumeGroups;
    return Start({eventID, nullptr}, start, placement);
}

uint32_t V_SoundEventManager::PlayEvent3D(V_SoundEventDataHandle hData, const V_SoundEventStart& start,
                                          const V_Vector& position, const V_Vector& velocity, float minDistance,
                                          float maxDistance, uint32_t insideConeAngle, uint32_t outsideConeAngle,
                                          const V_Vector& coneOrientation, float coneOutsideVolume)
{
    // The -1 tells Start to use hData, whose reference passes to it. Events started by handle have
    // no filter, an owner value of 0 and the default volume groups.
    return Start({-1, hData}, start,
                 {Properties3D(position, velocity, minDistance, maxDistance, insideConeAngle, outsideConeAngle,
                               coneOrientation, coneOutsideVolume),
                  true, nullptr, 0, 0});
}

uint32_t V_SoundEventManager::PlayEventOnPath(V_SoundEventDataHandle hData, const V_SoundEventStart& start,
                                              uint32_t numPathPoints, const V_Vector* pPathPoints, float minDistance,
                                              float maxDistance)
{
    return Start({-1, hData}, start,
                 {PropertiesOnPath(numPathPoints, pPathPoints, minDistance, maxDistance), true, nullptr, 0, 0});
}

uint32_t V_SoundEventManager::PlayEventPositional(V_SoundEventDataHandle hData, const V_SoundEventStart& start,
                                                  const V_Vector& position, float minDistance, float maxDistance)
{
    return Start({-1, hData}, start, {PropertiesPositional(position, minDistance, maxDistance), true, nullptr, 0, 0});
}

uint32_t V_SoundEventManager::PlayEvent(V_SoundEventDataHandle hData, const V_SoundEventStart& start)
{
    return Start({-1, hData}, start, {V_SoundProperties(), false, nullptr, 0, 0});
}

// Searches only the active list, so the handle of an ended event gives null even after its object
// has been reused. The pointer is good only until Update retires the event.
V_SoundEvent* V_SoundEventManager::FindEvent(uint32_t handle)
{
    EventState& s = EventManagerState();
    if (!s.m_IsInitialized || handle == V_SOUND_INVALID_HANDLE)
        return nullptr;
    V_PointerList<V_SoundEvent>::Node* hNode = nullptr;
    for (V_SoundEvent* pEvent = s.m_ActiveEvents.GetHead(hNode); pEvent;
         pEvent = s.m_ActiveEvents.GetNextNode(hNode, hNode))
        if (pEvent->m_Handle == handle)
            return pEvent;
    return nullptr;
}

// Only marks the event, which stays active until Update retires it: a one-shot or sounding event
// once its effect has ended, a repeating one waiting in silence at the next Update.
void V_SoundEventManager::StopEvent(uint32_t handle, float fade)
{
    if (V_SoundEvent* pEvent = FindEvent(handle))
    {
        if (pEvent->m_hEffect != V_SOUND_INVALID_HANDLE)
            V_SoundEffectManager::StopEffect(pEvent->m_hEffect, fade);
        pEvent->m_IsStopped = true;
    }
}

// Acts on the effect alone. A repeat delay that is already running goes on, so a repeating event
// paused between two sounds still plays its next one.
void V_SoundEventManager::PauseEvent(uint32_t handle, float fade)
{
    if (V_SoundEvent* pEvent = FindEvent(handle))
        V_SoundEffectManager::PauseEffect(pEvent->m_hEffect, fade);
}

void V_SoundEventManager::ResumeEvent(uint32_t handle, float fade)
{
    if (V_SoundEvent* pEvent = FindEvent(handle))
        V_SoundEffectManager::ResumeEffect(pEvent->m_hEffect, fade);
}

bool V_SoundEventManager::IsEventPlaying(uint32_t handle)
{
    const V_SoundEvent* pEvent = FindEvent(handle);
    if (!pEvent)
        return false;
    // A repeating event counts as playing during the silence between its sounds, and stops
    // counting at StopEvent even while its last sound fades. A one-shot event follows its effect,
    // fade included.
    if (pEvent->m_pSoundEventData->m_Repeat)
        return !pEvent->m_IsStopped;
    return V_SoundEffectManager::IsEffectActive(pEvent->m_hEffect);
}

uint32_t V_SoundEventManager::GetNumActiveEvents()
{
    // Includes stopped and finished events that Update has not retired yet.
    return EventManagerState().m_ActiveEvents.GetSize();
}

void V_SoundEventManager::Update()
{
    EventState& s = EventManagerState();
    if (!s.m_IsInitialized)
        return;
    V_PointerList<V_SoundEvent>::Node* hNode = nullptr;
    s.m_ActiveEvents.GetHead(hNode);
    while (hNode)
    {
        // Read before the event is stepped, because RemoveAt takes the current node out of the
        // list.
        V_PointerList<V_SoundEvent>::Node* hNext = hNode->next;
        V_SoundEvent* pEvent = hNode->element;
        if (!pEvent->Update())
        {
            // Releases the data and clears the handle before the event becomes available again, so
            // a free event holds no reference.
            pEvent->Reset();
            s.m_ActiveEvents.RemoveAt(hNode);
            // The most recently freed event is the next one taken.
            s.m_FreeEvents.AddHead(pEvent);
        }
        hNode = hNext;
    }
}
