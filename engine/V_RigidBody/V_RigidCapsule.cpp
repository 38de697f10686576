/*
 * Tests a box and a particle against a capsule. The particle is brought into local space, where
 * the axis is z, and is pushed straight away from the axis beside the tube, or away from a ball's
 * centre past the tube's ends. Respond takes that local push and fills in the impulse and the new
 * velocity.
 */
#include "V_RigidBody/V_RigidCapsule.h"

#include "V_RigidBody/V_RigidBodyDrawing.h"
#include "V_Standard/geometry/V_BBox.h"

#include <cmath>

bool V_RigidCapsule::IntersectsBox(const V_BBox& box) const
{
    const float distance = m_Position.GetDistanceSquared(box.m_Centre);
    const float reach = m_Length + m_Radius;
    return distance < box.m_HalfDims.MagnitudeSquared() + reach * reach;
}

bool V_RigidCapsule::CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                         V_Vector& newVelocity)
{
    const V_Vector l = ToLocal(position);
    const float r2 = l.x * l.x + l.y * l.y;
    if (r2 > m_RadiusSquared)
        return false;
    V_Vector push;
    if (l.z >= -m_HalfLength && l.z <= m_HalfLength)
    {
        push.Set(l.x, l.y, 0.0f);
        push.Normalize();
        push *= m_Radius - std::sqrt(r2);
    }
    else
    {
        // Past an end the ball there decides. With radius 1 and half length 2, a point at local z
        // 2.5 on the axis is 0.5 from the ball's centre, so the push is 1 - 0.5 = 0.5 along z.
        const V_Vector capCentre(0.0f, 0.0f, l.z > 0.0f ? m_HalfLength : -m_HalfLength);
        push = l - capCentre;
        const float distance = push.MagnitudeSquared();
        if (distance > m_RadiusSquared)
            return false;
        push.Normalize();
        push *= m_Radius - std::sqrt(distance);
    }
    Respond(push, velocity, impulse, newVelocity);
    return true;
}

void V_RigidCapsule::DrawWire()
{
    V_RigidBodyDrawing::SetPlacement(m_Position, m_Rotation);
    V_RigidBodyDrawing::DrawWireCapsule(m_Radius, m_Length, V_RigidBodyDrawing::kCapsuleColor);
}

void V_RigidCapsule::DrawSolid()
{
    V_RigidBodyDrawing::SetPlacement(m_Position, m_Rotation);
    V_RigidBodyDrawing::DrawSolidCapsule(m_Radius, m_Length, V_RigidBodyDrawing::kCapsuleColor);
}
