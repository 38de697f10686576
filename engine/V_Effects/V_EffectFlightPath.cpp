/*
 * Moves one effect object or emitter through its life. Start draws the random spreads and seeds
 * the running values; after that Update, called with rising times, reads the key frames through
 * GetValues, integrates velocity, position and spin, adds a circle, wave, orbit or jitter offset,
 * and lets Place combine these into a world position and orientation. The arrival test and the
 * collision methods work on that placed position, and a collision changes the flags and velocity
 * that steer the next Update. Times are whole milliseconds, while rates and accelerations work per
 * second.
 */
#include "V_Effects/V_EffectFlightPath.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/data/V_EffectData.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// v turned about an axis through the origin.
V_Vector TurnedAbout(const V_Vector& v, const V_Vector& axis, float radians)
{
    V_Quat turn;
    turn.SetAxisAngle(axis, radians);
    V_Vector out = v;
    turn.RotateVector(out);
    return out;
}

// Y turned about Z by the yaw, then about X by the pitch.
V_Vector YawPitchDirection(float yaw, float pitch)
{
    // Yaw and pitch both 0 give the Y axis. A yaw of a quarter turn lays the direction along the X
    // axis, where the pitch no longer changes it.
    return TurnedAbout(TurnedAbout(V_VECTOR_Y_AXIS, V_VECTOR_Z_AXIS, yaw), V_VECTOR_X_AXIS, pitch);
}

float BlendFlight(float a, float b, float alpha)
{
    // The alpha is not clamped here: 2 and 6 at alpha 0.25 give 3, and an alpha above 1 would run
    // past b.
    return a + alpha * (b - a);
}

// One draw per spread-bearing value. GetValues keeps a set for as long as its key frame lasts, so
// a value does not flicker from one update to the next.
void DrawFlightSpreads(const V_EffectFlightPathKeyFrame& k, V_EffectFlightPath::Spreads& s)
{
    s.m_HeadingYaw = V_EffectRandom::GetSpread(k.m_HeadingYawSpread);
    s.m_HeadingPitch = V_EffectRandom::GetSpread(k.m_HeadingPitchSpread);
    s.m_SpinRate = V_EffectRandom::GetSpread(k.m_SpinRateSpread);
    s.m_SpinAxisYaw = V_EffectRandom::GetSpread(k.m_SpinAxisYawSpread);
    s.m_SpinAxisPitch = V_EffectRandom::GetSpread(k.m_SpinAxisPitchSpread);
    s.m_MotionRadius = V_EffectRandom::GetSpread(k.m_MotionRadiusSpread);
    s.m_MotionFrequency = V_EffectRandom::GetSpread(k.m_MotionFrequencySpread);
    s.m_Wavelength = V_EffectRandom::GetSpread(k.m_WavelengthSpread);
    s.m_WaveAmplitude = V_EffectRandom::GetSpread(k.m_WaveAmplitudeSpread);
    s.m_WavePlaneAngle = V_EffectRandom::GetSpread(k.m_WavePlaneAngleSpread);
}
} // namespace

// The key frame values of one update, spreads and blending included. The numbers have no initial
// values, so they may be read only after GetValues has returned true.
struct V_EffectFlightPath::Values
{
    V_EffectFlightPathKeyFrame* pCurrent = nullptr;
    // Spread-bearing values.
    float headingYaw, headingPitch, spinRate, spinAxisYaw, spinAxisPitch;
    float motionRadius, motionFrequency, wavelength, waveAmplitude, wavePlaneAngle;
    // Plainly blended values.
    V_Vector launchAcceleration;
    float gravityScale, windScale, dragCoefficient, flutterFollowRate, secondForceScale;
    float thrust, damping, homingStrength, arrivalRadius, jitterRadius;
    uint32_t jitterPeriod;
};

void V_EffectFlightPath::Reset()
{
    // Without data Update returns at once, so a reset path stays still until Start gives it a
    // definition.
    m_pData = nullptr;
    m_pAttachedToThis = nullptr;
    m_pParentEffect = nullptr;
    m_IsEmitterPath = false;
    m_IsStuck = false;
    m_IsLanded = false;
    m_FollowsSurface = false;
    m_PreviousJitterOffset.Clear();
    m_JitterTarget.Clear();
    m_SpinAxis = V_VECTOR_Z_AXIS;
    m_Velocity.Clear();
    m_LocalPosition.Clear();
    m_BasePosition.Clear();
    m_MotionOffset.Clear();
    m_CurrentPosition.Clear();
    m_Orientation.SetIdentity();
    m_StartOrientation.SetIdentity();
    m_FinalOrientation.SetIdentity();
    m_Life = 0;
    m_StartTime = 0;
    m_LastUpdateTime = 0;
    m_SpinAngle = 0.0f;
    m_SpinRate = 0.0f;
    m_MotionPhase = 0.0f;
    m_MotionFrequency = 0.0f;
    m_BounceFactor = 0.0f;
    m_WavePhase = 0.0f;
    m_WavePeriod = 0.0f;
    m_WaveAmplitude = 0.0f;
    m_BounceCount = 0;
    m_JitterTime = 0;
    m_JitterPeriod = 0;
    m_HasJitter = true;
    m_OrbitDirection = false;
    m_OrbitRadius.Clear();
    // A zero axis tells Update that the orbit has not been drawn yet.
    m_OrbitAxis.Clear();
    // A zero normal marks the first step with air resistance, which takes the lift direction as it
    // is instead of blending from an earlier one.
    m_FlutterNormal.Clear();
    m_FlutterRotation.SetIdentity();
    m_CurrentSpreadTime = 0.0f;
    m_CurrentSpreads = Spreads();
    m_NextSpreadTime = 0.0f;
    m_NextSpreads = Spreads();
}

