#pragma once
// The sound panel's rules that need no window: which "SoundEvents" rows it offers and as what text, and how its two
// trackbars stand for a sound's minimum range and volume.

#include "editor/sounds/Editor_SoundManager.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <vector>

namespace SoundPanelRules
{
// Both trackbars run from 0 to this.
inline constexpr int32_t kTrackbarMax = 100;
// A new panel's volume trackbar.
inline constexpr int32_t kFullVolumePosition = 100;
// The fade of a preview stopped by the designer, in seconds.
inline constexpr float kPreviewFade = 0.5f;
// The engine's sound types the two mute boxes stand for.
inline constexpr uint32_t kWorldSoundType = 256;
inline constexpr uint32_t kAmbientSoundType = 512;
// The type a preview plays as, which neither box mutes.
inline constexpr uint32_t kPreviewSoundType = 2;

struct AvailableSound
{
    V_String m_Text;
    uint32_t m_Row = 0;
};

// The loaded rows marked "IsEditorPlaceable", in row order, each shown without the 12 characters of its name's
// prefix (a name no longer than that shows empty).
std::vector<AvailableSound> AvailableSounds(const SoundEventRow* pRows, uint32_t count);

// Position 0 gives 1e-8, not 0: a sound's range must stay above nothing.
float MinimumRangeOf(int32_t position);
float VolumeOf(int32_t position);
// Rounded to the nearest position.
int32_t MinimumRangePosition(float minimumRange);
int32_t VolumePosition(float volume);
} // namespace SoundPanelRules
