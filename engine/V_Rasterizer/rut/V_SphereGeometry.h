#pragma once
// The unit sphere the render utilities draw: a regular icosahedron and its three subdivisions, with 16-bit
// triangle indices (counter-clockwise seen from outside) and a (u, v) pair per vertex, built once into static arrays.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

using V_SPHERE_RESOLUTION = int32_t;
constexpr V_SPHERE_RESOLUTION V_SPHERE_RESOLUTION_INVALID = -1;
constexpr V_SPHERE_RESOLUTION V_SPHERE_RESOLUTION_TOTAL = 5;

class V_SphereGeometry
{
public:
    V_SphereGeometry() = delete;

    // Builds every resolution; a second call changes nothing.
    static void Init();
    static uint32_t GetNumVertices(V_SPHERE_RESOLUTION resolution);
    static uint32_t GetNumIndices(V_SPHERE_RESOLUTION resolution);
    // Null for resolution 0, which has no geometry.
    static const V_Vector* GetVertices(V_SPHERE_RESOLUTION resolution);
    static const uint16_t* GetIndices(V_SPHERE_RESOLUTION resolution);
    static const float* GetUs(V_SPHERE_RESOLUTION resolution);
    static const float* GetVs(V_SPHERE_RESOLUTION resolution);

private:
    // True for resolutions 1 to 4, after the assertions a query makes.
    static bool HasGeometry(V_SPHERE_RESOLUTION resolution);
    static void Subdivide(const V_Vector* pVertices, uint32_t numVertices, const uint16_t* pIndices,
                          uint32_t numIndices, V_Vector* pNewVertices, uint16_t* pNewIndices);
    static void ComputeTextureCoordinates(const V_Vector* pVertices, uint32_t numVertices, float* pUs, float* pVs);

    static bool m_IsInitialized;
};
