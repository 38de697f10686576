#pragma once
// The engine's point and direction: x, y, z in a 16-byte cell whose fourth float only the SSE transform and Clear
// touch. Right-handed frame, +z up, +y forward; row vectors (p × M).

#include "V_Standard/containers/V_AlignedHeap.h"
#include "V_Standard/math/V_Math.h"

#include <cstddef>
#include <cstdint>

class V_Matrix;
class V_SphereCoord;

// 1/sqrt(s) from the bit-pattern estimate refined by the given number of Newton steps.
float V_InverseSquareRoot(float s, int newtonSteps);

class alignas(16) V_Vector : public V_AlignedHeap<V_VECTOR_SOURCE_FILE>
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr V_Vector() = default;
    constexpr V_Vector(float vx, float vy, float vz, float vw = 0.0f) : x(vx), y(vy), z(vz), w(vw) {}

    void Set(float vx, float vy, float vz)
    {
        x = vx;
        y = vy;
        z = vz;
    }
    void Clear() { x = y = z = w = 0.0f; }

    V_Vector& operator+=(const V_Vector& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    V_Vector& operator-=(const V_Vector& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    V_Vector& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    V_Vector& operator/=(float s) { return *this *= 1.0f / s; }
    V_Vector operator+(const V_Vector& v) const { return V_Vector(x + v.x, y + v.y, z + v.z); }
    V_Vector operator-(const V_Vector& v) const { return V_Vector(x - v.x, y - v.y, z - v.z); }
    V_Vector operator-() const { return V_Vector(-x, -y, -z); }
    V_Vector operator*(float s) const { return V_Vector(x * s, y * s, z * s); }
    V_Vector operator*(const V_Matrix& m) const;
    void MultiplyComponents(const V_Vector& v)
    {
        x *= v.x;
        y *= v.y;
        z *= v.z;
    }

    bool operator==(const V_Vector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const V_Vector& v) const { return !(*this == v); }
    bool IsEqual(const V_Vector& v, float tolerance) const;
    bool IsZero() const { return x == 0.0f && y == 0.0f && z == 0.0f; }

    float Dot(const V_Vector& v) const { return x * v.x + y * v.y + z * v.z; }
    // x, y or z for axis 0, 1 or 2.
    float GetComponent(int axis) const { return axis == 0 ? x : (axis == 1 ? y : z); }
    void Cross(const V_Vector& a, const V_Vector& b);
    float MagnitudeSquared() const { return x * x + y * y + z * z; }
    float Magnitude() const;
    float Distance(const V_Vector& p) const;
    float GetDistanceSquared(const V_Vector& p) const { return (*this - p).MagnitudeSquared(); }
    void SetMagnitude(float length);
    void Normalize();
    void NormalizeFast();
    void NormalizeSSE();

    static void Lerp(const V_Vector& a, const V_Vector& b, float t, V_Vector& out);
    static void Min(const V_Vector& a, const V_Vector& b, V_Vector& out);
    static void Max(const V_Vector& a, const V_Vector& b, V_Vector& out);

    void TransformCoord(const V_Matrix& m);
    void TransformNormal(const V_Matrix& m);
    void SetFromSphereCoord(const V_SphereCoord& s);

    float GetAngleBetween(const V_Vector& other, bool fast = false) const;
    float GetSignedAngleBetween(const V_Vector& other, bool fast = false) const;
    float GetAngleAroundAxis(const V_Vector& other, const V_Vector& axis, bool fast = false) const;
    static void GetHeadingAndPitch(const V_Vector& direction, float& heading, float& pitch, bool fast = false);

    // Callers transform points with V_VectorSSE::Transform while this is on. The switch is V_CPU's; processor
    // detection sets it at start-up.
    static void EnableSSE();
    static void DisableSSE();
    static bool IsSSEEnabled();
};

static_assert(sizeof(V_Vector) == 16 && alignof(V_Vector) == 16);

inline V_Vector V_Cross(const V_Vector& a, const V_Vector& b)
{
    V_Vector c;
    c.Cross(a, b);
    return c;
}

inline constexpr V_Vector V_VECTOR_X_AXIS(1.0f, 0.0f, 0.0f, 0.0f);
inline constexpr V_Vector V_VECTOR_Y_AXIS(0.0f, 1.0f, 0.0f, 0.0f);
inline constexpr V_Vector V_VECTOR_Z_AXIS(0.0f, 0.0f, 1.0f, 0.0f);

// The four-float transform: x row0 + y row1 + z row2 + row3, w included.
class V_VectorSSE
{
public:
    static void Transform(V_Vector& v, const V_Matrix& m);
};

// A point as radius r, theta (angle in the xy plane from +x) and phi (angle from +z).
class V_SphereCoord
{
public:
    float r = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;

    V_SphereCoord() = default;
    V_SphereCoord(float radius, float th, float ph) : r(radius), theta(th), phi(ph) {}
    virtual ~V_SphereCoord() = default;
    V_SphereCoord(const V_SphereCoord&) = default;
    V_SphereCoord& operator=(const V_SphereCoord&) = default;

    void SetFromVector(const V_Vector& v);
    static void Lerp(const V_SphereCoord& a, const V_SphereCoord& b, float t, V_SphereCoord& out);
};

// A 2 by 2 rotation for row vectors: (x, y) -> (x m0 + y m2, x m1 + y m3).
class V_Matrix2D
{
public:
    float m0 = 1.0f;
    float m1 = 0.0f;
    float m2 = 0.0f;
    float m3 = 1.0f;

    void SetIdentity()
    {
        m0 = m3 = 1.0f;
        m1 = m2 = 0.0f;
    }
    void SetRotation(float radians);
    void SetRotationDegrees(float degrees) { SetRotation(degrees * V_DEGREES_TO_RADIANS); }
    void Transform(float& x, float& y) const;
};
