/*
 * Plays PCM waves built in memory through one sound node and checks its byte counts, fades and
 * channel frequency. The fixture starts the sound system with a single channel of type 0x242,
 * hands it to the node and freezes the tick count. Playback then moves when a test mixes frames or
 * sets the play position, and fades move when it advances the ticks; the node takes note at the
 * Update or UpdateFade that follows. One frame is 4 bytes (two channels of 16 bits), so the ring
 * of 32768 bytes holds 8192 frames.
 */
#include "V_Sound/V_SoundChannel.h"
#include "V_Sound/V_SoundNode.h"

#include "SoundFixtures.h"
#include "SoundTestSystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A node over a stereo channel of its own, without the manager.
class V_SoundNodeTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartSound({{0x242, 1}}, false));
        m_pChannel = V_Sound::AcquireChannel(0x242);
        ASSERT_NE(m_pChannel, nullptr);
        FreezeTicks();
        m_Node.SetChannel(m_pChannel);
        m_Node.SetType(0x242);
        m_Node.Reset();
    }
    void TearDown() override
    {
        m_Node.Reset();
        SoundSystemTest::TearDown();
    }

    void Open(uint32_t dataBytes, bool loop, float volume = 1.0f)
    {
        m_File = SoundFixtures::PcmWave(2, 44100, 16, dataBytes);
        V_SoundProperties properties;
        properties.m_Type = 0x242;
        properties.m_Format = V_SOUND_FORMAT_WAVE;
        properties.m_Loop = loop;
        properties.m_Volume = volume;
        ASSERT_TRUE(m_Node.Open(m_File.data(), static_cast<uint32_t>(m_File.size()), properties));
    }

    V_SoundChannel* m_pChannel = nullptr;
    V_SoundNode m_Node;
    // The node is opened with a pointer into this buffer, so it is a member and outlives the call
    // to Open.
    std::vector<uint8_t> m_File;
};
} // namespace

TEST_F(V_SoundNodeTest, OneShotFillsTheRingWithItsBytesAndSilenceThenEnds)
{
    Open(10000, false);
    ASSERT_TRUE(m_Node.Play(0.0f, nullptr, nullptr));
    EXPECT_EQ(m_Node.GetBytesWritten(), 10000u);
    EXPECT_EQ(m_Node.GetSilenceWritten(), 22768u);
    // 10000 bytes are 2500 frames: after 2499 there is still one to play, and the silence behind
    // it does not keep the sound alive.
    ASSERT_TRUE(DSoundTestMix(2499));
    EXPECT_TRUE(m_Node.Update());
    ASSERT_TRUE(DSoundTestMix(1));
    EXPECT_FALSE(m_Node.Update());
}

TEST_F(V_SoundNodeTest, OneShotStartedPastItsBeginningPlaysItsRestThenEnds)
{
    // 10,000 frames; from frame 5,000 on, 5,000 frames are left to play.
    Open(40000, false);
    m_Node.SeekToTime(5000.0f / 44100.0f);
    ASSERT_TRUE(m_Node.Play(0.0f, nullptr, nullptr));
    EXPECT_EQ(m_Node.GetBytesWritten() - m_Node.GetBytesPlayed(), 20000u);
    EXPECT_TRUE(m_Node.Update());
    ASSERT_TRUE(DSoundTestMix(4999));
    EXPECT_TRUE(m_Node.Update());
    ASSERT_TRUE(DSoundTestMix(1));
    EXPECT_FALSE(m_Node.Update());

    // A seek back after the end refills what is left from there.
    m_Node.SeekToTime(9000.0f / 44100.0f);
    EXPECT_TRUE(m_Node.Update());
    // From frame 9000 on, 1000 frames or 4000 bytes are left; the margin of two frames allows for
    // the rounding of the float time.
    EXPECT_NEAR(static_cast<double>(m_Node.GetBytesWritten() - m_Node.GetBytesPlayed()), 4000.0, 8.0);
}

