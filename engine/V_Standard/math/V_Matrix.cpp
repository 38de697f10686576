/*
 * Builds, composes, inverts and blends the transforms held in the sixteen floats of m. Setters
 * write their own part of m and leave the rest, so the constructors and helpers begin with an
 * identity and then fill in a rotation or translation. The composing calls make a one-step matrix
 * and hand it to LeftMultiplyStep, which ends in Multiply; there the V_CPU switch picks the scalar
 * or the SSE product. Axis-angle queries and Interpolate pass through V_Quat, whose conversion
 * expects a 3 by 3 without scale.
 */
#include "V_Standard/math/V_Matrix.h"

#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/system/V_Trace.h"

#include <cstring>
#include <utility>
#include <xmmintrin.h>

namespace
{
// Expands along the first row. The entries are floats widened to double, so each product of two of
// them is exact and rounding enters with the later steps.
double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of the 3 by 3 left when row r and column c are struck out.
double Minor(const float* m, int r, int c)
{
    double v[9];
    int n = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (i == r)
            continue;
        for (int j = 0; j < 4; ++j)
        {
            if (j != c)
                v[n++] = m[4 * i + j];
        }
    }
    return Det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Classical adjoint (transposed cofactors) in extended precision.
void Adjoint(const float* m, double adj[16])
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            // Row and column are swapped here, which does the transposing: for i = 0, j = 1 it
            // strikes out row 1 and column 0, and the odd sum 1 negates the minor.
            const double minor = Minor(m, j, i);
            adj[4 * i + j] = ((i + j) & 1) ? -minor : minor;
        }
    }
}

// Rows 0 to 2 of the rigid rotation, three floats each, into the 3 by 3 of out.
void WriteRows(float* out, const float r0[3], const float r1[3], const float r2[3])
{
    // Each copy stops after three floats, so the fourth column and the translation row keep what
    // they held.
    std::memcpy(out, r0, 3 * sizeof(float));
    std::memcpy(out + 4, r1, 3 * sizeof(float));
    std::memcpy(out + 8, r2, 3 * sizeof(float));
}

// Needs one shuffle fewer than the textbook form: the difference comes out in the order z, x, y,
// and the last shuffle turns it back to x, y, z.
__m128 Cross3(__m128 a, __m128 b)
{
    const __m128 a1 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 b1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 c = _mm_sub_ps(_mm_mul_ps(a, b1), _mm_mul_ps(a1, b));
    return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 2, 1));
}

// The fourth lane is multiplied too but left out of the sum, so it may hold anything.
float Dot3(__m128 a, __m128 b)
{
    alignas(16) float p[4];
    _mm_store_ps(p, _mm_mul_ps(a, b));
    return p[0] + p[1] + p[2];
}
} // namespace

V_Matrix::V_Matrix(const V_Quat& q)
{
    // The identity comes first because SetRotation fills the 3 by 3 alone; the last row and column
    // would otherwise be uninitialised.
    SetIdentity();
    SetRotation(q);
}

V_Matrix::V_Matrix(const V_Vector& translation)
{
    SetIdentity();
    SetTranslation(translation);
}

V_Matrix::V_Matrix(const V_Vector& translation, const V_Quat& q)
{
    SetIdentity();
    SetTranslation(translation);
    SetRotation(q);
}

void V_Matrix::EnableSSE()
{
    V_CPU::SetMatrixSSEEnabled(true);
}

void V_Matrix::DisableSSE()
{
    V_CPU::SetMatrixSSEEnabled(false);
}

bool V_Matrix::IsSSEEnabled()
{
    return V_CPU::IsMatrixSSEEnabled();
}

void V_Matrix::SetIdentity()
{
    Clear();
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void V_Matrix::Clear()
{
    std::memset(m, 0, sizeof(m));
}

// Compares bits, not values: 0.0 and -0.0 count as different, and a NaN equals a NaN with the same
// bits.
bool V_Matrix::operator!=(const V_Matrix& other) const
{
    return std::memcmp(m, other.m, sizeof(m)) != 0;
}

bool V_Matrix::operator==(const V_Matrix& other) const
{
    V_Trace::Write(u"V_Matrix::operator== probably shouldn't use this except for testing\n", u"V_Matrix::operator==",
                   u"V_Matrix.cpp", __LINE__);
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

void V_Matrix::SetTranslation(float x, float y, float z)
{
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void V_Matrix::GetTranslation(float& x, float& y, float& z) const
{
    x = m[12];
    y = m[13];
    z = m[14];
}

void V_Matrix::AddTranslation(float x, float y, float z)
{
    m[12] += x;
    m[13] += y;
    m[14] += z;
}

void V_Matrix::ScaleTranslation(float x, float y, float z)
{
    m[12] *= x;
    m[13] *= y;
    m[14] *= z;
}

// Expects a unit quaternion and does not normalise. A quarter turn about z has w = z = 0.7071, so
// row 0 becomes (1 - 2 * 0.5, 2 * 0.5, 0) = (0, 1, 0): the x axis lands on y.
void V_Matrix::SetRotation(const V_Quat& q)
{
    const float w = q.w, x = q.x, y = q.y, z = q.z;
    const float r0[3] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)};
    const float r1[3] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)};
    const float r2[3] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)};
    WriteRows(m, r0, r1, r2);
}

