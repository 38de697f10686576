// Our readers against an independent encoder and decoder: SoX makes the compressed files from a PCM source and
// decodes them; our decode must agree.

#include "V_Sound/V_SoundFile.h"

#include "SoundFixtures.h"
#include "SoxTool.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Everything the file decodes to, read in the node's block size.
Bytes DecodeAll(V_SoundFile& file)
{
    Bytes all;
    Bytes block(32768);
    for (int reads = 0; reads < 10000; ++reads)
    {
        uint32_t bytes = 32768;
        const bool end = file.Read(bytes, block.data());
        all.insert(all.end(), block.begin(), block.begin() + bytes);
        if (end)
            break;
    }
    return all;
}

class SoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SoxTool::IsInstalled()) << "sox is a test dependency (tools/install-deps.sh installs it)";
    }
    std::string Path(const char* name) const { return m_Folder.Native() + "/" + name; }

    Win32TestFolder m_Folder;
};
} // namespace

TEST_F(SoxTest, AdpcmDecodesAsSoxDecodesItWithExactlyTheFactCount)
{
    struct Case
    {
        uint16_t channels;
        uint32_t rate;
        uint32_t frames;
    };
    for (const Case& c : {Case{1, 22050, 30001}, Case{2, 44100, 20000}, Case{1, 11025, 313}})
    {
        const std::vector<int16_t> tone = SoundFixtures::Tone(c.frames, c.channels, c.rate);
        ASSERT_TRUE(SoxTool::WriteFile(Path("source.wav"),
                                       WaveFileWriter::Pcm(c.channels, c.rate, 16, WaveFileWriter::Samples16(tone))));
        ASSERT_TRUE(SoxTool::Run("sox " + Path("source.wav") + " -e ms-adpcm " + Path("adpcm.wav")));
        ASSERT_TRUE(SoxTool::Run("sox " + Path("adpcm.wav") + " -t raw -e signed-integer -b 16 -L " + Path("sox.raw")));
        const Bytes adpcm = SoxTool::ReadFile(Path("adpcm.wav"));
        const Bytes expected = SoxTool::ReadFile(Path("sox.raw"));

        const WAVEFORMATEX target = {
            WAVE_FORMAT_PCM, c.channels, c.rate, c.rate * 2 * c.channels, static_cast<WORD>(2 * c.channels), 16, 0};
        V_SoundFile file;
        ASSERT_TRUE(file.Open(adpcm.data(), static_cast<uint32_t>(adpcm.size()), V_SOUND_FORMAT_WAVE, &target, false));
        const uint32_t factCount = file.GetWaveFile().GetSampleCount();
        // SoX counts the source's frames in "fact" (its own decode runs to the end of the last block).
        EXPECT_EQ(factCount, c.frames);
        const Bytes decoded = DecodeAll(file);
        EXPECT_EQ(decoded.size(), static_cast<size_t>(factCount) * 2 * c.channels) << c.channels << " " << c.rate;
        // SoX decodes the last block whole; the samples past the "fact" count are its padding.
        ASSERT_GE(expected.size(), decoded.size());
        size_t firstDifference = decoded.size();
        for (size_t i = 0; i < decoded.size() && firstDifference == decoded.size(); ++i)
            if (decoded[i] != expected[i])
                firstDifference = i;
        EXPECT_EQ(firstDifference, decoded.size()) << "first differing byte";
        EXPECT_NEAR(file.GetDuration(), static_cast<double>(c.frames) / c.rate, 1e-5);
    }
}

TEST_F(SoxTest, OggVorbisReportsTheDurationAndLengthSoxGives)
{
    const uint32_t rate = 22050;
    const std::vector<int16_t> tone = SoundFixtures::Tone(50000, 2, rate);
    ASSERT_TRUE(
        SoxTool::WriteFile(Path("source.wav"), WaveFileWriter::Pcm(2, rate, 16, WaveFileWriter::Samples16(tone))));
    ASSERT_TRUE(SoxTool::Run("sox " + Path("source.wav") + " " + Path("tone.ogg")));
    std::string seconds;
    std::string samples;
    ASSERT_TRUE(SoxTool::Run("soxi -D " + Path("tone.ogg"), &seconds));
    ASSERT_TRUE(SoxTool::Run("soxi -s " + Path("tone.ogg"), &samples));
    const Bytes ogg = SoxTool::ReadFile(Path("tone.ogg"));

    uint32_t type = 0;
    int32_t format = V_SOUND_FORMAT_INVALID;
    ASSERT_TRUE(V_SoundFile::DetectFormat(type, format, ogg.data(), static_cast<uint32_t>(ogg.size())));
    EXPECT_EQ(format, V_SOUND_FORMAT_OGG_VORBIS);
    EXPECT_EQ(type, V_SOUND_TYPE_CHANNELS_STEREO | V_SOUND_TYPE_22050 | V_SOUND_TYPE_16_BIT);

    V_SoundFile file;
    ASSERT_TRUE(file.Open(ogg.data(), static_cast<uint32_t>(ogg.size()), format, nullptr, false));
    EXPECT_NEAR(file.GetDuration(), std::stod(seconds), 1e-5);
    const Bytes decoded = DecodeAll(file);
    EXPECT_EQ(decoded.size(), std::stoull(samples) * 2 * 2);
    // Rewinding starts the same stream again.
    file.Rewind();
    Bytes again(4096);
    uint32_t bytes = 4096;
    EXPECT_FALSE(file.Read(bytes, again.data()));
    EXPECT_TRUE(std::equal(again.begin(), again.begin() + bytes, decoded.begin()));
}

TEST(V_SoundOggVorbisFile, DamagedStreamsAreRefusedOrEnd)
{
    // Not a stream at all, and a stream cut in the middle of its headers, do not open; neither crashes.
    const Bytes junk(3000, 0x4F);
    V_SoundOggVorbisFile file;
    EXPECT_FALSE(file.Open(junk.data(), static_cast<uint32_t>(junk.size())));
    const Bytes oggHead = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(file.Open(oggHead.data(), static_cast<uint32_t>(oggHead.size())));
    EXPECT_FALSE(file.IsOpen());
}
