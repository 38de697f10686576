/*
 * Builds right-handed view, projection and reflection matrices for row vectors, with translation
 * in the fourth row. Each function fills all sixteen elements of pOut through SetRow and returns
 * pOut, so calls can be nested.
 */
#include "d3d9/D3DX9Math.h"

#include <cmath>

namespace
{
D3DXVECTOR3 Subtract(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector stays zero.
D3DXVECTOR3 Normalize(const D3DXVECTOR3& v)
{
    const float length = std::sqrt(Dot(v, v));
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

void SetRow(D3DXMATRIX& m, int row, float a, float b, float c, float d)
{
    m.m[row][0] = a;
    m.m[row][1] = b;
    m.m[row][2] = c;
    m.m[row][3] = d;
}
} // namespace

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp)
{
    // z points from the target back to the eye, because a right-handed view looks along negative
    // z.
    const D3DXVECTOR3 z = Normalize(Subtract(*pEye, *pAt));
    // Up must not be parallel to the view direction, or x and y become zero. y needs no
    // normalizing, being the cross product of perpendicular unit vectors.
    const D3DXVECTOR3 x = Normalize(Cross(*pUp, z));
    const D3DXVECTOR3 y = Cross(z, x);
    SetRow(*pOut, 0, x.x, y.x, z.x, 0.0f);
    SetRow(*pOut, 1, x.y, y.y, z.y, 0.0f);
    SetRow(*pOut, 2, x.z, y.z, z.z, 0.0f);
    // The dot products move the eye to the origin.
    SetRow(*pOut, 3, -Dot(x, *pEye), -Dot(y, *pEye), -Dot(z, *pEye), 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf)
{
    // Cotangent of half the angle: 90 degrees gives 1, and an aspect of 2 then gives an xScale of
    // 0.5.
    const float yScale = std::cos(fovy * 0.5f) / std::sin(fovy * 0.5f);
    const float xScale = yScale / aspect;
    SetRow(*pOut, 0, xScale, 0.0f, 0.0f, 0.0f);
    SetRow(*pOut, 1, 0.0f, yScale, 0.0f, 0.0f);
    // Depth runs from 0 to 1: after division by w = -z, z = -zn gives 0 and z = -zf gives 1.
    SetRow(*pOut, 2, 0.0f, 0.0f, zf / (zn - zf), -1.0f);
    SetRow(*pOut, 3, 0.0f, 0.0f, zn * zf / (zn - zf), 0.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf)
{
    SetRow(*pOut, 0, 2.0f / w, 0.0f, 0.0f, 0.0f);
    SetRow(*pOut, 1, 0.0f, 2.0f / h, 0.0f, 0.0f);
    // Also maps -zn to 0 and -zf to 1, but w stays 1, so there is no perspective.
    SetRow(*pOut, 2, 0.0f, 0.0f, 1.0f / (zn - zf), 0.0f);
    SetRow(*pOut, 3, 0.0f, 0.0f, zn / (zn - zf), 1.0f);
    return pOut;
}

D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane)
{
    D3DXPLANE p = *pPlane;
    // d is scaled with the normal to keep the same plane: (0, 2, 0, -4) becomes (0, 1, 0, -2),
    // which mirrors y = 5 to -1. A zero normal skips the division and yields the identity.
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length != 0.0f)
        p = {p.a / length, p.b / length, p.c / length, p.d / length};
    SetRow(*pOut, 0, 1.0f - 2.0f * p.a * p.a, -2.0f * p.b * p.a, -2.0f * p.c * p.a, 0.0f);
    SetRow(*pOut, 1, -2.0f * p.a * p.b, 1.0f - 2.0f * p.b * p.b, -2.0f * p.c * p.b, 0.0f);
    SetRow(*pOut, 2, -2.0f * p.a * p.c, -2.0f * p.b * p.c, 1.0f - 2.0f * p.c * p.c, 0.0f);
    SetRow(*pOut, 3, -2.0f * p.a * p.d, -2.0f * p.b * p.d, -2.0f * p.c * p.d, 1.0f);
    return pOut;
}
