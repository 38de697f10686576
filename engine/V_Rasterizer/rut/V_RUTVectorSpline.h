#pragma once
// A vector spline as one continuous line strip through its sampled points.

#include "V_Rasterizer/rut/V_RUT.h"

class V_VectorSpline;

class V_RUTVectorSpline
{
public:
    V_RUTVectorSpline() = delete;
    // Each segment is sampled at stepsPerSegment evenly spaced points from its start, then closed at its end
    // control point; nothing for 0 steps.
    static void Draw(const V_VectorSpline& spline, uint32_t stepsPerSegment, const V_Color& color);
};
