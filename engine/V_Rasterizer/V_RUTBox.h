#pragma once
// Oriented boxes as wire frames and as corner marks (the editor's selection boxes).

#include "V_Rasterizer/V_RUT.h"
#include "V_Standard/V_AABBox.h"
#include "V_Standard/V_BBox.h"

class V_RUTBox
{
public:
    V_RUTBox() = delete;
    static void DrawWire(const V_BBox& box, const V_Color& color);
    static void DrawWire(const V_AABBox& box, const V_Color& color);
    // At each corner, the three edges' first cornerLength (per axis at most the half size).
    static void DrawCorners(const V_BBox& box, const V_Color& color, float cornerLength);
    static void DrawCorners(const V_AABBox& box, const V_Color& color, float cornerLength);
};
