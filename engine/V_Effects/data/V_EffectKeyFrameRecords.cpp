/*
 * Holds the value rules of the effect key frames: blending two of them, keeping dependent fields
 * consistent, copying, comparing and resetting. The Blend functions here write only the fields
 * that interpolate, so their output has to start as a copy of the current key frame, from which
 * flags, modes, time and indices then remain. The setters correct or refuse values that break a
 * rule, but the fields are public and a direct write bypasses them. The particle key frame also
 * owns one hold on a pooled model, which its assignment, destructor and SetEffectModel keep
 * balanced.
 */
#include "V_Effects/data/V_EffectKeyFrameRecords.h"

#include "V_Effects/V_EffectModelPool.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/math/V_Math.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{

// Alpha is not limited here: 0 gives current, 1 gives next, and a value outside 0..1 runs past
// them. From 2 to 6 at 0.25 the result is 3.
float Mix(float current, float next, float alpha)
{
    return current + alpha * (next - current);
}

// Whole milliseconds blend in floats and round to the nearest.
uint32_t MixRounded(uint32_t current, uint32_t next, float alpha)
{
    // Both ends become floats before the subtraction, because an unsigned difference would wrap
    // when next is smaller. From 100 to 50 at 0.5 this gives 75.
    const float blended =
        static_cast<float>(current) + alpha * (static_cast<float>(next) - static_cast<float>(current));
    // Adding a half before floor rounds to the nearest, halves upward: 1 to 4 at 0.5 is 2.5 and
    // becomes 3. Negative results are caught first, since converting them to unsigned is
    // undefined.
    return blended <= 0.0f ? 0u : static_cast<uint32_t>(std::floor(blended + 0.5f));
}

V_ColorFloat Mix(const V_ColorFloat& current, const V_ColorFloat& next, float alpha)
{
    return V_ColorFloat(Mix(current.r, next.r, alpha), Mix(current.g, next.g, alpha), Mix(current.b, next.b, alpha),
                        Mix(current.a, next.a, alpha));
}

// Vectors go through V_Vector::Lerp, so its treatment of an alpha outside 0..1 applies here, not
// that of the scalar Mix.
V_Vector MixClamped(const V_Vector& current, const V_Vector& next, float alpha)
{
    V_Vector out;
    V_Vector::Lerp(current, next, alpha, out);
    return out;
}

V_Color Mix(const V_Color& current, const V_Color& next, float alpha)
{
    V_Color out;
    out.Lerp(current, next, alpha);
    return out;
}

float AtLeastZero(float value)
{
    return value < 0.0f ? 0.0f : value;
}

} // namespace

void V_EffectIndexList::Add(int32_t index)
{
    if (index < 0 || m_Count >= kCapacity)
        return;
    m_Indices[m_Count++] = index;
}

void V_EffectIndexList::RemoveAt(uint32_t position)
{
    if (position >= kCapacity || m_Count == 0)
        return;
    // Moving the later entries down keeps their order: 4, 7, 9 without position 0 becomes 7, 9.
    for (uint32_t i = position; i + 1 < kCapacity; ++i)
        m_Indices[i] = m_Indices[i + 1];
    // The loop never writes the last slot, so in a full list the final index would otherwise
    // remain there twice.
    m_Indices[m_Count - 1] = -1;
    --m_Count;
}

void V_EffectIndexList::Clear()
{
    m_Count = 0;
    // The unused slots have to be refilled, because the defaulted comparison looks at all eight
    // and not just the first m_Count.
    std::fill(std::begin(m_Indices), std::end(m_Indices), -1);
}

