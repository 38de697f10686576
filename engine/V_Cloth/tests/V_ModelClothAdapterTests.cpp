#include "v_modelsystem/tests/LitTestScene.h"
#include "FlagCloth.h"
#include "TestPng.h"
#include "sampledata/ark/ArkWriter.h"
#include "v_modelsystem/tests/ModelInstanceFixture.h"

#include "V_Cloth/V_ClothManager.h"
#include "V_Cloth/V_ModelClothAdapter.h"
#include "V_Rasterizer/scene/V_LightManager.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace ClothTest;
using namespace ModelTest;

namespace
{
// The fixture model with a flag of the cloth manager pinned by one corner to the column's top joint, through the
// adapter the 3D view installs.
class V_ModelClothAdapterTest : public ModelInstanceTest
{
protected:
    void SetUp() override
    {
        ModelInstanceTest::SetUp();
        V_ClothManager::Init(V_INVALID_HANDLE, V_INVALID_HANDLE);
        V_ModelClothSystem::Install(&V_ModelClothAdapter::Get());
        ASSERT_TRUE(SaveFlag(m_Folder.Path(u"flag.vcl").c_str()));

        ModelDataFileWriter w = FlagPole(false);
        const auto clothOn = [](V_AnimationData& variant)
        {
            variant.SetClothCount(1);
            variant.SetAllClothEnabled(true);
        };
        AddState(w, V_ANIMATION_STATE_FLAG_LOOPING, {Variant(w, 1, clothOn)});
        Save(u"flag.mdl", w);
    }

    // The fixture model with the flag on its top joint, its states leaving the flag off.
    ModelDataFileWriter FlagPole(bool flagShownByDefault)
    {
        ModelDataFileWriter w = Fixture([](V_AnimationData& variant) { variant.SetClothCount(1); });
        V_JointGroup top;
        top.AddIndex(1);
        w.jointGroups = {top};
        w.cloths = {FlagOnJointGroup(u"flag.vcl", flagShownByDefault)};
        return w;
    }
    void TearDown() override
    {
        V_ModelClothSystem::Install(nullptr);
        V_ClothManager::Shutdown();
        ModelInstanceTest::TearDown();
    }

    // The flag's nodes, in storage order.
    static std::vector<V_Vector> Nodes(V_ClothClass* pFlag)
    {
        uint32_t count = 0;
        const V_ClothNodePhysics* pNodes = pFlag->GetNodesPhysics(count);
        std::vector<V_Vector> nodes;
        for (uint32_t i = 0; i < count; ++i)
            nodes.push_back(pNodes[i].m_Position);
        return nodes;
    }
    static V_Vector Node(V_ClothClass* pFlag, uint32_t vertexNumber)
    {
        return Nodes(pFlag)[pFlag->GetNodeStorageIndex(vertexNumber)];
    }
    static V_Vector Centre(V_ClothClass* pFlag)
    {
        V_Vector sum;
        for (const V_Vector& node : Nodes(pFlag))
            sum += node;
        return sum * (1.0f / static_cast<float>(kFlagSide * kFlagSide));
    }

    // The model drawn from the front, its skeleton (its meshes switched off, as the column stands round the joint)
    // and the cloths it queued (as many as given); whether anything covers the point.
    bool DrawnOver(V_Model& model, const char* png, const V_Vector& point, uint32_t queued)
    {
        V_Rasterizer::BeginScene();
        const V_LightHandle hSun =
            ModelTest::BeginLitTestScene(V_Vector(3.5f, -4.0f, 1.5f), V_Vector(3.5f, 0.0f, 0.4f));
        model.SetAllMeshesEnabled(true, false, false);
        model.SetAllModelAttachmentsEnabled(true, false, false);
        model.Draw();
        model.DrawSkeleton(0.2f, true, true, false);
        m_Manager.FlushDrawer();
        EXPECT_EQ(V_ClothManager::GetQueuedCount(), queued) << "the cloths the model queued";
        V_ClothManager::DrawCloths();
        V_Rasterizer::EndScene();
        V_LightManager::DestroyLight(hSun);
        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
        VorneTest::SaveFramePng(png, width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(width) * 4);
        int32_t x = 0;
        int32_t y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(width) && y < static_cast<int32_t>(height));
        if (x < 0 || y < 0 || x >= static_cast<int32_t>(width) || y >= static_cast<int32_t>(height))
            return false;
        return frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)] != frame[0];
    }

    // Model updates every 40 ms for the given time, the model standing at world.
    void Run(V_Model& model, uint32_t& time, uint32_t milliseconds, const V_Matrix& world)
    {
        for (uint32_t end = time + milliseconds; time < end;)
        {
            time += 40;
            model.Update(time, world);
        }
    }
};

