/*
 * Implements rotations as quaternions: building them from axes, directions and matrices, composing
 * them, reading angles back and interpolating. Nearly everything that composes goes through
 * Multiply, and the two Slerp forms share SlerpWith. Heading, pitch and roll are measured from the
 * forward vector, which is the rotated +y axis, with +z as up. Most formulas assume unit length,
 * so the functions that may drift from it end in Normalize, and w is clamped so that a later arc
 * cosine stays in its domain. The fast flag selects the approximate arc cosine.
 */
#include "V_Standard/math/V_Quat.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_MathSSE.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Trig.h"

#include <cmath>

namespace
{
// A function rather than a macro, so that the assertions keep their text.
float V_FABS(float x)
{
    return std::fabs(x);
}


float ArcCos(float c, bool fast)
{
    return fast ? V_ACosFast(c) : V_ACos(c);
}

// A unit vector at right angles to v, for the half turn between opposite directions.
V_Vector Perpendicular(const V_Vector& v)
{
    V_Vector p;
    // The cross product with an axis nearly parallel to v would almost vanish, so x serves only
    // while v is clearly off it. For v = (1, 0, 0) the test 1 < 0.9 fails and y is used.
    p.Cross(std::fabs(v.x) < 0.9f * v.Magnitude() ? V_VECTOR_X_AXIS : V_VECTOR_Y_AXIS, v);
    p.Normalize();
    return p;
}

// Weights the ends by sin((1 - t) * theta) / sin(theta) and sin(t * theta) / sin(theta). For c =
// 0.5 and t = 0.5, theta is 60 degrees and both weights are 0.5 / 0.866 = 0.577, which gives a
// result of unit length.
void SlerpWith(const V_Quat& from, const V_Quat& to, float t, V_Quat& out, bool fast)
{
    t = V_Clamp01(t);
    float c = from.Dot(to);
    float sign = 1.0f;
    // A quaternion and its negation are the same rotation. Flipping the sign of the second end
    // when the dot product is negative takes the shorter way round.
    if (c < 0.0f)
    {
        sign = -1.0f;
        c = -c;
    }
    float k0;
    float k1;
    // Rounding can bring c to 1 or just above; such values go to the blend below, which keeps them
    // from the arc cosine and avoids dividing by a sine of zero.
    if (1.0f - c > 1e-8f)
    {
        const float theta = ArcCos(c, fast);
        float sines[3];
        const bool sse2 = V_CPU::IsFastMathSSE2Enabled();
        if (fast && (sse2 || V_CPU::IsFastMathSSEEnabled()))
        {
            alignas(16) float lanes[4];
            // _mm_set_ps takes the highest lane first, so theta is lane 0 and the stored order
            // matches sines[0] to sines[2]. The fourth lane is unused.
            const __m128 angles = _mm_set_ps(0.0f, t * theta, (1.0f - t) * theta, theta);
            _mm_store_ps(lanes, sse2 ? V_MathSSE::Sin4SSE2(angles) : V_MathSSE::Sin4(angles));
            sines[0] = lanes[0];
            sines[1] = lanes[1];
            sines[2] = lanes[2];
        }
        else
        {
            sines[0] = V_Trig::Sin(theta);
            sines[1] = V_Trig::Sin((1.0f - t) * theta);
            sines[2] = V_Trig::Sin(t * theta);
        }
        k0 = sines[1] / sines[0];
        k1 = sign * sines[2] / sines[0];
    }
    else
    {
        // Nearly the same rotation: a straight blend. The sign still applies, or a key and its negation (the same
        // rotation) would blend through zero.
        k0 = 1.0f - t;
        k1 = sign * t;
    }
    out.Set(k0 * from.w + k1 * to.w, k0 * from.x + k1 * to.x, k0 * from.y + k1 * to.y, k0 * from.z + k1 * to.z);
    // Removes the length error left by the straight blend or by the approximate functions. Both
    // ends were read before out was set, so out may be either of them.
    out.Normalize();
}
} // namespace

// Compares component by component, so a quaternion and its negation differ here although they turn
// alike. The sign of the tolerance is ignored.
bool V_Quat::IsEqual(const V_Quat& q, float tolerance) const
{
    const float t = std::fabs(tolerance);
    return std::fabs(w - q.w) <= t && std::fabs(x - q.x) <= t && std::fabs(y - q.y) <= t && std::fabs(z - q.z) <= t;
}

float V_Quat::Magnitude() const
{
    return std::sqrt(MagnitudeSquared());
}