void V_EffectFlightPathKeyFrame::Blend(const V_EffectFlightPathKeyFrame& c, const V_EffectFlightPathKeyFrame& n,
                                       float a, V_EffectFlightPathKeyFrame& out)
{
    // Drag coefficient and flutter follow rate are not blended although they are floats; they stay
    // as out has them, like the switches, the modes and the homing emitter index.
    out.m_LaunchAcceleration = MixClamped(c.m_LaunchAcceleration, n.m_LaunchAcceleration, a);
    out.m_SpinRate = Mix(c.m_SpinRate, n.m_SpinRate, a);
    out.m_SpinRateSpread = Mix(c.m_SpinRateSpread, n.m_SpinRateSpread, a);
    // Angles blend as plain numbers, not along the shorter arc: from 0.1 to 6.1 the halfway value
    // is 3.1.
    out.m_SpinAxisYaw = Mix(c.m_SpinAxisYaw, n.m_SpinAxisYaw, a);
    out.m_SpinAxisYawSpread = Mix(c.m_SpinAxisYawSpread, n.m_SpinAxisYawSpread, a);
    out.m_SpinAxisPitch = Mix(c.m_SpinAxisPitch, n.m_SpinAxisPitch, a);
    out.m_SpinAxisPitchSpread = Mix(c.m_SpinAxisPitchSpread, n.m_SpinAxisPitchSpread, a);
    out.m_GravityScale = Mix(c.m_GravityScale, n.m_GravityScale, a);
    out.m_WindScale = Mix(c.m_WindScale, n.m_WindScale, a);
    out.m_SecondForceScale = Mix(c.m_SecondForceScale, n.m_SecondForceScale, a);
    out.m_Thrust = Mix(c.m_Thrust, n.m_Thrust, a);
    out.m_Damping = Mix(c.m_Damping, n.m_Damping, a);
    out.m_HeadingYaw = Mix(c.m_HeadingYaw, n.m_HeadingYaw, a);
    out.m_HeadingYawSpread = Mix(c.m_HeadingYawSpread, n.m_HeadingYawSpread, a);
    out.m_HeadingPitch = Mix(c.m_HeadingPitch, n.m_HeadingPitch, a);
    out.m_HeadingPitchSpread = Mix(c.m_HeadingPitchSpread, n.m_HeadingPitchSpread, a);
    out.m_MotionRadius = Mix(c.m_MotionRadius, n.m_MotionRadius, a);
    out.m_MotionRadiusSpread = Mix(c.m_MotionRadiusSpread, n.m_MotionRadiusSpread, a);
    out.m_MotionFrequency = Mix(c.m_MotionFrequency, n.m_MotionFrequency, a);
    out.m_MotionFrequencySpread = Mix(c.m_MotionFrequencySpread, n.m_MotionFrequencySpread, a);
    out.m_Wavelength = Mix(c.m_Wavelength, n.m_Wavelength, a);
    out.m_WavelengthSpread = Mix(c.m_WavelengthSpread, n.m_WavelengthSpread, a);
    out.m_WaveAmplitude = Mix(c.m_WaveAmplitude, n.m_WaveAmplitude, a);
    out.m_WaveAmplitudeSpread = Mix(c.m_WaveAmplitudeSpread, n.m_WaveAmplitudeSpread, a);
    out.m_WavePlaneAngle = Mix(c.m_WavePlaneAngle, n.m_WavePlaneAngle, a);
    out.m_WavePlaneAngleSpread = Mix(c.m_WavePlaneAngleSpread, n.m_WavePlaneAngleSpread, a);
    out.m_HomingStrength = Mix(c.m_HomingStrength, n.m_HomingStrength, a);
    out.m_ArrivalRadius = Mix(c.m_ArrivalRadius, n.m_ArrivalRadius, a);
    out.m_JitterRadius = Mix(c.m_JitterRadius, n.m_JitterRadius, a);
    // The period is a whole number and takes the rounding mix: 250 to 100 at 0.5 gives 175.
    out.m_JitterPeriod = MixRounded(c.m_JitterPeriod, n.m_JitterPeriod, a);
}

