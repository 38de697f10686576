/*
 * Plays sounds through the manager and checks the mixed samples, the handles and the finish
 * notices. Step stands in for the running threads: it mixes a number of frames, calls OnTimer to
 * refill the buffers and then Update, which reports the sounds that have ended. OnFinished gathers
 * the reported handles, so comparing the whole list catches both a missing and a repeated notice.
 * Boxes and assertions that a test provokes are announced before the call that shows them. The
 * last test leaves the refills and the output to the real threads.
 */
#include "V_Sound/V_SoundManager.h"

#include "ScriptedMessageBoxes.h"
#include "SoundFixtures.h"
#include "SoundTestSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Finished
{
    std::vector<uint32_t> handles;
};

// Takes no lock, so it counts on being called on the test's own thread. pData must outlive the
// sound.
void OnFinished(uint32_t handle, void* pData)
{
    static_cast<Finished*>(pData)->handles.push_back(handle);
}

class V_SoundManagerTest : public SoundSystemTest
{
protected:
    void SetUp() override { ASSERT_TRUE(StartSound()); }

    // One refill and one frame tick on this thread, after mixing frames.
    static void Step(uint32_t frames, std::vector<int16_t>* out = nullptr)
    {
        // Mixing comes first because it uses up buffered data, which gives the refill room and
        // lets the tick see what has ended.
        ASSERT_TRUE(DSoundTestMix(frames, out));
        V_SoundManager::OnTimer(0, 0, 0, 0, 0);
        V_SoundManager::Update();
    }

    // Sounds loop unless told otherwise, so they hold their channel until they are stopped or
    // stolen.
    uint32_t Play(const std::vector<uint8_t>& file, uint32_t priority, bool is3D, bool loop = true, uint32_t groups = 0)
    {
        V_SoundProperties properties;
        properties.m_Type = is3D ? V_SOUND_TYPE_3D : 0;
        properties.m_Priority = priority;
        properties.m_Loop = loop;
        properties.m_VolumeGroups = groups;
        return V_SoundManager::PlaySound(file.data(), static_cast<uint32_t>(file.size()), properties, &OnFinished,
                                         &m_Finished, 0.0f, 0.0f);
    }

    Finished m_Finished;
};

// Joins two bytes, low byte first; the cast restores the sign, so 00 80 becomes -32768.
int16_t Sample(const std::vector<uint8_t>& bytes, size_t i)
{
    return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}
} // namespace

