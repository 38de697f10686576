/*
 * Builds, merges and queries boxes kept as a centre and half sizes. Point, box and plane queries
 * first turn the box into two opposite corners with GetMinMax, while sphere queries measure from
 * the centre. Ray, segment and surface-point queries end in RayHit and differ in the direction
 * they pass and in how they treat the distance it returns. The triangle query is handed to an
 * unrotated V_BBox.
 */
#include "V_Standard/geometry/V_AABBox.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

V_AABBox::V_AABBox(const V_Vector& halfDims, const V_Vector& centre)
{
    SetHalfDims(halfDims);
    m_Centre = centre;
}

void V_AABBox::Clear()
{
    m_HalfDims.Set(0.0f, 0.0f, 0.0f);
    m_Centre.Set(0.0f, 0.0f, 0.0f);
}

void V_AABBox::Set(const V_Vector& halfDims, const V_Vector& centre)
{
    SetHalfDims(halfDims);
    m_Centre = centre;
}

void V_AABBox::SetHalfDims(const V_Vector& halfDims)
{
    // A negative half size would put GetMinMax's min above its max, and the containment tests
    // built on it would then fail for points at the centre.
    V_ASSERT((halfDims.x >= 0.0f) && (halfDims.y >= 0.0f) && (halfDims.z >= 0.0f));
    m_HalfDims = halfDims;
}

void V_AABBox::SetHalfDimsFromExtents(float x0, float x1, float y0, float y1, float z0, float z1)
{
    // The ends may come in either order: x0 = 5, x1 = 1 gives -2, stored as 2. The centre is left
    // alone, so the caller places the box separately.
    m_HalfDims.Set(std::fabs((x1 - x0) * 0.5f), std::fabs((y1 - y0) * 0.5f), std::fabs((z1 - z0) * 0.5f));
    V_ASSERT((m_HalfDims.x >= 0.0f) && (m_HalfDims.y >= 0.0f) && (m_HalfDims.z >= 0.0f));
}

void V_AABBox::GetMinMax(V_Vector& min, V_Vector& max) const
{
    min = m_Centre - m_HalfDims;
    max = m_Centre + m_HalfDims;
}

void V_AABBox::Merge(const V_AABBox& other)
{
    V_Vector min1, max1, min2, max2, min, max;
    GetMinMax(min1, max1);
    other.GetMinMax(min2, max2);
    V_Vector::Min(min1, min2, min);
    V_Vector::Max(max1, max2, max);
    // The result also covers the gap between the boxes: x ranges 0..2 and 5..6 give half 3 and
    // centre 3. A cleared box is no neutral start, since it counts as a point at the origin and
    // pulls that in.
    const V_Vector half = (max - min) * 0.5f;
    m_Centre.Set(min.x + half.x, min.y + half.y, min.z + half.z);
    m_HalfDims.Set(half.x, half.y, half.z);
}

void V_AABBox::Expand(const V_Vector& amount)
{
    m_HalfDims += amount;
    // A negative amount shrinks the box about its centre, and an axis stops at zero: half size 1
    // with amount -3 ends at 0, not -2.
    m_HalfDims.Set(m_HalfDims.x <= 0.0f ? 0.0f : m_HalfDims.x, m_HalfDims.y <= 0.0f ? 0.0f : m_HalfDims.y,
                   m_HalfDims.z <= 0.0f ? 0.0f : m_HalfDims.z);
}

void V_AABBox::Scale(const V_Vector& s)
{
    // Scaling is about the world origin, so the box moves as well: centre 4, half 1, factor 2
    // gives centre 8, half 2.
    m_HalfDims.MultiplyComponents(s);
    m_Centre.MultiplyComponents(s);
}

bool V_AABBox::ContainsPoint(const V_Vector& p) const
{
    V_Vector min, max;
    GetMinMax(min, max);
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

bool V_AABBox::Contains(const V_AABBox& other) const
{
    V_Vector min, max, omin, omax;
    GetMinMax(min, max);
    other.GetMinMax(omin, omax);
    return min.x <= omin.x && min.y <= omin.y && min.z <= omin.z && max.x >= omax.x && max.y >= omax.y &&
           max.z >= omax.z;
}

bool V_AABBox::Intersects(const V_AABBox& other) const
{
    V_Vector min, max, omin, omax;
    GetMinMax(min, max);
    other.GetMinMax(omin, omax);
    return min.x <= omax.x && max.x >= omin.x && min.y <= omax.y && max.y >= omin.y && min.z <= omax.z &&
           max.z >= omin.z;
}

bool V_AABBox::IntersectsSphere(const V_Vector& centre, float radius) const
{
    float depth;
    return IntersectsSphere(centre, radius, depth);
}

float V_AABBox::SquaredDistanceOutside(const V_Vector& offset, const V_Vector& halfDims)
{
    float s = 0.0f;
    // An axis on which the point lies between the faces adds nothing. Offset (5, 0, -3) against
    // half sizes of 2 gives 9 + 0 + 1 = 10.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = offset.GetComponent(axis), h = halfDims.GetComponent(axis);
        if (c < -h)
            s += (c + h) * (c + h);
        else if (c > h)
            s += (c - h) * (c - h);
    }
    return s;
}

