#pragma once
// Axis-aligned box as a centre and non-negative half sizes; every test is inclusive at the faces.

#include "V_Standard/math/V_Vector.h"

class V_File;
class V_Plane;

class V_AABBox
{
public:
    V_Vector m_HalfDims;
    V_Vector m_Centre;

    V_AABBox() = default;
    V_AABBox(const V_Vector& halfDims, const V_Vector& centre);

    void Clear();
    void Set(const V_Vector& halfDims, const V_Vector& centre);
    void SetHalfDims(const V_Vector& halfDims);
    void SetCentre(const V_Vector& centre) { m_Centre = centre; }
    void SetHalfDimsFromExtents(float x0, float x1, float y0, float y1, float z0, float z1);
    void GetMinMax(V_Vector& min, V_Vector& max) const;

    void Merge(const V_AABBox& other);
    void Expand(float amount) { Expand(V_Vector(amount, amount, amount)); }
    void Expand(const V_Vector& amount);
    void Scale(float s) { Scale(V_Vector(s, s, s)); }
    void Scale(const V_Vector& s);
    void ScaleHalfDims(float s) { m_HalfDims *= s; }

    bool ContainsPoint(const V_Vector& p) const;
    bool ContainsPoint(float x, float y, float z) const { return ContainsPoint(V_Vector(x, y, z)); }
    bool Contains(const V_AABBox& other) const;
    bool IsInside(const V_AABBox& other) const { return other.Contains(*this); }
    bool Intersects(const V_AABBox& other) const;
    bool IntersectsSphere(const V_Vector& centre, float radius) const;
    // depth := radius² − squared distance when touching, 0 otherwise.
    bool IntersectsSphere(const V_Vector& centre, float radius, float& depth) const;
    // 1 when the whole box is in front of the plane, −1 behind (or touching from behind), 0 straddling.
    int32_t ClassifyPlane(const V_Plane& plane) const;
    bool IntersectRay(const V_Vector& origin, const V_Vector& direction) const;
    bool IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit) const;
    bool IntersectSegment(const V_Vector& start, const V_Vector& end) const;
    bool IntersectSegment(const V_Vector& start, const V_Vector& end, V_Vector& hit) const;
    bool GetSurfacePoint(const V_Vector& point, V_Vector& hit) const;
    bool IntersectTriangle(const V_Vector& a, const V_Vector& b, const V_Vector& c) const;
    // Squared distance from a point, given relative to a box's centre, to the box of those half sizes.
    static float SquaredDistanceOutside(const V_Vector& offset, const V_Vector& halfDims);

    // Record of 32 bytes: half sizes then centre, four floats each.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    bool RayHit(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, float& distance) const;
};
