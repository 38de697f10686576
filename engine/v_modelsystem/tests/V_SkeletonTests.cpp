/*
 * Checks V_Skeleton against a small generated skeleton whose poses can be worked out by hand.
 * WalkingSkeleton supplies the file bytes, the fixture writes them to a temporary folder and loads
 * them through a data manager, and each fixture test then drives the skeleton and reads its public
 * state. Time is passed to Start, Update and SetAnimation as absolute milliseconds, while SetAlpha
 * followed by a forced Update poses the skeleton without playing. At alpha a of "walk" the root
 * stands at y = 4a and the child has turned 90a degrees, which gives most of the expected numbers.
 */
#include "ModelInstanceFiles.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/models/SkeletonFileWriter.h"
#include "v_modelsystem/data/V_ModelDataManagers.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Cosine and sine of 45 degrees. Rotation keys are stored with w first, so a quarter turn about z
// is (cos 45, 0, 0, sin 45), half the angle in each term.
const float kHalf = std::sqrt(0.5f);

// A root that walks from (0, 0, 0) to (0, 4, 0) in "walk" (one second), with a child one unit above it that turns
// a quarter turn about z over the pass; "idle" (two seconds) holds both in their base pose.
std::vector<uint8_t> WalkingSkeleton()
{
    SkeletonFileWriter skeleton;
    SkeletonFileJoint root;
    root.name = u"root";
    SkeletonFileJoint child;
    child.name = u"child";
    // An index into skeleton.joints, so the root must stay first in the list assigned below.
    child.parent = 0;
    child.normalizedTranslation = {0.0f, 0.0f, 1.0f, 1.0f};
    child.originalTranslation = {0.0f, 0.0f, 1.0f, 1.0f};
    skeleton.joints = {root, child};

    SkeletonFileAnimation walk;
    walk.name = u"walk";
    walk.length = 1.0f;
    SkeletonFileJointKeys rootKeys;
    rootKeys.alphas = {0.0f, 1.0f};
    rootKeys.translations = {{0, 0, 0, 1}, {0, 4, 0, 1}};
    rootKeys.rotations = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    // The child gets rotation keys but no translation keys. Its unit offset above the root comes
    // from the translations set on the joint itself.
    SkeletonFileJointKeys childKeys;
    childKeys.alphas = {0.0f, 1.0f};
    childKeys.rotations = {{1, 0, 0, 0}, {kHalf, 0, 0, kHalf}};
    walk.joints = {rootKeys, childKeys};

    SkeletonFileAnimation idle;
    idle.name = u"idle";
    idle.length = 2.0f;
    SkeletonFileJointKeys still;
    still.alphas = {0.0f, 1.0f};
    still.translations = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    still.rotations = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    SkeletonFileJointKeys stillChild;
    stillChild.alphas = {0.0f, 1.0f};
    stillChild.rotations = {{1, 0, 0, 0}, {1, 0, 0, 0}};
    idle.joints = {still, stillChild};
    // This order fixes the indices the tests use: 0 is "walk" and 1 is "idle", so 2 is the first
    // index out of range.
    skeleton.animations = {walk, idle};
    return skeleton.Build();
}

class SkeletonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = ModelTest::WriteDataFile(m_Folder, "walker.vsk", WalkingSkeleton());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use the
        // pose and data pointers without checking them.
        ASSERT_TRUE(m_Skeleton.InitFromFile(m_Path, &m_Manager));
    }

    // The reference to an array of exactly 16 floats turns a table of the wrong length into a
    // compile error.
    static void ExpectMatrix(const V_Matrix& actual, const float (&expected)[16])
    {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(actual.m[i], expected[i], 1e-5f) << "element " << i;
    }
    static void ExpectVector(const V_Vector& actual, float x, float y, float z)
    {
        EXPECT_NEAR(actual.x, x, 1e-5f);
        EXPECT_NEAR(actual.y, y, 1e-5f);
        EXPECT_NEAR(actual.z, z, 1e-5f);
    }

    // Members are destroyed in reverse order, so the skeleton goes before the manager that counts
    // its reference. Keep the manager declared ahead of it.
    Win32TestFolder m_Folder;
    V_PathName m_Path = V_PathName(u"");
    V_SkeletonDataManager m_Manager;
    V_Skeleton m_Skeleton;
};
} // namespace

