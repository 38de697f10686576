/*
 * Turns yaw, pitch and distance around a target into a view direction and an eye position, and
 * saves or loads them as one fixed-size record. The setters bring each value into its range before
 * storing it. Nothing derived is cached: GetEye calls GetDirection, which rebuilds the rotation
 * from the stored angles each time.
 */
#include "V_Rasterizer/scene/V_SwivelCamera.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Quat.h"

#include <algorithm>
#include <cmath>

namespace
{
} // namespace

V_SwivelCamera::V_SwivelCamera()
{
    SetDefaults();
}

void V_SwivelCamera::SetDefaults()
{
    m_Target.Set(0.0f, 0.0f, 0.0f);
    m_Up.Set(0.0f, 0.0f, 1.0f);
    m_Yaw = 0.0f;
    m_Pitch = 0.0f;
    m_Distance = 10.0f;
    SetLensDefaults();
}

void V_SwivelCamera::SetYaw(float yaw)
{
    // Stepping by whole turns never ends for a huge or infinite angle; the remainder is the same angle.
    if (!std::isfinite(yaw))
        yaw = 0.0f;
    else if (std::fabs(yaw) >= 4.0f * V_TWO_PI)
        yaw = std::fmod(yaw, V_TWO_PI);
    while (yaw < 0.0f)
        yaw += V_TWO_PI;
    // Must follow the loop above: a tiny negative yaw plus a full turn can round to exactly 2 pi,
    // which this brings back to 0.
    while (yaw >= V_TWO_PI)
        yaw -= V_TWO_PI;
    m_Yaw = yaw;
}

void V_SwivelCamera::SetPitch(float pitch)
{
    // The limit is about 0.01 short of a quarter turn, so the view never becomes parallel to the
    // default z up vector.
    m_Pitch = std::clamp(pitch, -kMaxPitch, kMaxPitch);
}

void V_SwivelCamera::SetDistance(float distance)
{
    m_Distance = std::max(distance, 0.0f);
}

void V_SwivelCamera::SetAngles(float yaw, float pitch, float distance)
{
    SetYaw(yaw);
    SetPitch(pitch);
    SetDistance(distance);
}

void V_SwivelCamera::GetAngles(float& yaw, float& pitch, float& distance) const
{
    yaw = m_Yaw;
    pitch = m_Pitch;
    distance = m_Distance;
}

void V_SwivelCamera::GetDirection(V_Vector& direction) const
{
    // Pitch about x first, then yaw about z.
    V_Quat q;
    V_Quat::Multiply(V_Quat(1.0f, 0.0f, 0.0f, m_Pitch), V_Quat(0.0f, 0.0f, 1.0f, m_Yaw), q);
    direction.Set(0.0f, 1.0f, 0.0f);
    q.RotateVector(direction);
    if (direction.IsZero())
        direction.Set(0.0f, 1.0f, 0.0f);
    direction.Normalize();
}

void V_SwivelCamera::GetEye(V_Vector& eye) const
{
    V_Vector direction;
    GetDirection(direction);
    // With the defaults the direction is (0, 1, 0) and the distance 10, so the eye is at (0, -10,
    // 0).
    eye = m_Target - direction * m_Distance;
}

bool V_SwivelCamera::Write(V_File& file) const
{
    // Zeroed first, so that bytes no field fills are written as 0.
    uint8_t record[V_SWIVEL_CAMERA_RECORD_SIZE] = {};
    uint8_t* p = record;
    PutVector(p, m_Target);
    PutVector(p, m_Up);
    PutF32(p, m_Yaw);
    PutF32(p, m_Pitch);
    PutF32(p, m_Distance);
    WriteLens(p);
    return file.Write(record, 1, V_SWIVEL_CAMERA_RECORD_SIZE);
}

bool V_SwivelCamera::Read(V_File& file)
{
    uint8_t record[V_SWIVEL_CAMERA_RECORD_SIZE];
    // The whole record is read before a field is touched; the fields are then taken in the order
    // Write puts them.
    if (!file.Read(record, 1, V_SWIVEL_CAMERA_RECORD_SIZE))
        return false;
    const uint8_t* p = record;
    m_Target = TakeVector(p);
    m_Up = TakeVector(p);
    m_Yaw = TakeF32(p);
    m_Pitch = TakeF32(p);
    m_Distance = TakeF32(p);
    ReadLens(p);
    return true;
}
