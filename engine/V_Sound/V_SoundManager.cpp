/*
 * Plays sounds on a fixed pool of nodes, each given a channel in Init, and steers them by handle.
 * A start detects the sound's type, takes a free node of that type or steals an active one of
 * lower priority, opens the source on it and moves it to the active list. The timer thread then
 * refills and fades the active nodes, while Update collects the stopped ones, frees them and runs
 * their finish callbacks outside the lock. The lock guards the nodes and both lists between the
 * threads. Volume groups scale a node by the product of the groups it belongs to. Without Init,
 * starts and calls by handle do nothing.
 */
#include "V_Sound/V_SoundManager.h"

#include "V_Sound/V_SoundChannel.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CriticalSection.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <atomic>

namespace
{
// PlayLocked adds this bit to the groups of every sound it opens, which is how the master volume
// reaches them all.
constexpr uint32_t kMasterGroup = 1;

// m_Volume is the value GetGroupFactor multiplies, and m_SavedVolume is the one to come back to
// after a mute. Muting a group at 0.6 gives saved 0.6 and volume 0; setting 0.8 meanwhile changes
// just the saved value, and unmuting then gives 0.8.
struct VolumeGroup
{
    uint32_t m_Bits = 0;
    float m_SavedVolume = 1.0f;
    float m_Volume = 1.0f;
    bool m_IsMuted = false;
};

struct ManagerState
{
    // Read by the timer thread before it takes the lock.
    std::atomic<bool> m_IsInitialized{false};
    // Owns the nodes. The two lists below hold pointers into this array, so they must be emptied
    // whenever it is deleted.
    V_SoundNode* m_pSoundNodes = nullptr;
    uint32_t m_SoundTotal = 0;
    V_PointerList<V_SoundNode> m_ActiveNodes;
    V_PointerList<V_SoundNode> m_FreeNodes;
    UINT m_TimerID = 0;
    // The period after clamping, kept because timeEndPeriod must get the same value as
    // timeBeginPeriod.
    UINT m_TimerPeriod = 0;
    // Raised before each use, so the first sound after Init gets handle 1.
    uint32_t m_LastHandle = 0;
    V_CopyList<VolumeGroup> m_VolumeGroups;
    // The finish callbacks of one frame tick, run after the lock is let go; one per node at the most.
    V_SoundFinish* m_pFinished = nullptr;
    V_CriticalSection m_Lock;
};

// Built once and never destroyed, so the timer thread never meets a lock torn down by the order of exit.
ManagerState& SoundManagerState()
{
    static ManagerState* state = new ManagerState;
    return *state;
}

// Compares for equality, not by mask: looking for 6 finds neither group 2 nor group 4. Null when
// there is no match.
VolumeGroup* FindGroup(uint32_t bits)
{
    V_CopyList<VolumeGroup>::Node* hNode = nullptr;
    for (VolumeGroup* pGroup = SoundManagerState().m_VolumeGroups.GetHead(hNode); pGroup;
         pGroup = SoundManagerState().m_VolumeGroups.GetNextNode(hNode))
        if (pGroup->m_Bits == bits)
            return pGroup;
    return nullptr;
}

bool IsTypeUsable(uint32_t type)
{
    V_ASSERT_MSG(V_IsSoundTypeComplete(type), u"Incomplete sound type specified.");
    V_ASSERT_MSG(V_IsSoundType3DMono(type), u"3D sound buffers must use mono channels.");
    return V_IsSoundTypeComplete(type) && V_IsSoundType3DMono(type);
}

// The two places a sound is played from.
struct MemorySource
{
    // A bare pointer to the caller's block, neither copied nor freed by this struct.
    const uint8_t* pBuffer;
    uint32_t bufferSize;

    bool Detect(uint32_t& type, int32_t& format) const
    {
        return V_SoundFile::DetectFormat(type, format, pBuffer, bufferSize);
    }
    bool Open(V_SoundNode& node, const V_SoundProperties& properties) const
    {
        return node.Open(pBuffer, bufferSize, properties);
    }
    bool OpenFile(V_SoundFile& file, int32_t format) const
    {
        // No target format, but the duration is not skipped, since DurationOf opens the file just
        // to read it.
        return file.Open(pBuffer, bufferSize, format, nullptr, false);
    }
};

// Offers the same three calls as MemorySource, so the Play and DurationOf templates work with
// either.
struct ArchiveSource
{
    uint32_t entry;
    V_ArkHandle hArchive;

