#pragma once
// Sound files built in code for the sound tests.

#include "sampledata/sound/WaveFileWriter.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace SoundFixtures
{
// A pattern no two neighbouring bytes share, so a lost or repeated byte shows.
inline std::vector<uint8_t> PatternBytes(uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) % 251 + 1);
    return bytes;
}

// frames of a tone with some noise, interleaved over channels, as 16-bit samples.
inline std::vector<int16_t> Tone(uint32_t frames, uint32_t channels, uint32_t rate)
{
    std::vector<int16_t> samples;
    uint32_t noise = 12345;
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
        {
            noise = noise * 1103515245u + 12345u;
            const double t = static_cast<double>(f) / rate;
            const double v = 12000.0 * std::sin(2.0 * 3.14159265358979 * (440.0 + 220.0 * c) * t) +
                             static_cast<double>((noise >> 16) % 2001) - 1000.0;
            samples.push_back(static_cast<int16_t>(v));
        }
    return samples;
}

inline std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes)
{
    return WaveFileWriter::Pcm(channels, rate, bits, PatternBytes(dataBytes));
}
} // namespace SoundFixtures
