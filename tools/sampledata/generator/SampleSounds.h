#pragma once
// The sound files of the SoundEffects archive and the sound event data ("SNEV") of the SoundEvents archive, and
// the rows of the two tables that name them: a row's ID is its entry in the archive. Part of the sample data set.

#include <vector>

class ArkWriter;

class SampleSounds
{
public:
    static const std::vector<const char16_t*>& SoundEffectRows();
    static const std::vector<const char16_t*>& SoundEventRows();
    static void AddSoundEffects(ArkWriter& writer);
    static void AddSoundEvents(ArkWriter& writer);
};