TEST_F(SkeletonFixture, PoseAtHalfAlphaEqualsHandComputedMatrices)
{
    EXPECT_EQ(m_Skeleton.m_CurrentAnimation, 0);
    m_Skeleton.SetAlpha(0.5f);
    // The timer was never started, so the update has to be forced for the new alpha to reach the
    // pose.
    m_Skeleton.Update(0, true);
    // Root: halfway along its walk. Child: an eighth turn about z, one unit above the root.
    const float c = std::cos(0.25f * 3.14159265f), s = std::sin(0.25f * 3.14159265f);
    // Translation sits in elements 12 to 14. The child's is (0, 2, 1), the root's (0, 2, 0) plus
    // its own offset (0, 0, 1), so the transforms already include the parent's motion.
    const float root[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 1};
    const float child[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 2, 1, 1};
    ExpectMatrix(m_Skeleton.m_pTransforms[0], root);
    ExpectMatrix(m_Skeleton.m_pTransforms[1], child);
    ExpectVector(m_Skeleton.m_RootTranslation, 0, 2, 0);
    // The visual state follows the current one.
    ExpectVector(m_Skeleton.m_VisualRootTranslation, 0, 2, 0);
    V_Matrix animated;
    // Samples joint 1 of animation 0 directly at alpha 0.5. The result must carry the root's 2
    // units as well, just as the updated pose does.
    m_Skeleton.GetAnimatedJointTransform(1, 0, 0.5f, animated);
    ExpectMatrix(animated, child);
}

TEST_F(SkeletonFixture, ABlendOfOneSecondWeighsHalfAtFiveHundredMilliseconds)
{
    m_Skeleton.SetBlendingEnabled(true);
    m_Skeleton.SetBlendDuration(1.0f);
    m_Skeleton.Start(0, true);
    m_Skeleton.Update(500, false);
    // Switches to "idle" at the moment "walk" is at 0.5, so the blend starts from a child turned
    // by 45 degrees and a root at y = 2.
    m_Skeleton.SetAnimation(1, 500, true, false);
    m_Skeleton.Start(500, true);
    EXPECT_EQ(m_Skeleton.m_BlendAnimation, 0);
    EXPECT_FLOAT_EQ(m_Skeleton.m_BlendTimeLeft, 1.0f);
    EXPECT_FLOAT_EQ(m_Skeleton.m_BlendWeight, 0.0f);
    // 500 ms of the 1000 ms blend have passed, so the weight is 0.5 and the child's angle 45 * (1
    // - 0.5) = 22.5 degrees.
    m_Skeleton.Update(1000, false);
    EXPECT_NEAR(m_Skeleton.m_BlendWeight, 0.5f, 1e-6f);
    EXPECT_NEAR(m_Skeleton.m_BlendTimeLeft, 0.5f, 1e-6f);
    EXPECT_NEAR(m_Skeleton.m_VisualBlendWeight, 0.5f, 1e-6f);
    // The child turns from the captured pose (an eighth turn, walk at 0.5) back towards idle's base pose.
    V_Quat rotation;
    m_Skeleton.m_pTransforms[1].GetRotation(rotation);
    EXPECT_NEAR(rotation.GetAngle() * 180.0f / 3.14159265f, 22.5f, 1e-2f);
    // 1100 ms after the switch the blend is past its end: the time left stops at 0 and the weight
    // at 1 instead of running on to -0.1 and 1.1.
    m_Skeleton.Update(1600, false);
    EXPECT_FLOAT_EQ(m_Skeleton.m_BlendTimeLeft, 0.0f);
    EXPECT_FLOAT_EQ(m_Skeleton.m_BlendWeight, 1.0f);
}

TEST_F(SkeletonFixture, RootMotionIsMeasuredAcrossTheWrapOfALoopingAnimation)
{
    m_Skeleton.Start(0, true);
    m_Skeleton.Update(900, false);
    ExpectVector(m_Skeleton.m_RootTranslationDelta, 0, 3.6f, 0);
    // Alpha goes from 0.9 to 0.1 through the end of the pass. Subtracting the two root positions
    // would give 0.4 - 3.6 = -3.2, a jump backwards, so the delta has to be summed over both sides
    // of the wrap.
    m_Skeleton.Update(1100, false);
    EXPECT_NEAR(m_Skeleton.m_Timer.m_Alpha, 0.1f, 1e-5f);
    EXPECT_TRUE(m_Skeleton.m_Timer.m_HasWrapped);
    // 0.4 to the end of the pass and 0.4 from its start.
    ExpectVector(m_Skeleton.m_RootTranslationDelta, 0, 0.8f, 0);
    ExpectVector(m_Skeleton.m_VisualRootTranslationDelta, 0, 0.8f, 0);
    EXPECT_NEAR(m_Skeleton.m_RootRotationDelta.w, 1.0f, 1e-4f);
}

