/*
 * Exercises the conversion streams through their public functions: which format pairs open, the
 * exact samples of a hand-made block, whole against partial blocks, and damaged input. MakeAdpcm
 * and Pcm build the two formats, and Convert wraps prepare, convert and unprepare around one call.
 * The expected lengths follow from the block layout: 7 header bytes per channel, then two codes
 * per byte.
 */
#include "acm/Acm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// An ADPCM format followed by its extra bytes: samples per block, the coefficient count and the standard table.
struct AdpcmFormat
{
    WAVEFORMATEX head;
    // Has to follow head directly, because a format's extra bytes are read from just past the
    // structure.
    uint8_t extra[32];
};

// Builds a format whose blocks are exactly full, with the values of the extra bytes stored low
// byte first.
AdpcmFormat MakeAdpcm(WORD channels, WORD blockAlign)
{
    static const int16_t kCoefficients[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                                {240, 0}, {460, -208}, {392, -232}};
    AdpcmFormat f{};
    // Two samples per channel come from the header: 36 bytes in stereo give 22 * 2 / 2 + 2 = 24.
    const WORD samplesPerBlock = static_cast<WORD>((blockAlign - 7 * channels) * 2 / channels + 2);
    // The final 32 is cbSize: 4 bytes of counts and 7 coefficient pairs of 4 bytes.
    f.head = {WAVE_FORMAT_ADPCM, channels, 22050, 11155, blockAlign, 4, 32};
    f.extra[0] = static_cast<uint8_t>(samplesPerBlock);
    f.extra[1] = static_cast<uint8_t>(samplesPerBlock >> 8);
    f.extra[2] = 7;
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 2; ++k)
        {
            const uint16_t c = static_cast<uint16_t>(kCoefficients[i][k]);
            f.extra[4 + 4 * i + 2 * k] = static_cast<uint8_t>(c);
            f.extra[5 + 4 * i + 2 * k] = static_cast<uint8_t>(c >> 8);
        }
    return f;
}

WAVEFORMATEX Pcm(WORD channels, DWORD rate)
{
    return {WAVE_FORMAT_PCM, channels, rate, rate * 2 * channels, static_cast<WORD>(2 * channels), 16, 0};
}

// Converts with one prepared header; the used lengths come back through the header.
MMRESULT Convert(HACMSTREAM stream, std::vector<uint8_t>& source, std::vector<uint8_t>& target, DWORD flags,
                 ACMSTREAMHEADER& header)
{
    // Starting from zero each time keeps used lengths of an earlier call from passing for this
    // one's.
    header = {};
    header.cbStruct = ACMSTREAMHEADER_SIZE;
    // The header points into the vectors, so they must not be resized before it is unprepared.
    header.pbSrc = source.data();
    header.cbSrcLength = static_cast<DWORD>(source.size());
    header.pbDst = target.data();
    header.cbDstLength = static_cast<DWORD>(target.size());
    EXPECT_EQ(acmStreamPrepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    const MMRESULT result = acmStreamConvert(stream, &header, flags);
    EXPECT_EQ(acmStreamUnprepareHeader(stream, &header, 0), MMSYSERR_NOERROR);
    return result;
}

// Reads sample i, not byte i, low byte first; in stereo i counts both channels.
int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t i)
{
    return static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}
} // namespace

TEST(Acm, OpensOnlyAdpcmToPcmOfTheSameShape)
{
    AdpcmFormat adpcm = MakeAdpcm(1, 256);
    WAVEFORMATEX target = Pcm(1, 22050);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &target, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_NOERROR);
    // Closing the same handle again has to be reported as an error, not accepted.
    EXPECT_EQ(acmStreamClose(stream, 0), MMSYSERR_INVALHANDLE);

    WAVEFORMATEX stereo = Pcm(2, 22050);
    WAVEFORMATEX otherRate = Pcm(1, 44100);
    WAVEFORMATEX pcm = Pcm(1, 22050);
    // Each refusal below changes one thing from the pair that opened: the channels, the rate, the
    // source tag, the extra size, the sample count.
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &stereo, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &otherRate, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &pcm, &target, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    AdpcmFormat shortExtra = MakeAdpcm(1, 256);
    // Ten bytes hold the two counts but not the seven pairs, which need 32.
    shortExtra.head.cbSize = 10;
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &shortExtra.head, &target, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
    AdpcmFormat tooManySamples = MakeAdpcm(1, 256);
    tooManySamples.extra[0] = 0xFF;
    tooManySamples.extra[1] = 0x01; // 511, where a 256-byte block holds 500
    EXPECT_EQ(acmStreamOpen(&stream, nullptr, &tooManySamples.head, &target, nullptr, 0, 0, 0), ACMERR_NOTPOSSIBLE);
}

