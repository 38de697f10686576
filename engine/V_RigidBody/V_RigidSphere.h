/*
 * Declares a ball body, placed by its centre alone and with no rotation of its own. The collision
 * and box tests read the squared radius, so the two radius fields have to change together.
 */
#pragma once
// A solid ball.

#include "V_RigidBody/V_RigidBody.h"

class V_RigidSphere : public V_RigidBody
{
public:
    // Nothing else is derived from the centre, so it may be moved by writing it directly.
    V_Vector m_Center;
    float m_Radius = 1.0f;
    // Create, SetRadius and SetScale keep this in step; a write to m_Radius alone would leave the
    // hit tests at the old size.
    float m_RadiusSquared = 1.0f;

    V_RigidSphere() : V_RigidBody(V_RIGID_BODY_TYPE_SPHERE) {}
    V_RigidSphere(const V_RigidSphere&) = default;
    V_RigidSphere& operator=(const V_RigidSphere&) = default;
    void CopyFrom(const V_RigidSphere& other)
    {
        if (&other != this)
            *this = other;
    }

    // 41 bytes in all.
    bool Read(V_File& file) override;
    // A ball has no extra data, so this reads nothing and succeeds.
    bool ReadExtra(V_File&) override { return true; }
    bool Write(V_File& file) const override;
    bool WriteExtra(V_File&) const override { return true; }
    void Create() override;
    void Create(const V_Vector& centre, float radius);
    void DrawWire() override;
    void DrawSolid() override;
    bool IntersectsBox(const V_BBox& box) const override;
    void SetScale(float scale) override;
    bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                             V_Vector& newVelocity) override;

    // At least 0.01.
    void SetRadius(float radius);
    // Back to the free state of a pooled body.
    void Release() { ResetBase(); }
};