void V_Matrix::SetRotationAndTranslation(const V_Quat& q, const V_Vector& t)
{
    SetRotation(q);
    SetTranslation(t);
}

// Rodrigues' formula written out by rows. It holds for a unit axis only, hence the normalised
// copy; the caller's axis may have another length.
void V_Matrix::SetRotation(const V_Vector& axis, float radians)
{
    const float c = V_Trig::Cos(radians);
    const float s = V_Trig::Sin(radians);
    const float t = 1.0f - c;
    V_Vector a = axis;
    a.Normalize();
    const float x = a.x, y = a.y, z = a.z;
    const float r0[3] = {t * x * x + c, t * x * y + z * s, t * x * z - y * s};
    const float r1[3] = {t * x * y - z * s, t * y * y + c, t * y * z + x * s};
    const float r2[3] = {t * x * z + y * s, t * y * z - x * s, t * z * z + c};
    WriteRows(m, r0, r1, r2);
}

void V_Matrix::SetRotationDegrees(float x, float y, float z, float degrees)
{
    SetRotation(V_Vector(x, y, z), degrees * V_DEGREES_TO_RADIANS);
}

// Writes just the four entries a turn about x changes. The other five of the 3 by 3 must already
// be those of the identity for the result to be a pure turn; the Y and Z forms work the same way.
void V_Matrix::SetRotationX(float radians)
{
    const float c = V_Trig::Cos(radians), s = V_Trig::Sin(radians);
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void V_Matrix::SetRotationY(float radians)
{
    const float c = V_Trig::Cos(radians), s = V_Trig::Sin(radians);
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void V_Matrix::SetRotationZ(float radians)
{
    const float c = V_Trig::Cos(radians), s = V_Trig::Sin(radians);
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void V_Matrix::ClearRotation()
{
    const float r0[3] = {1, 0, 0}, r1[3] = {0, 1, 0}, r2[3] = {0, 0, 1};
    WriteRows(m, r0, r1, r2);
}

void V_Matrix::SetAxes(const V_Vector& x, const V_Vector& y, const V_Vector& z)
{
    const float r0[3] = {x.x, x.y, x.z}, r1[3] = {y.x, y.y, y.z}, r2[3] = {z.x, z.y, z.z};
    WriteRows(m, r0, r1, r2);
}

void V_Matrix::GetAxes(V_Vector& x, V_Vector& y, V_Vector& z) const
{
    x.Set(m[0], m[1], m[2]);
    y.Set(m[4], m[5], m[6]);
    z.Set(m[8], m[9], m[10]);
}

void V_Matrix::CopyRotation(const V_Matrix& other)
{
    WriteRows(m, other.m, other.m + 4, other.m + 8);
}

// out is reset before this matrix is read, so out must be a different object.
void V_Matrix::GetRotationMatrix(V_Matrix& out) const
{
    out.SetIdentity();
    out.CopyRotation(*this);
}

void V_Matrix::GetRotation(V_Quat& out) const
{
    out.SetFromMatrix(*this);
}

void V_Matrix::GetAxisAngle(V_Vector& axis, float& radians) const
{
    V_Quat q;
    q.SetFromMatrix(*this);
    q.GetAxisAngle(axis, radians);
}

void V_Matrix::GetAxisAngleDegrees(float& x, float& y, float& z, float& degrees) const
{
    V_Vector axis;
    GetAxisAngleDegrees(axis, degrees);
    x = axis.x;
    y = axis.y;
    z = axis.z;
}

void V_Matrix::GetAxisAngleDegrees(V_Vector& axis, float& degrees) const
{
    // degrees holds radians between this call and the conversion below.
    GetAxisAngle(axis, degrees);
    degrees *= V_RADIANS_TO_DEGREES;
}

void V_Matrix::GetAxisAngle(float& x, float& y, float& z) const
{
    V_Vector axis;
    float radians;
    GetAxisAngle(axis, radians);
    x = axis.x;
    y = axis.y;
    z = axis.z;
}

void V_Matrix::MultiplyScalar(const V_Matrix& a, const V_Matrix& b, V_Matrix& out)
{
    // The product is gathered in r and copied at the end, so out may be a or b.
    float r[16];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            r[4 * i + j] = a.m[4 * i] * b.m[j] + a.m[4 * i + 1] * b.m[4 + j] + a.m[4 * i + 2] * b.m[8 + j] +
                           a.m[4 * i + 3] * b.m[12 + j];
        }
    }
    std::memcpy(out.m, r, sizeof(r));
}

// Row i of the product is the sum of b's rows weighted by the four entries of a's row i, so no
// column of b is ever gathered. The aligned loads and stores rely on the class's 16-byte
// alignment. All of b is in registers before the first store, so out may be b as well.
void V_Matrix::MultiplySSE(const V_Matrix& a, const V_Matrix& b, V_Matrix& out)
{
    const __m128 b0 = _mm_load_ps(b.m), b1 = _mm_load_ps(b.m + 4), b2 = _mm_load_ps(b.m + 8),
                 b3 = _mm_load_ps(b.m + 12);
    __m128 rows[4];
    for (int i = 0; i < 4; ++i)
    {
        const float* ai = a.m + 4 * i;
        __m128 r = _mm_mul_ps(_mm_set1_ps(ai[0]), b0);
        r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(ai[1]), b1));
        r = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(ai[2]), b2));
        rows[i] = _mm_add_ps(r, _mm_mul_ps(_mm_set1_ps(ai[3]), b3));
    }
    // Stored only after every row of a was read, so out may be a.
    for (int i = 0; i < 4; ++i)
        _mm_store_ps(out.m + 4 * i, rows[i]);
}

