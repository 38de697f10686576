/*
 * Drives sound events from start to end in controlled time: an event picks one of its data's
 * sounds, starts an effect for it and follows that effect. MakeData builds the data, PlayEvent or
 * one of its placed forms returns a handle, or 0 when nothing starts, and Frame moves the time on
 * in milliseconds and runs the updates. A stopped effect or event is let go only by an update, so
 * the tests run a Frame before they check that it is gone.
 */
#include "V_Sound/V_SoundEventManager.h"

#include "SoundEffectTestSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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
        // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
        // that return void.
        EXPECT_NE(pData, nullptr);
        for (const V_SoundEventSound& sound : sounds)
            pData->AddSound(sound);
        pData->m_Repeat = repeat;
        pData->m_ChanceToPlay = chance;
        return hData;
    }

    // Judges by archive entry, not by place in the event's list: kMonoTenth is the third sound
    // only because the test adds it third.
    static bool RefuseThird(V_SoundEvent*, int32_t entry, int32_t, uintptr_t)
    {
        return entry != static_cast<int32_t>(kMonoTenth);
    }
};
} // namespace

TEST_F(SoundEventTest, WeightsDecideThePickAndAFilterNarrowsIt)
{
    V_SoundEvent event;
    // With weights 1, 1 and 2 the third sound should come up 2 / 4 = 0.5 of the time and the
    // others 0.25 each; with it filtered out, the first two share 0.5 each.
    ASSERT_TRUE(event.Bind(MakeData({{kMonoOneSecond, 0, 1.0f}, {kStereoOneSecond, 0, 1.0f}, {kMonoTenth, 0, 2.0f}})));
    struct Case
    {
        V_SoundEventFilterCallback filter;
        uint32_t seed;
        double third;
    };
    for (const Case& c : {Case{nullptr, 7, 0.5}, Case{nullptr, 12345, 0.5}, Case{&RefuseThird, 7, 0.0}})
    {
        // A fixed seed makes the counts repeatable. The standard deviation over 4000 picks is
        // about 0.008, so the margin of 0.03 is nearly four times that.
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
    // A repeating event waits before its first sound too, so the start alone gives no effect.
    EXPECT_EQ(pEvent->GetEffect(), 0u);
    for (int sound = 0; sound < 3; ++sound)
    {
        // The delay is read after an update in which no time passes, so the whole of it still lies
        // ahead.
        Frame(0);
        const uint32_t delay = pEvent->GetRepeatDelay();
        EXPECT_GE(delay, 2000u);
        EXPECT_LE(delay, 4000u);
        // At exactly the delay the event still waits; it plays one millisecond later. A delay of
        // 2500 is silent at 2500 and heard at 2501.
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
    // A one-shot that fails its roll gives no handle; a repeating event keeps its handle and stays
    // active without a sound.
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
    // The one active event is the repeating one: the refused one-shot left nothing behind.
    EXPECT_EQ(V_SoundEventManager::GetNumActiveEvents(), 1u);
}

TEST_F(SoundEventTest, OverridesWinOverTheDataRanges)
{
    const V_SoundEventDataHandle hData = MakeData({{kMonoOneSecond, 0, 1.0f}});
    V_SoundEventDataManager::GetData(hData)->m_MinVolume = 0.5f;
    V_SoundEventDataManager::GetData(hData)->m_MaxVolume = 1.0f;
    V_SoundEventStart start;
    // 0.3 lies below the data's range of 0.5 to 1.0, so neither a pick from the range nor a clamp
    // to it could give this value.
    start.m_VolumeOverride = 0.3f;
    const uint32_t handle = V_SoundEventManager::PlayEvent(hData, start);
    ASSERT_NE(handle, 0u);
    // No Frame comes before this: the one-shot has its effect as soon as PlayEvent returns.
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
    // A 100-second delay keeps the events waiting without effects, so it is the events that run
    // out and not the effects.
    V_SoundEventDataManager::GetData(hData)->m_MinDelay = 100.0f;
    V_SoundEventDataManager::GetData(hData)->m_MaxDelay = 100.0f;
    // Each start is handed a reference of its own through AddRef; the one from MakeData is
    // released at the end.
    for (uint32_t i = 0; i < V_SoundEventManager::kDefaultEventCount; ++i)
        ASSERT_NE(
            V_SoundEventManager::PlayEvent(V_ResourceManager<V_SoundEventData>::AddRef(hData), V_SoundEventStart()), 0u)
            << i;
    EXPECT_EQ(V_SoundEventManager::PlayEvent(V_ResourceManager<V_SoundEventData>::AddRef(hData), V_SoundEventStart()),
              0u);
    V_SoundEventDataManager::ReleaseData(hData);
}

namespace
{
// Answers for any event ID with the same single sound and writes only the first slot of the
// record.
bool FillOneSecond(int32_t, V_SoundEventRecord& record)
{
    record.m_Sounds[0] = kMonoOneSecond;
    return true;
}

bool RefuseAll(V_SoundEvent*, int32_t, int32_t, uintptr_t)
{
    return false;
}
} // namespace

// The three placed forms, by event ID and by data: each starts its effect as a positional one, the 3D forms as 3D
// sounds with the given placement, the path form at the point of its path nearest the listener, the positional form
// as a 2D sound at its position; the event ID forms hand on their volume groups and owner value and obey their
// filter.
TEST_F(SoundEventTest, PlacedFormsStartPositionalEffectsWithTheirPlacement)
{
    // The count and the fill callback outlast a shut-down: the next test's start finds the usual ones again.
    struct Restarted
    {
        V_ArkHandle hArchive;
        // Runs at the end of the test body, before the fixture's tear-down, and also when an
        // ASSERT returns early.
        ~Restarted()
        {
            V_SoundEventManager::Shutdown();
            V_SoundEventManager::InitWithCount(V_SoundEventManager::kDefaultEventCount, hArchive, nullptr);
        }
    } restarted{m_hArchive};
    V_SoundEventManager::Shutdown();
    V_SoundEventManager::InitWithCount(V_SoundEventManager::kDefaultEventCount, m_hArchive, &FillOneSecond);
    V_Sound::Set3DListenerPosition(V_Vector(5.0f, 10.0f, 0.0f), false);
    // With the listener at (5, 10) the nearest point of the first segment is (5, 0), 10 away, and
    // of the second (10, 10), 5 away; the path forms must be heard at the latter.
    const V_Vector path[] = {V_Vector(0, 0, 0), V_Vector(10, 0, 0), V_Vector(10, 20, 0)};
    const V_Vector at(1.0f, 2.0f, 3.0f), velocity(0.5f, 0.0f, 0.0f), cone(0.0f, 0.0f, 1.0f);
    struct Case
    {
        const char* form;
        bool byID;
        // The entries by data ignore the filter, so the refusal check below is left to those by
        // ID.
        std::function<uint32_t(V_SoundEventFilterCallback)> play;
        bool is3D;
        V_Vector heardAt;
    };
    const V_SoundEventStart start;
    // A function, not one handle, so that each play gets data with a reference of its own.
    const auto data = [&] { return MakeData({{kMonoOneSecond, 0, 1.0f}}); };
    const Case cases[] = {
        {"3D", true,
         [&](V_SoundEventFilterCallback filter) {
             // 0x5 and 0x77 come back below as the effect's volume groups and owner value.
             return V_SoundEventManager::PlayEvent3D(4, start, at, velocity, 2.0f, 40.0f, 90, 180, cone, 0.25f, filter,
                                                     7, 0x5, 0x77);
         },
         true, at},
        {"3D by data", false,
         [&](V_SoundEventFilterCallback) {
             return V_SoundEventManager::PlayEvent3D(data(), start, at, velocity, 2.0f, 40.0f, 90, 180, cone, 0.25f);
         },
         true, at},
        {"path", true,
         [&](V_SoundEventFilterCallback filter) {
             return V_SoundEventManager::PlayEventOnPath(4, start, 3, path, 2.0f, 40.0f, filter, 7, 0x5, 0x77);
         },
         true, V_Vector(10, 10, 0)},
        {"path by data", false,
         [&](V_SoundEventFilterCallback) {
             return V_SoundEventManager::PlayEventOnPath(data(), start, 3, path, 2.0f, 40.0f);
         },
         true, V_Vector(10, 10, 0)},
        {"positional", true,
         [&](V_SoundEventFilterCallback filter) {
             return V_SoundEventManager::PlayEventPositional(4, start, at, 2.0f, 40.0f, filter, 7, 0x5, 0x77);
         },
         false, at},
        {"positional by data", false,
         [&](V_SoundEventFilterCallback) {
             return V_SoundEventManager::PlayEventPositional(data(), start, at, 2.0f, 40.0f);
         },
         false, at},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.form);
        const uint32_t handle = c.play(nullptr);
        ASSERT_NE(handle, 0u);
        const V_SoundEvent* pEvent = V_SoundEventManager::FindEvent(handle);
        ASSERT_NE(pEvent, nullptr);
        // An event started from data has no ID and reports -1.
        EXPECT_EQ(pEvent->GetEventID(), c.byID ? 4 : -1);
        const V_SoundEffect* pEffect = V_SoundEffectManager::FindEffectLocked(pEvent->GetEffect());
        ASSERT_NE(pEffect, nullptr);
        const V_SoundProperties& p = pEffect->GetProperties();
        EXPECT_TRUE(pEffect->IsPositional());
        EXPECT_EQ((p.m_Type & V_SOUND_TYPE_3D) != 0, c.is3D);
        EXPECT_EQ(p.m_MinDistance, 2.0f);
        EXPECT_EQ(p.m_MaxDistance, 40.0f);
        const V_Vector heard = pEffect->GetEffectivePosition();
        EXPECT_NEAR(heard.Distance(c.heardAt), 0.0f, 1e-5f);
        // rfind with position 0 tests for a prefix, so this takes in both 3D forms.
        if (std::string(c.form).rfind("3D", 0) == 0)
        {
            EXPECT_EQ(p.m_Velocity.x, 0.5f);
            EXPECT_EQ(p.m_InsideConeAngle, 90u);
            EXPECT_EQ(p.m_OutsideConeAngle, 180u);
            EXPECT_EQ(p.m_ConeOrientation.z, 1.0f);
            EXPECT_EQ(p.m_ConeOutsideVolume, 0.25f);
        }
        EXPECT_EQ(pEffect->GetOwnerValue(), c.byID ? 0x77u : 0u);
        // The forms by data play in the effects' own group; every sound is also in the master group (bit 0).
        EXPECT_EQ(p.m_VolumeGroups | 1u, (c.byID ? 0x5u : V_SOUND_EFFECT_VOLUME_GROUP) | 1u);
        if (c.byID)
            EXPECT_EQ(c.play(&RefuseAll), 0u) << "a filter that refuses every sound";
        V_SoundEventManager::StopEvent(handle, 0.0f);
        Frame(10);
        EXPECT_EQ(V_SoundEventManager::FindEvent(handle), nullptr);
    }
}
