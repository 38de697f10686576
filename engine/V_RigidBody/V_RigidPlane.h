#pragma once
// A half space: the solid side lies behind the plane, where m_Distance - m_Normal.p > 0.

#include "V_RigidBody/V_RigidBody.h"

class V_RigidPlane : public V_RigidBody
{
public:
    V_Vector m_Normal{0.0f, 0.0f, 1.0f};
    float m_Distance = 0.0f;
    // Always m_Normal * m_Distance.
    V_Vector m_Point;

    V_RigidPlane() : V_RigidBody(V_RIGID_BODY_TYPE_PLANE) {}
    V_RigidPlane(const V_RigidPlane&) = default;
    V_RigidPlane& operator=(const V_RigidPlane&) = default;
    void CopyFrom(const V_RigidPlane& other)
    {
        if (&other != this)
            *this = other;
    }

    // 53 bytes in all.
    bool Read(V_File& file) override;
    bool ReadExtra(V_File&) override { return true; }
    bool Write(V_File& file) const override;
    bool WriteExtra(V_File&) const override { return true; }
    void Create() override;
    // The normal is normalised.
    void Create(const V_Vector& normal, float distance);
    void DrawWire() override;
    void DrawSolid() override;
    // Whether any corner of the box's axis-aligned extent lies on or behind the plane.
    bool IntersectsBox(const V_BBox& box) const override;
    // A plane has no size.
    void SetScale(float scale) override { m_Scale = scale; }
    bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                             V_Vector& newVelocity) override;

    void SetNormal(const V_Vector& normal);
    void SetDistance(float distance);
    void Release() { ResetBase(); }
};
