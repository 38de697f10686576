#pragma once
// The key-frame records of effect definitions: each holds a time (a fraction 0..1 of its owner's life) and the
// values that hold from that time on. Blend turns a copy of the key frame in effect into the key frame inserted
// between it and the next one, for the fields that interpolate.

#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// Up to eight indices of other definitions; unused slots hold -1.
struct V_EffectIndexList
{
    static constexpr uint32_t kCapacity = 8;

    uint32_t m_Count = 0;
    int32_t m_Indices[kCapacity] = {-1, -1, -1, -1, -1, -1, -1, -1};

    // A negative index or a full list changes nothing.
    void Add(int32_t index);
    void RemoveAt(uint32_t position);
    void Clear();
    bool operator==(const V_EffectIndexList& other) const = default;
};

// An opaque node of the effect model pool: the model a model particle shows.
struct V_EffectModelNode;

struct alignas(16) V_EffectFlightPathKeyFrame
{
    V_Vector m_LaunchAcceleration;
    bool m_Interpolate = true;
    bool m_AlignToVelocity = true;
    float m_Time = 0.0f;
    float m_SpinRate = 0.0f;
    float m_SpinRateSpread = 0.0f;
    float m_SpinAxisYaw = 0.0f;
    float m_SpinAxisYawSpread = 0.0f;
    float m_SpinAxisPitch = 0.0f;
    float m_SpinAxisPitchSpread = 0.0f;
    float m_GravityScale = 0.0f;
    float m_WindScale = 0.0f;
    bool m_LocalWind = false;
    bool m_AirResistance = false;
    float m_DragCoefficient = 1.0f;
    float m_FlutterFollowRate = 0.5f;
    float m_SecondForceScale = 0.0f;
    float m_Thrust = 0.0f;
    float m_Damping = 0.0f;
    float m_HeadingYaw = 0.0f;
    float m_HeadingYawSpread = 0.0f;
    float m_HeadingPitch = 0.0f;
    float m_HeadingPitchSpread = 0.0f;
    float m_MotionRadius = 0.5f;
    float m_MotionRadiusSpread = 0.0f;
    float m_MotionFrequency = 1.0f;
    float m_MotionFrequencySpread = 0.0f;
    float m_Wavelength = 1.0f;
    float m_WavelengthSpread = 0.0f;
    float m_WaveAmplitude = 1.0f;
    float m_WaveAmplitudeSpread = 0.0f;
    // Three half turns.
    float m_WavePlaneAngle = 4.712389f;
    float m_WavePlaneAngleSpread = 0.0f;
    float m_HomingStrength = 0.0f;
    float m_ArrivalRadius = 0.1f;
    // A key-framed emitter definition; -1 homes on the object's own emitter.
    int32_t m_HomingEmitterIndex = -1;
    int32_t m_OrientationMode = 0;
    float m_JitterRadius = 0.0f;
    uint32_t m_JitterPeriod = 250;
    bool m_JitterX = true;
    bool m_JitterY = true;
    bool m_JitterZ = true;

    void Reset() { *this = V_EffectFlightPathKeyFrame(); }
    bool operator==(const V_EffectFlightPathKeyFrame& other) const = default;
    static void Blend(const V_EffectFlightPathKeyFrame& current, const V_EffectFlightPathKeyFrame& next, float alpha,
                      V_EffectFlightPathKeyFrame& out);
};

// Emitter shapes and directions constrain each other (see SetShape and SetDirection).
enum V_EffectEmitterShape : int32_t
{
    V_EMITTER_SHAPE_POINT,
    V_EMITTER_SHAPE_LINE,
    V_EMITTER_SHAPE_CIRCLE,
    V_EMITTER_SHAPE_RECTANGLE,
    V_EMITTER_SHAPE_SPHERE,
    V_EMITTER_SHAPE_BOX,
    V_EMITTER_SHAPE_CYLINDER,
};

enum V_EffectEmitterDirection : int32_t
{
    V_EMITTER_DIRECTION_CONE,
    V_EMITTER_DIRECTION_DISC,
    V_EMITTER_DIRECTION_OUTWARD,
    V_EMITTER_DIRECTION_INWARD,
    V_EMITTER_DIRECTION_EMITTER,
};