void V_Quat::Normalize()
{
    const float s = MagnitudeSquared();
    // A zero quaternion has no direction to keep and becomes the identity, which also avoids
    // dividing by zero.
    if (s == 0.0f)
    {
        SetIdentity();
        return;
    }
    const float r = V_InverseSquareRoot(s, 2);
    Set(w * r, x * r, y * r, z * r);
    // Rounding can leave w a little beyond 1, and std::acos in GetAxisAngle would then return NaN.
    ClampW();
}

void V_Quat::SetAxisAngle(const V_Vector& axis, float radians)
{
    // An axis shorter than 1e-4 has no reliable direction, so the result is no rotation at all.
    // Otherwise the axis may have any length. A 90 degree turn about z uses h = 45 degrees and
    // gives w = z = 0.7071.
    if (axis.MagnitudeSquared() < 1e-8f)
    {
        SetIdentity();
        return;
    }
    V_Vector a = axis;
    a.Normalize();
    const float h = radians * 0.5f;
    const float s = V_Trig::Sin(h);
    Set(V_Trig::Cos(h), a.x * s, a.y * s, a.z * s);
    ClampW();
}

void V_Quat::GetAxisAngle(V_Vector& axis, float& radians) const
{
    if (x * x + y * y + z * z > 1e-8f)
    {
        axis.Set(x, y, z);
        axis.Normalize();
        // The angle runs from 0 to a full turn: w = -0.7071 gives 2 * 135 = 270 degrees about the
        // stored axis.
        radians = 2.0f * static_cast<float>(std::acos(static_cast<double>(w)));
    }
    else
    {
        // With almost no vector part the turn is none or a full one, so angle 0 is reported with z
        // as a stand-by axis.
        axis.Set(0.0f, 0.0f, 1.0f);
        radians = 0.0f;
    }
}

void V_Quat::GetAxisAngle(float& ax, float& ay, float& az, float& radians) const
{
    V_Vector axis;
    GetAxisAngle(axis, radians);
    ax = axis.x;
    ay = axis.y;
    az = axis.z;
}

void V_Quat::GetAxisAngleDegrees(V_Vector& axis, float& degrees) const
{
    float radians;
    GetAxisAngle(axis, radians);
    degrees = radians * V_RADIANS_TO_DEGREES;
}

void V_Quat::GetAxisAngleDegrees(float& ax, float& ay, float& az, float& degrees) const
{
    GetAxisAngle(ax, ay, az, degrees);
    degrees *= V_RADIANS_TO_DEGREES;
}

float V_Quat::GetAngle(bool fast) const
{
    return 2.0f * ArcCos(w, fast);
}

// All eight inputs are copied first because callers such as RotateAboutLocalAxis pass the same
// object as input and output. Only w is clamped and the length is not restored, so a long chain of
// products needs a Normalize now and then.
void V_Quat::Multiply(const V_Quat& a, const V_Quat& b, V_Quat& out)
{
    const float w1 = a.w, x1 = a.x, y1 = a.y, z1 = a.z;
    const float w2 = b.w, x2 = b.x, y2 = b.y, z2 = b.z;
    out.w = w1 * w2 - (x1 * x2 + y1 * y2 + z1 * z2);
    out.x = w1 * x2 + w2 * x1 + (y2 * z1 - y1 * z2);
    out.y = w1 * y2 + w2 * y1 + (z2 * x1 - z1 * x2);
    out.z = w1 * z2 + w2 * z1 + (x2 * y1 - x1 * y2);
    out.ClampW();
}

void V_Quat::RotateAboutLocalAxis(const V_Vector& axis, V_Quat& q, float radians)
{
    V_Quat turn;
    turn.SetAxisAngle(axis, radians);
    Multiply(turn, q, q);
}

void V_Quat::RotateAboutAxis(V_Quat& q, const V_Vector& axis, float radians)
{
    V_Quat turn;
    turn.SetAxisAngle(axis, radians);
    Multiply(q, turn, q);
}

void V_Quat::SetHeadingPitch(float heading, float pitch)
{
    // The heading must come first, since SetAxisAngle overwrites all four components; the pitch
    // then turns about the already headed x axis. Heading 90 degrees with pitch 0 sends forward to
    // (-1, 0, 0), and a positive pitch raises it towards +z.
    SetAxisAngle(V_VECTOR_Z_AXIS, heading);
    RotateAboutLocalAxis(V_VECTOR_X_AXIS, *this, pitch);
}

void V_Quat::RotateByMatrix(const V_Matrix& m, V_Quat& q)
{
    V_Quat r;
    r.SetFromMatrix(m);
    Multiply(q, r, q);
}

