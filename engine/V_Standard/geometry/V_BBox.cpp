/*
 * Queries and moves boxes that have a rotation besides centre and half sizes. Point, sphere and
 * ray tests bring their input into box space, where the box is axis-aligned around the origin and
 * a coordinate is compared with plus or minus the half size. Box and triangle tests stay in world
 * orientation and search for a separating axis among the directions from GetAxes. Segment tests
 * run the ray test first, then check that the hit lies within the segment, and fall back to
 * testing both ends. The 2D variants work on the x/y footprint.
 */
#include "V_Standard/geometry/V_BBox.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float FLOAT_MAX = 3.4028235e38f;

// Is p within the segment's axis-aligned extent widened by 0.0001 (on the first `axes` axes)?
bool WithinExtent(const V_Vector& p, const V_Vector& a, const V_Vector& b, int axes)
{
    for (int axis = 0; axis < axes; ++axis)
    {
        // This suffices as an on-segment test only because callers pass a point already on the
        // segment's line. The widening keeps a segment of constant x, y or z from losing its hit
        // to rounding.
        const float lo = std::min(a.GetComponent(axis), b.GetComponent(axis)) - 0.0001f;
        const float hi = std::max(a.GetComponent(axis), b.GetComponent(axis)) + 0.0001f;
        if (p.GetComponent(axis) < lo || p.GetComponent(axis) > hi)
            return false;
    }
    return true;
}

// Separating-axis test of two footprints or boxes given by centres, axes and half sizes.
bool Separated(const V_Vector& axis, const V_Vector& t, const V_Vector a[3], const float ha[3], const V_Vector b[3],
               const float hb[3], int count)
{
    // Projects both shapes on the axis and compares the summed radii with the distance of the
    // centres: radii 1 and 1 at distance 2.5 are separated, at distance 2 they touch and are not.
    // The axis need not be unit length, since both sides grow with it. A zero axis gives 0 < 0 and
    // so separates nothing.
    float ra = 0.0f, rb = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        ra += ha[i] * std::fabs(a[i].Dot(axis));
        rb += hb[i] * std::fabs(b[i].Dot(axis));
    }
    return ra + rb < std::fabs(t.Dot(axis));
}
// One axis of the slab test: narrows [nearT, farT] to where the ray is between lo and hi; false when it never is.
bool ClipSlab(float o, float d, float lo, float hi, float& nearT, float& farT)
{
    // A ray parallel to the slab would divide by zero. It is between the faces along its whole
    // length or nowhere, so the interval stays as it was.
    if (d == 0.0f)
        return lo <= o && o <= hi;
    // From o = -5 with d = 2, the slab -1..1 is entered at 2 and left at 3. A negative d yields
    // them the other way round, hence the swap.
    float t1 = (lo - o) / d, t2 = (hi - o) / d;
    if (t1 > t2)
        std::swap(t1, t2);
    // The interval carries over from axis to axis, so it ends as the stretch inside every slab
    // tested, and is empty once near passes far.
    nearT = std::max(nearT, t1);
    farT = std::min(farT, t2);
    return nearT <= farT;
}
} // namespace

void V_BBox::Reset()
{
    m_HalfDims.Set(0.0f, 0.0f, 0.0f);
    m_Centre.Set(0.0f, 0.0f, 0.0f);
    m_Rotation.SetIdentity();
}

void V_BBox::SetFromAABBox(const V_AABBox& box)
{
    m_HalfDims = box.m_HalfDims;
    m_Centre = box.m_Centre;
    m_Rotation.SetIdentity();
}

void V_BBox::SetHalfDims(const V_Vector& halfDims)
{
    V_ASSERT((halfDims.x >= 0.0f) && (halfDims.y >= 0.0f) && (halfDims.z >= 0.0f));
    m_HalfDims = halfDims;
}

void V_BBox::Set(const V_Vector& centre, const V_Vector& halfDims)
{
    m_Centre = centre;
    SetHalfDims(halfDims);
}

