/*
 * Places a camera, moves it by one kind of operation and compares what the getters report with
 * positions worked out by hand. V_Camera is set up from an eye and a target, V_SwivelCamera from
 * yaw, pitch and distance about a target, and both take their aspect ratio from the viewport. The
 * last test writes the two to one file and reads them back in the order written, which keeps their
 * records lined up.
 */
#include "V_Rasterizer/scene/V_Camera.h"
#include "V_Rasterizer/scene/V_SwivelCamera.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Math.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>
#include <cmath>
#include <filesystem>

namespace
{
// The engine's rotations use table sines, good to about 2e-5 of the length turned.
constexpr float kTolerance = 5e-4f;

void ExpectVector(const V_Vector& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, kTolerance);
    EXPECT_NEAR(v.y, y, kTolerance);
    EXPECT_NEAR(v.z, z, kTolerance);
}

// Degrees above the horizon of the camera's view.
float Elevation(const V_Camera& camera)
{
    V_Vector direction;
    camera.GetDirection(direction);
    // asin needs a direction of length one: z = 0.5 then reads as 30 degrees, and a view downwards
    // gives a negative angle.
    return std::asin(direction.z) * V_RADIANS_TO_DEGREES;
}

V_Camera LookingUp(float degrees)
{
    V_Camera camera;
    const float radians = degrees * V_DEGREES_TO_RADIANS;
    // The eye lies ten units from the origin, behind it on -y and lowered by the angle: 30 degrees
    // gives (0, -8.66, -5). A negative angle puts the eye above.
    camera.SetLookAt(V_Vector(0.0f, -10.0f * std::cos(radians), -10.0f * std::sin(radians)), V_Vector(),
                     V_Vector(0.0f, 0.0f, 1.0f));
    return camera;
}
} // namespace

TEST(V_Camera, ZoomKeepsTheEyeOnItsSideAndOffTheTarget)
{
    V_Camera camera;
    camera.SetLookAt(V_Vector(0.0f, -5.0f, 0.0f), V_Vector(), V_Vector(0.0f, 0.0f, 1.0f));
    // Ten units inwards from a distance of five would carry the eye through the target. It stops
    // 0.01 short on its own side, so zooming out by 4.99 gives the first distance back.
    camera.Zoom(-10.0f);
    V_Vector eye, target, up;
    camera.GetLookAt(eye, target, up);
    ExpectVector(eye, 0.0f, -0.01f, 0.0f);
    camera.Zoom(4.99f);
    camera.GetLookAt(eye, target, up);
    ExpectVector(eye, 0.0f, -5.0f, 0.0f);
    ExpectVector(target, 0.0f, 0.0f, 0.0f);
}

TEST(V_Camera, PitchStopsAtItsLimitsAndYawTurnsAboutZ)
{
    struct Case
    {
        float start;
        float minimum;
        float maximum;
        float step;
        float end;
    };
    // Start plus step against the limits: 70 + 20 is cut to 80, 70 + 15 runs free to 85, and -10 -
    // 40 stops at -30. In the third row the start of 10 is already over the maximum, and the
    // camera ends at -1 although the step is upwards.
    const Case cases[] = {
        {70.0f, V_CAMERA_NO_PITCH_LIMIT, 80.0f, 20.0f, 80.0f},
        {70.0f, V_CAMERA_NO_PITCH_LIMIT, V_CAMERA_NO_PITCH_LIMIT, 15.0f, 85.0f},
        {10.0f, -89.0f, -1.0f, 5.0f, -1.0f},
        {-10.0f, -30.0f, 89.0f, -40.0f, -30.0f},
        {-10.0f, -30.0f, V_CAMERA_NO_PITCH_LIMIT, 15.0f, 5.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start + c.step);
        V_Camera camera = LookingUp(c.start);
        camera.SetMinimumPitch(c.minimum);
        camera.SetMaximumPitch(c.maximum);
        camera.Pitch(c.step);
        EXPECT_NEAR(Elevation(camera), c.end, 0.01f);
        V_Vector eye, target, up;
        camera.GetLookAt(eye, target, up);
        EXPECT_NEAR(eye.Magnitude(), 10.0f, kTolerance) << "the eye orbits the target";
    }

    V_Camera camera;
    camera.SetLookAt(V_Vector(0.0f, -10.0f, 3.0f), V_Vector(0.0f, 0.0f, 3.0f), V_Vector(0.0f, 0.0f, 1.0f));
    // Yaw turns about the z line through the target: the offset (0, -10, 0) becomes (10, 0, 0) and
    // the height stays 3. The view then runs along -x, which makes +y its right.
    camera.Yaw(90.0f);
    V_Vector eye, target, up;
    camera.GetLookAt(eye, target, up);
    ExpectVector(eye, 10.0f, 0.0f, 3.0f);
    V_Vector right;
    camera.GetRight(right);
    ExpectVector(right, 0.0f, 1.0f, 0.0f);
}

