/*
 * Runs sound effects on top of the sound manager. A play call takes an effect from the pool,
 * registers its file in the cache and passes it to Start, which ends in one of four ways: a
 * running sound, a silent wait for it to become audible, a looping effect's wait for another try,
 * or failure. Update then advances play times, applies the position callback and retries waiting
 * effects, while OnSoundFinished tidies up when a sound ends. All of them share one EffectState
 * and change it under its lock. Init must follow the sound manager's own start, and Shutdown
 * undoes it in reverse dependency order.
 */
#include "V_Sound/V_SoundEffectManager.h"

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundManager.h"
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CriticalSection.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Timer.h"
#include "win32/Win32Time.h"

namespace
{
// One sound event does not start twice within this many seconds.
constexpr float kSimultaneousWindow = 0.1f;

// All shared state of the effect manager. The pool holds pointers into m_pSoundEffects, so the
// array has to outlive the pool's use of it.
struct EffectState
{
    bool m_IsInitialized = false;
    V_SoundEffect* m_pSoundEffects = nullptr;
    uint32_t m_NumSoundEffects = 0;
    V_PoolList<V_SoundEffect> m_Pool;
    // One byte per simultaneous ID, counting the sounds that hold it. Start raises a counter once
    // its sound runs, and ReleaseCounter lowers it.
    uint8_t* m_pSimultaneousCounter = nullptr;
    uint32_t m_NumSimultaneousIDs = 0;
    V_FileCache m_SoundCache;
    V_SoundEffectPositionCallback m_pPositionCallback = nullptr;
    void* m_pUserData = nullptr;
    uint32_t m_LastUpdateTick = 0;
    // Raised before use, so the first handle is 1 and 0 is left to mean no effect.
    uint32_t m_LastHandle = 0;
    V_CriticalSection m_Lock;
};

// Built once and never destroyed, like the sound manager's state.
EffectState& EffectManagerState()
{
    // No destructor runs at exit, so a call that comes late still finds a valid lock and flag.
    static EffectState* state = new EffectState;
    return *state;
}

using EffectNode = V_PoolList<V_SoundEffect>::Node;

// Head of the pool's list of acquired effects. Callers walk on through next and hold the lock
// meanwhile. The list can contain effects that are already in the FREE state, because some are
// reset in one place and unlinked later by Update.
EffectNode* FirstLive()
{
    EffectNode* hNode = nullptr;
    EffectManagerState().m_Pool.GetHead(hNode);
    return hNode;
}

// Ticks are milliseconds, so 250 ticks give 0.25 seconds.
float SecondsSince(uint32_t tick)
{
    return static_cast<float>(V_Timer::GetElapsedTicks(tick, GetTickCount())) * 0.001f;
}
} // namespace

// Returns false without changing anything when the manager already runs, the sound manager does
// not, or a size is zero. The asserts report the same conditions, but the plain test below them is
// what keeps the rule in builds where asserts do nothing.
bool V_SoundEffectManager::Init(uint32_t numSoundEffects, uint32_t numSimultaneousIDs, uint32_t cacheSize,
                                V_SoundEffectPositionCallback callback, void* pUserData)
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    if (s.m_IsInitialized)
        return false;
    V_ASSERT_MSG(V_SoundManager::IsInitialized(), u"V_SoundManager must be initialized prior to this.");
    V_ASSERT(numSoundEffects > 0);
    V_ASSERT(numSimultaneousIDs > 0);
    V_ASSERT(cacheSize > 0);
    if (!V_SoundManager::IsInitialized() || numSoundEffects == 0 || numSimultaneousIDs == 0 || cacheSize == 0)
        return false;
    s.m_pSoundEffects = V_NewArray<V_SoundEffect>(numSoundEffects, V_THIS_FILE, __LINE__);
    s.m_NumSoundEffects = numSoundEffects;
    s.m_Pool.Init(numSoundEffects);
    // Each array element is handed to the pool once; Allocate can only give out what is added
    // here.
    for (uint32_t i = 0; i < numSoundEffects; ++i)
        s.m_Pool.AddToPool(&s.m_pSoundEffects[i]);
    s.m_pSimultaneousCounter = V_NewArray<uint8_t>(numSimultaneousIDs, V_THIS_FILE, __LINE__);
    s.m_NumSimultaneousIDs = numSimultaneousIDs;
    const bool success = s.m_SoundCache.SetSize(cacheSize);
    V_ASSERT(success);
    s.m_pPositionCallback = callback;
    s.m_pUserData = pUserData;
    // Effects that name no volume group are put in this one by Play, so it has to exist before the
    // first play.
    V_SoundManager::AddVolumeGroup(V_SOUND_EFFECT_VOLUME_GROUP, 1.0f);
    // Starting the clock here keeps the first Update from adding all the time before Init to the
    // play times.
    s.m_LastUpdateTick = GetTickCount();
    // Set last, because the other methods take this flag as the sign that pool, counters and cache
    // are ready.
    s.m_IsInitialized = true;
    return true;
}