    bool Detect(uint32_t& type, int32_t& format) const
    {
        return V_SoundFile::DetectFormat(type, format, entry, hArchive);
    }
    bool Open(V_SoundNode& node, const V_SoundProperties& properties) const
    {
        return node.Open(entry, hArchive, properties);
    }
    bool OpenFile(V_SoundFile& file, int32_t format) const
    {
        return file.Open(entry, hArchive, format, nullptr, false);
    }
};

// Reads the length through a file object of its own, so it takes no node from the pool and needs
// no prior Init. Data that is not recognised or does not open gives 0.
template <typename Source> float DurationOf(const Source& source)
{
    ManagerState& s = SoundManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    uint32_t type = 0;
    int32_t format = V_SOUND_FORMAT_INVALID;
    if (!source.Detect(type, format))
        return 0.0f;
    V_SoundFile file;
    if (!source.OpenFile(file, format))
        return 0.0f;
    const float duration = file.GetDuration();
    file.Close();
    return duration;
}

// The node of an active handle under the lock, handed to use; neutral when there is none.
template <typename Result, typename Use> Result WithNode(uint32_t handle, Result neutral, Use use)
{
    ManagerState& s = SoundManagerState();
    // Tested before the lock, so calls made before Init or after Shutdown get the neutral value at
    // once.
    if (!s.m_IsInitialized)
        return neutral;
    V_CriticalSectionLock lock(s.m_Lock);
    V_ASSERT(handle != V_SOUND_INVALID_HANDLE);
    V_PointerList<V_SoundNode>::Node* hNode = nullptr;
    // A linear search of the active list. A handle stays findable after its sound stops until
    // Update collects the node, or until a steal takes it; from then on callers get the neutral
    // value. The use callable runs with the lock held and holds up the refills, so it should be
    // short and run no client callbacks.
    for (V_SoundNode* pNode = s.m_ActiveNodes.GetHead(hNode); pNode; pNode = s.m_ActiveNodes.GetNextNode(hNode, hNode))
        if (pNode->GetHandle() == handle)
            return use(*pNode);
    return neutral;
}

// For calls without a result: wraps the callable so that it returns a dummy 0 and passes it to the
// overload above.
template <typename Use> void WithNode(uint32_t handle, Use use)
{
    WithNode(handle, 0,
             [&use](V_SoundNode& node)
             {
                 use(node);
                 return 0;
             });
}
} // namespace

bool V_SoundManager::Init(const V_SoundInitInfo& info)
{
    ManagerState& s = SoundManagerState();
    if (s.m_IsInitialized)
        return false;
    V_ASSERT(info.m_TimerPeriod > 0);
    V_ASSERT(info.m_TimerResolution > 0);
    if (info.m_TimerPeriod == 0 || info.m_TimerResolution == 0)
        return false;

    V_CriticalSectionLock lock(s.m_Lock);
    uint32_t total = 0;
    // One node per requested buffer: counts of 8 and 16 make 24 nodes.
    for (uint32_t i = 0; i < info.m_NumBufferTypes; ++i)
        total += info.m_pBufferCount[i];
    V_ASSERT(total > 0);
    if (total == 0)
        return false;
    s.m_SoundTotal = total;
    s.m_pSoundNodes = V_NewArray<V_SoundNode>(total, V_THIS_FILE, __LINE__);
    V_ASSERT(s.m_pSoundNodes);
    s.m_pFinished = V_NewArray<V_SoundFinish>(total, V_THIS_FILE, __LINE__);
    s.m_ActiveNodes.Init(total, 1);
    s.m_FreeNodes.Init(total, 1);
    // Runs on across the groups, so with counts of 8 and 16 nodes 0 to 7 get the first type and
    // nodes 8 to 23 the second.
    uint32_t next = 0;
    for (uint32_t group = 0; group < info.m_NumBufferTypes; ++group)
        for (uint32_t k = 0; k < info.m_pBufferCount[group]; ++k)
        {
            IsTypeUsable(info.m_pBufferType[group]);
            s.m_pSoundNodes[next++].SetType(info.m_pBufferType[group]);
        }
    for (uint32_t i = 0; i < total; ++i)
    {
        V_SoundNode& node = s.m_pSoundNodes[i];
        // The channel is asked for by the node's type, so the types must all be set before this
        // loop.
        V_SoundChannel* pChannel = V_Sound::AcquireChannel(node.GetType());
        V_ASSERT(pChannel);
        node.SetChannel(pChannel);
        node.SetState(V_SOUND_NODE_STATE_FREE);
        s.m_FreeNodes.AddTail(&node);
    }

    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR)
        return false;
    UINT period = info.m_TimerPeriod;
    // Brings the period into the range the device allows: with a range of 5 to 1000, a request of
    // 1 becomes 5 and one of 2000 becomes 1000.
    period = period < caps.wPeriodMin ? caps.wPeriodMin : (period > caps.wPeriodMax ? caps.wPeriodMax : period);
    s.m_TimerPeriod = period;
    // Must be paired with the timeEndPeriod in Shutdown, or the raised timer resolution stays
    // requested.
    timeBeginPeriod(period);

    s.m_VolumeGroups.Init(4, 4);
    // The master group exists from the start, so its volume and mute calls find it without an
    // AddVolumeGroup.
    s.m_VolumeGroups.AddTail({kMasterGroup, 1.0f, 1.0f, false});
    s.m_LastHandle = 0;
    // The flag goes up before the timer starts, so its first tick already refills.
    s.m_IsInitialized = true;
    s.m_TimerID = timeSetEvent(period, info.m_TimerResolution, &V_SoundManager::OnTimer, 0, TIME_PERIODIC);
    V_ASSERT(s.m_TimerID != 0);
    return true;
}

