#include "V_Sound/V_SoundEffectManager.h"

#include "SoundEffectTestSystem.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

TEST_F(SoundEffectTest, SimultaneousLimitRefusesOrLetsALoopWait)
{
    const uint32_t first = PlayEffect(kMonoOneSecond, false, 5, 2);
    ASSERT_NE(first, 0u);
    Frame(200);
    const uint32_t second = PlayEffect(kMonoOneSecond, false, 5, 2);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(V_SoundEffectManager::GetSimultaneousCount(5), 2);
    Frame(200);
    EXPECT_EQ(PlayEffect(kMonoOneSecond, false, 5, 2), 0u);
    const uint32_t waiting = PlayEffect(kMonoOneSecond, true, 5, 2);
    ASSERT_NE(waiting, 0u);
    EXPECT_EQ(StateOf(waiting), V_SOUND_EFFECT_STATE_WAITING);
    // One of the two ends: the waiting loop starts at the next update.
    V_SoundEffectManager::StopEffect(first, 0.0f);
    Frame(10);
    EXPECT_EQ(StateOf(waiting), V_SOUND_EFFECT_STATE_PLAYING);
    EXPECT_NE(V_SoundEffectManager::FindEffectLocked(waiting)->GetSound(), 0u);
    EXPECT_FALSE(V_SoundEffectManager::IsEffectActive(first));
}

TEST_F(SoundEffectTest, OneEventDoesNotStartTwiceWithinATenthOfASecond)
{
    struct Case
    {
        uint32_t apart;
        bool allowed;
    };
    int32_t id = 0;
    for (const Case& c : {Case{50, false}, Case{100, false}, Case{101, true}, Case{200, true}})
    {
        ASSERT_NE(PlayEffect(kMonoOneSecond, false, id, 2), 0u);
        Frame(c.apart);
        EXPECT_EQ(PlayEffect(kMonoOneSecond, false, id, 2) != 0, c.allowed) << c.apart;
        V_SoundEffectManager::StopAllEffects(0.0f);
        Frame(1);
        ++id;
    }
}

TEST_F(SoundEffectTest, InaudibleEffectKeepsItsTimeAndStartsThereWhenHeard)
{
    m_HeardVolume = 0.0f;
    const uint32_t handle = PlayEffect(kMonoOneSecond, false, -1, 0, true);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(StateOf(handle), V_SOUND_EFFECT_STATE_INAUDIBLE);
    EXPECT_EQ(V_SoundEffectManager::FindEffectLocked(handle)->GetSound(), 0u);
    EXPECT_EQ(V_SoundManager::GetNumActiveSounds(), 0u);
    Frame(300);
    m_HeardVolume = 0.8f;
    Frame(400);
    const V_SoundEffect* pEffect = V_SoundEffectManager::FindEffectLocked(handle);
    ASSERT_NE(pEffect, nullptr);
    EXPECT_EQ(pEffect->GetState(), V_SOUND_EFFECT_STATE_PLAYING);
    ASSERT_NE(pEffect->GetSound(), 0u);
    EXPECT_FLOAT_EQ(V_SoundManager::GetSoundTime(pEffect->GetSound()), 0.7f);
    EXPECT_FLOAT_EQ(V_SoundManager::GetSoundVolume(pEffect->GetSound()), 0.8f);

    // Heard no more: the sound fades to nothing, then the effect gives it up and runs on without one.
    m_HeardVolume = 0.0f;
    m_HeardFade = 0.2f;
    Frame(10);
    EXPECT_EQ(StateOf(handle), V_SOUND_EFFECT_STATE_FADING_TO_INAUDIBLE);
    Frame(200);
    Frame(10);
    EXPECT_EQ(StateOf(handle), V_SOUND_EFFECT_STATE_INAUDIBLE);
    EXPECT_EQ(V_SoundManager::GetNumActiveSounds(), 0u);
    // A one-shot that nobody hears is freed once its time has passed its length.
    Frame(200);
    EXPECT_FALSE(V_SoundEffectManager::IsEffectActive(handle));
}

TEST_F(SoundEffectTest, LoopingEffectTimeWrapsAtItsDuration)
{
    const uint32_t handle = PlayEffect(kMonoTwoSeconds, true);
    ASSERT_NE(handle, 0u);
    EXPECT_FLOAT_EQ(V_SoundEffectManager::FindEffectLocked(handle)->GetDuration(), 2.0f);
    Frame(2500);
    EXPECT_FLOAT_EQ(V_SoundEffectManager::FindEffectLocked(handle)->GetPlayTime(), 0.5f);
}

TEST_F(SoundEffectTest, FullPoolGivesTheLowestPriorityBelowTheNewOneOrNothing)
{
    V_SoundEffectManager::Shutdown();
    ASSERT_TRUE(V_SoundEffectManager::Init(4, 16, 4194304, &SoundEffectTest::OnPosition, this));
    uint32_t handles[4];
    const uint32_t priorities[4] = {40, 30, 50, 60};
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(handles[i] = PlayEffect(kMonoOneSecond, true, -1, 0, false, priorities[i]), 0u);
    const uint32_t fifth = PlayEffect(kMonoOneSecond, true, -1, 0, false, 45);
    EXPECT_NE(fifth, 0u);
    EXPECT_FALSE(V_SoundEffectManager::IsEffectActive(handles[1]));
    EXPECT_TRUE(V_SoundEffectManager::IsEffectActive(handles[0]));
    EXPECT_EQ(PlayEffect(kMonoOneSecond, true, -1, 0, false, 20), 0u);
}

