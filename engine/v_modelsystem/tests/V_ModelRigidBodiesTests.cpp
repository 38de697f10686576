#include "LitTestScene.h"
#include "ModelInstanceFixture.h"
#include "TestPng.h"
#include "v_modelsystem/instance/V_ModelRigidBody.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_RigidBody/V_RigidBodyManager.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace ModelTest;

namespace
{
// The fixture model with rigid bodies, on a running rigid-body manager.
class V_ModelRigidBodiesTest : public ModelInstanceTest
{
protected:
    void SetUp() override
    {
        ModelInstanceTest::SetUp();
        V_RigidBodyManager::Init();
    }
    void TearDown() override
    {
        V_RigidBodyManager::Shutdown();
        ModelInstanceTest::TearDown();
    }
};

constexpr int32_t kNoJoint = -1;
constexpr int32_t kTopJoint = 1;

V_ModelRigidBodyData Body(int32_t type, const V_Vector& position, const V_Quat& rotation, int32_t joint)
{
    V_ModelRigidBodyData body;
    body.SetType(type);
    body.SetPosition(position);
    body.SetRotation(rotation);
    body.SetParentLink(joint == kNoJoint ? -1 : V_MODEL_RIGID_BODY_PARENT_JOINT, joint);
    return body;
}

V_Quat QuarterTurnAboutZ()
{
    V_Quat turn;
    turn.SetAxisAngle(V_Vector(0.0f, 0.0f, 1.0f), 1.5707964f);
    return turn;
}

// Spheres, boxes and capsules the rigid-body manager has lent out.
uint32_t LentBodies()
{
    uint32_t count = 0;
    for (auto* p = V_RigidBodyManager::GetFirstRigidSphere(); p; p = V_RigidBodyManager::GetNextRigidSphere())
        ++count;
    for (auto* p = V_RigidBodyManager::GetFirstRigidBox(); p; p = V_RigidBodyManager::GetNextRigidBox())
        ++count;
    for (auto* p = V_RigidBodyManager::GetFirstRigidCapsule(); p; p = V_RigidBodyManager::GetNextRigidCapsule())
        ++count;
    return count;
}
} // namespace

// A sphere on the top joint, a box on the model turned a quarter about z, a capsule half a unit off the top joint
// and an entry without a shape: every shape takes a body of the manager, each placed on its link under the world
// matrix, sizes following the z of the model's scale; a copy has bodies of its own; all go back with the models.
TEST_F(V_ModelRigidBodiesTest, EveryBodyFollowsItsLinkAndTheZOfTheScaleAndGoesBackWithTheModel)
{
    ModelDataFileWriter w = Fixture();
    w.rigidBodies = {Body(V_RIGID_BODY_TYPE_SPHERE, V_Vector(0, 0, 0), V_Quat(), kTopJoint),
                     Body(V_RIGID_BODY_TYPE_BOX, V_Vector(1, 0, 0), QuarterTurnAboutZ(), kNoJoint),
                     Body(V_RIGID_BODY_TYPE_CAPSULE, V_Vector(0, 0.5f, 0), V_Quat(), kTopJoint),
                     Body(-1, V_Vector(0, 0, 0), V_Quat(), kNoJoint)};
    Save(u"bodies.mdl", w);
    {
        V_Model model;
        ASSERT_TRUE(Init(model, u"bodies.mdl"));
        ASSERT_EQ(model.GetRigidBodyCount(), 4u);
        EXPECT_EQ(LentBodies(), 3u);
        EXPECT_EQ(model.GetRigidBody(3)->GetRigidBody(), nullptr) << "no shape, no body";
        EXPECT_EQ(model.GetRigidBody(4), nullptr);
        auto* pSphere = static_cast<V_RigidSphere*>(model.GetRigidBody(0)->GetRigidBody());
        auto* pBox = static_cast<V_RigidBox*>(model.GetRigidBody(1)->GetRigidBody());
        auto* pCapsule = static_cast<V_RigidCapsule*>(model.GetRigidBody(2)->GetRigidBody());
        ASSERT_TRUE(pSphere && pBox && pCapsule);
        const float radius = pSphere->m_Radius;

        model.SetAnimationState(kState, 0, kStart, false, false, true, false);
        V_Matrix world;
        world.SetTranslation(10.0f, 20.0f, 30.0f);
        // Half way through "bend" the top joint, still at height 1, has turned a quarter about x.
        model.Update(TimeAt(0.5f), world);
        ExpectNear(pSphere->m_Center, V_Vector(10, 20, 31), "the sphere sits on the top joint");
        ExpectNear(pBox->m_Box.m_Centre, V_Vector(11, 20, 30), "the box keeps its place on the model");
        V_Vector x(1.0f, 0.0f, 0.0f);
        pBox->m_Box.m_Rotation.RotateVector(x);
        ExpectNear(x, V_Vector(0, 1, 0), "the box keeps its turn");
        const V_Vector offset = pCapsule->m_Position - V_Vector(10, 20, 31);
        EXPECT_NEAR(offset.Magnitude(), 0.5f, 1e-4f) << "the capsule keeps its distance from the joint";
        EXPECT_NEAR(std::fabs(offset.z), 0.5f, 1e-4f) << "and turned with it from y onto z";
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(model.GetRigidBody(i)->IsUpdated()) << "the flags are clear between passes";

        model.SetScale(V_Vector(3.0f, 3.0f, 2.0f), false);
        EXPECT_NEAR(pSphere->m_Radius, 2.0f * radius, 1e-5f) << "the z of the scale";
        model.Update(TimeAt(0.5f) + 1, world);
        ExpectNear(pSphere->m_Center, V_Vector(10, 20, 32), "positions follow the scale");
        model.SetScale(V_Vector(1.0f, 1.0f, 0.0f), false);
        EXPECT_NEAR(pSphere->m_Radius, 2.0f * radius, 1e-5f) << "no size is never taken";
        model.SetScale(V_Vector(1.0f, 1.0f, 1.0f), false);
        EXPECT_NEAR(pSphere->m_Radius, radius, 1e-5f) << "and the size comes back";

        V_Model copy(model);
        ASSERT_EQ(copy.GetRigidBodyCount(), 4u);
        EXPECT_EQ(LentBodies(), 6u);
        EXPECT_NE(copy.GetRigidBody(0)->GetRigidBody(), model.GetRigidBody(0)->GetRigidBody());
        V_Matrix elsewhere;
        elsewhere.SetTranslation(-5.0f, 0.0f, 0.0f);
        copy.Update(TimeAt(0.5f) + 2, elsewhere);
        ExpectNear(static_cast<V_RigidSphere*>(copy.GetRigidBody(0)->GetRigidBody())->m_Center, V_Vector(-5, 0, 1),
                   "the copy places its own");
        ExpectNear(pSphere->m_Center, V_Vector(10, 20, 32), "and leaves the source's alone");

        // The fourth switch builds neither bodies nor cloth.
        V_ModelInitOptions options;
        options.m_SkipRigidBodiesAndCloth = 1;
        V_Model bare;
        ASSERT_TRUE(
            bare.Init(V_PathName(m_Folder.Path(u"bodies.mdl").c_str()), &m_Manager, 0, true, &options, 0, 0, 0));
        EXPECT_EQ(bare.GetRigidBodyCount(), 0u);
        EXPECT_EQ(LentBodies(), 6u);
    }
    EXPECT_EQ(LentBodies(), 0u);
}

