/*
 * Checks how a model starts, moves, scales, colours, stops and removes the effects attached to it,
 * by looking at what it asked of a fake effect manager. A test fills m_Effects or m_LeafEffects,
 * calls Build to save and load a model file with them, then drives the model with Update(time,
 * world) and reads what the fake recorded. The order matters: effects are set before the file is
 * saved, and an effect is started by an update, so its handle can be fetched only after one. The
 * fake manager and the fake data source belong to the fixture and are shared by the steps of a
 * test.
 */
#include "ModelEffectFakes.h"
#include "ModelInstanceFixture.h"

#include "v_modelsystem/data/V_ModelAssetAttachment.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ModelTest;

namespace
{
// The fixture model with effect attachments playing in a recording effect manager.
class V_ModelEffectAttachmentTest : public ModelInstanceTest
{
protected:
    // Each test begins with the recording manager in place; a test that needs to run without one
    // takes it out and puts it back itself.
    void SetUp() override
    {
        ModelInstanceTest::SetUp();
        m_Manager.SetEffectManager(&m_Fake);
    }

    // An effect of data "id <id>" on a link (a joint, or none), with a target link when targetJoint is not -1.
    static V_EffectAttachment Effect(uint32_t id, uint32_t linkType, uint32_t joint, int32_t targetJoint = -1,
                                     const V_Vector& offset = V_Vector(0.0f, 0.0f, 0.0f))
    {
        V_EffectAttachment effect;
        effect.Init(1, true);
        effect.SetResourceID(id);
        effect.m_LODBits.SetBit(0, true);
        // For V_MODEL_LINK_TYPE_NONE there is no joint to name, and the tests pass V_MAX_ULONG as
        // the index.
        effect.m_ParentLinkType = linkType;
        effect.m_ParentLinkIndex = joint;
        effect.m_OffsetPosition = offset;
        // Joint 0 is a valid target, so "no target" has to be negative; that is why targetJoint is
        // signed although joint is not.
        if (targetJoint >= 0)
        {
            effect.SetHasTarget(true);
            effect.SetTargetLink(V_MODEL_LINK_TYPE_JOINT, static_cast<uint32_t>(targetJoint));
        }
        return effect;
    }

    // The model of the fixture file, playing from kStart.
    void Build(V_Model& model, const std::function<void(V_AnimationData&)>& edit = {})
    {
        // The edit callback changes the animation data before it is saved, so key frames reach the
        // model through the file, as they would in use.
        Save(u"fixture.mdl", Fixture(edit));
        // A failed ASSERT leaves only Build, not the test that called it; the failure is still
        // recorded.
        ASSERT_TRUE(Init(model, u"fixture.mdl"));
        model.SetAnimationState(kState, 0, kStart, false, false, true, false);
    }

    // Looks the effect up through the model's slot, so it also checks that the slot is filled. The
    // reference may be kept over later updates to watch one effect, but it stays with that effect
    // when the slot gets a new one.
    FakeEffect& EffectOf(const V_Model& model, uint32_t index)
    {
        const V_ModelEffectHandle hEffect = model.GetEffectAttachment(index);
        EXPECT_NE(hEffect, nullptr) << "effect " << index;
        return m_Fake.Get(hEffect);
    }

    static void ExpectAt(const V_Vector& v, float x, float y, float z, const char* what)
    {
        EXPECT_NEAR(v.x, x, 1e-4f) << what;
        EXPECT_NEAR(v.y, y, 1e-4f) << what;
        EXPECT_NEAR(v.z, z, 1e-4f) << what;
    }

    // Declared before m_Installed, which is given its address: members are built in this order and
    // destroyed in reverse, so the source exists for as long as it is installed.
    FakeEffectData m_Data;
    InstalledEffectData m_Installed{&m_Data};
    FakeEffects m_Fake;
};

// A world matrix for Update on which only a translation is set, so expected positions are this
// translation plus the place inside the model.
V_Matrix At(float x, float y, float z)
{
    V_Matrix world;
    world.SetTranslation(x, y, z);
    return world;
}
} // namespace