// Ends all effects and releases what Init set up. A second call returns at the flag test. The loop
// resets effects but leaves their nodes linked, so stepping to next stays valid.
void V_SoundEffectManager::Shutdown()
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    if (!s.m_IsInitialized)
        return;
    // Stopped effects are reset at once, so their files are unlocked before the cache lets them go.
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
    {
        V_SoundEffect* pEffect = hNode->element;
        if (pEffect->m_State != V_SOUND_EFFECT_STATE_FREE)
        {
            Stop(pEffect, 0.0f);
            // ResetEffect asserts that no sound is attached, so the handle is dropped between the
            // stop and the reset.
            pEffect->m_hSound = V_SOUND_INVALID_HANDLE;
            ResetEffect(pEffect);
        }
    }
    // Cleared while the lock is held: a finish callback that was waiting for the lock sees the
    // flag and returns before it searches the pool.
    s.m_IsInitialized = false;
    V_DeleteArray(s.m_pSimultaneousCounter);
    s.m_pSimultaneousCounter = nullptr;
    s.m_NumSimultaneousIDs = 0;
    // The pool goes before the array, since its nodes point at the array's elements.
    s.m_Pool.Destroy();
    V_DeleteArray(s.m_pSoundEffects);
    s.m_pSoundEffects = nullptr;
    s.m_NumSoundEffects = 0;
    const bool removed = s.m_SoundCache.RemoveAllFiles();
    V_ASSERT((removed));
    s.m_pPositionCallback = nullptr;
    s.m_pUserData = nullptr;
}

bool V_SoundEffectManager::IsInitialized()
{
    return EffectManagerState().m_IsInitialized;
}

V_CriticalSection& V_SoundEffectManager::GetLock()
{
    return EffectManagerState().m_Lock;
}

V_FileCache& V_SoundEffectManager::GetCache()
{
    return EffectManagerState().m_SoundCache;
}

// An ID out of range counts as 0. After Shutdown the number of IDs is 0, so every ID takes that
// way out and the null counter array is not read.
uint8_t V_SoundEffectManager::GetSimultaneousCount(int32_t simultaneousID)
{
    EffectState& s = EffectManagerState();
    if (simultaneousID < 0 || static_cast<uint32_t>(simultaneousID) >= s.m_NumSimultaneousIDs)
        return 0;
    return s.m_pSimultaneousCounter[simultaneousID];
}

// Searches the live list from its head, so the cost grows with the number of live effects. Handle
// 0 is refused up front; callers that may hold it test for it first, as the assert would fire. The
// lock must already be held.
V_SoundEffect* V_SoundEffectManager::FindEffect(uint32_t handle)
{
    V_ASSERT(handle != V_SOUND_INVALID_HANDLE);
    if (!EffectManagerState().m_IsInitialized || handle == V_SOUND_INVALID_HANDLE)
        return nullptr;
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
        if (hNode->element->m_Handle == handle)
            return hNode->element;
    return nullptr;
}

// The lock covers the search only and is released on return. A caller that goes on using the
// effect needs GetLock() held around the whole use.
V_SoundEffect* V_SoundEffectManager::FindEffectLocked(uint32_t handle)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    return FindEffect(handle);
}

bool V_SoundEffectManager::IsEffectActive(uint32_t handle)
{
    return handle != V_SOUND_INVALID_HANDLE && FindEffectLocked(handle) != nullptr;
}

// Looks at the state and not just at the list, since a reset effect can stay linked until the next
// Update.
bool V_SoundEffectManager::IsAnyEffectActive()
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
        if (hNode->element->m_State != V_SOUND_EFFECT_STATE_FREE)
            return true;
    return false;
}

