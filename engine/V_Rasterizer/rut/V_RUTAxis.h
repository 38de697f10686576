#pragma once
// The three axes from the origin: x red, y green, z blue.

#include "V_Rasterizer/rut/V_RUT.h"

class V_RUTAxis
{
public:
    V_RUTAxis() = delete;
    static void Draw(float length);
};
