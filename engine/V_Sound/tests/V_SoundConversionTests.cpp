/*
 * Table-driven checks of the conversions between the engine's volume, pan and pitch values and
 * DirectSound's integer units.
 */
#include "V_Sound/V_Sound.h"

#include <gtest/gtest.h>

TEST(V_Sound, VolumePanAndPitchConversions)
{
    struct VolumeCase
    {
        float volume;
        int32_t hundredths;
    };
    // Halving the volume costs 1000 hundredths of a decibel, so 0.25 gives -2000. Results stay
    // within -10000 to 0, which catches 1.5, zero, negatives and 0.0001.
    for (const VolumeCase& c : {VolumeCase{1.0f, 0}, VolumeCase{1.5f, 0}, VolumeCase{0.5f, -1000},
                                VolumeCase{0.25f, -2000}, VolumeCase{0.0f, -10000}, VolumeCase{-0.2f, -10000},
                                VolumeCase{0.0001f, -10000}, VolumeCase{0.00000001f, -10000}})
        EXPECT_EQ(V_Sound::VolumeToDecibels(c.volume), c.hundredths) << c.volume;

    struct BackCase
    {
        int32_t hundredths;
        float volume;
    };
    // 2^-10 is about 0.00098, so the 0 wanted for -10000 shows that the floor is a case of its
    // own.
    for (const BackCase& c : {BackCase{0, 1.0f}, BackCase{5, 1.0f}, BackCase{-1000, 0.5f}, BackCase{-2000, 0.25f},
                              BackCase{-9999, 0.000999f}, BackCase{-10000, 0.0f}})
        EXPECT_NEAR(V_Sound::DecibelsToVolume(c.hundredths), c.volume, 0.0001f) << c.hundredths;

    struct PanCase
    {
        float pan;
        int32_t directSound;
    };
    // -0.33335 scales to about -3333.5 and must give -3334, so cutting off the fraction would
    // fail.
    for (const PanCase& c : {PanCase{-1.0f, -10000}, PanCase{-2.0f, -10000}, PanCase{1.0f, 10000}, PanCase{0.0f, 0},
                             PanCase{0.25f, 2500}, PanCase{-0.33335f, -3334}})
        EXPECT_EQ(V_Sound::PanToDirectSound(c.pan), c.directSound) << c.pan;
    EXPECT_FLOAT_EQ(V_Sound::PanFromDirectSound(-10000), -1.0f);
    EXPECT_FLOAT_EQ(V_Sound::PanFromDirectSound(10000), 1.0f);
    EXPECT_FLOAT_EQ(V_Sound::PanFromDirectSound(2500), 0.25f);

    struct PitchCase
    {
        float pitch;
        uint32_t rate;
        uint32_t frequency;
    };
    // 0.5 * 11025 = 5512.5 rounds up to 5513; 22.05 is raised to 100 and 441000 lowered to 200000.
    for (const PitchCase& c :
         {PitchCase{1.0f, 22050, 22050}, PitchCase{2.0f, 22050, 44100}, PitchCase{0.001f, 22050, 100},
          PitchCase{10.0f, 44100, 200000}, PitchCase{0.5f, 11025, 5513}})
        EXPECT_EQ(V_Sound::PitchToFrequency(c.pitch, c.rate), c.frequency) << c.pitch;
}