// Takes an unused effect, or makes room by ending one of lower priority. With live sounds of
// priority 5, 3 and 3, a request of priority 4 ends the first 3, while a request of priority 3
// gets null, because only a strictly lower priority gives way. The lock must be held.
V_SoundEffect* V_SoundEffectManager::Allocate(uint32_t priority)
{
    EffectState& s = EffectManagerState();
    for (;;)
    {
        EffectNode* hNode = nullptr;
        if (V_SoundEffect* pEffect = s.m_Pool.Acquire(hNode, true))
            return pEffect;
        // No effect is free: the one whose sound matters least, below the new priority, makes room.
        V_SoundEffect* pVictim = nullptr;
        // Only meaningful once pVictim is set; the test below looks at pVictim first.
        uint32_t victimPriority = 0;
        for (EffectNode* hLive = FirstLive(); hLive; hLive = hLive->next)
        {
            V_SoundEffect* pEffect = hLive->element;
            // Effects without a sound, such as waiting or inaudible ones, are passed over. A pool
            // full of them yields null whatever the new priority is.
            if (pEffect->m_hSound == V_SOUND_INVALID_HANDLE)
                continue;
            const uint32_t soundPriority = V_SoundManager::GetSoundPriority(pEffect->m_hSound);
            if (soundPriority < priority && (!pVictim || soundPriority < victimPriority))
            {
                pVictim = pEffect;
                victimPriority = soundPriority;
            }
        }
        if (!pVictim)
            return nullptr;
        // Stopping without a fade also gives back the victim's simultaneous counter, which
        // ResetEffect does not do. The order is stop, drop the handle, reset, unlink, after which
        // the loop's next Acquire can take the freed slot.
        Stop(pVictim, 0.0f);
        pVictim->m_hSound = V_SOUND_INVALID_HANDLE;
        ResetEffect(pVictim);
        Free(pVictim);
    }
}

// Unlinks the effect from the live list and returns it to the pool. It neither stops a sound nor
// unlocks a file, so ResetEffect comes first.
void V_SoundEffectManager::Free(V_SoundEffect* pEffect)
{
    EffectManagerState().m_Pool.RemovePtr(pEffect);
}

// Gives back the effect's place in its simultaneous count. Setting the ID to -1 makes a second
// call harmless: Stop releases at once, and the finish callback for the same sound may come
// through here again without lowering the counter twice.
void V_SoundEffectManager::ReleaseCounter(V_SoundEffect* pEffect)
{
    EffectState& s = EffectManagerState();
    const int32_t id = pEffect->m_SimultaneousID;
    if (id >= 0 && static_cast<uint32_t>(id) < s.m_NumSimultaneousIDs && s.m_pSimultaneousCounter[id] > 0)
        --s.m_pSimultaneousCounter[id];
    pEffect->m_SimultaneousID = -1;
}

// Unlocks the cached file if this effect holds it and clears the effect. The unlock has to come
// first, because it needs m_hCacheFile. The node stays linked; the caller frees it, or Update does
// later.
void V_SoundEffectManager::ResetEffect(V_SoundEffect* pEffect)
{
    V_ASSERT(pEffect->m_hSound == V_SOUND_INVALID_HANDLE);
    if (pEffect->m_LockedCache)
        EffectManagerState().m_SoundCache.Unlock(pEffect->m_hCacheFile);
    pEffect->Clear();
}

// Shared body of both PlayEffect forms, which differ only in how registerFile adds the file to the
// cache. It fills in a pooled effect and starts it, and on failure the effect goes back to the
// pool before the invalid handle is returned.
template <typename Register>
uint32_t V_SoundEffectManager::Play(const V_SoundProperties& properties, Register registerFile,
                                    uint32_t maxSimultaneous, int32_t simultaneousID, float fadeIn, bool positional,
                                    uintptr_t ownerValue)
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    if (!s.m_IsInitialized)
        return V_SOUND_INVALID_HANDLE;
    V_SoundEffect* pEffect = Allocate(properties.m_Priority);
    if (!pEffect)
        return V_SOUND_INVALID_HANDLE;
    // An identifier without a counter plays without a limit.
    V_ASSERT(simultaneousID < 0 || static_cast<uint32_t>(simultaneousID) < s.m_NumSimultaneousIDs);
    if (simultaneousID >= 0 && static_cast<uint32_t>(simultaneousID) >= s.m_NumSimultaneousIDs)
        simultaneousID = -1;
    pEffect->m_IsPositional = positional;
    // Kept apart from m_Properties.m_Volume, which the position callback overwrites. Each callback
    // starts again from this base, so attenuation does not build up from frame to frame.
    pEffect->m_BaseVolume = properties.m_Volume;
    pEffect->m_MaxSimultaneous = maxSimultaneous;
    pEffect->m_SimultaneousID = simultaneousID;
    pEffect->m_FadeIn = fadeIn;
    // Start measures the fade-in from this tick, so time spent waiting or inaudible counts towards
    // it.
    pEffect->m_StartTick = GetTickCount();
    pEffect->m_Properties = properties;
    // Without a group the effect would not follow the effects' volume and mute settings.
    if (pEffect->m_Properties.m_VolumeGroups == 0)
        pEffect->m_Properties.m_VolumeGroups = V_SOUND_EFFECT_VOLUME_GROUP;
    pEffect->m_OwnerValue = ownerValue;
    pEffect->m_State = V_SOUND_EFFECT_STATE_PLAYING;
    pEffect->m_hCacheFile = registerFile(s.m_SoundCache);
    if (!pEffect->m_hCacheFile)
    {
        ResetEffect(pEffect);
        Free(pEffect);
        return V_SOUND_INVALID_HANDLE;
    }
    const uint32_t handle = Start(pEffect);
    // Start has reset the effect on its failing paths but left it linked, so it is unlinked here.
    if (handle == V_SOUND_INVALID_HANDLE)
    {
        ResetEffect(pEffect);
        Free(pEffect);
    }
    return handle;
}

