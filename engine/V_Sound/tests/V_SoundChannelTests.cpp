/*
 * Checks a sound channel against the DirectSound layer on manual output: ring writes, recovery of
 * a lost buffer, frequency, 3D settings and buffer creation. The fixture tests start the layer
 * without the sound manager and acquire a channel of the one type they configured, so only the
 * test itself writes to it. Failures are injected per DirectSound call, and the assertion or error
 * box a call should raise is announced before that call.
 */
#include "V_Sound/V_SoundChannel.h"

#include "ScriptedMessageBoxes.h"
#include "SoundTestSystem.h"

#include <gtest/gtest.h>

#include <vector>

using V_SoundChannelTest = SoundSystemTest;

TEST_F(V_SoundChannelTest, WritesWrapAroundTheRing)
{
    // The ring holds 32768 bytes: 32718 + 100 = 32818 runs 50 past the end, so the second write is
    // split and leaves the position at 50.
    ASSERT_TRUE(StartSound({{0x242, 1}}, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x242);
    ASSERT_NE(pChannel, nullptr);
    std::vector<uint8_t> bytes(32768, 0x11);
    ASSERT_TRUE(pChannel->Write(bytes.data(), 32718));
    EXPECT_EQ(pChannel->GetWritePosition(), 32718u);
    ASSERT_TRUE(pChannel->Write(bytes.data(), 100));
    EXPECT_EQ(pChannel->GetWritePosition(), 50u);
    pChannel->Reset();
    // A write of the whole ring ends where it began. Starting from 0 after the reset it ends at 0;
    // from the old position it would end at 50.
    ASSERT_TRUE(pChannel->Write(bytes.data(), 32768));
    EXPECT_EQ(pChannel->GetWritePosition(), 0u);
    ASSERT_TRUE(pChannel->FillSilence(4));
    EXPECT_EQ(pChannel->GetWritePosition(), 4u);
}

TEST_F(V_SoundChannelTest, LostBufferIsRestoredAndLockedOnceMore)
{
    ASSERT_TRUE(StartSound({{0x242, 1}}, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x242);
    const uint8_t bytes[8] = {};
    // One injected failure is used up by the first lock, so the lock after the restore succeeds
    // and the caller sees no error.
    DSoundTestFailNextCall(DSoundCall::Lock, DSERR_BUFFERLOST, 1);
    EXPECT_TRUE(pChannel->Write(bytes, 8));
    EXPECT_EQ(pChannel->GetWritePosition(), 8u);
    // Lost twice: reported, and the write position stays.
    DSoundTestFailNextCall(DSoundCall::Lock, DSERR_BUFFERLOST, 2);
    VorneTest::ExpectBox(u"V_Sound Error",
                         u"V_SoundChannel::Lock -- Could not lock secondary buffer.\nDSERR_BUFFERLOST", IDOK);
    EXPECT_FALSE(pChannel->Write(bytes, 8));
    EXPECT_EQ(pChannel->GetWritePosition(), 8u);
}

TEST_F(V_SoundChannelTest, FrequencyZeroRestoresTheBufferRate)
{
    ASSERT_TRUE(StartSound({{0x222, 1}}, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x222);
    EXPECT_EQ(pChannel->GetSampleRate(), 22050u);
    pChannel->SetFrequency(44100);
    EXPECT_EQ(pChannel->GetFrequency(), 44100u);
    pChannel->SetFrequency(0);
    EXPECT_EQ(pChannel->GetFrequency(), 22050u);
    VorneTest::ExpectAssertion(u"frequency >= DSBFREQUENCY_MIN");
    VorneTest::ExpectBox(u"V_Sound Error", u"V_SoundChannel::SetFrequency -- Could not set frequency.", IDOK);
    // 99 is just under DSBFREQUENCY_MIN, which is 100, so both the assertion and the error box are
    // due.
    pChannel->SetFrequency(99);
}

TEST_F(V_SoundChannelTest, TwoRateBitsBuildTheFirstRateButReadBackNone)
{
    // 0x231 carries the rate bits 0x10 (11025) and 0x20 (22050) together. The format takes the
    // lower one, while the rate query matches neither and gives 0.
    ASSERT_TRUE(StartSound({{0x231, 1}}, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x231);
    ASSERT_NE(pChannel, nullptr);
    EXPECT_EQ(pChannel->GetFormat().nSamplesPerSec, 11025u);
    EXPECT_EQ(pChannel->GetSampleRate(), 0u);
}

TEST_F(V_SoundChannelTest, ThreeDimensionalSettingsAndNoReverb)
{
    // Must be set before the start, which hands m_Info to the layer and leaves this field as it
    // is.
    m_Info.m_UseEAX = true;
    ASSERT_TRUE(StartSound({{0x1241, 1}}, false));
    V_SoundChannel* pChannel = V_Sound::AcquireChannel(0x1241);
    // The reverb property set is absent: the channel plays dry and cannot switch it on.
    EXPECT_FALSE(pChannel->IsEAXSupported());
    EXPECT_FALSE(pChannel->EnableEAX(true));
    EXPECT_FALSE(V_Sound::EnableEAX(true));
    pChannel->Set3DPosition(V_Vector(1.0f, 2.0f, 3.0f), false);
    const V_Vector position = pChannel->Get3DPosition();
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, 3.0f);
    pChannel->Set3DConeAngles(90, 180, false);
    uint32_t inside = 0;
    uint32_t outside = 0;
    pChannel->Get3DConeAngles(inside, outside);
    EXPECT_EQ(inside, 90u);
    EXPECT_EQ(outside, 180u);
    pChannel->Set3DConeOutsideVolume(-1000, false);
    EXPECT_EQ(pChannel->Get3DConeOutsideVolume(), -1000);
    VorneTest::ExpectAssertion(u"(m_BufferType & V_SOUND_TYPE_3D) == 0");
    VorneTest::ExpectBox(u"V_Sound Error", u"V_SoundChannel::SetPan", IDOK);
    pChannel->SetPan(0);
}

TEST(V_SoundChannel, BufferIsCreatedOnASecondAttemptBeforeItIsReported)
{
    ReportOnThisThread();
    // ReportOnThisThread switches manual output off at its end, so it is switched on again here.
    DSoundTestUseManualOutput(true);
    IDirectSound8* pDevice = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &pDevice, nullptr), DS_OK);
    ASSERT_EQ(pDevice->SetCooperativeLevel(reinterpret_cast<HWND>(static_cast<uintptr_t>(1)), DSSCL_PRIORITY), DS_OK);
    {
        // The inner scope destroys the channel before the device it was created on is released.
        V_SoundChannel channel;
        DSoundTestFailNextCall(DSoundCall::CreateSoundBuffer, E_OUTOFMEMORY, 1);
        EXPECT_TRUE(channel.Init(pDevice, 0x242, false, false));
        EXPECT_FALSE(channel.WasCreatedOnFirstAttempt());
        DSoundTestFailNextCall(DSoundCall::CreateSoundBuffer, E_OUTOFMEMORY, 2);
        VorneTest::ExpectBox(u"V_Sound Error",
                             u"V_SoundChannel::Init -- Could not create secondary buffer.\nE_OUTOFMEMORY", IDOK);
        EXPECT_FALSE(channel.Init(pDevice, 0x242, false, false));
    }
    pDevice->Release();
    DSoundTestUseManualOutput(false);
}