// Undoes Init in reverse: the timer first, then the sounds, the channels, the nodes and the lists.
// Does nothing when the manager is not running, so a second call is harmless.
void V_SoundManager::Shutdown()
{
    ManagerState& s = SoundManagerState();
    if (!s.m_IsInitialized)
        return;
    V_ASSERT(s.m_pSoundNodes);
    V_ASSERT(s.m_TimerID);
    // The timer goes first, without the lock, since its callback waits for the lock.
    s.m_IsInitialized = false;
    if (s.m_TimerID)
        timeKillEvent(s.m_TimerID);
    s.m_TimerID = 0;
    timeEndPeriod(s.m_TimerPeriod);

    // Held to the end, so no other holder of the lock can walk the lists between the deletion of
    // the nodes and the clearing of the pointers to them.
    V_CriticalSectionLock lock(s.m_Lock);
    V_PointerList<V_SoundNode>::Node* hNode = nullptr;
    for (V_SoundNode* pNode = s.m_ActiveNodes.GetHead(hNode); pNode; pNode = s.m_ActiveNodes.GetNextNode(hNode, hNode))
        if (pNode->GetState() != V_SOUND_NODE_STATE_STOPPED)
            pNode->Stop(0.0f);
    // The channels go back to the sound system, so a later start finds them again.
    for (uint32_t i = 0; i < s.m_SoundTotal; ++i)
        if (V_SoundChannel* pChannel = s.m_pSoundNodes[i].GetChannel())
        {
            s.m_pSoundNodes[i].Reset();
            V_Sound::ReleaseChannel(pChannel);
        }
    V_DeleteArray(s.m_pSoundNodes);
    s.m_pSoundNodes = nullptr;
    V_DeleteArray(s.m_pFinished);
    s.m_pFinished = nullptr;
    s.m_SoundTotal = 0;
    s.m_ActiveNodes.RemoveAll();
    s.m_FreeNodes.RemoveAll();
    s.m_VolumeGroups.Clear();
}

bool V_SoundManager::IsInitialized()
{
    return SoundManagerState().m_IsInitialized;
}

// The same lock the timer callback waits for: whoever holds it holds up the refills, and must not
// run finish callbacks meanwhile.
V_CriticalSection& V_SoundManager::GetLock()
{
    return SoundManagerState().m_Lock;
}

// In milliseconds and after clamping, so it can differ from the period Init was asked for.
uint32_t V_SoundManager::GetTimerPeriod()
{
    return SoundManagerState().m_TimerPeriod;
}

// Counts the active list, which includes paused sounds and stopped ones that Update has not
// collected yet.
uint32_t V_SoundManager::GetNumActiveSounds()
{
    ManagerState& s = SoundManagerState();
    V_CriticalSectionLock lock(s.m_Lock);
    return s.m_ActiveNodes.GetSize();
}

