#pragma once
// An emitter that is itself emitted, by another emitter or as a launched emitter's child, and flies along a
// flight path like an effect object.

#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectFlightPath.h"

class V_EffectLaunchedEmitter : public V_EffectEmitter
{
public:
    V_EffectLaunchedEmitter() = default;
    ~V_EffectLaunchedEmitter() override;

    int32_t GetObjectType() const override { return m_pData ? m_pData->m_ObjectType : -1; }
    void GetPosition(V_Vector& position) const override { position = m_FlightPath.GetPosition(); }
    V_EffectEmitterData* GetData() const override { return m_pData; }
    bool IsLaunched() const override { return true; }
    bool IsKeyFramed() const override { return m_pData ? m_pData->IsKeyFramed() : false; }
    void UpdateMovement(uint32_t time) override;
    void GetPositionAt(uint32_t time, V_Vector& position) override;
    void GetOrientationAt(uint32_t time, V_Quat& orientation) override;
    float GetSpin(uint32_t time, float angle, V_Vector& axis) override;
    void GetVelocity(V_Vector& velocity) const override { velocity = m_FlightPath.GetVelocity(); }
    V_Quat GetMotionOrientation() const override { return m_FlightPath.GetFinalOrientation(); }

    void Launch(V_EffectLaunchedEmitterData* pData, uint32_t time, V_Effect* pEffect);
    // Frees its objects, forgets its definition and resets its flight path.
    void ResetLaunched();
    // Its children placed around it at the launch time.
    void LaunchChildrenAt(uint32_t time) { LaunchChildren(time); }

    V_EffectLaunchedEmitterData* m_pData = nullptr;
    uint32_t m_LaunchTime = 0;
    V_EffectFlightPath m_FlightPath;
};