void V_Matrix::Multiply(const V_Matrix& a, const V_Matrix& b)
{
    if (V_CPU::IsMatrixSSEEnabled())
        MultiplySSE(a, b, *this);
    else
        MultiplyScalar(a, b, *this);
}

// The step goes on the left, so it acts on a point before the existing transform does. Multiply
// allows its target to be an operand, which this call depends on.
void V_Matrix::LeftMultiplyStep(const V_Matrix& step)
{
    Multiply(step, *this);
}

// Rows 0 to 2 are scaled and the translation row stays: Scale(2, 2, 2) on a matrix placed at (5,
// 0, 0) leaves it there.
void V_Matrix::Scale(float x, float y, float z)
{
    V_Matrix step;
    step.m[0] = x;
    step.m[5] = y;
    step.m[10] = z;
    LeftMultiplyStep(step);
}

// Moves along the matrix's own axes. If row 0 is (0, 1, 0), Translate(1, 0, 0) adds (0, 1, 0) to
// the translation row.
void V_Matrix::Translate(float x, float y, float z)
{
    V_Matrix step;
    step.SetTranslation(x, y, z);
    LeftMultiplyStep(step);
}

void V_Matrix::Rotate(const V_Quat& q)
{
    V_Matrix step;
    step.SetRotation(q);
    LeftMultiplyStep(step);
}

void V_Matrix::Rotate(const V_Vector& axis, float radians)
{
    V_Matrix step;
    step.SetRotation(axis, radians);
    LeftMultiplyStep(step);
}

void V_Matrix::RotateDegrees(float x, float y, float z, float degrees)
{
    Rotate(V_Vector(x, y, z), degrees * V_DEGREES_TO_RADIANS);
}

// Takes the 3 by 3 of other and ignores its translation.
void V_Matrix::Rotate(const V_Matrix& other)
{
    V_Matrix step;
    step.CopyRotation(other);
    LeftMultiplyStep(step);
}

// The turn goes on the right, about an axis in outer coordinates. That would also swing the
// position around the origin, so the product is made from the rotation alone and the saved
// translation is put back afterwards.
void V_Matrix::PostRotate(const V_Vector& axis, float radians)
{
    V_Vector translation;
    GetTranslation(translation);
    V_Matrix rotationOnly;
    GetRotationMatrix(rotationOnly);
    V_Matrix turn;
    turn.SetRotation(axis, radians);
    Multiply(rotationOnly, turn);
    SetTranslation(translation);
}

bool V_Matrix::Invert()
{
    double adj[16];
    Adjoint(m, adj);
    // Row 0 of m times the first column of the adjoint is the determinant, so the cofactors
    // already computed serve again.
    const double d = m[0] * adj[0] + m[1] * adj[4] + m[2] * adj[8] + m[3] * adj[12];
    // Returns with m unchanged. The bound is absolute: a uniform scale of 0.002 has determinant
    // 8e-9 and is refused as singular.
    if (d > -1e-8f && d < 1e-8f)
        return false;
    const double r = 1.0 / d;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(adj[i] * r);
    return true;
}