// The caller must hold the lock. The node returned is still in the free list, whether it was free
// or has just been stolen; PlayLocked moves it once the sound plays, so a start that fails in
// between needs no list repair. Null means no free node of the type and no active one of lower
// priority.
V_SoundNode* V_SoundManager::AcquireNode(uint32_t type, uint32_t priority, V_SoundFinish& stolen)
{
    ManagerState& s = SoundManagerState();
    V_PointerList<V_SoundNode>::Node* hNode = nullptr;
    for (V_SoundNode* pNode = s.m_FreeNodes.GetHead(hNode); pNode; pNode = s.m_FreeNodes.GetNextNode(hNode, hNode))
        if (pNode->GetType() == type)
            return pNode;

    V_SoundNode* pVictim = nullptr;
    V_PointerList<V_SoundNode>::Node* hVictim = nullptr;
    // Finds the lowest priority that is strictly below the request; on a tie the earlier in the
    // list wins, which is the sound started first. A request of 50 against active 50, 30, 20 and
    // 20 takes the first 20; against nothing but 50s it fails.
    for (V_SoundNode* pNode = s.m_ActiveNodes.GetHead(hNode); pNode; pNode = s.m_ActiveNodes.GetNextNode(hNode, hNode))
        if (pNode->GetType() == type && pNode->GetPriority() < priority &&
            (!pVictim || pNode->GetPriority() < pVictim->GetPriority()))
        {
            pVictim = pNode;
            hVictim = hNode;
        }
    if (!pVictim)
        return nullptr;
    pVictim->Stop(0.0f);
    // The old sound's callback is taken out before the node is reused, because the coming Play
    // hands the node a new one.
    stolen = pVictim->TakeFinish();
    s.m_ActiveNodes.RemoveAt(hVictim);
    s.m_FreeNodes.AddHead(pVictim);
    return pVictim;
}

// Split from PlayLocked so that the lock's scope ends with the inner call, while the stolen
// callback lives on out here. It is run even when the new sound then fails to start, since the old
// one is gone either way.
template <typename Source>
uint32_t V_SoundManager::Play(const Source& source, V_SoundProperties& properties, V_SoundFinishCallback callback,
                              void* pData, float fadeIn, float startTime)
{
    V_SoundFinish stolen;
    const uint32_t handle = PlayLocked(source, properties, callback, pData, fadeIn, startTime, stolen);
    // A stolen sound is finished within this call, once the lock is let go: a callback that takes its client's
    // lock must never wait for it while holding this one.
    stolen.Run();
    return handle;
}

template <typename Source>
uint32_t V_SoundManager::PlayLocked(const Source& source, V_SoundProperties& properties, V_SoundFinishCallback callback,
                                    void* pData, float fadeIn, float startTime, V_SoundFinish& stolen)
{
    ManagerState& s = SoundManagerState();
    if (!s.m_IsInitialized)
        return V_SOUND_INVALID_HANDLE;
    V_CriticalSectionLock lock(s.m_Lock);
    // Writes the detected type and format back into the caller's properties. This must come before
    // AcquireNode, which matches the whole type: a mono 22050 file does not go to a 44100 node.
    if (!source.Detect(properties.m_Type, properties.m_Format))
    {
        V_ASSERT_MSG(false, u"Could not assess file type. Check to make sure the file exists.");
        return V_SOUND_INVALID_HANDLE;
    }
    V_ASSERT_MSG((properties.m_Format != V_SOUND_FORMAT_INVALID), u"Invalid sound format.");
    V_ASSERT_MSG(V_IsSoundTypeComplete(properties.m_Type), u"Invalid sound type.");
    V_ASSERT_MSG(V_IsSoundType3DMono(properties.m_Type), u"3D sounds should use mono channels only.");

    V_SoundNode* pNode = AcquireNode(properties.m_Type, properties.m_Priority, stolen);
    if (!pNode)
        return V_SOUND_INVALID_HANDLE;
    // Added before the open, since the node receives its groups with the properties.
    properties.m_VolumeGroups |= kMasterGroup;
    if (!source.Open(*pNode, properties))
    {
        pNode->Reset();
        return V_SOUND_INVALID_HANDLE;
    }
    // Given out before Play, so a start that fails there uses up a number and the next sound gets
    // the one after it.
    const uint32_t handle = ++s.m_LastHandle;
    pNode->SetHandle(handle);
    // Done before Play, so that playback begins at the wanted time and not at the start of the
    // file.
    if (startTime > 0.0f)
        pNode->SeekToTime(startTime);
    if (!pNode->Play(fadeIn, callback, pData))
        return V_SOUND_INVALID_HANDLE;
    // From here on calls by handle, the timer and Update see the node. Until then the lock keeps
    // the half-prepared state hidden.
    s.m_FreeNodes.RemovePtr(pNode);
    s.m_ActiveNodes.AddTail(pNode);
    return handle;
}

