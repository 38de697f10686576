/*
 * Works out where lines, rays, segments and spheres meet simple shapes, keeping no state between
 * calls: inputs arrive as arguments and points leave through reference parameters beside a bool.
 * The ray and segment tests against a triangle first find a point on its plane and leave the edge
 * check to PointInTriangle, so plane normal and corner order must agree. The cylinder and cone
 * tests take their ends and axis from GetEnds and narrow an interval of ray parameters. Check the
 * bool before reading a point, since a miss can leave it unwritten or holding a rejected one.
 */
#include "V_Standard/geometry/V_Intersection.h"

#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Clamp.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Projects the centre onto the ray and steps back by half the chord, which needs a unit direction
// because p is used as a distance. From (0, 0, 0) along x, with the centre at (5, 0, 0) and radius
// 2, p = 5, s = 25 and q = 4, so the entry is at x = 3. For an origin inside the sphere the entry
// lies behind the origin.
bool V_Ray::IntersectsSphere(const V_Vector& centre, float radius, V_Vector& entry) const
{
    const V_Vector d = centre - m_Origin;
    const float p = d.Dot(m_Direction);
    const float s = d.MagnitudeSquared();
    const float r2 = radius * radius;
    // A centre behind the origin rules out a hit only from outside the sphere; from inside, the
    // ray must still cross the surface.
    if (p < 0.0f && s > r2)
        return false;
    // s - p * p is the squared distance from the centre to the line, so q is the squared half
    // chord, negative when the line passes by.
    const float q = r2 - (s - p * p);
    if (q < 0.0f)
        return false;
    entry = m_Origin + m_Direction * (p - std::sqrt(q));
    return true;
}

bool V_Intersection::RayIntersectsSphere(const V_Vector& origin, const V_Vector& direction, const V_Vector& centre,
                                         float radius, V_Vector& entry)
{
    return V_Ray(origin, direction).IntersectsSphere(centre, radius, entry);
}

bool V_Intersection::RayHitsSphereLine(const V_Vector& origin, const V_Vector& centre, const V_Vector& direction,
                                       float radius)
{
    const V_Vector d = origin - centre;
    const float b = 2.0f * d.Dot(direction);
    // The discriminant of |d + t * direction| = radius as a quadratic in t. The direction may have
    // any length and the sign of t is not examined, so a sphere behind the origin counts. A
    // tangent line gives 0 and is a miss.
    return b * b - 4.0f * (d.MagnitudeSquared() - radius * radius) * direction.MagnitudeSquared() > 0.0f;
}

bool V_Intersection::PointInTriangle(const V_Vector& point, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                     const V_Vector& normal, float tolerance)
{
    // A zero normal or a zero-length edge makes the product below 0 for any point, which would
    // pass, so these cases are turned away first.
    if (normal.IsZero() || a == b || b == c || c == a)
        return false;
    const V_Vector* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i)
    {
        const V_Vector& start = *corners[i];
        const V_Vector& next = *corners[(i + 1) % 3];
        // Corners must run counter-clockwise seen from the side the normal points to. With a unit
        // normal and a point in the plane the product is edge length times distance from the edge,
        // negative outside: 0.1 outside an edge of length 2 gives -0.2.
        if (V_Cross(next - start, point - start).Dot(normal) < -tolerance)
            return false;
    }
    return true;
}

bool V_Intersection::SegmentIntersectsTriangle(const V_Vector& start, const V_Vector& end, const V_Vector& a,
                                               const V_Vector& b, const V_Vector& c, const V_Plane& plane,
                                               V_Vector& hit)
{
    const float d0 = plane.GetDistance(start), d1 = plane.GetDistance(end);
    // Only ends strictly on the same side are rejected, so an end lying on the plane still goes on
    // to the edge check.
    if ((d0 > 0.0f && d1 > 0.0f) || (d0 < 0.0f && d1 < 0.0f))
        return false;
    // Taking the start directly also covers a segment lying in the plane, where d0 - d1 would be
    // 0. Otherwise d0 = 3 and d1 = -1 put the hit 3/4 of the way along.
    if (d0 == 0.0f)
        hit = start;
    else
        hit = start + (end - start) * (d0 / (d0 - d1));
    return PointInTriangle(hit, a, b, c, plane.m_Normal, 0.0f);
}