TEST_F(V_SoundNodeTest, LoopingSoundKeepsTheRingFullAndNeverEnds)
{
    Open(10000, true);
    ASSERT_TRUE(m_Node.Play(0.0f, nullptr, nullptr));
    EXPECT_EQ(m_Node.GetBytesWritten(), 32768u);
    for (int i = 0; i < 20; ++i)
    {
        // 3000 frames take 12000 bytes, more than the whole sound of 10000, so each refill has to
        // cross the loop point.
        ASSERT_TRUE(DSoundTestMix(3000));
        ASSERT_TRUE(m_Node.Update());
        EXPECT_EQ(m_Node.GetBytesWritten() - m_Node.GetBytesPlayed(), 32768u);
    }
    EXPECT_EQ(m_Node.GetSilenceWritten(), 0u);
}

TEST_F(V_SoundNodeTest, PlayedBytesCountAcrossTheWrapOfTheRing)
{
    Open(100000, true);
    ASSERT_TRUE(m_Node.Play(0.0f, nullptr, nullptr));
    m_pChannel->SetPlayPosition(32000);
    ASSERT_TRUE(m_Node.Update());
    EXPECT_EQ(m_Node.GetBytesPlayed(), 32000u);
    // A position below the last one counts as a wrap: 768 bytes to the end of the ring and 1000
    // from its start make 32000 + 1768 = 33768. The Update at 32000 is needed for that.
    m_pChannel->SetPlayPosition(1000);
    ASSERT_TRUE(m_Node.Update());
    EXPECT_EQ(m_Node.GetBytesPlayed(), 33768u);
}

TEST_F(V_SoundNodeTest, FadesFollowTheTickCount)
{
    Open(100000, true, 0.8f);
    ASSERT_TRUE(m_Node.Play(2.0f, nullptr, nullptr));
    EXPECT_EQ(m_Node.GetVolume(), 0.0f);
    AdvanceTicks(1000);
    m_Node.UpdateFade();
    EXPECT_FLOAT_EQ(m_Node.GetVolume(), 0.4f);
    AdvanceTicks(1000);
    m_Node.UpdateFade();
    EXPECT_EQ(m_Node.GetVolume(), 0.8f);
    EXPECT_EQ(m_Node.GetFadeMode(), V_SOUND_FADE_NONE);

    m_Node.SetVolume(0.5f, 1.0f);
    AdvanceTicks(1000);
    m_Node.UpdateFade();
    EXPECT_EQ(m_Node.GetVolume(), 0.5f);

    m_Node.Stop(0.5f);
    EXPECT_EQ(m_Node.GetState(), V_SOUND_NODE_STATE_STOPPING);
    // A volume change during a stop fade changes nothing.
    m_Node.SetVolume(1.0f, 0.0f);
    EXPECT_EQ(m_Node.GetVolume(), 0.5f);
    AdvanceTicks(500);
    m_Node.UpdateFade();
    EXPECT_EQ(m_Node.GetState(), V_SOUND_NODE_STATE_STOPPED);
}

TEST_F(V_SoundNodeTest, ResumeAfterAFadedPauseRestoresTheVolume)
{
    Open(100000, true, 0.6f);
    ASSERT_TRUE(m_Node.Play(0.0f, nullptr, nullptr));
    m_Node.Pause(0.5f);
    // After 450 of 500 ms a tenth of the volume is left, 0.06, so the 0.6 that Resume brings back
    // cannot come from the faded value.
    AdvanceTicks(450);
    m_Node.UpdateFade();
    AdvanceTicks(50);
    m_Node.UpdateFade();
    EXPECT_EQ(m_Node.GetState(), V_SOUND_NODE_STATE_PAUSED);
    EXPECT_LT(m_Node.GetVolume(), 0.1f);
    m_Node.Resume(0.0f);
    EXPECT_EQ(m_Node.GetState(), V_SOUND_NODE_STATE_PLAYING);
    EXPECT_EQ(m_Node.GetVolume(), 0.6f);
}

TEST_F(V_SoundNodeTest, PitchSetsTheChannelFrequency)
{
    Open(1000, false);
    struct Case
    {
        float pitch;
        uint32_t frequency;
    };
    // Each pitch scales the file's 44100 Hz and not the frequency set before it: 1.0 after 0.001
    // is back at 44100. 0.001 would give 44.1 and is raised to 100, the lowest frequency
    // DirectSound takes.
    for (const Case& c : {Case{2.0f, 88200}, Case{0.001f, 100}, Case{1.0f, 44100}, Case{0.5f, 22050}})
    {
        m_Node.SetPitch(c.pitch);
        EXPECT_EQ(m_pChannel->GetFrequency(), c.frequency) << c.pitch;
    }
}