void ExpectNear(const V_Vector& actual, const V_Vector& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}
} // namespace

// The model's updates pin the flag's corner to the top joint and step it: it hangs from the joint under its own
// weight, and when the model moves, the whole flag goes with it. Drawn with the model: for a person to look at.
TEST_F(V_ModelClothAdapterTest, ClothHangsFromItsJointAndFollowsIt)
{
    V_Model model;
    ASSERT_TRUE(Init(model, u"flag.mdl"));
    V_ClothClass* pFlag = model.GetClothAttachment(0);
    ASSERT_NE(pFlag, nullptr);
    EXPECT_EQ(V_ClothManager::GetFirstCloth(), pFlag) << "a cloth of the manager";
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    uint32_t time = kStart;
    V_Matrix world;
    Run(model, time, 2000, world);
    ExpectNear(Node(pFlag, kFlagTop), V_Vector(0, 0, 1), 1e-4f, "the pin on the top joint");
    const V_Vector hanging = Centre(pFlag);
    EXPECT_LT(hanging.z, 0.6f) << "the flag hangs below the joint";
    EXPECT_LT(std::fabs(hanging.x) + std::fabs(hanging.y), 0.5f) << "under it";

    V_Matrix moved;
    moved.SetTranslation(3.0f, 0.0f, 0.0f);
    Run(model, time, 4000, moved);
    ExpectNear(Node(pFlag, kFlagTop), V_Vector(3, 0, 1), 1e-4f, "the pin follows the joint");
    const V_Vector followed = Centre(pFlag);
    ExpectNear(followed, hanging + V_Vector(3, 0, 0), 0.3f, "the whole flag came along");

    EXPECT_TRUE(DrawnOver(model, "model-cloth", followed, 1)) << "the flag covers its centre";
}

// A model that plays no animation state hangs each cloth its definition shows by default on its joint, steps it with
// its updates and draws it; one hidden by default is neither stepped nor drawn.
TEST_F(V_ModelClothAdapterTest, AModelWithoutAnAnimationStateHangsItsDefaultClothOnItsJoint)
{
    Save(u"still.mdl", FlagPole(true));
    V_Model model;
    ASSERT_TRUE(Init(model, u"still.mdl"));
    ASSERT_EQ(model.GetCurrentAnimationState(), -1);
    V_ClothClass* pFlag = model.GetClothAttachment(0);
    ASSERT_NE(pFlag, nullptr);
    EXPECT_TRUE(model.IsClothAttachmentEnabled(0));
    uint32_t time = kStart;
    V_Matrix world;
    world.SetTranslation(3.0f, 0.0f, 0.0f);
    Run(model, time, 2000, world);
    ExpectNear(Node(pFlag, kFlagTop), V_Vector(3, 0, 1), 1e-4f, "the pin on the top joint");
    const V_Vector hanging = Centre(pFlag);
    EXPECT_LT(hanging.z, 0.6f) << "the flag hangs below the joint";
    EXPECT_LT(std::fabs(hanging.x - 3.0f) + std::fabs(hanging.y), 0.5f) << "under it";
    EXPECT_TRUE(DrawnOver(model, "model-cloth-without-state", hanging, 1)) << "the flag covers its centre";

    Save(u"bare.mdl", FlagPole(false));
    V_Model bare;
    ASSERT_TRUE(Init(bare, u"bare.mdl"));
    ASSERT_NE(bare.GetClothAttachment(0), nullptr);
    EXPECT_FALSE(bare.IsClothAttachmentEnabled(0));
    const uint32_t clothTime = bare.GetClothAttachment(0)->GetClothTime();
    time = kStart;
    Run(bare, time, 200, world);
    EXPECT_EQ(bare.GetClothAttachment(0)->GetClothTime(), clothTime) << "not stepped";
    EXPECT_FALSE(DrawnOver(bare, "model-cloth-hidden", hanging, 0));
}

// A new model's cloth hangs where its model stands from the first update on: the whole flag is carried onto its pin
// there, not pulled across from round the world's origin where its file has it. The near one is drawn after that one
// update: for a person to look at.
TEST_F(V_ModelClothAdapterTest, ANewClothHangsWhereItsModelStandsFromTheFirstUpdate)
{
    Save(u"still.mdl", FlagPole(true));
    for (const V_Vector& at : {V_Vector(40, 30, 0), V_Vector(3, 0, 0)})
    {
        SCOPED_TRACE(at.x);
        V_Model model;
        ASSERT_TRUE(Init(model, u"still.mdl"));
        V_ClothClass* pFlag = model.GetClothAttachment(0);
        ASSERT_NE(pFlag, nullptr);
        V_Matrix world;
        world.SetTranslation(at.x, at.y, at.z);
        model.Update(kStart + 40, world);
        const V_Vector pin = at + V_Vector(0, 0, 1);
        ExpectNear(Node(pFlag, kFlagTop), pin, 1e-4f, "the pin on the top joint");
        // The flag is a unit square pinned by a corner, a little stretched by its first step.
        float farthest = 0.0f;
        for (const V_Vector& node : Nodes(pFlag))
            farthest = std::max(farthest, (node - pin).Magnitude());
        EXPECT_LT(farthest, 2.5f) << "every node within the flag's reach of its pin";
        if (at.x < 10.0f)
            EXPECT_TRUE(DrawnOver(model, "model-cloth-first-update", Centre(pFlag), 1)) << "the flag covers its centre";
    }
}

