#pragma once
// The infinite plane n·p + d = 0 with a unit normal; distances are positive on the side the normal points to. A
// cleared plane (zero normal) stands for no plane: every distance against it is 0.

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Vector.h"

class V_BBox;

class V_Plane
{
public:
    V_Vector m_Normal;
    float d = 0.0f;

    V_Plane() = default;
    V_Plane(const V_Vector& normal, const V_Vector& point) { Set(normal, point); }
    V_Plane(const V_Vector& p0, const V_Vector& p1, const V_Vector& p2) { SetFromPoints(p0, p1, p2); }

    bool operator==(const V_Plane& other) const { return d == other.d && m_Normal == other.m_Normal; }
    void Clear();
    void Set(const V_Vector& unitNormal, const V_Vector& point);
    // Counter-clockwise points seen from the front give the normal towards the viewer; coincident points clear.
    void SetFromPoints(const V_Vector& p0, const V_Vector& p1, const V_Vector& p2);

    float GetDistance(const V_Vector& p) const { return m_Normal.Dot(p) + d; }
    // Solve the plane for one coordinate; 0 when the normal has no component along it.
    float GetX(float y, float z) const;
    float GetY(float x, float z) const;
    float GetZ(float x, float y) const;

    // The ray from origin along direction (any length) meets the plane in front of the origin.
    static bool IntersectRay(const V_Vector& direction, const V_Plane& plane, const V_Vector& origin, V_Vector& point);
    // True when the plane lies between the segment's ends; the point is the crossing.
    static bool IntersectSegment(const V_Segment& segment, const V_Plane& plane, V_Vector& point);
    // A sphere moving along the segment against the plane's front: the fraction and centre where it first touches.
    bool SweepSphere(const V_Segment& segment, float radius, float& fraction, V_Vector& point) const;
    void Reflect(V_Vector& p) const;
    bool IntersectsBBox(const V_BBox& box) const;
};
