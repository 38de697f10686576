#pragma once
// Moves one effect object or launched emitter from its launch until it dies: a point under gravity, wind, drag,
// thrust, damping and homing, with spin, helix, wave or orbit motion and jitter on top, placed relative to its
// effect or the emitter it is attached to, and tested against the ground and water, where it bounces, slides,
// sticks, follows the surface or dies. Every value comes from the definition's key frames at the elapsed fraction.

#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Effect;
class V_EffectEmitter;
class V_EffectObject;

class V_EffectFlightPath
{
public:
    V_EffectFlightPath() { Reset(); }
    ~V_EffectFlightPath() { Reset(); }
    V_EffectFlightPath(const V_EffectFlightPath&) = delete;
    V_EffectFlightPath& operator=(const V_EffectFlightPath&) = delete;

    void Reset();
    void Start(V_EffectFlightPathData* pData, uint32_t life, uint32_t time, bool isEmitterPath, bool reset);
    // pObject owns the path, or pEmitter (a launched emitter) does; the other is null.
    void Update(uint32_t time, float radius, V_Vector& normal, V_EffectObject* pObject, V_EffectEmitter* pEmitter);
    void Place();
    void ShiftTime(uint32_t delta);

    const V_Vector& GetPosition() const { return m_CurrentPosition; }
    const V_Quat& GetFinalOrientation() const { return m_FinalOrientation; }
    const V_Vector& GetVelocity() const { return m_Velocity; }
    const V_Vector& GetSpinAxis() const { return m_SpinAxis; }
    float GetSpinAngle() const { return m_SpinAngle; }
    bool IsLanded() const { return m_IsLanded; }
    bool IsStuck() const { return m_IsStuck; }
    uint32_t GetBounceCount() const { return m_BounceCount; }
    V_EffectFlightPathData* GetData() const { return m_pData; }

    // The spreads drawn for one key frame's ten spread fields.
    struct Spreads
    {
        float m_HeadingYaw = 0.0f;
        float m_HeadingPitch = 0.0f;
        float m_SpinRate = 0.0f;
        float m_SpinAxisYaw = 0.0f;
        float m_SpinAxisPitch = 0.0f;
        float m_MotionRadius = 0.0f;
        float m_MotionFrequency = 0.0f;
        float m_Wavelength = 0.0f;
        float m_WaveAmplitude = 0.0f;
        float m_WavePlaneAngle = 0.0f;
    };

    V_EffectFlightPathData* m_pData;
    V_EffectEmitter* m_pAttachedToThis;
    V_Effect* m_pParentEffect;
    bool m_IsEmitterPath;
    bool m_IsStuck;
    bool m_IsLanded;
    bool m_FollowsSurface;
    V_Vector m_PreviousJitterOffset;
    V_Vector m_JitterTarget;
    V_Vector m_SpinAxis;
    V_Vector m_Velocity;
    V_Vector m_LocalPosition;
    V_Vector m_BasePosition;
    V_Vector m_MotionOffset;
    V_Vector m_CurrentPosition;
    V_Quat m_Orientation;
    V_Quat m_StartOrientation;
    V_Quat m_FinalOrientation;
    uint32_t m_Life;
    uint32_t m_StartTime;
    uint32_t m_LastUpdateTime;
    float m_SpinAngle;
    float m_SpinRate;
    float m_MotionPhase;
    float m_MotionFrequency;
    float m_BounceFactor;
    float m_WavePhase;
    float m_WavePeriod;
    float m_WaveAmplitude;
    uint32_t m_BounceCount;
    uint32_t m_JitterTime;
    uint32_t m_JitterPeriod;
    bool m_HasJitter;
    bool m_OrbitDirection;
    V_Vector m_OrbitRadius;
    V_Vector m_OrbitAxis;
    V_Vector m_FlutterNormal;
    V_Quat m_FlutterRotation;
    float m_CurrentSpreadTime;
    Spreads m_CurrentSpreads;
    float m_NextSpreadTime;
    Spreads m_NextSpreads;

private:
    // The key-frame values in effect at a time, spreads included.
    struct Values;
    bool GetValues(uint32_t time, Values& values);
    void NewJitterTarget(float radius);
    void Bounce(const V_Vector& normal, bool isFirstNewSpin);
    void Land(uint32_t hostGroup);
    bool CollideObject(uint32_t time, float dt, const V_Vector& previousPosition, V_Vector& normal,
                       V_EffectObject* pObject);
    bool CollideEmitter(uint32_t time, float dt, const V_Vector& previousPosition, V_Vector& normal,
                        V_EffectEmitter* pEmitter);
    V_Vector GetHomingTarget(uint32_t time, int32_t homingEmitterIndex, V_EffectObject* pObject);
    uint32_t GetHostGroup() const;
};