// A model's cloth moves once a frame, by its model's update: the manager's own step (the frame loop's) passes it by
// and steps only the cloths no model owns.
TEST_F(V_ModelClothAdapterTest, TheManagersStepLeavesAModelsClothToItsModel)
{
    V_Model model;
    ASSERT_TRUE(Init(model, u"flag.mdl"));
    V_ClothClass* pFlag = model.GetClothAttachment(0);
    ASSERT_NE(pFlag, nullptr);
    V_ClothCreationProperties properties;
    properties.m_ClothColumns = kFlagSide;
    properties.m_ClothRows = kFlagSide;
    V_ClothClass* pLoose = V_ClothManager::CreateCloth(properties);
    ASSERT_NE(pLoose, nullptr);
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    model.Update(kStart + 40, V_Matrix());
    const uint32_t flagTime = pFlag->GetClothTime();
    EXPECT_GT(flagTime, 0u) << "its model stepped it";

    V_ClothManager::Update(40, true);
    EXPECT_EQ(pFlag->GetClothTime(), flagTime);
    EXPECT_EQ(pLoose->GetClothTime(), 40u);
    V_ClothManager::DestroyCloth(pLoose);

    // A pooled cloth taken again by another owner is the manager's once more.
    model.Destroy();
    V_ClothClass* pReused = V_ClothManager::CreateCloth(properties);
    ASSERT_EQ(pReused, pFlag) << "the pool hands out the cloth it took back last";
    const uint32_t reusedTime = pReused->GetClothTime();
    V_ClothManager::Update(40, true);
    EXPECT_EQ(pReused->GetClothTime(), reusedTime + 40);
    V_ClothManager::DestroyCloth(pReused);
}

// A cloth attachment by identifier takes the cloth archive's entry of that index; an entry that is no cloth and an
// index beyond the archive leave their slots empty, and the model is built all the same.
TEST_F(V_ModelClothAdapterTest, ClothByIdentifierIsTheClothArchivesEntryOfThatIndex)
{
    std::ifstream saved(m_Folder.Native() + "/flag.vcl", std::ios::binary);
    const std::string flag((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(flag.empty());
    ArkWriter writer;
    writer.AddFile(u"junk.vcl", std::string("not a cloth"), false);
    writer.AddFile(u"flag.vcl", flag, true);
    const std::u16string path = m_Folder.Path(u"Cloth.Ark");
    ASSERT_TRUE(writer.Write(path.c_str()));
    const V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false);
    ASSERT_NE(hArchive, nullptr);
    V_ClothManager::Init(hArchive, V_INVALID_HANDLE);

    ModelDataFileWriter w = Fixture();
    w.cloths.clear();
    for (uint32_t id : {1u, 0u, 7u})
    {
        V_ClothAttachment cloth;
        cloth.Init(1, true);
        cloth.SetResourceID(id);
        cloth.m_LODBits.SetBit(0, true);
        w.cloths.push_back(cloth);
    }
    const auto clothOn = [](V_AnimationData& variant) { variant.SetClothCount(3); };
    AddState(w, V_ANIMATION_STATE_FLAG_LOOPING, {Variant(w, 1, clothOn)});
    Save(u"archived.mdl", w);
    {
        V_Model model;
        ASSERT_TRUE(Init(model, u"archived.mdl"));
        ASSERT_EQ(model.GetClothAttachmentCount(), 3u);
        ASSERT_NE(model.GetClothAttachment(0), nullptr);
        EXPECT_EQ(model.GetClothAttachment(0)->GetNumClothNodes(), uint32_t{kFlagSide} * kFlagSide);
        EXPECT_EQ(model.GetClothAttachment(1), nullptr) << "not a cloth";
        EXPECT_EQ(model.GetClothAttachment(2), nullptr) << "beyond the archive";
    }
    EXPECT_EQ(V_ClothManager::GetFirstCloth(), nullptr) << "the model gave its cloth back";
    V_ClothManager::Shutdown();
    V_File::CloseArchive(hArchive);
}