bool V_Intersection::RayIntersectsTriangle(const V_Ray& ray, const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                           const V_Plane& plane, V_Vector& hit, float tolerance)
{
    const float s = ray.m_Direction.Dot(plane.m_Normal);
    // Parallel rays stop here, before the division, and so does any ray against a cleared plane
    // with its zero normal.
    if (s == 0.0f)
        return false;
    const float t = -plane.GetDistance(ray.m_Origin) / s;
    // An origin on the plane gives t = 0 and is kept. The hit is written before the edge check, so
    // it changes even when that check fails.
    if (t < 0.0f)
        return false;
    hit = ray.m_Origin + ray.m_Direction * t;
    return PointInTriangle(hit, a, b, c, plane.m_Normal, tolerance);
}

bool V_Intersection::SphereTouchesTriangle(const V_Vector& a, const V_Vector& b, const V_Vector& c,
                                           const V_Vector& centre, float radius, V_Vector& closest)
{
    // The closest point by the region of the triangle's parameters that the centre projects into.
    const V_Vector ab = b - a, ac = c - a, ap = centre - a;
    // Each pair d1/d2, d3/d4 and d5/d6 holds the projections on ab and ac of the centre as seen
    // from a, b and c. Their signs tell which corner, edge or face region the centre falls in.
    const float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
    V_Vector q;
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        q = a;
    }
    else
    {
        const V_Vector bp = centre - b;
        const float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
        const V_Vector cp = centre - c;
        const float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
        // Unnormalised weights of c, b and a for the projected centre; one that is not positive
        // puts the centre on the outer side of the opposite edge, or on its line.
        const float vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
        // Corners are tested before edges, so an edge case is left with a projection between its
        // two ends. On ab, d1 - d3 equals the squared length of ab: d1 = 3 and d3 = -1 give the
        // point 3/4 of the way from a to b.
        if (d3 >= 0.0f && d4 <= d3)
            q = b;
        else if (d6 >= 0.0f && d5 <= d6)
            q = c;
        else if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
            q = a + ab * (d1 / (d1 - d3));
        else if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
            q = a + ac * (d2 / (d2 - d6));
        else if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
            q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        else
        {
            const float denominator = 1.0f / (va + vb + vc);
            q = a + ab * (vb * denominator) + ac * (vc * denominator);
        }
    }
    // A triangle exactly at the radius does not touch, and closest is left as it was.
    if (q.GetDistanceSquared(centre) >= radius * radius)
        return false;
    closest = q;
    return true;
}

void V_Intersection::GetTriangleNormal(const V_Vector& a, const V_Vector& b, const V_Vector& c, V_Vector& normal)
{
    // Gives the same direction as (b - a) x (c - a), so counter-clockwise corners yield a normal
    // towards the viewer, the order PointInTriangle expects.
    normal.Cross(a - c, b - c);
    normal.Normalize();
}

void V_Intersection::ClosestPointOnSegment(const V_Vector& point, const V_Segment& segment, V_Vector& out)
{
    const V_Vector d = segment.m_End - segment.m_Start;
    // t stays scaled by the squared length, so both ends are settled without dividing. A
    // zero-length segment has t = 0 and returns its start. With length 4 and t = 8, the point is
    // at 8 / 16, halfway.
    const float t = (point - segment.m_Start).Dot(d);
    const float length2 = d.MagnitudeSquared();
    if (t <= 0.0f)
        out = segment.m_Start;
    else if (t >= length2)
        out = segment.m_End;
    else
        out = segment.m_Start + d * (t / length2);
}

void V_Intersection::ClosestPointOnLine(const V_Segment& line, const V_Vector& point, V_Vector& out)
{
    const V_Vector d = line.m_End - line.m_Start;
    const float length2 = d.MagnitudeSquared();
    // Unlike ClosestPointOnSegment the parameter is not clamped, so the result may lie beyond
    // either end; coincident ends fall back to the start.
    out = length2 > 0.0f ? line.m_Start + d * ((point - line.m_Start).Dot(d) / length2) : line.m_Start;
}

