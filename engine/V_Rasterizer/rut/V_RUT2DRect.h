#pragma once
// A rectangle in screen pixels, textured through a material: overlays and the editor's 2-D markers.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"

class V_RUT2DRect
{
public:
    V_RUT2DRect() = delete;
    // Nothing for a width or height of 0 or less. The edges fall on whole pixels; the material is made current
    // (the default material for a handle without one).
    static void Draw(float x, float y, float width, float height, const V_Color& color, HVMATERIAL hMaterial,
                     float leftU, float rightU, float topV, float bottomV);
};
