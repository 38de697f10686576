/*
 * Flies an emitter along its own flight path and answers placement and spin queries from that
 * path's latest state. Launch binds the definition, starts the path, sets the start orientation,
 * places the emitter once and then launches its children. Later UpdateMovement calls advance the
 * path; the queries ignore their time argument, so they must follow the update for that time.
 */
#include "V_Effects/V_EffectLaunchedEmitter.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

V_EffectLaunchedEmitter::~V_EffectLaunchedEmitter()
{
    ResetLaunched();
}

void V_EffectLaunchedEmitter::ResetLaunched()
{
    // The objects go before the path is reset, so Kill still finds the emitter at its last flown
    // placement.
    Kill(m_LastUpdateTime, 0);
    Reset();
    m_pData = nullptr;
    m_LaunchTime = 0;
    m_FlightPath.Reset();
}

void V_EffectLaunchedEmitter::Launch(V_EffectLaunchedEmitterData* pData, uint32_t time, V_Effect* pEffect)
{
    V_ASSERT_MSG(pData, u"pLaunchedEmitterData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    if (!pData || !pEffect)
        return;
    m_LaunchTime = time;
    m_pData = pData;
    m_pParentEffect = pEffect;
    m_Life = ComputeLife(*pData);
    V_EffectFlightPathData& flightPathData = pData->GetFlightPathData();
    flightPathData.m_OwnCollisionSettings = true;
    m_FlightPath.m_pParentEffect = pEffect;
    m_FlightPath.Start(&flightPathData, m_Life, time, true, false);
    // The key frame at fraction 0 picks the start orientation: mode 4 takes yaw and pitch from the
    // definition plus a spread, mode 5 draws both from a full turn, and other modes keep what
    // Start left.
    V_EffectFlightPathKeyFrame* pKeyFrame = flightPathData.GetKeyFrame(0.0f);
    V_ASSERT_MSG(pKeyFrame, u"pFlightPathKeyFrame");
    if (pKeyFrame && pKeyFrame->m_OrientationMode == 4)
    {
        m_FlightPath.m_StartOrientation.SetAxisAngle(
            V_VECTOR_Z_AXIS, flightPathData.GetStartYaw() + V_EffectRandom::GetSpread(flightPathData.GetStartYawSpread()));
        V_Quat::RotateAboutLocalAxis(V_VECTOR_X_AXIS, m_FlightPath.m_StartOrientation,
                                     flightPathData.GetStartPitch() +
                                         V_EffectRandom::GetSpread(flightPathData.GetStartPitchSpread()));
    }
    else if (pKeyFrame && pKeyFrame->m_OrientationMode == 5)
    {
        m_FlightPath.m_StartOrientation.SetAxisAngle(V_VECTOR_Z_AXIS, V_EffectRandom::GetRandom(V_TWO_PI));
        V_Quat::RotateAboutLocalAxis(V_VECTOR_X_AXIS, m_FlightPath.m_StartOrientation,
                                     V_EffectRandom::GetRandom(V_TWO_PI));
    }
    // The emitter must have its launch position before children are placed around it.
    UpdateMovement(time);
    if (pData->GetChildren().m_Count != 0)
        LaunchChildren(time);
}

void V_EffectLaunchedEmitter::UpdateMovement(uint32_t time)
{
    V_Vector normal;
    m_FlightPath.Update(time > m_LaunchTime ? time : m_LaunchTime, 0.0f, normal, nullptr, this);
}

void V_EffectLaunchedEmitter::GetPositionAt(uint32_t, V_Vector& position)
{
    // The effect's position is taken off the world position, but its rotation is not undone.
    position = m_FlightPath.GetPosition();
    if (m_pParentEffect)
        position -= m_pParentEffect->m_Position;
}

void V_EffectLaunchedEmitter::GetOrientationAt(uint32_t, V_Quat& orientation)
{
    orientation = m_FlightPath.GetFinalOrientation();
}

float V_EffectLaunchedEmitter::GetSpin(uint32_t, float, V_Vector& axis)
{
    axis = m_FlightPath.GetSpinAxis();
    return m_FlightPath.GetSpinAngle();
}
