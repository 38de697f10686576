#pragma once
// The volume a camera sees: six planes whose normals point outwards (for points and spheres), and the eye with an
// orthonormal basis and four bounds (for the exact box test).

#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_AABBox;
class V_BBox;
class V_Matrix;

constexpr int32_t V_FRUSTUM_PLANE_INVALID = -1;
constexpr int32_t V_FRUSTUM_PLANE_LEFT = 0;
constexpr int32_t V_FRUSTUM_PLANE_RIGHT = 1;
constexpr int32_t V_FRUSTUM_PLANE_NEAR = 2;
constexpr int32_t V_FRUSTUM_PLANE_FAR = 3;
constexpr int32_t V_FRUSTUM_PLANE_TOP = 4;
constexpr int32_t V_FRUSTUM_PLANE_BOTTOM = 5;
constexpr int32_t V_FRUSTUM_PLANE_TOTAL = 6;

class V_Frustum
{
public:
    V_Plane m_Planes[V_FRUSTUM_PLANE_TOTAL];
    // Left-bottom, left-top, right-top, right-bottom and centre of the window, unit length from the eye.
    V_Vector m_Rays[5];
    // Near then far point of each corner ray.
    V_Vector m_Corners[8];
    V_Vector m_Centre;
    V_Vector m_Eye;
    float m_Near = 0.0f;
    float m_Far = 0.0f;
    float m_HalfWidth = 0.0f;
    float m_HalfHeight = 0.0f;
    V_Vector m_Right;
    V_Vector m_Forward;
    V_Vector m_Up;

    // view is right-handed: the camera looks along the negated third column.
    void Build(const V_Matrix& view, const V_Vector& eye, float nearDistance, float farDistance, float halfWidth,
               float halfHeight);
    void BuildFromRect(const V_Matrix& view, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       uint32_t screenWidth, uint32_t screenHeight, const V_Vector& eye, float nearDistance,
                       float farDistance, float halfWidth, float halfHeight);
    void GetPlane(int32_t planeIndex, V_Plane& plane) const;

    bool ContainsPoint(const V_Vector& p) const;
    bool IntersectsSphere(const V_Vector& centre, float radius) const;
    bool TestSphere(const V_Vector& centre, float radius, bool& isFullyInside) const;
    bool IntersectsBBox(const V_BBox& box) const;
    bool IntersectsBBoxSphere(const V_BBox& box) const;
    bool IntersectsAABBox(const V_AABBox& box) const;

private:
    // Window corners and centre in normalised coordinates (x right, y up).
    void BuildFromWindow(const V_Matrix& view, const float x[5], const float y[5], const V_Vector& eye,
                         float nearDistance, float farDistance, float halfWidth, float halfHeight);
};