// Picks a point in the XZ plane: the X axis turned about Y by a random angle, then scaled by a
// random length drawn with the radius. The start orientation is applied later, in Update.
void V_EffectFlightPath::NewJitterTarget(float radius)
{
    m_JitterTarget = TurnedAbout(V_VECTOR_X_AXIS, V_VECTOR_Y_AXIS, V_EffectRandom::GetRandom(V_TWO_PI)) *
                     V_EffectRandom::GetRandom(radius);
}

// With reset set, the parent effect, the attachment, the base position and the start orientation
// are cleared too, so a caller has to set them after this call. Without it they keep their values.
void V_EffectFlightPath::Start(V_EffectFlightPathData* pData, uint32_t life, uint32_t time, bool isEmitterPath,
                               bool reset)
{
    if (reset)
        Reset();
    V_ASSERT(pData);
    V_ASSERT(life);
    if (!pData)
        return;
    m_IsEmitterPath = isEmitterPath;
    m_Life = V_EffectClampLife(life);
    // Update accepts a time equal to the last update only when it is also the start time, so the
    // first update at the start still places the path.
    m_StartTime = m_LastUpdateTime = time;
    m_pData = pData;
    m_FollowsSurface = pData->m_CollisionSwitch;

    V_EffectFlightPathKeyFrame* pCurrentFrame = nullptr;
    V_EffectFlightPathKeyFrame* pNextFrame = nullptr;
    pData->GetKeyFramesAndAlpha(0.0f, &pCurrentFrame, &pNextFrame);
    V_ASSERT(pCurrentFrame);
    if (!pCurrentFrame)
        return;
    // Each spread time names the key frame its set was drawn for; GetValues compares it with the
    // key frame in force to see when to draw again.
    m_CurrentSpreadTime = 0.0f;
    DrawFlightSpreads(*pCurrentFrame, m_CurrentSpreads);
    if (pNextFrame)
    {
        m_NextSpreadTime = pNextFrame->m_Time;
        DrawFlightSpreads(*pNextFrame, m_NextSpreads);
    }
    else
    {
        m_NextSpreadTime = 0.0f;
        m_NextSpreads = Spreads();
    }

    // Update averages these with the new values of each step, so they start from the first key
    // frame rather than from 0, which would weaken the first step.
    m_SpinRate = pCurrentFrame->m_SpinRate + m_CurrentSpreads.m_SpinRate;
    m_MotionFrequency = pCurrentFrame->m_MotionFrequency + m_CurrentSpreads.m_MotionFrequency;
    m_WavePeriod = pCurrentFrame->m_Wavelength + m_CurrentSpreads.m_Wavelength;
    m_WaveAmplitude = pCurrentFrame->m_WaveAmplitude + m_CurrentSpreads.m_WaveAmplitude;
    m_JitterTime = time;
    m_JitterPeriod = pCurrentFrame->m_JitterPeriod;
    if (pCurrentFrame->m_JitterRadius > 0.0f)
        NewJitterTarget(pCurrentFrame->m_JitterRadius);
    // Spin and motion phases are angles in radians, but the wave phase is a fraction of one
    // period, hence the 1.0.
    if (pData->m_RandomStartPhase)
    {
        m_SpinAngle = V_EffectRandom::GetRandom(V_TWO_PI);
        m_MotionPhase = V_EffectRandom::GetRandom(V_TWO_PI);
        m_WavePhase = V_EffectRandom::GetRandom(1.0f);
    }
}

