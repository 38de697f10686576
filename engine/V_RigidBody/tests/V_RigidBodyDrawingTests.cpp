/*
 * Renders one body of each kind in a lit scene, saves the picture, and checks the colour of one
 * pixel per solid. The solids are drawn first with lighting on and the wire frames after them with
 * it off. The frame is read once the scene has ended, and world points are then projected to find
 * the pixels to look at.
 */
#include "V_RigidBody/V_RigidBodyManager.h"

#include "TestPng.h"
#include "V_Rasterizer/tests/LitTestScene.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/tests/V_RUTTestBuffers.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using V_RigidBodyDrawingTest = V_RUTTestBuffers::ShapeFixture;

// The pixel has red at shift 16, green at 8 and blue at 0: 0xFF00FFFF at shift 8 gives 0xFF.
uint32_t Channel(DWORD color, int shift)
{
    return (color >> shift) & 0xFF;
}
} // namespace

// The solid shapes side by side under a sun, their wire frames over them; each solid shows in its own colour.
TEST_F(V_RigidBodyDrawingTest, ShapesDrawInTheirColoursWhereTheyArePlaced)
{
    const V_LightHandle hSun = V_RasterizerTest::BeginLitTestScene(
        V_Vector(0.0f, -16.0f, 10.0f), V_Vector(0.0f, 0.0f, 0.0f),
        {V_Color(0xFF202020u), V_Color(0xFF404040u), V_Vector(0.5f, 1.0f, -1.0f)});

    V_RigidPlane plane;
    // The floor lies at z -1.5, below the lowest solid, the cylinder, whose end is at -1.25.
    plane.Create(V_Vector(0.0f, 0.0f, 1.0f), -1.5f);
    V_RigidSphere sphere;
    sphere.Create(V_Vector(-5.0f, 0.0f, 0.0f), 1.2f);
    V_RigidBox box;
    box.Create(V_Vector(-1.7f, 0.0f, 0.0f), V_Vector(1.0f, 0.8f, 1.0f), V_Quat(0.0f, 0.0f, 1.0f, 0.4f));
    V_RigidCylinder cylinder;
    cylinder.Create(V_Vector(1.7f, 0.0f, 0.0f), V_Quat(), 1.0f, 2.5f);
    V_RigidCapsule capsule;
    // Lying along x.
    capsule.Create(V_Vector(5.5f, 0.0f, 0.0f), V_Quat(0.0f, 1.0f, 0.0f, V_PI * 0.5f), 0.8f, 2.0f);
    // The loops go through the base class, so they also check that each kind's own drawing
    // override is called.
    V_RigidBody* shapes[] = {&plane, &sphere, &box, &cylinder, &capsule};
    for (V_RigidBody* shape : shapes)
        shape->DrawSolid();
    // The wires come second and unlit, so the sun doesn't shade their colours.
    V_Rasterizer::EnableLighting(false);
    for (V_RigidBody* shape : shapes)
        shape->DrawWire();
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rigid-bodies", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    V_Rasterizer::BeginScene();
    V_LightManager::DestroyLight(hSun);

    struct Expected
    {
        const char* name;
        V_Vector at;
        // Which channels are lit: red, green, blue.
        bool r, g, b;
    };
    // A point on each solid's upper side facing the camera, off its wire frame.
    const Expected expected[] = {
        {"sphere (orange)", V_Vector(-5.3f, -0.6f, 0.9f), true, true, false},
        {"box (cyan)", V_Vector(-1.5f, -0.6f, 0.5f), false, true, true},
        {"cylinder (green)", V_Vector(1.4f, -1.0f, 0.3f), false, true, false},
        {"capsule (magenta)", V_Vector(5.2f, -0.6f, 0.3f), true, false, true},
        {"plane (blue)", V_Vector(0.0f, -4.0f, -1.5f), false, false, true},
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        int32_t x = 0;
        int32_t y = 0;
        V_Rasterizer::GetScreenPosition(e.at, x, y);
        // A point projected off the picture would index outside the frame, so the test stops here
        // instead.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(width) && y < static_cast<int32_t>(height));
        const DWORD pixel = frame[static_cast<size_t>(y) * width + x];
        // The check works both ways: a channel that should be lit must be above 0x60, and one that
        // should be dark must not. A solid drawn in white would fail as surely as a missing one.
        EXPECT_EQ(Channel(pixel, 16) > 0x60, e.r) << std::hex << pixel;
        EXPECT_EQ(Channel(pixel, 8) > 0x60, e.g) << std::hex << pixel;
        EXPECT_EQ(Channel(pixel, 0) > 0x60, e.b) << std::hex << pixel;
    }
}
