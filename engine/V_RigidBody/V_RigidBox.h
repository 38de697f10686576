/*
 * Declares a box body whose position, half sizes and rotation all sit in m_Box, with a default
 * state that matches what Create() without arguments builds. The type is fixed by the constructor
 * and set again by Create.
 */
#pragma once
// A solid oriented box.

#include "V_RigidBody/V_RigidBody.h"
#include "V_Standard/geometry/V_BBox.h"

class V_RigidBox : public V_RigidBody
{
public:
    V_BBox m_Box;
    // Three half sizes of 0.5 give 3 * 0.25 = 0.75, in step with the constructor.
    float m_HalfDimsSquared = 0.75f;

    V_RigidBox() : V_RigidBody(V_RIGID_BODY_TYPE_BOX) { m_Box.m_HalfDims.Set(0.5f, 0.5f, 0.5f); }
    V_RigidBox(const V_RigidBox&) = default;
    V_RigidBox& operator=(const V_RigidBox&) = default;
    void CopyFrom(const V_RigidBox& other)
    {
        if (&other != this)
            *this = other;
    }

    // 69 bytes in all.
    bool Read(V_File& file) override;
    // A box has no extra data, so this touches no bytes and reports success.
    bool ReadExtra(V_File&) override { return true; }
    bool Write(V_File& file) const override;
    bool WriteExtra(V_File&) const override { return true; }
    void Create() override;
    void Create(const V_Vector& centre, const V_Vector& halfDims, const V_Quat& rotation);
    void DrawWire() override;
    void DrawSolid() override;
    bool IntersectsBox(const V_BBox& box) const override;
    // The half sizes follow the scale; m_HalfDimsSquared keeps the created size.
    void SetScale(float scale) override;
    bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                             V_Vector& newVelocity) override;

    // Leaves m_Box as it was; a later Create overwrites it.
    void Release() { ResetBase(); }
};