void V_BBox::SetHalfDimsFromExtents(float x0, float x1, float y0, float y1, float z0, float z1)
{
    m_HalfDims.Set(std::fabs(x1 - x0) * 0.5f, std::fabs(y1 - y0) * 0.5f, std::fabs(z1 - z0) * 0.5f);
    V_ASSERT((m_HalfDims.x >= 0.0f) && (m_HalfDims.y >= 0.0f) && (m_HalfDims.z >= 0.0f));
}

void V_BBox::GetMinMax(V_Vector& min, V_Vector& max) const
{
    // The rotation is ignored: these are the corners of the box before it is turned, not its
    // bounds in the world.
    min = m_Centre - m_HalfDims;
    max = m_Centre + m_HalfDims;
}

void V_BBox::GetAxes(V_Vector& x, V_Vector& y, V_Vector& z) const
{
    x = V_VECTOR_X_AXIS;
    y = V_VECTOR_Y_AXIS;
    z = V_VECTOR_Z_AXIS;
    m_Rotation.RotateVector(x);
    m_Rotation.RotateVector(y);
    m_Rotation.RotateVector(z);
}

V_Vector V_BBox::ToBoxSpace(const V_Vector& p, bool allowSSE) const
{
    // The matrix leads from box space to the world, so its inverse is needed. The cheap
    // orthonormal inverse holds only while the rotation is a unit quaternion.
    V_Matrix inverse(m_Centre, m_Rotation);
    inverse.InvertOrthonormal();
    // The fourth component is 1 so that the translation takes part in the SSE transform.
    V_Vector local(p.x, p.y, p.z, 1.0f);
    if (allowSSE && V_Vector::IsSSEEnabled())
        V_VectorSSE::Transform(local, inverse);
    else
        local.TransformCoord(inverse);
    return local;
}

V_Vector V_BBox::ToWorld(const V_Vector& p) const
{
    return p * V_Matrix(m_Centre, m_Rotation);
}

void V_BBox::GetCorners(V_Vector corners[8]) const
{
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the signs, 4 for x, 2 for y and 1 for z: corner 5 is (+x, -y, +z).
        const V_Vector local((i & 4) ? m_HalfDims.x : -m_HalfDims.x, (i & 2) ? m_HalfDims.y : -m_HalfDims.y,
                             (i & 1) ? m_HalfDims.z : -m_HalfDims.z);
        corners[i] = ToWorld(local);
    }
}

void V_BBox::GetFootprintCorners(V_Vector corners[4], float margin) const
{
    // The factor is the square root of two, so a margin of 1 pushes the sides out by 1.414 and the
    // corners 2 along the diagonal.
    const float b = margin * 1.4142135f;
    const float x = m_HalfDims.x + b, y = m_HalfDims.y + b;
    // The corners go row by row, not around the outline: joining them in index order would cross
    // the rectangle. GetFootprintCornersUnrotated keeps the same order.
    corners[0] = ToWorld(V_Vector(-x, -y, 0.0f));
    corners[1] = ToWorld(V_Vector(x, -y, 0.0f));
    corners[2] = ToWorld(V_Vector(-x, y, 0.0f));
    corners[3] = ToWorld(V_Vector(x, y, 0.0f));
}

void V_BBox::GetFootprintCornersUnrotated(V_Vector corners[4], float margin) const
{
    const float b = margin * 1.4142135f;
    const float x = m_HalfDims.x + b, y = m_HalfDims.y + b;
    corners[0] = m_Centre + V_Vector(-x, -y, 0.0f);
    corners[1] = m_Centre + V_Vector(x, -y, 0.0f);
    corners[2] = m_Centre + V_Vector(-x, y, 0.0f);
    corners[3] = m_Centre + V_Vector(x, y, 0.0f);
}