uint32_t V_SoundManager::PlaySound(const uint8_t* pBuffer, uint32_t bufferSize, V_SoundProperties& properties,
                                   V_SoundFinishCallback callback, void* pData, float fadeIn, float startTime)
{
    V_ASSERT(pBuffer);
    V_ASSERT(bufferSize > 0);
    // Repeats the asserted conditions as a plain test, so a null or empty block gives the invalid
    // handle where asserts are off.
    if (!pBuffer || bufferSize == 0)
        return V_SOUND_INVALID_HANDLE;
    return Play(MemorySource{pBuffer, bufferSize}, properties, callback, pData, fadeIn, startTime);
}

uint32_t V_SoundManager::PlaySound(uint32_t entry, V_ArkHandle hArchive, V_SoundProperties& properties,
                                   V_SoundFinishCallback callback, void* pData, float fadeIn, float startTime)
{
    return Play(ArchiveSource{entry, hArchive}, properties, callback, pData, fadeIn, startTime);
}

// Runs on the timer's thread, once per period. It changes node states but leaves the lists and the
// finish callbacks to Update, so client code does not run on this thread.
void V_SoundManager::OnTimer(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR)
{
    ManagerState& s = SoundManagerState();
    if (!s.m_IsInitialized)
        return;
    V_CriticalSectionLock lock(s.m_Lock);
    V_PointerList<V_SoundNode>::Node* hNode = nullptr;
    for (V_SoundNode* pNode = s.m_ActiveNodes.GetHead(hNode); pNode; pNode = s.m_ActiveNodes.GetNextNode(hNode, hNode))
    {
        const int32_t state = pNode->GetState();
        // Paused nodes need no data, and stopped ones just wait for Update to collect them.
        // Stopping nodes still need refills, as their fade-out is heard.
        if (state != V_SOUND_NODE_STATE_PLAYING && state != V_SOUND_NODE_STATE_STOPPING)
            continue;
        // False from the refill ends the sound at once. Otherwise the fade moves on one step, so
        // fades advance at the timer's pace and not the frame's.
        if (!pNode->Update())
            pNode->Stop(0.0f);
        else
            pNode->UpdateFade();
    }
}

void V_SoundManager::Update()
{
    ManagerState& s = SoundManagerState();
    if (!s.m_IsInitialized)
        return;
    // Counts the slots of m_pFinished used in this call. A finish callback must call neither
    // Update, which would overwrite the slots still to be run, nor Shutdown, which deletes the
    // array.
    uint32_t finished = 0;
    {
        V_CriticalSectionLock lock(s.m_Lock);
        V_PointerList<V_SoundNode>::Node* hNode = nullptr;
        s.m_ActiveNodes.GetHead(hNode);
        while (hNode)
        {
            V_SoundNode* pNode = s.m_ActiveNodes.GetElement(hNode);
            // Read before RemoveAt, after which hNode can no longer be used to reach the next
            // node.
            V_PointerList<V_SoundNode>::Node* hNext = hNode->next;
            if (pNode->GetState() == V_SOUND_NODE_STATE_STOPPED)
            {
                s.m_pFinished[finished++] = pNode->TakeFinish();
                s.m_ActiveNodes.RemoveAt(hNode);
                // The node is free before its callback runs, so a callback can start a new sound
                // on it. Added at the head, it is also the first one AcquireNode looks at.
                s.m_FreeNodes.AddHead(pNode);
            }
            hNode = hNext;
        }
    }
    // The callbacks run once the lock is let go, so a client's lock is only ever taken before this one.
    for (uint32_t i = 0; i < finished; ++i)
        s.m_pFinished[i].Run();
    // Reports from the refill thread are shown here, outside the lock, so the box never holds up the refills.
    V_Sound::ShowPendingErrors();
}

