/*
 * Checks how texture transforms reach the device and when V_Rasterizer's cached render state set
 * saves a call. Each test sets transforms, then compares three things: the number of SetTransform
 * calls, the matrix the device holds and the matrix and kind kept in the cache. Translations are
 * skipped when their offsets match the cache, full matrices are sent every time, and stages from 8
 * up are ignored. The later tests compare the environment map and reflection matrices with ones
 * built step by step from the view matrix.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <cmath>

using V_RasterizerTest::RasterizerFixture;

namespace
{
class TextureTransforms : public RasterizerFixture
{
protected:
    // Several tests compare this with a fixed number without resetting it, so they depend on the
    // fixture starting up without any SetTransform call.
    UINT Sent() { return m_pCalls->Calls(D3D9CALL_SetTransform); }

    // Asks the device itself and not the cache, so a call that was skipped or failed shows up.
    // Valid for stages 0 to 7, whose transform states are numbered in sequence.
    D3DMATRIX DeviceTransform(DWORD stage)
    {
        D3DMATRIX matrix = {};
        EXPECT_EQ(m_pDevice->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + stage), &matrix), D3D_OK);
        return matrix;
    }

    // Rotations come from the engine's sine tables: close to the library's, not equal.
    static void ExpectMatrix(const D3DMATRIX& device, const V_Matrix& expected)
    {
        // Element i of the flat matrix is row i / 4, column i % 4: element 9 is row 2, column 1,
        // which Direct3D calls _32.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(device.m[i / 4][i % 4], expected.m[i], 1e-5f) << "element " << i;
    }
};

// Builds the expected pan from an identity matrix. For two-dimensional texture coordinates
// Direct3D takes the offsets from the third row, elements 8 and 9, and not from the fourth as for
// positions.
V_Matrix Pan(float u, float v)
{
    V_Matrix pan;
    pan.m[8] = u;
    pan.m[9] = v;
    return pan;
}
} // namespace

TEST_F(TextureTransforms, PanSetTwiceMakesOneDeviceCallAndReachesTheStage)
{
    V_Rasterizer::SetTexturePan(3, 0.25f, -0.5f);
    V_Rasterizer::SetTexturePan(3, 0.25f, -0.5f);
    EXPECT_EQ(Sent(), 1u);
    const D3DMATRIX device = DeviceTransform(3);
    EXPECT_EQ(device._31, 0.25f);
    EXPECT_EQ(device._32, -0.5f);
    EXPECT_EQ(device._11, 1.0f);
    // The neighbouring stage must still hold identity.
    ExpectMatrix(DeviceTransform(2), V_Matrix());
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransformKinds[3],
              static_cast<DWORD>(V_TEXTURE_TRANSFORM_TRANSLATION));

    // A translation-only matrix is compared by its offsets alone.
    V_Matrix samePan = Pan(0.25f, -0.5f);
    // This element differs from the cached matrix, so comparing all sixteen would send it; the
    // unchanged call count shows that it was not looked at.
    samePan.m[0] = 2.0f;
    V_Rasterizer::SetTextureTransform(3, samePan, V_TEXTURE_TRANSFORM_TRANSLATION);
    EXPECT_EQ(Sent(), 1u);
    // Only the second offset changes, which is enough for a new call.
    V_Rasterizer::SetTexturePan(3, 0.25f, 0.0f);
    EXPECT_EQ(Sent(), 2u);
    EXPECT_EQ(DeviceTransform(3)._32, 0.0f);
}

TEST_F(TextureTransforms, FullMatricesAreAlwaysSentAndUnusedStagesNever)
{
    // The same rotation twice makes two calls, because matrices of this kind are not compared with
    // the cache.
    V_Rasterizer::SetTextureRotation(0, 0.5f);
    V_Rasterizer::SetTextureRotation(0, 0.5f);
    EXPECT_EQ(Sent(), 2u);
    // Row vectors: u' = u cos a - v sin a, v' = u sin a + v cos a.
    V_Matrix rotation;
    rotation.m[0] = rotation.m[5] = std::cos(0.5f);
    rotation.m[1] = std::sin(0.5f);
    rotation.m[4] = -std::sin(0.5f);
    ExpectMatrix(DeviceTransform(0), rotation);

    // A stage whose kind stays "none" is left alone whatever the matrix.
    V_Rasterizer::SetTextureTransform(1, Pan(4.0f, 4.0f), V_TEXTURE_TRANSFORM_NONE);
    EXPECT_EQ(Sent(), 2u);
    // Stages 8 to 15 have no device transform: neither sent nor cached.
    V_Rasterizer::SetTextureRotation(8, 0.5f);
    V_Rasterizer::SetTexturePan(15, 1.0f, 1.0f);
    EXPECT_EQ(Sent(), 2u);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransformKinds[8],
              static_cast<DWORD>(V_TEXTURE_TRANSFORM_NONE));
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransforms[15].m[8], 0.0f);
}

TEST_F(TextureTransforms, ResetSendsAZeroPanToEveryDeviceStageOnce)
{
    V_Rasterizer::ResetTextureTransforms();
    // The device already holds identity, but the cached kinds are still "none", so a zero pan
    // counts as a change on each of the eight device stages. The second reset finds the same pans
    // cached and sends nothing.
    EXPECT_EQ(Sent(), 8u);
    V_Rasterizer::ResetTextureTransforms();
    EXPECT_EQ(Sent(), 8u);
    ExpectMatrix(DeviceTransform(7), V_Matrix());
}

TEST_F(TextureTransforms, FailedCallIsReportedAndTheCacheKeepsTheNewMatrix)
{
    // The failure and the expected message box have to be set up before the pan that triggers
    // them.
    D3D9FailNextCall(m_pDevice, D3D9CALL_SetTransform, E_FAIL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::SetTextureTransform -- SetTransform() failed.", IDOK);
    V_Rasterizer::SetTexturePan(1, 0.5f, 0.5f);
    ExpectMatrix(DeviceTransform(1), V_Matrix());
    // The cache took the pan although the device refused it, so repeating it is skipped and the
    // device keeps identity. The one call counted is the failed one.
    V_Rasterizer::SetTexturePan(1, 0.5f, 0.5f);
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransforms[1].m[9], 0.5f);
}

TEST_F(TextureTransforms, AppliedSetSendsItsTransforms)
{
    // Starts from a copy of the current set, so the two stages changed below are the only
    // differences.
    V_RenderStateSet set = V_Rasterizer::GetRenderStateSet();
    set.m_TextureTransforms[2] = Pan(0.125f, 0.75f);
    set.m_TextureTransformKinds[2] = V_TEXTURE_TRANSFORM_TRANSLATION;
    // Full matrices are always sent, so if stage 9 were passed on it would raise the count on both
    // applies.
    set.m_TextureTransforms[9].SetRotationZ(1.0f);
    set.m_TextureTransformKinds[9] = V_TEXTURE_TRANSFORM_MATRIX;
    V_Rasterizer::ApplyRenderStateSet(set);
    EXPECT_EQ(Sent(), 1u);
    // Render states equal to the current ones are filtered out, so applying a whole set costs only
    // what differs.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetRenderState), 0u);
    EXPECT_EQ(DeviceTransform(2)._31, 0.125f);
    EXPECT_EQ(DeviceTransform(2)._32, 0.75f);
    V_Rasterizer::ApplyRenderStateSet(set);
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(TextureTransforms, DeviceResetForgetsThemWithTheDevice)
{
    V_Rasterizer::SetTexturePan(0, 0.25f, 0.25f);
    D3D9ForceDeviceLost(m_pDevice, 0);
    // The first two frames after the loss bring the device back, with exactly one Reset between
    // them.
    V_Rasterizer::PresentScene();
    V_Rasterizer::PresentScene();
    ASSERT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 1u);
    // The reset device holds identity again, and so does the cache: the same pan reaches the device once more.
    ExpectMatrix(DeviceTransform(0), V_Matrix());
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransformKinds[0],
              static_cast<DWORD>(V_TEXTURE_TRANSFORM_NONE));
    // Counted after the reset, so the difference covers the repeated pan alone.
    const UINT before = Sent();
    V_Rasterizer::SetTexturePan(0, 0.25f, 0.25f);
    EXPECT_EQ(Sent(), before + 1);
    EXPECT_EQ(DeviceTransform(0)._31, 0.25f);
}

TEST_F(TextureTransforms, EnvironmentMapTransformUndoesTheViewRotationWithDepthFlipped)
{
    // The view looks along the diagonal (1, 1, 1) from an eye away from the origin, so the
    // rotation mixes all three axes and a translation left in by mistake would show.
    V_Rasterizer::SetViewMatrix(V_Vector(50.0f, -20.0f, 7.0f), V_Vector(51.0f, -19.0f, 8.0f), V_Vector(0, 0, 1));
    V_Rasterizer::SetEnvironmentMapTransform(2);
    const D3DMATRIX device = DeviceTransform(2);
    V_Matrix environment;
    for (int i = 0; i < 16; ++i)
        environment.m[i] = device.m[i / 4][i % 4];
    // The view's rotation followed by the transform leaves x and y and negates z; the eye's position plays no part.
    V_Matrix rotation = V_Rasterizer::GetViewMatrix();
    rotation.ClearTranslation();
    V_Matrix product;
    // Checks the property and not a formula: the product must be the flip, which holds only if the
    // transform is the inverse of the view rotation followed by the flip.
    product.Multiply(rotation, environment);
    V_Matrix flip;
    flip.m[10] = -1.0f;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], flip.m[i], 1e-5f) << "element " << i;
    EXPECT_EQ(V_Rasterizer::GetRenderStateSet().m_TextureTransformKinds[2],
              static_cast<DWORD>(V_TEXTURE_TRANSFORM_MATRIX));
}

TEST_F(TextureTransforms, ReflectionProjectsCameraSpacePositionsAndSetsItsStageOnce)
{
    V_Rasterizer::SetViewMatrix(V_Vector(10.0f, 0.0f, 5.0f), V_Vector(10.0f, 10.0f, 5.0f), V_Vector(0, 0, 1));
    V_Matrix projectorView;
    // The projector gets a different offset on each axis and a horizontal scale of 2, so a swapped
    // axis or a wrong order of factors changes the result.
    projectorView.SetTranslation(1.0f, 2.0f, 3.0f);
    V_Matrix projectorProjection;
    projectorProjection.m[0] = 2.0f;
    V_Rasterizer::SetTextureReflection(1, projectorView, projectorProjection);

    // A camera-space point goes back to the world, through the projector, and into texture space.
    V_Matrix expected = V_Rasterizer::GetViewMatrix();
    // With row vectors the factors apply from left to right, so the inverse of the view has to
    // come first. In each Multiply below, the destination is also the left factor.
    expected.InvertOrthonormal();
    expected.Multiply(expected, projectorView);
    expected.Multiply(expected, projectorProjection);
    V_Matrix scaleBias;
    // Maps clip space to texture space: u = 0.5x + 0.5w and v = -0.5y + 0.5w, with w copied into
    // the third coordinate for the divide. At x = -w, u / w is 0 and at x = w it is 1; y = w, the
    // top edge, gives 0. Depth is dropped.
    scaleBias.Clear();
    scaleBias.m[0] = 0.5f;
    scaleBias.m[5] = -0.5f;
    scaleBias.m[12] = scaleBias.m[13] = 0.5f;
    scaleBias.m[14] = scaleBias.m[15] = 1.0f;
    expected.Multiply(expected, scaleBias);
    ExpectMatrix(DeviceTransform(1), expected);
    DWORD flags = 0;
    DWORD index = 0;
    m_pDevice->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    m_pDevice->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &index);
    // Three coordinates plus the projected flag, 3 + 0x100, make the device divide by the third.
    // The index value 0x20000 selects camera-space positions as texture coordinates, which is why
    // the matrix starts by undoing the view.
    EXPECT_EQ(flags, 0x103u);
    EXPECT_EQ(index, 0x20000u);

    // Taken before the same reflection is set again: the stage states are compared with the cache
    // and skipped, the matrix is not.
    const UINT stageStates = m_pCalls->Calls(D3D9CALL_SetTextureStageState);
    const UINT transforms = Sent();
    V_Rasterizer::SetTextureReflection(1, projectorView, projectorProjection);
    EXPECT_EQ(Sent(), transforms + 1) << "a full matrix is always sent";
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_SetTextureStageState), stageStates) << "the stage already projects";
}
