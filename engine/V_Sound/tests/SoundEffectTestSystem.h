#pragma once
// The whole sound system for effect and event tests: sound layer and manager on the manual output, the effect
// manager with a position callback the test steers, the event manager, and an archive of sound files.

#include "V_Sound/V_SoundEffectManager.h"
#include "V_Sound/V_SoundEventDataManager.h"
#include "V_Sound/V_SoundEventManager.h"

#include "SoundFixtures.h"
#include "SoundTestSystem.h"
#include "Win32TestFolder.h"
#include "sampledata/ark/ArkWriter.h"

#include <string>
#include <vector>

// The archive's entries: a mono sound of one second, a mono sound of two seconds, a stereo sound of one second and
// a mono sound of a tenth of a second, all at 44100 Hz and 16 bits; then three sounds of a second the mixer has no
// channels for: at 48000 Hz, of six channels, and of 24 bits.
enum TestSoundEntry : uint32_t
{
    kMonoOneSecond = 0,
    kMonoTwoSeconds = 1,
    kStereoOneSecond = 2,
    kMonoTenth = 3,
    kAt48000 = 4,
    kSixChannels = 5,
    kTwentyFourBits = 6,
};

class SoundEffectTest : public SoundSystemTest
{
protected:
    void SetUp() override
    {
        FreezeTicks();
        HoldTimers();
        ASSERT_TRUE(StartSound());
        ArkWriter writer;
        const std::vector<uint8_t> files[] = {
            SoundFixtures::PcmWave(1, 44100, 16, 88200),  SoundFixtures::PcmWave(1, 44100, 16, 176400),
            SoundFixtures::PcmWave(2, 44100, 16, 176400), SoundFixtures::PcmWave(1, 44100, 16, 8820),
            SoundFixtures::PcmWave(1, 48000, 16, 96000),  SoundFixtures::PcmWave(6, 44100, 16, 529200),
            SoundFixtures::PcmWave(1, 44100, 24, 132300)};
        uint32_t n = 0;
        for (const std::vector<uint8_t>& file : files)
            writer.AddFile(u"sound" + std::u16string(1, static_cast<char16_t>(u'0' + n++)) + u".wav", file.data(),
                           static_cast<uint32_t>(file.size()), false);
        const std::u16string path = m_Folder.Path(u"SoundEffects.Ark");
        ASSERT_TRUE(writer.Write(path.c_str()));
        m_hArchive = V_File::OpenArchive(path.c_str(), false, false);
        ASSERT_NE(m_hArchive, nullptr);
        ASSERT_TRUE(V_SoundEffectManager::Init(m_NumEffects, 16, 4194304, &SoundEffectTest::OnPosition, this));
        V_SoundEventDataManager::Init(300, 0, nullptr);
        V_SoundEventManager::Init();
        V_SoundEventManager::AddArchive(m_hArchive);
    }

    void TearDown() override
    {
        V_SoundEventManager::Shutdown();
        V_SoundEventDataManager::Shutdown();
        V_SoundEffectManager::Shutdown();
        SoundSystemTest::TearDown();
        if (m_hArchive)
            V_File::CloseArchive(m_hArchive);
    }

    static void OnPosition(V_SoundEffect*, void* pUserData, V_Vector&, float& volume, float&, float& fade)
    {
        auto* self = static_cast<SoundEffectTest*>(pUserData);
        volume = self->m_HeardVolume;
        fade = self->m_HeardFade;
    }

    // One frame: the sound manager's timer once, then the sound manager, then the effects, then the events, as the main frame's timer runs them.
    void Frame(uint32_t milliseconds)
    {
        AdvanceTicks(milliseconds);
        RunHeldTimers();
        V_SoundManager::Update();
        V_SoundEffectManager::Update();
        V_SoundEventManager::Update();
    }

    uint32_t PlayEffect(uint32_t entry, bool loop, int32_t id = -1, uint32_t maxSimultaneous = 0,
                        bool positional = false, uint32_t priority = 50)
    {
        V_SoundProperties properties;
        properties.m_Loop = loop;
        properties.m_Priority = priority;
        return V_SoundEffectManager::PlayEffect(properties, entry, m_hArchive, maxSimultaneous, id, 0.0f, positional,
                                                0);
    }

    static uint32_t StateOf(uint32_t handle)
    {
        const V_SoundEffect* pEffect = V_SoundEffectManager::FindEffectLocked(handle);
        return pEffect ? pEffect->GetState() : V_SOUND_EFFECT_STATE_FREE;
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_hArchive = nullptr;
    uint32_t m_NumEffects = 64;
    float m_HeardVolume = 1.0f;
    float m_HeardFade = 0.0f;
};
