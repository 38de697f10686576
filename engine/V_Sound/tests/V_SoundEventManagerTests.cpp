#include "V_Sound/V_SoundEventManager.h"

#include "SoundEffectTestSystem.h"

#include <gtest/gtest.h>

namespace
{
class SoundEventTest : public SoundEffectTest
{
protected:
    // Data of its own for one event, over the test archive (archive index 0).
    V_SoundEventDataHandle MakeData(std::initializer_list<V_SoundEventSound> sounds, bool repeat = false,
                                    float chance = 1.0f)
    {
        const V_SoundEventDataHandle hData = V_SoundEventDataManager::CreateData();
        V_SoundEventData* pData = V_SoundEventDataManager::GetData(hData);
        EXPECT_NE(pData, nullptr);
        for (const V_SoundEventSound& sound : sounds)
            pData->AddSound(sound);
        pData->m_Repeat = repeat;
        pData->m_ChanceToPlay = chance;
        return hData;
    }

    static bool RefuseThird(V_SoundEvent*, int32_t entry, int32_t, uintptr_t)
    {
        return entry != static_cast<int32_t>(kMonoTenth);
    }
};
} // namespace

TEST_F(SoundEventTest, WeightsDecideThePickAndAFilterNarrowsIt)
{
    V_SoundEvent event;
    ASSERT_TRUE(event.Bind(MakeData({{kMonoOneSecond, 0, 1.0f}, {kStereoOneSecond, 0, 1.0f}, {kMonoTenth, 0, 2.0f}})));
    struct Case
    {
        V_SoundEventFilterCallback filter;
        uint32_t seed;
        double third;
    };
    for (const Case& c : {Case{nullptr, 7, 0.5}, Case{nullptr, 12345, 0.5}, Case{&RefuseThird, 7, 0.0}})
    {
        V_Sound::SeedRandom(c.seed);
        event.m_pFilterCallback = c.filter;
        uint32_t counts[3] = {};
        for (int i = 0; i < 4000; ++i)
        {
            const int32_t picked = event.PickSound();
            ASSERT_GE(picked, 0);
            ++counts[picked];
        }
        EXPECT_NEAR(counts[2] / 4000.0, c.third, 0.03) << c.seed;
        EXPECT_NEAR(counts[0] / 4000.0, (1.0 - c.third) / 2, 0.03) << c.seed;
    }
    event.Reset();
}

TEST_F(SoundEventTest, RepeatingEventWaitsItsDelayBeforeEachSound)
{
    const V_SoundEventDataHandle hData = MakeData({{kMonoTenth, 0, 1.0f}}, true);
    V_SoundEventDataManager::GetData(hData)->m_MinDelay = 2.0f;
    V_SoundEventDataManager::GetData(hData)->m_MaxDelay = 4.0f;
    const uint32_t handle = V_SoundEventManager::PlayEvent(hData, V_SoundEventStart());
    ASSERT_NE(handle, 0u);
    V_SoundEvent* pEvent = V_SoundEventManager::FindEvent(handle);
    EXPECT_EQ(pEvent->GetEffect(), 0u);
    for (int sound = 0; sound < 3; ++sound)
    {
        Frame(0);
        const uint32_t delay = pEvent->GetRepeatDelay();
        EXPECT_GE(delay, 2000u);
        EXPECT_LE(delay, 4000u);
        Frame(delay);
        EXPECT_EQ(pEvent->GetEffect(), 0u) << sound;
        Frame(1);
        ASSERT_NE(pEvent->GetEffect(), 0u) << sound;
        // The sound ends; the next delay counts from then.
        V_SoundEffectManager::StopEffect(pEvent->GetEffect(), 0.0f);
        Frame(10);
        EXPECT_EQ(pEvent->GetEffect(), 0u);
    }
    EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(handle));
    V_SoundEventManager::StopEvent(handle, 0.0f);
    Frame(10);
    EXPECT_EQ(V_SoundEventManager::FindEvent(handle), nullptr);
}

TEST_F(SoundEventTest, ChanceOfNothingRefusesOneShotsAndRollsAgainForRepeats)
{
    EXPECT_EQ(V_SoundEventManager::PlayEvent(MakeData({{kMonoTenth, 0, 1.0f}}, false, 0.0f), V_SoundEventStart()), 0u);
    const uint32_t handle =
        V_SoundEventManager::PlayEvent(MakeData({{kMonoTenth, 0, 1.0f}}, true, 0.0f), V_SoundEventStart());
    ASSERT_NE(handle, 0u);
    for (int i = 0; i < 5; ++i)
    {
        Frame(1);
        EXPECT_EQ(V_SoundEventManager::FindEvent(handle)->GetEffect(), 0u);
    }
    EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(handle));
    EXPECT_EQ(V_SoundEventManager::GetNumActiveEvents(), 1u);
}

TEST_F(SoundEventTest, OverridesWinOverTheDataRanges)
{
    const V_SoundEventDataHandle hData = MakeData({{kMonoOneSecond, 0, 1.0f}});
    V_SoundEventDataManager::GetData(hData)->m_MinVolume = 0.5f;
    V_SoundEventDataManager::GetData(hData)->m_MaxVolume = 1.0f;
    V_SoundEventStart start;
    start.m_VolumeOverride = 0.3f;
    const uint32_t handle = V_SoundEventManager::PlayEvent(hData, start);
    ASSERT_NE(handle, 0u);
    const uint32_t hEffect = V_SoundEventManager::FindEvent(handle)->GetEffect();
    EXPECT_FLOAT_EQ(V_SoundEffectManager::FindEffectLocked(hEffect)->GetBaseVolume(), 0.3f);
    EXPECT_TRUE(V_SoundEventManager::IsEventPlaying(handle));
    // A one-shot ends with its sound.
    V_SoundEffectManager::StopEffect(hEffect, 0.0f);
    Frame(10);
    EXPECT_FALSE(V_SoundEventManager::IsEventPlaying(handle));
    EXPECT_EQ(V_SoundEventManager::GetNumActiveEvents(), 0u);
}

TEST_F(SoundEventTest, EveryEventBusyMeansNoStart)
{
    const V_SoundEventDataHandle hData = MakeData({{kMonoTenth, 0, 1.0f}}, true);
    V_SoundEventDataManager::GetData(hData)->m_MinDelay = 100.0f;
    V_SoundEventDataManager::GetData(hData)->m_MaxDelay = 100.0f;
    for (uint32_t i = 0; i < V_SoundEventManager::kDefaultEventCount; ++i)
        ASSERT_NE(
            V_SoundEventManager::PlayEvent(V_ResourceManager<V_SoundEventData>::AddRef(hData), V_SoundEventStart()), 0u)
            << i;
    EXPECT_EQ(V_SoundEventManager::PlayEvent(V_ResourceManager<V_SoundEventData>::AddRef(hData), V_SoundEventStart()),
              0u);
    V_SoundEventDataManager::ReleaseData(hData);
}
