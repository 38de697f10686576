/*
 * Carries out the longer vector, spherical and 2D rotation arithmetic. Lengths and products feed
 * the angle methods: GetAngleBetween gives an angle from 0 to pi, and the signed and axis forms
 * use the direction of a cross product to extend it to a full turn. SetFromSphereCoord and the 2D
 * rotation read V_Trig's tables, so V_Trig::Init has to run before them. Zero-length input is
 * tested for before a division by length.
 */
#include "V_Standard/math/V_Vector.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Trig.h"

#include <bit>
#include <cmath>
#include <xmmintrin.h>

namespace
{
constexpr float HALF_PI = 1.5707964f;

} // namespace

// Shifting the bits halves the exponent and the subtraction negates it, which gives a rough
// 1/sqrt(s); each step then shrinks the error, to under 0.2% after one. s must be positive: zero
// gives a huge finite number, not infinity.
float V_InverseSquareRoot(float s, int steps)
{
    float r = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(s) >> 1));
    for (int i = 0; i < steps; ++i)
        r = r * (1.5f - 0.5f * s * r * r);
    return r;
}

void* V_AllocateAligned16(size_t size, const char16_t* sourceFile, const char16_t* userText)
{
    void* p = V_MemoryManager::AllocateAlignedMemory(size, 16);
    return V_MemoryManager::RegisterAllocation(p, static_cast<uint32_t>(size), 1, false, true, sourceFile, 0, userText);
}

void V_FreeAligned16(void* pointer)
{
    if (!pointer)
        return;
    V_MemoryManager::UnregisterAllocation(pointer, false, true);
    V_MemoryManager::FreeAlignedMemory(pointer);
}

void V_Vector::EnableSSE()
{
    V_CPU::SetVectorSSEEnabled(true);
}

void V_Vector::DisableSSE()
{
    V_CPU::SetVectorSSEEnabled(false);
}

bool V_Vector::IsSSEEnabled()
{
    return V_CPU::IsVectorSSEEnabled();
}

V_Vector V_Vector::operator*(const V_Matrix& m) const
{
    V_Vector out(x, y, z);
    out.TransformCoord(m);
    return out;
}

bool V_Vector::IsEqual(const V_Vector& v, float tolerance) const
{
    const float t = std::fabs(tolerance);
    return std::fabs(x - v.x) <= t && std::fabs(y - v.y) <= t && std::fabs(z - v.z) <= t;
}

void V_Vector::Cross(const V_Vector& a, const V_Vector& b)
{
    // Worked out before Set, so a or b may be this vector.
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    Set(cx, cy, cz);
}

float V_Vector::Magnitude() const
{
    return std::sqrt(MagnitudeSquared());
}

float V_Vector::Distance(const V_Vector& p) const
{
    return std::sqrt(GetDistanceSquared(p));
}

void V_Vector::SetMagnitude(float length)
{
    const float m = Magnitude();
    if (m != 0.0f)
        *this *= length / m;
}

void V_Vector::Normalize()
{
    const float s = MagnitudeSquared();
    if (s != 0.0f)
        *this *= V_InverseSquareRoot(s, 2);
}

void V_Vector::NormalizeFast()
{
    const float s = MagnitudeSquared();
    if (s != 0.0f)
        *this *= V_InverseSquareRoot(s, 1);
}

void V_Vector::NormalizeSSE()
{
    const float l = MagnitudeSquared();
    // The reciprocal root of zero is infinity, and 0 * infinity below would make every component
    // NaN.
    if (l == 0.0f)
        return;
    float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(l)));
    r = 0.5f * r * (3.0f - l * r * r);
    *this *= r;
}

void V_Vector::Lerp(const V_Vector& a, const V_Vector& b, float t, V_Vector& out)
{
    t = V_Clamp01(t);
    out.Set(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

void V_Vector::Min(const V_Vector& a, const V_Vector& b, V_Vector& out)
{
    out.Set(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
}

void V_Vector::Max(const V_Vector& a, const V_Vector& b, V_Vector& out)
{
    out.Set(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
}

// x, y and z are all read before Set writes any of them. The fourth column is not used and nothing
// is divided by w, so this suits affine matrices, not projections.
void V_Vector::TransformCoord(const V_Matrix& mat)
{
    const float* m = mat.m;
    Set(x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
        x * m[2] + y * m[6] + z * m[10] + m[14]);
}

void V_Vector::TransformNormal(const V_Matrix& mat)
{
    const float* m = mat.m;
    Set(x * m[0] + y * m[4] + z * m[8], x * m[1] + y * m[5] + z * m[9], x * m[2] + y * m[6] + z * m[10]);
}

// The loads need mat.m on a 16-byte boundary. The incoming v.w is ignored and row 3 added whole,
// as if it were 1; unlike TransformCoord, this overwrites w.
void V_VectorSSE::Transform(V_Vector& v, const V_Matrix& mat)
{
    const float* m = mat.m;
    __m128 r = _mm_mul_ps(_mm_set1_ps(v.x), _mm_load_ps(m));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(v.y), _mm_load_ps(m + 4)));
    r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(v.z), _mm_load_ps(m + 8)));
    r = _mm_add_ps(r, _mm_load_ps(m + 12));
    alignas(16) float out[4];
    _mm_store_ps(out, r);
    v = V_Vector(out[0], out[1], out[2], out[3]);
}

