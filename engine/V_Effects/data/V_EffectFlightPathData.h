#pragma once
// How a launched thing moves: attach, periodic-motion, homing and collision modes, start angles, the collision
// values and the flight-path key frames. Every object definition and every launched emitter definition owns one.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectKeyFrames.h"

#include <cstdint>

class V_File;

class V_EffectFlightPathData
{
public:
    V_EffectFlightPathData() = default;
    ~V_EffectFlightPathData() { Reset(); }
    V_EffectFlightPathData(const V_EffectFlightPathData&) = delete;
    V_EffectFlightPathData& operator=(const V_EffectFlightPathData&) = delete;

    void Reset();
    void CopyFrom(const V_EffectFlightPathData& other);
    bool operator==(const V_EffectFlightPathData& other) const;
    uint32_t GetMemorySize() const;
    // The flight-path record of the effect data file.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    // Out-of-range angles become the nearer bound: yaw and its spread 0..2 pi, pitch -pi/2..pi/2, pitch spread
    // 0..pi.
    void SetStartYaw(float yaw);
    void SetStartYawSpread(float spread);
    void SetStartPitch(float pitch);
    void SetStartPitchSpread(float spread);
    float GetStartYaw() const { return m_StartYaw; }
    float GetStartYawSpread() const { return m_StartYawSpread; }
    float GetStartPitch() const { return m_StartPitch; }
    float GetStartPitchSpread() const { return m_StartPitchSpread; }

    bool AddKeyFrame(float time) { return m_KeyFrames.Add(time) != nullptr; }
    void RemoveKeyFrame(float time) { m_KeyFrames.Remove(time); }
    bool SetKeyFrameTime(V_EffectFlightPathKeyFrame* pKeyFrame, float time)
    {
        return m_KeyFrames.SetTime(pKeyFrame, time);
    }
    V_EffectFlightPathKeyFrame* FindKeyFrame(float time) const { return m_KeyFrames.Find(time); }
    float GetKeyFramesAndAlpha(float time, V_EffectFlightPathKeyFrame** ppCurrent, V_EffectFlightPathKeyFrame** ppNext)
    {
        return m_KeyFrames.GetKeyFramesAndAlpha(time, ppCurrent, ppNext);
    }
    V_EffectFlightPathKeyFrame* GetKeyFrame(float time) { return m_KeyFrames.GetKeyFrame(time); }
    V_EffectKeyFrames<V_EffectFlightPathKeyFrame>& GetKeyFrames() { return m_KeyFrames; }
    const V_EffectKeyFrames<V_EffectFlightPathKeyFrame>& GetKeyFrames() const { return m_KeyFrames; }

    int32_t m_AttachMode = 0;
    // 0 none, 1 helix, 2 wave, 3 orbit.
    int32_t m_RotationMode = 0;
    // 0 none, 1 and 2 toward an emitter, 3 and 4 toward the effect's target; 2 and 4 stop on arrival.
    int32_t m_TargetMode = 0;
    // At the ground: 0 nothing, 1 die, 2 bounce, 3 bounce with a new spin, 4 slide, 5 stick, 6 follow the surface,
    // 7 stick and follow.
    int32_t m_CollisionMode = 0;
    float m_BounceValue = 0.0f;
    float m_CollisionValue = 0.0f;
    int32_t m_MaxBounces = 5;
    bool m_RandomStartPhase = false;
    bool m_InheritVelocity = true;
    // The four collision values above are the definition's own and stored in its record.
    bool m_OwnCollisionSettings = false;
    // The flight path starts already following the surface.
    bool m_CollisionSwitch = false;

private:
    float m_StartYaw = 0.0f;
    float m_StartYawSpread = 0.0f;
    float m_StartPitch = 0.0f;
    float m_StartPitchSpread = 0.0f;
    V_EffectKeyFrames<V_EffectFlightPathKeyFrame> m_KeyFrames;
};