// Finds the key frames for the path's age and fills v, moving the spread sets along when the key
// frame has changed. Returns false, with v unusable, if there is no current key frame.
bool V_EffectFlightPath::GetValues(uint32_t time, Values& v)
{
    // The age as a fraction of the life: start 1000, life 2000 and time 1500 give 0.25. The
    // subtraction is unsigned, so the time must not lie before the start; Update checks that.
    const float f = static_cast<float>(time - m_StartTime) / static_cast<float>(m_Life);
    V_EffectFlightPathKeyFrame* pCurrentFrame = nullptr;
    V_EffectFlightPathKeyFrame* pNextFrame = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(f, &pCurrentFrame, &pNextFrame);
    V_ASSERT(pCurrentFrame);
    if (!pCurrentFrame)
        return false;
    const V_EffectFlightPathKeyFrame& c = *pCurrentFrame;
    const bool interpolate = c.m_Interpolate && pNextFrame;
    if (interpolate)
    {
        if (m_CurrentSpreadTime != c.m_Time)
        {
            // The set that was blended towards becomes the current one, so the value does not jump
            // where two key frames meet. If a long step skipped a key frame, the stored set
            // belongs to another one and a new set is drawn.
            if (m_NextSpreadTime == c.m_Time)
                m_CurrentSpreads = m_NextSpreads;
            else
                DrawFlightSpreads(c, m_CurrentSpreads);
            DrawFlightSpreads(*pNextFrame, m_NextSpreads);
            m_CurrentSpreadTime = c.m_Time;
            m_NextSpreadTime = pNextFrame->m_Time;
        }
    }
    else if (m_CurrentSpreadTime != c.m_Time)
    {
        DrawFlightSpreads(c, m_CurrentSpreads);
        m_CurrentSpreadTime = c.m_Time;
    }

    const Spreads& cs = m_CurrentSpreads;
    v.pCurrent = pCurrentFrame;
    v.headingYaw = c.m_HeadingYaw + cs.m_HeadingYaw;
    v.headingPitch = c.m_HeadingPitch + cs.m_HeadingPitch;
    v.spinRate = c.m_SpinRate + cs.m_SpinRate;
    v.spinAxisYaw = c.m_SpinAxisYaw + cs.m_SpinAxisYaw;
    v.spinAxisPitch = c.m_SpinAxisPitch + cs.m_SpinAxisPitch;
    v.motionRadius = c.m_MotionRadius + cs.m_MotionRadius;
    v.motionFrequency = c.m_MotionFrequency + cs.m_MotionFrequency;
    v.wavelength = c.m_Wavelength + cs.m_Wavelength;
    v.waveAmplitude = c.m_WaveAmplitude + cs.m_WaveAmplitude;
    v.wavePlaneAngle = c.m_WavePlaneAngle + cs.m_WavePlaneAngle;
    v.launchAcceleration = c.m_LaunchAcceleration;
    v.gravityScale = c.m_GravityScale;
    v.windScale = c.m_WindScale;
    v.dragCoefficient = c.m_DragCoefficient;
    v.flutterFollowRate = c.m_FlutterFollowRate;
    v.secondForceScale = c.m_SecondForceScale;
    v.thrust = c.m_Thrust;
    v.damping = c.m_Damping;
    v.homingStrength = c.m_HomingStrength;
    v.arrivalRadius = c.m_ArrivalRadius;
    v.jitterRadius = c.m_JitterRadius;
    v.jitterPeriod = c.m_JitterPeriod;
    if (!interpolate)
        return true;

    const V_EffectFlightPathKeyFrame& n = *pNextFrame;
    const Spreads& ns = m_NextSpreads;
    // The first operand already holds the current key frame's spread, so the next one needs its
    // own spread added. The values further down carry no spread and blend straight between the key
    // frames.
    v.headingYaw = BlendFlight(v.headingYaw, n.m_HeadingYaw + ns.m_HeadingYaw, alpha);
    v.headingPitch = BlendFlight(v.headingPitch, n.m_HeadingPitch + ns.m_HeadingPitch, alpha);
    v.spinRate = BlendFlight(v.spinRate, n.m_SpinRate + ns.m_SpinRate, alpha);
    v.spinAxisYaw = BlendFlight(v.spinAxisYaw, n.m_SpinAxisYaw + ns.m_SpinAxisYaw, alpha);
    v.spinAxisPitch = BlendFlight(v.spinAxisPitch, n.m_SpinAxisPitch + ns.m_SpinAxisPitch, alpha);
    v.motionRadius = BlendFlight(v.motionRadius, n.m_MotionRadius + ns.m_MotionRadius, alpha);
    v.motionFrequency = BlendFlight(v.motionFrequency, n.m_MotionFrequency + ns.m_MotionFrequency, alpha);
    v.wavelength = BlendFlight(v.wavelength, n.m_Wavelength + ns.m_Wavelength, alpha);
    v.waveAmplitude = BlendFlight(v.waveAmplitude, n.m_WaveAmplitude + ns.m_WaveAmplitude, alpha);
    v.wavePlaneAngle = BlendFlight(v.wavePlaneAngle, n.m_WavePlaneAngle + ns.m_WavePlaneAngle, alpha);
    V_Vector::Lerp(c.m_LaunchAcceleration, n.m_LaunchAcceleration, alpha, v.launchAcceleration);
    v.gravityScale = BlendFlight(c.m_GravityScale, n.m_GravityScale, alpha);
    v.windScale = BlendFlight(c.m_WindScale, n.m_WindScale, alpha);
    v.dragCoefficient = BlendFlight(c.m_DragCoefficient, n.m_DragCoefficient, alpha);
    v.flutterFollowRate = BlendFlight(c.m_FlutterFollowRate, n.m_FlutterFollowRate, alpha);
    v.secondForceScale = BlendFlight(c.m_SecondForceScale, n.m_SecondForceScale, alpha);
    v.thrust = BlendFlight(c.m_Thrust, n.m_Thrust, alpha);
    v.damping = BlendFlight(c.m_Damping, n.m_Damping, alpha);
    v.homingStrength = BlendFlight(c.m_HomingStrength, n.m_HomingStrength, alpha);
    v.arrivalRadius = BlendFlight(c.m_ArrivalRadius, n.m_ArrivalRadius, alpha);
    v.jitterRadius = BlendFlight(c.m_JitterRadius, n.m_JitterRadius, alpha);
    // Blended as a float and rounded back to whole milliseconds: periods of 100 and 200 at alpha
    // 0.25 give 125.
    v.jitterPeriod = V_EffectRoundMs(BlendFlight(static_cast<float>(c.m_JitterPeriod),
                                               static_cast<float>(n.m_JitterPeriod), alpha));
    return true;
}

uint32_t V_EffectFlightPath::GetHostGroup() const
{
    return m_pParentEffect ? m_pParentEffect->m_HostGroup : 0;
}