TEST_F(V_SoundManagerTest, StreamsExactlyItsBytesThenSilenceAndEnds)
{
    const std::vector<uint8_t> data = SoundFixtures::PatternBytes(50000);
    // The file has the format of the mixed output, so samples compare one for one: 50000 bytes are
    // 25000 samples or 12500 stereo frames, well within 40 steps of 1000.
    const std::vector<uint8_t> file = WaveFileWriter::Pcm(2, 44100, 16, data);
    const uint32_t handle = Play(file, 50, false, false);
    ASSERT_NE(handle, 0u);
    std::vector<int16_t> out;
    for (int step = 0; step < 40 && m_Finished.handles.empty(); ++step)
        Step(1000, &out);
    ASSERT_EQ(m_Finished.handles, std::vector<uint32_t>{handle});
    EXPECT_FALSE(V_SoundManager::IsSoundPlaying(handle));
    ASSERT_GT(out.size(), data.size() / 2);
    for (size_t i = 0; i < data.size() / 2; ++i)
        ASSERT_EQ(out[i], Sample(data, i)) << i;
    for (size_t i = data.size() / 2; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST_F(V_SoundManagerTest, TwentyFirstThreeDimensionalSoundStealsTheLowestPriorityBelowIts)
{
    const std::vector<uint8_t> mono = SoundFixtures::PcmWave(1, 44100, 16, 20000);
    std::vector<uint32_t> handles;
    // Only 7 and 12 are below 60. The one with 52 must go first, though it is neither the oldest
    // nor the newest.
    for (uint32_t i = 0; i < 20; ++i)
        handles.push_back(Play(mono, i == 7 ? 52 : (i == 12 ? 55 : 70), true));
    for (uint32_t handle : handles)
        ASSERT_NE(handle, 0u);
    // The stolen sound is finished inside the call that steals it.
    const uint32_t stealer = Play(mono, 60, true);
    EXPECT_EQ(stealer, handles.back() + 1);
    EXPECT_EQ(m_Finished.handles, std::vector<uint32_t>{handles[7]});
    EXPECT_FALSE(V_SoundManager::IsSoundPlaying(handles[7]));
    EXPECT_TRUE(V_SoundManager::IsSoundPlaying(handles[12]));
    // This one takes the 55 at index 12, which leaves eighteen sounds at 70 and two at 60.
    EXPECT_NE(Play(mono, 60, true), 0u);
    // Every node now holds 60 or more: nothing below 60 is left to steal.
    EXPECT_EQ(Play(mono, 60, true), 0u);
    // A 2D sound has nodes of its own.
    EXPECT_NE(Play(mono, 10, false), 0u);
}

TEST_F(V_SoundManagerTest, StereoThreeDimensionalSoundFindsNoNode)
{
    const std::vector<uint8_t> stereo = SoundFixtures::PcmWave(2, 44100, 16, 4000);
    VorneTest::ExpectAssertion(u"3D sounds should use mono channels only.");
    EXPECT_EQ(Play(stereo, 50, true), 0u);
}

TEST_F(V_SoundManagerTest, HandlesCountEverySoundThatOpened)
{
    const std::vector<uint8_t> file = SoundFixtures::PcmWave(2, 44100, 16, 4000);
    const uint32_t first = Play(file, 50, false);
    // Both failures are used up by the one start below, which opens its sound and so takes first +
    // 1 although it returns 0; the next handle is first + 2.
    DSoundTestFailNextCall(DSoundCall::Play, DSERR_BUFFERLOST, 2);
    VorneTest::ExpectBox(u"V_Sound Error", u"V_SoundChannel::Play -- Could not play secondary buffer.", IDOK);
    EXPECT_EQ(Play(file, 50, false), 0u);
    EXPECT_EQ(Play(file, 50, false), first + 2);
    // A file whose format cannot be told is no sound and takes no handle.
    const std::vector<uint8_t> junk(64, 3);
    VorneTest::ExpectAssertion(u"Could not assess file type.");
    EXPECT_EQ(Play(junk, 50, false), 0u);
    EXPECT_EQ(Play(file, 50, false), first + 3);
}

TEST_F(V_SoundManagerTest, MutingAGroupSilencesItsSoundsAndUnmutingRestoresThem)
{
    V_SoundManager::AddVolumeGroup(256, 1.0f);
    V_SoundManager::AddVolumeGroup(512, 1.0f);
    // A constant level, so every mixed frame shows the volume.
    const std::vector<uint8_t> level =
        WaveFileWriter::Pcm(2, 44100, 16, WaveFileWriter::Samples16(std::vector<int16_t>(20000, 8000)));
    ASSERT_NE(Play(level, 50, false, true, 256), 0u);
    std::vector<int16_t> out;
    Step(10, &out);
    EXPECT_EQ(out.back(), 8000);
    // Step mixes before it refills or ticks, so the mute has to take effect inside this call.
    V_SoundManager::SetSoundTypeMuted(256, true);
    EXPECT_TRUE(V_SoundManager::IsSoundTypeMuted(256));
    EXPECT_FALSE(V_SoundManager::IsSoundTypeMuted(512));
    out.clear();
    Step(10, &out);
    EXPECT_EQ(out.back(), 0);
    // Set while the group is muted, the volume reads back as 0.5 and not as silence; it is heard
    // once the group is unmuted.
    V_SoundManager::SetGroupVolume(256, 0.5f);
    EXPECT_EQ(V_SoundManager::GetGroupVolume(256), 0.5f);
    V_SoundManager::SetSoundTypeMuted(256, false);
    EXPECT_FALSE(V_SoundManager::IsSoundTypeMuted(256));
    // Half the volume is 10 dB down: -1000 hundredths of a decibel.
    out.clear();
    Step(10, &out);
    EXPECT_NEAR(out.back(), 8000 * 0.316228, 2);
    // Group 512 is still at 1.0 and leaves the 0.5 of group 256 as it is.
    EXPECT_FLOAT_EQ(V_SoundManager::GetGroupFactor(256 | 512 | 1), 0.5f);
}

TEST_F(V_SoundManagerTest, StoppedSoundIsFinishedOnceByTheFrameTick)
{
    const std::vector<uint8_t> file = SoundFixtures::PcmWave(2, 44100, 16, 4000);
    const uint32_t handle = Play(file, 50, false);
    V_SoundManager::StopSound(handle, 0.0f);
    EXPECT_FALSE(V_SoundManager::IsSoundPlaying(handle));
    // Neither a second stop nor a second Update may add another notice.
    V_SoundManager::StopSound(handle, 0.0f);
    V_SoundManager::Update();
    V_SoundManager::Update();
    EXPECT_EQ(m_Finished.handles, std::vector<uint32_t>{handle});
    EXPECT_EQ(V_SoundManager::GetNumActiveSounds(), 0u);
}

TEST_F(V_SoundManagerTest, TimerRunsAtTheAskedPeriod)
{
    EXPECT_EQ(V_SoundManager::GetTimerPeriod(), 40u);
    const std::vector<uint8_t> file = SoundFixtures::PcmWave(2, 44100, 16, 441000);
    // 441000 bytes / (44100 * 2 channels * 2 bytes) = 2.5 seconds; a file of unknown format gives
    // 0.
    EXPECT_NEAR(V_SoundManager::GetFileDuration(file.data(), static_cast<uint32_t>(file.size())), 2.5f, 1e-6f);
    const std::vector<uint8_t> junk(64, 3);
    EXPECT_EQ(V_SoundManager::GetFileDuration(junk.data(), 64), 0.0f);
}

TEST_F(V_SoundManagerTest, RefillErrorsAreShownOnceOnTheMainThread)
{
    const std::vector<uint8_t> file = SoundFixtures::PcmWave(2, 44100, 16, 400000);
    ASSERT_NE(Play(file, 50, false), 0u);
    // Three failures are set up for three refills on another thread, which is joined before any
    // box is counted.
    DSoundTestFailNextCall(DSoundCall::GetCurrentPosition, DSERR_BUFFERLOST, 3);
    std::thread refill(
        []
        {
            for (int i = 0; i < 3; ++i)
                V_SoundManager::OnTimer(0, 0, 0, 0, 0);
        });
    refill.join();
    // Nothing was shown on the refill threads; the frame tick shows the three reports as one box.
    EXPECT_EQ(VorneTest::CountBoxes(u"V_Sound Error"), 0u);
    VorneTest::ExpectBox(u"V_Sound Error",
                         u"V_SoundChannel::GetPlayPosition -- GetCurrentPosition() failed.\nDSERR_BUFFERLOST: The "
                         u"buffer memory has been lost, and must be restored\n(reported 3 times)\n",
                         IDOK);
    // The second tick must show nothing more: the first has used up the reports.
    V_SoundManager::Update();
    V_SoundManager::Update();
    EXPECT_EQ(VorneTest::CountBoxes(u"V_Sound Error"), 1u);
}

// The real refill timer and the real output play a short sound to its end while this thread runs frame ticks; the
// test only waits for the outcome. SDL's device plays it where SDL has an audio driver (its dummy one in CI), and
// the layer's silent output where it has none.
TEST_F(SoundSystemTest, SoundEndsByItselfOnTheTimerAndTheOutputThreads)
{
    // SDL reads its driver when its audio starts; the variable is put back however the test ends.
    struct KeptDriver
    {
        const char* previous = getenv("SDL_AUDIODRIVER");
        // A copy, because setenv may invalidate the pointer from getenv; afterwards previous only
        // tells whether the variable was set. It must stay declared after previous, from which it
        // is initialised.
        std::string kept = previous ? previous : "";
        ~KeptDriver()
        {
            if (previous)
                setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
            else
                unsetenv("SDL_AUDIODRIVER");
        }
    } keptDriver;
    const struct
    {
        const char* driver;
        const char* output;
    } cases[] = {{"dummy", "sdl"}, {"no-such-driver", "silent"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        ASSERT_TRUE(StartSound(kEditorBufferGroups, true, false));
        ASSERT_NE(DSoundTestGetOutputName(), nullptr);
        EXPECT_STREQ(DSoundTestGetOutputName(), c.output);
        const std::vector<uint8_t> file = SoundFixtures::PcmWave(2, 44100, 16, 8820);
        Finished finished;
        V_SoundProperties properties;
        const uint32_t handle = V_SoundManager::PlaySound(file.data(), static_cast<uint32_t>(file.size()),
                                                          properties, &OnFinished, &finished, 0.0f, 0.0f);
        ASSERT_NE(handle, 0u);
        // At 5 ms a tick this waits 10 seconds or so for a sound of 8820 / 176400 = 0.05 seconds,
        // then gives up and lets the check below fail.
        for (int tick = 0; tick < 2000 && finished.handles.empty(); ++tick)
        {
            V_SoundManager::Update();
            // Keeps this thread calling into the manager while the others refill and play.
            V_SoundManager::SetGroupVolume(1, tick % 2 ? 1.0f : 0.9f);
            Sleep(5);
        }
        EXPECT_EQ(finished.handles, std::vector<uint32_t>{handle});
        // Each pass shuts everything down, so that the next StartSound opens its output under the
        // other driver.
        V_SoundManager::Shutdown();
        V_Sound::Shutdown();
    }
}
