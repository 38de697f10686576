/*
 * Keeps a view as an eye, a target and an up vector, and derives the direction and the right axis
 * from them on demand. Pitch and Yaw turn an angle into a quaternion and pass it to Orbit, which
 * moves the eye, while Turn moves the target; none of them changes the up vector. Write and Read
 * pass the same fields in the same order through a fixed-size byte record, using the base class's
 * helpers.
 */
#include "V_Rasterizer/scene/V_Camera.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_Matrix.h"

#include <algorithm>

namespace
{
constexpr float kMinimumZoomDistance = 0.01f;

V_Vector OrDefault(const V_Vector& v)
{
    return v.IsZero() ? V_Vector(0.0f, 1.0f, 0.0f) : v;
}

void Rotate(V_Vector& v, const V_Quat& q)
{
    v.TransformNormal(V_Matrix(q));
}
} // namespace

V_Camera::V_Camera()
{
    SetDefaults();
}

// Fields are copied by hand so that the pitch limits stay out, whereas the defaulted copy
// constructor takes them too. A new field has to be added here to be assigned.
V_Camera& V_Camera::operator=(const V_Camera& other)
{
    m_Eye = other.m_Eye;
    m_Target = other.m_Target;
    m_Up = other.m_Up;
    m_Projection = other.m_Projection;
    m_Viewport = other.m_Viewport;
    return *this;
}

void V_Camera::SetDefaults()
{
    m_Eye.Set(0.0f, 0.0f, 0.0f);
    m_Target.Set(0.0f, 1.0f, 0.0f);
    m_Up.Set(0.0f, 0.0f, 1.0f);
    SetLensDefaults();
}

void V_Camera::SetLookAt(const V_Vector& eye, const V_Vector& target, const V_Vector& up)
{
    m_Eye = eye;
    m_Target = target;
    m_Up = up;
}

void V_Camera::GetLookAt(V_Vector& eye, V_Vector& target, V_Vector& up) const
{
    eye = m_Eye;
    target = m_Target;
    up = m_Up;
}

void V_Camera::SetDirection(const V_Vector& direction, const V_Vector& eye, const V_Vector& up)
{
    m_Eye = eye;
    m_Up = up;
    m_Target = eye + OrDefault(direction);
}

void V_Camera::SetEyeOffset(const V_Vector& offset)
{
    m_Eye = m_Target + offset;
}

void V_Camera::Translate(const V_Vector& offset)
{
    m_Eye += offset;
    m_Target += offset;
}

void V_Camera::GetDirection(V_Vector& direction) const
{
    direction = OrDefault(m_Target - m_Eye);
    direction.Normalize();
}

void V_Camera::GetRight(V_Vector& right) const
{
    V_Vector direction;
    GetDirection(direction);
    // Up crossed with the reversed direction equals direction crossed with up: looking along +y
    // with +z up gives +x.
    right.Cross(m_Up, -direction);
    right.Normalize();
}

void V_Camera::Zoom(float distanceChange)
{
    V_Vector d = m_Target - m_Eye;
    // A positive change moves the eye away. At distance 5, a change of -10 would carry the eye
    // through the target, so the distance stops at 0.01.
    const float distance = std::clamp(d.Magnitude() + distanceChange, kMinimumZoomDistance, FLT_MAX);
    d.SetMagnitude(distance);
    m_Eye = m_Target - d;
}

void V_Camera::Orbit(const V_Quat& q)
{
    V_Vector d = OrDefault(m_Eye - m_Target);
    Rotate(d, q);
    m_Eye = m_Target + d;
}

void V_Camera::Turn(const V_Quat& q)
{
    V_Vector d = OrDefault(m_Target - m_Eye);
    const float length = d.Magnitude();
    // The length is taken out before the rotation and put back after it, so the target keeps its
    // distance from the eye.
    d.Normalize();
    Rotate(d, q);
    d *= length;
    m_Target = m_Eye + d;
}

void V_Camera::Pitch(float degrees)
{
    const bool hasMinimum = m_MinimumPitch != V_CAMERA_NO_PITCH_LIMIT;
    const bool hasMaximum = m_MaximumPitch != V_CAMERA_NO_PITCH_LIMIT;
    if (hasMinimum || hasMaximum)
    {
        V_Vector direction;
        GetDirection(direction);
        V_Vector flat(direction.x, direction.y, 0.0f);
        flat.Normalize();
        // The angle to the horizontal projection has no sign, so the sign comes from z: looking
        // down counts as negative pitch.
        float current = direction.GetAngleBetween(flat) * V_RADIANS_TO_DEGREES;
        if (direction.z < 0.0f)
            current = -current;
        // Just the limit in the direction of travel is tested. At pitch 70 with a maximum of 80, a
        // request for 20 becomes 10.
        if (degrees > 0.0f)
        {
            if (hasMaximum && current + degrees > m_MaximumPitch)
                degrees = m_MaximumPitch - current;
        }
        else if (hasMinimum && current + degrees < m_MinimumPitch)
        {
            degrees = m_MinimumPitch - current;
        }
    }
    V_Vector right;
    GetRight(right);
    V_Quat q;
    q.SetAxisAngleDegrees(right, degrees);
    Orbit(q);
}

void V_Camera::Yaw(float degrees)
{
    Orbit(V_Quat(0.0f, 0.0f, 1.0f, degrees * V_DEGREES_TO_RADIANS));
}

void V_Camera::ClearPitchLimits()
{
    m_MinimumPitch = V_CAMERA_NO_PITCH_LIMIT;
    m_MaximumPitch = V_CAMERA_NO_PITCH_LIMIT;
}

bool V_Camera::Write(V_File& file) const
{
    // The fields take 48 bytes of vectors, 48 of lens and 8 of limits, 104 in all; zeroing the
    // record first gives the 8 bytes of padding a fixed value.
    uint8_t record[V_CAMERA_RECORD_SIZE] = {};
    uint8_t* p = record;
    PutVector(p, m_Eye);
    PutVector(p, m_Target);
    PutVector(p, m_Up);
    WriteLens(p);
    PutF32(p, m_MinimumPitch);
    PutF32(p, m_MaximumPitch);
    return file.Write(record, 1, V_CAMERA_RECORD_SIZE);
}

bool V_Camera::Read(V_File& file)
{
    uint8_t record[V_CAMERA_RECORD_SIZE];
    // The whole record is read before a field is touched, which is what keeps the camera intact on
    // failure.
    if (!file.Read(record, 1, V_CAMERA_RECORD_SIZE))
        return false;
    const uint8_t* p = record;
    m_Eye = TakeVector(p);
    m_Target = TakeVector(p);
    m_Up = TakeVector(p);
    ReadLens(p);
    m_MinimumPitch = TakeF32(p);
    m_MaximumPitch = TakeF32(p);
    return true;
}
