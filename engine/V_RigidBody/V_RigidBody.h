#pragma once
// A collision shape that cloth nodes collide with. Bodies carry no mass and never move by themselves: their owner
// places them. The record (base part, then the shape's part) is the one model data embeds.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_BBox;
class V_File;

enum V_RIGID_BODY_TYPE : uint32_t
{
    V_RIGID_BODY_TYPE_SPHERE = 0,
    V_RIGID_BODY_TYPE_BOX = 1,
    V_RIGID_BODY_TYPE_PLANE = 2,
    V_RIGID_BODY_TYPE_CYLINDER = 3,
    V_RIGID_BODY_TYPE_CAPSULE = 4,
    V_RIGID_BODY_TYPE_LAST = V_RIGID_BODY_TYPE_CAPSULE,
};

// Radii and lengths set through the setters are at least this.
inline constexpr float V_RIGID_BODY_SMALLEST_SIZE = 0.01f;

// Record sizes: the base part with the shape version is 17 bytes.
inline constexpr uint32_t V_RIGID_BODY_BASE_RECORD_SIZE = 17;

class V_RigidBody
{
public:
    float m_Absorption = 0.95f;
    uint32_t m_Type;
    float m_Scale = 1.0f;
    uint8_t m_IsCreated = 0;

    virtual ~V_RigidBody() { m_Scale = 1.0f; }

    // The base part and the shape version; a shape reads its fields after it. A record of another kind than the
    // reading class is refused, so that a body never claims a kind it is not.
    virtual bool Read(V_File& file);
    virtual bool ReadExtra(V_File& file) = 0;
    virtual bool Write(V_File& file) const;
    virtual bool WriteExtra(V_File& file) const = 0;
    // The default shape of the kind.
    virtual void Create() = 0;
    virtual void DrawWire() = 0;
    virtual void DrawSolid() = 0;
    // Broad phase against a node box of a cloth.
    virtual bool IntersectsBox(const V_BBox& box) const = 0;
    virtual void SetScale(float scale) = 0;
    // False, outputs untouched, when the point lies outside. Otherwise impulse is the push to the surface and
    // velocity the reflected velocity with that push added.
    virtual bool CollideWithParticle(const V_Vector& position, const V_Vector& velocity, V_Vector& impulse,
                                     V_Vector& newVelocity) = 0;

    uint32_t GetType() const { return m_Type; }
    // Response factor of every collision: the normal speed is multiplied by it.
    float GetRestitution() const { return 2.0f - m_Absorption; }

protected:
    explicit V_RigidBody(uint32_t type) : m_Type(type) {}
    V_RigidBody(const V_RigidBody&) = default;
    V_RigidBody& operator=(const V_RigidBody&) = default;

    // The base part of every Create.
    void CreateBase();
    // The response of the solid shapes to a push I out of them: the velocity gains k |n.v| along n = unit I, then I.
    void PushOut(const V_Vector& impulse, const V_Vector& velocity, V_Vector& newVelocity) const;
    // Back to a pooled body's free state.
    void ResetBase()
    {
        m_Scale = 1.0f;
        m_IsCreated = 0;
    }
};

// Squared distance from a point to an oriented box, 0 inside it.
float V_RigidBodyDistanceSquaredToBox(const V_Vector& point, const V_BBox& box);