TEST(V_Camera, OrbitMovesTheEyeAndTurnMovesTheTarget)
{
    V_Camera camera;
    camera.SetLookAt(V_Vector(0.0f, -10.0f, 0.0f), V_Vector(0.0f, 0.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    const V_Quat quarter(0.0f, 0.0f, 1.0f, V_PI / 2.0f);
    camera.Orbit(quarter);
    V_Vector eye, target, up;
    camera.GetLookAt(eye, target, up);
    ExpectVector(eye, 10.0f, 0.0f, 0.0f);
    ExpectVector(target, 0.0f, 0.0f, 0.0f);
    // Turn holds the eye and swings the target: the offset between them, (-10, 0, 0), becomes (0,
    // -10, 0) and is added to the eye.
    camera.Turn(quarter);
    camera.GetLookAt(eye, target, up);
    ExpectVector(eye, 10.0f, 0.0f, 0.0f);
    ExpectVector(target, 10.0f, -10.0f, 0.0f);

    // Eye and target together: the direction has no length and reads as +y.
    camera.SetLookAt(V_Vector(1.0f, 1.0f, 1.0f), V_Vector(1.0f, 1.0f, 1.0f), V_Vector(0.0f, 0.0f, 1.0f));
    V_Vector direction;
    camera.GetDirection(direction);
    ExpectVector(direction, 0.0f, 1.0f, 0.0f);
    // A zero direction gets the same +y, one unit long, so the target falls one unit from the eye
    // at (2, 0, 0).
    camera.SetDirection(V_Vector(), V_Vector(2.0f, 0.0f, 0.0f), V_Vector(0.0f, 0.0f, 1.0f));
    camera.GetLookAt(eye, target, up);
    ExpectVector(target, 2.0f, 1.0f, 0.0f);
}

TEST(V_Camera, AssignmentKeepsTheDestinationsPitchLimits)
{
    V_Camera source = LookingUp(30.0f);
    source.SetMaximumPitch(40.0f);
    source.SetViewportSize(800, 400);
    V_Camera destination;
    destination.SetMaximumPitch(35.0f);
    destination = source;
    EXPECT_EQ(destination.GetProjection().m_AspectRatio, 2.0f);
    // 30 + 20 would pass both maxima; stopping at 35 and not at 40 shows that the source's limit
    // was not copied.
    destination.Pitch(20.0f);
    EXPECT_NEAR(Elevation(destination), 35.0f, 0.01f);
    destination.ClearPitchLimits();
    destination.Pitch(20.0f);
    EXPECT_NEAR(Elevation(destination), 55.0f, 0.01f);
}

TEST(V_SwivelCamera, AnglesWrapAndClampAndPlaceTheEye)
{
    V_SwivelCamera camera;
    V_Vector eye;
    camera.GetEye(eye);
    ExpectVector(eye, 0.0f, -10.0f, 0.0f);

    struct Case
    {
        float yaw;
        float expected;
    };
    // Yaw is kept from 0 up to but not including a full turn: -0.5 becomes about 5.783. 1e30 needs
    // a remainder, since taking off one turn at a time would not change a float of that size;
    // infinity has none and falls to 0.
    const Case yaws[] = {{-0.5f, 6.2831855f - 0.5f},
                         {7.0f, 7.0f - 6.2831855f},
                         {1.0e30f, std::fmod(1.0e30f, 6.2831855f)},
                         {INFINITY, 0.0f}};
    for (const Case& c : yaws)
    {
        camera.SetYaw(c.yaw);
        float yaw, pitch, distance;
        camera.GetAngles(yaw, pitch, distance);
        EXPECT_FLOAT_EQ(yaw, c.expected) << c.yaw;
        EXPECT_GE(yaw, 0.0f);
        EXPECT_LT(yaw, 6.2831855f);
    }
    // Pitch stops 0.01 short of a quarter turn, so the view cannot become parallel to z, and a
    // negative distance becomes 0.
    camera.SetAngles(0.0f, 2.0f, -4.0f);
    float yaw, pitch, distance;
    camera.GetAngles(yaw, pitch, distance);
    EXPECT_EQ(pitch, 1.5607964f);
    EXPECT_EQ(distance, 0.0f);

    // Pitched up by a quarter of its range and turned a quarter about z: the eye is below and to the +x side.
    camera.SetAngles(V_PI / 2.0f, V_PI / 6.0f, 2.0f);
    // Moving the target carries the eye along without setting the angles again: 1.732 out on x,
    // and 1 - 2 * 0.5 = 0 in height.
    camera.SetTarget(V_Vector(0.0f, 0.0f, 1.0f));
    camera.GetEye(eye);
    ExpectVector(eye, 2.0f * std::cos(V_PI / 6.0f), 0.0f, 1.0f - 2.0f * std::sin(V_PI / 6.0f));
}

TEST(V_SwivelCamera, LensKeepsItsRangesOrderedAndAspectFromTheViewport)
{
    V_SwivelCamera camera;
    camera.SetViewportSize(800, 400);
    EXPECT_EQ(camera.GetProjection().m_AspectRatio, 2.0f);
    // A height of 0 would divide by zero, so 800 / 400 stands until a usable height arrives.
    camera.SetViewportHeight(0);
    EXPECT_EQ(camera.GetProjection().m_AspectRatio, 2.0f) << "no height keeps the last ratio";
    camera.SetViewportWidth(300);
    camera.SetViewportHeight(100);
    EXPECT_EQ(camera.GetProjection().m_AspectRatio, 3.0f);
    // The bound set last wins and drags the other to it, so near cannot exceed far. The viewport's
    // depth bounds follow the same rule and are not held to 0..1, as -1 shows.
    camera.SetNear(2000.0f);
    EXPECT_EQ(camera.GetProjection().m_Far, 2000.0f);
    camera.SetFar(5.0f);
    EXPECT_EQ(camera.GetProjection().m_Near, 5.0f);
    camera.SetMaxZ(-1.0f);
    EXPECT_EQ(camera.GetViewport().m_MinZ, -1.0f);
    camera.SetMinZ(0.5f);
    EXPECT_EQ(camera.GetViewport().m_MaxZ, 0.5f);
}

TEST(V_Cameras, RecordsRoundTripAndShortFilesAreRefused)
{
    Win32TestFolder folder;
    V_Camera camera = LookingUp(20.0f);
    camera.SetMinimumPitch(-45.0f);
    camera.SetViewport(V_Viewport(3, 4, 500, 250));
    V_SwivelCamera swivel;
    swivel.SetAngles(1.0f, 0.5f, 25.0f);
    swivel.SetFar(77.0f);
    {
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(folder.Path(u"cameras.bin").c_str()));
        ASSERT_TRUE(camera.Write(file));
        ASSERT_TRUE(swivel.Write(file));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(std::filesystem::file_size(folder.Native() + "/cameras.bin"),
              V_CAMERA_RECORD_SIZE + V_SWIVEL_CAMERA_RECORD_SIZE);

    V_File file;
    ASSERT_TRUE(file.OpenForRead(folder.Path(u"cameras.bin").c_str()));
    V_Camera cameraBack;
    V_SwivelCamera swivelBack;
    ASSERT_TRUE(cameraBack.Read(file));
    ASSERT_TRUE(swivelBack.Read(file));
    V_Vector eye, target, up, eyeBack, targetBack, upBack;
    camera.GetLookAt(eye, target, up);
    cameraBack.GetLookAt(eyeBack, targetBack, upBack);
    EXPECT_TRUE(eye == eyeBack && target == targetBack && up == upBack);
    EXPECT_EQ(cameraBack.GetViewport().m_Y, 4u);
    EXPECT_EQ(cameraBack.GetProjection().m_AspectRatio, 2.0f);
    // 20 - 80 would be -60; stopping at -45 takes a limit that came from the file.
    cameraBack.Pitch(-80.0f);
    EXPECT_NEAR(Elevation(cameraBack), -45.0f, 0.01f) << "the pitch limits came back";
    float yaw, pitch, distance;
    swivelBack.GetAngles(yaw, pitch, distance);
    EXPECT_EQ(yaw, 1.0f);
    EXPECT_EQ(distance, 25.0f);
    EXPECT_EQ(swivelBack.GetProjection().m_Far, 77.0f);

    // Nothing is left: a further read fails and changes nothing.
    EXPECT_FALSE(swivelBack.Read(file));
    swivelBack.GetAngles(yaw, pitch, distance);
    EXPECT_EQ(distance, 25.0f);
}