void V_EffectEmitterKeyFrame::Blend(const V_EffectEmitterKeyFrame& c, const V_EffectEmitterKeyFrame& n, float a,
                                    V_EffectEmitterKeyFrame& out)
{
    // An interval of 0 would emit without pause: a blend that rounds to it keeps the earlier interval.
    const uint32_t interval = MixRounded(c.m_Interval, n.m_Interval, a);
    // From 1 to 0 at 0.75 the mix is 0.25 and rounds to 0, so out keeps the interval it came with.
    if (interval != 0)
        out.m_Interval = interval;
    // Speed and spread blend with the same alpha, so a spread within twice the speed at both ends
    // stays within it between them. Shape, direction, line length, radius, height and size are not
    // blended.
    out.m_Speed = Mix(c.m_Speed, n.m_Speed, a);
    out.m_SpeedSpread = Mix(c.m_SpeedSpread, n.m_SpeedSpread, a);
    out.m_SpinAxis = MixClamped(c.m_SpinAxis, n.m_SpinAxis, a);
    out.m_SpinRate = Mix(c.m_SpinRate, n.m_SpinRate, a);
    out.m_ConeAngleZ = Mix(c.m_ConeAngleZ, n.m_ConeAngleZ, a);
    out.m_ConeAngleX = Mix(c.m_ConeAngleX, n.m_ConeAngleX, a);
    out.m_RingRadius = Mix(c.m_RingRadius, n.m_RingRadius, a);
    out.m_DiscRadius = Mix(c.m_DiscRadius, n.m_DiscRadius, a);
    out.m_DiscHeight = Mix(c.m_DiscHeight, n.m_DiscHeight, a);
}

void V_EffectEmitterKeyFrame::SetSpeed(float speed)
{
    m_Speed = AtLeastZero(speed);
    // Lowering the speed pulls the spread down with it: speed 5 with spread 8, set to 3, leaves a
    // spread of 6. Raising the speed again does not bring the old spread back.
    if (m_SpeedSpread > 2.0f * m_Speed)
        m_SpeedSpread = 2.0f * m_Speed;
}

void V_EffectEmitterKeyFrame::SetSpeedSpread(float spread)
{
    // The limit uses the current speed, so the speed has to be set first; at speed 0 any spread
    // becomes 0.
    m_SpeedSpread = V_Clamp(spread, 0.0f, 2.0f * m_Speed);
}

// An unsuitable shape is refused silently and the old one stays, whereas SetDirection changes the
// shape to fit. To set both, set the direction first.
void V_EffectEmitterKeyFrame::SetShape(int32_t shape)
{
    const bool radial = m_Direction == V_EMITTER_DIRECTION_OUTWARD || m_Direction == V_EMITTER_DIRECTION_INWARD;
    // Outward and inward need a shape with an inside; toward a disc starts from a point.
    if ((shape == V_EMITTER_SHAPE_POINT || shape == V_EMITTER_SHAPE_LINE) && radial)
        return;
    if (m_Direction == V_EMITTER_DIRECTION_DISC && shape != V_EMITTER_SHAPE_POINT)
        return;
    m_Shape = shape;
}

void V_EffectEmitterKeyFrame::SetDirection(int32_t direction)
{
    m_Direction = direction;
    // Only a point or a line is replaced; a circle or a box, for example, is kept.
    if ((direction == V_EMITTER_DIRECTION_OUTWARD || direction == V_EMITTER_DIRECTION_INWARD) &&
        (m_Shape == V_EMITTER_SHAPE_POINT || m_Shape == V_EMITTER_SHAPE_LINE))
        m_Shape = V_EMITTER_SHAPE_SPHERE;
    // The former shape is not remembered: a box switched to the disc direction and then to the
    // cone remains a point.
    if (direction == V_EMITTER_DIRECTION_DISC)
        m_Shape = V_EMITTER_SHAPE_POINT;
}

void V_EffectEmitterKeyFrame::SetSpinRate(float rate)
{
    m_SpinRate = AtLeastZero(rate);
}

void V_EffectEmitterKeyFrame::SetLineLength(float length)
{
    m_LineLength = AtLeastZero(length);
}