bool V_Matrix::InvertSSE()
{
    // Treat the rows as the columns of the transpose: with a, b, c, d the rows' first three floats and x, y, z, w
    // their fourth, the inverse of the transpose comes out row by row; one transpose at the end gives ours.
    const __m128 a = _mm_load_ps(m), b = _mm_load_ps(m + 4), c = _mm_load_ps(m + 8), d = _mm_load_ps(m + 12);
    const __m128 x = _mm_set1_ps(m[3]), y = _mm_set1_ps(m[7]), z = _mm_set1_ps(m[11]), w = _mm_set1_ps(m[15]);
    __m128 s = Cross3(a, b);
    __m128 t = Cross3(c, d);
    __m128 u = _mm_sub_ps(_mm_mul_ps(a, y), _mm_mul_ps(b, x));
    __m128 v = _mm_sub_ps(_mm_mul_ps(c, w), _mm_mul_ps(d, z));
    const float det = Dot3(s, v) + Dot3(t, u);
    // Squaring drops the sign, so this is the same bound of 1e-8 on the size of det as in Invert;
    // m is still untouched here.
    if (det * det < 1e-8f * 1e-8f)
        return false;
    float r = _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(det)));
    // One Newton step on the approximate reciprocal roughly doubles its correct bits. With det = 4
    // and r = 0.2499 it gives 0.4998 - 0.2498 = 0.25 to about seven digits.
    r = 2.0f * r - det * r * r;
    const __m128 invDet = _mm_set1_ps(r);
    s = _mm_mul_ps(s, invDet);
    t = _mm_mul_ps(t, invDet);
    u = _mm_mul_ps(u, invDet);
    v = _mm_mul_ps(v, invDet);
    alignas(16) float rows[16];
    _mm_store_ps(rows, _mm_add_ps(Cross3(b, v), _mm_mul_ps(t, y)));
    _mm_store_ps(rows + 4, _mm_sub_ps(Cross3(v, a), _mm_mul_ps(t, x)));
    _mm_store_ps(rows + 8, _mm_add_ps(Cross3(d, u), _mm_mul_ps(s, w)));
    _mm_store_ps(rows + 12, _mm_sub_ps(Cross3(u, c), _mm_mul_ps(s, z)));
    // The stores above write four lanes each, so the fourth column can be filled in only after
    // them.
    rows[3] = -Dot3(b, t);
    rows[7] = Dot3(a, t);
    rows[11] = -Dot3(d, s);
    rows[15] = Dot3(c, s);
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            m[4 * i + j] = rows[4 * j + i];
    }
    return true;
}

// Valid only when the 3 by 3 is orthonormal: its inverse is then its transpose, and the new
// translation is minus the old one dotted with each old row. The old values are saved first
// because the swaps overwrite them. With row 0 = (0, 1, 0), row 1 = (-1, 0, 0) and translation (5,
// 0, 0), the new translation is (0, 5, 0).
void V_Matrix::InvertOrthonormal()
{
    const float r00 = m[0], r01 = m[1], r02 = m[2];
    const float r10 = m[4], r11 = m[5], r12 = m[6];
    const float r20 = m[8], r21 = m[9], r22 = m[10];
    const float tx = m[12], ty = m[13], tz = m[14];
    std::swap(m[1], m[4]);
    std::swap(m[2], m[8]);
    std::swap(m[6], m[9]);
    m[12] = -(tx * r00 + ty * r01 + tz * r02);
    m[13] = -(tx * r10 + ty * r11 + tz * r12);
    m[14] = -(tx * r20 + ty * r21 + tz * r22);
}

void V_Matrix::Transpose()
{
    for (int i = 0; i < 4; ++i)
    {
        // Starting past the diagonal swaps each pair once; a full loop would swap everything back.
        for (int j = i + 1; j < 4; ++j)
            std::swap(m[4 * i + j], m[4 * j + i]);
    }
}

// Replaces this matrix with its adjoint, that is, the inverse times the determinant. There is no
// division, so a singular matrix works too.
void V_Matrix::GetAdjoint()
{
    double adj[16];
    Adjoint(m, adj);
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(adj[i]);
}

float V_Matrix::GetDeterminant() const
{
    return static_cast<float>(m[0] * Minor(m, 0, 0) - m[1] * Minor(m, 0, 1) + m[2] * Minor(m, 0, 2) -
                              m[3] * Minor(m, 0, 3));
}

// Rotation and translation are blended separately, so any scale in the inputs is lost. Both inputs
// are read before out is written, so out may be either; its fourth column is left as it was.
void V_Matrix::Interpolate(const V_Matrix& from, const V_Matrix& to, V_Matrix& out, float t)
{
    V_Quat qFrom, qTo, q;
    qFrom.SetFromMatrix(from);
    qTo.SetFromMatrix(to);
    V_Quat::Slerp(qFrom, qTo, t, q);
    V_Vector tFrom, tTo, translation;
    from.GetTranslation(tFrom);
    to.GetTranslation(tTo);
    V_Vector::Lerp(tFrom, tTo, t, translation);
    out.SetRotation(q);
    out.SetTranslation(translation);
}
