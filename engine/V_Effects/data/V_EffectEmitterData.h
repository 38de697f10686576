#pragma once
// The definitions of an effect's emitters: what an emitter emits, for how long, how many at most, its detail
// factors and its key frames. Key-framed emitters move along a key-framed movement over the effect's life;
// launched emitters are started by other emitters or objects and fly along a flight path.

#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectKeyFramedMovement.h"
#include "V_Effects/data/V_EffectKeyFrames.h"
#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

class V_File;

// What an emitter emits.
enum V_EffectObjectType : int32_t
{
    V_EFFECT_OBJECT_NONE = -1,
    V_EFFECT_OBJECT_LAUNCHED_EMITTER = 1,
    V_EFFECT_OBJECT_PARTICLE = 2,
    V_EFFECT_OBJECT_BEAM = 4,
    V_EFFECT_OBJECT_LIGHT = 5,
};

enum V_EffectEmissionMode : int32_t
{
    V_EMISSION_CONTINUOUS,
    V_EMISSION_OVER_LIFE,
    V_EMISSION_SINGLE_BURST,
    V_EMISSION_KEEP_FULL,
};

class V_EffectEmitterData
{
public:
    V_EffectEmitterData();
    virtual ~V_EffectEmitterData();
    V_EffectEmitterData(const V_EffectEmitterData&) = delete;
    V_EffectEmitterData& operator=(const V_EffectEmitterData&) = delete;

    virtual bool IsKeyFramed() const = 0;
    virtual void SetSpinMode(int32_t spinMode) = 0;
    virtual int32_t GetSpinMode() const = 0;
    // The key frame of the emitter's motion in effect at the time: a movement or a flight-path key frame.
    virtual void RemoveMotionKeyFrame(float time);

    void Reset();
    void CopyFrom(const V_EffectEmitterData& other);
    bool operator==(const V_EffectEmitterData& other) const;
    uint32_t GetMemorySize() const;
    // The emitter record the two kinds' records share.
    bool ReadEmitterRecord(V_File& file);
    bool WriteEmitterRecord(V_File& file) const;

    void SetLife(uint32_t ms);
    void SetLifeSpread(uint32_t ms);
    uint32_t GetLife() const { return m_Life; }
    uint32_t GetLifeSpread() const { return m_LifeSpread; }
    // Continuous emission loops the key frames.
    void SetEmissionMode(int32_t mode);
    int32_t GetEmissionMode() const { return m_EmissionMode; }
    // The most objects at a detail level (1 full): scaled by the maximum-objects factor, at least 1 unless the
    // defined maximum is 0.
    uint32_t GetMaxObjects(float detail) const;
    bool IsContinuousOrKeepFull() const
    {
        return m_EmissionMode == V_EMISSION_CONTINUOUS || m_EmissionMode == V_EMISSION_KEEP_FULL;
    }

    // The first key frame of an empty definition emits object 0.
    bool AddKeyFrame(float time);
    void RemoveKeyFrame(float time) { m_KeyFrames.Remove(time); }
    V_EffectEmitterKeyFrame* GetKeyFrame(float time) { return m_KeyFrames.GetKeyFrame(time); }
    V_EffectKeyFrames<V_EffectEmitterKeyFrame>& GetKeyFrames() { return m_KeyFrames; }
    const V_EffectKeyFrames<V_EffectEmitterKeyFrame>& GetKeyFrames() const { return m_KeyFrames; }

    V_String32 m_Name;
    int32_t m_ObjectType = V_EFFECT_OBJECT_NONE;
    // Counted by the effect definition's counters; copied but not compared.
    int32_t m_SecondObjectType = V_EFFECT_OBJECT_NONE;
    // Set directly only by the file reader, which leaves the key frames' looping alone.
    int32_t m_EmissionMode = V_EMISSION_OVER_LIFE;
    uint32_t m_Life = 1000;
    uint32_t m_LifeSpread = 0;
    int32_t m_MaxObjects = 20;
    bool m_LocalSpin = false;
    float m_IntervalDetailFactor = 5.0f;
    float m_LifeDetailFactor = 1.0f;
    float m_SpeedDetailFactor = 1.0f;
    float m_MinDetailLevel = 0.0f;
    float m_MaxObjectsDetailFactor = 0.25f;

protected:
    V_EffectKeyFrames<V_EffectEmitterKeyFrame> m_KeyFrames;
};

class V_EffectKeyFramedEmitterData : public V_EffectEmitterData
{
public:
    V_EffectKeyFramedEmitterData() = default;
    ~V_EffectKeyFramedEmitterData() override = default;

    bool IsKeyFramed() const override { return true; }
    void SetSpinMode(int32_t spinMode) override { m_SpinMode = spinMode; }
    int32_t GetSpinMode() const override { return m_SpinMode; }
    void RemoveMotionKeyFrame(float time) override { m_Movement.RemoveKeyFrame(time); }

    void Reset();
    void CopyFrom(const V_EffectKeyFramedEmitterData& other);
    bool operator==(const V_EffectKeyFramedEmitterData& other) const;
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    V_EffectKeyFramedMovement& GetMovement() { return m_Movement; }
    const V_EffectKeyFramedMovement& GetMovement() const { return m_Movement; }

private:
    // 0 no spin, 1 the negative sense, any other value the positive sense.
    int32_t m_SpinMode = 0;
    V_EffectKeyFramedMovement m_Movement;
};

class V_EffectLaunchedEmitterData : public V_EffectEmitterData
{
public:
    V_EffectLaunchedEmitterData() = default;
    ~V_EffectLaunchedEmitterData() override = default;

    bool IsKeyFramed() const override { return false; }
    void SetSpinMode(int32_t) override {}
    int32_t GetSpinMode() const override { return 0; }
    void RemoveMotionKeyFrame(float time) override { m_FlightPathData.RemoveKeyFrame(time); }

    void Reset();
    void CopyFrom(const V_EffectLaunchedEmitterData& other);
    bool operator==(const V_EffectLaunchedEmitterData& other) const;
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    V_EffectFlightPathData& GetFlightPathData() { return m_FlightPathData; }
    const V_EffectFlightPathData& GetFlightPathData() const { return m_FlightPathData; }
    // Launched emitter definitions of the same effect that this one starts.
    V_EffectIndexList& GetChildren() { return m_Children; }
    const V_EffectIndexList& GetChildren() const { return m_Children; }

private:
    V_EffectFlightPathData m_FlightPathData;
    V_EffectIndexList m_Children;
};