TEST_F(SoundEffectTest, EffectsJoinTheirVolumeGroupAndAStopFreesThem)
{
    const uint32_t handle = PlayEffect(kStereoOneSecond, false);
    ASSERT_NE(handle, 0u);
    const uint32_t hSound = V_SoundEffectManager::FindEffectLocked(handle)->GetSound();
    EXPECT_EQ(V_SoundEffectManager::FindEffectLocked(handle)->GetProperties().m_VolumeGroups,
              V_SOUND_EFFECT_VOLUME_GROUP | 1u);
    V_SoundEffectManager::SetEffectsMuted(true);
    EXPECT_TRUE(V_SoundEffectManager::IsEffectsMuted());
    V_SoundEffectManager::SetEffectsMuted(false);
    V_SoundEffectManager::SetEffectVolume(handle, 0.5f, true, 0.0f);
    EXPECT_FLOAT_EQ(V_SoundManager::GetSoundVolume(hSound), 0.5f);
    V_SoundEffectManager::StopEffect(handle, 0.0f);
    EXPECT_EQ(StateOf(handle), V_SOUND_EFFECT_STATE_STOPPED);
    Frame(10);
    EXPECT_FALSE(V_SoundEffectManager::IsEffectActive(handle));
    EXPECT_FALSE(V_SoundEffectManager::IsAnyEffectActive());
    EXPECT_EQ(V_SoundEffectManager::GetCache().GetLockCount(), 0u);
    // Nothing is there to play: no handle.
    EXPECT_EQ(PlayEffect(9, false), 0u);
}

// A sound of a rate, channel count or sample width the mixer has no channels for (or a 3D sound of two channels) is
// named once, in one box shown on the next frame, however often it is played or looped; it plays nothing and raises
// no assertion.
TEST_F(SoundEffectTest, AnUnplayableSoundIsNamedOnceAndPlaysNothing)
{
    for (const uint32_t entry : {kAt48000, kSixChannels, kTwentyFourBits})
    {
        const std::u16string name = u"sound" + std::u16string(1, static_cast<char16_t>(u'0' + entry)) + u".wav";
        SCOPED_TRACE(VorneTest::ToUtf8(name));
        VorneTest::ExpectBox(u"V_Sound Error", name + u"\ncannot be played", IDOK);
        for (int play = 0; play < 3; ++play)
        {
            EXPECT_EQ(PlayEffect(entry, true), 0u);
            Frame(50);
        }
        EXPECT_EQ(V_SoundManager::GetNumActiveSounds(), 0u);
    }
    // A stereo file has no 3D channel to play in: as a 3D sound it is named too, once.
    VorneTest::ExpectBox(u"V_Sound Error", u"sound2.wav\ncannot be played", IDOK);
    for (int play = 0; play < 2; ++play)
    {
        V_SoundProperties properties;
        properties.m_Type = V_SOUND_TYPE_3D;
        properties.m_Loop = true;
        EXPECT_EQ(V_SoundEffectManager::PlayEffect(properties, kStereoOneSecond, m_hArchive, 0, -1, 0.0f, false, 0),
                  0u);
        Frame(50);
    }
    EXPECT_EQ(VorneTest::CountBoxes(u"V_Sound Error"), 4u);
    // A sound the mixer plays still plays.
    EXPECT_NE(PlayEffect(kMonoOneSecond, false), 0u);
}

TEST(V_SoundEffect, PathOfNoPointsIsNoPath)
{
    V_Sound::Set3DListenerPosition(V_Vector(0.0f, 0.0f, 0.0f), false);
    V_SoundEffect effect;
    effect.m_Properties.m_Position = V_Vector(5.0f, 5.0f, 0.0f);
    EXPECT_EQ(effect.GetEffectivePosition().x, 5.0f);
    const V_Vector path[3] = {V_Vector(-10.0f, 4.0f, 0.0f), V_Vector(10.0f, 4.0f, 0.0f), V_Vector(10.0f, -4.0f, 0.0f)};
    effect.m_Properties.m_pPathPoints = path;
    effect.m_Properties.m_NumPathPoints = 0;
    EXPECT_EQ(effect.GetEffectivePosition().x, 5.0f);
    effect.m_Properties.m_NumPathPoints = 1;
    EXPECT_EQ(effect.GetEffectivePosition().x, -10.0f);
    // The nearest point of the segments: on the first one, straight across from the listener.
    effect.m_Properties.m_NumPathPoints = 3;
    const V_Vector nearest = effect.GetEffectivePosition();
    EXPECT_FLOAT_EQ(nearest.x, 0.0f);
    EXPECT_FLOAT_EQ(nearest.y, 4.0f);
}