// A sound that is already stopping is left alone, so a second call neither restarts its fade nor
// cuts it short.
void V_SoundManager::StopSound(uint32_t handle, float fade)
{
    WithNode(handle,
             [fade](V_SoundNode& node)
             {
                 const int32_t state = node.GetState();
                 if (state == V_SOUND_NODE_STATE_PLAYING || state == V_SOUND_NODE_STATE_PAUSED)
                     node.Stop(fade);
             });
}

void V_SoundManager::PauseSound(uint32_t handle, float fade)
{
    WithNode(handle,
             [fade](V_SoundNode& node)
             {
                 if (node.GetState() == V_SOUND_NODE_STATE_PLAYING)
                     node.Pause(fade);
             });
}

// Playing sounds are passed on as well as paused ones, but a sound that is stopping cannot be
// brought back.
void V_SoundManager::ResumeSound(uint32_t handle, float fade)
{
    WithNode(handle,
             [fade](V_SoundNode& node)
             {
                 const int32_t state = node.GetState();
                 if (state == V_SOUND_NODE_STATE_PLAYING || state == V_SOUND_NODE_STATE_PAUSED)
                     node.Resume(fade);
             });
}

// Sets the sound's own volume; the factor of its groups is kept apart from it and set through
// SetGroupFactor.
void V_SoundManager::SetSoundVolume(uint32_t handle, float volume, float fade)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SetVolume(volume, fade); });
}

void V_SoundManager::SetSoundPitch(uint32_t handle, float pitch)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SetPitch(pitch); });
}

void V_SoundManager::SetSoundPan(uint32_t handle, float pan)
{
    WithNode(handle,
             [=](V_SoundNode& node)
             {
                 // Pan applies to 2D sounds; for a 3D sound, whose place comes from its position,
                 // the call is dropped.
                 if ((node.GetType() & V_SOUND_TYPE_3D) == 0)
                     node.SetPan(pan);
             });
}

// Unlike SetSoundPan, this and the other 3D setters do not test the type here but hand the value
// straight to the node.
void V_SoundManager::SetSoundPosition(uint32_t handle, const V_Vector& position)
{
    WithNode(handle, [&](V_SoundNode& node) { node.Set3DPosition(position); });
}

void V_SoundManager::SetSoundVelocity(uint32_t handle, const V_Vector& velocity)
{
    WithNode(handle, [&](V_SoundNode& node) { node.Set3DVelocity(velocity); });
}

void V_SoundManager::SetSoundConeOrientation(uint32_t handle, const V_Vector& orientation)
{
    WithNode(handle, [&](V_SoundNode& node) { node.Set3DConeOrientation(orientation); });
}

void V_SoundManager::SetSoundConeAngles(uint32_t handle, uint32_t inside, uint32_t outside)
{
    WithNode(handle, [=](V_SoundNode& node) { node.Set3DConeAngles(inside, outside); });
}

void V_SoundManager::SetSoundMinDistance(uint32_t handle, float distance)
{
    WithNode(handle, [=](V_SoundNode& node) { node.Set3DMinDistance(distance); });
}

void V_SoundManager::SetSoundMaxDistance(uint32_t handle, float distance)
{
    WithNode(handle, [=](V_SoundNode& node) { node.Set3DMaxDistance(distance); });
}

void V_SoundManager::SetSoundConeOutsideVolume(uint32_t handle, float volume)
{
    WithNode(handle, [=](V_SoundNode& node) { node.Set3DConeOutsideVolume(volume); });
}

void V_SoundManager::SeekSound(uint32_t handle, float seconds)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SeekToTime(seconds); });
}

// Counts from the next start on, when AcquireNode compares priorities to find a node to steal.
void V_SoundManager::SetSoundPriority(uint32_t handle, uint32_t priority)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SetPriority(priority); });
}

void V_SoundManager::SetSoundLoop(uint32_t handle, bool loop)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SetLoop(loop); });
}

void V_SoundManager::SetSoundType(uint32_t handle, uint32_t type)
{
    WithNode(handle, [=](V_SoundNode& node) { node.SetType(type); });
}

// An unknown or finished handle gives 0 too, the same as a sound at its very beginning;
// IsSoundPlaying tells the two apart. The other getters likewise answer with a neutral value.
float V_SoundManager::GetSoundTime(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetTime(); });
}

float V_SoundManager::GetSoundDuration(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetDuration(); });
}

