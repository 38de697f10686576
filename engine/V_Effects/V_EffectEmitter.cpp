/*
 * Runs one emitter of an effect from start to death, with times in milliseconds and key frames
 * looked up by the elapsed fraction of its life. Start sets the clock and the first emission time;
 * Update then moves the emitter, updates and retires its objects, works out the window in which
 * emissions are due and steps through them, calling EmitObject for each. Emission, spin and sound
 * read the same key frames. Stop ends emission but lets live objects finish, after which Update
 * marks the emitter dead, while Kill releases them at once.
 */
#include "V_Effects/V_EffectEmitter.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectObjectManager.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/V_EffectTime.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// 2 pi / 1000: a rate in turns per second over milliseconds.
constexpr float kEmitterSpinPerMs = 0.006283186f;
} // namespace

V_EffectEmitter::V_EffectEmitter()
{
    m_Objects.Init(256, 256);
    // Reset calls StopSound, which hands a non-zero handle to the stop hook, so the handle has to
    // be cleared first.
    m_hSound = 0;
    Reset();
}

V_EffectEmitter::~V_EffectEmitter()
{
    m_Objects.FreeAll();
}

// Returns the emitter to its idle state, not running and dead. m_Objects is not emptied here; Kill
// does that.
void V_EffectEmitter::Reset()
{
    StopSound();
    m_pParentEffect = nullptr;
    m_IsRunning = false;
    m_IsDead = true;
    m_Life = 0;
    m_StartTime = 0;
    m_StopTime = 0;
    m_LastUpdateTime = 0;
    m_NextEmissionTime = 0;
    m_CountingEmissionTime = 0;
    m_SpinAngle = 0.0f;
    m_RoundRobinIndex = 0;
    m_EvenSpacingCounter = 0;
    m_KeyFramedPosition.Clear();
    m_KeyFramedRotation.SetIdentity();
    for (uint32_t& counter : m_FrameCounters)
        counter = 0;
    m_NumLaunched = 0;
    m_PreviousEmissionPosition.Clear();
    // All zeros, not identity, marks that there is no previous orientation to blend from.
    m_PreviousEmissionOrientation.Set(0.0f, 0.0f, 0.0f, 0.0f);
}

uint32_t V_EffectEmitter::ComputeLife(const V_EffectEmitterData& data) const
{
    return V_EffectScaledLife(*m_pParentEffect, data.GetLife(), data.GetLifeSpread(), data.m_LifeDetailFactor);
}

// Without data or a parent effect the limit is 0, which makes EmitObject and EmitEmitter return
// before creating anything.
uint32_t V_EffectEmitter::GetMaxObjects() const
{
    const V_EffectEmitterData* pData = GetData();
    return pData && m_pParentEffect ? pData->GetMaxObjects(m_pParentEffect->m_DetailLevel) : 0;
}

// Finds the first key frame with emission on. With a start of 1000, a life of 2000 and that key
// frame at 0.25, the first emission is due at 1500. If none has emission on, the time falls at the
// end of the life.
void V_EffectEmitter::SetFirstEmissionTime()
{
    float first = 1.0f;
    V_EffectEmitterData* pData = GetData();
    if (pData)
    {
        V_KeyFrameList<V_EffectEmitterKeyFrame>& list = pData->GetKeyFrames().GetList();
        const uint32_t count = pData->GetKeyFrames().GetCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            const V_EffectEmitterKeyFrame* pKeyFrame = list.GetKeyFrameAtIndex(i);
            if (pKeyFrame && pKeyFrame->m_EmissionOn)
            {
                first = pKeyFrame->m_Time;
                break;
            }
        }
    }
    m_NextEmissionTime = m_StartTime + V_EffectRoundMs(first * static_cast<float>(m_Life));
}

// m_Life and the emitter's data must be in place before this call, because the first emission time
// is derived from them.
void V_EffectEmitter::Start(uint32_t time)
{
    m_IsRunning = true;
    m_IsDead = false;
    m_StartTime = m_LastUpdateTime = time;
    m_RoundRobinIndex = 0;
    m_EvenSpacingCounter = 0;
    m_NumLaunched = 0;
    SetFirstEmissionTime();
    m_SpinAngle = 0.0f;
}

