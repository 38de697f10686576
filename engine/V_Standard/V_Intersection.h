#pragma once
// Free-standing intersection tests over points, segments, rays, triangles, spheres and cylinders.

#include "V_Standard/V_Quat.h"
#include "V_Standard/V_Ray.h"
#include "V_Standard/V_Vector.h"

class V_Plane;

// A cylinder along its local z axis, with its base at the position or centred on it.
class V_Cylinder
{
public:
    V_Vector m_Position;
    V_Quat m_Orientation;
    float m_Radius = 0.25f;
    float m_Height = 1.0f;
    bool m_IsBaseAtPosition = true;

    V_Cylinder() = default;
    V_Cylinder(float radius, float height) { SetRadius(radius), SetHeight(height); }
    // Only a positive value is kept; zero, a negative value or a NaN store 0.
    void SetRadius(float radius) { m_Radius = radius > 0.0f ? radius : 0.0f; }
    void SetHeight(float height) { m_Height = height > 0.0f ? height : 0.0f; }
};

class V_Intersection
{
public:
    static bool RayIntersectsSphere(const V_Vector& origin, const V_Vector& direction, const V_Vector& centre,
                                    float radius, V_Vector& entry);
    // The line through the origin along the direction passes within the radius of the centre.
    static bool RayHitsSphereLine(const V_Vector& origin, const V_Vector& centre, const V_Vector& direction,
                                  float radius);
    // On the inner side of every edge, within the tolerance, seen along the normal.
    static bool PointInTriangle(const V_Vector& point, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                const V_Vector& normal, float tolerance);
    static bool SegmentIntersectsTriangle(const V_Vector& start, const V_Vector& end, const V_Vector& a,
                                          const V_Vector& b, const V_Vector& c, const V_Plane& plane, V_Vector& hit);
    static bool RayIntersectsTriangle(const V_Ray& ray, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                      const V_Plane& plane, V_Vector& hit);
    // True when the triangle comes closer to the centre than the radius; closest is the nearest point of it.
    static bool SphereTouchesTriangle(const V_Vector& a, const V_Vector& b, const V_Vector& c, const V_Vector& centre,
                                      float radius, V_Vector& closest);
    static void GetTriangleNormal(const V_Vector& a, const V_Vector& b, const V_Vector& c, V_Vector& normal);
    static void ClosestPointOnSegment(const V_Vector& point, const V_Segment& segment, V_Vector& out);
    static void ClosestPointOnLine(const V_Segment& line, const V_Vector& point, V_Vector& out);
    // The entry point; an origin inside the cylinder is a hit that writes no point.
    static bool RayIntersectsCylinder(const V_Ray& ray, const V_Cylinder& cylinder, V_Vector& hit);
    // Cut the segment to low ≤ coordinate ≤ high along one axis; false when nothing is left.
    static bool ClipSegmentToRangeX(V_Segment& segment, float low, float high);
    static bool ClipSegmentToRangeY(V_Segment& segment, float low, float high);
    static bool ClipSegmentToRangeZ(V_Segment& segment, float low, float high);
    // Crossing of P0–P1 with Q0–Q1 in x and y; crossings beyond an end count within the tolerance of it.
    static bool SegmentIntersection2D(float px0, float py0, float px1, float py1, float qx0, float qy0, float qx1,
                                      float qy1, float& x, float& y, bool& parallel, float tolerance);
    static bool SegmentIntersection2D(float px0, float py0, float px1, float py1, float qx0, float qy0, float qx1,
                                      float qy1, V_Vector& point, bool& parallel, float tolerance);

private:
    static bool ClipSegmentToRange(V_Segment& segment, int axis, float low, float high);
};
