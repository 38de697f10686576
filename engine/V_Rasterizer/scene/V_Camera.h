#pragma once
// The editor's view camera: an eye and a target that the user orbits, turns, zooms, pitches and yaws, with optional
// pitch limits, and its own projection and viewport. Pitch and yaw are in degrees.

#include "V_Rasterizer/scene/V_CameraLens.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cfloat>
#include <cstdint>

class V_File;

// Bytes of the saved camera: its fields in order, then padding.
constexpr uint32_t V_CAMERA_RECORD_SIZE = 112;
// A pitch limit of this value is no limit.
constexpr float V_CAMERA_NO_PITCH_LIMIT = FLT_MAX;

class V_Camera : public V_CameraLens
{
public:
    V_Camera();
    V_Camera(const V_Camera&) = default;
    // Copies the view, projection and viewport; the pitch limits stay this camera's own.
    V_Camera& operator=(const V_Camera& other);

    // Everything but the pitch limits.
    void SetDefaults();

    void SetLookAt(const V_Vector& eye, const V_Vector& target, const V_Vector& up);
    void GetLookAt(V_Vector& eye, V_Vector& target, V_Vector& up) const;
    void SetEye(const V_Vector& eye) { m_Eye = eye; }
    void SetTarget(const V_Vector& target) { m_Target = target; }
    void SetUp(const V_Vector& up) { m_Up = up; }
    // The target goes to eye + direction; a zero direction looks along +y.
    void SetDirection(const V_Vector& direction, const V_Vector& eye, const V_Vector& up);
    void SetEyeOffset(const V_Vector& offset);
    void Translate(const V_Vector& offset);
    // The unit direction from eye to target; +y when they coincide.
    void GetDirection(V_Vector& direction) const;
    void GetRight(V_Vector& right) const;

    // Moves the eye along the view line by the change in distance; the eye stays at least 0.01 from the target.
    void Zoom(float distanceChange);
    // Rotates the eye about the target.
    void Orbit(const V_Quat& q);
    // Rotates the target about the eye.
    void Turn(const V_Quat& q);
    // Orbits about the camera's right axis; positive angles raise the view, within the pitch limits.
    void Pitch(float degrees);
    // Orbits about the world's z axis.
    void Yaw(float degrees);

    void ClearPitchLimits();
    void SetMinimumPitch(float degrees) { m_MinimumPitch = degrees; }
    void SetMaximumPitch(float degrees) { m_MaximumPitch = degrees; }

    bool Write(V_File& file) const;
    // A short read leaves the camera as it was.
    bool Read(V_File& file);

private:
    V_Vector m_Eye;
    V_Vector m_Target;
    V_Vector m_Up;
    float m_MinimumPitch = V_CAMERA_NO_PITCH_LIMIT;
    float m_MaximumPitch = V_CAMERA_NO_PITCH_LIMIT;
};
