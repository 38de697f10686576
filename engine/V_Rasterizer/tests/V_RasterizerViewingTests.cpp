/*
 * Checks how the rasterizer keeps the world, view and projection matrices and the viewport, and
 * what it derives from them: camera axes, pick rays, screen positions and visibility. A test sets
 * values through V_Rasterizer, then compares the kept ones with those read back from the device,
 * since the two must agree. The derived queries work from the kept state, so the view or
 * projection has to be set before they are asked. The world has z up, and view space looks along
 * negative z, which gives the expected numbers their signs.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/scene/V_SwivelCamera.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/math/V_Math.h"

#include <gtest/gtest.h>

using V_RasterizerTest::RasterizerFixture;

namespace
{
// Compares one component at a time so that a failure shows which axis is off. The default
// tolerance allows for float rounding in normalised vectors and matrix products.
void ExpectXyz(const V_Vector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// The angle is in radians. Width and height are left as the struct sets them, so a caller that
// wants an orthographic projection fills them in afterwards.
V_ProjectionParameters Projection(float fieldOfView, float aspect, float nearDistance, float farDistance)
{
    V_ProjectionParameters p;
    p.m_FieldOfView = fieldOfView;
    p.m_AspectRatio = aspect;
    p.m_Near = nearDistance;
    p.m_Far = farDistance;
    return p;
}

// Adds readers for what the device holds, so that a test can tell a value that was sent from one
// that was merely kept.
class ViewingFixture : public RasterizerFixture
{
protected:
    // Uses EXPECT because GoogleTest's ASSERT macros cannot return from a function that has a
    // result. The matrix starts zeroed, so a failed read gives zeros and not stray values.
    D3DMATRIX DeviceTransform(D3DTRANSFORMSTATETYPE state)
    {
        D3DMATRIX m = {};
        EXPECT_EQ(m_pDevice->GetTransform(state, &m), D3D_OK);
        return m;
    }

    // Works like DeviceTransform: a failed read is reported and yields an empty viewport.
    D3DVIEWPORT9 DeviceViewport()
    {
        D3DVIEWPORT9 v = {};
        EXPECT_EQ(m_pDevice->GetViewport(&v), D3D_OK);
        return v;
    }
};
} // namespace

TEST_F(ViewingFixture, StartLooksAlongYWithZUpOverTheWholeFrameBuffer)
{
    V_Vector right, up, direction;
    V_Rasterizer::GetCameraRight(right);
    V_Rasterizer::GetCameraUp(up);
    V_Rasterizer::GetCameraDirection(direction);
    // The three axes fit together as right = direction x up: y cross z gives x.
    ExpectXyz(direction, 0.0f, 1.0f, 0.0f);
    ExpectXyz(up, 0.0f, 0.0f, 1.0f);
    ExpectXyz(right, 1.0f, 0.0f, 0.0f);
    V_Viewport viewport;
    V_Rasterizer::GetViewport(viewport);
    EXPECT_EQ(viewport.m_Width, 640u);
    EXPECT_EQ(viewport.m_Height, 480u);
    V_ViewingParameters parameters;
    V_Rasterizer::GetViewingParameters(parameters);
    EXPECT_EQ(parameters.m_Projection.m_Far, 1000.0f);
    // The start-up aspect ratio is that of the frame buffer, 640 / 480.
    EXPECT_EQ(parameters.m_Projection.m_AspectRatio, 4.0f / 3.0f);
    // What the device holds is what the rasterizer keeps.
    EXPECT_FLOAT_EQ(DeviceTransform(D3DTS_VIEW).m[2][2], V_Rasterizer::GetViewMatrix().m[10]);
}

TEST_F(ViewingFixture, PerspectiveProjectionTakesAHorizontalFieldOfView)
{
    V_Rasterizer::SetProjectionMatrix(Projection(V_PI / 2.0f, 2.0f, 1.0f, 100.0f));
    const D3DMATRIX m = DeviceTransform(D3DTS_PROJECTION);
    // Half of the 90 degree angle is 45, so the horizontal scale is 1 / tan(45) = 1, and the
    // vertical one is that times the aspect ratio, 2. Were the angle vertical, the scales would be
    // 0.5 and 1.
    EXPECT_NEAR(m._11, 1.0f, 1e-6f);
    EXPECT_NEAR(m._22, 2.0f, 1e-6f);
    // For a right-handed projection the depth terms are far / (near - far) = 100 / (1 - 100), and
    // near times that. They are equal here because near is 1.
    EXPECT_NEAR(m._33, -100.0f / 99.0f, 1e-6f);
    EXPECT_EQ(m._34, -1.0f);
    EXPECT_NEAR(m._43, -100.0f / 99.0f, 1e-6f);
    EXPECT_EQ(m._44, 0.0f);
    // The near-plane half extents show in a pick ray through the top right corner.
    const RECT rect = {0, 0, 640, 480};
    V_Vector ray;
    V_Rasterizer::GetPickRayDirection(rect, 640, 0, ray);
    // At near distance 1 the half width is tan(45) = 1 and the half height is 1 / 2 = 0.5. The
    // camera still looks along y, so the corner lies at x 1, y 1, z 0.5 before normalising.
    V_Vector expected(1.0f, 1.0f, 0.5f);
    expected.Normalize();
    ExpectXyz(ray, expected.x, expected.y, expected.z);

    V_Rasterizer::SetOrthographicProjectionMatrix(
        []
        {
            V_ProjectionParameters p = Projection(V_PI / 2.0f, 2.0f, 1.0f, 11.0f);
            p.m_Width = 8.0f;
            p.m_Height = 4.0f;
            return p;
        }());
    const D3DMATRIX o = DeviceTransform(D3DTS_PROJECTION);
    EXPECT_FLOAT_EQ(o._11, 2.0f / 8.0f * 2.0f);
    EXPECT_FLOAT_EQ(o._22, 2.0f / 4.0f * 2.0f);
    // Orthographic depth is linear: 1 / (near - far) = 1 / (1 - 11) = -0.1, and the offset is near
    // times that, the same number.
    EXPECT_FLOAT_EQ(o._33, -0.1f);
    EXPECT_FLOAT_EQ(o._43, -0.1f);
    EXPECT_EQ(o._44, 1.0f);

    VorneTest::ExpectAssertion(u"projectionParamters.m_AspectRatio != 0.0f");
    // The call is refused before anything is sent, so the device still holds the orthographic
    // matrix from above.
    V_Rasterizer::SetProjectionMatrix(Projection(1.0f, 0.0f, 1.0f, 10.0f));
    EXPECT_FLOAT_EQ(DeviceTransform(D3DTS_PROJECTION)._11, o._11) << "a zero aspect ratio changes nothing";
}

TEST_F(ViewingFixture, ViewNearerThanTheNearPlaneIsIgnored)
{
    const V_Vector up(0.0f, 0.0f, 1.0f);
    // Eye and target are 0.5 apart, less than the near distance. The whole call is dropped, so the
    // target stays at the start-up point one unit along y.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, 0.0f, 0.5f), V_Vector(), up);
    V_Vector eye, target, keptUp;
    V_Rasterizer::GetViewMatrixParameters(eye, target, keptUp);
    ExpectXyz(target, 0.0f, 1.0f, 0.0f);

    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -10.0f, 2.0f), V_Vector(0.0f, 0.0f, 2.0f), up);
    V_Rasterizer::GetViewMatrixParameters(eye, target, keptUp);
    ExpectXyz(eye, 0.0f, -10.0f, 2.0f);
    V_Vector inView;
    V_Rasterizer::TransformToViewSpace(V_Vector(0.0f, 0.0f, 2.0f), inView);
    // View space looks down negative z, so a target 10 units ahead lands at z = -10.
    ExpectXyz(inView, 0.0f, 0.0f, -10.0f);
    EXPECT_TRUE(V_Rasterizer::IsPointVisible(V_Vector(0.0f, 0.0f, 2.0f)));
    EXPECT_FALSE(V_Rasterizer::IsPointVisible(V_Vector(0.0f, -20.0f, 2.0f))) << "behind the eye";

    // A direction is scaled past the near plane, so it is never ignored.
    V_Rasterizer::SetViewDirection(V_Vector(5.0f, 0.0f, 0.0f), V_Vector(0.0f, -0.01f, 0.0f), up);
    V_Vector direction;
    V_Rasterizer::GetCameraDirection(direction);
    ExpectXyz(direction, 0.0f, -1.0f, 0.0f);
    V_Rasterizer::GetViewMatrixParameters(eye, target, keptUp);
    // The direction was only 0.01 long. It is stretched to length 2 and added to the eye: (5, 0,
    // 0) becomes (5, -2, 0).
    ExpectXyz(target, 5.0f, -2.0f, 0.0f);
}

TEST_F(ViewingFixture, ViewportIsWidenedFromZeroAndCutToTheSurface)
{
    struct Case
    {
        V_Viewport asked;
        uint32_t width;
        uint32_t height;
    };
    // A width of 0 becomes 1. The last case loses its offset from each side: 640 - 10 = 630 and
    // 480 - 20 = 460.
    const Case cases[] = {
        {V_Viewport(0, 0, 0, 100), 1, 100},
        {V_Viewport(0, 0, 2000, 2000), 640, 480},
        {V_Viewport(10, 20, 300, 200), 300, 200},
        // A viewport away from the corner is cut at the surface's edge, which the device requires.
        {V_Viewport(10, 20, 2000, 2000), 630, 460},
    };
    for (const Case& c : cases)
    {
        V_Rasterizer::SetViewport(c.asked);
        // The getter has to return the corrected viewport, not the one asked for, or the kept
        // state would differ from the device's.
        V_Viewport kept;
        V_Rasterizer::GetViewport(kept);
        EXPECT_EQ(kept.m_Width, c.width);
        EXPECT_EQ(kept.m_Height, c.height);
        const D3DVIEWPORT9 sent = DeviceViewport();
        EXPECT_EQ(sent.Width, c.width);
        EXPECT_EQ(sent.Height, c.height);
        // The correction touches the size and leaves the position as it was asked.
        EXPECT_EQ(sent.X, c.asked.m_X);
    }
}

TEST_F(ViewingFixture, ScreenPositionAndPickRayAgreeOnTheViewCentre)
{
    const V_Vector eye(3.0f, -4.0f, 5.0f);
    const V_Vector target(10.0f, 2.0f, 1.0f);
    V_Rasterizer::SetViewMatrix(eye, target, V_Vector(0.0f, 0.0f, 1.0f));
    // The outputs start off the screen, so a position that was not written cannot pass for a
    // result.
    int32_t x = -1;
    int32_t y = -1;
    V_Rasterizer::GetScreenPosition(target, x, y);
    // The target lies on the view axis and projects to the middle of the frame buffer: 640 / 2 and
    // 480 / 2.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    const RECT rect = {0, 0, 640, 480};
    V_Vector ray;
    // Goes the opposite way, from the centre pixel back to a world direction, which must be the
    // line from eye to target.
    V_Rasterizer::GetPickRayDirection(rect, 320, 240, ray);
    V_Vector direction = target - eye;
    direction.Normalize();
    ExpectXyz(ray, direction.x, direction.y, direction.z);

    // A point up and to the right lands up and to the right of the centre.
    V_Vector right, up;
    V_Rasterizer::GetCameraRight(right);
    V_Rasterizer::GetCameraUp(up);
    V_Rasterizer::GetScreenPosition(target + right + up, x, y);
    EXPECT_GT(x, 320);
    // Screen y grows downwards, so a point above the centre has a smaller y.
    EXPECT_LT(y, 240);
}

TEST_F(ViewingFixture, ReflectionMirrorsTheWorldMatrixAndTheVisibilityTests)
{
    V_Matrix world;
    world.RotateDegrees(0.0f, 0.0f, 1.0f, 90.0f);
    world.SetTranslation(1.0f, 0.0f, 5.0f);
    // Reflection is switched on before the world matrix is set, so both the kept matrix and the
    // one on the device come out mirrored.
    EXPECT_FALSE(V_Rasterizer::EnableReflection(true));
    V_Rasterizer::SetWorldMatrix(world);
    const V_Matrix& kept = V_Rasterizer::GetWorldMatrix();
    EXPECT_NEAR(kept.m[12], 1.0f, 1e-6f);
    // The mirror is the ground plane z = 0: height 5 becomes -5, while x keeps its 1.
    EXPECT_NEAR(kept.m[14], -5.0f, 1e-6f);
    // The local x axis still turns to world y, and local z now points down.
    V_Vector axis(1.0f, 0.0f, 0.0f);
    axis.TransformNormal(kept);
    ExpectXyz(axis, 0.0f, 1.0f, 0.0f);
    axis.Set(0.0f, 0.0f, 1.0f);
    axis.TransformNormal(kept);
    ExpectXyz(axis, 0.0f, 0.0f, -1.0f);
    EXPECT_NEAR(DeviceTransform(D3DTS_WORLD)._43, -5.0f, 1e-6f);
    // Reflection is off for the visibility checks below. The Reflected queries mirror what they
    // are given by themselves and do not depend on this switch.
    EXPECT_TRUE(V_Rasterizer::EnableReflection(false));

    // Looking level along +y from 10 above the ground: a point as far below the ground is out of view (45 degrees
    // down, more than the vertical half angle of 37), and its mirror image lies straight ahead.
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, 0.0f, 10.0f), V_Vector(0.0f, 10.0f, 10.0f), V_Vector(0.0f, 0.0f, 1.0f));
    const V_Vector below(0.0f, 20.0f, -10.0f);
    EXPECT_FALSE(V_Rasterizer::IsPointVisible(below));
    EXPECT_TRUE(V_Rasterizer::IsPointVisibleReflected(below));
    // The box spans z from -11 to -9. Its highest far edge is 19 below the eye at distance 21,
    // about 42 degrees down, so it is still outside the 37 degree half angle. Mirrored, it spans z
    // from 9 to 11, around the eye's height.
    V_AABBox box;
    box.m_Centre = below;
    box.m_HalfDims.Set(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(V_Rasterizer::IsAABBoxVisible(box));
    EXPECT_TRUE(V_Rasterizer::IsAABBoxVisibleReflected(box));
    EXPECT_TRUE(V_Rasterizer::IsSphereVisibleReflected(below, 1.0f));
}

TEST_F(ViewingFixture, ResetSendsTheKeptViewingParametersAgain)
{
    V_Matrix world;
    world.SetTranslation(7.0f, 8.0f, 9.0f);
    V_Rasterizer::SetWorldMatrix(world);
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -10.0f, 0.0f), V_Vector(), V_Vector(0.0f, 0.0f, 1.0f));
    V_ProjectionParameters ortho = Projection(1.0f, 1.0f, 1.0f, 50.0f);
    ortho.m_Width = 20.0f;
    ortho.m_Height = 20.0f;
    V_Rasterizer::SetOrthographicProjectionMatrix(ortho);
    V_Rasterizer::SetViewport(V_Viewport(5, 6, 100, 80));
    // Taken before the reset, so that a projection rebuilt as perspective would show up as a
    // different scale.
    const float projected = DeviceTransform(D3DTS_PROJECTION)._11;

    // A Direct3D 9 reset puts transforms and viewport back to the device's defaults, so the kept
    // values have to be sent again. Index 3 is 800 by 600.
    ASSERT_TRUE(V_Rasterizer::ResetDevice(3, D3DFMT_X8R8G8B8));
    EXPECT_EQ(DeviceTransform(D3DTS_WORLD)._42, 8.0f);
    // The world origin is 10 units in front of the eye, which is z = -10 in view space.
    EXPECT_NEAR(DeviceTransform(D3DTS_VIEW)._43, -10.0f, 1e-5f);
    EXPECT_EQ(DeviceTransform(D3DTS_PROJECTION)._11, projected) << "still orthographic";
    const D3DVIEWPORT9 viewport = DeviceViewport();
    // The corner is kept, but the size now reaches the edges of the new surface: 800 - 5 = 795 and
    // 600 - 6 = 594, instead of the 100 by 80 set before.
    EXPECT_EQ(viewport.X, 5u);
    EXPECT_EQ(viewport.Width, 795u);
    EXPECT_EQ(viewport.Height, 594u);
}

TEST_F(ViewingFixture, SwivelCameraViewUsesItsEyeProjectionAndViewport)
{
    V_SwivelCamera camera;
    camera.SetTarget(V_Vector(1.0f, 2.0f, 3.0f));
    // With these angles and distance 5 the eye sits 5 units along x from the target: 1 + 5 = 6,
    // with y and z unchanged.
    camera.SetAngles(V_PI / 2.0f, 0.0f, 5.0f);
    // The camera's aspect ratio comes from this size: 320 / 160 = 2.
    camera.SetViewportSize(320, 160);
    V_Rasterizer::SetSwivelCameraView(camera);
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    // The engine's table sines are good to about 1e-5.
    ExpectXyz(eye, 6.0f, 2.0f, 3.0f, 1e-4f);
    V_ViewingParameters parameters;
    V_Rasterizer::GetViewingParameters(parameters);
    EXPECT_EQ(parameters.m_Projection.m_AspectRatio, 2.0f);
    EXPECT_EQ(DeviceViewport().Width, 320u);
}

TEST_F(ViewingFixture, FailedTransformIsReported)
{
    // The failure is scripted after the fixture has started the rasterizer, so it hits the world
    // matrix and not a start-up transform. It comes from the device call, so the matrix passed
    // does not matter.
    D3D9FailNextCall(m_pDevice, D3D9CALL_SetTransform, D3DERR_INVALIDCALL);
    VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::SetWorldMatrix -- SetTransform() failed.", IDOK);
    V_Rasterizer::SetWorldMatrix(V_Matrix());
}
