#pragma once
// An emitter the effect itself creates, one per key-framed emitter definition, at its start and at every restart
// of its loop; it moves along the definition's key-framed movement over the effect's life.

#include "V_Effects/V_EffectEmitter.h"

class V_EffectKeyFramedEmitter : public V_EffectEmitter
{
public:
    V_EffectKeyFramedEmitter() = default;
    ~V_EffectKeyFramedEmitter() override;

    int32_t GetObjectType() const override { return m_pData ? m_pData->m_ObjectType : -1; }
    void GetPosition(V_Vector& position) const override;
    V_EffectEmitterData* GetData() const override { return m_pData; }
    bool IsLaunched() const override { return false; }
    bool IsKeyFramed() const override { return m_pData ? m_pData->IsKeyFramed() : true; }
    void UpdateMovement(uint32_t time) override;
    void GetPositionAt(uint32_t time, V_Vector& position) override;
    void GetOrientationAt(uint32_t time, V_Quat& orientation) override;
    float GetSpin(uint32_t time, float angle, V_Vector& axis) override;
    V_Quat GetMotionOrientation() const override { return m_KeyFramedRotation; }

    // Binds the emitter to its definition and effect; Start follows.
    void Init(V_EffectKeyFramedEmitterData* pData, uint32_t time, V_Effect* pEffect);
    // Frees its objects and forgets its definition.
    void ResetKeyFramed();

    V_EffectKeyFramedEmitterData* m_pData = nullptr;
    uint32_t m_EmitterStartTime = 0;

private:
    // The movement's fraction at the time: the movement runs over the effect's life.
    float GetMovementFraction(uint32_t time) const;
};