float V_SoundManager::GetSoundVolume(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetVolume(); });
}

float V_SoundManager::GetSoundPitch(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetPitch(); });
}

float V_SoundManager::GetSoundPan(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetPan(); });
}

V_Vector V_SoundManager::GetSoundPosition(uint32_t handle)
{
    return WithNode(handle, V_Vector(), [](V_SoundNode& node) { return node.GetPosition(); });
}

V_Vector V_SoundManager::GetSoundVelocity(uint32_t handle)
{
    return WithNode(handle, V_Vector(), [](V_SoundNode& node) { return node.GetVelocity(); });
}

V_Vector V_SoundManager::GetSoundConeOrientation(uint32_t handle)
{
    return WithNode(handle, V_Vector(), [](V_SoundNode& node) { return node.GetConeOrientation(); });
}

void V_SoundManager::GetSoundConeAngles(uint32_t handle, uint32_t& inside, uint32_t& outside)
{
    // Cleared first because the void form of WithNode has no neutral result to give, so an unknown
    // handle leaves both angles at 0.
    inside = outside = 0;
    WithNode(handle, [&](V_SoundNode& node) { node.GetConeAngles(inside, outside); });
}

float V_SoundManager::GetSoundMinDistance(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetMinDistance(); });
}

float V_SoundManager::GetSoundMaxDistance(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetMaxDistance(); });
}

float V_SoundManager::GetSoundConeOutsideVolume(uint32_t handle)
{
    return WithNode(handle, 0.0f, [](V_SoundNode& node) { return node.GetConeOutsideVolume(); });
}

uint32_t V_SoundManager::GetSoundPriority(uint32_t handle)
{
    return WithNode(handle, 0u, [](V_SoundNode& node) { return node.GetPriority(); });
}

bool V_SoundManager::GetSoundLoop(uint32_t handle)
{
    return WithNode(handle, false, [](V_SoundNode& node) { return node.GetLoop(); });
}

uint32_t V_SoundManager::GetSoundType(uint32_t handle)
{
    return WithNode(handle, 0u, [](V_SoundNode& node) { return node.GetType(); });
}

// Paused sounds and those fading out count as playing, so this and IsSoundPaused can both be true.
// It turns false as soon as the node is stopped, even before Update collects it.
bool V_SoundManager::IsSoundPlaying(uint32_t handle)
{
    return WithNode(handle, false,
                    [](V_SoundNode& node)
                    {
                        const int32_t state = node.GetState();
                        return state == V_SOUND_NODE_STATE_PLAYING || state == V_SOUND_NODE_STATE_STOPPING ||
                               state == V_SOUND_NODE_STATE_PAUSED;
                    });
}

bool V_SoundManager::IsSoundPaused(uint32_t handle)
{
    return WithNode(handle, false, [](V_SoundNode& node) { return node.GetState() == V_SOUND_NODE_STATE_PAUSED; });
}

float V_SoundManager::GetFileDuration(const uint8_t* pBuffer, uint32_t bufferSize)
{
    if (!pBuffer || bufferSize == 0)
        return 0.0f;
    return DurationOf(MemorySource{pBuffer, bufferSize});
}

// True means the data was recognised but its type cannot be played; unrecognised data gives false.
// The type is taken by value and serves to pass in the 3D bit: a stereo file is unplayable with
// that bit, yet may be playable without it.
bool V_SoundManager::IsOfUnplayableType(const uint8_t* pBuffer, uint32_t bufferSize, uint32_t type)
{
    if (!pBuffer || bufferSize == 0)
        return false;
    V_CriticalSectionLock lock(SoundManagerState().m_Lock);
    int32_t format = V_SOUND_FORMAT_INVALID;
    return V_SoundFile::DetectFormat(type, format, pBuffer, bufferSize) &&
           (!V_IsSoundTypeComplete(type) || !V_IsSoundType3DMono(type));
}

float V_SoundManager::GetFileDuration(uint32_t entry, V_ArkHandle hArchive)
{
    return DurationOf(ArchiveSource{entry, hArchive});
}

// A repeated call for known bits keeps the group's current volume and ignores the new one.
// Shutdown clears the list, so groups have to be added again after each Init.
void V_SoundManager::AddVolumeGroup(uint32_t bits, float volume)
{
    // Groups are found by their bits, so a second group of the same bits could never be reached.
    if (!FindGroup(bits))
        SoundManagerState().m_VolumeGroups.AddTail({bits, volume, volume, false});
}

