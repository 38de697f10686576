/*
 * Assembles RIFF wave files from chunks. The chunk helpers produce the usual chunks, Pcm joins a
 * format and a data chunk, and Build puts the outer head in front of whatever list it is given,
 * without checking order or content.
 */
#include "sampledata/sound/WaveFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

namespace
{
void AppendId(LittleEndianBuffer& buffer, const std::string& id)
{
    // Takes exactly four bytes without looking at the length, so an id needs at least four
    // characters.
    buffer.AppendBytes(id.data(), 4);
}
} // namespace

std::vector<uint8_t> WaveFileWriter::Build(const std::vector<WaveChunk>& chunks)
{
    // Starts at 4 for "WAVE"; each chunk adds 8 bytes of head plus its data. A 16-byte format
    // chunk and 4 bytes of samples give 4 + 24 + 12 = 40. The real data sizes count here, even
    // where a chunk states another size.
    uint32_t size = 4;
    for (const WaveChunk& chunk : chunks)
        size += 8 + static_cast<uint32_t>(chunk.m_Data.size());
    LittleEndianBuffer buffer;
    AppendId(buffer, "RIFF");
    buffer.AppendU32(size);
    AppendId(buffer, "WAVE");
    for (const WaveChunk& chunk : chunks)
    {
        AppendId(buffer, chunk.m_Id);
        // A stated size of 0 is honoured; only a negative one falls back to the real size.
        buffer.AppendU32(chunk.m_StatedSize >= 0 ? static_cast<uint32_t>(chunk.m_StatedSize)
                                                 : static_cast<uint32_t>(chunk.m_Data.size()));
        buffer.AppendBytes(chunk.m_Data.data(), chunk.m_Data.size());
    }
    return buffer.TakeBytes();
}

WaveChunk WaveFileWriter::FormatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                                      uint16_t blockAlign, uint16_t bits, const std::vector<uint8_t>* extra)
{
    LittleEndianBuffer buffer;
    buffer.AppendU16(tag);
    buffer.AppendU16(channels);
    buffer.AppendU32(rate);
    buffer.AppendU32(bytesPerSecond);
    buffer.AppendU16(blockAlign);
    buffer.AppendU16(bits);
    // Null and empty differ: null leaves the 16-byte form, an empty list adds a zero size and
    // makes 18 bytes.
    if (extra)
    {
        buffer.AppendU16(static_cast<uint16_t>(extra->size()));
        buffer.AppendBytes(extra->data(), extra->size());
    }
    return {"fmt ", buffer.TakeBytes()};
}

WaveChunk WaveFileWriter::PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits)
{
    // Bytes per frame over all channels: 2 channels of 16 bits give 4, and at a rate of 44100 that
    // makes 176400 bytes per second.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    return FormatChunk(1, channels, rate, rate * blockAlign, blockAlign, bits);
}

WaveChunk WaveFileWriter::FactChunk(uint32_t sampleCount)
{
    LittleEndianBuffer buffer;
    buffer.AppendU32(sampleCount);
    return {"fact", buffer.TakeBytes()};
}

WaveChunk WaveFileWriter::DataChunk(std::vector<uint8_t> data)
{
    return {"data", std::move(data)};
}

std::vector<uint8_t> WaveFileWriter::Pcm(uint16_t channels, uint32_t rate, uint16_t bits, std::vector<uint8_t> data)
{
    return Build({PcmFormatChunk(channels, rate, bits), DataChunk(std::move(data))});
}

std::vector<uint8_t> WaveFileWriter::Samples16(const std::vector<int16_t>& samples)
{
    LittleEndianBuffer buffer;
    // The cast keeps the two's complement bits: -2 becomes 0xFFFE, stored as FE FF.
    for (int16_t sample : samples)
        buffer.AppendU16(static_cast<uint16_t>(sample));
    return buffer.TakeBytes();
}