// Target modes 3 and 4 aim at the effect's own target position. Other modes aim at where the
// key-framed emitter with the given index is at this time, worked out from its definition. Without
// such a definition the object's parent emitter is the target, so pObject must not be null.
V_Vector V_EffectFlightPath::GetHomingTarget(uint32_t time, int32_t homingEmitterIndex, V_EffectObject* pObject)
{
    V_Vector target;
    const int32_t mode = m_pData->m_TargetMode;
    if (mode == 3 || mode == 4)
        return m_pParentEffect ? m_pParentEffect->m_TargetPosition : target;
    V_ASSERT_MSG(m_pParentEffect, u"pEffect");
    V_EffectData* pEffectData = m_pParentEffect ? m_pParentEffect->GetData() : nullptr;
    V_EffectKeyFramedEmitterData* pEmitterData =
        homingEmitterIndex >= 0 && pEffectData
            ? pEffectData->GetKeyFramedEmitterData(static_cast<uint32_t>(homingEmitterIndex))
            : nullptr;
    if (!pEmitterData)
    {
        if (pObject->m_pParentEmitter)
            pObject->m_pParentEmitter->GetPosition(target);
        return target;
    }
    // The fraction runs from the effect's start over the emitter's life, not over this path's:
    // effect start 1000, emitter life 4000 and time 3000 give 0.5.
    const float f = static_cast<float>(time - m_pParentEffect->m_StartTime) /
                    static_cast<float>(V_EffectClampLife(pEmitterData->GetLife()));
    V_Quat rotation;
    pEmitterData->GetMovement().GetPlacement(f, target, rotation);
    // The movement is relative to the effect, so the effect's position is added to reach world
    // space.
    return target + m_pParentEffect->m_Position;
}

