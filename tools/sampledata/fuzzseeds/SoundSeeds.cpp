// Seeds of the sound system's fuzz targets: WAVE files of PCM (of types the mixer plays and not) and Microsoft ADPCM,
// and sound event data.
#include "FuzzSeedSet.h"

#include "V_Sound/V_SoundEventData.h"
#include "sampledata/sound/WaveFileWriter.h"

namespace
{
std::vector<uint8_t> AdpcmWave(uint16_t channels)
{
    // Samples per block, the seven coefficient pairs of the format, then blocks of quiet codes.
    const uint16_t blockAlign = static_cast<uint16_t>(64 * channels);
    const uint16_t samplesPerBlock = static_cast<uint16_t>((blockAlign - 7 * channels) * 2 / channels + 2);
    std::vector<uint8_t> extra = {static_cast<uint8_t>(samplesPerBlock), static_cast<uint8_t>(samplesPerBlock >> 8), 7,
                                  0};
    for (int16_t c : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
    {
        extra.push_back(static_cast<uint8_t>(c));
        extra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(c) >> 8));
    }
    std::vector<uint8_t> blocks(3u * blockAlign, 0x12);
    for (uint32_t b = 0; b < 3; ++b)
        for (uint32_t c = 0; c < channels; ++c)
        {
            blocks[b * blockAlign + c] = static_cast<uint8_t>(b % 7);
            blocks[b * blockAlign + channels + 2 * c] = 16;
        }
    return WaveFileWriter::Build(
        {WaveFileWriter::FormatChunk(2, channels, 22050, 22050 * blockAlign / samplesPerBlock, blockAlign, 4, &extra),
         WaveFileWriter::FactChunk(3u * samplesPerBlock - 5), WaveFileWriter::DataChunk(blocks)});
}

std::vector<uint8_t> PcmWave(uint16_t channels, uint32_t rate, uint16_t bits)
{
    std::vector<uint8_t> data(600);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 37);
    return WaveFileWriter::Pcm(channels, rate, bits, data);
}

std::vector<uint8_t> EventData(uint32_t sounds, bool repeat)
{
    V_SoundEventData data;
    for (uint32_t i = 0; i < sounds; ++i)
        data.AddSound({static_cast<int32_t>(i), 0, 1.0f + static_cast<float>(i)});
    data.m_Repeat = repeat;
    data.m_MaxDelay = repeat ? 2.0f : 0.0f;
    std::vector<uint8_t> bytes(data.GetFileSize());
    data.WriteToMemory(bytes.data());
    return bytes;
}
} // namespace

void AddSoundSeeds(FuzzSeedSet& seeds)
{
    seeds.Add("fuzz_sound_file", PcmWave(1, 44100, 16));
    seeds.Add("fuzz_sound_file", PcmWave(2, 22050, 8));
    seeds.Add("fuzz_sound_file", AdpcmWave(1));
    seeds.Add("fuzz_sound_file", AdpcmWave(2));
    // Files the mixer has no channels for: detection tells their type incomplete, without a report.
    seeds.Add("fuzz_sound_file", PcmWave(1, 48000, 16));
    seeds.Add("fuzz_sound_file", PcmWave(6, 44100, 16));
    seeds.Add("fuzz_sound_file", PcmWave(2, 44100, 24));
    seeds.Add("fuzz_sound_event_data", EventData(0, false));
    seeds.Add("fuzz_sound_event_data", EventData(2, false));
    seeds.Add("fuzz_sound_event_data", EventData(3, true));
}
