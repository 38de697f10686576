/*
 * Builds small skeleton files in memory, loads them into V_SkeletonData and checks what comes out,
 * from joint fields and tree depth to key frames, net motion and sampling. Most tests start from
 * the FourJoints writer, change one or two of its fields and then call Build, so an expected value
 * can be traced back to that fixture. The bytes go in through ModelTest::Read, or through a file
 * in a Win32TestFolder where saving or loading by path is under test. Each test makes its own
 * skeletons, so no state passes between them.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/models/SampleModels.h"
#include "sampledata/models/SkeletonFileWriter.h"
#include "v_modelsystem/data/V_SkeletonData.h"

#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// Puts the same offset along x in both translations, so a test can tell where a loaded value came
// from by its x. The rotation stays at the writer's default. A parent of -1 marks a root.
SkeletonFileJoint Joint(const char16_t* name, int32_t parent, float x)
{
    SkeletonFileJoint joint;
    joint.name = name;
    joint.parent = parent;
    joint.normalizedTranslation = {x, 0.0f, 0.0f, 1.0f};
    joint.originalTranslation = {x, 0.0f, 0.0f, 1.0f};
    return joint;
}

// Joints 0 (root), 1 (parent 0), 2 (parent 1), 3 (parent 0), with one animation moving joint 0.
SkeletonFileWriter FourJoints(float version)
{
    SkeletonFileWriter writer;
    writer.version = version;
    writer.joints = {Joint(u"root", -1, 0.0f), Joint(u"arm", 0, 1.0f), Joint(u"hand", 1, 2.0f), Joint(u"leg", 0, 3.0f)};
    // One bit in each 32-bit half, so a reader that takes only four bytes of flags gives 1 and one
    // that takes all eight gives the whole value.
    writer.joints[2].flags = 0x0800000000000001ull;
    writer.joints[3].userValue1 = 7;
    SkeletonFileAnimation walk;
    walk.name = u"walk";
    walk.length = 1.5f;
    SkeletonFileJointKeys keys;
    keys.alphas = {0.0f, 0.5f, 1.0f};
    // Last minus first is (0.005, 2, -0.02). The net motion test relies on x being too small to
    // count while z, though negative, is large enough.
    keys.translations = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0.005f, 2.0f, -0.02f, 1}};
    // The first and last rotations match while the middle one differs, which separates net
    // rotation from rotation along the way.
    keys.rotations = {{1, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}};
    // Only joint 0 gets keys. The other three joints still have joint data after loading, with
    // zero frames.
    walk.joints = {keys};
    writer.animations = {walk};
    return writer;
}

// Compares x, y and z within an absolute 1e-5 and leaves w out, so a test that cares about w must
// check it separately.
bool VectorIs(const V_Vector& v, float x, float y, float z)
{
    return std::fabs(v.x - x) < 1e-5f && std::fabs(v.y - y) < 1e-5f && std::fabs(v.z - z) < 1e-5f;
}
} // namespace

TEST(V_SkeletonData, SavedSkeletonReadsBackFieldEqual)
{
    V_SkeletonData original;
    ASSERT_TRUE(ModelTest::Read(original, FourJoints(3.0f).Build()));
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"skeleton.skl");
    ASSERT_TRUE(original.SaveToFile(path.c_str()));

    V_SkeletonData copy;
    ASSERT_TRUE(copy.LoadFromFile(path.c_str()));
    // The counts are asserted, not just expected, because the loops below index by them.
    ASSERT_EQ(copy.GetJointCount(), 4u);
    ASSERT_EQ(copy.GetAnimationCount(), 1u);
    EXPECT_EQ(copy.GetRootJointCount(), 1u);
    for (uint32_t j = 0; j < 4; ++j)
    {
        const V_SkeletonJoint& a = original.GetJoint(j);
        const V_SkeletonJoint& b = copy.GetJoint(j);
        EXPECT_TRUE(a.m_Name.IsEqual(b.m_Name));
        EXPECT_EQ(a.m_Flags, b.m_Flags);
        EXPECT_EQ(a.m_ParentIndex, b.m_ParentIndex);
        EXPECT_EQ(a.m_UserValue1, b.m_UserValue1);
        EXPECT_EQ(a.m_UserValue2, b.m_UserValue2);
        EXPECT_EQ(original.GetNormalizedTranslations()[j], copy.GetNormalizedTranslations()[j]);
        // Checked on its own so that w is covered whatever the vector's == compares.
        EXPECT_EQ(original.GetNormalizedTranslations()[j].w, copy.GetNormalizedTranslations()[j].w);
        EXPECT_EQ(original.GetOriginalTranslations()[j], copy.GetOriginalTranslations()[j]);
        EXPECT_EQ(original.GetOriginalRotations()[j], copy.GetOriginalRotations()[j]);
        EXPECT_EQ(original.GetJointDepths()[j], copy.GetJointDepths()[j]);
    }
    const V_JointDataAnimation* a = original.GetAnimation(0).GetJointData(0);
    const V_JointDataAnimation* b = copy.GetAnimation(0).GetJointData(0);
    ASSERT_EQ(b->GetFrameCount(), 3u);
    for (uint32_t f = 0; f < 3; ++f)
    {
        EXPECT_EQ(a->GetFrameAlphas()[f], b->GetFrameAlphas()[f]);
        EXPECT_EQ(a->GetTranslations()[f], b->GetTranslations()[f]);
        EXPECT_EQ(a->GetRotations()[f], b->GetRotations()[f]);
    }
    EXPECT_EQ(copy.GetAnimation(0).GetLength(), 1.5f);
    EXPECT_EQ(copy.GetAnimation(0).GetJointData(1)->GetFrameCount(), 0u);
    // The root has depth 0, arm and leg 1, and hand, below arm, 2.
    EXPECT_EQ(copy.GetMaxJointDepth(), 2u);
    EXPECT_EQ(copy.FindJoint(V_String(u"leg")), 3u);
    // Names match by case, and a failed lookup returns V_MAX_ULONG rather than a joint index.
    EXPECT_EQ(copy.FindJoint(V_String(u"LEG")), V_MAX_ULONG);
}

TEST(V_SkeletonData, EveryVersionLoadsWithItsLayout)
{
    struct Case
    {
        float version;
        uint64_t flagsRead;
    };
    // 4-byte flags before 3.0 keep only their low half.
    const Case cases[] = {{1.0f, 1}, {1.1f, 1}, {2.0f, 1}, {3.0f, 0x0800000000000001ull}, {4.0f, 0x0800000000000001ull},
                          {4.5f, 0x0800000000000001ull}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SkeletonFileWriter writer = FourJoints(c.version);
        writer.legacyValues = {5, 6};
        V_SkeletonData skeleton;
        ASSERT_TRUE(ModelTest::Read(skeleton, writer.Build()));
        EXPECT_EQ(skeleton.GetJoint(2).m_Flags, c.flagsRead);
        EXPECT_EQ(skeleton.GetJoint(3).m_UserValue1, 7u);
        // With a single root there are no later roots to carry over, so joint 3 keeps its x of 3
        // even in versions below 2.0.
        EXPECT_TRUE(VectorIs(skeleton.GetNormalizedTranslations()[3], 3.0f, 0.0f, 0.0f));
        EXPECT_EQ(skeleton.GetAnimation(0).GetJointData(0)->GetFrameCount(), 3u);
    }
}

// Each case begins as a good file and gets one kind of damage, so a refusal points to that damage.
// The counts must be 0 after the failed load, even where the fault lies in the animations, which
// come with four good joints.
TEST(V_SkeletonData, DamagedFilesAreRefusedAndLeaveTheSkeletonEmpty)
{
    struct Case
    {
        const char* what;
        SkeletonFileWriter writer;
    };
    std::vector<Case> cases;
    cases.push_back({"no joints", FourJoints(4.0f)});
    cases.back().writer.joints.clear();
    // The animations go too, so the lack of joints is the only thing wrong with the file.
    cases.back().writer.animations.clear();
    cases.push_back({"a legacy word that is not 0", FourJoints(1.0f)});
    cases.back().writer.legacyWord = 1;
    cases.push_back({"a joint that is its own parent", FourJoints(4.0f)});
    // A parent's index must be lower than its child's; this is the equal case, the next one the
    // higher case.
    cases.back().writer.joints[1].parent = 1;
    cases.push_back({"a parent after its child (a cycle)", FourJoints(4.0f)});
    // Joint 2 already has parent 1, so the two now point at each other.
    cases.back().writer.joints[1].parent = 2;
    cases.push_back({"a parent below -1", FourJoints(4.0f)});
    cases.back().writer.joints[1].parent = -2;
    cases.push_back({"key frames that do not rise", FourJoints(4.0f)});
    // Alphas must rise strictly: the repeated 0.5 is enough for a refusal.
    cases.back().writer.animations[0].joints[0].alphas = {0.0f, 0.5f, 0.5f};
    cases.push_back({"a negative tool block", FourJoints(4.0f)});
    cases.back().writer.animations[0].toolBlockSize = -16;
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        V_SkeletonData skeleton;
        Win32TestFolder folder;
        const std::u16string path = folder.Path(u"bad.skl");
        const std::vector<uint8_t> bytes = c.writer.Build();
        V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_FALSE(skeleton.LoadFromFile(path.c_str()));
        EXPECT_EQ(skeleton.GetJointCount(), 0u);
        EXPECT_EQ(skeleton.GetAnimationCount(), 0u);
    }

    // Every cut of a good file is refused.
    const std::vector<uint8_t> bytes = FourJoints(4.0f).Build();
    // Stops one byte short of the full size, since the whole file is valid. Even losing only the
    // last byte must fail.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        V_SkeletonData skeleton;
        EXPECT_FALSE(ModelTest::Read(skeleton, ModelTest::Prefix(bytes, size))) << size;
    }
}

// Below version 2.0 the loader places roots after the first relative to root 0. The same writer is
// read as 1.5 and then as 2.0 to show both sides of that limit.
TEST(V_SkeletonData, OldFilesCarryLaterRootsOverToRootZero)
{
    SkeletonFileWriter writer;
    writer.version = 1.5f;
    writer.joints = {Joint(u"a", -1, 1.0f), Joint(u"b", -1, 2.0f), Joint(u"c", -1, 3.0f), Joint(u"d", 0, 4.0f)};
    // Root 0 turns a quarter round z.
    const float half = std::sqrt(0.5f);
    // The scalar part comes first: cosine and sine of 45 degrees, half the turn, are both
    // sqrt(0.5).
    writer.joints[0].rotation = {half, 0.0f, 0.0f, half};
    V_SkeletonData skeleton;
    ASSERT_TRUE(ModelTest::Read(skeleton, writer.Build()));
    ASSERT_EQ(skeleton.GetRootJointCount(), 3u);
    // Normalized offsets are added without being turned: 2 + 1 = 3 here and 3 + 1 = 4 for root 2.
    // Joint 3 has a parent, so its 4 is left alone.
    EXPECT_TRUE(VectorIs(skeleton.GetNormalizedTranslations()[1], 3.0f, 0.0f, 0.0f));
    EXPECT_TRUE(VectorIs(skeleton.GetNormalizedTranslations()[2], 4.0f, 0.0f, 0.0f));
    EXPECT_TRUE(VectorIs(skeleton.GetNormalizedTranslations()[3], 4.0f, 0.0f, 0.0f));
    // Root 1's offset (2, 0, 0) is turned by root 0 onto (0, 2, 0), then moved by root 0's (1, 0, 0).
    EXPECT_TRUE(VectorIs(skeleton.GetOriginalTranslations()[1], 1.0f, 2.0f, 0.0f));
    EXPECT_TRUE(skeleton.GetOriginalRotations()[1].IsEqual(skeleton.GetOriginalRotations()[0], 1e-5f));

    writer.version = 2.0f;
    V_SkeletonData current;
    ASSERT_TRUE(ModelTest::Read(current, writer.Build()));
    EXPECT_TRUE(VectorIs(current.GetNormalizedTranslations()[1], 2.0f, 0.0f, 0.0f));
}

// Frames are paired by index, not by time. Root 1's frame at 0.5 takes root 0's second frame, at
// 1.0, giving (2, 2, 0); pairing by time would give x = 1.5.
TEST(V_SkeletonData, OldAnimationsPairLaterRootsWithRootZeroUpToItsFrames)
{
    SkeletonFileWriter writer;
    writer.version = 1.0f;
    writer.joints = {Joint(u"a", -1, 0.0f), Joint(u"b", -1, 0.0f)};
    SkeletonFileAnimation animation;
    SkeletonFileJointKeys root0;
    root0.alphas = {0.0f, 1.0f};
    root0.translations = {{1, 0, 0, 1}, {2, 0, 0, 1}};
    SkeletonFileJointKeys root1;
    root1.alphas = {0.0f, 0.5f, 1.0f};
    root1.translations = {{0, 1, 0, 1}, {0, 2, 0, 1}, {0, 3, 0, 1}};
    animation.joints = {root0, root1};
    writer.animations = {animation};
    V_SkeletonData skeleton;
    ASSERT_TRUE(ModelTest::Read(skeleton, writer.Build()));
    const V_JointDataAnimation* joint = skeleton.GetAnimation(0).GetJointData(1);
    ASSERT_EQ(joint->GetFrameCount(), 3u);
    EXPECT_TRUE(VectorIs(joint->GetTranslations()[0], 1.0f, 1.0f, 0.0f));
    EXPECT_TRUE(VectorIs(joint->GetTranslations()[1], 2.0f, 2.0f, 0.0f));
    // Root 0 has no third frame: its last pose stands.
    EXPECT_TRUE(VectorIs(joint->GetTranslations()[2], 2.0f, 3.0f, 0.0f));
    // Neither root was given rotations, yet the combined joint has a rotation array.
    ASSERT_NE(joint->GetRotations(), nullptr);
}

// Net translation is the last key minus the first, with small components set to 0. The values used
// here put the limit between 0.009 and 0.02.
TEST(V_SkeletonData, NetMotionKeepsOnlyWhatMovesOverAPass)
{
    V_SkeletonData skeleton;
    ASSERT_TRUE(ModelTest::Read(skeleton, FourJoints(4.0f).Build()));
    const V_SkeletonDataAnimation& walk = skeleton.GetAnimation(0);
    V_Vector net;
    walk.GetNetTranslation(0, net);
    EXPECT_TRUE(VectorIs(net, 0.0f, 2.0f, -0.02f));
    EXPECT_TRUE(walk.HasNetTranslation(0));
    // First and last rotations are equal: no net rotation, whatever lies between.
    EXPECT_FALSE(walk.HasNetRotation(0));

    SkeletonFileWriter small = FourJoints(4.0f);
    small.animations[0].joints[0].translations[2] = {0.009f, 0, 0, 1};
    V_SkeletonData still;
    ASSERT_TRUE(ModelTest::Read(still, small.Build()));
    // net still holds (0, 2, -0.02) from the first skeleton, so the zeros below prove that the
    // call writes its result even when nothing moves.
    still.GetAnimation(0).GetNetTranslation(0, net);
    EXPECT_FALSE(still.GetAnimation(0).HasNetTranslation(0));
    EXPECT_TRUE(VectorIs(net, 0.0f, 0.0f, 0.0f));
}

TEST(V_SkeletonData, ManyRootsKeepTheirFlagsInArrays)
{
    // These counts lie on either side of the 32 bits in a 32-bit word, so the last root's flag is
    // at index 31 in one pass and 32 in the other.
    for (uint32_t roots : {32u, 33u})
    {
        SkeletonFileWriter writer;
        for (uint32_t r = 0; r < roots; ++r)
            writer.joints.push_back(Joint(u"r", -1, 0.0f));
        SkeletonFileAnimation animation;
        for (uint32_t r = 0; r < roots; ++r)
        {
            SkeletonFileJointKeys keys;
            keys.alphas = {0.0f, 1.0f};
            // Only the last root moves; its neighbour must stay unflagged, which catches a flag
            // stored under the wrong index.
            keys.translations = {{0, 0, 0, 1}, {r == roots - 1 ? 1.0f : 0.0f, 0, 0, 1}};
            animation.joints.push_back(keys);
        }
        writer.animations = {animation};
        V_SkeletonData skeleton;
        ASSERT_TRUE(ModelTest::Read(skeleton, writer.Build()));
        const V_SkeletonDataAnimation& a = skeleton.GetAnimation(0);
        EXPECT_TRUE(a.HasNetTranslation(roots - 1));
        EXPECT_FALSE(a.HasNetTranslation(roots - 2));
    }
}

TEST(V_SkeletonData, JointRecordsAndToolBlocksAreSkippedByTheirSizes)
{
    SkeletonFileWriter writer = FourJoints(4.0f);
    // A joint of no frames whose flags say both arrays follow: six bytes and nothing more.
    SkeletonFileJointKeys none;
    writer.animations[0].joints.push_back(none);
    writer.animations[0].toolBlockSize = 20;
    // Copied before its block size is set to 0, so the second animation has the same keys. It
    // reads back correctly only if the first one's 20-byte block was passed over exactly.
    writer.animations.push_back(writer.animations[0]);
    writer.animations[1].toolBlockSize = 0;
    std::vector<uint8_t> bytes = writer.Build();
    V_SkeletonData skeleton;
    ASSERT_TRUE(ModelTest::Read(skeleton, bytes));
    EXPECT_EQ(skeleton.GetAnimationCount(), 2u);
    EXPECT_EQ(skeleton.GetAnimation(1).GetJointData(0)->GetFrameCount(), 3u);
    EXPECT_EQ(skeleton.GetAnimation(0).GetToolValue1(), 0xFFFFFFFFu);

    // An animation written without tool data ends with eight zero bytes.
    const std::vector<uint8_t> record = VorneTest::Record(
        [&](V_File& file) { return skeleton.GetAnimation(0).WriteToFile(file, skeleton.GetJointCount()); });
    // Guards the end() - 8 below, which would be invalid on a shorter record.
    ASSERT_GE(record.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 8, record.end()), std::vector<uint8_t>(8, 0));
}

TEST(V_SkeletonData, SamplingInterpolatesBetweenTheBracketingKeyFrames)
{
    V_SkeletonData skeleton;
    ASSERT_TRUE(ModelTest::Read(skeleton, SampleModels::ColumnSkeleton()));
    const V_JointDataAnimation* top = skeleton.GetAnimation(0).GetJointData(1);
    // Starts at a value the sample can't give, so an untouched output would show.
    V_Vector translation(9.0f, 9.0f, 9.0f);
    V_Quat rotation;
    top->Sample(0.25f, 2.0f, translation, rotation, false);
    EXPECT_TRUE(VectorIs(translation, 0.0f, 0.0f, 1.0f));
    // Halfway between no turn and a quarter turn round x.
    EXPECT_NEAR(rotation.GetAngle(), 0.7853982f, 1e-3f);

    // A joint without translation key frames leaves the caller's translation.
    const V_JointDataAnimation* base = skeleton.GetAnimation(0).GetJointData(0);
    translation.Set(5.0f, 5.0f, 5.0f);
    base->Sample(0.5f, 2.0f, translation, rotation, false);
    EXPECT_TRUE(VectorIs(translation, 5.0f, 5.0f, 5.0f));
}
