#pragma once
// Oriented boxes as lit solids, wire frames and corner marks (the editor's selection boxes).

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_BBox.h"

class V_RUTBox
{
public:
    V_RUTBox() = delete;
    // Four vertices per face with the face's normal; the material is made current first.
    static void DrawSolid(const V_BBox& box, const V_Color& color, HVMATERIAL hMaterial);
    static void DrawSolid(const V_AABBox& box, const V_Color& color, HVMATERIAL hMaterial);
    static void DrawWire(const V_BBox& box, const V_Color& color);
    static void DrawWire(const V_AABBox& box, const V_Color& color);
    // At each corner, the three edges' first cornerLength (per axis at most the half size).
    static void DrawCorners(const V_BBox& box, const V_Color& color, float cornerLength);
    static void DrawCorners(const V_AABBox& box, const V_Color& color, float cornerLength);
};