void V_EffectEmitterKeyFrame::SetRadius(float radius)
{
    m_Radius = AtLeastZero(radius);
}

void V_EffectEmitterKeyFrame::SetHeight(float height)
{
    m_Height = AtLeastZero(height);
}

void V_EffectEmitterKeyFrame::SetSize(const V_Vector& size)
{
    // Each component is limited by itself, so one negative side becomes 0 and the others keep
    // their values.
    m_Size.Set(AtLeastZero(size.x), AtLeastZero(size.y), AtLeastZero(size.z));
}

void V_EffectEmitterKeyFrame::SetConeAngleZ(float angle)
{
    // This angle may reach a full turn, while the one about X stops at half: 4.0 is kept here but
    // becomes pi there.
    m_ConeAngleZ = V_Clamp(angle, 0.0f, 2.0f * V_PI);
}

void V_EffectEmitterKeyFrame::SetConeAngleX(float angle)
{
    m_ConeAngleX = V_Clamp(angle, 0.0f, V_PI);
}

void V_EffectEmitterKeyFrame::SetRingRadius(float radius)
{
    // Zero is a valid radius and also the default; only negative values are changed.
    m_RingRadius = AtLeastZero(radius);
}

void V_EffectEmitterKeyFrame::SetDiscRadius(float radius)
{
    m_DiscRadius = AtLeastZero(radius);
}

void V_EffectEmitterKeyFrame::SetDiscHeight(float height)
{
    m_DiscHeight = AtLeastZero(height);
}

void V_EffectLightDataKeyFrame::Blend(const V_EffectLightDataKeyFrame& c, const V_EffectLightDataKeyFrame& n, float a,
                                      V_EffectLightDataKeyFrame& out)
{
    // The on switch and m_LightValue are not blended and stay as out has them.
    out.m_Intensity = Mix(c.m_Intensity, n.m_Intensity, a);
    out.m_Diffuse = Mix(c.m_Diffuse, n.m_Diffuse, a);
    out.m_Specular = Mix(c.m_Specular, n.m_Specular, a);
    out.m_Ambient = Mix(c.m_Ambient, n.m_Ambient, a);
    out.m_Range = Mix(c.m_Range, n.m_Range, a);
    out.m_Attenuation0 = Mix(c.m_Attenuation0, n.m_Attenuation0, a);
    out.m_Attenuation1 = Mix(c.m_Attenuation1, n.m_Attenuation1, a);
    out.m_Attenuation2 = Mix(c.m_Attenuation2, n.m_Attenuation2, a);
    // Both angles use the same alpha, so an inner angle no larger than the outer one at both ends
    // stays so in between.
    out.m_InnerAngle = Mix(c.m_InnerAngle, n.m_InnerAngle, a);
    out.m_OuterAngle = Mix(c.m_OuterAngle, n.m_OuterAngle, a);
    out.m_Falloff = Mix(c.m_Falloff, n.m_Falloff, a);
}

void V_EffectLightDataKeyFrame::SetInnerAngle(float angle)
{
    m_InnerAngle = V_Clamp(angle, 0.0f, V_PI);
    // The angle set last wins and moves the other: an inner angle of 1.0 against an outer one of
    // 0.4 makes both 1.0. A valid pair can therefore be set in either order.
    if (m_InnerAngle > m_OuterAngle)
        m_OuterAngle = m_InnerAngle;
}

void V_EffectLightDataKeyFrame::SetOuterAngle(float angle)
{
    m_OuterAngle = V_Clamp(angle, 0.0f, V_PI);
    if (m_OuterAngle < m_InnerAngle)
        m_InnerAngle = m_OuterAngle;
}

