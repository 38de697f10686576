/*
 * Runs whole model instances, built from files a fixture writes, through initialisation, playback,
 * attachment and drawing, and checks the state they are left in. A test here spoils or extends the
 * fixture data first if it needs to, saves it, calls Init, and then mostly picks an animation
 * state and drives the model by calling Update with a time and a world matrix. Time has to move
 * between updates for the skeleton to be evaluated again, so the order and spacing of the Update
 * calls is part of what is tested. Manager counts, the script counter and the error code are
 * shared beyond a single model, which is why they are compared at exact points.
 */
#include "LitTestScene.h"
#include "ModelInstanceFixture.h"
#include "TestPng.h"
#include "v_modelsystem/data/V_KeyFrameData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/materials/V_Material.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace ModelTest;

namespace
{
// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class V_ModelAnimationTest : public ModelInstanceTest
{
};
} // namespace

TEST_F(V_ModelAnimationTest, TheFixtureInitialisesWithEveryPartAndDeletingItEmptiesTheFourManagers)
{
    Save(u"fixture.mdl", Fixture());
    V_Model* pModel = new V_Model;
    ASSERT_TRUE(Init(*pModel, u"fixture.mdl"));
    EXPECT_EQ(V_Model::s_ErrorCode, V_MODEL_ERROR_NONE);
    ASSERT_NE(pModel->GetSkeleton(), nullptr);
    ASSERT_NE(pModel->GetMesh(0), nullptr);
    ASSERT_NE(pModel->GetMesh(1), nullptr);
    // The skinned mesh follows the model's skeleton, the static one is not deformed.
    EXPECT_EQ(pModel->GetMesh(0)->m_pDeformationSkeleton, pModel->GetSkeleton());
    EXPECT_EQ(pModel->GetMesh(1)->m_pDeformationSkeleton, nullptr);
    ASSERT_EQ(pModel->GetModelAttachmentCount(), 1u);
    EXPECT_NE(pModel->GetModelAttachment(0)->GetSkeleton(), nullptr);
    EXPECT_EQ(pModel->GetAnimationVariantCount(kState), 2u);
    // Two definitions, one skeleton, the column and the shared box, one set of weights.
    EXPECT_EQ(ManagerCounts(), (std::vector<uint32_t>{2, 1, 2, 1}));

    // The copy gets its own skeleton instance and its skinned mesh must point at that one, not at
    // the source's. The manager counts stay the same because the loaded resources behind both
    // models are shared.
    V_Model* pCopy = new V_Model(*pModel);
    EXPECT_NE(pCopy->GetSkeleton(), pModel->GetSkeleton());
    EXPECT_EQ(pCopy->GetMesh(0)->m_pDeformationSkeleton, pCopy->GetSkeleton());
    EXPECT_EQ(ManagerCounts(), (std::vector<uint32_t>{2, 1, 2, 1}));
    // The source goes first, so the copy is destroyed without it. The counts may reach zero only
    // once both users of the shared resources are gone.
    delete pModel;
    delete pCopy;
    EXPECT_EQ(ManagerCounts(), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(V_ModelAnimationTest, EachFailingStepLeavesItsCodeTheModelAtItsDefaultsAndTheManagersEmpty)
{
    // One way to break the fixture data: spoil edits a fresh writer before it is saved, code is
    // the error expected afterwards, and report is the assertion text to announce, or null where
    // none is expected.
    struct Case
    {
        const char* what;
        std::function<void(ModelDataFileWriter&)> spoil;
        int32_t code;
        const char16_t* report;
    } cases[] = {
        {"skeleton missing", [](ModelDataFileWriter& w) { w.skeletonNames = {u"nothing.vsk"}; },
         V_MODEL_ERROR_SKELETON, nullptr},
        // The attachment step reports its failure with the file name itself, which leaves the code at "none".
        {"attached model missing",
         [](ModelDataFileWriter& w) { w.models = {Attachment(u"nothing.mdl", false)}; }, V_MODEL_ERROR_NONE,
         u"Model system error: Model attachments initialization failed: nothing.mdl"},
    };
    for (const Case& c : cases)
    {
        // Built anew for each case, so one spoiled setting cannot carry over into the next.
        ModelDataFileWriter w = Fixture();
        c.spoil(w);
        Save(u"spoilt.mdl", w);
        V_Model model;
        // Set to none before the case and again after it, so a code left by one case is not there
        // when the next begins. The second case expects "none" and could not tell a leftover from
        // its own result.
        g_ModelErrorCode = V_MODEL_ERROR_NONE;
        // The expected assertion has to be announced before Init runs, because it is raised during
        // that call.
        if (c.report)
            VorneTest::ExpectAssertion(c.report);
        EXPECT_FALSE(Init(model, u"spoilt.mdl")) << c.what;
        EXPECT_EQ(V_Model::s_ErrorCode, c.code) << c.what;
        EXPECT_FALSE(model.IsInitialized()) << c.what;
        EXPECT_EQ(model.GetModelData(), nullptr) << c.what;
        EXPECT_EQ(model.GetSkeleton(), nullptr) << c.what;
        EXPECT_EQ(model.GetMeshCount(), 0u) << c.what;
        // The model is still in scope here, so the empty managers show that the failed Init itself
        // gave back what it had loaded, without help from the destructor.
        EXPECT_EQ(ManagerCounts(), (std::vector<uint32_t>{0, 0, 0, 0})) << c.what;
        g_ModelErrorCode = V_MODEL_ERROR_NONE;
    }
    // A mesh that does not load only leaves its slot empty.
    ModelDataFileWriter w = Fixture();
    // Slot 1 is the static box. Its empty second name means that it has no weights, so the missing
    // mesh file is the one thing wrong.
    w.meshes[1] = MeshResource(V_PathName(u"nothing.vms"), V_PathName(u""));
    Save(u"holed.mdl", w);
    V_Model model;
    ASSERT_TRUE(Init(model, u"holed.mdl"));
    EXPECT_NE(model.GetMesh(0), nullptr);
    EXPECT_EQ(model.GetMesh(1), nullptr);
}

TEST_F(V_ModelAnimationTest, ATriggeredScriptRunsOncePerPassAndAnUpdateAtAnUnchangedTimeAdvancesNothing)
{
    Save(u"fixture.mdl", Fixture());
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    const V_Matrix world;
    // One update: alpha and pass give the time, runs is the total number of script runs expected
    // after it, not the number added by it.
    struct Step
    {
        float alpha;
        uint32_t pass;
        // The script's trigger lies between 0.45 and 0.55. Going from 0.4 to 0.6 crosses it and
        // gives run 1; repeating 0.6 adds nothing. Wrapping from 0.8 to 0.2 of pass 1 does not
        // cross it, and 0.45 to 0.55 gives run 2.
        int runs;
    } steps[] = {{0.25f, 0, 0}, {0.4f, 0, 0}, {0.6f, 0, 1}, {0.6f, 0, 1}, {0.8f, 0, 1},
                 {0.2f, 1, 1},  {0.45f, 1, 1}, {0.55f, 1, 2}, {0.9f, 1, 2}};
    for (const Step& step : steps)
    {
        model.Update(TimeAt(step.alpha, step.pass), world);
        EXPECT_NEAR(model.GetVisualAlpha(), step.alpha, 1e-3f) << step.alpha << " pass " << step.pass;
        EXPECT_EQ(g_ScriptRuns, step.runs) << step.alpha << " pass " << step.pass;
    }
    EXPECT_EQ(g_pScriptModel, &model);

    // The same time again: the skeleton keeps its pose and no root motion is reported.
    const V_Matrix before = model.GetSkeleton()->m_pTransforms[1];
    // Joint 1 is moved to a place the animation would not give it. If the update at the same time
    // evaluated the skeleton, this value would be overwritten; the real pose is put back
    // afterwards.
    model.GetSkeleton()->m_pTransforms[1].SetTranslation(5.0f, 5.0f, 5.0f);
    model.Update(TimeAt(0.9f, 1), world);
    ExpectTranslation(model.GetSkeleton()->m_pTransforms[1], 5.0f, 5.0f, 5.0f, "not evaluated again");
    model.GetSkeleton()->m_pTransforms[1] = before;
    EXPECT_EQ(g_ScriptRuns, 2);

    // Switched off, nothing runs.
    model.SetAnimationState(kState, 0, kStart, false, false, true, true);
    model.SetToolScriptsEnabled(false);
    model.Update(TimeAt(0.4f), world);
    model.Update(TimeAt(0.6f), world);
    EXPECT_EQ(g_ScriptRuns, 2);
}

TEST_F(V_ModelAnimationTest, SettingTheCurrentStateAgainWithoutForceOnlyStoresTheHoldSwitch)
{
    Save(u"fixture.mdl", Fixture());
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    model.SetAnimationState(kState, 1, kStart, false, false, true, false);
    model.Update(TimeAt(0.3f), V_Matrix());
    const float alpha = model.GetVisualAlpha();
    // The fifth argument is the hold switch and the last one is force. The later time must be
    // ignored here: with the state and variant unchanged and no force, alpha stays where the
    // update at 0.3 left it.
    model.SetAnimationState(kState, 1, TimeAt(0.9f), false, true, true, false);
    EXPECT_TRUE(model.IsHoldingVariant());
    EXPECT_EQ(model.GetCurrentAnimationVariant(), 1);
    EXPECT_FLOAT_EQ(model.GetVisualAlpha(), alpha);
    model.SetAnimationState(kState, 1, TimeAt(0.9f), false, false, true, true);
    EXPECT_FALSE(model.IsHoldingVariant());
    // With force the start moves to the time passed in, so asking for alpha at that same time
    // gives 0. No Update has run since, hence the question by time and not GetVisualAlpha.
    EXPECT_NEAR(model.GetCurrentAlphaAt(TimeAt(0.9f), nullptr), 0.0f, 1e-3f) << "forced: from the start";
}

TEST_F(V_ModelAnimationTest, PauseResumeAndSpeedReachTheTreeButNotAttachmentsWithTheirOwnPlayback)
{
    ModelDataFileWriter w = Fixture();
    // The fixture already brings attachment 0, which follows its parent. This adds attachment 1,
    // whose flag gives it its own playback.
    w.models.push_back(Attachment(u"leaf.mdl", true));
    AddState(w, V_ANIMATION_STATE_FLAG_LOOPING, {Variant(w, 1)});
    Save(u"tree.mdl", w);
    V_Model model;
    ASSERT_TRUE(Init(model, u"tree.mdl"));
    V_Model& dependent = *model.GetModelAttachment(0);
    V_Model& independent = *model.GetModelAttachment(1);
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    // The state set on the parent reaches the dependent attachment but not this one, so it has to
    // be started by itself before pausing can be compared.
    independent.SetAnimationState(kState, 0, kStart, false, false, true, false);
    ASSERT_TRUE(dependent.IsPlaying());
    ASSERT_TRUE(independent.IsPlaying());

    // With true, the call passes over attachments with their own playback; the same call with
    // false further down reaches them too. SetAnimationSpeed takes its flag in the same sense.
    model.Pause(true);
    EXPECT_TRUE(model.IsPaused());
    EXPECT_TRUE(dependent.IsPaused());
    EXPECT_FALSE(independent.IsPaused());
    // A paused tree stands still while time goes on.
    model.Update(TimeAt(0.5f), V_Matrix());
    EXPECT_NEAR(model.GetVisualAlpha(), 0.0f, 1e-3f);
    // Resuming at the current time leaves out the half pass spent paused, so playback goes on from
    // alpha 0 and not from 0.5.
    model.Resume(TimeAt(0.5f), true);
    EXPECT_FALSE(model.IsPaused());
    EXPECT_FALSE(dependent.IsPaused());
    EXPECT_TRUE(model.IsPlaying());

    model.SetAnimationSpeed(2.0f, true);
    EXPECT_EQ(model.GetAnimationSpeed(), 2.0f);
    EXPECT_EQ(dependent.GetAnimationSpeed(), 2.0f);
    EXPECT_EQ(independent.GetAnimationSpeed(), 1.0f);
    // A pass lasts 2000 time units at normal speed. 250 units at double speed count as 500, and
    // 500 / 2000 is 0.25.
    model.Update(TimeAt(0.5f) + 250, V_Matrix());
    EXPECT_NEAR(model.GetVisualAlpha(), 0.25f, 1e-3f) << "twice as fast";

    model.Pause(false);
    EXPECT_TRUE(independent.IsPaused());
    model.SetAnimationSpeed(0.5f, false);
    EXPECT_EQ(independent.GetAnimationSpeed(), 0.5f);
}

TEST_F(V_ModelAnimationTest, AJointLinkedAttachmentSitsOnTheJointFrameAndTheParentScaleMovesItWithoutGrowingIt)
{
    Save(u"fixture.mdl", Fixture());
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    V_Matrix world;
    world.SetTranslation(10.0f, 20.0f, 30.0f);
    // Half way through "bend" the top joint has turned a quarter turn about x; it stays at height 1.
    model.Update(TimeAt(0.5f), world);
    const V_Model& leaf = *model.GetModelAttachment(0);
    // The world translation plus the joint's height: 30 + 1 = 31 in z.
    ExpectTranslation(leaf.GetTransform(), 10.0f, 20.0f, 31.0f, "on the top joint");
    V_Vector x, y, z;
    leaf.GetTransform().GetAxes(x, y, z);
    // A quarter turn about x carries the y axis onto z. The absolute value leaves the direction of
    // the turn open.
    EXPECT_NEAR(std::fabs(y.z), 1.0f, 1e-3f) << "turned with the joint";

    model.SetScale(V_Vector(2.0f, 2.0f, 2.0f), false);
    EXPECT_EQ(leaf.GetScale().z, 2.0f);
    // One unit later, because an update at an unchanged time would not evaluate the skeleton
    // again. The scale applies to the joint's offset and not to the world translation: 30 + 2 * 1
    // = 32.
    model.Update(TimeAt(0.5f) + 1, world);
    ExpectTranslation(leaf.GetTransform(), 10.0f, 20.0f, 32.0f, "twice as far from the origin");
    leaf.GetTransform().GetAxes(x, y, z);
    // The leaf reports a scale of 2, yet its matrix must keep unit axes: the parent's scale moves
    // the attachment and does not enlarge it.
    for (const V_Vector* pAxis : {&x, &y, &z})
        EXPECT_NEAR(pAxis->Magnitude(), 1.0f, 1e-3f) << "the size is not scaled";
}

TEST_F(V_ModelAnimationTest, ADetachKeyFrameFreezesTheMeshWhereItsDetachBegan)
{
    // The static box detaches at alpha 0.25 and stays detached in the frame at 0.5; it comes back at 0.75.
    const auto detach = [](V_AnimationData& variant)
    {
        // The same frame object is inserted three times, with only the detached value changed
        // before the last. The second frame repeats "detached" so the test can tell whether a
        // repeat moves the point where the mesh froze.
        V_MeshKeyFrameData frame;
        frame.m_DetachChanged = 1;
        frame.m_Detach.m_Detached = 1;
        EXPECT_TRUE(variant.InsertMeshKeyFrame(1, 0.25f, frame));
        EXPECT_TRUE(variant.InsertMeshKeyFrame(1, 0.5f, frame));
        frame.m_Detach.m_Detached = 0;
        EXPECT_TRUE(variant.InsertMeshKeyFrame(1, 0.75f, frame));
    };
    Save(u"fixture.mdl", Fixture(detach));
    V_Model model;
    ASSERT_TRUE(Init(model, u"fixture.mdl"));
    model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    V_Matrix first;
    first.SetTranslation(0.0f, 0.0f, 0.0f);
    model.Update(TimeAt(0.2f), first);
    ExpectTranslation(model.GetMesh(1)->m_Transform, 0.0f, 0.0f, 0.0f, "attached");
    // This update skips the frame at 0.25: the box is left where the model was when the animation passed it.
    V_Matrix second;
    second.SetTranslation(40.0f, 0.0f, 0.0f);
    model.Update(TimeAt(0.6f), second);
    EXPECT_FALSE(model.IsMeshAttached(1));
    // The model's position is interpolated between the two updates. Alpha 0.25 lies (0.25 - 0.2) /
    // (0.6 - 0.2) = 0.125 of the way, and 0.125 * 40 = 5. Freezing at the repeated frame at 0.5
    // would give 30 instead.
    ExpectTranslation(model.GetMesh(1)->m_Transform, 5.0f, 0.0f, 0.0f, "frozen at alpha 0.25");
    ExpectTranslation(model.GetMesh(0)->m_Transform, 40.0f, 0.0f, 0.0f, "the column follows");
    V_Matrix third;
    third.SetTranslation(80.0f, 0.0f, 0.0f);
    model.Update(TimeAt(0.7f), third);
    ExpectTranslation(model.GetMesh(1)->m_Transform, 5.0f, 0.0f, 0.0f, "stays");
    // Passing the frame at 0.75 attaches the box again, and it takes the current world position at
    // once.
    model.Update(TimeAt(0.8f), third);
    EXPECT_TRUE(model.IsMeshAttached(1));
    ExpectTranslation(model.GetMesh(1)->m_Transform, 80.0f, 0.0f, 0.0f, "attached again");
}

// The sample data's column (skeleton, skinned mesh with weights) and box, with the box model attached on the
// column's top joint, bent half way through "bend", lit, and drawn through the model's own draw at a world position:
// for a person to look at.
TEST_F(V_ModelAnimationTest, TheSkinnedSampleColumnDrawsBentThroughTheModel)
{
    Save(u"fixture.mdl", Fixture());
    V_ModelManager& manager = m_Manager;
    {
        V_Model model;
        ASSERT_TRUE(Init(model, u"fixture.mdl"));
        ASSERT_NE(model.GetSkeleton(), nullptr);
        ASSERT_NE(model.GetMesh(0), nullptr);
        ASSERT_NE(model.GetMesh(1), nullptr);
        model.SetAnimationState(kState, 0, kStart, false, false, true, false);
        V_Matrix world;
        world.SetTranslation(0.0f, -0.6f, 0.0f);
        model.Update(TimeAt(0.5f), world);
        ExpectTranslation(model.GetMesh(0)->m_Transform, 0.0f, -0.6f, 0.0f, "the meshes take the world matrix");

        V_Rasterizer::BeginScene();
        // The handle is kept because the light must be destroyed at the end. The ASSERT checks
        // stand before this point, so none of them can return early and leave the light behind.
        const V_LightHandle hSun =
            ModelTest::BeginLitTestScene(V_Vector(2.4f, -1.8f, 1.6f), V_Vector(0.0f, 0.0f, 0.7f));

        V_Material material;
        material.SetMaterialColorOnly();
        material.m_DiffuseSource = D3DMCS_MATERIAL;
        material.m_Diffuse = V_ColorFloat(0.9f, 0.6f, 0.2f, 1.0f);
        // The override replaces the model's own materials with a plain orange, which gives the
        // pixel count below a colour to look for.
        model.SetOverrideMaterial(&material, true);
        // The model's own box is switched off by the caller so the column shows; the attached box stays.
        model.SetMeshEnabled(1, false, true, false);
        model.Draw();
        // Direct3D accepts draw calls only between the beginning and end of a scene, so the drawer
        // is flushed before EndScene.
        manager.FlushDrawer();
        V_Rasterizer::EndScene();

        UINT width = 0;
        UINT height = 0;
        const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
        VorneTest::SaveFramePng("model-skinned-column", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<size_t>(width) * 4);
        // The bent column leans over to -y: its top lies left of its foot on the screen.
        size_t orange = 0;
        for (DWORD pixel : frame)
        {
            const uint32_t r = pixel >> 16 & 0xFF, b = pixel & 0xFF;
            // Adds 1 for a pixel with clearly more red than blue. Fully lit, the material gives
            // about 230 red and 51 blue, and 230 > 91; the second condition keeps out very dark
            // pixels.
            orange += r > b + 40 && r > 60;
        }
        // More than one pixel in a hundred must be orange. An empty frame fails as well, since 0
        // is not greater than 0.
        EXPECT_GT(orange, frame.size() / 100) << "the column and the box are drawn";
        V_LightManager::DestroyLight(hSun);
    }
}
