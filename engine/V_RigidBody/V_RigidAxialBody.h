#pragma once
// What the cylinder and the capsule share: an axis along local z centred on the position, a radius and the
// axis length with the values derived from them.

#include "V_RigidBody/V_RigidBody.h"
#include "V_Standard/math/V_Quat.h"

class V_RigidAxialBody : public V_RigidBody
{
public:
    V_Vector m_Position;
    V_Quat m_Rotation;
    float m_Radius = 1.0f;
    float m_RadiusSquared = 1.0f;
    // The whole axis; a capsule's caps lie beyond it.
    float m_Length = 2.0f;
    float m_HalfLength = 1.0f;
    // m_Length^2 + m_RadiusSquared.
    float m_BoundSquared = 5.0f;

    // 69 bytes in all.
    bool Read(V_File& file) override;
    bool ReadExtra(V_File&) override { return true; }
    bool Write(V_File& file) const override;
    bool WriteExtra(V_File&) const override { return true; }
    void Create() override;
    void Create(const V_Vector& position, const V_Quat& rotation, float radius, float length);
    void SetScale(float scale) override;

    // Each at least 0.01.
    void SetRadius(float radius);
    void SetLength(float length);
    // The free state of a pooled body: no size, at the origin.
    void Release();

protected:
    explicit V_RigidAxialBody(uint32_t type) : V_RigidBody(type) {}
    V_RigidAxialBody(const V_RigidAxialBody&) = default;
    V_RigidAxialBody& operator=(const V_RigidAxialBody&) = default;

    void UpdateDerived();
    // The point in the body's own frame.
    V_Vector ToLocal(const V_Vector& point) const;
    // The response to a push given in the body's own frame.
    void Respond(const V_Vector& localPush, const V_Vector& velocity, V_Vector& impulse, V_Vector& newVelocity) const;
};