float V_SoundManager::GetGroupVolume(uint32_t bits)
{
    if (!SoundManagerState().m_IsInitialized)
        return 1.0f;
    const VolumeGroup* pGroup = FindGroup(bits);
    if (!pGroup)
        return 1.0f;
    // While muted, gives the volume that will return and not the 0 in effect, so a settings
    // display keeps its value.
    return pGroup->m_IsMuted ? pGroup->m_SavedVolume : pGroup->m_Volume;
}

// Here sharing one bit is enough, unlike in FindGroup. With group 1 at 0.5 and group 4 at 0.8, a
// sound with bits 5 gets 0.4. A muted group brings the product to 0, and with no matching group it
// stays 1.
float V_SoundManager::GetGroupFactor(uint32_t groups)
{
    float factor = 1.0f;
    V_CopyList<VolumeGroup>::Node* hNode = nullptr;
    for (VolumeGroup* pGroup = SoundManagerState().m_VolumeGroups.GetHead(hNode); pGroup;
         pGroup = SoundManagerState().m_VolumeGroups.GetNextNode(hNode))
        if ((pGroup->m_Bits & groups) != 0)
            factor *= pGroup->m_Volume;
    return factor;
}

void V_SoundManager::SetGroupVolume(uint32_t bits, float volume)
{
    ManagerState& s = SoundManagerState();
    if (!s.m_IsInitialized)
        return;
    volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    if (VolumeGroup* pGroup = FindGroup(bits))
    {
        // A change made during a mute is stored for later and stays unheard until the mute ends.
        if (pGroup->m_IsMuted)
            pGroup->m_SavedVolume = volume;
        else
            pGroup->m_Volume = volume;
    }
    V_CriticalSectionLock lock(s.m_Lock);
    for (uint32_t i = 0; i < s.m_SoundTotal; ++i)
    {
        V_SoundNode& node = s.m_pSoundNodes[i];
        if ((node.GetVolumeGroups() & bits) == 0)
            continue;
        // Worked out anew over all of the node's groups, because the changed group is just one
        // factor: with the master at 0.5, moving a second group from 0.8 to 0.4 takes the result
        // from 0.4 to 0.2.
        node.SetGroupFactor(GetGroupFactor(node.GetVolumeGroups()));
        // Sets the volume to its present value so that the new factor takes effect at once. This
        // relies on GetVolume giving the volume without the group factor, which would otherwise be
        // applied twice.
        node.SetVolume(node.GetVolume(), 0.0f);
    }
}

bool V_SoundManager::IsSoundTypeMuted(uint32_t bits)
{
    const VolumeGroup* pGroup = FindGroup(bits);
    return pGroup ? pGroup->m_IsMuted : false;
}

void V_SoundManager::SetSoundTypeMuted(uint32_t bits, bool mute)
{
    if (!SoundManagerState().m_IsInitialized)
        return;
    VolumeGroup* pGroup = FindGroup(bits);
    // Without this test a second mute would save the volume 0 over the real one, and unmuting
    // would stay silent.
    if (!pGroup || pGroup->m_IsMuted == mute)
        return;
    if (mute)
    {
        pGroup->m_SavedVolume = pGroup->m_Volume;
        SetGroupVolume(bits, 0.0f);
        // Raised after SetGroupVolume, which would otherwise take the 0 as the saved volume and
        // leave the group audible.
        pGroup->m_IsMuted = true;
    }
    else
    {
        // Lowered before SetGroupVolume, so that the saved volume goes into m_Volume and is heard
        // again.
        pGroup->m_IsMuted = false;
        SetGroupVolume(bits, pGroup->m_SavedVolume);
    }
}

bool V_SoundManager::IsMasterMuted()
{
    return IsSoundTypeMuted(kMasterGroup);
}

float V_SoundManager::GetMasterVolume()
{
    return GetGroupVolume(kMasterGroup);
}

// Clamped to 0 to 1 like any group volume; during a master mute it is kept for the unmute.
void V_SoundManager::SetMasterVolume(float volume)
{
    SetGroupVolume(kMasterGroup, volume);
}

void V_SoundManager::SetMasterMuted(bool mute)
{
    SetSoundTypeMuted(kMasterGroup, mute);
}
