/*
 * Builds planes and answers crossing, sweep and overlap queries from the signed distance n·p + d.
 * Set is where a normal and a point become a plane, and SetFromPoints feeds it or clears the
 * plane. IntersectRay does the solving for both V_Ray::IntersectPlane and IntersectSegment. The
 * distance-based methods need a unit normal for their results to be true lengths.
 */
#include "V_Standard/geometry/V_Plane.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

void V_Plane::Clear()
{
    m_Normal.Set(0.0f, 0.0f, 0.0f);
    d = 0.0f;
}

void V_Plane::Set(const V_Vector& unitNormal, const V_Vector& point)
{
    m_Normal = unitNormal;
    V_ASSERT(m_Normal.MagnitudeSquared() > 0.998f && m_Normal.MagnitudeSquared() < 1.002f);
    // Makes the distance of the given point 0: normal +z through z = 3 gives d = -3.
    d = -m_Normal.Dot(point);
}

void V_Plane::SetFromPoints(const V_Vector& p0, const V_Vector& p1, const V_Vector& p2)
{
    if (p1 == p0 || p2 == p0 || p2 == p1)
    {
        Clear();
        return;
    }
    V_Vector normal;
    normal.Cross(p1 - p0, p2 - p0);
    normal.Normalize();
    Set(normal, p0);
}

float V_Plane::GetX(float y, float z) const
{
    // A result of 0 can also be a real solution, so callers that must tell the cases apart have to
    // look at the normal.
    return m_Normal.x == 0.0f ? 0.0f : -(m_Normal.y * y + m_Normal.z * z + d) / m_Normal.x;
}

float V_Plane::GetY(float x, float z) const
{
    return m_Normal.y == 0.0f ? 0.0f : -(m_Normal.x * x + m_Normal.z * z + d) / m_Normal.y;
}

float V_Plane::GetZ(float x, float y) const
{
    return m_Normal.z == 0.0f ? 0.0f : -(m_Normal.x * x + m_Normal.y * y + d) / m_Normal.z;
}

bool V_Plane::IntersectRay(const V_Vector& direction, const V_Plane& plane, const V_Vector& origin, V_Vector& point)
{
    const float s = direction.Dot(plane.m_Normal);
    if (s == 0.0f)
        return false;
    const float t = -(origin.Dot(plane.m_Normal) + plane.d) / s;
    // An origin on the plane counts as a miss, and t is in multiples of direction.
    if (t <= 0.0f)
        return false;
    point = origin + direction * t;
    return true;
}

bool V_Ray::IntersectPlane(const V_Plane& plane, V_Vector& point) const
{
    return V_Plane::IntersectRay(m_Direction, plane, m_Origin, point);
}

bool V_Plane::IntersectSegment(const V_Segment& segment, const V_Plane& plane, V_Vector& point)
{
    V_Vector direction = segment.m_End - segment.m_Start;
    direction.Normalize();
    V_Vector fromEnd;
    // The plane must be ahead of the start but no longer ahead of the end. An end on the plane
    // therefore counts, a start on it does not, and point may be written even when the result is
    // false.
    return IntersectRay(direction, plane, segment.m_Start, point) &&
           !IntersectRay(direction, plane, segment.m_End, fromEnd);
}

bool V_Plane::SweepSphere(const V_Segment& segment, float radius, float& fraction, V_Vector& point) const
{
    if (radius < 0.0f)
        return false;
    const V_Vector& a = segment.m_Start;
    const V_Vector& b = segment.m_End;
    const float da = GetDistance(a);
    if (std::fabs(da) <= radius)
    {
        fraction = 0.0f;
        point = a;
        return true;
    }
    // A sphere wholly behind the plane is never stopped, whichever way it moves.
    if (da < -radius)
        return false;
    const float db = GetDistance(b);
    if (db > radius)
        return false;
    // The centre touches at distance radius: da = 5, db = 1 and radius 2 give 3/4. Here da >
    // radius >= db, so the divisor is positive.
    fraction = (da - radius) / (da - db);
    point = a * (1.0f - fraction) + b * fraction;
    return true;
}

void V_Plane::Reflect(V_Vector& p) const
{
    // Twice the distance carries the point through to the other side: 3 in front becomes 3 behind.
    p -= m_Normal * (2.0f * GetDistance(p));
}

bool V_Plane::IntersectsBBox(const V_BBox& box) const
{
    V_Vector x, y, z;
    box.GetAxes(x, y, z);
    const V_Vector& h = box.m_HalfDims;
    // The box's reach along the normal. Absolute values pick the farthest corner whichever way the
    // axes point, and mere contact counts as intersecting.
    const float r =
        std::fabs(x.Dot(m_Normal)) * h.x + std::fabs(y.Dot(m_Normal)) * h.y + std::fabs(z.Dot(m_Normal)) * h.z;
    const float c = GetDistance(box.m_Centre);
    return -r <= c && c <= r;
}
