/*
 * Builds a view volume from a camera matrix and tests points, spheres and boxes against it. Both
 * builders describe a window in normalised coordinates and hand it to BuildFromWindow, which fills
 * the rays, planes, corners, eye and distances; the builder then stores the half sizes and the
 * basis. Point and sphere tests read only the planes, while the oriented box test reads the eye,
 * basis, half sizes and distances. Both sets of data must therefore describe the same volume, and
 * a builder has to run before the tests.
 */
#include "V_Standard/geometry/V_Frustum.h"

#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>
#include <utility>

namespace
{
// Swapping the arguments flips the result, so the order used by a caller decides which way a plane
// faces.
V_Vector UnitCross(const V_Vector& a, const V_Vector& b)
{
    V_Vector c;
    c.Cross(a, b);
    c.Normalize();
    return c;
}
} // namespace

// The window is the full -1 to 1 square, so its centre ray is the camera's own forward axis and
// the basis can be read straight from the view matrix.
void V_Frustum::Build(const V_Matrix& view, const V_Vector& eye, float nearDistance, float farDistance, float halfWidth,
                      float halfHeight)
{
    const float x[5] = {-1.0f, -1.0f, 1.0f, 1.0f, 0.0f};
    const float y[5] = {-1.0f, 1.0f, 1.0f, -1.0f, 0.0f};
    BuildFromWindow(view, x, y, eye, nearDistance, farDistance, halfWidth, halfHeight);
    m_HalfWidth = halfWidth;
    m_HalfHeight = halfHeight;
    m_Right.Set(view.m[0], view.m[4], view.m[8]);
    m_Up.Set(view.m[1], view.m[5], view.m[9]);
    m_Forward.Set(-view.m[2], -view.m[6], -view.m[10]);
}

void V_Frustum::BuildFromRect(const V_Matrix& view, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              uint32_t screenWidth, uint32_t screenHeight, const V_Vector& eye, float nearDistance,
                              float farDistance, float halfWidth, float halfHeight)
{
    V_ASSERT(screenWidth);
    V_ASSERT(screenHeight);
    // The edges are divided by these sizes; on zero the frustum keeps its previous contents.
    if (screenWidth == 0 || screenHeight == 0)
        return;
    const float width = static_cast<float>(screenWidth), height = static_cast<float>(screenHeight);
    // Pixels map to 0..2 here and the later -1 centres them: on an 800 wide screen, left 0 and
    // right 400 give 0 and 1, so the window runs from -1 to 0.
    float x0 = 2.0f * static_cast<float>(left) / width, x1 = 2.0f * static_cast<float>(right) / width;
    float y0 = 2.0f * static_cast<float>(top) / height, y1 = 2.0f * static_cast<float>(bottom) / height;
    // Without a minimum size two corner rays could coincide, and the cross product for the plane
    // through them would have no direction. On an 800 wide screen 0.01 is 4 pixels.
    if (std::fabs(x0 - x1) < 0.01f)
        x1 = x0 + 0.01f;
    if (std::fabs(y0 - y1) < 0.01f)
        y1 = y0 + 0.01f;
    // Corner order fixes the plane normals, so a rectangle dragged backwards is put in order
    // first.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    // Screen y grows downwards.
    const float x[5] = {x0 - 1.0f, x0 - 1.0f, x1 - 1.0f, x1 - 1.0f, (x0 + x1) * 0.5f - 1.0f};
    const float y[5] = {1.0f - y1, 1.0f - y0, 1.0f - y0, 1.0f - y1, 1.0f - (y0 + y1) * 0.5f};
    BuildFromWindow(view, x, y, eye, nearDistance, farDistance, halfWidth, halfHeight);
    // The half size shrinks with the share of the screen covered: halfWidth 2 with 400 of 800
    // pixels gives 1.
    m_HalfWidth = halfWidth * static_cast<float>(right - left) / width;
    m_HalfHeight = halfHeight * static_cast<float>(bottom - top) / height;
    const V_Vector up(view.m[1], view.m[5], view.m[9]);
    // An off-centre window looks along its own centre ray, so the basis is rebuilt around it. This
    // needs the rays from BuildFromWindow, and right has to be known before up.
    m_Forward = m_Rays[4];
    m_Right = UnitCross(m_Rays[4], up);
    m_Up = UnitCross(m_Right, m_Rays[4]);
}