void V_BBox::GetFootprintBounds(float& minX, float& minY, float& maxX, float& maxY) const
{
    V_Vector corners[4];
    GetFootprintCorners(corners, 0.0f);
    // Starting from a real corner rather than zero keeps the bounds right for a box that lies
    // wholly at negative or positive coordinates.
    minX = maxX = corners[0].x;
    minY = maxY = corners[0].y;
    for (const V_Vector& c : corners)
    {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
}

void V_BBox::Scale(const V_Vector& s)
{
    // The factors act on the half sizes along the box's own axes but on the centre along the
    // world's, and the rotation stays as it is.
    m_HalfDims.MultiplyComponents(s);
    m_Centre.MultiplyComponents(s);
}

void V_BBox::Transform(const V_Matrix& m)
{
    // Both paths move the centre and turn the rotation. The half sizes stay, so a scale in the
    // matrix does not resize the box.
    if (V_Vector::IsSSEEnabled())
    {
        V_Vector c(m_Centre.x, m_Centre.y, m_Centre.z, 1.0f);
        V_VectorSSE::Transform(c, m);
        m_Centre.Set(c.x, c.y, c.z);
        V_Quat::RotateByMatrix(m, m_Rotation);
        return;
    }
    TransformPlain(m);
}

void V_BBox::TransformPlain(const V_Matrix& m)
{
    m_Centre.TransformCoord(m);
    V_Quat::RotateByMatrix(m, m_Rotation);
}

bool V_BBox::ContainsPoint(const V_Vector& p, bool allowSSE) const
{
    const V_Vector l = ToBoxSpace(p, allowSSE);
    return std::fabs(l.x) <= m_HalfDims.x && std::fabs(l.y) <= m_HalfDims.y && std::fabs(l.z) <= m_HalfDims.z;
}

bool V_BBox::ContainsPoint(const V_Vector& p, V_Vector& nearest, bool allowSSE) const
{
    const V_Vector l = ToBoxSpace(p, allowSSE);
    // Written as a negated "inside" so that a NaN coordinate counts as outside. In that case
    // nearest is not written.
    if (!(std::fabs(l.x) <= m_HalfDims.x && std::fabs(l.y) <= m_HalfDims.y && std::fabs(l.z) <= m_HalfDims.z))
        return false;
    V_Vector out = l;
    float e = FLOAT_MAX;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float c = l.GetComponent(axis), h = m_HalfDims.GetComponent(axis);
        // Measures to the face on the point's side of the centre. With half sizes (2, 1, 3), local
        // (1.5, 0.2, 0) is 0.5, 0.8 and 3 away, so x wins and the result is (2, 0.2, 0). On a tie
        // the earlier axis stays.
        const float distance = c > 0.0f ? h - c : h + c;
        if (axis == 0 || distance < e)
        {
            e = distance;
            out = l;
            const float face = c > 0.0f ? h : -h;
            out.Set(axis == 0 ? face : l.x, axis == 1 ? face : l.y, axis == 2 ? face : l.z);
        }
    }
    nearest = ToWorld(out);
    return true;
}

bool V_BBox::ContainsPoint2D(float x, float y, float tolerance, bool /*allowSSE*/) const
{
    // With both sizes zero the edges have no length, the cross products below are zero, and any
    // point would pass as inside.
    if (m_HalfDims.x <= 0.0f && m_HalfDims.y <= 0.0f)
        return false;
    const float hx = m_HalfDims.x, hy = m_HalfDims.y;
    // Here the corners do go around the outline, so that the inside lies to the left of the edges
    // and gives a cross product of zero or more.
    const V_Vector q[4] = {ToWorld(V_Vector(-hx, -hy, 0.0f)), ToWorld(V_Vector(hx, -hy, 0.0f)),
                           ToWorld(V_Vector(hx, hy, 0.0f)), ToWorld(V_Vector(-hx, hy, 0.0f))};
    for (int i = 0; i < 4; ++i)
    {
        const V_Vector& a = q[i];
        const V_Vector& b = q[(i + 1) % 4];
        // This is the distance from the edge times the edge's length, so the tolerance is not a
        // plain distance: 0.002 on an edge of length 4 lets a point lie 0.0005 outside.
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cross < -tolerance)
            return false;
    }
    return true;
}

