// The sample data set's sounds, played as the editor plays them: effects by identifier from the SoundEffects archive
// and events by row of the SoundEvents table, on the null device.

#include "SampleDataCache.h"
#include "SampleSounds.h"
#include "SoundTestSystem.h"
#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventDataManager.h"
#include "V_Sound/V_SoundEventManager.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// Writes the sample data to a test folder, opens its two archives, then starts the sound system
// and, on top of it, the effect, event data and event managers. The tick count stays frozen
// throughout, and the output moves on as Loudest mixes frames.
class SampleSoundTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        FreezeTicks();
        ASSERT_TRUE(SampleDataCache::Write(m_Folder.Path(u"Data")));
        m_hEffects = V_File::OpenArchive(m_Folder.Path(u"Data\\Archives\\SoundEffects.Ark").c_str(), false, false);
        m_hEvents = V_File::OpenArchive(m_Folder.Path(u"Data\\Archives\\SoundEvents.Ark").c_str(), false, false);
        ASSERT_TRUE(m_hEffects && m_hEvents);
        ASSERT_TRUE(StartSound());
        ASSERT_TRUE(V_SoundEffectManager::Init(64, 16, 4194304, nullptr, nullptr));
        const uint32_t events = static_cast<uint32_t>(SampleSounds::SoundEventRows().size());
        V_SoundEventDataManager::Init(events, events, m_hEvents);
        V_SoundEventManager::Init();
        V_SoundEventManager::AddArchive(m_hEffects);
    }
    void TearDown() override
    {
        // The managers go down in the reverse order of their start, and the archives close last
        // because the managers were given their handles.
        V_SoundEventManager::Shutdown();
        V_SoundEventDataManager::Shutdown();
        V_SoundEffectManager::Shutdown();
        SoundSystemTest::TearDown();
        // gtest runs TearDown even after a failed SetUp, so either handle may still be null here.
        if (m_hEffects)
            V_File::CloseArchive(m_hEffects);
        if (m_hEvents)
            V_File::CloseArchive(m_hEvents);
    }

    // The loudest sample of a few frames of mixing.
    static int Loudest(uint32_t frames)
    {
        std::vector<int16_t> out;
        // EXPECT rather than ASSERT, since gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(DSoundTestMix(frames, &out));
        int loudest = 0;
        // The peak counts both signs and every channel. As an int, -32768 can become 32768, which
        // an int16_t cannot hold.
        for (int16_t sample : out)
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        return loudest;
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_hEffects = nullptr;
    V_ArkHandle m_hEvents = nullptr;
};
} // namespace

TEST_F(SampleSoundTest, EveryEffectOfTheArchivePlaysByItsIdentifier)
{
    for (uint32_t entry = 0; entry < SampleSounds::SoundEffectRows().size(); ++entry)
    {
        const uint32_t handle =
            V_SoundEffectManager::PlayEffect(V_SoundProperties(), entry, m_hEffects, 0, -1, 0.0f, false, 0);
        ASSERT_NE(handle, 0u) << entry;
        EXPECT_GT(V_SoundEffectManager::FindEffectLocked(handle)->GetDuration(), 0.0f);
        EXPECT_GT(Loudest(400), 1000) << entry;
        V_SoundEffectManager::StopEffect(handle, 0.0f);
        // Both managers are updated before the silence check. Ten frames of zeros then show that
        // nothing of this effect runs on into the peak measured for the next one.
        V_SoundManager::Update();
        V_SoundEffectManager::Update();
        EXPECT_EQ(Loudest(10), 0);
    }
}

TEST_F(SampleSoundTest, EventsPlayByTheirRow)
{
    // This reference is given back before row 1 is played, so PlayEvent has to get the data
    // without its help.
    const V_SoundEventDataHandle hTone = V_SoundEventDataManager::AcquireData(1);
    ASSERT_NE(V_SoundEventDataManager::GetData(hTone), nullptr);
    EXPECT_EQ(V_SoundEventDataManager::GetData(hTone)->GetSoundTotal(), 2u);
    V_SoundEventDataManager::ReleaseData(hTone);
    // A result of 0 means that no event was started: row 0 gives it, while rows 1 and 2 give real
    // handles.
    EXPECT_EQ(V_SoundEventManager::PlayEvent(0, V_SoundEventStart(), nullptr, 0, 0, 0), 0u);
    const uint32_t tone = V_SoundEventManager::PlayEvent(1, V_SoundEventStart(), nullptr, 0, 0, 0);
    ASSERT_NE(tone, 0u);
    EXPECT_GT(Loudest(400), 1000);
    const uint32_t clicks = V_SoundEventManager::PlayEvent(2, V_SoundEventStart(), nullptr, 0, 0, 0);
    ASSERT_NE(clicks, 0u);
    EXPECT_TRUE(V_SoundEventDataManager::PrepareSounds(2));
    EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(clicks));
}
