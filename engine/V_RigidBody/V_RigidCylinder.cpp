/*
 * Tests a box and a particle against a flat-ended cylinder. The particle test works in local space
 * with the axis along z, picks a way out through an end or through the side, and lets Respond turn
 * the local push into the impulse and the new velocity.
 */
#include "V_RigidBody/V_RigidCylinder.h"

#include "V_RigidBody/V_RigidBodyDrawing.h"
#include "V_Standard/geometry/V_BBox.h"

#include <cmath>

bool V_RigidCylinder::IntersectsBox(const V_BBox& box) const
{
    const float distance = m_Position.GetDistanceSquared(box.m_Centre);
    return distance < box.m_HalfDims.MagnitudeSquared() + m_RadiusSquared + m_Length * m_Length;
}

bool V_RigidCylinder::CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                          V_Vector& newVelocity)
{
    const V_Vector l = ToLocal(position);
    const float r2 = l.x * l.x + l.y * l.y;
    // The bounds are inclusive, so a point right on the surface is a hit with a push of no length.
    if (r2 > m_RadiusSquared || l.z < -m_HalfLength || l.z > m_HalfLength)
        return false;
    // The depth below the nearer end: with a half length of 2, z 1.75 gives 0.25 and z -1.5 gives
    // 0.5.
    const float cap = l.z > 0.0f ? m_HalfLength - l.z : l.z + m_HalfLength;
    V_Vector push;
    if (m_RadiusSquared - r2 > cap * cap)
        push.Set(0.0f, 0.0f, l.z > 0.0f ? cap : -cap);
    else
    {
        push.Set(l.x, l.y, 0.0f);
        push.Normalize();
        push *= m_Radius - std::sqrt(r2);
    }
    Respond(push, velocity, impulse, newVelocity);
    return true;
}

void V_RigidCylinder::DrawWire()
{
    V_RigidBodyDrawing::SetPlacement(m_Position, m_Rotation);
    V_RigidBodyDrawing::DrawWireCylinder(m_Radius, m_Length, V_RigidBodyDrawing::kCylinderColor);
}

void V_RigidCylinder::DrawSolid()
{
    V_RigidBodyDrawing::SetPlacement(m_Position, m_Rotation);
    V_RigidBodyDrawing::DrawSolidCylinder(m_Radius, m_Length, V_RigidBodyDrawing::kCylinderColor);
}