// The product q v q* written out. The diagonal uses the four squares instead of 1 - 2 * (...), so
// a quaternion of length 2 would scale v by 4, whereas GetXAxis and its companions assume unit
// length.
void V_Quat::RotateVector(V_Vector& v) const
{
    const float ww = w * w, xx = x * x, yy = y * y, zz = z * z;
    const float nx = (ww + xx - yy - zz) * v.x + (2 * x * y - 2 * w * z) * v.y + (2 * w * y + 2 * x * z) * v.z;
    const float ny = (2 * x * y + 2 * w * z) * v.x + (ww - xx + yy - zz) * v.y + (2 * y * z - 2 * w * x) * v.z;
    const float nz = (2 * x * z - 2 * w * y) * v.x + (2 * y * z + 2 * w * x) * v.y + (ww - xx - yy + zz) * v.z;
    v.Set(nx, ny, nz);
}

void V_Quat::GetXAxis(V_Vector& out) const
{
    out.Set(1 - 2 * (y * y + z * z), 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y);
}

void V_Quat::GetYAxis(V_Vector& out) const
{
    out.Set(2 * x * y - 2 * w * z, 1 - 2 * (x * x + z * z), 2 * y * z + 2 * w * x);
}

void V_Quat::GetZAxis(V_Vector& out) const
{
    out.Set(2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * (x * x + y * y));
}

void V_Quat::GetAxes(V_Vector& xAxis, V_Vector& yAxis, V_Vector& zAxis) const
{
    GetXAxis(xAxis);
    GetYAxis(yAxis);
    GetZAxis(zAxis);
}

void V_Quat::GetForwardVector(V_Vector& out) const
{
    out = V_VECTOR_Y_AXIS;
    RotateVector(out);
}

void V_Quat::GetFlatForwardVector(V_Vector& out) const
{
    GetForwardVector(out);
    // With z already 0 the forward vector is flat and needs no new normalising.
    if (out.z != 0.0f)
    {
        out.z = 0.0f;
        out.Normalize();
    }
}

float V_Quat::GetHeading(bool fast) const
{
    V_Vector f;
    GetForwardVector(f);
    return V_Vector(f.x, f.y, 0.0f).GetSignedAngleBetween(V_VECTOR_Y_AXIS, fast);
}

float V_Quat::GetPitch(bool fast) const
{
    V_Vector f;
    GetForwardVector(f);
    const float pitch = V_Vector(f.x, f.y, 0.0f).GetSignedAngleBetween(f, fast);
    // Brings angles above a half turn down to negative ones: 350 degrees becomes -10.
    return pitch > V_PI ? pitch - V_TWO_PI : pitch;
}

void V_Quat::GetHeadingAndPitch(float& heading, float& pitch, bool fast) const
{
    V_Vector f;
    GetForwardVector(f);
    const V_Vector flat(f.x, f.y, 0.0f);
    heading = flat.GetSignedAngleBetween(V_VECTOR_Y_AXIS, fast);
    pitch = flat.GetSignedAngleBetween(f, fast);
}

void V_Quat::GetHeadingAndPitchDegrees(float& heading, float& pitch, bool fast) const
{
    GetHeadingAndPitch(heading, pitch, fast);
    heading *= V_RADIANS_TO_DEGREES;
    pitch *= V_RADIANS_TO_DEGREES;
}

// Splits the rotation into a turn about +y followed by a swing that carries +y onto the forward
// vector, undoes the swing and reads the angle of what is left from its w. A plain 30 degree turn
// about +y has no swing and gives 30.
float V_Quat::GetRoll(bool fast) const
{
    if (MagnitudeSquared() <= 1e-8f)
        return 0.0f;
    V_Vector f;
    GetForwardVector(f);
    V_Quat rest = *this;
    const float swingAngle = V_VECTOR_Y_AXIS.GetAngleBetween(f, fast);
    if (swingAngle > 0.0f)
    {
        // Take away the swing that carries +y onto the forward vector; what remains is the turn about +y.
        V_Vector axis;
        axis.Cross(V_VECTOR_Y_AXIS, f);
        // The cross product vanishes when forward points along -y; any axis at right angles to y
        // then gives the half turn, and z is one.
        if (axis.MagnitudeSquared() < 1e-8f)
            axis = V_VECTOR_Z_AXIS;
        V_Quat swing;
        swing.SetAxisAngle(axis, swingAngle);
        Multiply(*this, swing.Conjugate(), rest);
    }
    return 2.0f * ArcCos(rest.w, fast);
}

// Turns +y onto the direction by the shortest arc. For a direction along +y or -y the cross
// product vanishes, and z stands in as the axis for an angle of zero or a half turn.
void V_Quat::SetFromDirection(const V_Vector& direction, V_Quat& q, bool fast)
{
    const float angle = direction.GetAngleBetween(V_VECTOR_Y_AXIS, fast);
    V_Vector axis;
    axis.Cross(V_VECTOR_Y_AXIS, direction);
    if (axis.MagnitudeSquared() < 1e-8f)
        axis = V_VECTOR_Z_AXIS;
    q.SetAxisAngle(axis, angle);
}

