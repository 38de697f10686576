#pragma once
// A rotation as a unit quaternion, w first. "a then b" is the Hamilton product b ⊗ a, the order of the matrix
// product A × B; v' = q v q*.

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/math/V_Vector.h"

class V_Matrix;

class V_Quat
{
public:
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr V_Quat() = default;
    // The rotation by radians about the axis (not the four components: those go through Set).
    V_Quat(float axisX, float axisY, float axisZ, float radians)
    {
        SetAxisAngle(V_Vector(axisX, axisY, axisZ), radians);
    }
    static V_Quat FromComponents(float qw, float qx, float qy, float qz)
    {
        V_Quat q;
        q.Set(qw, qx, qy, qz);
        return q;
    }

    void Set(float qw, float qx, float qy, float qz)
    {
        w = qw;
        x = qx;
        y = qy;
        z = qz;
    }
    void SetIdentity() { Set(1.0f, 0.0f, 0.0f, 0.0f); }

    bool operator==(const V_Quat& q) const { return w == q.w && x == q.x && y == q.y && z == q.z; }
    bool operator!=(const V_Quat& q) const { return !(*this == q); }
    bool IsEqual(const V_Quat& q, float tolerance) const;
    float MagnitudeSquared() const { return w * w + x * x + y * y + z * z; }
    float Magnitude() const;
    void Normalize();
    void Negate() { Set(-w, -x, -y, -z); }
    V_Quat Conjugate() const { return FromComponents(w, -x, -y, -z); }
    float Dot(const V_Quat& q) const { return w * q.w + x * q.x + y * q.y + z * q.z; }

    void SetAxisAngle(const V_Vector& axis, float radians);
    void SetAxisAngleDegrees(const V_Vector& axis, float degrees)
    {
        SetAxisAngle(axis, degrees * V_DEGREES_TO_RADIANS);
    }
    void GetAxisAngle(V_Vector& axis, float& radians) const;
    void GetAxisAngle(float& ax, float& ay, float& az, float& radians) const;
    void GetAxisAngleDegrees(V_Vector& axis, float& degrees) const;
    void GetAxisAngleDegrees(float& ax, float& ay, float& az, float& degrees) const;
    float GetAngle(bool fast = false) const;
    float GetAngleDegrees(bool fast = false) const { return GetAngle(fast) * V_RADIANS_TO_DEGREES; }

    // out := a then b.
    static void Multiply(const V_Quat& a, const V_Quat& b, V_Quat& out);
    // b := a then b.
    static void MultiplyInto(const V_Quat& a, V_Quat& b) { Multiply(a, b, b); }

    // q := (turn about the axis) then q: the axis is seen in q's own frame.
    static void RotateAboutLocalAxis(const V_Vector& axis, V_Quat& q, float radians);
    // q := q then (turn about the axis): the axis is in world coordinates.
    static void RotateAboutAxis(V_Quat& q, const V_Vector& axis, float radians);
    static void RotateAboutAxis(V_Quat& q, float ax, float ay, float az, float radians)
    {
        RotateAboutAxis(q, V_Vector(ax, ay, az), radians);
    }
    static void RotateAboutAxisDegrees(V_Quat& q, const V_Vector& axis, float degrees)
    {
        RotateAboutAxis(q, axis, degrees * V_DEGREES_TO_RADIANS);
    }
    static void RotateAboutAxisDegrees(V_Quat& q, float ax, float ay, float az, float degrees)
    {
        RotateAboutAxisDegrees(q, V_Vector(ax, ay, az), degrees);
    }
    void SetHeadingPitch(float heading, float pitch);
    void SetHeadingPitchDegrees(float heading, float pitch)
    {
        SetHeadingPitch(heading * V_DEGREES_TO_RADIANS, pitch * V_DEGREES_TO_RADIANS);
    }
    static void RotateByMatrix(const V_Matrix& m, V_Quat& q);

    void RotateVector(V_Vector& v) const;
    void GetXAxis(V_Vector& out) const;
    void GetYAxis(V_Vector& out) const;
    void GetZAxis(V_Vector& out) const;
    void GetAxes(V_Vector& xAxis, V_Vector& yAxis, V_Vector& zAxis) const;
    void GetForwardVector(V_Vector& out) const;
    void GetFlatForwardVector(V_Vector& out) const;
    float GetHeading(bool fast = false) const;
    float GetPitch(bool fast = false) const;
    void GetHeadingAndPitch(float& heading, float& pitch, bool fast = false) const;
    float GetRoll(bool fast = false) const;
    float GetHeadingDegrees(bool fast = false) const { return GetHeading(fast) * V_RADIANS_TO_DEGREES; }
    float GetPitchDegrees(bool fast = false) const { return GetPitch(fast) * V_RADIANS_TO_DEGREES; }
    float GetRollDegrees(bool fast = false) const { return GetRoll(fast) * V_RADIANS_TO_DEGREES; }
    void GetHeadingAndPitchDegrees(float& heading, float& pitch, bool fast = false) const;

    static void SetFromDirection(const V_Vector& direction, V_Quat& q, bool fast = false);
    static void SetFromFlatDirection(const V_Vector& direction, V_Quat& q, bool fast = false);
    static void SetRotationArc(const V_Vector& to, const V_Vector& from, V_Quat& q);
    // The rotation that, applied after first, gives last.
    static void GetRotationBetween(const V_Quat& qFirst, const V_Quat& qLast, V_Quat& out);
    void SetFromAxes(const V_Vector& xAxis, const V_Vector& yAxis, const V_Vector& zAxis);
    void SetFromMatrix(const V_Matrix& m);
    void GetMatrix(V_Matrix& m) const;

    static void Slerp(const V_Quat& from, const V_Quat& to, float t, V_Quat& out);
    static void SlerpFast(const V_Quat& from, const V_Quat& to, float t, V_Quat& out);

private:
    void ClampW() { w = V_Clamp(w, -1.0f, 1.0f); }
    // Rotation from a 3 by 3 given row by row; the result is not normalised.
    void SetFromRows(const float* row0, const float* row1, const float* row2);
};