struct alignas(16) V_EffectEmitterKeyFrame
{
    bool m_EmissionOn = true;
    bool m_Interpolate = true;
    bool m_RandomIndices = true;
    float m_Time = 0.0f;
    uint32_t m_Interval = 100;
    float m_Speed = 5.0f;
    float m_SpeedSpread = 0.0f;
    int32_t m_Shape = V_EMITTER_SHAPE_POINT;
    int32_t m_Direction = V_EMITTER_DIRECTION_CONE;
    bool m_OnEdge = false;
    bool m_Even = false;
    V_Vector m_SpinAxis{0.0f, 0.0f, 1.0f};
    float m_SpinRate = 1.0f;
    float m_LineLength = 1.0f;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    V_Vector m_Size{1.0f, 1.0f, 1.0f};
    float m_ConeAngleZ = 0.0f;
    float m_ConeAngleX = 0.0f;
    float m_RingRadius = 0.0f;
    float m_DiscRadius = 0.5f;
    float m_DiscHeight = 1.0f;
    int32_t m_EmitterIndex = -1;
    int32_t m_Sound = -1;
    V_EffectIndexList m_Indices;

    void Reset() { *this = V_EffectEmitterKeyFrame(); }
    bool operator==(const V_EffectEmitterKeyFrame& other) const = default;
    static void Blend(const V_EffectEmitterKeyFrame& current, const V_EffectEmitterKeyFrame& next, float alpha,
                      V_EffectEmitterKeyFrame& out);

    // A negative speed becomes 0; the spread never exceeds twice the speed.
    void SetSpeed(float speed);
    void SetSpeedSpread(float spread);
    void SetShape(int32_t shape);
    void SetDirection(int32_t direction);
    void SetSpinRate(float rate);
    void SetLineLength(float length);
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetSize(const V_Vector& size);
    void SetConeAngleZ(float angle);
    void SetConeAngleX(float angle);
    void SetRingRadius(float radius);
    void SetDiscRadius(float radius);
    void SetDiscHeight(float height);
};

struct alignas(16) V_EffectKeyFramedMovementKeyFrame
{
    bool m_Interpolate = true;
    float m_Time = 0.0f;
    V_Vector m_Position;
    V_Quat m_Rotation;

    void Reset() { *this = V_EffectKeyFramedMovementKeyFrame(); }
    bool operator==(const V_EffectKeyFramedMovementKeyFrame& other) const = default;
    // A movement key frame is supplied whole by its caller: nothing blends.
    static void Blend(const V_EffectKeyFramedMovementKeyFrame&, const V_EffectKeyFramedMovementKeyFrame&, float,
                      V_EffectKeyFramedMovementKeyFrame&)
    {
    }
};

struct V_EffectLightDataKeyFrame
{
    bool m_LightOn = true;
    bool m_Interpolate = true;
    float m_Time = 0.0f;
    float m_Intensity = 1.0f;
    // The fourth channel is kept but never stored in files.
    V_ColorFloat m_Diffuse{1.0f, 1.0f, 1.0f, 0.0f};
    V_ColorFloat m_Specular;
    V_ColorFloat m_Ambient;
    float m_Range = 10.0f;
    float m_Attenuation0 = 0.0f;
    float m_Attenuation1 = 1.0f;
    float m_Attenuation2 = 0.0f;
    float m_InnerAngle = 0.1963f;
    float m_OuterAngle = 0.3926f;
    float m_Falloff = 1.0f;
    uint32_t m_LightValue = 0;

    void Reset() { *this = V_EffectLightDataKeyFrame(); }
    bool operator==(const V_EffectLightDataKeyFrame& other) const = default;
    static void Blend(const V_EffectLightDataKeyFrame& current, const V_EffectLightDataKeyFrame& next, float alpha,
                      V_EffectLightDataKeyFrame& out);
    // Both in 0..pi; the cone's edges never cross.
    void SetInnerAngle(float angle);
    void SetOuterAngle(float angle);
};