// Advances the path to the given time. The order matters: forces change the velocity, the velocity
// moves the local position, Place builds the world position, and only then can arrival and
// collisions be tested. The normal is written only when a surface is met or followed.
void V_EffectFlightPath::Update(uint32_t time, float radius, V_Vector& normal, V_EffectObject* pObject,
                                V_EffectEmitter* pEmitter)
{
    V_ASSERT_MSG(time >= m_StartTime, u"visualTime >= m_StartTime");
    V_ASSERT_MSG(m_Life > 0, u"m_Life > 0");
    if (!m_pData || m_Life == 0 || time < m_StartTime)
        return;
    // Going back in time or repeating a time does nothing, so a step is not integrated twice. The
    // start time is the exception and runs with a step of 0.
    if (time < m_LastUpdateTime || (time == m_LastUpdateTime && time != m_StartTime))
        return;
    const uint32_t hostGroup = GetHostGroup();

    // A stuck path no longer integrates anything, but it is still placed, so one attached to a
    // moving emitter or effect goes on following it.
    if (m_IsStuck)
    {
        Place();
        if (m_FollowsSurface && V_EffectHost::s_pClearance)
        {
            // The clearance is taken off the height, which sets the point onto the surface: z 12
            // with a clearance of 2 becomes 10.
            m_CurrentPosition.z -= V_EffectHost::s_pClearance(m_CurrentPosition, 0.0f, hostGroup);
            if (V_EffectHost::s_pSurfaceNormal)
                V_EffectHost::s_pSurfaceNormal(m_CurrentPosition, normal, hostGroup);
        }
        m_LastUpdateTime = time;
        return;
    }

    const float dt = static_cast<float>(time - m_LastUpdateTime) * 0.001f;
    Values values;
    if (!GetValues(time, values))
        return;
    const V_EffectFlightPathKeyFrame& k = *values.pCurrent;
    // Kept from before the step: the position is the start of the collision test and the place
    // where local wind is sampled, the velocity is one half of the average that moves the path.
    const V_Vector previousPosition = m_CurrentPosition;
    const V_Vector previousVelocity = m_Velocity;

    // Velocity.
    bool hasGravity = true;
    float friction = 0.0f;
    if (pObject && pObject->CollidesWithGround())
    {
        const int32_t mode = m_pData->m_CollisionMode;
        // An object counts as able to rest in these modes, or once its bounces are used up. A
        // maximum of 0 or less means they are used up from the beginning.
        const bool restsInMode = mode == 2 || mode == 3 || mode == 4 || mode == 7 ||
                                 m_BounceCount >= static_cast<uint32_t>(std::max(m_pData->m_MaxBounces, 0));
        if (restsInMode && V_EffectHost::s_pCollision && V_EffectHost::s_pClearance &&
            V_EffectHost::s_pClearance(m_CurrentPosition, radius, hostGroup) < 0.001f)
        {
            // Gravity is left out while the object touches the surface, otherwise downward speed
            // would build up in every step and drive it into the ground.
            hasGravity = false;
            if (m_BounceCount != 0 && mode == 4)
                friction = m_pData->m_CollisionValue;
        }
    }
    // A path that follows the surface takes its friction from the collision value, whatever the
    // contact test above found.
    if (m_FollowsSurface)
        friction = m_pData->m_CollisionValue;
    if (hasGravity)
        m_Velocity.z += V_EffectHost::kGravity * values.gravityScale * dt;

    V_Vector wind = V_EffectHost::s_Wind;
    // Local wind replaces the global wind. If the host supplies no function for it, the path has
    // no wind at all here.
    if (k.m_LocalWind)
    {
        wind.Clear();
        if (V_EffectHost::s_pLocalWind)
            V_EffectHost::s_pLocalWind(previousPosition, wind, hostGroup);
    }
    if (k.m_AirResistance)
    {
        const V_Vector air = m_Velocity - wind;
        const float airSpeed = air.Magnitude();
        if (airSpeed > 0.0001f)
        {
            // The part of the Z axis at right angles to the velocity, so the lift points upwards
            // in the vertical plane of the flight. A velocity of (10, 0, 0) gives (0, 0, 100),
            // normalized to (0, 0, 1).
            V_Vector lift = V_Cross(V_Cross(m_Velocity, V_VECTOR_Z_AXIS), m_Velocity);
            lift.Normalize();
            V_Vector n = lift;
            if (!m_FlutterNormal.IsZero())
            {
                V_Quat toLift;
                V_Quat::SetRotationArc(lift, m_FlutterNormal, toLift);
                V_Quat blended;
                // The follow rate acts once per update and is not scaled by the step length.
                V_Quat::Slerp(m_FlutterRotation, toLift, values.flutterFollowRate, blended);
                m_FlutterRotation = blended;
                n = m_FlutterNormal;
                m_FlutterRotation.RotateVector(n);
            }
            else
                m_FlutterRotation.SetIdentity();
            m_FlutterNormal = n;
            // Drag grows with the square of the air speed. With normal (0, 0, 1), air motion (0,
            // 0, -4) and coefficient 0.1 it is 0.1 * -16 = -1.6, and taking it off below adds 1.6
            // to the upward wind. Since it is folded into the wind, the wind scale weakens or
            // removes it too.
            const float drag = values.dragCoefficient * n.Dot(air * airSpeed);
            wind -= n * drag;
        }
    }
    // Added after the drag, so the effect's offset pushes the path without changing its air speed.
    if (m_pParentEffect)
        wind += m_pParentEffect->m_WindOffset;
    m_Velocity += wind * (values.windScale * dt);
    m_Velocity += V_EffectHost::s_SecondForce * (values.secondForceScale * dt);
    // The launch acceleration is given in the path's start frame and has to be turned into the
    // frame of the velocity; gravity and wind are already in it.
    V_Vector launch = values.launchAcceleration;
    m_StartOrientation.RotateVector(launch);
    m_Velocity += launch * dt;

    const int32_t targetMode = m_pData->m_TargetMode;
    if (pObject && targetMode >= 1 && targetMode <= 4)
    {
        V_Vector toTarget = GetHomingTarget(time, k.m_HomingEmitterIndex, pObject) - m_CurrentPosition;
        // Normalized so that the pull depends on the homing strength alone and not on the
        // distance.
        toTarget.Normalize();
        m_Velocity += toTarget * (values.homingStrength * dt);
    }

    m_Velocity += m_Velocity * (values.thrust * dt);
    const float frictionStep = friction * dt;
    // A step of 1 or more would turn the velocity round instead of stopping it: friction 50 over
    // 0.03 seconds is 1.5 and would leave -0.5 times the velocity.
    if (frictionStep >= 1.0f)
        m_Velocity.Clear();
    else
        m_Velocity -= m_Velocity * frictionStep;
    m_Velocity -= m_Velocity * (values.damping * dt);
    // The limit is on the squared length, so speeds below 0.01 count as rest.
    if (m_Velocity.MagnitudeSquared() < 0.0001f)
        m_Velocity.Clear();

    // Position, spin and the periodic motions.
    m_LocalPosition += (previousVelocity + m_Velocity) * (0.5f * dt);

    const float previousSpinRate = m_SpinRate;
    m_SpinRate = values.spinRate;
    // Spin rates are turns per second: rates 1 and 3 over half a second make one full turn. The
    // bounce factor is 0 until the first bounce; a value of 0.4 then leaves 60 percent of the
    // spin.
    m_SpinAngle += (previousSpinRate + m_SpinRate) * 0.5f * (1.0f - m_BounceFactor) * dt * V_TWO_PI;
    // Bringing the angle back within one turn keeps it precise over a long life. The remainder
    // keeps its sign, so a backward spin stays negative.
    if (m_SpinAngle < 0.0f || m_SpinAngle > V_TWO_PI)
        m_SpinAngle = std::fmod(m_SpinAngle, V_TWO_PI);
    m_SpinAxis = YawPitchDirection(values.spinAxisYaw, values.spinAxisPitch);

    const float previousFrequency = m_MotionFrequency;
    m_MotionFrequency = values.motionFrequency;
    m_MotionPhase += (previousFrequency + m_MotionFrequency) * 0.5f * dt * V_TWO_PI;
    const float previousPeriod = m_WavePeriod;
    m_WavePeriod = values.wavelength;
    const float previousAmplitude = m_WaveAmplitude;
    m_WaveAmplitude = values.waveAmplitude;
    V_ASSERT_MSG(m_WavePeriod + previousPeriod != 0.0f, u"m_Wavelength + oldWavelength");
    if (m_WavePeriod + previousPeriod != 0.0f)
    {
        // Here the wavelength acts as seconds per wave: a period of 2 over half a second moves the
        // phase by 0.25, the crest of the sine.
        m_WavePhase += dt / ((previousPeriod + m_WavePeriod) * 0.5f);
        if (m_WavePhase > 1.0f)
            m_WavePhase -= std::floor(m_WavePhase);
    }

    // Jitter: a new target every period, and none in the last period and a half so the object comes to rest.
    if (time - m_JitterTime > m_JitterPeriod && values.jitterPeriod != 0)
    {
        // The old target becomes the start of the next blend, so the offset goes on without a
        // jump.
        m_PreviousJitterOffset = m_JitterTarget;
        m_JitterPeriod = values.jitterPeriod;
        m_JitterTime = time;
        // Signed, because a short life makes it negative: life 100 and period 200 give -200, and
        // the target is cleared at once. Life 2000 with period 200 gives 1700.
        const int64_t freezeAt = static_cast<int64_t>(m_Life) - V_EffectRoundMs(1.5f * static_cast<float>(m_JitterPeriod));
        if (static_cast<int64_t>(time - m_StartTime) < freezeAt)
            NewJitterTarget(values.jitterRadius);
        else
            m_JitterTarget.Clear();
    }
    // The blend runs over the stored period, not the newly blended one, so a period changing
    // between key frames does not disturb a move under way.
    const float jitterAlpha =
        m_JitterPeriod != 0 ? static_cast<float>(time - m_JitterTime) / static_cast<float>(m_JitterPeriod) : 1.0f;
    V_Vector jitter;
    V_Vector::Lerp(m_PreviousJitterOffset, m_JitterTarget, jitterAlpha, jitter);
    if (!k.m_JitterX)
        jitter.x = 0.0f;
    if (!k.m_JitterY)
        jitter.y = 0.0f;
    if (!k.m_JitterZ)
        jitter.z = 0.0f;

    V_Vector direction;
    if (k.m_AlignToVelocity)
    {
        direction = m_Velocity;
        // At rest the velocity gives no direction, so an emitter falls back to Z and an object to
        // the Y axis of its orientation.
        if (direction.IsZero())
        {
            if (m_IsEmitterPath)
                direction = V_VECTOR_Z_AXIS;
            else
                m_Orientation.GetYAxis(direction);
        }
    }
    else
        direction = YawPitchDirection(values.headingYaw, values.headingPitch);
    direction.Normalize();

    m_MotionOffset.Clear();
    switch (m_pData->m_RotationMode)
    {
    case 1:
    {
        // The cross product with X vanishes for a direction along X, so Y is used there.
        // Directions (1, 0, 0) and (0, 1, 0) both give the side (0, 0, -1).
        const bool alongX = std::fabs(std::fabs(direction.x) - 1.0f) < 1e-6f;
        V_Vector side = alongX ? V_Cross(direction, -V_VECTOR_Y_AXIS) : V_Cross(direction, V_VECTOR_X_AXIS);
        side.Normalize();
        // A circle about the direction of flight: the radius points sideways and the phase turns
        // it round.
        m_MotionOffset = TurnedAbout(side * values.motionRadius, direction, m_MotionPhase);
        break;
    }
    case 2:
    {
        V_Vector side = V_Cross(direction, V_VECTOR_Z_AXIS);
        side.Normalize();
        // A sideways swing across the direction, with the averaged amplitude; the plane angle then
        // tilts it about that direction. At phase 0.25 the offset is the full amplitude.
        const float amplitude = (previousAmplitude + m_WaveAmplitude) * 0.5f;
        m_MotionOffset = TurnedAbout(side * (std::sin(m_WavePhase * V_TWO_PI) * amplitude), direction,
                                     values.wavePlaneAngle);
        break;
    }
    case 3:
    {
        // The orbit is drawn once and then kept. Seeding with the start time means paths with the
        // same start time and motion radius get the same orbit.
        if (m_OrbitAxis.IsZero())
        {
            V_Random orbitRandom;
            orbitRandom.Seed(m_StartTime);
            const float r = values.motionRadius;
            m_OrbitRadius.Set(orbitRandom.GetFloat(-1.0f, 1.0f) * r, orbitRandom.GetFloat(-1.0f, 1.0f) * r,
                              orbitRandom.GetFloat(-1.0f, 1.0f) * r);
            V_Vector second(orbitRandom.GetFloat(-1.0f, 1.0f) * r, orbitRandom.GetFloat(-1.0f, 1.0f) * r,
                            orbitRandom.GetFloat(-1.0f, 1.0f) * r);
            // The second vector serves only to find an axis at right angles to the radius. With a
            // motion radius of 0 the axis stays zero and the path gets no orbit offset.
            m_OrbitAxis = V_Cross(m_OrbitRadius, second);
            m_OrbitDirection = (orbitRandom.GetUnsigned() & 1u) != 0;
        }
        if (!m_OrbitAxis.IsZero())
            m_MotionOffset = TurnedAbout(m_OrbitRadius, m_OrbitAxis, m_OrbitDirection ? m_MotionPhase : -m_MotionPhase);
        break;
    }
    default:
        break;
    }
    if (m_HasJitter)
    {
        // The axis switches above apply in the path's start frame, so the jitter is turned only
        // after them.
        m_StartOrientation.RotateVector(jitter);
        m_MotionOffset += jitter;
    }

    Place();

    // Arrival at the target.
    if (pObject && (targetMode == 2 || targetMode == 4))
    {
        const V_Vector target = GetHomingTarget(time, k.m_HomingEmitterIndex, pObject);
        // Mode 4 takes the radius from the effect when there is one, otherwise the key frame's.
        // Comparing squares saves the root.
        const float arrival = targetMode == 4 && m_pParentEffect ? m_pParentEffect->m_TargetRadius : values.arrivalRadius;
        if (m_CurrentPosition.GetDistanceSquared(target) < arrival * arrival)
        {
            pObject->Stop(time, time - 1, -1, 1);
            return;
        }
    }

    // Ground and water.
    if (m_FollowsSurface)
    {
        // A path on the surface is set down again in each update and needs no collision test.
        // Others are tested until they land, and a landed one is only kept at its clearance.
        if (V_EffectHost::s_pClearance)
            m_CurrentPosition.z -= V_EffectHost::s_pClearance(m_CurrentPosition, 0.0f, hostGroup);
        if (V_EffectHost::s_pSurfaceNormal)
            V_EffectHost::s_pSurfaceNormal(m_CurrentPosition, normal, hostGroup);
    }
    else if (!m_IsLanded && V_EffectHost::s_pCollision)
    {
        if (pObject && pObject->CollidesWithGround())
        {
            if (CollideObject(time, dt, previousPosition, normal, pObject))
                return;
        }
        else if (m_IsEmitterPath && pEmitter)
        {
            if (CollideEmitter(time, dt, previousPosition, normal, pEmitter))
                return;
        }
    }
    else if (m_IsLanded && V_EffectHost::s_pClearance)
        m_CurrentPosition.z -= V_EffectHost::s_pClearance(m_CurrentPosition, radius, hostGroup);

    // Overrides the earlier impact time that CollideObject may have stored, so the next step
    // starts from the end of this one.
    m_LastUpdateTime = time;
    if (m_IsEmitterPath && k.m_OrientationMode == 6)
    {
        // The heading comes from the distance really covered, with circle, wave and collision
        // included, rather than from the velocity.
        const V_Vector moved = m_CurrentPosition - previousPosition;
        if (moved.IsZero())
            m_Orientation.SetIdentity();
        else
        {
            float heading = 0.0f;
            float pitch = 0.0f;
            V_Vector::GetHeadingAndPitch(moved, heading, pitch);
            m_Orientation.SetHeadingPitch(heading, pitch);
        }
    }
}

