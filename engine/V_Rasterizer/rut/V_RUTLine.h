#pragma once
// A line between two points, in one colour or blended from one colour to another.

#include "V_Rasterizer/rut/V_RUT.h"

class V_RUTLine
{
public:
    V_RUTLine() = delete;
    static void Draw(const V_Vector& start, const V_Vector& end, const V_Color& color);
    static void DrawBlended(const V_Vector& start, const V_Vector& end, const V_Color& startColor,
                            const V_Color& endColor);
};