uint32_t V_SoundEffectManager::PlayEffect(const V_SoundProperties& properties, uint32_t entry, V_ArkHandle hArchive,
                                          uint32_t maxSimultaneous, int32_t simultaneousID, float fadeIn,
                                          bool positional, uintptr_t ownerValue)
{
    // The lambda copies its arguments and runs inside Play, under the lock.
    return Play(
        properties, [=](V_FileCache& cache) { return cache.AddFile(entry, hArchive); }, maxSimultaneous, simultaneousID,
        fadeIn, positional, ownerValue);
}

uint32_t V_SoundEffectManager::PlayEffect(const V_SoundProperties& properties, const char16_t* path,
                                          V_ArkHandle hArchive, uint32_t maxSimultaneous, int32_t simultaneousID,
                                          float fadeIn, bool positional, uintptr_t ownerValue)
{
    // The path is captured as a pointer, which is enough because Play uses the lambda before it
    // returns.
    return Play(
        properties, [=](V_FileCache& cache) { return hArchive ? cache.AddFile(path, hArchive) : cache.AddFile(path); },
        maxSimultaneous, simultaneousID, fadeIn, positional, ownerValue);
}

// Tells whether the simultaneous limit keeps this effect from starting now. With a limit of 3 and
// two sounds running, it is still blocked if another effect of the same ID is at 0.05 seconds
// while this one is at 0, but not if the other is at 0.3. A negative ID or a limit of 0 turns off
// both tests.
bool V_SoundEffectManager::IsBlocked(const V_SoundEffect* pEffect)
{
    EffectState& s = EffectManagerState();
    V_ASSERT(pEffect);
    V_ASSERT(s.m_pSimultaneousCounter);
    const int32_t id = pEffect->m_SimultaneousID;
    if (id < 0 || pEffect->m_MaxSimultaneous == 0 || !s.m_pSimultaneousCounter)
        return false;
    const uint32_t count = s.m_pSimultaneousCounter[id];
    // No sound holds this ID, so the time window is not looked at either.
    if (count == 0)
        return false;
    if (count >= pEffect->m_MaxSimultaneous)
        return true;
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
    {
        const V_SoundEffect* pOther = hNode->element;
        // Effects that wait or are inaudible take part in the comparison too, as long as they
        // carry the same ID.
        if (pOther == pEffect || pOther->m_State == V_SOUND_EFFECT_STATE_FREE || pOther->m_SimultaneousID != id)
            continue;
        // The difference can have either sign, since the effect being started may be the older one
        // when it is retried.
        const float apart = pOther->m_PlayTime - pEffect->m_PlayTime;
        if (apart <= kSimultaneousWindow && apart >= -kSimultaneousWindow)
            return true;
    }
    return false;
}

// Reads the length straight from the file for an effect that has no sound to ask. The file is
// locked only for the reading. If the lock fails, the duration keeps its value, and the callers,
// which come here with 0, get false.
bool V_SoundEffectManager::WorkOutDuration(V_SoundEffect* pEffect)
{
    V_FileCache& cache = EffectManagerState().m_SoundCache;
    const uint8_t* pData = nullptr;
    uint32_t size = 0;
    if (cache.Lock(pEffect->m_hCacheFile, pData, size))
    {
        pEffect->m_Duration = V_SoundManager::GetFileDuration(pData, size);
        cache.Unlock(pEffect->m_hCacheFile);
    }
    return pEffect->m_Duration > 0.0f;
}

// Asks the host for position, volume, pan and fade, and stores the first three in the properties.
// The result tells whether the callback ran; on false the properties are unchanged and fade is 0.
bool V_SoundEffectManager::CallPositionCallback(V_SoundEffect* pEffect, float& fade)
{
    EffectState& s = EffectManagerState();
    fade = 0.0f;
    if (!pEffect->m_IsPositional || !s.m_pPositionCallback)
        return false;
    V_Vector position = pEffect->GetEffectivePosition();
    float volume = pEffect->m_BaseVolume;
    float pan = pEffect->m_Properties.m_Pan;
    s.m_pPositionCallback(pEffect, s.m_pUserData, position, volume, pan, fade);
    V_ASSERT(volume >= V_SOUND_MIN_VOLUME && volume <= V_SOUND_MAX_VOLUME);
    V_ASSERT(pan >= V_SOUND_PAN_LEFT && pan <= V_SOUND_PAN_RIGHT);
    pEffect->m_Properties.m_Position = position;
    // The clamp holds the range even where the asserts do nothing. It also turns a negative volume
    // into exactly 0, which Start compares against to detect an inaudible effect.
    pEffect->m_Properties.m_Volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    pEffect->m_Properties.m_Pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    return true;
}

