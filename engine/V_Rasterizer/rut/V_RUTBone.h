#pragma once
// Skeleton bones: a double pyramid along +y, solid or as a wire frame, on its own or placed at and between joints.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/math/V_Matrix.h"

class V_RUTBone
{
public:
    V_RUTBone() = delete;
    // Tip at the larger of the length and half the width; the square of half the width at y = 0.
    static void DrawSolid(float length, float width, const V_Color& color);
    static void DrawWire(float length, float width, const V_Color& color);
    // A bone of length 0 at the joint; the world matrix is put back afterwards.
    static void DrawSolidAtJoint(const V_Matrix& joint, const V_Color& color, float width, HVMATERIAL hMaterial);
    static void DrawWireAtJoint(const V_Matrix& joint, const V_Color& color, float width);
    // A bone from the first joint to the second; the world matrix is put back afterwards.
    static void DrawSolidBetween(const V_Matrix& first, const V_Matrix& second, const V_Color& color, float width,
                                 HVMATERIAL hMaterial);
    static void DrawWireBetween(const V_Matrix& first, const V_Matrix& second, const V_Color& color, float width);
    // The frame of a bone from the first joint towards the second (both already in world space): origin at the
    // first joint, y along the direction to the second, the other axes made perpendicular from the first's.
    static void SetBoneTransform(const V_Matrix& first, const V_Matrix& second, V_Matrix& bone, float& length);
};