// The column bent half way through "bend" (it leans to -y about its joint at height 1) with a capsule one unit up
// the top joint's axis, so on the column's top, drawn solid over the model: for a person to look at.
TEST_F(V_ModelRigidBodiesTest, ARigidBodyIsDrawnWhereItHangsOnTheModel)
{
    ModelDataFileWriter w = Fixture();
    V_ModelRigidBodyData capsule = Body(V_RIGID_BODY_TYPE_CAPSULE, V_Vector(0, 0, 1), V_Quat(), kTopJoint);
    static_cast<V_RigidAxialBody*>(capsule.GetRigidBody())->SetRadius(0.12f);
    static_cast<V_RigidAxialBody*>(capsule.GetRigidBody())->SetLength(0.5f);
    w.rigidBodies = {capsule};
    Save(u"bodies.mdl", w);
    V_Model model;
    ASSERT_TRUE(Init(model, u"bodies.mdl"));
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    V_Matrix world;
    world.SetTranslation(0.0f, -0.6f, 0.0f);
    model.Update(TimeAt(0.5f), world);
    const V_Vector centre = static_cast<V_RigidCapsule*>(model.GetRigidBody(0)->GetRigidBody())->m_Position;
    ExpectNear(centre, V_Vector(0.0f, -1.6f, 1.0f), "on the column's top");

    V_Rasterizer::BeginScene();
    const V_LightHandle hSun = ModelTest::BeginLitTestScene(V_Vector(2.4f, -1.8f, 1.6f), V_Vector(0.0f, 0.0f, 0.7f));
    V_Material material;
    material.SetMaterialColorOnly();
    material.m_DiffuseSource = D3DMCS_MATERIAL;
    material.m_Diffuse = V_ColorFloat(0.9f, 0.6f, 0.2f, 1.0f);
    model.SetOverrideMaterial(&material, true);
    // The boxes are switched off so that the column and the capsule on its top show.
    model.SetMeshEnabled(1, false, true, false);
    model.SetAllModelAttachmentsEnabled(true, false, false);
    model.Draw();
    m_Manager.FlushDrawer();
    model.DrawRigidBodies(false);
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("model-rigid-body", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // The capsule covers its centre on the screen and its lit side shows magenta.
    int32_t x = 0;
    int32_t y = 0;
    V_Rasterizer::GetScreenPosition(centre, x, y);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(width) && y < static_cast<int32_t>(height));
    EXPECT_NE(frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)], frame[0]) << "not the background";
    size_t magenta = 0;
    for (DWORD pixel : frame)
    {
        const uint32_t r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
        magenta += r > g + 40 && b > g + 40;
    }
    EXPECT_GT(magenta, 100u);
    V_LightManager::DestroyLight(hSun);
}