V_String V_SoundEffectManager::NameOf(V_FileCacheHandle hFile)
{
    const V_FileCacheFile& file = hFile->element;
    V_String name;
    // This entry value marks a file that was added by path, so its own name is used. Otherwise the
    // archive is asked, and if it has no name for entry 12 the result is "Sound file 12".
    if (file.m_Entry == V_MAX_ULONG)
    {
        name = file.m_Name;
        return name;
    }
    V_PathName entryName;
    if (V_Ark* pArchive = V_File::GetArchive(file.m_hArchive);
        pArchive && pArchive->GetEntryName(file.m_Entry, entryName))
        name = entryName;
    else
        name.Format(u"Sound file %u", file.m_Entry);
    return name;
}

// Tries to give the effect a sound, both for a new play and for retries from Update. It returns
// the handle if the effect lives on, even silently, and the invalid handle after resetting it. The
// caller holds the lock and deals with the node.
uint32_t V_SoundEffectManager::Start(V_SoundEffect* pEffect)
{
    EffectState& s = EffectManagerState();
    // A retried effect keeps the handle its caller already holds.
    if (pEffect->m_Handle == V_SOUND_INVALID_HANDLE)
        pEffect->m_Handle = ++s.m_LastHandle;

    if (!IsBlocked(pEffect))
    {
        float fade = 0.0f;
        // An effect that cannot be heard takes no sound and no file lock. It does need a duration,
        // by which Update wraps or ends its play time, so without one it fails.
        if (CallPositionCallback(pEffect, fade) && pEffect->m_Properties.m_Volume == 0.0f)
        {
            pEffect->m_State = V_SOUND_EFFECT_STATE_INAUDIBLE;
            if (pEffect->m_Duration == 0.0f && !WorkOutDuration(pEffect))
            {
                ResetEffect(pEffect);
                return V_SOUND_INVALID_HANDLE;
            }
            return pEffect->m_Handle;
        }
        V_ASSERT(!pEffect->m_LockedCache);
        const uint8_t* pData = nullptr;
        uint32_t size = 0;
        // The file stays locked while the sound runs, since the mixer is given a pointer into it.
        // ResetEffect or the finish callback unlocks it.
        if (!s.m_SoundCache.Lock(pEffect->m_hCacheFile, pData, size))
        {
            ResetEffect(pEffect);
            return V_SOUND_INVALID_HANDLE;
        }
        pEffect->m_LockedCache = true;
        // A file the mixer has no channels for would be refused at every start, a loop at every turn: it is named
        // to the user once and the effect ends.
        if (V_SoundManager::IsOfUnplayableType(pData, size, pEffect->m_Properties.m_Type))
        {
            V_Sound::ReportUnplayableSound(NameOf(pEffect->m_hCacheFile));
            ResetEffect(pEffect);
            return V_SOUND_INVALID_HANDLE;
        }
        const float late = SecondsSince(pEffect->m_StartTick);
        // Only what is left of the requested fade-in is used. With a fade-in of 2 seconds and a
        // start 0.5 seconds late, 1.5 remain, and a callback fade of 0.25 makes 1.75. After 2
        // seconds or more only the callback's fade counts.
        const float fadeIn = fade + (pEffect->m_FadeIn > late ? pEffect->m_FadeIn - late : 0.0f);
        // The callback gets the handle and not the effect's address, so a late call for an effect
        // that is gone does not reach whichever one uses the slot next. Starting at m_PlayTime
        // lets an effect that was silent continue where it would be by now.
        const uint32_t hSound = V_SoundManager::PlaySound(
            pData, size, pEffect->m_Properties, &V_SoundEffectManager::OnSoundFinished,
            reinterpret_cast<void*>(static_cast<uintptr_t>(pEffect->m_Handle)), fadeIn, pEffect->m_PlayTime);
        if (hSound != V_SOUND_INVALID_HANDLE)
        {
            pEffect->m_hSound = hSound;
            pEffect->m_State = V_SOUND_EFFECT_STATE_PLAYING;
            if (pEffect->m_Duration == 0.0f)
                pEffect->m_Duration = V_SoundManager::GetSoundDuration(hSound);
            if (pEffect->m_Duration == 0.0f)
            {
                // A sound of no length is stopped before the effect lets it go.
                V_SoundManager::StopSound(hSound, 0.0f);
                pEffect->m_hSound = V_SOUND_INVALID_HANDLE;
                ResetEffect(pEffect);
                return V_SOUND_INVALID_HANDLE;
            }
            const int32_t id = pEffect->m_SimultaneousID;
            // Stops at 255, as one more would wrap the byte to 0 and lift the limit.
            if (id >= 0 && s.m_pSimultaneousCounter[id] < 255)
                ++s.m_pSimultaneousCounter[id];
            return pEffect->m_Handle;
        }
        V_ASSERT(pEffect->m_LockedCache);
        // The mixer gave no sound, so the file is unlocked. A looping effect goes on to wait, and
        // its next Start expects the file not to be locked.
        const bool unlocked = s.m_SoundCache.Unlock(pEffect->m_hCacheFile);
        V_ASSERT((unlocked));
        pEffect->m_LockedCache = false;
    }

    // Reached when the effect is blocked or got no sound. A one-shot effect ends here, since
    // starting it later would be out of time; a loop waits and is tried again by Update.
    if (!pEffect->m_Properties.m_Loop)
    {
        ResetEffect(pEffect);
        return V_SOUND_INVALID_HANDLE;
    }
    pEffect->m_State = V_SOUND_EFFECT_STATE_WAITING;
    if (pEffect->m_Duration == 0.0f && !WorkOutDuration(pEffect))
    {
        ResetEffect(pEffect);
        return V_SOUND_INVALID_HANDLE;
    }
    return pEffect->m_Handle;
}

