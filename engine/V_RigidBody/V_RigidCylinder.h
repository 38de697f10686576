#pragma once
// A solid cylinder with flat ends, its axis along local z.

#include "V_RigidBody/V_RigidAxialBody.h"

class V_RigidCylinder : public V_RigidAxialBody
{
public:
    V_RigidCylinder() : V_RigidAxialBody(V_RIGID_BODY_TYPE_CYLINDER) {}
    V_RigidCylinder(const V_RigidCylinder&) = default;
    V_RigidCylinder& operator=(const V_RigidCylinder&) = default;
    void CopyFrom(const V_RigidCylinder& other)
    {
        if (&other != this)
            *this = other;
    }

    void DrawWire() override;
    void DrawSolid() override;
    bool IntersectsBox(const V_BBox& box) const override;
    // Out through the nearer end when that is nearer than the side.
    bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                             V_Vector& newVelocity) override;
};