void V_Quat::SetFromFlatDirection(const V_Vector& direction, V_Quat& q, bool fast)
{
    SetFromDirection(V_Vector(direction.x, direction.y, 0.0f), q, fast);
}

void V_Quat::SetRotationArc(const V_Vector& to, const V_Vector& from, V_Quat& q)
{
    V_Vector c;
    c.Cross(from, to);
    // By the half-angle identities, (|to| |from| + dot, cross) is a multiple of the wanted
    // quaternion, so Normalize finishes it without trigonometry. From x to y it is (1, 0, 0, 1),
    // which becomes w = z = 0.7071, a quarter turn about z.
    const float w = std::sqrt(to.MagnitudeSquared() * from.MagnitudeSquared()) + to.Dot(from);
    // The bound is absolute, so both vectors should be of about unit length.
    if (w < 0.0001f)
    {
        // Opposite directions: a half turn about any axis at right angles to from.
        const V_Vector axis = Perpendicular(from);
        q.Set(0.0f, axis.x, axis.y, axis.z);
    }
    else
    {
        q.Set(w, c.x, c.y, c.z);
    }
    q.Normalize();
}

void V_Quat::GetRotationBetween(const V_Quat& qFirst, const V_Quat& qLast, V_Quat& out)
{
    // The assertions' text is kept as it always read.
    // clang-format off
    V_ASSERT(V_FABS( qFirst.Magnitude() - 1.0f ) < 0.05f);
    V_ASSERT(V_FABS( qLast.Magnitude() - 1.0f ) < 0.05f);
    // clang-format on
    Multiply(qFirst.Conjugate(), qLast, out);
    // Each input may be up to 5 percent off unit length, so the product can be about 10 percent
    // off.
    out.Normalize();
}

void V_Quat::SetFromRows(const float* row0, const float* row1, const float* row2)
{
    const float* m[3] = {row0, row1, row2};
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4 * w * w - 1, so s is 2 * w. A positive trace means w is above
    // 0.5 and dividing by s is accurate.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        const float r = 0.5f / s;
        Set(s * 0.5f, (m[1][2] - m[2][1]) * r, (m[2][0] - m[0][2]) * r, (m[0][1] - m[1][0]) * r);
    }
    else
    {
        static const int next[3] = {1, 2, 0};
        int i = 0;
        // Here w may be near zero, so the largest diagonal entry picks the largest of x, y and z
        // as the divisor. A half turn about x has diagonal (1, -1, -1): i = 0, s = 2, q[0] = 1,
        // stored as (0, -1, 0, 0).
        if (m[1][1] > m[0][0])
            i = 1;
        if (m[2][2] > m[i][i])
            i = 2;
        const int j = next[i];
        const int k = next[j];
        float q[3];
        float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
        q[i] = s * 0.5f;
        // For a true rotation s is at least 1 here; the test covers other input, where a zero
        // would divide.
        s = s != 0.0f ? 0.5f / s : 0.0f;
        const float qw = (m[k][j] - m[j][k]) * s;
        q[j] = (m[i][j] + m[j][i]) * s;
        q[k] = (m[i][k] + m[k][i]) * s;
        // The negation of the same rotation, as stored by the engine since the start.
        Set(qw, -q[0], -q[1], -q[2]);
    }
    ClampW();
}

void V_Quat::SetFromAxes(const V_Vector& xAxis, const V_Vector& yAxis, const V_Vector& zAxis)
{
    const float r0[3] = {xAxis.x, xAxis.y, xAxis.z};
    const float r1[3] = {yAxis.x, yAxis.y, yAxis.z};
    const float r2[3] = {zAxis.x, zAxis.y, zAxis.z};
    SetFromRows(r0, r1, r2);
}

void V_Quat::SetFromMatrix(const V_Matrix& m)
{
    // Reads the upper 3 by 3 alone. SetFromRows does not normalise, so rounding in the matrix is
    // removed afterwards.
    SetFromRows(m.m, m.m + 4, m.m + 8);
    Normalize();
}

void V_Quat::GetMatrix(V_Matrix& m) const
{
    m.SetIdentity();
    m.SetRotation(*this);
}

void V_Quat::Slerp(const V_Quat& from, const V_Quat& to, float t, V_Quat& out)
{
    SlerpWith(from, to, t, out, false);
}

// The SSE sines can run only from here, and only with one of the fast-math switches on; otherwise
// just the arc cosine is approximated.
void V_Quat::SlerpFast(const V_Quat& from, const V_Quat& to, float t, V_Quat& out)
{
    SlerpWith(from, to, t, out, true);
}
