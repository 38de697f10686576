/*
 * Holds what the collision shapes have in common: the created flag, the base part of the record,
 * the velocity response to a push and a point-to-box distance.
 */
#include "V_RigidBody/V_RigidBody.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
constexpr uint32_t kRigidBodyRecordVersion = 100;
}

void V_RigidBody::CreateBase()
{
    V_ASSERT(!m_IsCreated);
    m_IsCreated = 1;
    m_Absorption = 0.95f;
}

bool V_RigidBody::Read(V_File& file)
{
    // The scale is not in the record, so the sizes read count as scale 1.
    m_Scale = 1.0f;
    m_IsCreated = 0;
    // Read into a local so that a record of another kind cannot change m_Type.
    uint32_t type = 0;
    if (!V_ReadExpectedU32(file, kRigidBodyRecordVersion) || !V_ReadF32(file, m_Absorption) ||
        !V_ReadU32(file, type) || type != m_Type || !V_ReadU8(file, m_IsCreated))
        return false;
    return V_ReadExpectedU32(file, kRigidBodyRecordVersion);
}

bool V_RigidBody::Write(V_File& file) const
{
    return V_WriteU32(file, kRigidBodyRecordVersion) && V_WriteF32(file, m_Absorption) && V_WriteU32(file, m_Type) &&
           V_WriteU8(file, m_IsCreated) && V_WriteU32(file, kRigidBodyRecordVersion);
}

void V_RigidBody::PushOut(const V_Vector& impulse, const V_Vector& velocity, V_Vector& newVelocity) const
{
    V_Vector normal = impulse;
    normal.Normalize();
    // With absorption 0.95 the factor is 1.05. Velocity (0, -2, 0) and push (0, 0.1, 0) gain 2.1
    // along y, giving 0.1, and the push makes it 0.2.
    const V_Vector restitutionVelocity = velocity + normal * (GetRestitution() * std::fabs(normal.Dot(velocity)));
    V_ASSERT(restitutionVelocity.Magnitude() >= 0);
    newVelocity = restitutionVelocity + impulse;
}

float V_RigidBodyDistanceSquaredToBox(const V_Vector& point, const V_BBox& box)
{
    V_Vector local = point - box.m_Centre;
    box.m_Rotation.Conjugate().RotateVector(local);
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        // How far the point lies beyond the face on this axis; negative means within it and adds
        // nothing. Half sizes of 1 and a local point (3, 0.5, -2) give 2, -0.5 and 1, so the sum
        // is 4 + 1 = 5.
        const float c = std::fabs(local.GetComponent(axis)) - box.m_HalfDims.GetComponent(axis);
        if (c > 0.0f)
            sum += c * c;
    }
    return sum;
}
