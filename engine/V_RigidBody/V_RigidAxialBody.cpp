/*
 * Keeps the placement and size of a shape built around an axis, and converts between world space
 * and the body's own frame. Changes of radius, length or scale end in UpdateDerived, which keeps
 * the squared and halved values in step. A collision goes in through ToLocal and comes back out
 * through Respond, which hands the world-space push to the base class for the new velocity.
 */
#include "V_RigidBody/V_RigidAxialBody.h"

#include "V_Standard/files/V_FileFields.h"

#include <algorithm>

bool V_RigidAxialBody::Read(V_File& file)
{
    // The order must match Write. Derived values come from the record, not from UpdateDerived, and
    // a failure part way leaves the earlier fields already overwritten.
    return V_RigidBody::Read(file) && V_ReadVector(file, m_Position) && V_ReadQuat(file, m_Rotation) &&
           V_ReadF32(file, m_Radius) && V_ReadF32(file, m_RadiusSquared) && V_ReadF32(file, m_Length) &&
           V_ReadF32(file, m_HalfLength) && V_ReadF32(file, m_BoundSquared);
}

bool V_RigidAxialBody::Write(V_File& file) const
{
    return V_RigidBody::Write(file) && V_WriteVector(file, m_Position) && V_WriteQuat(file, m_Rotation) &&
           V_WriteF32(file, m_Radius) && V_WriteF32(file, m_RadiusSquared) && V_WriteF32(file, m_Length) &&
           V_WriteF32(file, m_HalfLength) && V_WriteF32(file, m_BoundSquared);
}

void V_RigidAxialBody::Create()
{
    Create(V_Vector(0.0f, 0.0f, 0.0f), V_Quat(), 1.0f, 2.0f);
}

void V_RigidAxialBody::Create(const V_Vector& position, const V_Quat& rotation, float radius, float length)
{
    const uint32_t type = m_Type;
    CreateBase();
    m_Type = type;
    m_Position = position;
    m_Rotation = rotation;
    m_Radius = radius;
    m_Length = length;
    UpdateDerived();
}

// Must follow every change of m_Radius or m_Length. Radius 1 and length 2 give 1, 1 and 4 + 1 = 5.
void V_RigidAxialBody::UpdateDerived()
{
    m_RadiusSquared = m_Radius * m_Radius;
    m_HalfLength = m_Length * 0.5f;
    m_BoundSquared = m_Length * m_Length + m_RadiusSquared;
}

void V_RigidAxialBody::SetRadius(float radius)
{
    m_Radius = std::max(radius, V_RIGID_BODY_SMALLEST_SIZE);
    UpdateDerived();
}

void V_RigidAxialBody::SetLength(float length)
{
    m_Length = std::max(length, V_RIGID_BODY_SMALLEST_SIZE);
    UpdateDerived();
}

void V_RigidAxialBody::SetScale(float scale)
{
    // Sizes are stored already scaled, so only the ratio to the current scale is applied; that
    // scale must not be zero. Going from 1 to 2 doubles a radius of 1 to 2, and going back to 1
    // halves it again.
    const float factor = scale / m_Scale;
    m_Radius *= factor;
    m_Length *= factor;
    UpdateDerived();
    m_Scale = scale;
}

void V_RigidAxialBody::Release()
{
    // Clears the created flag, without which the assertion in CreateBase would fire when the body
    // is next created.
    ResetBase();
    m_Position.Clear();
    m_Rotation.SetIdentity();
    m_Radius = 0.0f;
    m_Length = 0.0f;
    UpdateDerived();
}

V_Vector V_RigidAxialBody::ToLocal(const V_Vector& point) const
{
    V_Vector local = point - m_Position;
    // The conjugate undoes a unit rotation. The position has to be subtracted first because the
    // rotation is about the body's centre.
    m_Rotation.Conjugate().RotateVector(local);
    return local;
}

void V_RigidAxialBody::Respond(const V_Vector& localPush, const V_Vector& velocity, V_Vector& impulse,
                               V_Vector& newVelocity) const
{
    V_Vector push = localPush;
    // A push is a direction with a length, so it is rotated but not moved by the position.
    m_Rotation.RotateVector(push);
    impulse = push;
    PushOut(push, velocity, newVelocity);
}
