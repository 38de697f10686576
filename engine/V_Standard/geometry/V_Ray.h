#pragma once
// The two line records of the geometry: a ray (origin and direction) and a segment (start and end).

#include "V_Standard/math/V_Vector.h"

class V_Plane;

class V_Ray
{
public:
    V_Vector m_Origin;
    V_Vector m_Direction;

    V_Ray() = default;
    V_Ray(const V_Vector& origin, const V_Vector& direction) : m_Origin(origin), m_Direction(direction) {}

    // Hit of the ray, in front of its origin, with the plane.
    bool IntersectPlane(const V_Plane& plane, V_Vector& point) const;
    // Entry point into the sphere; the direction must be unit length. An origin inside gives a point behind it.
    bool IntersectsSphere(const V_Vector& centre, float radius, V_Vector& entry) const;
};

class V_Segment
{
public:
    V_Vector m_Start;
    V_Vector m_End;

    V_Segment() = default;
    V_Segment(const V_Vector& start, const V_Vector& end) : m_Start(start), m_End(end) {}
};
