#pragma once
// Builds WAVE (RIFF) files in memory: a PCM file from its samples, or any list of chunks in order, so tests can
// make damaged or unusual files on purpose. Tooling: the engine itself never writes sound files.

#include <cstdint>
#include <string>
#include <vector>

struct WaveChunk
{
    std::string m_Id; // four characters
    std::vector<uint8_t> m_Data;
    // The size field when it should not be the data's size (a chunk that claims more than it holds).
    int64_t m_StatedSize = -1;
};

class WaveFileWriter
{
public:
    // "RIFF", the size of what follows, "WAVE" and the chunks, each as id, size and data (no pad bytes).
    static std::vector<uint8_t> Build(const std::vector<WaveChunk>& chunks);
    // The 16-byte "fmt " head, with the extra size and extra bytes after it when extra is given.
    static WaveChunk FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                                 uint16_t blockAlign, uint16_t bits, const std::vector<uint8_t>* extra = nullptr);
    static WaveChunk PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits);
    static WaveChunk FactChunk(uint32_t sampleCount);
    static WaveChunk DataChunk(std::vector<uint8_t> data);
    // A whole PCM file of the given interleaved little-endian sample bytes.
    static std::vector<uint8_t> Pcm(uint16_t channels, uint32_t rate, uint16_t bits, std::vector<uint8_t> data);
    // Interleaved 16-bit samples as little-endian bytes.
    static std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples);
};
