#pragma once
// Decoder of Microsoft ADPCM blocks: per channel a predictor index, a delta and two history samples in the block
// header, then 4-bit codes (high nibble first; in stereo the high nibble is the left channel) predicted from the
// two previous samples with the coefficient pair of the index and scaled by an adaptive delta.

#include "win32/Win32WaveFormat.h"

#include <cstdint>
#include <vector>

class MsAdpcm
{
public:
    // Reads the channels, block size and coefficient table of an ADPCM format; false when they do not describe a
    // decodable stream (channels other than 1 or 2, not 4 bits, a block too short for its header, a samples-per-
    // block count the block cannot hold, no coefficients, or extra bytes too short for the table).
    bool SetFormat(const WAVEFORMATEX& format);

    uint32_t GetChannels() const { return m_Channels; }
    uint32_t GetBlockAlign() const { return m_BlockAlign; }
    uint32_t GetSamplesPerBlock() const { return m_SamplesPerBlock; }
    uint32_t GetDecodedBlockBytes() const { return m_SamplesPerBlock * m_Channels * 2; }

    // Decodes one block of size bytes (at most the block align; a shorter last block decodes the samples it holds)
    // into interleaved 16-bit samples; returns the bytes written, 0 when the header is short or the predictor index
    // is outside the table. target must hold GetDecodedBlockBytes().
    uint32_t DecodeBlock(const uint8_t* block, uint32_t size, int16_t* target) const;

private:
    struct Coefficients
    {
        int32_t c1;
        int32_t c2;
    };
    uint32_t m_Channels = 0;
    uint32_t m_BlockAlign = 0;
    uint32_t m_SamplesPerBlock = 0;
    std::vector<Coefficients> m_Coefficients;
};