// Called by the sound manager when a sound ends, with the effect's handle as data. It resets the
// effect but does not free the node, so a walk over the live list is not disturbed; Update unlinks
// it.
void V_SoundEffectManager::OnSoundFinished(uint32_t, void* pData)
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pData));
    if (!s.m_IsInitialized || handle == V_SOUND_INVALID_HANDLE)
        return;
    V_SoundEffect* pEffect = FindEffect(handle);
    if (!pEffect)
        return;
    pEffect->m_hSound = V_SOUND_INVALID_HANDLE;
    ReleaseCounter(pEffect);
    // The sound ended because the effect faded out of hearing, so the effect itself lives on
    // without sound or file lock until Update finds it audible again.
    if (pEffect->m_State == V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE)
    {
        if (pEffect->m_LockedCache)
            s.m_SoundCache.Unlock(pEffect->m_hCacheFile);
        pEffect->m_LockedCache = false;
        pEffect->m_State = V_SOUND_EFFECT_STATE_INAUDIBLE;
        return;
    }
    ResetEffect(pEffect);
}

// Ends an effect according to its state; the lock must be held. Waiting and inaudible effects have
// no sound to stop and are reset at once. With a fade, the counter stays taken until the finish
// callback comes; without one, it is given back immediately, so a new play of the same ID can
// start right away.
void V_SoundEffectManager::Stop(V_SoundEffect* pEffect, float fade)
{
    if (pEffect->m_State == V_SOUND_EFFECT_STATE_WAITING || pEffect->m_State == V_SOUND_EFFECT_STATE_INAUDIBLE)
    {
        ResetEffect(pEffect);
        return;
    }
    if (pEffect->m_hSound == V_SOUND_INVALID_HANDLE)
        return;
    V_SoundManager::StopSound(pEffect->m_hSound, fade);
    if (fade > 0.0f)
    {
        // Replaces a fade to inaudible too, so that the finish callback resets the effect and does
        // not keep it for later.
        pEffect->m_State = V_SOUND_EFFECT_STATE_STOPPING;
        return;
    }
    pEffect->m_hSound = V_SOUND_INVALID_HANDLE;
    pEffect->m_State = V_SOUND_EFFECT_STATE_STOPPED;
    ReleaseCounter(pEffect);
}

void V_SoundEffectManager::StopEffect(uint32_t handle, float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    // Handle 0 is filtered out here because FindEffect asserts on it. The other calls that take a
    // handle do the same.
    if (V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr)
        Stop(pEffect, fade);
}

void V_SoundEffectManager::StopAllEffects(float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    // Stop may reset an effect but does not unlink it, so next can be read afterwards.
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
        if (hNode->element->m_State != V_SOUND_EFFECT_STATE_FREE)
            Stop(hNode->element, fade);
}

void V_SoundEffectManager::PauseEffect(uint32_t handle, float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    // Effects that are waiting or inaudible have no sound, so the call leaves them as they are.
    if (V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr)
        if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
            V_SoundManager::PauseSound(pEffect->m_hSound, fade);
}

