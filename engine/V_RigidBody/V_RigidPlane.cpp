/*
 * Keeps a half space as a unit normal, a distance along it and the point they give, and pushes
 * particles that are behind it out along the normal. The setters recompute the point whenever the
 * normal or the distance changes, so changes should go through them. Unlike the other solids, it
 * works out the new velocity here itself.
 */
#include "V_RigidBody/V_RigidPlane.h"

#include "V_RigidBody/V_RigidBodyDrawing.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_BBox.h"

bool V_RigidPlane::Read(V_File& file)
{
    return V_RigidBody::Read(file) && V_ReadVector(file, m_Normal) && V_ReadF32(file, m_Distance) &&
           V_ReadVector(file, m_Point);
}

bool V_RigidPlane::Write(V_File& file) const
{
    return V_RigidBody::Write(file) && V_WriteVector(file, m_Normal) && V_WriteF32(file, m_Distance) &&
           V_WriteVector(file, m_Point);
}

void V_RigidPlane::Create()
{
    CreateBase();
    m_Type = V_RIGID_BODY_TYPE_PLANE;
    m_Normal = V_Vector(0.0f, 0.0f, 1.0f);
    SetDistance(0.0f);
}

void V_RigidPlane::Create(const V_Vector& normal, float distance)
{
    CreateBase();
    m_Type = V_RIGID_BODY_TYPE_PLANE;
    // The distance goes in first because SetNormal computes m_Point from it.
    m_Distance = distance;
    SetNormal(normal);
}

void V_RigidPlane::SetNormal(const V_Vector& normal)
{
    m_Normal = normal;
    // A normal of (0, 0, 2) with distance 3 becomes (0, 0, 1) and the point (0, 0, 3), so the
    // distance is in world units.
    m_Normal.Normalize();
    m_Point = m_Normal * m_Distance;
}

void V_RigidPlane::SetDistance(float distance)
{
    m_Distance = distance;
    m_Point = m_Normal * m_Distance;
}

bool V_RigidPlane::IntersectsBox(const V_BBox& box) const
{
    // The bits of the counter pick the signs, 4 for x, 2 for y and 1 for z: corner 5 is +x, -y,
    // +z.
    for (int corner = 0; corner < 8; ++corner)
    {
        const V_Vector& h = box.m_HalfDims;
        const V_Vector p = box.m_Centre + V_Vector((corner & 4) ? h.x : -h.x, (corner & 2) ? h.y : -h.y,
                                                   (corner & 1) ? h.z : -h.z);
        if (m_Distance - m_Normal.Dot(p) >= 0.0f)
            return true;
    }
    return false;
}

bool V_RigidPlane::CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                       V_Vector& newVelocity)
{
    const float depth = m_Distance - m_Normal.Dot(position);
    if (depth <= 0.0f)
        return false;
    impulse = m_Normal * depth;
    newVelocity = velocity;
    const float normalSpeed = m_Normal.Dot(velocity);
    // A particle already on its way out keeps its speed. One falling at 2 from a depth of 0.5,
    // with restitution 1.05, leaves at -2 + 2.1 + 0.5 = 0.6.
    if (normalSpeed < 0.0f)
        newVelocity -= m_Normal * (normalSpeed * GetRestitution());
    newVelocity += impulse;
    return true;
}

void V_RigidPlane::DrawWire()
{
    V_RigidBodyDrawing::DrawWirePlane(m_Normal, m_Point, V_RigidBodyDrawing::kPlaneWireColor);
}

void V_RigidPlane::DrawSolid()
{
    V_RigidBodyDrawing::DrawSolidPlane(m_Normal, m_Point, V_RigidBodyDrawing::kPlaneSolidColor);
}