// True when the update ends here.
bool V_EffectFlightPath::CollideObject(uint32_t time, float dt, const V_Vector& previousPosition, V_Vector& normal,
                                       V_EffectObject* pObject)
{
    V_EffectCollisionTest test;
    test.m_PreviousPosition = previousPosition;
    test.m_NewPosition = m_CurrentPosition;
    test.m_HostGroup = GetHostGroup();
    test.m_TimeStep = dt;
    if (!V_EffectHost::s_pCollision(test) || m_pData->m_CollisionMode <= 0)
        return false;
    pObject->SetComposition(test.m_CompositionKey);
    normal = test.m_Normal;
    m_CurrentPosition = test.m_HitPoint;
    // The local position is rebuilt from the hit point, so the next step starts at the surface and
    // not at the point beyond it.
    m_LocalPosition = test.m_HitPoint - m_BasePosition;
    const uint32_t step = time - m_LastUpdateTime;
    // The moment of impact within the step: a fraction of 0.25 in a 40 ms step is 10 ms. At least
    // 1 ms keeps the impact later than the last update.
    uint32_t hitStep = V_EffectRoundMs(test.m_HitFraction * static_cast<float>(step));
    if (hitStep == 0)
        hitStep = 1;
    const int32_t key = test.m_CompositionKey;
    switch (m_pData->m_CollisionMode)
    {
    case 1:
        pObject->OnImpact(time, m_LastUpdateTime, key);
        pObject->Stop(time, m_LastUpdateTime + hitStep, key, 1);
        return true;
    case 2:
    case 3:
        // Mode 3 differs from mode 2 only in giving the object a new random spin at its first
        // bounce.
        Bounce(test.m_Normal, m_pData->m_CollisionMode == 3 && m_BounceCount == 0);
        break;
    case 4:
        Land(test.m_HostGroup);
        break;
    case 6:
        m_FollowsSurface = true;
        break;
    case 5:
    case 7:
        m_Velocity.Clear();
        m_BounceCount = 1;
        m_IsStuck = true;
        // Modes 5 and 7 both hold the object where it hit, but mode 7 also keeps setting it onto
        // the surface while it is stuck.
        if (m_pData->m_CollisionMode == 7)
            m_FollowsSurface = true;
        m_LastUpdateTime += hitStep;
        pObject->OnImpact(time, m_LastUpdateTime, key);
        // Ending the update here keeps the moment of impact as the last update time.
        return true;
    default:
        return false;
    }
    m_LastUpdateTime += hitStep;
    pObject->OnImpact(time, m_LastUpdateTime, key);
    return false;
}

