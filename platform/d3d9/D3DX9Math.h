#pragma once
// The utility library's matrix builders that the renderer's viewing parameters call, in Direct3D's row-vector
// convention (a point is a row, p × M). Each returns its output matrix.

#include "d3d9/D3D9Types.h"

struct D3DXVECTOR3
{
    float x;
    float y;
    float z;
};

// The plane a x + b y + c z + d = 0.
struct D3DXPLANE
{
    float a;
    float b;
    float c;
    float d;
};

using D3DXMATRIX = D3DMATRIX;

// Right-handed look-at: the camera looks along the negated third column.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);
// Right-handed perspective of a vertical field of view; depth maps to 0..1.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf);
// Right-handed orthographic projection of a w by h volume; depth maps to 0..1.
D3DXMATRIX* D3DXMatrixOrthoRH(D3DXMATRIX* pOut, float w, float h, float zn, float zf);
// Mirror image in the plane, which is normalised first.
D3DXMATRIX* D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane);