bool V_BBox::IntersectsSphere(const V_Vector& centre, float radius, bool allowSSE) const
{
    float depth;
    return IntersectsSphere(centre, radius, depth, allowSSE);
}

bool V_BBox::IntersectsSphere(const V_Vector& centre, float radius, float& depth, bool allowSSE) const
{
    // Moving into box space keeps distances, and a box-space position already is the offset from
    // the centre that SquaredDistanceOutside expects.
    const float d = V_AABBox::SquaredDistanceOutside(ToBoxSpace(centre, allowSSE), m_HalfDims);
    const bool touches = d <= radius * radius;
    depth = touches ? radius * radius - d : 0.0f;
    return touches;
}

bool V_BBox::RayInBoxSpace(const V_Vector& o, const V_Vector& d, int axes, float& t) const
{
    // Starts with the whole line in both directions. With axes = 2 the z slab is skipped, as if
    // the box had no top or bottom.
    float tNear = -FLOAT_MAX, tFar = FLOAT_MAX;
    bool inside = true;
    for (int axis = 0; axis < axes; ++axis)
    {
        const float h = m_HalfDims.GetComponent(axis), oc = o.GetComponent(axis);
        inside = inside && -h <= oc && oc <= h;
        if (!ClipSlab(oc, d.GetComponent(axis), -h, h, tNear, tFar))
            return false;
    }
    // From outside the hit is the entry, from inside the exit: with half size 1 along +x, starting
    // at -5 gives 4 and starting at 0 gives 1. V_AABBox differs here, returning the origin itself
    // for a start inside.
    t = inside ? tFar : tNear;
    return !(t < 0.0f && tFar < 0.0f);
}

bool V_BBox::IntersectsRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, bool /*allowSSE*/) const
{
    // For a unit quaternion the conjugate is the reverse rotation. The origin is also shifted by
    // the centre, but a direction has no position and is only turned.
    const V_Quat inverse = m_Rotation.Conjugate();
    V_Vector o = origin - m_Centre, d = direction;
    inverse.RotateVector(o);
    inverse.RotateVector(d);
    float t;
    if (!RayInBoxSpace(o, d, 3, t))
        return false;
    // Rotation keeps lengths, so t holds in world space too and the hit needs no transform back.
    hit = origin + direction * t;
    return true;
}

bool V_BBox::IntersectsRay(const V_Vector& origin, const V_Vector& direction, bool allowSSE) const
{
    V_Vector hit;
    return IntersectsRay(origin, direction, hit, allowSSE);
}

bool V_BBox::GetSurfacePointToward(const V_Vector& point, V_Vector& hit) const
{
    V_Vector direction = m_Centre - point;
    // At the centre there is no direction to take, so one axis is picked. A point elsewhere inside
    // is sent through the centre to the far side: local x = 0.5 with half size 2 hits at -2.
    if (direction.IsZero())
        direction = V_VECTOR_Y_AXIS;
    direction.Normalize();
    return IntersectsRay(point, direction, hit);
}

bool V_BBox::IntersectsSegment(const V_Vector& start, const V_Vector& end, V_Vector& hit, bool allowSSE) const
{
    V_Vector direction = end - start;
    direction.Normalize();
    if (IntersectsRay(start, direction, hit, allowSSE) && WithinExtent(hit, start, end, 3))
        return true;
    // A segment wholly inside meets no face: with half size 5, going from -1 to 1 the ray leaves
    // at 5, past the end. It still counts as an intersection, and hit then holds that exit point
    // beyond the segment.
    return ContainsPoint(start, allowSSE) && ContainsPoint(end, allowSSE);
}

bool V_BBox::IntersectsSegment(const V_Vector& start, const V_Vector& end, bool allowSSE) const
{
    V_Vector hit;
    return IntersectsSegment(start, end, hit, allowSSE);
}

