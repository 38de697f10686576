#pragma once
// Capsules along the x axis (the length includes both hemispherical caps) as wire frames.

#include "V_Rasterizer/V_RUT.h"

class V_RUTCapsule
{
public:
    V_RUTCapsule() = delete;
    // Nothing unless the radius is above 0 and the length above twice the radius; segments are kept to 3..32. An
    // unchanged call draws the buffers again without refilling them.
    static void DrawWire(float radius, float length, uint32_t segments, const V_Color& color);
    static void ResetCache();
};
