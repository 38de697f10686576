#pragma once
// Cylinders along the z axis: lit solids with flat caps, and wire frames of a spoke from each cap's centre, the
// side edges and both rims.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/geometry/V_Intersection.h"

class V_RUTCylinder
{
public:
    V_RUTCylinder() = delete;
    // From z = 0 to the height when baseAtOrigin is set, else centred; nothing for a height of 0 or less. Segments
    // are kept between 3 and the 127 the shared buffers hold. The material is made current first.
    static void DrawSolid(float radius, float height, uint32_t segments, const V_Color& color, bool baseAtOrigin,
                          HVMATERIAL hMaterial);
    static void DrawSolid(const V_Cylinder& cylinder, uint32_t segments, const V_Color& color, HVMATERIAL hMaterial);
    // From z = 0 to the height when baseAtOrigin is set, else centred; nothing for a height of 0 or less.
    // Segments are kept between 3 and the 62 the shared index buffer holds.
    static void DrawWire(float radius, float height, uint32_t segments, const V_Color& color, bool baseAtOrigin);
    // The world transform becomes the cylinder's position and rotation (and stays so), then it is drawn.
    static void DrawWire(const V_Cylinder& cylinder, uint32_t segments, const V_Color& color);
};