bool V_BBox::IntersectsRay2D(float ox, float oy, float dx, float dy, float& hitX, float& hitY) const
{
    const V_Quat inverse = m_Rotation.Conjugate();
    V_Vector o(ox - m_Centre.x, oy - m_Centre.y, 0.0f), d(dx, dy, 0.0f);
    inverse.RotateVector(o);
    inverse.RotateVector(d);
    float t;
    if (!RayInBoxSpace(o, d, 2, t))
        return false;
    hitX = ox + dx * t;
    hitY = oy + dy * t;
    return true;
}

bool V_BBox::IntersectsSegment2D(float x0, float y0, float x1, float y1, float& hitX, float& hitY) const
{
    float dx = x1 - x0, dy = y1 - y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Guards the divisions below. This path answers for the single point and leaves hitX and hitY
    // unwritten.
    if (length == 0.0f)
        return ContainsPoint2D(x0, y0, 0.002f);
    dx /= length;
    dy /= length;
    if (!IntersectsRay2D(x0, y0, dx, dy, hitX, hitY))
        return false;
    if (WithinExtent(V_Vector(hitX, hitY, 0.0f), V_Vector(x0, y0, 0.0f), V_Vector(x1, y1, 0.0f), 2))
        return true;
    return ContainsPoint2D(x0, y0, 0.002f) && ContainsPoint2D(x1, y1, 0.002f);
}

bool V_BBox::IntersectsBBox(const V_BBox& other) const
{
    V_Vector a[3], b[3];
    GetAxes(a[0], a[1], a[2]);
    other.GetAxes(b[0], b[1], b[2]);
    const float ha[3] = {m_HalfDims.x, m_HalfDims.y, m_HalfDims.z};
    const float hb[3] = {other.m_HalfDims.x, other.m_HalfDims.y, other.m_HalfDims.z};
    const V_Vector t = other.m_Centre - m_Centre;
    // Two boxes are apart exactly when one of 15 axes separates them: three face directions of
    // either box, then the nine cross products of their edges. The cheaper face axes go first,
    // since one success ends the search.
    for (int i = 0; i < 3; ++i)
    {
        if (Separated(a[i], t, a, ha, b, hb, 3) || Separated(b[i], t, a, ha, b, hb, 3))
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            // Parallel edges give a zero axis, which Separated does not take for a gap, so aligned
            // boxes need no special case.
            if (Separated(V_Cross(a[i], b[j]), t, a, ha, b, hb, 3))
                return false;
        }
    }
    return true;
}

bool V_BBox::IntersectsBBox(const V_AABBox& other) const
{
    V_BBox box;
    box.SetFromAABBox(other);
    return IntersectsBBox(box);
}

bool V_BBox::IntersectsBBox2D(const V_BBox& other, bool /*allowSSE*/) const
{
    V_Vector a[3], b[3];
    GetAxes(a[0], a[1], a[2]);
    other.GetAxes(b[0], b[1], b[2]);
    // Dropping z from the axes and the centre offset lays both boxes flat. In the plane the sides
    // of the two rectangles are the only candidates, so four axes are enough and no cross products
    // are needed.
    for (V_Vector* axes : {a, b})
    {
        for (int i = 0; i < 3; ++i)
            axes[i].z = 0.0f;
    }
    const float ha[3] = {m_HalfDims.x, m_HalfDims.y, 0.0f};
    const float hb[3] = {other.m_HalfDims.x, other.m_HalfDims.y, 0.0f};
    V_Vector t = other.m_Centre - m_Centre;
    t.z = 0.0f;
    for (int i = 0; i < 2; ++i)
    {
        if (Separated(a[i], t, a, ha, b, hb, 2) || Separated(b[i], t, a, ha, b, hb, 2))
            return false;
    }
    return true;
}

