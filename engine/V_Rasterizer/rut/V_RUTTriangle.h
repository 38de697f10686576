#pragma once
// One lit triangle in one colour, with its face normal.

#include "V_Rasterizer/rut/V_RUT.h"

class V_RUTTriangle
{
public:
    V_RUTTriangle() = delete;
    static void Draw(const V_Vector& a, const V_Vector& b, const V_Vector& c, const V_Color& color);
};