// The emitter's counterpart of CollideObject. It reports no impact or composition and has no split
// of the step; mode 1 stops the emitter but lets the update finish, while modes 5 and 7 end it.
bool V_EffectFlightPath::CollideEmitter(uint32_t time, float dt, const V_Vector& previousPosition, V_Vector& normal,
                                        V_EffectEmitter* pEmitter)
{
    V_EffectCollisionTest test;
    test.m_PreviousPosition = previousPosition;
    test.m_NewPosition = m_CurrentPosition;
    test.m_HostGroup = GetHostGroup();
    test.m_TimeStep = dt;
    if (!V_EffectHost::s_pCollision(test) || m_pData->m_CollisionMode <= 0)
        return false;
    normal = test.m_Normal;
    m_CurrentPosition = test.m_HitPoint;
    switch (m_pData->m_CollisionMode)
    {
    case 1:
        pEmitter->Stop(time);
        break;
    case 2:
    case 3:
        Bounce(test.m_Normal, m_pData->m_CollisionMode == 3 && m_BounceCount == 0);
        break;
    case 4:
        Land(test.m_HostGroup);
        break;
    case 5:
    case 7:
        m_Velocity.Clear();
        m_BounceCount = 1;
        // Unlike an object, an emitter in mode 7 is not marked as stuck, so later updates still
        // integrate its motion while it follows the surface.
        if (m_pData->m_CollisionMode == 5)
            m_IsStuck = true;
        else
            m_FollowsSurface = true;
        m_LastUpdateTime = time;
        return true;
    default:
        break;
    }
    return false;
}