// Moves the given time to the next emission without changing the emitter, so Update can run it
// once to count emissions and again to make them. The emitter's data and parent effect must be
// set.
void V_EffectEmitter::AdvanceEmissionTime(uint32_t& time) const
{
    V_EffectEmitterData* pData = GetData();
    V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = pData->GetKeyFrames();
    V_EffectEmitterKeyFrame* pCurrent = nullptr;
    V_EffectEmitterKeyFrame* pNext = nullptr;
    const float alpha = keyFrames.GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    if (!pCurrent)
        return;
    const float factor = m_pParentEffect->GetDetailFactor(pData->m_IntervalDetailFactor);
    const float scale = m_pParentEffect->m_EmissionScale;
    if (pCurrent->m_Interpolate && pNext && pNext != pCurrent)
    {
        // Halfway between intervals of 100 and 50 the interval is 75; a detail factor of 1 and an
        // emission scale of 2 make the step 150. A step that rounds to 0 becomes 1, as the loops
        // in Update need the time to move forward.
        const float interval = static_cast<float>(pCurrent->m_Interval) +
                               alpha * (static_cast<float>(pNext->m_Interval) - static_cast<float>(pCurrent->m_Interval));
        const uint32_t step = V_EffectRoundMs(factor * interval * scale);
        const uint32_t stepped = time + (step != 0 ? step : 1);
        time = stepped;
        V_EffectEmitterKeyFrame* pAt = keyFrames.GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life));
        if (!pAt || pAt->m_EmissionOn)
            return;
        // Skip the span where emission is off, to the next key frame that turns it on.
        uint32_t resume = m_StartTime + m_Life;
        // The search begins behind the key frame in force, so an earlier one with emission on
        // cannot be picked. If no later one qualifies, the end of the life is the resume point.
        bool isAfter = false;
        V_KeyFrameList<V_EffectEmitterKeyFrame>& list = keyFrames.GetList();
        for (uint32_t i = 0; i < keyFrames.GetCount(); ++i)
        {
            V_EffectEmitterKeyFrame* pKeyFrame = list.GetKeyFrameAtIndex(i);
            if (pKeyFrame == pAt)
                isAfter = true;
            else if (isAfter && pKeyFrame && pKeyFrame->m_EmissionOn)
            {
                resume = m_StartTime + V_EffectRoundMs(static_cast<float>(m_Life) * pKeyFrame->m_Time);
                break;
            }
        }
        // Never backwards: past the end of a looping emitter's life the resume point lies behind.
        time = resume > stepped ? resume : stepped;
        return;
    }
    const uint32_t step = V_EffectRoundMs(factor * static_cast<float>(pCurrent->m_Interval) * scale);
    time += step != 0 ? step : 1;
}

