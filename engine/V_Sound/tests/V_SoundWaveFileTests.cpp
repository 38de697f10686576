/*
 * Builds small WAVE files in memory and checks which of them the readers accept, what they report
 * of time and size, and how they deliver the data. Chunks from WaveFileWriter are joined by Build
 * into a file image, which Open or DetectFormat gets as a pointer and a size; the tests keep the
 * image alive while the reader is in use. Read takes the wanted byte count and puts the delivered
 * count into the same variable, so it is set anew before each call, and its result tells whether
 * the end was reached.
 */
#include "V_Sound/V_SoundFile.h"

#include "SoundFixtures.h"
#include "sampledata/sound/WaveFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// The bytes that follow the common fields of a Microsoft ADPCM format: samples per block, the
// number of coefficient pairs (7) and the pairs themselves, all little-endian, 4 + 28 = 32 bytes.
std::vector<uint8_t> AdpcmExtra(uint16_t samplesPerBlock)
{
    std::vector<uint8_t> extra = {static_cast<uint8_t>(samplesPerBlock), static_cast<uint8_t>(samplesPerBlock >> 8), 7,
                                  0};
    const int16_t coefficients[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
    for (int16_t c : coefficients)
    {
        extra.push_back(static_cast<uint8_t>(c));
        extra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(c) >> 8));
    }
    return extra;
}

// A block has 256 bytes per channel: a header of 7 bytes that holds two samples, then 249 bytes of
// two 4-bit samples each, which makes 2 + 498 = 500. For mono at 22050 Hz the byte rate is 22050 *
// 256 / 500 = 11289, rounded down.
WaveChunk AdpcmFormat(uint16_t channels, uint32_t rate)
{
    const std::vector<uint8_t> extra = AdpcmExtra(500);
    return WaveFileWriter::FormatChunk(2, channels, rate, rate * 256 / 500, static_cast<uint16_t>(256 * channels), 4,
                                       &extra);
}
} // namespace

TEST(V_SoundWaveFile, RefusesFilesItCannotReadSafely)
{
    const WaveChunk pcm = WaveFileWriter::PcmFormatChunk(2, 44100, 16);
    const WaveChunk data = WaveFileWriter::DataChunk(Bytes(400, 1));
    WaveChunk shortFormat = pcm;
    // Two bytes less than the 16 that the fixed PCM fields take.
    shortFormat.m_Data.resize(14);
    const WaveChunk zeroRate = WaveFileWriter::FormatChunk(1, 2, 44100, 0, 4, 16);
    const WaveChunk zeroAlign = WaveFileWriter::FormatChunk(1, 2, 44100, 176400, 0, 16);
    const WaveChunk noChannels = WaveFileWriter::FormatChunk(1, 0, 44100, 176400, 4, 16);
    const WaveChunk otherTag = WaveFileWriter::FormatChunk(3, 2, 44100, 352800, 8, 32);
    WaveChunk pastTheEnd = data;
    pastTheEnd.m_StatedSize = 401;
    WaveChunk bigExtra = pcm;
    // The two added bytes read as an extra size of 4, with no extra bytes behind them.
    bigExtra.m_Data.push_back(4);
    bigExtra.m_Data.push_back(0);

    struct Case
    {
        const char* what;
        Bytes file;
        bool opens;
    };
    Bytes notRiff = WaveFileWriter::Build({pcm, data});
    notRiff[0] = 'X';
    Bytes notWave = WaveFileWriter::Build({pcm, data});
    notWave[8] = 'X';
    Bytes cutHeader = WaveFileWriter::Build({pcm, data});
    cutHeader.resize(10);
    // A few bytes after the last chunk, counted in the RIFF size, are too few for a chunk head and end the walk.
    Bytes trailing = WaveFileWriter::Build({pcm, data});
    trailing.insert(trailing.end(), {'L', 'I', 'S', 'T', 0});
    // With a fmt chunk of 16 bytes the RIFF size is 436 (0x1B4), so its low byte goes from 180 to
    // 185 and nothing carries into the next one.
    trailing[4] = static_cast<uint8_t>(trailing[4] + 5);
    // The three bytes are too few for a chunk head here too, but no data chunk came before them,
    // so the file is refused.
    Bytes cutChunkHead = WaveFileWriter::Build({pcm});
    cutChunkHead.insert(cutChunkHead.end(), {'d', 'a', 't'});
    // The 512 bytes of ADPCM data are two blocks of 500 samples, hence the fact count of 1000; the
    // three ADPCM cases differ in the fact chunk alone.
    const Case cases[] = {
        {"plain PCM", WaveFileWriter::Build({pcm, data}), true},
        {"not RIFF", notRiff, false},
        {"not WAVE", notWave, false},
        {"header cut short", cutHeader, false},
        {"short fmt", WaveFileWriter::Build({shortFormat, data}), false},
        {"zero byte rate", WaveFileWriter::Build({zeroRate, data}), false},
        {"zero block align", WaveFileWriter::Build({zeroAlign, data}), false},
        {"no channels", WaveFileWriter::Build({noChannels, data}), false},
        {"format neither PCM nor ADPCM", WaveFileWriter::Build({otherTag, data}), false},
        {"data runs past the block", WaveFileWriter::Build({pcm, pastTheEnd}), false},
        {"extra bytes past the fmt chunk", WaveFileWriter::Build({bigExtra, data}), false},
        {"no data", WaveFileWriter::Build({pcm}), false},
        {"no fmt", WaveFileWriter::Build({data}), false},
        {"bytes after the last chunk", trailing, true},
        {"cut chunk head only", cutChunkHead, false},
        {"ADPCM without fact", WaveFileWriter::Build({AdpcmFormat(1, 22050), WaveFileWriter::DataChunk(Bytes(512))}),
         false},
        {"ADPCM with fact",
         WaveFileWriter::Build(
             {AdpcmFormat(1, 22050), WaveFileWriter::FactChunk(1000), WaveFileWriter::DataChunk(Bytes(512))}),
         true},
        {"ADPCM with a zero fact",
         WaveFileWriter::Build(
             {AdpcmFormat(1, 22050), WaveFileWriter::FactChunk(0), WaveFileWriter::DataChunk(Bytes(512))}),
         false},
    };
    const WAVEFORMATEX mono16 = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    for (const Case& c : cases)
    {
        V_SoundWaveFile file;
        EXPECT_EQ(file.Open(c.file.data(), static_cast<uint32_t>(c.file.size()), &mono16, false), c.opens) << c.what;
        EXPECT_EQ(file.IsOpen(), c.opens) << c.what;
    }
}

