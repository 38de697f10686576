#include "editor/sounds/SoundPanelRules.h"

#include <cmath>

namespace
{
// The rows' names all start "SOUND_EVENT_".
constexpr uint32_t kSoundEventPrefixLength = 12;
constexpr float kSmallestMinimumRange = 1e-8f;
constexpr float kVolumePerPosition = 0.01f;
constexpr float kPositionsPerVolume = 100.0f;
} // namespace

namespace SoundPanelRules
{
std::vector<AvailableSound> AvailableSounds(const SoundEventRow* pRows, uint32_t count)
{
    std::vector<AvailableSound> sounds;
    for (uint32_t row = 0; pRows != nullptr && row < count; ++row)
    {
        const SoundEventRow& data = pRows[row];
        if (!data.m_IsValidEntry || !data.m_Flag)
            continue;
        AvailableSound sound;
        if (data.m_Name.GetSize() > kSoundEventPrefixLength)
            sound.m_Text = data.m_Name.GetBuffer() + kSoundEventPrefixLength;
        sound.m_Row = row;
        sounds.push_back(sound);
    }
    return sounds;
}

float MinimumRangeOf(int32_t position)
{
    return position == 0 ? kSmallestMinimumRange : static_cast<float>(position);
}

float VolumeOf(int32_t position)
{
    return static_cast<float>(position) * kVolumePerPosition;
}

// The trackbars took these under the process's rounding mode, which here rounds to nearest: truncating would show a
// volume set at 5 as 4.
int32_t MinimumRangePosition(float minimumRange)
{
    return static_cast<int32_t>(std::floor(minimumRange + 0.5f));
}

int32_t VolumePosition(float volume)
{
    return static_cast<int32_t>(std::floor(volume * kPositionsPerVolume + 0.5f));
}
} // namespace SoundPanelRules
