#pragma once
// Oriented box: half sizes along its own axes, a centre and the rotation from box space to world space. Tests take
// points into box space with one rigid inverse; "allowSSE" lets them use the SSE transform when its switch is on.

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

class V_AABBox;
class V_File;
class V_Matrix;

class V_BBox
{
public:
    V_Vector m_HalfDims;
    V_Vector m_Centre;
    V_Quat m_Rotation;

    V_BBox() = default;
    void Reset();
    void SetFromAABBox(const V_AABBox& box);
    void SetHalfDims(const V_Vector& halfDims);
    void Set(const V_Vector& centre, const V_Vector& halfDims);
    void SetHalfDimsFromExtents(float x0, float x1, float y0, float y1, float z0, float z1);
    void SetCenter(const V_Vector& centre) { m_Centre = centre; }
    void SetRotation(const V_Quat& rotation) { m_Rotation = rotation; }
    void GetMinMax(V_Vector& min, V_Vector& max) const;
    // The unit x, y and z axes rotated into world space.
    void GetAxes(V_Vector& x, V_Vector& y, V_Vector& z) const;
    // Corner i takes the sign of x from bit 2, y from bit 1 and z from bit 0 of i (set = plus).
    void GetCorners(V_Vector corners[8]) const;
    void GetFootprintCorners(V_Vector corners[4], float margin) const;
    void GetFootprintCornersUnrotated(V_Vector corners[4], float margin) const;
    void GetFootprintBounds(float& minX, float& minY, float& maxX, float& maxY) const;
    void Scale(const V_Vector& s);
    void ScaleHalfDims(const V_Vector& s) { m_HalfDims.MultiplyComponents(s); }
    // The centre moves as a point; the rotation is followed by the matrix's.
    void Transform(const V_Matrix& m);
    void TransformPlain(const V_Matrix& m);

    bool ContainsPoint(const V_Vector& p, bool allowSSE = false) const;
    // When inside, nearest is the nearest point on the surface (ties prefer x, then y).
    bool ContainsPoint(const V_Vector& p, V_Vector& nearest, bool allowSSE = false) const;
    bool ContainsPoint2D(float x, float y, float tolerance, bool allowSSE = false) const;
    bool IntersectsSphere(const V_Vector& centre, float radius, bool allowSSE = false) const;
    bool IntersectsSphere(const V_Vector& centre, float radius, float& depth, bool allowSSE = false) const;
    bool IntersectsRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, bool allowSSE = false) const;
    bool IntersectsRay(const V_Vector& origin, const V_Vector& direction, bool allowSSE = false) const;
    bool GetSurfacePointToward(const V_Vector& point, V_Vector& hit) const;
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end, V_Vector& hit, bool allowSSE = false) const;
    bool IntersectsSegment(const V_Vector& start, const V_Vector& end, bool allowSSE = false) const;
    bool IntersectsSegment(const V_Segment& segment, V_Vector& hit, bool allowSSE = false) const
    {
        return IntersectsSegment(segment.m_Start, segment.m_End, hit, allowSSE);
    }
    bool IntersectsSegment(const V_Segment& segment, bool allowSSE = false) const
    {
        return IntersectsSegment(segment.m_Start, segment.m_End, allowSSE);
    }
    bool IntersectsRay2D(float ox, float oy, float dx, float dy, float& hitX, float& hitY) const;
    bool IntersectsSegment2D(float x0, float y0, float x1, float y1, float& hitX, float& hitY) const;
    bool IntersectsBBox(const V_BBox& other) const;
    bool IntersectsBBox(const V_AABBox& other) const;
    bool IntersectsBBox2D(const V_BBox& other, bool allowSSE = false) const;
    bool IntersectsBBox2D(const V_AABBox& other, bool allowSSE = false) const;
    bool OverlapsAxisAligned(const V_BBox& other) const;
    bool OverlapsAxisAligned(const V_AABBox& other) const;
    bool IntersectsTriangle(const V_Vector& p0, const V_Vector& p1, const V_Vector& p2) const;

    // Record of 48 bytes: half sizes, centre (four floats each), rotation w, x, y, z.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    V_Vector ToBoxSpace(const V_Vector& p, bool allowSSE) const;
    V_Vector ToWorld(const V_Vector& p) const;
    // Slab test in box space on the first `axes` axes; t is the distance along the box-space direction.
    bool RayInBoxSpace(const V_Vector& origin, const V_Vector& direction, int axes, float& t) const;
};

// Ray against the box between min and max: near and far are the entry and exit distances.
bool V_RayIntersectsMinMaxBox(const V_Vector& origin, const V_Vector& direction, const V_Vector& min,
                              const V_Vector& max, float& nearDistance, float& farDistance);