TEST(V_SoundWaveFile, DurationAndTimeOfPlayedBytes)
{
    const Bytes wave = SoundFixtures::PcmWave(2, 44100, 16, 1764000);
    V_SoundFile file;
    ASSERT_TRUE(file.Open(wave.data(), static_cast<uint32_t>(wave.size()), V_SOUND_FORMAT_WAVE, nullptr, false));
    EXPECT_FLOAT_EQ(file.GetDuration(), 10.0f);
    EXPECT_FLOAT_EQ(file.GetTime(352800, false), 2.0f);
    // When looping, a full pass is taken off first: 1940400 - 1764000 = 176400 bytes, which is one
    // second.
    EXPECT_FLOAT_EQ(file.GetTime(1940400, true), 1.0f);
    // Seeking lands on a whole block: 0.5 s at 176400 bytes a second is 88200 bytes in.
    EXPECT_EQ(file.SeekToTime(0.5f), 88200u);
    EXPECT_EQ(file.GetWaveFile().GetReadPosition(), file.GetWaveFile().GetDataOffset() + 88200);
}

TEST(V_SoundWaveFile, ReadStopsAtTheEndOfTheData)
{
    // Chunks after "data" are skipped, and a "fact" chunk there is still read.
    const Bytes pattern = SoundFixtures::PatternBytes(1000);
    // RIFF pads chunks to an even length, so the 9 bytes of LIST take up 10, and the walk has to
    // step over the pad byte to find the fact chunk.
    const Bytes wave = WaveFileWriter::Build({WaveFileWriter::PcmFormatChunk(1, 22050, 16),
                                              WaveFileWriter::DataChunk(pattern),
                                              {"LIST", Bytes(9, 'x')},
                                              WaveFileWriter::FactChunk(500)});
    V_SoundWaveFile file;
    ASSERT_TRUE(file.Open(wave.data(), static_cast<uint32_t>(wave.size()), nullptr, false));
    EXPECT_EQ(file.GetSampleCount(), 500u);
    // Mono 16-bit at 22050 Hz is 44100 bytes a second, so this time is byte 980, and 1000 - 980 =
    // 20 bytes are left for the next read.
    EXPECT_EQ(file.SeekToTime(980.0f / 44100.0f), 980u);
    Bytes out(100, 0);
    uint32_t bytes = 100;
    EXPECT_TRUE(file.Read(bytes, out.data()));
    ASSERT_EQ(bytes, 20u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 20, pattern.begin() + 980));
    // A read at the end delivers nothing and returns true again, since true stands for the end and
    // not for delivered bytes.
    bytes = 100;
    EXPECT_TRUE(file.Read(bytes, out.data()));
    EXPECT_EQ(bytes, 0u);
    file.Rewind();
    bytes = 100;
    EXPECT_FALSE(file.Read(bytes, out.data()));
    EXPECT_EQ(bytes, 100u);
}