void V_AxialSolid::GetEnds(V_Vector& bottom, V_Vector& top, V_Vector& axis) const
{
    axis = V_VECTOR_Z_AXIS;
    m_Orientation.RotateVector(axis);
    // A centred solid begins half its height below the position: height 2 at the origin spans -1
    // to 1 along the axis, while a based one spans 0 to 2.
    bottom = m_IsBaseAtPosition ? m_Position : m_Position - axis * (m_Height * 0.5f);
    top = bottom + axis * m_Height;
}

bool V_Intersection::RayIntersectsCylinder(const V_Ray& ray, const V_Cylinder& cylinder, V_Vector& hit)
{
    const V_Vector& o = ray.m_Origin;
    const V_Vector& v = ray.m_Direction;
    const float r = cylinder.m_Radius;
    V_Vector bottom, top, a;
    cylinder.GetEnds(bottom, top, a);
    // Both normals point out of the solid, so the sign of normal · direction tells below whether
    // the ray enters or leaves through a cap.
    const V_Plane caps[2] = {V_Plane(-a, bottom), V_Plane(a, top)};

    const V_Vector va = V_Cross(v, a);
    if (va.IsZero())
    {
        // Along the axis: inside the radius the caps decide.
        const V_Vector offset = o - bottom;
        const V_Vector radial = offset - a * offset.Dot(a);
        if (radial.MagnitudeSquared() > r * r)
            return false;
        V_Vector points[2];
        bool found[2];
        for (int i = 0; i < 2; ++i)
            found[i] = V_Plane::IntersectRay(v, caps[i], o, points[i]);
        if (!found[0] && !found[1])
            return false;
        const int nearer =
            !found[1] || (found[0] && o.GetDistanceSquared(points[0]) <= o.GetDistanceSquared(points[1])) ? 0 : 1;
        hit = points[nearer];
        return true;
    }

    V_Vector n = va;
    n.Normalize();
    // n is perpendicular to both ray and axis, so this is the shortest distance between their
    // lines.
    const float dist = std::fabs((o - bottom).Dot(n));
    if (dist > r)
        return false;
    // The parameter of the ray's closest approach to the axis, in multiples of v.
    const float t = -(V_Cross(o - bottom, a).Dot(n)) / va.Magnitude();
    V_Vector w = V_Cross(n, a);
    w.Normalize();
    // Half the chord across the circle, divided by the ray's speed across the axis. With r = 5 and
    // dist = 3 the half chord is 4; a speed of 0.5 makes s = 8. The infinite cylinder then holds
    // the ray from t - s to t + s.
    const float s = std::fabs(std::sqrt(r * r - dist * dist) / w.Dot(v));
    float entry = t - s, exit = t + s;

    for (const V_Plane& cap : caps)
    {
        const float c = cap.m_Normal.Dot(v);
        const float e = cap.GetDistance(o);
        // The ray runs parallel to the caps, so it stays on one side of each; on or outside a cap
        // it never gets in.
        if (c == 0.0f)
        {
            if (e >= 0.0f)
                return false;
            continue;
        }
        const float tau = -e / c;
        // A cap the ray leaves through can only lower exit, and one it enters through can only
        // raise entry. A cap crossed outside the interval on the wrong side leaves nothing of it.
        if (c > 0.0f)
        {
            if (tau < entry)
                return false;
            if (entry < tau && tau < exit)
                exit = tau;
        }
        else
        {
            if (tau > exit)
                return false;
            if (entry < tau && tau < exit)
                entry = tau;
        }
    }
    if (entry < 0.0f && exit < 0.0f)
        return false;
    // With entry negative and exit not, the origin is inside and hit keeps its old value.
    if (entry >= 0.0f)
        hit = o + v * entry;
    return true;
}