// Adds up the spin between the given time and m_NextEmissionTime, one key frame segment at a time.
// The next emission time must therefore be advanced before this is called.
void V_EffectEmitter::AdvanceSpin(uint32_t from)
{
    V_EffectEmitterData* pData = GetData();
    if (!pData || pData->GetSpinMode() == 0)
        return;
    V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = pData->GetKeyFrames();
    const float life = static_cast<float>(V_EffectClampLife(m_Life));
    float f = V_EffectFraction(from, m_StartTime, m_Life);
    uint32_t tau = from;
    // Each pass moves to the next key frame; the bound only guards against a list that does not advance.
    for (uint32_t guard = 0; tau < m_NextEmissionTime && guard < 1024; ++guard)
    {
        V_EffectEmitterKeyFrame* pCurrent = nullptr;
        V_EffectEmitterKeyFrame* pNext = nullptr;
        const float alpha = keyFrames.GetKeyFramesAndAlpha(f, &pCurrent, &pNext);
        if (!pCurrent)
            break;
        // With no further key frame the rate stays constant: 0.5 turns per second over 1000 ms
        // adds about 3.14 radians.
        if (!pNext || pNext == pCurrent)
        {
            m_SpinAngle += pCurrent->m_SpinRate * static_cast<float>(m_NextEmissionTime - tau) * kEmitterSpinPerMs;
            break;
        }
        // When the next key frame is not later than the current one, the segment runs to the end
        // of the life instead.
        const float segmentEnd = pNext->m_Time > pCurrent->m_Time ? pNext->m_Time : 1.0f;
        float span = segmentEnd - f;
        const uint32_t dt = V_EffectRoundMs(span * life);
        float startRate = pCurrent->m_SpinRate;
        float endRate = pCurrent->m_SpinRate;
        if (pCurrent->m_Interpolate)
        {
            startRate = pCurrent->m_SpinRate + alpha * (pNext->m_SpinRate - pCurrent->m_SpinRate);
            endRate = pNext->m_SpinRate;
            if (tau + dt > m_NextEmissionTime)
            {
                // The next emission falls inside this segment, so both the end rate and the span
                // are cut to that moment.
                const float fEnd = V_EffectFraction(m_NextEmissionTime, m_StartTime, m_Life);
                const float segment = pNext->m_Time - pCurrent->m_Time;
                const float endAlpha = segment != 0.0f ? (fEnd - pCurrent->m_Time) / segment : 0.0f;
                endRate = pCurrent->m_SpinRate + endAlpha * (pNext->m_SpinRate - pCurrent->m_SpinRate);
                span = fEnd - f;
            }
        }
        // The average rate times a full turn equals the sum of both rates times pi. Rates of 1 and
        // 3 over half of a 1000 ms life average 2 turns per second for 0.5 s, which is one turn.
        m_SpinAngle += (startRate + endRate) * span * life * 0.001f * V_PI;
        // Neither the time nor the fraction would move forward, so another pass would repeat this
        // one.
        if (dt == 0 && pNext->m_Time <= f)
            break;
        f = pNext->m_Time;
        tau += dt;
    }
    if (m_SpinAngle >= V_TWO_PI)
        m_SpinAngle = std::fmod(m_SpinAngle, V_TWO_PI);
}