bool V_AABBox::IntersectsSphere(const V_Vector& centre, float radius, float& depth) const
{
    const float s = SquaredDistanceOutside(centre - m_Centre, m_HalfDims);
    // Comparing squares saves a root, so depth is in squared units too: radius 3 and s = 4 give 5,
    // not 1.
    const bool touches = s <= radius * radius;
    depth = touches ? radius * radius - s : 0.0f;
    return touches;
}

int32_t V_AABBox::ClassifyPlane(const V_Plane& plane) const
{
    V_Vector min, max;
    GetMinMax(min, max);
    const V_Vector& n = plane.m_Normal;
    // The signs of the normal pick the two corners lying least and most far along it, so two
    // distances settle the answer for all eight. On a zero component either choice serves.
    const V_Vector nearest(n.x > 0.0f ? min.x : max.x, n.y > 0.0f ? min.y : max.y, n.z > 0.0f ? min.z : max.z);
    const V_Vector farthest(n.x > 0.0f ? max.x : min.x, n.y > 0.0f ? max.y : min.y, n.z > 0.0f ? max.z : min.z);
    if (plane.GetDistance(nearest) > 0.0f)
        return 1;
    // A box touching the plane from the front fails both tests and returns 0, while one touching
    // from behind returns -1.
    if (plane.GetDistance(farthest) <= 0.0f)
        return -1;
    return 0;
}

// Outside the box, only the face on the origin's side of an axis can be the entry. The distance is
// in multiples of direction and may be negative, so a caller that wants only what lies ahead must
// check it.
bool V_AABBox::RayHit(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, float& distance) const
{
    V_Vector min, max;
    GetMinMax(min, max);
    float t[3] = {0.0f, 0.0f, 0.0f};
    bool candidate[3] = {false, false, false};
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float o = origin.GetComponent(axis), v = direction.GetComponent(axis);
        const float lo = min.GetComponent(axis), hi = max.GetComponent(axis);
        if (o < lo || o > hi)
        {
            inside = false;
            // A direction without a component here never reaches the face; the candidate stays invalid.
            if (v != 0.0f)
            {
                t[axis] = ((o < lo ? lo : hi) - o) / v;
                candidate[axis] = true;
            }
        }
    }
    if (inside)
    {
        hit = origin;
        distance = 0.0f;
        return true;
    }
    bool found = false;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!candidate[axis])
            continue;
        const V_Vector p = origin + direction * t[axis];
        // The margin absorbs rounding in p, which may land just beside the face it was aimed at.
        const bool valid = min.x - 0.005f <= p.x && p.x <= max.x + 0.005f && min.y - 0.005f <= p.y &&
                           p.y <= max.y + 0.005f && min.z - 0.005f <= p.z && p.z <= max.z + 0.005f;
        if (valid && (!found || t[axis] < distance))
        {
            found = true;
            distance = t[axis];
            hit = p;
        }
    }
    return found;
}

bool V_AABBox::IntersectRay(const V_Vector& origin, const V_Vector& direction) const
{
    V_Vector hit;
    return IntersectRay(origin, direction, hit);
}

bool V_AABBox::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit) const
{
    float distance;
    // The distance is dropped, so a box behind the origin counts as well: from x = 5 along +x, the
    // range -1..1 is hit at -4.
    return RayHit(origin, direction, hit, distance);
}

bool V_AABBox::IntersectSegment(const V_Vector& start, const V_Vector& end) const
{
    V_Vector hit;
    return IntersectSegment(start, end, hit);
}

bool V_AABBox::IntersectSegment(const V_Vector& start, const V_Vector& end, V_Vector& hit) const
{
    if (start == end)
        return false;
    // Along the whole segment rather than a unit direction, so that t is a fraction of it and a segment ending
    // exactly on a face reaches it without rounding. The slab test also finds faces behind the origin; a segment
    // only reaches what lies ahead of its start.
    float t;
    return RayHit(start, end - start, hit, t) && t >= 0.0f && t <= 1.0f;
}

bool V_AABBox::GetSurfacePoint(const V_Vector& point, V_Vector& hit) const
{
    V_Vector direction = m_Centre - point;
    // From the centre itself there is no direction to normalize, so an arbitrary axis stands in. A
    // point inside the box comes back unchanged, because RayHit answers with its origin.
    if (direction.IsZero())
        direction = V_VECTOR_Y_AXIS;
    direction.Normalize();
    float distance;
    return RayHit(point, direction, hit, distance);
}

bool V_AABBox::IntersectTriangle(const V_Vector& a, const V_Vector& b, const V_Vector& c) const
{
    V_BBox box;
    box.SetFromAABBox(*this);
    return box.IntersectsTriangle(a, b, c);
}

bool V_AABBox::WriteToFile(V_File& file) const
{
    return V_WriteVector(file, m_HalfDims) && V_WriteVector(file, m_Centre);
}

bool V_AABBox::ReadFromFile(V_File& file)
{
    // The order must match WriteToFile. If the second read fails, the half sizes already read stay
    // in place.
    return V_ReadVector(file, m_HalfDims) && V_ReadVector(file, m_Centre);
}