// Written out by hand because the UV animation is copied through its CopyFrom. The copy
// constructor comes through here too, so a field left out of this list would be lost in every
// copy.
V_BeamDataKeyFrame& V_BeamDataKeyFrame::operator=(const V_BeamDataKeyFrame& other)
{
    if (&other == this)
        return *this;
    m_Interpolate = other.m_Interpolate;
    m_RandomIndices = other.m_RandomIndices;
    m_Time = other.m_Time;
    m_NodeInterval = other.m_NodeInterval;
    m_NodeIntervalSpread = other.m_NodeIntervalSpread;
    m_NodeSpeed = other.m_NodeSpeed;
    m_NodeSpeedSpread = other.m_NodeSpeedSpread;
    m_NodeWidth = other.m_NodeWidth;
    m_NodeColor = other.m_NodeColor;
    m_UVAnimationData.CopyFrom(other.m_UVAnimationData);
    m_NodeIndices = other.m_NodeIndices;
    m_BranchEmitterIndices = other.m_BranchEmitterIndices;
    m_BranchYaw = other.m_BranchYaw;
    m_BranchYawSpread = other.m_BranchYawSpread;
    m_BranchPitch = other.m_BranchPitch;
    m_BranchPitchSpread = other.m_BranchPitchSpread;
    m_BranchProbability = other.m_BranchProbability;
    m_MaxBranches = other.m_MaxBranches;
    m_CurvedPlacement = other.m_CurvedPlacement;
    return *this;
}

void V_BeamDataKeyFrame::Reset()
{
    // A default-made key frame supplies the values, so the initialisers in the struct remain their
    // single source.
    const V_BeamDataKeyFrame defaults;
    *this = defaults;
    // Reset directly as well, so that its state does not depend on what CopyFrom takes over from a
    // default one.
    m_UVAnimationData.Reset();
}

bool V_BeamDataKeyFrame::operator==(const V_BeamDataKeyFrame& o) const
{
    return m_Interpolate == o.m_Interpolate && m_RandomIndices == o.m_RandomIndices && m_Time == o.m_Time &&
           m_NodeInterval == o.m_NodeInterval && m_NodeIntervalSpread == o.m_NodeIntervalSpread &&
           m_NodeSpeed == o.m_NodeSpeed && m_NodeSpeedSpread == o.m_NodeSpeedSpread && m_NodeWidth == o.m_NodeWidth &&
           m_NodeColor == o.m_NodeColor && m_UVAnimationData.GetResourceID() == o.m_UVAnimationData.GetResourceID() &&
           m_NodeIndices == o.m_NodeIndices && m_BranchEmitterIndices == o.m_BranchEmitterIndices &&
           m_BranchYaw == o.m_BranchYaw && m_BranchYawSpread == o.m_BranchYawSpread &&
           m_BranchPitch == o.m_BranchPitch && m_BranchPitchSpread == o.m_BranchPitchSpread &&
           m_BranchProbability == o.m_BranchProbability && m_MaxBranches == o.m_MaxBranches &&
           m_CurvedPlacement == o.m_CurvedPlacement;
}

void V_BeamDataKeyFrame::Blend(const V_BeamDataKeyFrame& c, const V_BeamDataKeyFrame& n, float a,
                               V_BeamDataKeyFrame& out)
{
    // Only the interval blends; node speed, width, colour and the branch values hold until the
    // next key frame.
    out.m_NodeInterval = MixRounded(c.m_NodeInterval, n.m_NodeInterval, a);
}

void V_BeamDataKeyFrame::SetNodeSpeed(float speed)
{
    m_NodeSpeed = AtLeastZero(speed);
    // Same rule as for the emitter's speed: with a spread of 6, lowering the speed to 2 leaves a
    // spread of 4.
    if (m_NodeSpeedSpread > 2.0f * m_NodeSpeed)
        m_NodeSpeedSpread = 2.0f * m_NodeSpeed;
}

void V_BeamDataKeyFrame::SetNodeSpeedSpread(float spread)
{
    // The default speed is 0, which leaves no room for a spread, so the speed has to be set before
    // it.
    m_NodeSpeedSpread = V_Clamp(spread, 0.0f, 2.0f * m_NodeSpeed);
}

