/*
 * Carries an emitter along its definition's movement, keeping the result in the effect's own
 * space. Init binds the definition and effect; UpdateMovement then stores a sampled placement,
 * which GetPosition turns into world space. GetPositionAt and GetOrientationAt sample afresh and
 * leave the stored placement alone.
 */
#include "V_Effects/V_EffectKeyFramedEmitter.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectTime.h"
#include "V_Standard/system/V_Assert.h"

V_EffectKeyFramedEmitter::~V_EffectKeyFramedEmitter()
{
    ResetKeyFramed();
}

void V_EffectKeyFramedEmitter::ResetKeyFramed()
{
    // Kill comes first, while GetData still returns the definition.
    Kill(m_LastUpdateTime, 0);
    Reset();
    m_pData = nullptr;
    m_EmitterStartTime = 0;
}

void V_EffectKeyFramedEmitter::Init(V_EffectKeyFramedEmitterData* pData, uint32_t time, V_Effect* pEffect)
{
    V_ASSERT_MSG(pData, u"pKeyFramedEmitterData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    m_EmitterStartTime = time;
    m_pData = pData;
    m_pParentEffect = pEffect;
    if (pData && pEffect)
        m_Life = ComputeLife(*pData);
}

float V_EffectKeyFramedEmitter::GetMovementFraction(uint32_t time) const
{
    // A zero effect life counts as 1 ms here, like every life that divides.
    V_ASSERT_MSG(m_pParentEffect, u"m_pParentEffect");
    const uint32_t effectLife = m_pParentEffect ? m_pParentEffect->m_Life : 1;
    // A time before the start counts as the start, as the unsigned difference would wrap: start
    // 1000 and time 900 give no elapsed time.
    const uint32_t from = time > m_StartTime ? time : m_StartTime;
    return V_EffectFraction(from, m_StartTime, effectLife);
}

void V_EffectKeyFramedEmitter::UpdateMovement(uint32_t time)
{
    if (m_pData)
        m_pData->GetMovement().GetPlacement(GetMovementFraction(time), m_KeyFramedPosition, m_KeyFramedRotation);
}

void V_EffectKeyFramedEmitter::GetPosition(V_Vector& position) const
{
    position.Clear();
    if (!m_pParentEffect)
        return;
    position = m_KeyFramedPosition;
    // Rotation precedes translation; the reverse order would swing the effect's own position about
    // the world origin.
    m_pParentEffect->m_Orientation.RotateVector(position);
    position += m_pParentEffect->m_Position;
}

void V_EffectKeyFramedEmitter::GetPositionAt(uint32_t time, V_Vector& position)
{
    V_Quat rotation;
    position.Clear();
    if (m_pData)
        m_pData->GetMovement().GetPlacement(GetMovementFraction(time), position, rotation);
}

void V_EffectKeyFramedEmitter::GetOrientationAt(uint32_t time, V_Quat& orientation)
{
    V_Vector position;
    orientation.SetIdentity();
    if (m_pData)
        m_pData->GetMovement().GetPlacement(GetMovementFraction(time), position, orientation);
}

float V_EffectKeyFramedEmitter::GetSpin(uint32_t time, float angle, V_Vector& axis)
{
    if (!m_pData)
        return angle;
    V_EffectEmitterKeyFrame* pCurrent = nullptr;
    V_EffectEmitterKeyFrame* pNext = nullptr;
    // Spin runs over the emitter's own life, unlike the movement. Without a key frame the caller's
    // axis stays as passed.
    const float alpha =
        m_pData->GetKeyFrames().GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    if (pCurrent)
    {
        if (pCurrent->m_Interpolate && pNext)
            V_Vector::Lerp(pCurrent->m_SpinAxis, pNext->m_SpinAxis, alpha, axis);
        else
            axis = pCurrent->m_SpinAxis;
    }
    // Mode 1 reverses the turn, so 0.5 becomes -0.5.
    return m_pData->GetSpinMode() == 1 ? -angle : angle;
}