TEST_F(SkeletonFixture, AStoppedSkeletonReportsNoMotionUnlessForced)
{
    // The second argument is the looping choice: with false the timer halts at the end of the
    // pass.
    m_Skeleton.Start(0, false);
    m_Skeleton.Update(500, false);
    ExpectVector(m_Skeleton.m_RootTranslationDelta, 0, 2, 0);
    // The animation ends at 1000 ms, within this step. The update that sees the stop still reports
    // the last stretch, from y = 2 to y = 4, and only the next one reports none.
    m_Skeleton.Update(1500, false);
    EXPECT_FALSE(m_Skeleton.m_Timer.m_IsPlaying);
    ExpectVector(m_Skeleton.m_RootTranslationDelta, 0, 2, 0);
    // Stopped now and at the previous update: no motion, no new pose.
    m_Skeleton.m_pTransforms[0].SetTranslation(7.0f, 7.0f, 7.0f);
    m_Skeleton.Update(2000, false);
    ExpectVector(m_Skeleton.m_RootTranslationDelta, 0, 0, 0);
    EXPECT_FLOAT_EQ(m_Skeleton.m_pTransforms[0].m[12], 7.0f);
    // Forcing an update on a stopped skeleton rewrites the transforms. The marker gives way to the
    // end of the walk, y = 4.
    m_Skeleton.Update(2100, true);
    EXPECT_FLOAT_EQ(m_Skeleton.m_pTransforms[0].m[13], 4.0f);
}

TEST_F(SkeletonFixture, RootMotionMatrixTakesTheNetTransformPerLoop)
{
    m_Skeleton.SetAlpha(0.25f);
    m_Skeleton.Update(0, true);
    struct Case
    {
        int32_t loops;
        float y;
    } cases[] = {{0, 1.0f}, {1, 5.0f}, {2, 9.0f}, {-1, -3.0f}, {-2, -7.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loops);
        V_Matrix motion;
        m_Skeleton.GetRootMotion(c.loops, motion);
        EXPECT_NEAR(motion.m[13], c.y, 1e-4f);
        m_Skeleton.GetVisualRootMotion(c.loops, motion);
        EXPECT_NEAR(motion.m[13], c.y, 1e-4f);
    }
}

TEST_F(SkeletonFixture, ASwitchAfterClearAnimationDoesNotBlendFromNoAnimation)
{
    m_Skeleton.SetBlendingEnabled(true);
    m_Skeleton.SetBlendDuration(1.0f);
    m_Skeleton.SetAlpha(0.5f);
    m_Skeleton.Update(0, true);
    // Clearing sets both the current and the visual index to -1 but leaves the transforms as they
    // were, which is why the root still reads y = 2 after the forced update.
    m_Skeleton.ClearAnimation(100);
    EXPECT_EQ(m_Skeleton.m_CurrentAnimation, -1);
    EXPECT_EQ(m_Skeleton.m_CurrentVisualAnimation, -1);
    // Updates do nothing without an animation.
    m_Skeleton.Update(200, true);
    EXPECT_FLOAT_EQ(m_Skeleton.m_pTransforms[0].m[13], 2.0f);

    // Blending is enabled with a duration of one second, yet no blend may start, as there is no
    // animation to blend from. The pose is rewritten inside this call, before any Update.
    m_Skeleton.SetAnimation(1, 300, true, false);
    EXPECT_EQ(m_Skeleton.m_CurrentAnimation, 1);
    EXPECT_FLOAT_EQ(m_Skeleton.m_BlendTimeLeft, 0.0f);
    EXPECT_FLOAT_EQ(m_Skeleton.m_VisualBlendTimeLeft, 0.0f);
    // The new pose shows at once.
    EXPECT_FLOAT_EQ(m_Skeleton.m_pTransforms[0].m[13], 0.0f);
    m_Skeleton.Start(300, true);
    m_Skeleton.Update(400, false);
    // Element 0 is the cosine of the child's angle. It would be below 1 if any of the old eighth
    // turn were still mixed in.
    EXPECT_FLOAT_EQ(m_Skeleton.m_pTransforms[1].m[0], 1.0f);
}

TEST_F(SkeletonFixture, SwitchWithoutRestartKeepsTheAlphaAndShortensTheBlend)
{
    m_Skeleton.SetBlendingEnabled(true);
    m_Skeleton.SetBlendDuration(1.0f);
    m_Skeleton.Start(0, true);
    m_Skeleton.Update(400, false);
    // Walk is one second long: at 0.4 the blend keeps 1 - 0.4 of its second.
    m_Skeleton.SetAnimation(1, 400, false, false);
    EXPECT_NEAR(m_Skeleton.m_Timer.m_Alpha, 0.4f, 1e-5f);
    EXPECT_NEAR(m_Skeleton.m_BlendTimeLeft, 0.6f, 1e-5f);
    EXPECT_NEAR(m_Skeleton.m_BlendWeight, 0.4f, 1e-5f);
    EXPECT_EQ(m_Skeleton.m_IsBlendBufferSynchronous, 1);
}

