#include "d3d9/D3DX9Math.h"

#include <gtest/gtest.h>
#include <numbers>

namespace
{
// A point as a row times the matrix, divided by w.
D3DXVECTOR3 Transform(const D3DXMATRIX& m, float x, float y, float z)
{
    const float in[4] = {x, y, z, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column)
        for (int k = 0; k < 4; ++k)
            out[column] += in[k] * m.m[k][column];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

void ExpectPoint(const D3DXVECTOR3& p, float x, float y, float z)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}
} // namespace

TEST(D3DX9Math, LookAtPutsTheTargetOnTheNegativeZAxis)
{
    const D3DXVECTOR3 eye = {1.0f, 2.0f, 3.0f};
    const D3DXVECTOR3 at = {1.0f, 7.0f, 3.0f};
    const D3DXVECTOR3 up = {0.0f, 0.0f, 1.0f};
    D3DXMATRIX view;
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    ExpectPoint(Transform(view, 1.0f, 7.0f, 3.0f), 0.0f, 0.0f, -5.0f);
    ExpectPoint(Transform(view, 1.0f, 2.0f, 4.0f), 0.0f, 1.0f, 0.0f); // world up is view up
    ExpectPoint(Transform(view, 2.0f, 2.0f, 3.0f), 1.0f, 0.0f, 0.0f); // looking along +y, +x is to the right
}

TEST(D3DX9Math, ProjectionsMapNearAndFarToDepthZeroAndOne)
{
    D3DXMATRIX perspective;
    D3DXMatrixPerspectiveFovRH(&perspective, std::numbers::pi_v<float> / 2.0f, 2.0f, 1.0f, 100.0f);
    ExpectPoint(Transform(perspective, 0.0f, 0.0f, -1.0f), 0.0f, 0.0f, 0.0f);
    ExpectPoint(Transform(perspective, 0.0f, 0.0f, -100.0f), 0.0f, 0.0f, 1.0f);
    // A vertical field of view of 90 degrees: y = -z is the top edge; x is narrowed by the aspect ratio.
    ExpectPoint(Transform(perspective, 4.0f, 2.0f, -2.0f), 1.0f, 1.0f, Transform(perspective, 0, 0, -2.0f).z);

    D3DXMATRIX ortho;
    D3DXMatrixOrthoRH(&ortho, 4.0f, 2.0f, 1.0f, 11.0f);
    ExpectPoint(Transform(ortho, 2.0f, -1.0f, -1.0f), 1.0f, -1.0f, 0.0f);
    ExpectPoint(Transform(ortho, 0.0f, 0.0f, -6.0f), 0.0f, 0.0f, 0.5f);
}

TEST(D3DX9Math, ReflectMirrorsInTheNormalisedPlane)
{
    D3DXMATRIX mirror;
    const D3DXPLANE ground = {0.0f, 0.0f, 1.0f, 0.0f};
    D3DXMatrixReflect(&mirror, &ground);
    ExpectPoint(Transform(mirror, 1.0f, 2.0f, 3.0f), 1.0f, 2.0f, -3.0f);
    // z = 1, given with an unnormalised normal.
    const D3DXPLANE raised = {0.0f, 0.0f, 2.0f, -2.0f};
    D3DXMatrixReflect(&mirror, &raised);
    ExpectPoint(Transform(mirror, 5.0f, 0.0f, 3.0f), 5.0f, 0.0f, -1.0f);
}