void V_Frustum::BuildFromWindow(const V_Matrix& view, const float x[5], const float y[5], const V_Vector& eye, float n,
                                float f, float w, float h)
{
    // Distances given in reverse are exchanged, so the stored near is not above the stored far.
    if (f < n)
        std::swap(n, f);
    const V_Vector right(view.m[0], view.m[4], view.m[8]);
    const V_Vector up(view.m[1], view.m[5], view.m[9]);
    const V_Vector forward(-view.m[2], -view.m[6], -view.m[10]);
    for (int k = 0; k < 5; ++k)
    {
        // The half sizes apply at distance n, which is why forward is scaled by n before the
        // sideways offsets are added.
        m_Rays[k] = forward * n + right * (w * x[k]) + up * (h * y[k]);
        m_Rays[k].Normalize();
    }
    // Side planes pass through the eye and hold two neighbouring corner rays, crossed in the order
    // that points the normal out of the volume.
    m_Planes[V_FRUSTUM_PLANE_LEFT].Set(UnitCross(m_Rays[1], m_Rays[0]), eye);
    m_Planes[V_FRUSTUM_PLANE_RIGHT].Set(UnitCross(m_Rays[3], m_Rays[2]), eye);
    m_Planes[V_FRUSTUM_PLANE_NEAR].Set(-m_Rays[4], eye + m_Rays[4] * n);
    m_Planes[V_FRUSTUM_PLANE_FAR].Set(m_Rays[4], eye + m_Rays[4] * f);
    m_Planes[V_FRUSTUM_PLANE_TOP].Set(UnitCross(m_Rays[2], m_Rays[1]), eye);
    m_Planes[V_FRUSTUM_PLANE_BOTTOM].Set(UnitCross(m_Rays[0], m_Rays[3]), eye);

    const V_Plane nearCut(m_Rays[4], eye + forward * n);
    const V_Plane farCut(m_Rays[4], eye + forward * f);
    V_Vector sum;
    for (int k = 0; k < 4; ++k)
    {
        // Ray k fills slots 2k and 2k + 1: the right-top ray, k = 2, gives corners 4 (near) and 5
        // (far).
        V_Plane::IntersectRay(m_Rays[k], nearCut, eye, m_Corners[2 * k]);
        V_Plane::IntersectRay(m_Rays[k], farCut, eye, m_Corners[2 * k + 1]);
        sum += m_Corners[2 * k] + m_Corners[2 * k + 1];
    }
    m_Centre = sum * 0.125f;
    m_Near = n;
    m_Far = f;
    m_Eye = eye;
}

// An index out of range leaves the caller's plane unchanged.
void V_Frustum::GetPlane(int32_t planeIndex, V_Plane& plane) const
{
    V_ASSERT(planeIndex > V_FRUSTUM_PLANE_INVALID && planeIndex < V_FRUSTUM_PLANE_TOTAL);
    if (planeIndex > V_FRUSTUM_PLANE_INVALID && planeIndex < V_FRUSTUM_PLANE_TOTAL)
        plane = m_Planes[planeIndex];
}

bool V_Frustum::ContainsPoint(const V_Vector& p) const
{
    for (const V_Plane& plane : m_Planes)
    {
        // A point exactly on a plane counts as outside, and the negated comparison rejects a NaN
        // distance too.
        if (!(plane.GetDistance(p) < 0.0f))
            return false;
    }
    return true;
}

// Rejects only when one plane has the whole sphere on its outer side. A sphere beyond an edge may
// still pass: with radius 1 and distance 0.9 to two perpendicular planes it is about 1.27 from
// their edge.
bool V_Frustum::IntersectsSphere(const V_Vector& centre, float radius) const
{
    if (radius < 0.0f)
        return false;
    for (const V_Plane& plane : m_Planes)
    {
        if (plane.GetDistance(centre) > radius)
            return false;
    }
    return true;
}