void V_EffectEmitter::Update(uint32_t time)
{
    V_ASSERT_MSG(m_pParentEffect, u"m_pParentEffect");
    V_EffectEmitterData* pData = GetData();
    if (!m_pParentEffect || !pData)
        return;
    V_Effect& effect = *m_pParentEffect;
    if (pData->m_MinDetailLevel > effect.m_DetailLevel)
    {
        Stop(time);
        return;
    }
    // The old update time is kept because it dates the burst and tells whether a stop came before
    // or after the last update.
    uint32_t previous = m_LastUpdateTime;
    m_LastUpdateTime = time;
    if (IsKeyFramed())
        UpdateMovement(time);
    if (time <= m_StartTime)
        return;

    const int32_t mode = pData->GetEmissionMode();
    if (mode == V_EMISSION_SINGLE_BURST && m_IsRunning)
    {
        // The whole burst is emitted at the previous update's time. Setting previous to the stop
        // time afterwards sends the rest of this call down the branch that waits for the objects
        // to die.
        if (IsLaunched())
            UpdateMovement(time);
        const uint32_t count = GetMaxObjects();
        for (uint32_t i = 0; i < count; ++i)
            EmitObject(previous, 1.0f);
        Stop(time);
        previous = time;
    }

    V_PointerList<V_EffectObject>::Node* hNode = m_Objects.GetHeadNode();
    while (hNode)
    {
        // Read before the update, since the current node may be removed from the list below.
        V_PointerList<V_EffectObject>::Node* hNext = hNode->next;
        V_EffectObject* pObject = hNode->element;
        pObject->Update(time);
        if (pObject->IsDead())
        {
            m_Objects.RemoveAt(hNode);
            V_EffectObjectManager::ReleaseObject(pObject);
        }
        else if (pObject->GetType() != 4 && effect.m_Opacity > 0.0f && effect.m_pManager)
        {
            pObject->m_DistanceSquared =
                pObject->m_FlightPath.GetPosition().GetDistanceSquared(effect.m_pManager->GetEyePosition());
            effect.m_pManager->AddDrawObject(pObject);
        }
        hNode = hNext;
    }

    // Emissions are due strictly before this time. With a start of 1000, a life of 500 and an
    // update at 1700, a non-continuous emitter's window ends at 1500, and the difference from the
    // current time triggers Stop further down.
    uint32_t windowEnd = time;
    if (!m_IsRunning)
    {
        if (previous >= m_StopTime)
        {
            if (m_Objects.IsEmpty())
                m_IsDead = true;
            if (IsLaunched())
                UpdateMovement(time);
            return;
        }
        // The stop came after the previous update, so emissions due before it are still made.
        windowEnd = m_StopTime;
    }
    else if (mode != V_EMISSION_CONTINUOUS && time - m_StartTime >= m_Life)
        windowEnd = m_StartTime + m_Life;
    else if (mode == V_EMISSION_CONTINUOUS && m_NextEmissionTime + m_Life < time)
    {
        // After a long pause a continuous emitter catches up on one life's worth at most.
        m_NextEmissionTime = time - m_Life;
        AdvanceEmissionTime(m_NextEmissionTime);
        AdvanceSpin(time - m_Life);
    }

    if (mode != V_EMISSION_SINGLE_BURST)
    {
        // A trial run counts the emissions due, to give each its fraction. With the next one at
        // 100, an interval of 50 and a window end of 220 there are three, at fractions 1/3, 2/3
        // and 1.
        uint32_t count = 0;
        m_CountingEmissionTime = m_NextEmissionTime;
        while (m_CountingEmissionTime < windowEnd)
        {
            AdvanceEmissionTime(m_CountingEmissionTime);
            ++count;
        }
        const uint32_t maxObjects = GetMaxObjects();
        for (uint32_t i = 1; m_NextEmissionTime < windowEnd; ++i)
        {
            // A launched emitter is moved to where it was at each emission, then to the current
            // time at the end of Update.
            if (IsLaunched())
                UpdateMovement(m_NextEmissionTime);
            EmitObject(m_NextEmissionTime, count != 0 ? static_cast<float>(i) / static_cast<float>(count) : 1.0f);
            if (mode == V_EMISSION_KEEP_FULL)
            {
                // A time of time - 1 keeps the loop going while there is room, and windowEnd ends
                // it. The test on i bounds the passes even when no object can be created.
                const bool refills = m_IsRunning && m_Objects.GetSize() < maxObjects && i < maxObjects;
                m_NextEmissionTime = refills ? time - 1 : windowEnd;
            }
            else
            {
                const uint32_t emitted = m_NextEmissionTime;
                AdvanceEmissionTime(m_NextEmissionTime);
                AdvanceSpin(emitted);
            }
        }
    }

    // Runs before Stop, so that a looping sound started here is also ended if the emitter stops in
    // this update.
    UpdateSounds(previous, time);
    if (windowEnd != time)
        Stop(time);
    if (IsLaunched())
        UpdateMovement(time);
}

void V_EffectEmitter::StopSound()
{
    if (m_hSound != 0 && V_EffectSoundHooks::s_pStop)
        V_EffectSoundHooks::s_pStop(m_hSound);
    m_hSound = 0;
}

// Starts a sound when the key frame in force differs from that of the previous update, or when the
// previous fraction was 0. A key frame passed entirely between two updates is not noticed.
void V_EffectEmitter::UpdateSounds(uint32_t previousTime, uint32_t time)
{
    V_EffectEmitterData* pData = GetData();
    V_EffectKeyFrames<V_EffectEmitterKeyFrame>& keyFrames = pData->GetKeyFrames();
    const float previousFraction = V_EffectFraction(previousTime, m_StartTime, m_Life);
    V_EffectEmitterKeyFrame* pBefore = keyFrames.GetKeyFrame(previousFraction);
    V_EffectEmitterKeyFrame* pNow = keyFrames.GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life));
    if (pNow && !(pNow == pBefore && previousFraction != 0.0f) && pNow->m_Sound != -1)
    {
        V_Vector position;
        GetPosition(position);
        const uint32_t hSound = V_Effect::StartSound(pNow->m_Sound, position);
        if (hSound != 0 && V_EffectSoundHooks::s_pIsLooping && V_EffectSoundHooks::s_pIsLooping(hSound))
        {
            // One looping sound is held at a time: the first stays and the new one is stopped.
            // Other sounds are not tracked once started.
            if (m_hSound != 0)
            {
                if (V_EffectSoundHooks::s_pStop)
                    V_EffectSoundHooks::s_pStop(hSound);
            }
            else
                m_hSound = hSound;
        }
    }
    if (m_hSound != 0)
    {
        V_Vector position;
        GetPosition(position);
        // A missing or failing move hook means the handle can no longer be followed, so it is
        // dropped without a stop call.
        if (!V_EffectSoundHooks::s_pMove || !V_EffectSoundHooks::s_pMove(m_hSound, position))
            m_hSound = 0;
    }
}

