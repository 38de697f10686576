#pragma once
// Bounding volumes of point sets and the two-dimensional convex hull.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Geometry
{
public:
    // Sphere 1 grows to hold sphere 2 as well.
    static void MergeSpheres(V_Vector& c1, float& r1, const V_Vector& c2, float r2);
    // Ritter's sphere: returns the radius.
    static float GetBoundingSphere(const V_Vector* pPoints, uint32_t count, V_Vector& centre);
    static void GetBoundingBox(const V_Vector* pPoints, uint32_t count, V_Vector& min, V_Vector& max);
    static float GetBoundingRadius(const V_Vector* pPoints, uint32_t count, const V_Vector& centre);
    // As if every point were moved by −halfHeight and by +halfHeight along z.
    static float GetBoundingRadiusWithHeight(const V_Vector& centre, const V_Vector* pPoints, uint32_t count,
                                             float halfHeight);
    // Counter-clockwise hull of x, y pairs, starting with a point of smallest x; collinear points are dropped.
    // pHullPoints needs room for numPoints pairs.
    static void ComputeConvexHull(const float* pPoints, uint32_t numPoints, float* pHullPoints,
                                  uint32_t& numHullPoints);
};
