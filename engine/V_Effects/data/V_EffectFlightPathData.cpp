/*
 * Resets, copies, compares and measures the definition of how a launched thing moves, and limits
 * its start angles. The plain fields are handled here one by one, while the key frames go through
 * their container's own clearing, copying, comparison and size query. Reset, CopyFrom and
 * operator== each name every field, so a new field has to be added to all three.
 */
#include "V_Effects/data/V_EffectFlightPathData.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/math/V_Math.h"

namespace
{
// The 32-bit layout of the definition's own fields and of one flight-path key frame, for the memory reports.
constexpr uint32_t kFlightPathDataBytes = 60;
// A fixed figure rather than sizeof, so a field added to the key frame leaves the report unchanged
// until this is edited.
constexpr uint32_t kFlightPathKeyFrameBytes = 176;

} // namespace

void V_EffectFlightPathData::Reset()
{
    m_KeyFrames.Clear();
    m_AttachMode = m_RotationMode = m_TargetMode = m_CollisionMode = 0;
    m_StartYaw = m_StartYawSpread = m_StartPitch = m_StartPitchSpread = 0.0f;
    m_BounceValue = m_CollisionValue = 0.0f;
    // These values repeat the initialisers in the class and have to be kept equal to them.
    m_MaxBounces = 5;
    m_RandomStartPhase = false;
    m_InheritVelocity = true;
    m_OwnCollisionSettings = false;
    m_CollisionSwitch = false;
}

void V_EffectFlightPathData::CopyFrom(const V_EffectFlightPathData& other)
{
    // Without this test, Reset would empty the key frames that are about to be copied.
    if (&other == this)
        return;
    Reset();
    m_AttachMode = other.m_AttachMode;
    m_RotationMode = other.m_RotationMode;
    m_TargetMode = other.m_TargetMode;
    m_CollisionMode = other.m_CollisionMode;
    m_StartYaw = other.m_StartYaw;
    m_StartYawSpread = other.m_StartYawSpread;
    m_StartPitch = other.m_StartPitch;
    m_StartPitchSpread = other.m_StartPitchSpread;
    m_BounceValue = other.m_BounceValue;
    m_CollisionValue = other.m_CollisionValue;
    m_MaxBounces = other.m_MaxBounces;
    m_RandomStartPhase = other.m_RandomStartPhase;
    m_InheritVelocity = other.m_InheritVelocity;
    m_OwnCollisionSettings = other.m_OwnCollisionSettings;
    m_CollisionSwitch = other.m_CollisionSwitch;
    m_KeyFrames.CopyFrom(other.m_KeyFrames);
}

bool V_EffectFlightPathData::operator==(const V_EffectFlightPathData& o) const
{
    return m_AttachMode == o.m_AttachMode && m_RotationMode == o.m_RotationMode && m_TargetMode == o.m_TargetMode &&
           m_CollisionMode == o.m_CollisionMode && m_MaxBounces == o.m_MaxBounces && m_StartYaw == o.m_StartYaw &&
           m_StartYawSpread == o.m_StartYawSpread && m_StartPitch == o.m_StartPitch &&
           m_StartPitchSpread == o.m_StartPitchSpread && m_BounceValue == o.m_BounceValue &&
           m_CollisionValue == o.m_CollisionValue && m_RandomStartPhase == o.m_RandomStartPhase &&
           m_InheritVelocity == o.m_InheritVelocity && m_OwnCollisionSettings == o.m_OwnCollisionSettings &&
           m_CollisionSwitch == o.m_CollisionSwitch && m_KeyFrames == o.m_KeyFrames;
}

uint32_t V_EffectFlightPathData::GetMemorySize() const
{
    return kFlightPathDataBytes + m_KeyFrames.GetMemorySize(kFlightPathKeyFrameBytes);
}

void V_EffectFlightPathData::SetStartYaw(float yaw)
{
    // Limited, not wrapped: a yaw of 7.0 becomes 2 pi, about 6.283, and not 0.717.
    m_StartYaw = V_Clamp(yaw, 0.0f, 2.0f * V_PI);
}

void V_EffectFlightPathData::SetStartYawSpread(float spread)
{
    m_StartYawSpread = V_Clamp(spread, 0.0f, 2.0f * V_PI);
}

void V_EffectFlightPathData::SetStartPitch(float pitch)
{
    m_StartPitch = V_Clamp(pitch, -0.5f * V_PI, 0.5f * V_PI);
}

void V_EffectFlightPathData::SetStartPitchSpread(float spread)
{
    // A spread of pi is as wide as the whole pitch range, -pi/2 to pi/2.
    m_StartPitchSpread = V_Clamp(spread, 0.0f, V_PI);
}
