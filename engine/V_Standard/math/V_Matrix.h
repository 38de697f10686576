#pragma once
// The engine's 4 by 4 transform: sixteen floats row-major, row vectors (p × M), rows 0 to 2 the images of the axes and
// row 3 the translation. A × B applies A first. Stored 16-byte aligned for the SSE product.

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

class alignas(16) V_Matrix : public V_AlignedHeap<V_MATRIX_SOURCE_FILE>
{
public:
    float m[16];

    V_Matrix() { SetIdentity(); }
    explicit V_Matrix(const V_Quat& q);
    explicit V_Matrix(const V_Vector& translation);
    V_Matrix(const V_Vector& translation, const V_Quat& q);
    V_Matrix(const V_Matrix&) = default;
    V_Matrix& operator=(const V_Matrix&) = default;

    float& operator()(int row, int column) { return m[4 * row + column]; }
    float operator()(int row, int column) const { return m[4 * row + column]; }

    void SetIdentity();
    void Clear();
    bool operator!=(const V_Matrix& other) const;
    // Bit comparison, for tests: it says so on the trace output every time.
    bool operator==(const V_Matrix& other) const;

    // Translation row.
    void SetTranslation(const V_Vector& v) { SetTranslation(v.x, v.y, v.z); }
    void SetTranslation(float x, float y, float z);
    void GetTranslation(V_Vector& out) const { out.Set(m[12], m[13], m[14]); }
    void GetTranslation(float& x, float& y, float& z) const;
    void CopyTranslation(const V_Matrix& other) { SetTranslation(other.m[12], other.m[13], other.m[14]); }
    void AddTranslation(const V_Vector& v) { AddTranslation(v.x, v.y, v.z); }
    void AddTranslation(float x, float y, float z);
    void ScaleTranslation(const V_Vector& v) { ScaleTranslation(v.x, v.y, v.z); }
    void ScaleTranslation(float x, float y, float z);
    void ScaleTranslation(float s) { ScaleTranslation(s, s, s); }
    void ClearTranslation() { SetTranslation(0.0f, 0.0f, 0.0f); }

    // Rotation part: the upper 3 by 3 only.
    void SetRotation(const V_Quat& q);
    void SetRotationAndTranslation(const V_Quat& q, const V_Vector& t);
    void SetRotation(const V_Vector& axis, float radians);
    void SetRotation(float x, float y, float z, float radians) { SetRotation(V_Vector(x, y, z), radians); }
    void SetRotationDegrees(float x, float y, float z, float degrees);
    void SetRotationDegrees(const V_Vector& axis, float degrees) { SetRotation(axis, degrees * V_DEGREES_TO_RADIANS); }
    void SetRotationX(float radians);
    void SetRotationY(float radians);
    void SetRotationZ(float radians);
    void SetRotationXDegrees(float degrees) { SetRotationX(degrees * V_DEGREES_TO_RADIANS); }
    void SetRotationYDegrees(float degrees) { SetRotationY(degrees * V_DEGREES_TO_RADIANS); }
    void SetRotationZDegrees(float degrees) { SetRotationZ(degrees * V_DEGREES_TO_RADIANS); }
    void ClearRotation();
    void SetAxes(const V_Vector& x, const V_Vector& y, const V_Vector& z);
    void GetAxes(V_Vector& x, V_Vector& y, V_Vector& z) const;
    void CopyRotation(const V_Matrix& other);
    void GetRotationMatrix(V_Matrix& out) const;
    void GetRotation(V_Quat& out) const;
    void GetAxisAngle(V_Vector& axis, float& radians) const;
    void GetAxisAngleDegrees(float& x, float& y, float& z, float& degrees) const;
    void GetAxisAngleDegrees(V_Vector& axis, float& degrees) const;
    void GetAxisAngle(float& x, float& y, float& z) const;

    // this := a × b; this may be a or b.
    void Multiply(const V_Matrix& a, const V_Matrix& b);
    static void MultiplyScalar(const V_Matrix& a, const V_Matrix& b, V_Matrix& out);
    static void MultiplySSE(const V_Matrix& a, const V_Matrix& b, V_Matrix& out);
    // this := this × b.
    V_Matrix& operator*=(const V_Matrix& b)
    {
        Multiply(*this, b);
        return *this;
    }
    // this := b × this.
    void PreMultiply(const V_Matrix& b) { Multiply(b, *this); }

    // Left products: the step acts in the matrix's own frame, before the existing transform.
    void Scale(float x, float y, float z);
    void Scale(const V_Vector& v) { Scale(v.x, v.y, v.z); }
    void Translate(float x, float y, float z);
    void Translate(const V_Vector& v) { Translate(v.x, v.y, v.z); }
    void Rotate(const V_Quat& q);
    void Rotate(const V_Vector& axis, float radians);
    void Rotate(float x, float y, float z, float radians) { Rotate(V_Vector(x, y, z), radians); }
    void RotateDegrees(float x, float y, float z, float degrees);
    void RotateDegrees(const V_Vector& axis, float degrees) { Rotate(axis, degrees * V_DEGREES_TO_RADIANS); }
    void Rotate(const V_Matrix& other);
    void PostRotate(const V_Vector& axis, float radians);

    bool Invert();
    bool InvertSSE();
    void InvertOrthonormal();
    void Transpose();
    void GetAdjoint();
    float GetDeterminant() const;

    static void Interpolate(const V_Matrix& from, const V_Matrix& to, V_Matrix& out, float t);

    // Chooses the SSE product. The switch is V_CPU's; processor detection turns it on at start-up when the
    // processor has SSE.
    static void EnableSSE();
    static void DisableSSE();
    static bool IsSSEEnabled();

private:
    void LeftMultiplyStep(const V_Matrix& step);
};

static_assert(sizeof(V_Matrix) == 64 && alignof(V_Matrix) == 16);
