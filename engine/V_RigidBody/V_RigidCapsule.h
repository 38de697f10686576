#pragma once
// A cylinder with a half ball on each end of its axis (local z); the length is the axis between the balls'
// centres.

#include "V_RigidBody/V_RigidAxialBody.h"

class V_RigidCapsule : public V_RigidAxialBody
{
public:
    V_RigidCapsule() : V_RigidAxialBody(V_RIGID_BODY_TYPE_CAPSULE) {}
    V_RigidCapsule(const V_RigidCapsule&) = default;
    V_RigidCapsule& operator=(const V_RigidCapsule&) = default;
    void CopyFrom(const V_RigidCapsule& other)
    {
        if (&other != this)
            *this = other;
    }

    void DrawWire() override;
    void DrawSolid() override;
    bool IntersectsBox(const V_BBox& box) const override;
    bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                             V_Vector& newVelocity) override;
};
