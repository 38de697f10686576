#pragma once
// Capsules along the x axis (the length includes both hemispherical caps) as lit solids and wire frames.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/math/V_Quat.h"

// A capsule placed in the world: along its local x axis, centred on the position, the length including both caps.
struct V_CapsuleShape
{
    V_Vector m_Position;
    V_Quat m_Orientation;
    float m_Radius = 0.5f;
    float m_Length = 2.0f;
};

class V_RUTCapsule
{
public:
    V_RUTCapsule() = delete;
    // Nothing unless the radius is above 0 and the length above twice the radius; segments are kept to 3..32. An
    // unchanged call draws the buffers again without refilling them.
    // The material is made current first.
    static void DrawSolid(float radius, float length, uint32_t segments, const V_Color& color, HVMATERIAL hMaterial);
    static void DrawWire(float radius, float length, uint32_t segments, const V_Color& color);
    // The world transform becomes the capsule's position and rotation (and stays so), then it is drawn.
    static void DrawSolid(const V_CapsuleShape& capsule, uint32_t segments, const V_Color& color, HVMATERIAL hMaterial);
    static void DrawWire(const V_CapsuleShape& capsule, uint32_t segments, const V_Color& color);
    static void ResetCache();
};