void V_SoundEffectManager::ResumeEffect(uint32_t handle, float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    if (V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr)
        if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
            V_SoundManager::ResumeSound(pEffect->m_hSound, fade);
}

void V_SoundEffectManager::PauseAllEffects(float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
        if (hNode->element->m_hSound != V_SOUND_INVALID_HANDLE)
            V_SoundManager::PauseSound(hNode->element->m_hSound, fade);
}

void V_SoundEffectManager::ResumeAllEffects(float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNode->next)
        if (hNode->element->m_hSound != V_SOUND_INVALID_HANDLE)
            V_SoundManager::ResumeSound(hNode->element->m_hSound, fade);
}

// Sets the current volume, clamped to 0..1, and on request the base volume. For a positional
// effect with a callback, Update works the volume out again from the base, so a change that leaves
// the base alone lasts only until then.
void V_SoundEffectManager::SetEffectVolume(uint32_t handle, float volume, bool setBaseVolume, float fade)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr;
    if (!pEffect)
        return;
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    pEffect->m_Properties.m_Volume = volume;
    if (setBaseVolume)
        pEffect->m_BaseVolume = volume;
    if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
        V_SoundManager::SetSoundVolume(pEffect->m_hSound, volume, fade);
}

// Ignored for 3D sounds, which are placed by position. The value is stored even when no sound
// runs, so that a later start uses it.
void V_SoundEffectManager::SetEffectPan(uint32_t handle, float pan)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr;
    if (!pEffect || (pEffect->m_Properties.m_Type & V_SOUND_TYPE_3D) != 0)
        return;
    pEffect->m_Properties.m_Pan = pan;
    if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
        V_SoundManager::SetSoundPan(pEffect->m_hSound, pan);
}

void V_SoundEffectManager::SetEffectPitch(uint32_t handle, float pitch)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr;
    if (!pEffect)
        return;
    pEffect->m_Properties.m_Pitch = pitch;
    if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
        V_SoundManager::SetSoundPitch(pEffect->m_hSound, pitch);
}

void V_SoundEffectManager::SetEffectPosition(uint32_t handle, const V_Vector& position)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr;
    if (!pEffect)
        return;
    pEffect->m_Properties.m_Position = position;
    // For a sound that is not 3D the position is only stored; the mixer is not told.
    if (pEffect->m_hSound != V_SOUND_INVALID_HANDLE && (pEffect->m_Properties.m_Type & V_SOUND_TYPE_3D) != 0)
        V_SoundManager::SetSoundPosition(pEffect->m_hSound, position);
}

bool V_SoundEffectManager::GetEffectPosition(uint32_t handle, V_Vector& position)
{
    V_CriticalSectionLock lock(EffectManagerState().m_Lock);
    const V_SoundEffect* pEffect = handle ? FindEffect(handle) : nullptr;
    if (pEffect)
        position = pEffect->GetEffectivePosition();
    return pEffect != nullptr;
}

// Locking makes the cache provide the file's data, and unlocking right after leaves no hold on it.
// False means that the file could not be added, locked or unlocked.
bool V_SoundEffectManager::PrepareFile(uint32_t entry, V_ArkHandle hArchive)
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    V_FileCacheHandle hFile = s.m_SoundCache.AddFile(entry, hArchive);
    const uint8_t* pData = nullptr;
    uint32_t size = 0;
    if (!hFile || !s.m_SoundCache.Lock(hFile, pData, size))
        return false;
    return s.m_SoundCache.Unlock(hFile);
}

bool V_SoundEffectManager::IsEffectsMuted()
{
    return V_SoundManager::IsSoundTypeMuted(V_SOUND_EFFECT_VOLUME_GROUP);
}

float V_SoundEffectManager::GetEffectsVolume()
{
    return V_SoundManager::GetGroupVolume(V_SOUND_EFFECT_VOLUME_GROUP);
}

void V_SoundEffectManager::SetEffectsVolume(float volume)
{
    V_SoundManager::SetGroupVolume(V_SOUND_EFFECT_VOLUME_GROUP, volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume));
}

void V_SoundEffectManager::SetEffectsMuted(bool mute)
{
    V_SoundManager::SetSoundTypeMuted(V_SOUND_EFFECT_VOLUME_GROUP, mute);
}

