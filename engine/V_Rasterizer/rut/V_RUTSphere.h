#pragma once
// Spheres around the origin: lit solids of the sphere geometry, and wire frames of latitude rings and meridians.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/rut/V_SphereGeometry.h"

class V_RUTSphere
{
public:
    V_RUTSphere() = delete;
    // Resolution 1 to 4 of the sphere geometry, with its u and v; nothing for another resolution or a radius of 0
    // or less (resolution 0 has no geometry and raises the assertions of the empty geometry). The material is
    // made current first; an unchanged call draws the buffers again without refilling them.
    static void DrawSolid(V_SPHERE_RESOLUTION resolution, float radius, const V_Color& diffuse,
                          const V_Color& specular, HVMATERIAL hMaterial);
    static void DrawSolid(V_SPHERE_RESOLUTION resolution, float radius, const V_Color& diffuse, HVMATERIAL hMaterial);
    // latitudeDivisions - 2 rings of ringSegments segments between the poles, and the meridians as half circles;
    // nothing below 3 divisions or with no meridians or segments. An unchanged call that fitted one fill draws the
    // buffer again without refilling it.
    static void DrawWire(float radius, const V_Color& color, uint32_t latitudeDivisions, uint32_t meridians,
                         uint32_t ringSegments);
    // The remembered values go, so that the next call of each form refills.
    static void ResetCache();
};