TEST(V_SoundWaveFile, AdpcmYieldsExactlyItsFactCountOfSamples)
{
    // 44100 samples at 22050 Hz, mono, 4 bits: 2.0 s and 88,200 decoded bytes, though 89 blocks hold 44500.
    const Bytes blocks(89 * 256, 0);
    const Bytes wave = WaveFileWriter::Build(
        {AdpcmFormat(1, 22050), WaveFileWriter::FactChunk(44100), WaveFileWriter::DataChunk(blocks)});
    const WAVEFORMATEX target = {WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    V_SoundWaveFile file;
    ASSERT_TRUE(file.Open(wave.data(), static_cast<uint32_t>(wave.size()), &target, false));
    EXPECT_FLOAT_EQ(file.GetDuration(), 2.0f);
    EXPECT_EQ(file.GetUncompressedDataSize(), 88200u);
    Bytes out(32768);
    uint32_t total = 0;
    bool end = false;
    // 88200 bytes take three reads: 32768 twice, then 22664. The limit of 100 keeps the test from
    // hanging if the end is not reported.
    for (int reads = 0; !end && reads < 100; ++reads)
    {
        uint32_t bytes = 32768;
        end = file.Read(bytes, out.data());
        total += bytes;
    }
    EXPECT_TRUE(end);
    EXPECT_EQ(total, 88200u);
}

TEST(V_SoundFile, DetectionSetsTheTypeFromTheFile)
{
    struct Case
    {
        Bytes file;
        uint32_t type;
    };
    // The ADPCM file stores 4 bits a sample but gets the 16-bit type, the size of its decoded
    // samples.
    const Case cases[] = {
        {SoundFixtures::PcmWave(2, 44100, 16, 64),
         V_SOUND_TYPE_CHANNELS_STEREO | V_SOUND_TYPE_44100 | V_SOUND_TYPE_16_BIT},
        {SoundFixtures::PcmWave(1, 11025, 8, 64), V_SOUND_TYPE_CHANNELS_MONO | V_SOUND_TYPE_11025 | V_SOUND_TYPE_8_BIT},
        {WaveFileWriter::Build(
             {AdpcmFormat(1, 22050), WaveFileWriter::FactChunk(10), WaveFileWriter::DataChunk(Bytes(256))}),
         V_SOUND_TYPE_CHANNELS_MONO | V_SOUND_TYPE_22050 | V_SOUND_TYPE_16_BIT},
        // What the mixer has no channels for leaves its group unset, without a report: the type is incomplete.
        {SoundFixtures::PcmWave(2, 48000, 16, 64), V_SOUND_TYPE_CHANNELS_STEREO | V_SOUND_TYPE_16_BIT},
        {SoundFixtures::PcmWave(6, 44100, 16, 96), V_SOUND_TYPE_44100 | V_SOUND_TYPE_16_BIT},
        {SoundFixtures::PcmWave(1, 44100, 24, 60), V_SOUND_TYPE_CHANNELS_MONO | V_SOUND_TYPE_44100},
    };
    for (const Case& c : cases)
    {
        // The start value holds bits that do not fit most files. Detection has to clear the
        // channel and sample size groups before it sets them, or a mono file would end up as mono
        // and stereo at once; the 3D flag is the caller's and stays.
        uint32_t type = V_SOUND_TYPE_3D | V_SOUND_TYPE_8_BIT | V_SOUND_TYPE_CHANNELS_STEREO;
        int32_t format = V_SOUND_FORMAT_INVALID;
        ASSERT_TRUE(V_SoundFile::DetectFormat(type, format, c.file.data(), static_cast<uint32_t>(c.file.size())));
        EXPECT_EQ(format, V_SOUND_FORMAT_WAVE);
        EXPECT_EQ(type, c.type | V_SOUND_TYPE_3D);
    }
    uint32_t type = 0;
    // Set to a valid format beforehand, to show that a failed detection overwrites it.
    int32_t format = V_SOUND_FORMAT_WAVE;
    const Bytes junk(100, 7);
    EXPECT_FALSE(V_SoundFile::DetectFormat(type, format, junk.data(), 100));
    EXPECT_EQ(format, V_SOUND_FORMAT_INVALID);
}