// Drives all live effects once per call: unlinks the finished ones, advances play time, follows
// the position callback and retries those that wait. The order matters, as play time must be
// current before Start uses it as the sound's start position.
void V_SoundEffectManager::Update()
{
    EffectState& s = EffectManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    if (!s.m_IsInitialized)
        return;
    const uint32_t now = GetTickCount();
    const float dt = static_cast<float>(V_Timer::GetElapsedTicks(s.m_LastUpdateTick, now)) * 0.001f;
    s.m_LastUpdateTick = now;

    EffectNode* hNext = nullptr;
    for (EffectNode* hNode = FirstLive(); hNode; hNode = hNext)
    {
        // Read before anything else, because Free may unlink this node.
        hNext = hNode->next;
        V_SoundEffect* pEffect = hNode->element;
        if (pEffect->m_State == V_SOUND_EFFECT_STATE_FREE)
        {
            Free(pEffect);
            continue;
        }
        // Advances without regard to whether a sound runs, so an inaudible effect keeps its place
        // in time.
        pEffect->m_PlayTime += dt;
        if (pEffect->m_Duration > 0.0f && pEffect->m_PlayTime > pEffect->m_Duration)
        {
            if (pEffect->m_Properties.m_Loop)
            {
                // Repeats for steps longer than the sound: at a duration of 2 seconds, a play time
                // of 4.5 becomes 2.5 and then 0.5.
                while (pEffect->m_PlayTime > pEffect->m_Duration)
                    pEffect->m_PlayTime -= pEffect->m_Duration;
            }
            else if (pEffect->m_State == V_SOUND_EFFECT_STATE_INAUDIBLE)
            {
                ResetEffect(pEffect);
                Free(pEffect);
                continue;
            }
        }

        float fade = 0.0f;
        // For an effect that is stopping, the callback still runs, but no branch below applies to
        // that state, so its fade-out is not overwritten.
        if (pEffect->m_State != V_SOUND_EFFECT_STATE_STOPPED && CallPositionCallback(pEffect, fade))
        {
            const float volume = pEffect->m_Properties.m_Volume;
            if (volume > 0.0f)
            {
                // Heard again before the fade ended: the effect returns to PLAYING, and the next
                // test then sends the new volume in the same pass.
                if (pEffect->m_State == V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE)
                {
                    pEffect->m_State = V_SOUND_EFFECT_STATE_PLAYING;
                    pEffect->m_InaudibleFadeStart = pEffect->m_InaudibleFadeLength = 0;
                }
                if (pEffect->m_State == V_SOUND_EFFECT_STATE_INAUDIBLE)
                    Start(pEffect);
                else if (pEffect->m_State == V_SOUND_EFFECT_STATE_PLAYING &&
                         pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
                {
                    V_SoundManager::SetSoundVolume(pEffect->m_hSound, volume, fade);
                    if ((pEffect->m_Properties.m_Type & V_SOUND_TYPE_3D) != 0)
                        V_SoundManager::SetSoundPosition(pEffect->m_hSound, pEffect->m_Properties.m_Position);
                    else
                        V_SoundManager::SetSoundPan(pEffect->m_hSound, pEffect->m_Properties.m_Pan);
                }
            }
            else if (pEffect->m_State == V_SOUND_EFFECT_STATE_PLAYING && pEffect->m_hSound != V_SOUND_INVALID_HANDLE)
            {
                // The sound is kept while it fades, and is stopped further down once the fade time
                // has passed.
                pEffect->m_State = V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE;
                pEffect->m_InaudibleFadeStart = now;
                // Seconds become whole milliseconds, rounded to the nearest: 0.25 gives 250.
                pEffect->m_InaudibleFadeLength = static_cast<uint32_t>(fade * 1000.0f + 0.5f);
                if ((pEffect->m_Properties.m_Type & V_SOUND_TYPE_3D) != 0)
                    V_SoundManager::SetSoundPosition(pEffect->m_hSound, pEffect->m_Properties.m_Position);
                V_SoundManager::SetSoundVolume(pEffect->m_hSound, 0.0f, fade);
            }
            else if (pEffect->m_State == V_SOUND_EFFECT_STATE_WAITING)
                pEffect->m_State = V_SOUND_EFFECT_STATE_INAUDIBLE;
        }

        if (pEffect->m_State == V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE && pEffect->m_InaudibleFadeLength != 0 &&
            V_Timer::GetElapsedTicks(pEffect->m_InaudibleFadeStart, now) >= pEffect->m_InaudibleFadeLength)
        {
            // The finish callback makes it inaudible.
            V_SoundManager::StopSound(pEffect->m_hSound, 0.0f);
            // A length of 0 means no stop is due, so the stop is not sent again in a later Update.
            pEffect->m_InaudibleFadeStart = pEffect->m_InaudibleFadeLength = 0;
        }
        // Tried on every Update until the limit lets the loop in or a sound is available, or until
        // Start gives up and resets the effect.
        if (pEffect->m_State == V_SOUND_EFFECT_STATE_WAITING)
            Start(pEffect);
    }
}
