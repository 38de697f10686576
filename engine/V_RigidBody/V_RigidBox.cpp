/*
 * Builds, stores, scales and collides a box that may be turned in space. The geometry lives in one
 * V_BBox, and the record is the base class's fields, then that box, then the stored square. For a
 * particle the box gives the nearest point on its surface, the way there becomes the push, and
 * PushOut works out the new velocity from it.
 */
#include "V_RigidBody/V_RigidBox.h"

#include "V_RigidBody/V_RigidBodyDrawing.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

bool V_RigidBox::Read(V_File& file)
{
    return V_RigidBody::Read(file) && m_Box.ReadFromFile(file) && V_ReadF32(file, m_HalfDimsSquared);
}

bool V_RigidBox::Write(V_File& file) const
{
    return V_RigidBody::Write(file) && m_Box.WriteToFile(file) && V_WriteF32(file, m_HalfDimsSquared);
}

void V_RigidBox::Create()
{
    Create(V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.5f, 0.5f, 0.5f), V_Quat());
}

void V_RigidBox::Create(const V_Vector& centre, const V_Vector& halfDims, const V_Quat& rotation)
{
    CreateBase();
    m_Type = V_RIGID_BODY_TYPE_BOX;
    m_Box.m_Centre = centre;
    m_Box.m_HalfDims = halfDims;
    m_Box.m_Rotation = rotation;
    m_HalfDimsSquared = halfDims.MagnitudeSquared();
}

void V_RigidBox::SetScale(float scale)
{
    // The half sizes go by the ratio to the current scale, so calls don't pile up: 0.5 scaled to 2
    // and then to 3 is 1 and then 1.5. m_Scale may change after this line and not before, and it
    // must not be zero here.
    m_Box.m_HalfDims *= scale / m_Scale;
    m_Scale = scale;
}

bool V_RigidBox::IntersectsBox(const V_BBox& box) const
{
    const float distance = m_Box.m_Centre.GetDistanceSquared(box.m_Centre);
    return distance < box.m_HalfDims.MagnitudeSquared() + m_Box.m_HalfDims.MagnitudeSquared();
}

bool V_RigidBox::CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                     V_Vector& newVelocity)
{
    V_Vector nearest;
    if (!m_Box.ContainsPoint(position, nearest))
        return false;
    const V_Vector restitutionImpulse = nearest - position;
    V_ASSERT(restitutionImpulse.Magnitude() >= 0);
    impulse = restitutionImpulse;
    PushOut(restitutionImpulse, velocity, newVelocity);
    return true;
}

void V_RigidBox::DrawWire()
{
    V_RigidBodyDrawing::DrawWireBox(m_Box, V_RigidBodyDrawing::kBoxColor);
}

void V_RigidBox::DrawSolid()
{
    V_RigidBodyDrawing::DrawSolidBox(m_Box, V_RigidBodyDrawing::kBoxColor);
}
