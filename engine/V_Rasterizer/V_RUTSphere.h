#pragma once
// Spheres around the origin: a wire frame of latitude rings and meridians.

#include "V_Rasterizer/V_RUT.h"

class V_RUTSphere
{
public:
    V_RUTSphere() = delete;
    // latitudeDivisions - 2 rings of ringSegments segments between the poles, and the meridians as half circles;
    // nothing below 3 divisions or with no meridians or segments. An unchanged call that fitted one fill draws the
    // buffer again without refilling it.
    static void DrawWire(float radius, const V_Color& color, uint32_t latitudeDivisions, uint32_t meridians,
                         uint32_t ringSegments);
    // The wire sphere's remembered values go, so that the next call refills.
    static void ResetCache();
};
