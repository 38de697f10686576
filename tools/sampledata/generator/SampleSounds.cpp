/*
 * Synthesises three short sine tones as 16-bit WAV files and packs them into one archive, then
 * serialises three sound events that play them into another. Events refer to tones by number, so
 * the row lists, the tone files and the event table are parallel arrays whose order must change
 * together. Nothing here checks that they agree.
 */
#include "SampleSounds.h"

#include "V_Sound/V_SoundEventData.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/sound/WaveFileWriter.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{
// A soft tone of the given length, the same on every channel, at 44100 Hz: the rate of the editor's sound buffers.
std::vector<uint8_t> Tone(uint16_t channels, double seconds, double hertz)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * 44100.0);
    std::vector<int16_t> samples;
    for (uint32_t f = 0; f < frames; ++f)
    {
        // Ramps over 441 frames (10 ms) at each end, so the wave does not start or stop abruptly
        // and click. The 0.05 s tone has 2205 frames, leaving 1323 at full level.
        const double fade = f < 441 ? f / 441.0 : (frames - f < 441 ? (frames - f) / 441.0 : 1.0);
        const auto v = static_cast<int16_t>(8000.0 * fade * std::sin(2.0 * 3.14159265358979 * hertz * f / 44100.0));
        // Channels are interleaved frame by frame: 0.5 s in stereo is 22050 frames but 44100
        // samples.
        for (uint16_t c = 0; c < channels; ++c)
            samples.push_back(v);
    }
    return WaveFileWriter::Pcm(channels, 44100, 16, WaveFileWriter::Samples16(samples));
}

struct SampleEvent
{
    std::vector<V_SoundEventSound> sounds;
    bool repeat;
    float minDelay;
    float maxDelay;
};
} // namespace

const std::vector<const char16_t*>& SampleSounds::SoundEffectRows()
{
    static const std::vector<const char16_t*> rows = {u"SOUND_EFFECT_TONE_MONO", u"SOUND_EFFECT_TONE_STEREO",
                                                      u"SOUND_EFFECT_CLICK"};
    return rows;
}

const std::vector<const char16_t*>& SampleSounds::SoundEventRows()
{
    static const std::vector<const char16_t*> rows = {u"SOUND_EVENT_SILENCE", u"SOUND_EVENT_TONE",
                                                      u"SOUND_EVENT_CLICKS"};
    return rows;
}

void SampleSounds::AddSoundEffects(ArkWriter& writer)
{
    // Position is the entry number the events below use: 0 and 1 sound together in the second
    // event, 2 repeats in the third.
    const std::vector<uint8_t> files[] = {Tone(1, 0.5, 440.0), Tone(2, 0.5, 330.0), Tone(1, 0.05, 1000.0)};
    const char16_t* names[] = {u"Sounds\\ToneMono.wav", u"Sounds\\ToneStereo.wav", u"Sounds\\Click.wav"};
    for (size_t i = 0; i < std::size(files); ++i)
        writer.AddFile(names[i], files[i].data(), static_cast<uint32_t>(files[i].size()), i == 1);
}

void SampleSounds::AddSoundEvents(ArkWriter& writer)
{
    // Archive index 0 of every sound is the SoundEffects archive, the first the event manager is given.
    const SampleEvent events[] = {
        {{}, false, 0.0f, 0.0f},
        {{{0, 0, 1.0f}, {1, 0, 1.0f}}, false, 0.0f, 0.0f},
        {{{2, 0, 1.0f}}, true, 1.0f, 2.0f},
    };
    // The index also picks the row name, so an event without a matching row would read past the
    // list.
    for (size_t i = 0; i < std::size(events); ++i)
    {
        V_SoundEventData data;
        for (const V_SoundEventSound& sound : events[i].sounds)
            data.AddSound(sound);
        data.m_Repeat = events[i].repeat;
        data.m_MinDelay = events[i].minDelay;
        data.m_MaxDelay = events[i].maxDelay;
        // WriteToMemory gets no size, so the buffer must be sized after the sounds are added.
        std::vector<uint8_t> bytes(data.GetFileSize());
        data.WriteToMemory(bytes.data());
        const std::u16string name = std::u16string(SoundEventRows()[i]) + u".snev";
        writer.AddFile(name, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
    }
}