void V_Vector::SetFromSphereCoord(const V_SphereCoord& s)
{
    const float sinPhi = V_Trig::Sin(s.phi);
    Set(s.r * V_Trig::Cos(s.theta) * sinPhi, s.r * V_Trig::Sin(s.theta) * sinPhi, s.r * V_Trig::Cos(s.phi));
}

float V_Vector::GetAngleBetween(const V_Vector& b, bool fast) const
{
    const V_Vector& a = *this;
    if (a.IsZero() || b.IsZero())
        return HALF_PI;
    if (b.IsEqual(a, 0.01f))
        return 0.0f;
    if (b.IsEqual(-a, 0.01f))
        return V_PI;
    const float lengths = a.Magnitude() * b.Magnitude();
    // Squares of tiny components can underflow to 0 although the vector is not zero.
    if (lengths == 0.0f)
        return HALF_PI;
    float c = a.Dot(b) / lengths;
    // Rounding can put the cosine just past 1, where an arc cosine has no value.
    c = V_Clamp(c, -1.0f, 1.0f);
    return fast ? V_ACosFast(c) : V_ACos(c);
}

// For horizontal vectors the angle runs from this one to b, clockwise seen from +z: +y to +x gives
// pi/2, +x to +y gives 3pi/2.
float V_Vector::GetSignedAngleBetween(const V_Vector& b, bool fast) const
{
    const float angle = GetAngleBetween(b, fast);
    V_Vector p;
    p.Cross(b, *this);
    if (std::fabs(p.z) >= 0.0001f)
        return p.z >= 0.0f ? angle : V_TWO_PI - angle;
    // With no usable z, x or, failing that, y of the product picks the side. Parallel vectors give
    // 0 here and keep the plain angle.
    const float d = std::fabs(p.x) < 0.0001f ? p.y : p.x;
    return d <= 0.0f ? angle : V_TWO_PI - angle;
}

float V_Vector::GetAngleAroundAxis(const V_Vector& b, const V_Vector& axis, bool fast) const
{
    const float angle = GetAngleBetween(b, fast);
    V_Vector p;
    p.Cross(b, *this);
    // Only the sign of the dot product counts, so axis need not be of unit length.
    return p.Dot(axis) >= 0.0f ? angle : V_TWO_PI - angle;
}

void V_Vector::GetHeadingAndPitch(const V_Vector& direction, float& heading, float& pitch, bool fast)
{
    // heading and pitch keep their old values here, so a caller has to set them beforehand.
    if (direction.IsZero())
        return;
    const V_Vector p(direction.x, direction.y, 0.0f);
    heading = p.GetSignedAngleBetween(V_VECTOR_Y_AXIS, fast);
    pitch = p.GetSignedAngleBetween(direction, fast);
}

void V_SphereCoord::SetFromVector(const V_Vector& v)
{
    r = v.Magnitude();
    theta = std::atan2(v.y, v.x);
    // atan2 needs no division by r, so a zero vector yields no NaN.
    phi = std::atan2(std::sqrt(v.x * v.x + v.y * v.y), v.z);
}

void V_SphereCoord::Lerp(const V_SphereCoord& a, const V_SphereCoord& b, float t, V_SphereCoord& out)
{
    t = V_Clamp01(t);
    out.r = a.r + t * (b.r - a.r);
    // Blended as plain numbers, with no wrap at a full turn: halfway from 3 to -3 is 0.
    out.theta = a.theta + t * (b.theta - a.theta);
    out.phi = a.phi + t * (b.phi - a.phi);
}

void V_Matrix2D::SetRotation(float radians)
{
    const float s = V_Trig::Sin(radians);
    const float c = V_Trig::Cos(radians);
    m0 = c;
    m1 = s;
    m2 = -s;
    m3 = c;
}

void V_Matrix2D::Transform(float& x, float& y) const
{
    // Kept aside because the y line still needs the old x.
    const float nx = x * m0 + y * m2;
    y = x * m1 + y * m3;
    x = nx;
}
