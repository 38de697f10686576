#pragma once
// What every effect object (particle, beam node, beam, light) shares in its definition: a name, a life, a flight
// path, the event settings, and per-surface variants of the event and collision settings (compositions). Each
// kind adds its own fields and key frames on top (V_EffectObjectKeyFrameData).

#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Effects/data/V_EffectKeyFrames.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class V_File;

// What happens at an object's events.
enum V_EffectEventAction : int32_t
{
    V_EVENT_NONE,
    V_EVENT_BECOME_ON_IMPACT,
    V_EVENT_BECOME_AT_DEATH,
    V_EVENT_LAUNCH_ON_IMPACT,
    V_EVENT_LAUNCH_AT_DEATH,
    V_EVENT_HOOK_ON_IMPACT,
};

// The event and collision settings of one composition index (40 bytes in files).
struct V_CompositionData
{
    int32_t m_CompositionIndex = -1;
    int32_t m_EventAction = V_EVENT_NONE;
    int32_t m_HostHookID = -1;
    bool m_HookNormal = false;
    bool m_ZeroVelocity = false;
    bool m_NewSpin = false;
    int32_t m_TargetIndex = -1;
    int32_t m_CollisionMode = 0;
    float m_BounceValue = 0.0f;
    float m_CollisionValue = 0.0f;
    int32_t m_MaxBounces = 5;
    int32_t m_EventSound = -1;

    bool operator==(const V_CompositionData& other) const = default;
};

class V_EffectObjectData
{
public:
    static constexpr uint32_t kNumTargetIndices = 16;

    V_EffectObjectData();
    ~V_EffectObjectData();
    V_EffectObjectData(const V_EffectObjectData&) = delete;
    V_EffectObjectData& operator=(const V_EffectObjectData&) = delete;

    // The flight path is left to the kinds' resets.
    void Reset();
    void CopyFrom(const V_EffectObjectData& other);
    bool operator==(const V_EffectObjectData& other) const;
    uint32_t GetMemorySize() const;

    void SetLife(uint32_t ms);
    void SetLifeSpread(uint32_t ms);
    uint32_t GetLife() const { return m_Life; }
    uint32_t GetLifeSpread() const { return m_LifeSpread; }

    int32_t GetEventIndex() const { return m_TargetIndices[0]; }
    void SetEventIndex(int32_t index) { m_TargetIndices[0] = index; }
    void ClearEventIndices();

    // Null, with nothing changed, when the index already has a record.
    V_CompositionData* AddComposition(int32_t index);
    // The record of the index, else the default composition.
    V_CompositionData* FindComposition(int32_t index);
    bool RemoveComposition(int32_t index);
    V_CompositionData* GetFirstComposition();
    V_CompositionData* GetNextComposition(V_CompositionData* pComposition);
    uint32_t GetNumCompositions() const { return m_Compositions.GetSize(); }
    // Appends a record read from a file; false when its index already has one.
    bool AppendComposition(const V_CompositionData& composition);

    V_EffectFlightPathData& GetFlightPathData() { return m_FlightPathData; }
    const V_EffectFlightPathData& GetFlightPathData() const { return m_FlightPathData; }

    V_String32 m_Name;
    // The active event settings, replaced from a composition by a running object.
    int32_t m_EventAction = V_EVENT_NONE;
    int32_t m_HostHookID = -1;
    bool m_HookNormal = false;
    bool m_ZeroVelocity = false;
    bool m_NewSpin = false;
    // The first is the event's target; the others only serve converting old files.
    int32_t m_TargetIndices[kNumTargetIndices];
    int32_t m_EventSound = -1;
    float m_LifeDetailFactor = 1.0f;
    float m_SizeDetailFactor = 1.0f;
    bool m_GroundCollision = false;
    V_CompositionData m_DefaultComposition;

protected:
    // The object record every kind's record carries: the shared fields, the compositions and the flight path.
    bool ReadObjectRecord(V_File& file);
    bool WriteObjectRecord(V_File& file) const;

    V_EffectFlightPathData m_FlightPathData;

private:
    void FreeCompositions();

    uint32_t m_Life = 1000;
    uint32_t m_LifeSpread = 0;
    // Node handles need the list's own cursor even to read it.
    mutable V_PointerList<V_CompositionData> m_Compositions;
};

// An object kind's key frames, kept in step with its flight path: each key frame added or removed adds or removes
// the flight-path key frame at the same time, and moving one moves its flight-path twin.
template <typename KeyFrame> class V_EffectObjectKeyFrameData : public V_EffectObjectData
{
public:
    bool AddKeyFrame(float time) { return AddOwnKeyFrame(time) != nullptr; }
    void RemoveKeyFrame(float time)
    {
        m_KeyFrames.Remove(time);
        m_FlightPathData.RemoveKeyFrame(time);
    }
    void SetKeyFrameTime(KeyFrame* pKeyFrame, float time)
    {
        if (!pKeyFrame)
            return;
        const float oldTime = pKeyFrame->m_Time;
        if (!m_KeyFrames.SetTime(pKeyFrame, time))
            return;
        if (V_EffectFlightPathKeyFrame* pTwin = m_FlightPathData.FindKeyFrame(oldTime))
            m_FlightPathData.SetKeyFrameTime(pTwin, pKeyFrame->m_Time);
    }
    KeyFrame* FindKeyFrame(float time) const { return m_KeyFrames.Find(time); }
    float GetKeyFrameTime(uint32_t index) { return m_KeyFrames.GetTime(index); }
    float GetKeyFrameTimeAt(float time) { return m_KeyFrames.GetTimeAt(time); }
    float GetKeyFramesAndAlpha(float time, KeyFrame** ppCurrent, KeyFrame** ppNext)
    {
        return m_KeyFrames.GetKeyFramesAndAlpha(time, ppCurrent, ppNext);
    }
    KeyFrame* GetKeyFrame(float time) { return m_KeyFrames.GetKeyFrame(time); }
    V_EffectKeyFrames<KeyFrame>& GetKeyFrames() { return m_KeyFrames; }
    const V_EffectKeyFrames<KeyFrame>& GetKeyFrames() const { return m_KeyFrames; }

protected:
    // The new key frame, after which the flight path gains its twin; null when the time is taken.
    KeyFrame* AddOwnKeyFrame(float time)
    {
        KeyFrame* pAdded = m_KeyFrames.Add(time);
        if (pAdded)
            m_FlightPathData.AddKeyFrame(pAdded->m_Time);
        return pAdded;
    }
    void ResetKeyFrames()
    {
        m_KeyFrames.Clear();
        m_FlightPathData.Reset();
    }
    void CopyKeyFramesFrom(const V_EffectObjectKeyFrameData& other) { m_KeyFrames.CopyFrom(other.m_KeyFrames); }

    V_EffectKeyFrames<KeyFrame> m_KeyFrames;
};