namespace
{
// Whether a t² + b t + c ≥ 0 somewhere in [low, high]; high may be infinite.
bool QuadraticReachesZero(float a, float b, float c, float low, float high)
{
    auto q = [&](float t) { return (a * t + b) * t + c; };
    if (q(low) >= 0.0f || (std::isfinite(high) && q(high) >= 0.0f))
        return true;
    // An endless interval reaches any height when the leading term is positive. The infinite end
    // is never put into q, where it could yield NaN.
    if (!std::isfinite(high) && (a > 0.0f || (a == 0.0f && b > 0.0f)))
        return true;
    // Only a downward parabola can peak between the ends. For -t² + 4t - 3 on [0, 10] both ends
    // are negative, but the top at t = 2 has the value 1.
    if (a < 0.0f)
    {
        const float top = -b / (2.0f * a);
        return low < top && top < high && c - b * b / (4.0f * a) >= 0.0f;
    }
    return false;
}
} // namespace

// Measured from the apex towards the base, at depth y along the axis the cone holds the points within y·r/h of the
// axis: (1 + r²/h²) y² ≥ (distance from the apex)², 0 ≤ y ≤ h. Along the ray both sides are quadratic in t, and
// the depth slab limits t to one interval, where the second nappe of the double cone lies outside.
bool V_Intersection::RayIntersectsCone(const V_Ray& ray, const V_Cone& cone)
{
    const float r = cone.m_Radius, h = cone.m_Height;
    // Written as negated comparisons so that NaN is refused too, and r / h below has a positive
    // divisor.
    if (!(r > 0.0f) || !(h > 0.0f))
        return false;
    V_Vector base, apex, axis;
    cone.GetEnds(base, apex, axis);
    const V_Vector down = -axis;
    const V_Vector w = ray.m_Origin - apex;
    const V_Vector& v = ray.m_Direction;
    const float vd = v.Dot(down), wd = w.Dot(down);

    float low = 0.0f, high = std::numeric_limits<float>::infinity();
    if (vd == 0.0f)
    {
        if (wd < 0.0f || wd > h)
            return false;
    }
    else
    {
        // Parameters where the ray crosses the apex and base depths. With h = 2, wd = -1 and vd =
        // 1 they are 1 and 3; a negative vd swaps them. Starting low at 0 drops what lies behind
        // the origin.
        float t0 = -wd / vd, t1 = (h - wd) / vd;
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
        if (low > high)
            return false;
    }
    const float k = 1.0f + (r / h) * (r / h);
    // The coefficients of k * (wd + t * vd)² - |w + t * v|², which is at least 0 inside the double
    // cone.
    return QuadraticReachesZero(k * vd * vd - v.Dot(v), 2.0f * (k * vd * wd - v.Dot(w)), k * wd * wd - w.Dot(w), low,
                                high);
}

bool V_Intersection::SegmentIntersectsRect(const V_Rect& rect, float x0, float y0, float x1, float y1)
{
    float hitX, hitY;
    return SegmentIntersectsRect(rect, x0, y0, x1, y1, hitX, hitY);
}

// The slab test of a box of no depth. Unlike a ray, a segment ends: a crossing behind its start or beyond its end
// is a miss, and a segment of no length meets the rectangle when its point lies within it.
bool V_Intersection::SegmentIntersectsRect(const V_Rect& rect, float x0, float y0, float x1, float y1, float& hitX,
                                           float& hitY)
{
    const float left = std::min(rect.x0, rect.x1), right = std::max(rect.x0, rect.x1);
    const float bottom = std::min(rect.y0, rect.y1), top = std::max(rect.y0, rect.y1);
    const V_AABBox box(V_Vector((right - left) * 0.5f, (top - bottom) * 0.5f, 0.0f),
                       V_Vector((left + right) * 0.5f, (bottom + top) * 0.5f, 0.0f));
    const V_Vector start(x0, y0, 0.0f), end(x1, y1, 0.0f);
    // Preset to the start because the zero-length case below writes no hit of its own.
    V_Vector hit = start;
    if (start == end)
    {
        if (!box.ContainsPoint(start))
            return false;
    }
    else if (!box.IntersectSegment(start, end, hit))
        return false;
    hitX = hit.x;
    hitY = hit.y;
    return true;
}

