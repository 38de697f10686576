/*
 * Keeps a ball as a centre, a radius and the radius squared, which the distance tests use to put
 * off square roots until there is a hit. A particle inside is pushed out along the line from the
 * centre. Its velocity loses the part along that line times the restitution, and then gains the
 * push.
 */
#include "V_RigidBody/V_RigidSphere.h"

#include "V_RigidBody/V_RigidBodyDrawing.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

bool V_RigidSphere::Read(V_File& file)
{
    return V_RigidBody::Read(file) && V_ReadVector(file, m_Center) && V_ReadF32(file, m_Radius) &&
           V_ReadF32(file, m_RadiusSquared);
}

bool V_RigidSphere::Write(V_File& file) const
{
    return V_RigidBody::Write(file) && V_WriteVector(file, m_Center) && V_WriteF32(file, m_Radius) &&
           V_WriteF32(file, m_RadiusSquared);
}

void V_RigidSphere::Create()
{
    Create(V_Vector(0.0f, 0.0f, 0.0f), 1.0f);
}

void V_RigidSphere::Create(const V_Vector& centre, float radius)
{
    CreateBase();
    m_Type = V_RIGID_BODY_TYPE_SPHERE;
    m_Center = centre;
    m_Radius = radius;
    m_RadiusSquared = radius * radius;
}

void V_RigidSphere::SetRadius(float radius)
{
    // The lower bound keeps zero and negative radii out; the square is then taken from the clamped
    // value.
    m_Radius = std::max(radius, V_RIGID_BODY_SMALLEST_SIZE);
    m_RadiusSquared = m_Radius * m_Radius;
}

void V_RigidSphere::SetScale(float scale)
{
    // The ratio must be taken before m_Scale is overwritten. Going from scale 2 to 3 multiplies
    // the radius by 1.5.
    const float factor = scale / m_Scale;
    m_Radius *= factor;
    m_RadiusSquared = m_Radius * m_Radius;
    m_Scale = scale;
}

bool V_RigidSphere::IntersectsBox(const V_BBox& box) const
{
    // Touching counts: a ball of radius 1.5 whose centre is 1.5 from the box's surface intersects.
    return V_RigidBodyDistanceSquaredToBox(m_Center, box) <= m_RadiusSquared;
}

bool V_RigidSphere::CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                        V_Vector& newVelocity)
{
    const V_Vector offset = position - m_Center;
    const float distance = offset.MagnitudeSquared();
    V_ASSERT(distance > 0);
    // The surface itself is a miss, so a hit has a push longer than zero apart from rounding.
    if (distance >= m_RadiusSquared)
        return false;
    V_ASSERT(m_RadiusSquared > 0.0f);
    // At the very centre no direction leads out: the point is left alone rather than pushed along a made-up one.
    if (distance <= 0.0f)
        return false;
    const float length = std::sqrt(distance);
    const float collisionDistance = std::sqrt(m_RadiusSquared) - length;
    const V_Vector normal = offset * (1.0f / length);
    V_ASSERT(collisionDistance < m_Radius);
    impulse = normal * collisionDistance;
    const float speed = velocity.Magnitude();
    // The normal part can't be longer than the whole velocity, but rounding could make it so; the
    // clamp keeps it within.
    const float normalSpeed = std::clamp(normal.Dot(velocity), -speed, speed);
    const V_Vector change = normal * (GetRestitution() * normalSpeed);
    newVelocity = velocity - change;
    // A change this close to zero may vanish in rounding and leave both lengths equal, which the
    // strict comparison would report.
    if (!change.IsEqual(V_Vector(0.0f, 0.0f, 0.0f), 0.001f))
    {
        const V_Vector& restitutionVelocity = newVelocity;
        const V_Vector& particleVelocity = velocity;
        V_ASSERT(restitutionVelocity.Magnitude() < particleVelocity.Magnitude());
    }
    // The push is added after the check because it may well make the velocity longer than it was.
    newVelocity += impulse;
    return true;
}

void V_RigidSphere::DrawWire()
{
    V_RigidBodyDrawing::SetPlacement(m_Center, V_Quat());
    V_RigidBodyDrawing::DrawWireSphere(m_Radius, V_RigidBodyDrawing::kSphereColor);
}

void V_RigidSphere::DrawSolid()
{
    V_RigidBodyDrawing::SetPlacement(m_Center, V_Quat());
    V_RigidBodyDrawing::DrawSolidSphere(m_Radius, V_RigidBodyDrawing::kSphereColor);
}