TEST(Acm, DecodesTheBlockHeaderAndCodesByTheAdaptiveDelta)
{
    // A 10-byte mono block: predictor 0 (256, 0), delta 16, newer sample 100, older 50, then codes 1 and 2.
    AdpcmFormat adpcm = MakeAdpcm(1, 10);
    WAVEFORMATEX target = Pcm(1, 22050);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &target, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // Index 0, delta 16, newer sample 100 and older 50, low bytes first, then three bytes of
    // codes.
    std::vector<uint8_t> block = {0, 16, 0, 100, 0, 50, 0, 0x12, 0x00, 0x00};
    std::vector<uint8_t> out(64, 0xAA);
    ACMSTREAMHEADER header{};
    ASSERT_EQ(Convert(stream, block, out, ACM_STREAMCONVERTF_BLOCKALIGN, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.cbSrcLengthUsed, 10u);
    // Two header samples and six codes make eight samples of two bytes.
    ASSERT_EQ(header.cbDstLengthUsed, 2u * 8);
    // The older header sample comes out first. Code 1 gives 100 + 1 * 16 = 116; the delta falls to
    // 14 and is raised to 16, so code 2 gives 116 + 2 * 16 = 148.
    const int16_t expected[] = {50, 100, 116, 148};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(SampleAt(out, i), expected[i]) << i;
    acmStreamClose(stream, 0);
}

TEST(Acm, WholeBlocksUnlessTheLastCallFlushesAShortOne)
{
    AdpcmFormat adpcm = MakeAdpcm(2, 36);
    WAVEFORMATEX target = Pcm(2, 22050);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &target, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // One whole block and 20 bytes of the next: its header and six bytes of codes.
    std::vector<uint8_t> data(56, 0x11);
    // These are the predictor indices of both blocks; left at 0x11 they would be 17, outside the
    // table of seven.
    data[0] = data[1] = data[36] = data[37] = 0;
    std::vector<uint8_t> out(4096);
    ACMSTREAMHEADER header{};
    ASSERT_EQ(Convert(stream, data, out, ACM_STREAMCONVERTF_BLOCKALIGN, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.cbSrcLengthUsed, 36u);
    // Two header frames and one frame per code byte, by two channels and two bytes: 96.
    EXPECT_EQ(header.cbDstLengthUsed, (2u + 22u) * 2 * 2);
    ASSERT_EQ(Convert(stream, data, out, 0, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.cbSrcLengthUsed, 56u);
    // Without the flag the second block adds its two header frames and six more, 32 bytes on top
    // of the 96.
    EXPECT_EQ(header.cbDstLengthUsed, (24u + 2u + 6u) * 2 * 2);
    acmStreamClose(stream, 0);
}

TEST(Acm, DamagedBlocksStopTheConversionWithoutOverflow)
{
    AdpcmFormat adpcm = MakeAdpcm(1, 256);
    WAVEFORMATEX target = Pcm(1, 22050);
    HACMSTREAM stream = nullptr;
    ASSERT_EQ(acmStreamOpen(&stream, nullptr, &adpcm.head, &target, nullptr, 0, 0, 0), MMSYSERR_NOERROR);
    // The largest codes and delta, block after block: the samples saturate and nothing overflows.
    std::vector<uint8_t> loud(512, 0x77);
    // Pair 1 (512, -256) continues the line through the last two samples, so a rising signal keeps
    // climbing into the clamp.
    loud[0] = loud[256] = 1;
    loud[1] = loud[257] = 0xFF;
    loud[2] = loud[258] = 0x7F;
    std::vector<uint8_t> out(4096);
    ACMSTREAMHEADER header{};
    ASSERT_EQ(Convert(stream, loud, out, ACM_STREAMCONVERTF_BLOCKALIGN, header), MMSYSERR_NOERROR);
    // Index 499 is the last of the first block's 500 samples.
    EXPECT_EQ(SampleAt(out, 499), 32767);
    // A predictor index outside the table ends the conversion after the good block.
    loud[256] = 7;
    EXPECT_EQ(Convert(stream, loud, out, ACM_STREAMCONVERTF_BLOCKALIGN, header), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(header.cbSrcLengthUsed, 256u);
    // Only the first block counts: 500 samples of two bytes.
    EXPECT_EQ(header.cbDstLengthUsed, 1000u);
    // A target without room for a block takes nothing.
    std::vector<uint8_t> small(100);
    // One decoded block needs 1000 bytes, so 100 is too few; that is a success with nothing used,
    // which a caller looping over input must check for.
    EXPECT_EQ(Convert(stream, loud, small, ACM_STREAMCONVERTF_BLOCKALIGN, header), MMSYSERR_NOERROR);
    EXPECT_EQ(header.cbSrcLengthUsed, 0u);
    acmStreamClose(stream, 0);
}