bool V_Intersection::ClipSegmentToRange(V_Segment& segment, int axis, float low, float high)
{
    const float c0 = segment.m_Start.GetComponent(axis), c1 = segment.m_End.GetComponent(axis);
    const bool startIn = low <= c0 && c0 <= high, endIn = low <= c1 && c1 <= high;
    if (startIn && endIn)
        return true;
    if ((c0 < low && c1 < low) || (c0 > high && c1 > high))
        return false;
    // Called only when one end is past the bound and the other is not past it on the same side, so
    // c1 - c0 is not 0. From -2 to 6 with range 0 to 4, the cuts are at f = 0.25 and 0.75.
    auto moveTo = [&](float bound)
    {
        const float f = (bound - c0) / (c1 - c0);
        return segment.m_Start + (segment.m_End - segment.m_Start) * f;
    };
    // Both new ends are computed before either is stored, since moveTo reads the segment by
    // reference.
    const V_Vector start = c0 < low ? moveTo(low) : (c0 > high ? moveTo(high) : segment.m_Start);
    const V_Vector end = c1 < low ? moveTo(low) : (c1 > high ? moveTo(high) : segment.m_End);
    segment.m_Start = start;
    segment.m_End = end;
    return true;
}

bool V_Intersection::ClipSegmentToRangeX(V_Segment& segment, float low, float high)
{
    return ClipSegmentToRange(segment, 0, low, high);
}

bool V_Intersection::ClipSegmentToRangeY(V_Segment& segment, float low, float high)
{
    return ClipSegmentToRange(segment, 1, low, high);
}

bool V_Intersection::ClipSegmentToRangeZ(V_Segment& segment, float low, float high)
{
    return ClipSegmentToRange(segment, 2, low, high);
}

bool V_Intersection::SegmentIntersection2D(float px0, float py0, float px1, float py1, float qx0, float qy0, float qx1,
                                           float qy1, float& x, float& y, bool& parallel, float tolerance)
{
    const float den = (py1 - py0) * (qx0 - qx1) - (px1 - px0) * (qy0 - qy1);
    // Collinear overlapping segments and segments of zero length also end here, with x and y
    // unwritten.
    parallel = den == 0.0f;
    if (parallel)
        return false;
    // P0 + m (P1 − P0) = Q0 + n (Q1 − Q0), solved by Cramer's rule.
    const float rx = qx0 - px0, ry = qy0 - py0;
    const float m = (ry * (qx0 - qx1) - rx * (qy0 - qy1)) / den;
    const float n = ((py1 - py0) * rx - (px1 - px0) * ry) / den;
    const float t2 = tolerance * tolerance;
    auto nearEnd = [t2](float param, float ax, float ay, float bx, float by)
    {
        if (param >= 0.0f && param <= 1.0f)
            return true;
        // The overshoot is measured as a distance, not as a parameter: on a segment of length 10,
        // param 1.02 lies 0.2 beyond the end and passes a tolerance of 0.25.
        const float cx = ax + (bx - ax) * param, cy = ay + (by - ay) * param;
        const float ex = param < 0.0f ? ax : bx, ey = param < 0.0f ? ay : by;
        return (cx - ex) * (cx - ex) + (cy - ey) * (cy - ey) <= t2;
    };
    if (!nearEnd(m, px0, py0, px1, py1) || !nearEnd(n, qx0, qy0, qx1, qy1))
        return false;
    // The reported point is held to P0–P1, so an accepted overshoot at m = 1.02 returns P1 itself.
    const float clamped = V_Clamp01(m);
    x = px0 + (px1 - px0) * clamped;
    y = py0 + (py1 - py0) * clamped;
    return true;
}

bool V_Intersection::SegmentIntersection2D(float px0, float py0, float px1, float py1, float qx0, float qy0, float qx1,
                                           float qy1, V_Vector& point, bool& parallel, float tolerance)
{
    float x, y;
    if (!SegmentIntersection2D(px0, py0, px1, py1, qx0, qy0, qx1, qy1, x, y, parallel, tolerance))
        return false;
    point.Set(x, y, 0.0f);
    return true;
}