struct V_BeamDataKeyFrame
{
    V_BeamDataKeyFrame() = default;
    V_BeamDataKeyFrame(const V_BeamDataKeyFrame& other) { *this = other; }
    V_BeamDataKeyFrame& operator=(const V_BeamDataKeyFrame& other);

    bool m_Interpolate = true;
    bool m_RandomIndices = true;
    float m_Time = 0.0f;
    uint32_t m_NodeInterval = 100;
    int32_t m_NodeIntervalSpread = 0;
    float m_NodeSpeed = 0.0f;
    float m_NodeSpeedSpread = 0.0f;
    float m_NodeWidth = 1.0f;
    V_Color m_NodeColor{0xFFFFFFFFu};
    V_UVAnimationData m_UVAnimationData;
    V_EffectIndexList m_NodeIndices;
    V_EffectIndexList m_BranchEmitterIndices;
    float m_BranchYaw = 0.0f;
    float m_BranchYawSpread = 0.0f;
    float m_BranchPitch = 0.0f;
    float m_BranchPitchSpread = 0.0f;
    float m_BranchProbability = 0.0f;
    int32_t m_MaxBranches = 5;
    bool m_CurvedPlacement = true;

    void Reset();
    // Every field; the embedded UV animation only by its resource identifier.
    bool operator==(const V_BeamDataKeyFrame& other) const;
    static void Blend(const V_BeamDataKeyFrame& current, const V_BeamDataKeyFrame& next, float alpha,
                      V_BeamDataKeyFrame& out);
    void SetNodeSpeed(float speed);
    void SetNodeSpeedSpread(float spread);
};

struct V_BeamNodeDataKeyFrame
{
    bool m_Interpolate = true;
    bool m_UseEffectColor = false;
    bool m_DrawingFlag = false;
    float m_Time = 0.0f;
    float m_Width = 0.5f;
    float m_WidthSpread = 0.0f;
    V_Color m_Color{0xFFFFFFFFu};

    void Reset() { *this = V_BeamNodeDataKeyFrame(); }
    bool operator==(const V_BeamNodeDataKeyFrame& other) const = default;
    static void Blend(const V_BeamNodeDataKeyFrame& current, const V_BeamNodeDataKeyFrame& next, float alpha,
                      V_BeamNodeDataKeyFrame& out);
};

enum V_ParticleRenderKind : int32_t
{
    V_PARTICLE_RENDER_SPRITE,
    V_PARTICLE_RENDER_MODEL,
};

struct alignas(16) V_ParticleDataKeyFrame
{
    V_ParticleDataKeyFrame() = default;
    V_ParticleDataKeyFrame(const V_ParticleDataKeyFrame& other) { *this = other; }
    V_ParticleDataKeyFrame& operator=(const V_ParticleDataKeyFrame& other);
    // Gives back its hold on the pool's model.
    ~V_ParticleDataKeyFrame();

    // x width, y height, z model scale.
    V_Vector m_Size{0.25f, 0.25f, 1.0f};
    V_Vector m_SizeSpread;
    V_UVAnimationData m_UVAnimationData;
    int32_t m_RenderKind = V_PARTICLE_RENDER_SPRITE;
    // The model of a model particle: the pool's node (held by every copy of the key frame; set it with
    // SetEffectModel), and the model-data identifier it was asked for, which the file keeps even when the pool had
    // no model to give.
    V_EffectModelNode* m_hEffectModel = nullptr;
    int32_t m_EffectModelID = -1;
    // -1: the model's first state.
    int32_t m_ModelAnimationState = -1;
    V_Color m_Color{0xFFFFFFFFu};
    bool m_UseEffectColor = false;
    bool m_DrawingFlag = false;
    bool m_Reserved = true;
    bool m_Interpolate = true;
    float m_Time = 0.0f;

    void Reset();
    // Holds the model (taken from the pool for this key frame) in place of the one it held.
    void SetEffectModel(V_EffectModelNode* hModel);
    // Every field but the pool's node; the embedded UV animation only by its resource identifier.
    bool operator==(const V_ParticleDataKeyFrame& other) const;
    static void Blend(const V_ParticleDataKeyFrame& current, const V_ParticleDataKeyFrame& next, float alpha,
                      V_ParticleDataKeyFrame& out);
};
