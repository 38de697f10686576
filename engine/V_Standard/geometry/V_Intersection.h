#pragma once
// Free-standing intersection tests over points, segments, rays, triangles, spheres, rectangles, cylinders and cones.

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/geometry/V_Rect.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

class V_Plane;

// A solid along its local z axis, with its base at the position or centred on it.
class V_AxialSolid
{
public:
    V_Vector m_Position;
    V_Quat m_Orientation;
    float m_Radius;
    float m_Height;
    bool m_IsBaseAtPosition = true;

    // Only a positive value is kept; zero, a negative value or a NaN store 0.
    void SetRadius(float radius) { m_Radius = radius > 0.0f ? radius : 0.0f; }
    void SetHeight(float height) { m_Height = height > 0.0f ? height : 0.0f; }
    // The centres of the bottom and the top, and the unit axis from the one to the other.
    void GetEnds(V_Vector& bottom, V_Vector& top, V_Vector& axis) const;

protected:
    V_AxialSolid(float radius, float height) { SetRadius(radius), SetHeight(height); }
};

class V_Cylinder : public V_AxialSolid
{
public:
    V_Cylinder() : V_AxialSolid(0.25f, 1.0f) {}
    V_Cylinder(float radius, float height) : V_AxialSolid(radius, height) {}
};

// A cone standing on its base disc of the radius, its apex at the top.
class V_Cone : public V_AxialSolid
{
public:
    V_Cone() : V_AxialSolid(0.5f, 2.5f) {}
    V_Cone(float radius, float height) : V_AxialSolid(radius, height) {}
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
    // The tolerance lets hits that far outside an edge count as inside.
    static bool RayIntersectsTriangle(const V_Ray& ray, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                      const V_Plane& plane, V_Vector& hit, float tolerance = 0.0f);
    // True when the triangle comes closer to the centre than the radius; closest is the nearest point of it.
    static bool SphereTouchesTriangle(const V_Vector& a, const V_Vector& b, const V_Vector& c, const V_Vector& centre,
                                      float radius, V_Vector& closest);
    static void GetTriangleNormal(const V_Vector& a, const V_Vector& b, const V_Vector& c, V_Vector& normal);
    static void ClosestPointOnSegment(const V_Vector& point, const V_Segment& segment, V_Vector& out);
    static void ClosestPointOnLine(const V_Segment& line, const V_Vector& point, V_Vector& out);
    // The entry point; an origin inside the cylinder is a hit that writes no point.
    static bool RayIntersectsCylinder(const V_Ray& ray, const V_Cylinder& cylinder, V_Vector& hit);
    // Whether any point of the ray at or beyond its origin lies in the solid cone (an origin inside counts).
    static bool RayIntersectsCone(const V_Ray& ray, const V_Cone& cone);
    // The segment (x0, y0)–(x1, y1) against the rectangle, either orientation of y; the hit is the first point of
    // the segment within it, the start itself when that lies inside.
    static bool SegmentIntersectsRect(const V_Rect& rect, float x0, float y0, float x1, float y1);
    static bool SegmentIntersectsRect(const V_Rect& rect, float x0, float y0, float x1, float y1, float& hitX,
                                      float& hitY);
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
