#pragma once
// The part of a running effect that creates effect objects over time, or further emitters: its schedule (when and
// how many), its spin and sounds, and where each emission is placed and how fast it leaves. The two kinds,
// key-framed and launched, add the motion.

#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_BeamData;
class V_Effect;
class V_EffectFlightPath;
class V_EffectObject;

class V_EffectEmitter
{
public:
    static constexpr uint32_t kNumFrameCounters = 8;

    V_EffectEmitter();
    virtual ~V_EffectEmitter();
    V_EffectEmitter(const V_EffectEmitter&) = delete;
    V_EffectEmitter& operator=(const V_EffectEmitter&) = delete;

    // The definition's object type, -1 without a definition.
    virtual int32_t GetObjectType() const = 0;
    virtual void GetPosition(V_Vector& position) const = 0;
    virtual V_EffectEmitterData* GetData() const = 0;
    virtual bool IsLaunched() const = 0;
    virtual bool IsKeyFramed() const = 0;
    virtual void UpdateMovement(uint32_t time) = 0;
    // Relative to the effect's position.
    virtual void GetPositionAt(uint32_t time, V_Vector& position) = 0;
    virtual void GetOrientationAt(uint32_t time, V_Quat& orientation) = 0;
    // The spin axis at the time, and the angle as this kind turns it.
    virtual float GetSpin(uint32_t time, float angle, V_Vector& axis) = 0;
    virtual void GetVelocity(V_Vector& velocity) const { velocity.Clear(); }
    // The emitter's current turn, which objects attached to it take on.
    virtual V_Quat GetMotionOrientation() const = 0;

    void Start(uint32_t time);
    void Update(uint32_t time);
    void Stop(uint32_t time);
    void Kill(uint32_t time, int32_t runEndAction);
    void ShiftTime(uint32_t delta);
    uint32_t CountParticles() { return CountObjects(2); }
    uint32_t CountObjects(int32_t objectType);
    void Reset();

    bool IsRunning() const { return m_IsRunning; }
    bool IsDead() const { return m_IsDead; }
    V_PointerList<V_EffectObject>& GetObjects() { return m_Objects; }
    // The beam definition an emission at the time would take (advancing the turn as an emission does).
    V_BeamData* ChooseBeamData(uint32_t time);

    // Emission placement.
    V_Vector GetEmissionOffset(uint32_t time);
    V_Vector GetEmissionVelocity(uint32_t time, const V_EffectFlightPath& flightPath);
    void EmitObject(uint32_t time, float fraction);
    void EmitEmitter(uint32_t time);

    V_Effect* m_pParentEffect;
    bool m_IsRunning;
    bool m_IsDead;
    uint32_t m_Life;
    uint32_t m_StartTime;
    uint32_t m_StopTime;
    uint32_t m_LastUpdateTime;
    uint32_t m_NextEmissionTime;
    uint32_t m_CountingEmissionTime;
    float m_SpinAngle;
    uint32_t m_RoundRobinIndex;
    uint32_t m_EvenSpacingCounter;
    V_Vector m_KeyFramedPosition;
    V_Quat m_KeyFramedRotation;
    uint32_t m_FrameCounters[kNumFrameCounters];
    uint32_t m_hSound;
    uint32_t m_NumLaunched;
    V_Vector m_PreviousEmissionPosition;
    V_Quat m_PreviousEmissionOrientation;
    V_PointerList<V_EffectObject> m_Objects;

protected:
    // The life of a new run: (life + random spread) scaled by the detail's life factor and the effect's life scale.
    uint32_t ComputeLife(const V_EffectEmitterData& data) const;
    // The launched children of a launched emitter, placed around it at its launch.
    void LaunchChildren(uint32_t time);

private:
    // The schedule: the next emission time T advanced once.
    void AdvanceEmissionTime(uint32_t& time) const;
    void SetFirstEmissionTime();
    void AdvanceSpin(uint32_t from);
    void UpdateSounds(uint32_t previousTime, uint32_t time);
    void StopSound();
    uint32_t GetMaxObjects() const;
    // The definition index an emission at the time takes, with the per-index slot; -1 when none.
    int32_t ChooseIndex(uint32_t time, uint32_t& slot);
    // The orientation of a placed thing, its spin and the effect's turn included.
    V_Quat BuildEmissionOrientation(uint32_t time, bool blend, float fraction);
    V_EffectObject* StartObject(uint32_t time, int32_t index, uint32_t slot);
    void PlaceLaunchedEmitter(V_EffectEmitter& child, uint32_t time, const V_Vector& offset, bool giveVelocity);
};