void V_BeamNodeDataKeyFrame::Blend(const V_BeamNodeDataKeyFrame& c, const V_BeamNodeDataKeyFrame& n, float a,
                                   V_BeamNodeDataKeyFrame& out)
{
    // The interpolation, effect colour and drawing flags are not touched and stay as out has them.
    out.m_Width = Mix(c.m_Width, n.m_Width, a);
    out.m_WidthSpread = Mix(c.m_WidthSpread, n.m_WidthSpread, a);
    out.m_Color = Mix(c.m_Color, n.m_Color, a);
}

V_ParticleDataKeyFrame& V_ParticleDataKeyFrame::operator=(const V_ParticleDataKeyFrame& other)
{
    if (&other == this)
        return *this;
    m_Size = other.m_Size;
    m_SizeSpread = other.m_SizeSpread;
    m_UVAnimationData.CopyFrom(other.m_UVAnimationData);
    m_RenderKind = other.m_RenderKind;
    // The new model is held before the old one is released: if both are the same node, releasing
    // first could give up its last hold. Key frames without a model pass null to both calls.
    V_EffectModelPool::HoldModel(other.m_hEffectModel);
    V_EffectModelPool::ReleaseModel(m_hEffectModel);
    m_hEffectModel = other.m_hEffectModel;
    // Copied apart from the node, so the identifier survives even when there is no model to hold.
    m_EffectModelID = other.m_EffectModelID;
    m_ModelAnimationState = other.m_ModelAnimationState;
    m_Color = other.m_Color;
    m_UseEffectColor = other.m_UseEffectColor;
    m_DrawingFlag = other.m_DrawingFlag;
    m_Reserved = other.m_Reserved;
    m_Interpolate = other.m_Interpolate;
    m_Time = other.m_Time;
    return *this;
}

V_ParticleDataKeyFrame::~V_ParticleDataKeyFrame()
{
    V_EffectModelPool::ReleaseModel(m_hEffectModel);
}

void V_ParticleDataKeyFrame::SetEffectModel(V_EffectModelNode* hModel)
{
    // Takes over a hold the caller already has and adds none, so a node borrowed from another key
    // frame would be released once too often. The identifier is not changed here and has to be set
    // separately.
    V_EffectModelPool::ReleaseModel(m_hEffectModel);
    m_hEffectModel = hModel;
}

void V_ParticleDataKeyFrame::Reset()
{
    // Assigning the default key frame, whose model is null, also releases the model held until
    // now.
    const V_ParticleDataKeyFrame defaults;
    *this = defaults;
    m_UVAnimationData.Reset();
}

bool V_ParticleDataKeyFrame::operator==(const V_ParticleDataKeyFrame& o) const
{
    // The identifier stands for the model, so a key frame that got no node from the pool still
    // equals one that did.
    return m_Size == o.m_Size && m_SizeSpread == o.m_SizeSpread &&
           m_UVAnimationData.GetResourceID() == o.m_UVAnimationData.GetResourceID() && m_RenderKind == o.m_RenderKind &&
           m_EffectModelID == o.m_EffectModelID && m_ModelAnimationState == o.m_ModelAnimationState &&
           m_Color == o.m_Color && m_UseEffectColor == o.m_UseEffectColor && m_DrawingFlag == o.m_DrawingFlag &&
           m_Reserved == o.m_Reserved && m_Interpolate == o.m_Interpolate && m_Time == o.m_Time;
}

void V_ParticleDataKeyFrame::Blend(const V_ParticleDataKeyFrame& c, const V_ParticleDataKeyFrame& n, float a,
                                   V_ParticleDataKeyFrame& out)
{
    // All three size components blend, the model scale in z included. The model is left alone, so
    // blending neither takes nor releases a hold.
    out.m_Size = MixClamped(c.m_Size, n.m_Size, a);
    out.m_SizeSpread = MixClamped(c.m_SizeSpread, n.m_SizeSpread, a);
    out.m_Color = Mix(c.m_Color, n.m_Color, a);
}