bool V_Frustum::TestSphere(const V_Vector& centre, float radius, bool& isFullyInside) const
{
    float distances[V_FRUSTUM_PLANE_TOTAL];
    for (int i = 0; i < V_FRUSTUM_PLANE_TOTAL; ++i)
        distances[i] = m_Planes[i].GetDistance(centre);
    isFullyInside = false;
    if (radius < 0.0f)
        return false;
    bool inside = true;
    for (float distance : distances)
    {
        if (distance > radius)
            return false;
        // Radius 2 at distance -3 is wholly behind this plane, at -1 it straddles it. The loop
        // goes on after a straddle because a later plane can still reject the sphere.
        if (distance > -radius)
            inside = false;
    }
    isFullyInside = inside;
    return true;
}

// Separating axis test over 26 directions: five frustum face normals, three box axes and the 18
// cross products of their edges. The shapes are apart if their projections on one direction are
// disjoint.
bool V_Frustum::IntersectsBBox(const V_BBox& box) const
{
    // Frustum coordinates: x right, y forward, z up, eye at the origin.
    auto toFrustum = [&](const V_Vector& v) { return V_Vector(v.Dot(m_Right), v.Dot(m_Forward), v.Dot(m_Up)); };
    const V_Vector c = toFrustum(box.m_Centre - m_Eye);
    V_Vector axes[3];
    box.GetAxes(axes[0], axes[1], axes[2]);
    for (V_Vector& a : axes)
    {
        a = toFrustum(a);
        a.Normalize();
    }
    const float e[3] = {box.m_HalfDims.x, box.m_HalfDims.y, box.m_HalfDims.z};
    const float l = m_HalfWidth, u = m_HalfHeight, n = m_Near, f = m_Far;
    const float ratio = n != 0.0f ? f / n : 0.0f;

    // Touching intervals overlap; the first disjoint pair separates.
    auto separates = [&](const V_Vector& m)
    {
        // Projects the near rectangle; the far one is the same scaled by f / n, so it can only
        // extend a negative low or a positive high. With n = 1, f = 10, l = 1 and the right axis,
        // -1..1 becomes -10..10; along the forward axis 1..1 becomes 1..10.
        const float p = l * std::fabs(m.x) + u * std::fabs(m.z);
        const float mid = n * m.y;
        float low = mid - p, high = mid + p;
        if (low < 0.0f)
            low *= ratio;
        if (high > 0.0f)
            high *= ratio;
        const float centre = m.Dot(c);
        const float r =
            e[0] * std::fabs(m.Dot(axes[0])) + e[1] * std::fabs(m.Dot(axes[1])) + e[2] * std::fabs(m.Dot(axes[2]));
        // The direction needs no unit length, since both intervals scale alike. Parallel edges
        // give a zero cross product, all values become 0 and nothing is separated.
        return centre + r < low || centre - r > high;
    };

    const V_Vector L(1.0f, 0.0f, 0.0f), D(0.0f, 1.0f, 0.0f), U(0.0f, 0.0f, 1.0f);
    // Near and far share one normal. The others are perpendicular to the side faces: (n, -l, 0)
    // gives 0 against the right edge (l, n, u).
    const V_Vector sides[5] = {D, V_Vector(n, -l, 0.0f), V_Vector(-n, -l, 0.0f), V_Vector(0.0f, -u, n),
                               V_Vector(0.0f, -u, -n)};
    for (const V_Vector& axis : sides)
    {
        if (separates(axis))
            return false;
    }
    for (const V_Vector& a : axes)
    {
        if (separates(a))
            return false;
    }
    const V_Vector edges[6] = {L, U, V_Vector(l, n, u), V_Vector(l, n, -u), V_Vector(-l, n, u), V_Vector(-l, n, -u)};
    for (const V_Vector& edge : edges)
    {
        for (const V_Vector& a : axes)
        {
            if (separates(V_Cross(edge, a)))
                return false;
        }
    }
    return true;
}

// Uses the sphere through the box's corners: half sizes 1, 2, 2 give radius 3. It can accept a box
// that IntersectsBBox rejects.
bool V_Frustum::IntersectsBBoxSphere(const V_BBox& box) const
{
    return IntersectsSphere(box.m_Centre, box.m_HalfDims.Magnitude());
}

bool V_Frustum::IntersectsAABBox(const V_AABBox& box) const
{
    V_BBox oriented;
    oriented.SetFromAABBox(box);
    return IntersectsBBox(oriented);
}