// Follows two effects from their first update through a move and two scale changes. The third
// effect shows that missing data leaves its slot empty without holding up the others.
TEST_F(V_ModelEffectAttachmentTest, EffectsStartOnTheirLinksFollowThemAndTakeTheModelsScale)
{
    // Effect 0 sits half a unit off the top joint; effect 1 stands at the model's origin and aims at the top joint;
    // effect 2's data does not exist.
    m_Effects = {Effect(5, V_MODEL_LINK_TYPE_JOINT, 1, -1, V_Vector(0.0f, 0.5f, 0.0f)),
                 Effect(6, V_MODEL_LINK_TYPE_NONE, V_MAX_ULONG, 1), Effect(99, V_MODEL_LINK_TYPE_NONE, V_MAX_ULONG)};
    // Has to be set before Build, since a definition takes its effect data when it is read.
    m_Data.missing = {"id 99"};
    V_Model model;
    Build(model);
    EXPECT_TRUE(m_Fake.added.empty()) << "effects start in updates";

    model.Update(TimeAt(0.5f), At(10.0f, 20.0f, 30.0f));
    ASSERT_EQ(m_Fake.added.size(), 2u);
    EXPECT_EQ(model.GetEffectAttachment(2), nullptr);
    FakeEffect& onJoint = EffectOf(model, 0);
    FakeEffect& aiming = EffectOf(model, 1);
    EXPECT_EQ(onJoint.hData, m_Data.Node("id 5"));
    EXPECT_TRUE(onJoint.isAttached);
    // The recorded start time is 100 before the time of the update that started the effect.
    EXPECT_EQ(onJoint.starts, std::vector<uint32_t>{TimeAt(0.5f) - 100});
    // The scale is passed on once at the start even though it is 1, so an effect never waits for a
    // SetScale to get one.
    EXPECT_EQ(onJoint.scales, (std::vector<std::pair<float, float>>{{1.0f, 1.0f}}));
    // Half way through "bend" the top joint has turned a quarter turn about x: the offset turned with it.
    const V_Vector& p = onJoint.position;
    // The joint is at (10, 20, 31). The offset (0, 0.5, 0) turned by 90 degrees about x becomes
    // (0, 0, 0.5) or (0, 0, -0.5), so y is back at 20 and z is half a unit from 31. The fabs
    // accepts either direction of turn.
    EXPECT_NEAR(p.y, 20.0f, 1e-4f) << "the offset turned out of y";
    EXPECT_NEAR(std::fabs(p.z - 31.0f), 0.5f, 1e-4f) << "half a unit from the joint";
    // A quaternion holds the sine of half the angle: sin(45 degrees) is sqrt(0.5). Its sign is
    // left open because q and -q are the same rotation.
    EXPECT_NEAR(std::fabs(onJoint.orientation.x), std::sqrt(0.5f), 1e-3f) << "turned with the joint";
    ExpectAt(aiming.position, 10.0f, 20.0f, 30.0f, "the unlinked effect at the model's origin");
    ExpectAt(aiming.target, 10.0f, 20.0f, 31.0f, "its target on the top joint");

    // They follow, and are started once.
    model.Update(TimeAt(0.6f), At(40.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Fake.added.size(), 2u);
    // The second update must move the running effects, not start them again.
    EXPECT_EQ(onJoint.starts.size(), 1u);
    ExpectAt(aiming.position, 40.0f, 0.0f, 0.0f, "follows the model");
    EXPECT_NEAR(aiming.target.x, 40.0f, 1e-4f);

    // Scale (1, 2, 3) is 2 for effects; a mean of 0 is passed on for the effect to ignore.
    model.SetScale(V_Vector(1.0f, 2.0f, 3.0f), false);
    // SetScale reaches running effects at once, with no update between. The mean of (1, 2, 3) is 6
    // / 3 = 2, used for both numbers of the pair.
    EXPECT_EQ(onJoint.scales.back(), (std::pair<float, float>{2.0f, 2.0f}));
    EXPECT_EQ(aiming.scales.back(), (std::pair<float, float>{2.0f, 2.0f}));
    model.SetScale(V_Vector(-1.0f, 0.0f, 1.0f), false);
    EXPECT_EQ(onJoint.scales.back(), (std::pair<float, float>{0.0f, 0.0f}));
}

// Takes one slot through its life: empty, filled, switched off, filled again, dead, restarted,
// stopped and removed. The handles hFirst to hFourth tell which effect is meant at each step.
TEST_F(V_ModelEffectAttachmentTest, SwitchedOffEffectsStopAndFinishOnTheirOwnAndDeadOnesStartAgain)
{
    m_Effects = {Effect(5, V_MODEL_LINK_TYPE_JOINT, 1)};
    V_Model model;
    Build(model);

    // Without an effect manager the slot stays empty.
    m_Manager.SetEffectManager(nullptr);
    model.Update(TimeAt(0.1f), At(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(model.GetEffectAttachment(0), nullptr);
    // The slot was left empty, not given up: the next update with a manager fills it.
    m_Manager.SetEffectManager(&m_Fake);

    model.Update(TimeAt(0.2f), At(0.0f, 0.0f, 0.0f));
    const V_ModelEffectHandle hFirst = model.GetEffectAttachment(0);
    ASSERT_NE(hFirst, nullptr);
    model.SetEffectAttachmentEnabled(true, 0, false);
    model.Update(TimeAt(0.3f), At(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(model.GetEffectAttachment(0), nullptr);
    // The stop is recorded with the time of the update that followed the switch, 0.3, and not as a
    // plain stop, which the fake counts in stops.
    EXPECT_EQ(m_Fake.effects[hFirst].stopsAt, std::vector<uint32_t>{TimeAt(0.3f)});
    EXPECT_FALSE(m_Fake.effects[hFirst].removed) << "left to finish";
    // The model has let go of the effect, so the manager now keeps it until it dies.
    EXPECT_EQ(m_Manager.GetDetachedEffectCount(), 1u);

    // Enabled again: a new effect. Once it has died it is removed, and the next update starts another.
    model.SetEffectAttachmentEnabled(true, 0, true);
    model.Update(TimeAt(0.4f), At(0.0f, 0.0f, 0.0f));
    const V_ModelEffectHandle hSecond = model.GetEffectAttachment(0);
    ASSERT_NE(hSecond, nullptr);
    EXPECT_NE(hSecond, hFirst);
    m_Fake.dead = {hSecond};
    // This update only clears the slot. The replacement comes one update later, so there is one
    // update in which the handle is null.
    model.Update(TimeAt(0.5f), At(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(model.GetEffectAttachment(0), nullptr);
    EXPECT_EQ(m_Fake.removed, std::vector<V_ModelEffectHandle>{hSecond});
    model.Update(TimeAt(0.6f), At(0.0f, 0.0f, 0.0f));
    const V_ModelEffectHandle hThird = model.GetEffectAttachment(0);
    ASSERT_NE(hThird, nullptr);
    // The new effect counts its start from the update at 0.6 and inherits nothing from the one
    // that died.
    EXPECT_EQ(m_Fake.effects[hThird].starts, std::vector<uint32_t>{TimeAt(0.6f) - 100});

    // A copy has no effect attachments and starts none; the source keeps its own.
    {
        const size_t started = m_Fake.added.size();
        V_Model copy(model);
        EXPECT_EQ(copy.GetEffectAttachmentCount(), 0u);
        copy.Update(TimeAt(0.7f), At(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(m_Fake.added.size(), started);
        // Cleared so that the check below sees only what destroying the copy removes; a copy that
        // shared the source's handles would take hThird away here.
        m_Fake.removed.clear();
        copy.Destroy();
        EXPECT_TRUE(m_Fake.removed.empty());
        EXPECT_EQ(model.GetEffectAttachment(0), hThird);
    }

    // Stopping hands the running effect over; removing takes it away at once.
    model.StopEffects();
    EXPECT_FALSE(model.AreEffectsEnabled());
    EXPECT_EQ(model.GetEffectAttachment(0), nullptr);
    // StopEffects acts at once, without an update, and is counted in stops because there is no
    // update time to stop at.
    EXPECT_EQ(m_Fake.effects[hThird].stops, 1);
    // hFirst is still in the list since it never died, and hThird joins it. hSecond was removed
    // when it died and was never handed over.
    EXPECT_EQ(m_Manager.GetDetachedEffectCount(), 2u);
    // After StopEffects an update starts nothing until effects are enabled again.
    model.SetEffectAttachmentsEnabled(true, true);
    model.Update(TimeAt(0.8f), At(0.0f, 0.0f, 0.0f));
    const V_ModelEffectHandle hFourth = model.GetEffectAttachment(0);
    ASSERT_NE(hFourth, nullptr);
    m_Fake.removed.clear();
    model.RemoveEffectAttachments(true);
    EXPECT_EQ(model.GetEffectAttachment(0), nullptr);
    EXPECT_EQ(m_Fake.removed, std::vector<V_ModelEffectHandle>{hFourth});
}

// Switching off an attached model must reach the effects inside it: they are stopped and handed
// over, as after StopEffects on the leaf itself.
TEST_F(V_ModelEffectAttachmentTest, AnAttachedModelSwitchedOffHasItsEffectsStopped)
{
    m_LeafEffects = {Effect(7, V_MODEL_LINK_TYPE_NONE, V_MAX_ULONG)};
    V_Model model;
    Build(model);
    model.Update(TimeAt(0.2f), At(0.0f, 0.0f, 0.0f));
    // The leaf model stays reachable through this reference after it is switched off, which the
    // checks at the end rely on.
    V_Model& leaf = *model.GetModelAttachment(0);
    const V_ModelEffectHandle hLeafEffect = leaf.GetEffectAttachment(0);
    ASSERT_NE(hLeafEffect, nullptr);
    ExpectAt(m_Fake.effects[hLeafEffect].position, 0.0f, 0.0f, 1.0f, "at the leaf, on the column's top joint");

    model.SetModelAttachmentEnabled(0, false, true, false);
    // The effect is looked at after this update, the first one with the leaf switched off.
    model.Update(TimeAt(0.3f), At(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(leaf.GetEffectAttachment(0), nullptr);
    EXPECT_EQ(m_Fake.effects[hLeafEffect].stops, 1);
    EXPECT_FALSE(leaf.AreEffectsEnabled());
    EXPECT_EQ(m_Manager.GetDetachedEffectCount(), 1u);
}

// An update can jump over a key frame, so the place of a detach has to be worked out between the
// last two world matrices rather than taken from the current one.
TEST_F(V_ModelEffectAttachmentTest, ADetachKeyFrameLeavesTheEffectAndItsTargetWhereTheDetachBegan)
{
    // The effect (at the origin, aiming at the top joint) detaches at alpha 0.25, stays detached in the frame at 0.5
    // and comes back at 0.75.
    m_Effects = {Effect(5, V_MODEL_LINK_TYPE_NONE, V_MAX_ULONG, 1)};
    V_Model model;
    Build(model,
          [](V_AnimationData& variant)
          {
              V_EffectKeyFrameData frame;
              // Marks the frame as one that carries a detach state; the same frame is reused below
              // with only m_Detached changed.
              frame.m_DetachChanged = 1;
              frame.m_Detach.m_Detached = 1;
              EXPECT_TRUE(variant.InsertEffectKeyFrame(0, 0.25f, frame));
              // Repeats the detached state, and must not freeze the effect a second time. The
              // update to 0.6 passes this frame too, and freezing here would give x = 30 instead
              // of 5.
              EXPECT_TRUE(variant.InsertEffectKeyFrame(0, 0.5f, frame));
              frame.m_Detach.m_Detached = 0;
              EXPECT_TRUE(variant.InsertEffectKeyFrame(0, 0.75f, frame));
          });
    model.Update(TimeAt(0.2f), At(0.0f, 0.0f, 0.0f));
    FakeEffect& effect = EffectOf(model, 0);
    ExpectAt(effect.position, 0.0f, 0.0f, 0.0f, "attached");
    ExpectAt(effect.target, 0.0f, 0.0f, 1.0f, "target attached");

    // This update skips the frame at 0.25: both are left where the model was when the animation passed it.
    model.Update(TimeAt(0.6f), At(40.0f, 0.0f, 0.0f));
    EXPECT_FALSE(model.IsEffectAttachmentAttached(0));
    // The model went from x = 0 at alpha 0.2 to x = 40 at 0.6. Alpha 0.25 is (0.25 - 0.2) / (0.6 -
    // 0.2) = 1/8 of the way, and 40 / 8 = 5.
    ExpectAt(effect.position, 5.0f, 0.0f, 0.0f, "frozen at alpha 0.25");
    ExpectAt(effect.target, 5.0f, 0.0f, 1.0f, "target frozen at alpha 0.25");
    model.Update(TimeAt(0.7f), At(80.0f, 0.0f, 0.0f));
    ExpectAt(effect.position, 5.0f, 0.0f, 0.0f, "stays");
    ExpectAt(effect.target, 5.0f, 0.0f, 1.0f, "target stays");
    // Passes the frame at 0.75. An effect that comes back takes the current place of the model,
    // with nothing left of the frozen one.
    model.Update(TimeAt(0.8f), At(80.0f, 0.0f, 0.0f));
    EXPECT_TRUE(model.IsEffectAttachmentAttached(0));
    ExpectAt(effect.position, 80.0f, 0.0f, 0.0f, "attached again");
    ExpectAt(effect.target, 80.0f, 0.0f, 1.0f, "target attached again");
    EXPECT_EQ(effect.starts.size(), 1u) << "the same effect all along";
}

// Colour key frames blend between two frames and touch only the channels they switch on;
// ResetKeyFrameColors puts the model's own colours back on a running effect.
TEST_F(V_ModelEffectAttachmentTest, KeyFramesColourAStartedEffectAndTheResetTakesTheFirstMeshsColours)
{
    // Channel 0 runs from red to blue, channel 1 only its alpha from 0 to 1, the intensity from 0.25 to 0.75.
    m_Effects = {Effect(5, V_MODEL_LINK_TYPE_JOINT, 1)};
    V_Model model;
    Build(model,
          [](V_AnimationData& variant)
          {
              V_EffectKeyFrameData frame;
              frame.m_DataChanged = 1;
              // The switches choose what the frame drives: the whole colour of channel 0, the
              // alpha alone of channel 1, and the intensity.
              frame.m_EffectData.m_ColorSwitch0 = 1;
              frame.m_EffectData.m_AlphaSwitch1 = 1;
              frame.m_EffectData.m_ScalarSwitch = 1;
              frame.m_EffectData.m_Colors[0] = V_Color(0xFFFF0000u);
              // The RGB part goes from black here to white in the second frame, so if it leaked
              // into channel 1 the colour check at the end would see grey.
              frame.m_EffectData.m_Colors[1] = V_Color(0x00000000u);
              frame.m_EffectData.m_Scalar = 0.25f;
              EXPECT_TRUE(variant.InsertEffectKeyFrame(0, 0.2f, frame));
              frame.m_EffectData.m_Colors[0] = V_Color(0xFF0000FFu);
              frame.m_EffectData.m_Colors[1] = V_Color(0xFFFFFFFFu);
              frame.m_EffectData.m_Scalar = 0.75f;
              EXPECT_TRUE(variant.InsertEffectKeyFrame(0, 0.8f, frame));
          });
    model.SetTintColor(V_Color(0xFF336699u), false);
    model.SetAmbient(0, V_ColorFloat(0.2f, 0.4f, 0.6f, 1.0f), false);
    model.SetAlpha(0, 0.4f, false);
    // Alpha 0.1 lies before the first key frame at 0.2; the update is needed to have an effect to
    // reset.
    model.Update(TimeAt(0.1f), At(0.0f, 0.0f, 0.0f));
    FakeEffect& effect = EffectOf(model, 0);

    model.ResetKeyFrameColors();
    EXPECT_EQ(effect.colors[0].GetPacked(), 0xFF336699u) << "the tint";
    EXPECT_EQ(effect.colors[1].GetPacked(), V_ColorFloat(0.2f, 0.4f, 0.6f, 1.0f).GetColor().GetPacked())
        << "the ambient colour";
    EXPECT_FLOAT_EQ(effect.intensity, 0.4f) << "the diffuse alpha";

    // Half way between the frames.
    model.Update(TimeAt(0.5f), At(0.0f, 0.0f, 0.0f));
    const uint32_t first = effect.colors[0].GetPacked();
    // Alpha 0.5 is (0.5 - 0.2) / (0.8 - 0.2) = half way. Red falls from 255 to 127.5 and blue
    // rises to the same, so a tolerance of 1 allows rounding either way.
    EXPECT_NEAR(static_cast<int>(first >> 16 & 0xFF), 0x80, 1) << "red half way";
    EXPECT_EQ(first >> 8 & 0xFF, 0u);
    EXPECT_NEAR(static_cast<int>(first & 0xFF), 0x80, 1) << "blue half way";
    const uint32_t second = effect.colors[1].GetPacked();
    // The mask drops the alpha byte, which the key frames do change, and compares only the RGB
    // left by the reset.
    EXPECT_EQ(second & 0xFFFFFF, V_ColorFloat(0.2f, 0.4f, 0.6f, 1.0f).GetColor().GetPacked() & 0xFFFFFF)
        << "an alpha-only channel keeps the effect's colour";
    EXPECT_NEAR(static_cast<int>(second >> 24), 0x80, 1);
    EXPECT_FLOAT_EQ(effect.intensity, 0.5f);
}
