#pragma once
// A camera held as yaw, pitch and distance around its target, with its own projection and viewport, so that the
// rasterizer can apply the whole view in one call. Angles are radians.

#include "V_Rasterizer/scene/V_CameraLens.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_File;

// Bytes of the saved camera: its fields in order, then padding.
constexpr uint32_t V_SWIVEL_CAMERA_RECORD_SIZE = 96;

class V_SwivelCamera : public V_CameraLens
{
public:
    // Pitch is kept this far from straight up or down.
    static constexpr float kMaxPitch = 1.5607964f;

    V_SwivelCamera();

    void SetDefaults();

    // Wrapped into [0, 2 pi).
    void SetYaw(float yaw);
    // Clamped to [-kMaxPitch, kMaxPitch].
    void SetPitch(float pitch);
    // Never negative.
    void SetDistance(float distance);
    void SetAngles(float yaw, float pitch, float distance);
    void GetAngles(float& yaw, float& pitch, float& distance) const;
    // The unit direction from the eye towards the target.
    void GetDirection(V_Vector& direction) const;
    void GetEye(V_Vector& eye) const;
    void SetUp(const V_Vector& up) { m_Up = up; }
    void SetTarget(const V_Vector& target) { m_Target = target; }
    const V_Vector& GetUp() const { return m_Up; }
    const V_Vector& GetTarget() const { return m_Target; }

    bool Write(V_File& file) const;
    // A short read leaves the camera as it was.
    bool Read(V_File& file);

private:
    V_Vector m_Target;
    V_Vector m_Up;
    float m_Yaw = 0.0f;
    float m_Pitch = 0.0f;
    float m_Distance = 10.0f;
};