// Collision mode 4: the path slides on from here, set onto the surface.
void V_EffectFlightPath::Land(uint32_t hostGroup)
{
    // Only the vertical speed goes, so the path slides on with its horizontal speed. The bounce
    // count of 1 switches on the friction for mode 4 in Update, and the landed flag ends further
    // collision tests.
    m_Velocity.z = 0.0f;
    m_BounceCount = 1;
    m_IsLanded = true;
    if (V_EffectHost::s_pClearance)
        m_CurrentPosition.z -= V_EffectHost::s_pClearance(m_CurrentPosition, 0.0f, hostGroup);
}

void V_EffectFlightPath::Bounce(const V_Vector& normal, bool isFirstNewSpin)
{
    V_ASSERT_MSG(m_pData->m_MaxBounces != 0, u"maxBounces");
    const uint32_t maxBounces = static_cast<uint32_t>(std::max(m_pData->m_MaxBounces, 0));
    m_BounceFactor = m_pData->m_BounceValue;
    // The count stops at the maximum, and reaching it ends the motion: with a maximum of 3 the
    // path rebounds twice and stops at the third hit.
    if (m_BounceCount < maxBounces)
        ++m_BounceCount;
    const float speed = m_Velocity.Magnitude();
    V_Vector n = normal;
    n.Normalize();
    // Mirrors the velocity at the surface, which needs the normal at unit length. Velocity (3, 0,
    // -4) on normal (0, 0, 1) becomes (3, 0, 4); with a bounce value of 0.4 the speed drops from 5
    // to 3, giving (1.8, 0, 2.4).
    m_Velocity -= n * (2.0f * m_Velocity.Dot(n));
    if (m_BounceCount >= maxBounces)
        m_Velocity.Clear();
    else
        m_Velocity.SetMagnitude(speed * (1.0f - m_pData->m_BounceValue));
    if (isFirstNewSpin)
    {
        m_CurrentSpreads.m_SpinRate = V_EffectRandom::GetSpread(4.0f * V_TWO_PI);
        m_CurrentSpreads.m_SpinAxisYaw = V_EffectRandom::GetRandom(V_TWO_PI);
        m_CurrentSpreads.m_SpinAxisPitch = V_EffectRandom::GetRandom(V_PI);
        // Written to both sets so that blending between the key frames keeps the new spin instead
        // of fading back to the old one.
        m_NextSpreads.m_SpinRate = m_CurrentSpreads.m_SpinRate;
        m_NextSpreads.m_SpinAxisYaw = m_CurrentSpreads.m_SpinAxisYaw;
        m_NextSpreads.m_SpinAxisPitch = m_CurrentSpreads.m_SpinAxisPitch;
    }
}

// Builds the world position and final orientation from the base, the local position and the
// periodic offset. It changes no velocity or local position, so a stuck path can call it
// repeatedly.
void V_EffectFlightPath::Place()
{
    V_ASSERT_MSG(m_pData, u"m_pData");
    if (!m_pAttachedToThis)
    {
        m_CurrentPosition = m_BasePosition + m_LocalPosition + m_MotionOffset;
        V_Quat::Multiply(m_StartOrientation, m_Orientation, m_FinalOrientation);
        return;
    }
    V_Effect* pEffect = m_pAttachedToThis->m_pParentEffect;
    V_ASSERT_MSG(pEffect, u"m_pAttachedToThis->m_pParentEffect");
    V_Quat effectOrientation;
    if (pEffect)
        effectOrientation = pEffect->m_Orientation;
    // For an attached path the offset is in the effect's frame and turns with the effect.
    V_Vector offset = m_LocalPosition + m_MotionOffset;
    effectOrientation.RotateVector(offset);
    // The emitter's turn, then the path's own, with the effect's rotation acting last.
    V_Quat product;
    V_Quat::Multiply(m_pAttachedToThis->GetMotionOrientation(), m_Orientation, product);
    V_Quat::Multiply(product, effectOrientation, m_FinalOrientation);
    const int32_t attachMode = m_pData ? m_pData->m_AttachMode : 0;
    switch (attachMode)
    {
    case 1:
    case 2:
        // Modes 1 and 2 read the emitter's position anew each time, so the path moves along with
        // it; mode 2 also swings the offset with the final orientation.
        m_pAttachedToThis->GetPosition(m_BasePosition);
        if (attachMode == 2)
            m_FinalOrientation.RotateVector(offset);
        break;
    case 3:
    case 4:
    {
        V_Vector emitterPosition;
        m_pAttachedToThis->GetPosition(emitterPosition);
        // Here the emitter's position joins the offset and the base stays as set. In mode 4 the
        // final orientation therefore turns the emitter's position as well.
        offset += emitterPosition;
        if (attachMode == 4)
            m_FinalOrientation.RotateVector(offset);
        break;
    }
    default:
        break;
    }
    m_CurrentPosition = offset + m_BasePosition;
}

// The life is a duration and stays as it is: moving it with the times would lengthen the path at every shift.
void V_EffectFlightPath::ShiftTime(uint32_t delta)
{
    // Start and last update move together, so the age and the next step keep their length: 1000
    // and 1500 shifted by 200 become 1200 and 1700. A last update time of 0, the value Reset
    // gives, is left alone.
    m_StartTime += delta;
    if (m_LastUpdateTime != 0)
        m_LastUpdateTime += delta;
}