TEST_F(SkeletonFixture, AVisualSwitchDuringACurrentBlendStartsNoVisualBlend)
{
    m_Skeleton.SetBlendingEnabled(true);
    m_Skeleton.SetBlendDuration(1.0f);
    m_Skeleton.SetAnimation(1, 0, true, false);
    ASSERT_GT(m_Skeleton.m_BlendTimeLeft, 0.0f);
    // Changes the visual animation alone; the current one stays at 1. With the current blend still
    // running, the visual side switches without a blend of its own.
    m_Skeleton.SetVisualAnimation(0, 100, true, false);
    EXPECT_EQ(m_Skeleton.m_CurrentVisualAnimation, 0);
    EXPECT_EQ(m_Skeleton.m_CurrentAnimation, 1);
    EXPECT_FLOAT_EQ(m_Skeleton.m_VisualBlendTimeLeft, 0.0f);
    EXPECT_EQ(m_Skeleton.m_IsBlendBufferSynchronous, 1);
}

TEST_F(SkeletonFixture, RemovedRootTranslationLeavesTheRootValuesSampled)
{
    m_Skeleton.m_IsRootTranslationRemoved = 1;
    m_Skeleton.SetAlpha(0.5f);
    m_Skeleton.Update(0, true);
    V_Vector translation;
    // The root's transform loses the walk, and the child follows it: (0, 0, 1) instead of (0, 2,
    // 1). The sampled m_RootTranslation keeps the 2 units, so a caller can still apply the motion
    // itself.
    m_Skeleton.m_pTransforms[0].GetTranslation(translation);
    ExpectVector(translation, 0, 0, 0);
    ExpectVector(m_Skeleton.m_RootTranslation, 0, 2, 0);
    m_Skeleton.m_pTransforms[1].GetTranslation(translation);
    ExpectVector(translation, 0, 0, 1);
}

TEST_F(SkeletonFixture, CopiesShareTheDataAndOwnTheirPose)
{
    m_Skeleton.SetAlpha(0.5f);
    m_Skeleton.Update(0, true);
    {
        // The copy takes a second reference to the same data but gets a transform array of its own
        // with equal contents. Allocating it with new also checks that the heap address is 16-byte
        // aligned.
        V_Skeleton* pCopy = new V_Skeleton(m_Skeleton);
        EXPECT_EQ(pCopy->m_pSkeletonData, m_Skeleton.m_pSkeletonData);
        EXPECT_EQ(m_Manager.GetReferenceCount(m_Skeleton.m_pSkeletonData), 2u);
        EXPECT_NE(pCopy->m_pTransforms, m_Skeleton.m_pTransforms);
        EXPECT_EQ(pCopy->m_pTransforms[1], m_Skeleton.m_pTransforms[1]);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pCopy) % 16, 0u);
        delete pCopy;
    }
    EXPECT_EQ(m_Manager.GetReferenceCount(m_Skeleton.m_pSkeletonData), 1u);
    // Gives back the last reference, so the manager drops the data and the pose array goes too.
    m_Skeleton.Release();
    EXPECT_EQ(m_Manager.GetObjectCount(), 0u);
    EXPECT_EQ(m_Skeleton.m_pTransforms, nullptr);
}

TEST_F(SkeletonFixture, AnAnimationBeyondTheSkeletonIsRefused)
{
    // The expected assertion has to be registered before the call that raises it. The refused
    // index is equal to the animation count, the first one out of range.
    VorneTest::ExpectAssertion(u"animationIndex < m_pSkeletonData->GetAnimationCount()");
    m_Skeleton.SetAnimation(2, 0, true, false);
    EXPECT_EQ(m_Skeleton.m_CurrentAnimation, 0);
}

TEST(V_Skeleton, AMissingFileLeavesTheSkeletonCleared)
{
    Win32TestFolder folder;
    V_SkeletonDataManager manager;
    V_Skeleton skeleton;
    // A failed load must leave no half-set state: no data, no manager and -1 as the animation
    // index.
    EXPECT_FALSE(skeleton.InitFromFile(V_PathName(folder.Path(u"none.vsk").c_str()), &manager));
    EXPECT_EQ(skeleton.m_pSkeletonData, nullptr);
    EXPECT_EQ(skeleton.m_pManager, nullptr);
    EXPECT_EQ(skeleton.m_CurrentAnimation, -1);
}
