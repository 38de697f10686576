/*
 * Turns Microsoft ADPCM blocks into interleaved 16-bit samples. SetFormat validates a format and
 * stores its sizes and coefficient pairs. DecodeBlock only reads those, and returns 0 until a
 * SetFormat has succeeded. Each block brings its own predictor, delta and history, so no decoding
 * state passes from one block to the next.
 */
#include "acm/MsAdpcm.h"

#include <algorithm>

namespace
{
// Factors in 1/256 steps, indexed by the raw code: small codes shrink the delta to 230/256, while
// code 8, which means -8, triples it.
constexpr int32_t kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

// Keeps the adaptive delta where its products stay within 32 bits; encoders never come near it.
constexpr int32_t kLargestDelta = 0x7FFFFFFF / 768;

int16_t ReadI16(const uint8_t* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

struct ChannelState
{
    int32_t c1;
    int32_t c2;
    int32_t delta;
    int32_t sample1;
    int32_t sample2;

    int16_t Next(uint32_t code)
    {
        const int32_t signedCode = code >= 8 ? static_cast<int32_t>(code) - 16 : static_cast<int32_t>(code);
        // The sum is 64-bit because two products of 16-bit values can reach 2^31.
        const int64_t predicted = (static_cast<int64_t>(sample1) * c1 + static_cast<int64_t>(sample2) * c2) >> 8;
        const int16_t sample = Clamp16(predicted + static_cast<int64_t>(signedCode) * delta);
        sample2 = sample1;
        sample1 = sample;
        // With delta 16 and code 1 this gives 230 * 16 >> 8 = 14, which the next line raises to
        // the floor of 16.
        const int32_t adapted = (kAdaptation[code] * delta) >> 8;
        delta = adapted < 16 ? 16 : (adapted > kLargestDelta ? kLargestDelta : adapted);
        return sample;
    }
};
} // namespace

bool MsAdpcm::SetFormat(const WAVEFORMATEX& format)
{
    // Cleared first, so that after a rejected format DecodeBlock sees no channels and decodes
    // nothing.
    m_Channels = 0;
    m_Coefficients.clear();
    const uint32_t channels = format.nChannels;
    if (format.wFormatTag != WAVE_FORMAT_ADPCM || (channels != 1 && channels != 2) || format.wBitsPerSample != 4 ||
        format.cbSize < 4)
        return false;
    const uint32_t headerBytes = 7 * channels;
    if (format.nBlockAlign <= headerBytes)
        return false;
    const uint8_t* extra = WaveFormatExtra(&format);
    // The cast to unsigned keeps a count above 32767 from being sign-extended.
    const uint32_t samplesPerBlock = static_cast<uint16_t>(ReadI16(extra));
    const uint32_t numCoefficients = static_cast<uint16_t>(ReadI16(extra + 2));
    // Two codes per byte plus the two header samples: 256 bytes mono give 249 * 2 + 2 = 500.
    const uint32_t mostSamples = (format.nBlockAlign - headerBytes) * 2 / channels + 2;
    if (samplesPerBlock < 2 || samplesPerBlock > mostSamples || numCoefficients == 0 ||
        format.cbSize < 4 + 4 * numCoefficients)
        return false;
    for (uint32_t i = 0; i < numCoefficients; ++i)
        m_Coefficients.push_back({ReadI16(extra + 4 + 4 * i), ReadI16(extra + 6 + 4 * i)});
    m_Channels = channels;
    m_BlockAlign = format.nBlockAlign;
    m_SamplesPerBlock = samplesPerBlock;
    return true;
}

uint32_t MsAdpcm::DecodeBlock(const uint8_t* block, uint32_t size, int16_t* target) const
{
    const uint32_t c = m_Channels;
    const uint32_t headerBytes = 7 * c;
    if (c == 0 || size < headerBytes)
        return 0;
    size = std::min(size, m_BlockAlign);

    ChannelState state[2];
    for (uint32_t ch = 0; ch < c; ++ch)
    {
        // The header is grouped by field, not by channel: in stereo the indices are at 0 and 1,
        // the deltas at 2 and 4, the newer samples at 6 and 8, the older at 10 and 12.
        const uint32_t index = block[ch];
        if (index >= m_Coefficients.size())
            return 0;
        state[ch].c1 = m_Coefficients[index].c1;
        state[ch].c2 = m_Coefficients[index].c2;
        state[ch].delta = ReadI16(block + c + 2 * ch);
        state[ch].sample1 = ReadI16(block + 3 * c + 2 * ch);
        state[ch].sample2 = ReadI16(block + 5 * c + 2 * ch);
    }
    // The header's two history samples are the block's first two frames, the older one first.
    uint32_t written = 0;
    for (uint32_t ch = 0; ch < c; ++ch)
        target[written++] = static_cast<int16_t>(state[ch].sample2);
    for (uint32_t ch = 0; ch < c; ++ch)
        target[written++] = static_cast<int16_t>(state[ch].sample1);

    const uint32_t codesHeld = (size - headerBytes) * 2;
    // The block's own bytes limit the codes too, so a short last block is never read past its end.
    const uint32_t codes = std::min((m_SamplesPerBlock - 2) * c, codesHeld - codesHeld % c);
    const uint8_t* data = block + headerBytes;
    int16_t* out = target + written;
    if (c == 1)
        for (uint32_t i = 0; i + 1 < codes; i += 2)
        {
            *out++ = state[0].Next(data[i / 2] >> 4);
            *out++ = state[0].Next(data[i / 2] & 0x0F);
        }
    else
        for (uint32_t i = 0; i + 1 < codes; i += 2)
        {
            *out++ = state[0].Next(data[i / 2] >> 4);
            *out++ = state[1].Next(data[i / 2] & 0x0F);
        }
    // A mono block of odd length ends on a high nibble.
    if (codes % 2 != 0)
        *out++ = state[0].Next(data[codes / 2] >> 4);
    return static_cast<uint32_t>(out - target) * 2;
}
