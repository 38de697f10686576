/*
 * Checks how the sound system starts, hands out channels, passes the listener on to DirectSound
 * and reports errors, on a test device whose calls can be made to fail and whose listener can be
 * read back. Each fixture test names the channel types and counts it wants in StartSound. The
 * types decide whether positions reach a 3D listener: they do with 0x1241 and do not with 0x242.
 * Expected assertions and message boxes are registered before the call that raises them.
 */
#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundChannel.h"

#include "ScriptedMessageBoxes.h"
#include "SoundTestSystem.h"

#include <gtest/gtest.h>

using V_SoundInitTest = SoundSystemTest;

TEST_F(V_SoundInitTest, SecondInitFailsAndChangesNothing)
{
    ASSERT_TRUE(StartSound(kEditorBufferGroups, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x242);
    ASSERT_NE(pChannel, nullptr);
    // The channel taken before the second Init is given back after it, so the first start has to
    // be still in force.
    EXPECT_FALSE(V_Sound::Init(m_Info));
    EXPECT_TRUE(V_Sound::IsInitialized());
    V_Sound::ReleaseChannel(pChannel);
}

TEST_F(V_SoundInitTest, NoChannelsStillStartsTheDevice)
{
    ASSERT_TRUE(StartSound({{0x1241, 0}}, false));
    EXPECT_EQ(V_Sound::AcquireChannel(0x1241), nullptr);
}

TEST_F(V_SoundInitTest, ChannelsAreTakenByExactType)
{
    ASSERT_TRUE(StartSound({{0x241, 1}, {0x1241, 2}}, false));
    EXPECT_EQ(V_Sound::AcquireChannel(0x242), nullptr);
    // The extra bit makes 0x1261, which matches nothing although both channels of 0x1241 are still
    // free: a type has to be equal, not merely contained.
    EXPECT_EQ(V_Sound::AcquireChannel(0x1241 | 0x20), nullptr);
    V_SoundChannel* p1 = V_Sound::AcquireChannel(0x1241);
    V_SoundChannel* p2 = V_Sound::AcquireChannel(0x1241);
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(V_Sound::AcquireChannel(0x1241), nullptr);
    // A released channel is the next one handed out.
    V_Sound::ReleaseChannel(p2);
    EXPECT_EQ(V_Sound::AcquireChannel(0x1241), p2);
}

TEST_F(V_SoundInitTest, ListenerVectorsReachDirectSoundWithYAndZSwapped)
{
    ASSERT_TRUE(StartSound({{0x1241, 1}}, false));
    V_Sound::Set3DListenerPosition(V_Vector(1.0f, 2.0f, 3.0f), false);
    D3DVECTOR position{};
    ASSERT_TRUE(DSoundTestGetListenerPosition(&position));
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(position.y, 3.0f);
    EXPECT_EQ(position.z, 2.0f);
    // Deferred: stored at once, applied at the commit.
    V_Sound::Set3DListenerPosition(V_Vector(4.0f, 5.0f, 6.0f), true);
    EXPECT_EQ(V_Sound::Get3DListenerPosition().x, 4.0f);
    ASSERT_TRUE(DSoundTestGetListenerPosition(&position));
    EXPECT_EQ(position.x, 1.0f);
    V_Sound::CommitDeferredSettings();
    ASSERT_TRUE(DSoundTestGetListenerPosition(&position));
    // (4, 5, 6) arrives as (4, 6, 5), so the engine's y of 5 is read from z.
    EXPECT_EQ(position.z, 5.0f);
}

TEST_F(V_SoundInitTest, WithoutThreeDimensionalTypesTheListenerOnlyStores)
{
    ASSERT_TRUE(StartSound({{0x242, 1}}, false));
    V_Sound::Set3DListenerPosition(V_Vector(7.0f, 8.0f, 9.0f), false);
    V_Sound::SetRolloffFactor(0.0f, false);
    EXPECT_EQ(V_Sound::Get3DListenerPosition().y, 8.0f);
    EXPECT_EQ(V_Sound::GetRolloffFactor(), 0.0f);
    D3DVECTOR position{};
    ASSERT_TRUE(DSoundTestGetListenerPosition(&position));
    EXPECT_EQ(position.x, 0.0f);
    // With 0x242 as the sole type there is no 3D listener to commit to, so the commit trips both
    // checks and still returns.
    VorneTest::ExpectAssertion(u"m_Using3DSubsystem");
    VorneTest::ExpectAssertion(u"m_p3DListener");
    V_Sound::CommitDeferredSettings();
}

TEST_F(V_SoundInitTest, FailedDirectSoundCallsAreReportedByNumber)
{
    struct Case
    {
        DSoundCall call;
        const char16_t* message;
    };
    for (const Case& c : {Case{DSoundCall::Create, u"V_Sound::Init -- Could not create DirectSound object.\n"},
                          Case{DSoundCall::SetCooperativeLevel, u"V_Sound::Init -- SetCooperativeLevel() failed.\n"},
                          Case{DSoundCall::SetFormat, u"V_Sound::Init -- Could not change primary buffer format.\n"},
                          Case{DSoundCall::Play, u"V_Sound::Init -- Could not play the primary buffer.\n"}})
    {
        // One failure is armed for each start. A failed start leaves the system uninitialised, so
        // the next case can start it again.
        DSoundTestFailNextCall(c.call, DSERR_NODRIVER);
        VorneTest::ExpectBox(u"V_Sound Error",
                             std::u16string(c.message) + u"DSERR_NODRIVER: No sound driver is available for use\n",
                             IDOK, MB_OK);
        EXPECT_FALSE(StartSound(kEditorBufferGroups, false));
        EXPECT_FALSE(V_Sound::IsInitialized());
    }
}

TEST(V_SoundErrors, UnknownCodesAssertAndStillShowTheirBox)
{
    ReportOnThisThread();
    // Both codes lie outside the known range. The assertion does not stop the report, which falls
    // back to a general text and still adds the meaning of the DirectSound result.
    for (int32_t code : {44, -1})
    {
        VorneTest::ExpectAssertion(u"error >= V_SOUND_ERROR_FIRST && error <= V_SOUND_ERROR_LAST");
        VorneTest::ExpectBox(u"V_Sound Error",
                             u"V_Sound -- Unknown error.\nDSERR_BUFFERLOST: The buffer memory has been lost, and must "
                             u"be restored\n",
                             IDOK);
        V_Sound::ReportError(code, DSERR_BUFFERLOST);
    }
}