bool V_BBox::IntersectsBBox2D(const V_AABBox& other, bool allowSSE) const
{
    V_BBox box;
    box.SetFromAABBox(other);
    return IntersectsBBox2D(box, allowSSE);
}

bool V_BBox::OverlapsAxisAligned(const V_BBox& other) const
{
    // Both rotations are ignored. Half sizes 1 and 2 on an axis overlap up to a centre distance of
    // 3, touching included.
    const V_Vector d = other.m_Centre - m_Centre;
    const V_Vector h = m_HalfDims + other.m_HalfDims;
    return std::fabs(d.x) <= h.x && std::fabs(d.y) <= h.y && std::fabs(d.z) <= h.z;
}

bool V_BBox::OverlapsAxisAligned(const V_AABBox& other) const
{
    V_BBox box;
    box.SetFromAABBox(other);
    return OverlapsAxisAligned(box);
}

bool V_BBox::IntersectsTriangle(const V_Vector& p0, const V_Vector& p1, const V_Vector& p2) const
{
    V_Vector a[3];
    GetAxes(a[0], a[1], a[2]);
    const float h[3] = {m_HalfDims.x, m_HalfDims.y, m_HalfDims.z};
    // Relative to the centre, the box projects to -r..r on whatever axis is tried, so the triangle
    // misses it when its three projections lie beyond the same end.
    const V_Vector v[3] = {p0 - m_Centre, p1 - m_Centre, p2 - m_Centre};
    auto disjoint = [&](const V_Vector& axis)
    {
        const float d0 = v[0].Dot(axis), d1 = v[1].Dot(axis), d2 = v[2].Dot(axis);
        const float r =
            h[0] * std::fabs(axis.Dot(a[0])) + h[1] * std::fabs(axis.Dot(a[1])) + h[2] * std::fabs(axis.Dot(a[2]));
        return std::min({d0, d1, d2}) > r || std::max({d0, d1, d2}) < -r;
    };
    // The triangle's own plane is tried first, then the three box axes, then the nine products of
    // triangle edges and box axes. Without the last group, a triangle passing close by a box edge
    // could be reported as touching.
    V_Vector normal = V_Cross(p0 - p2, p1 - p2);
    normal.Normalize();
    if (disjoint(normal))
        return false;
    for (const V_Vector& axis : a)
    {
        if (disjoint(axis))
            return false;
    }
    const V_Vector edges[3] = {p1 - p0, p2 - p1, p0 - p2};
    for (const V_Vector& edge : edges)
    {
        for (const V_Vector& axis : a)
        {
            if (disjoint(V_Cross(edge, axis)))
                return false;
        }
    }
    return true;
}

bool V_BBox::WriteToFile(V_File& file) const
{
    return V_WriteVector(file, m_HalfDims) && V_WriteVector(file, m_Centre) && V_WriteQuat(file, m_Rotation);
}

bool V_BBox::ReadFromFile(V_File& file)
{
    // Half sizes, centre, rotation, in the order WriteToFile puts them. A failed read ends the
    // chain and keeps the fields read before it.
    return V_ReadVector(file, m_HalfDims) && V_ReadVector(file, m_Centre) && V_ReadQuat(file, m_Rotation);
}

bool V_RayIntersectsMinMaxBox(const V_Vector& origin, const V_Vector& direction, const V_Vector& min,
                              const V_Vector& max, float& nearDistance, float& farDistance)
{
    // These limits also cap the reach: with a unit direction, a box that begins 100000 away gives
    // a near value above the far one and is reported as missed.
    nearDistance = -99999.0f;
    farDistance = 99999.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!ClipSlab(origin.GetComponent(axis), direction.GetComponent(axis), min.GetComponent(axis),
                      max.GetComponent(axis), nearDistance, farDistance))
            return false;
    }
    // Only a box wholly behind the origin is refused here. From inside, nearDistance is negative:
    // the centre of a box of half size 1 gives -1 and 1 along an axis.
    return nearDistance >= 0.0f || farDistance >= 0.0f;
}