// Objects are told of the stop but stay in the list; Update keeps running them until they die.
void V_EffectEmitter::Stop(uint32_t time)
{
    m_IsRunning = false;
    m_StopTime = time;
    V_PointerList<V_EffectObject>::Node* hNode = nullptr;
    for (V_EffectObject* pObject = m_Objects.GetHead(hNode); pObject; pObject = m_Objects.GetNextNode(hNode, hNode))
        pObject->OnEmitterStopped(time);
    StopSound();
}

void V_EffectEmitter::Kill(uint32_t time, int32_t runEndAction)
{
    m_IsRunning = false;
    while (V_EffectObject* pObject = m_Objects.RemoveHead())
    {
        pObject->Stop(time, time, -1, runEndAction);
        V_EffectObjectManager::ReleaseObject(pObject);
    }
    StopSound();
}

// Moves the emitter's schedule and its objects by the same amount, so the elapsed fraction is kept
// when the clock has jumped by delta. A last update time of 0 counts as not set and stays 0.
void V_EffectEmitter::ShiftTime(uint32_t delta)
{
    m_StartTime += delta;
    m_NextEmissionTime += delta;
    if (m_LastUpdateTime != 0)
        m_LastUpdateTime += delta;
    V_PointerList<V_EffectObject>::Node* hNode = nullptr;
    for (V_EffectObject* pObject = m_Objects.GetHead(hNode); pObject; pObject = m_Objects.GetNextNode(hNode, hNode))
        pObject->ShiftTime(delta);
}

uint32_t V_EffectEmitter::CountObjects(int32_t objectType)
{
    uint32_t count = 0;
    V_PointerList<V_EffectObject>::Node* hNode = nullptr;
    for (V_EffectObject* pObject = m_Objects.GetHead(hNode); pObject; pObject = m_Objects.GetNextNode(hNode, hNode))
        if (pObject->GetType() == objectType)
            ++count;
    return count;
}

// Returns a data index, or a negative value when there is nothing to emit, and reports the list
// slot so that StartObject can pick the matching frame counter.
int32_t V_EffectEmitter::ChooseIndex(uint32_t time, uint32_t& slot)
{
    slot = 0;
    V_EffectEmitterData* pData = GetData();
    V_EffectEmitterKeyFrame* pKeyFrame =
        pData ? pData->GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life)) : nullptr;
    if (!pKeyFrame || pKeyFrame->m_Indices.m_Count == 0)
        return -1;
    const V_EffectIndexList& indices = pKeyFrame->m_Indices;
    const uint32_t count = indices.m_Count < V_EffectIndexList::kCapacity ? indices.m_Count : V_EffectIndexList::kCapacity;
    if (count == 1)
        return indices.m_Indices[0];
    if (pKeyFrame->m_RandomIndices)
        slot = V_EffectRandom::GetRandomInt(count - 1);
    else
    {
        // The counter is shared by all key frames: a value of 3 left by a longer list restarts at
        // 0 on a list of 2.
        if (m_RoundRobinIndex >= count)
            m_RoundRobinIndex = 0;
        slot = m_RoundRobinIndex++;
    }
    return indices.m_Indices[slot];
}

// Goes through ChooseIndex, so without random indices each call moves the round robin on just as
// an emission does.
V_BeamData* V_EffectEmitter::ChooseBeamData(uint32_t time)
{
    uint32_t slot = 0;
    const int32_t index = ChooseIndex(time, slot);
    V_EffectData* pEffectData = m_pParentEffect ? m_pParentEffect->GetData() : nullptr;
    if (index < 0 || !pEffectData)
        return nullptr;
    return pEffectData->GetBeamData(static_cast<uint32_t>(index));
}
