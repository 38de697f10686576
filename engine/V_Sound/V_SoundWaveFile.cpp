/*
 * Parses a RIFF wave, held in memory or in an archive entry, and delivers its samples as PCM.
 * Opening walks the chunks once, keeps the format and the place of the data, and for ADPCM may
 * open an ACM stream towards the target format. Read then fetches stored bytes at m_ReadPosition,
 * copying PCM straight out and passing ADPCM through the converter. Stored and decoded sizes are
 * linked by m_Compression, which also serves seeking and time. A failed open ends in Close, so no
 * half-open state remains.
 */
#include "V_Sound/V_SoundWaveFile.h"

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
constexpr uint32_t kRiff = V_MakeFileTag('R', 'I', 'F', 'F');
constexpr uint32_t kWave = V_MakeFileTag('W', 'A', 'V', 'E');
constexpr uint32_t kFormatChunk = V_MakeFileTag('f', 'm', 't', ' ');
constexpr uint32_t kFactChunk = V_MakeFileTag('f', 'a', 'c', 't');
constexpr uint32_t kDataChunk = V_MakeFileTag('d', 'a', 't', 'a');
constexpr uint32_t kFormatHeadBytes = 16;

// Compressed data waits here between the read and the conversion; every reader runs under the sound manager's
// lock, so one buffer serves them all.
uint8_t g_InputBuffer[V_SOUND_SECONDARY_BUFFER_SIZE];

// Byte counts to the nearest integer, held within 32 bits.
uint32_t RoundToBytes(double bytes)
{
    // The limit is tested first because converting a double too large for the integer type is
    // undefined.
    return bytes >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes + 0.5);
}
} // namespace

V_SoundWaveFile::~V_SoundWaveFile()
{
    Close();
}

// A null pTarget still lets the header be parsed, but compressed data then has no converter and
// Read reports the end at once. The memory block is borrowed and must outlive the open reader.
bool V_SoundWaveFile::Open(const uint8_t* pBuffer, uint32_t bufferSize, const WAVEFORMATEX* pTarget, bool skipDuration)
{
    Close();
    if (!pBuffer || bufferSize == 0)
        return false;
    m_Source = kSourceMemory;
    m_pMemory = pBuffer;
    m_SourceSize = bufferSize;
    return Parse(pTarget, skipDuration);
}

bool V_SoundWaveFile::Open(uint32_t entry, V_ArkHandle hArchive, const WAVEFORMATEX* pTarget, bool skipDuration)
{
    Close();
    if (!m_File.OpenInArchive(entry, hArchive))
        return false;
    m_Source = kSourceFile;
    if (!m_File.GetSize(m_SourceSize))
        return Refuse();
    return Parse(pTarget, skipDuration);
}

bool V_SoundWaveFile::ReadAt(uint32_t offset, void* pDestination, uint32_t bytes)
{
    // Subtracting instead of adding avoids 32-bit wrap: with 100 bytes present, 8 bytes at offset
    // 96 are refused because only 4 remain. Since each call gives an absolute offset, no file
    // cursor has to be kept in step between calls.
    if (offset > m_SourceSize || bytes > m_SourceSize - offset)
        return false;
    if (m_Source == kSourceMemory)
    {
        std::memcpy(pDestination, m_pMemory + offset, bytes);
        return true;
    }
    return m_Source == kSourceFile && m_File.Seek(offset) && m_File.Read(pDestination, 1, bytes);
}

bool V_SoundWaveFile::Refuse()
{
    Close();
    return false;
}

bool V_SoundWaveFile::ReadFormat(uint32_t offset, uint32_t size)
{
    // The head of 16 bytes, then the extra size and the extra bytes when the chunk has them.
    if (size < kFormatHeadBytes)
        return false;
    uint8_t head[18] = {};
    if (!ReadAt(offset, head, size >= 18 ? 18 : kFormatHeadBytes))
        return false;
    const uint32_t extraBytes = size >= 18 ? V_ReadU16(head + 16) : 0;
    // For a chunk of 16 or 17 bytes the subtraction wraps to a huge number, but extraBytes is 0
    // then and the test passes.
    if (extraBytes > size - 18 && extraBytes != 0)
        return false;
    // The extra bytes must directly follow the structure, as cbSize promises; ACM finds the ADPCM
    // parameters there. The block is allocated as bytes, so it is also freed as bytes.
    auto* pFormat = reinterpret_cast<WAVEFORMATEX*>(
        V_NewArray<uint8_t>(static_cast<uint32_t>(sizeof(WAVEFORMATEX)) + extraBytes, V_THIS_FILE, __LINE__));
    pFormat->wFormatTag = V_ReadU16(head);
    pFormat->nChannels = V_ReadU16(head + 2);
    pFormat->nSamplesPerSec = V_ReadU32(head + 4);
    pFormat->nAvgBytesPerSec = V_ReadU32(head + 8);
    pFormat->nBlockAlign = V_ReadU16(head + 12);
    pFormat->wBitsPerSample = V_ReadU16(head + 14);
    pFormat->cbSize = static_cast<WORD>(extraBytes);
    if (extraBytes != 0 && !ReadAt(offset + 18, reinterpret_cast<uint8_t*>(pFormat) + sizeof(WAVEFORMATEX), extraBytes))
    {
        V_DeleteArray(reinterpret_cast<uint8_t*>(pFormat));
        return false;
    }
    // The old format goes only once the new one is complete, so a second format chunk replaces the
    // first without a leak.
    V_DeleteArray(reinterpret_cast<uint8_t*>(m_pWaveFormat));
    m_pWaveFormat = pFormat;
    return true;
}

bool V_SoundWaveFile::Parse(const WAVEFORMATEX* pTarget, bool skipDuration)
{
    uint8_t riff[12];
    if (!ReadAt(0, riff, 12) || V_ReadU32(riff) != kRiff || V_ReadU32(riff + 8) != kWave)
        return Refuse();
    // The RIFF size leaves out its own 8-byte head: a stored 36 means the file ends at 44. 64 bits
    // keep the sum from wrapping.
    const uint64_t riffEnd = static_cast<uint64_t>(V_ReadU32(riff + 4)) + 8;
    m_RiffEnd = riffEnd > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(riffEnd);

    bool hasFact = false;
    bool hasData = false;
    uint64_t offset = 12;
    // Stops at the declared end or at the bytes present, whichever comes first. The offset grows
    // by at least 8 each round, so even empty chunks cannot hold the loop.
    while (offset + 8 <= riffEnd && offset + 8 <= m_SourceSize)
    {
        uint8_t chunk[8];
        if (!ReadAt(static_cast<uint32_t>(offset), chunk, 8))
            return Refuse();
        const uint32_t id = V_ReadU32(chunk);
        const uint32_t size = V_ReadU32(chunk + 4);
        const uint64_t contents = offset + 8;
        // A chunk that runs past the bytes present is a damaged file, whatever it holds.
        if (contents + size > m_SourceSize)
            return Refuse();
        const uint32_t at = static_cast<uint32_t>(contents);
        if (id == kFormatChunk)
        {
            if (!ReadFormat(at, size))
                return Refuse();
        }
        else if (id == kFactChunk)
        {
            uint8_t count[4];
            if (size < 4 || !ReadAt(at, count, 4))
                return Refuse();
            m_SampleCount = V_ReadU32(count);
            hasFact = true;
        }
        else if (id == kDataChunk)
        {
            // The samples are merely located here; Read fetches them later. A later data chunk
            // would take the place of an earlier one.
            m_DataOffset = at;
            m_DataSize = size;
            hasData = true;
        }
        // No pad byte is skipped after a chunk of odd size: the files this engine reads are written that way.
        offset = contents + size;
    }

    const WAVEFORMATEX* f = m_pWaveFormat;
    // The rates and the block size are divisors in the duration, read, seek and time calculations,
    // so zeros are turned away here.
    if (!f || !hasData || f->nChannels == 0 || f->nSamplesPerSec == 0 || f->nAvgBytesPerSec == 0 || f->nBlockAlign == 0)
        return Refuse();
    if (f->wFormatTag == WAVE_FORMAT_ADPCM)
    {
        // The length of decoded ADPCM is taken from the sample count in the fact chunk, so a file
        // without one cannot be used.
        if (!hasFact)
            return Refuse();
        m_IsCompressed = true;
    }
    else if (f->wFormatTag != WAVE_FORMAT_PCM)
        return Refuse();

    // When skipped, m_Compression keeps the 0 set by Close: GetTime then answers 0, and Read ends
    // at once for compressed data.
    if (!skipDuration)
    {
        if (m_IsCompressed)
        {
            m_Compression = 4.0f;
            // Bytes per decoded frame: 4-bit stereo gives 4 * 0.125 * 2 * 4 = 4, so a count of
            // 1000 samples decodes to 4000 bytes.
            const uint64_t frameBytes =
                static_cast<uint64_t>(V_Sound::RoundToInt(f->wBitsPerSample * 0.125 * f->nChannels * 4.0));
            const uint64_t decoded = frameBytes * m_SampleCount;
            if (decoded == 0 || decoded > 0xFFFFFFFFu)
                return Refuse();
            m_UncompressedDataSize = static_cast<uint32_t>(decoded);
            m_Duration = static_cast<float>(m_SampleCount) / static_cast<float>(f->nSamplesPerSec);
        }
        else
        {
            m_Compression = 1.0f;
            m_Duration = static_cast<float>(m_DataSize) / static_cast<float>(f->nAvgBytesPerSec);
        }
    }
    if (m_IsCompressed && pTarget &&
        acmStreamOpen(&m_hStream, nullptr, m_pWaveFormat, pTarget, nullptr, 0, 0, 0) != MMSYSERR_NOERROR)
    {
        m_hStream = nullptr;
        return Refuse();
    }
    // Close left the read position at 0, the RIFF head, so it must be moved to the data before the
    // first Read.
    Rewind();
    return true;
}

// The count is in decoded bytes, both ways. Unlike a plain end-of-file test, a true result may
// come with the last valid bytes.
bool V_SoundWaveFile::Read(uint32_t& bytes, void* pDestination)
{
    if (m_Source == kSourceNone || !m_pWaveFormat)
    {
        bytes = 0;
        return true;
    }
    const uint32_t wanted = bytes;
    uint32_t toRead = wanted;
    if (m_IsCompressed)
    {
        V_ASSERT(m_Compression > 0.0f);
        if (!m_hStream || m_Compression <= 0.0f)
        {
            bytes = 0;
            return true;
        }
        toRead = RoundToBytes(wanted / static_cast<double>(m_Compression));
        if (toRead > sizeof(g_InputBuffer))
            toRead = sizeof(g_InputBuffer);
        // The converter takes whole blocks. At ratio 4 and a block of 1024, a request for 10000
        // gives 2500 stored bytes, cut to 2048.
        toRead -= toRead % m_pWaveFormat->nBlockAlign;
        // Less than one block was asked for. This is not the end, so the caller must ask for more
        // to make progress.
        if (toRead == 0)
        {
            bytes = 0;
            return false;
        }
    }
    const uint32_t end = m_DataOffset + m_DataSize;
    bool isEnd = false;
    // Reaching the end exactly already counts as the end. The last piece may be shorter than a
    // block.
    if (m_ReadPosition + static_cast<uint64_t>(toRead) >= end)
    {
        toRead = end - m_ReadPosition;
        isEnd = true;
    }
    if (toRead == 0)
    {
        bytes = 0;
        return isEnd;
    }
    if (!m_IsCompressed)
    {
        if (!ReadAt(m_ReadPosition, pDestination, toRead))
        {
            bytes = 0;
            return true;
        }
        m_ReadPosition += toRead;
        bytes = toRead;
        return isEnd;
    }

    if (!ReadAt(m_ReadPosition, g_InputBuffer, toRead))
    {
        bytes = 0;
        return true;
    }
    ACMSTREAMHEADER header{};
    // The rest of the header stays zero, since ACM needs its status flags clear before preparing.
    header.cbStruct = ACMSTREAMHEADER_SIZE;
    header.pbSrc = g_InputBuffer;
    header.cbSrcLength = toRead;
    header.pbDst = static_cast<BYTE*>(pDestination);
    header.cbDstLength = wanted;
    // Prepared and unprepared within one call because the destination can differ from call to
    // call.
    MMRESULT result = acmStreamPrepareHeader(m_hStream, &header, 0);
    V_ASSERT(result == 0);
    if (result == MMSYSERR_NOERROR)
    {
        // Whole blocks until the end; the last call lets the decoder flush a shorter block.
        result = acmStreamConvert(m_hStream, &header, isEnd ? 0 : ACM_STREAMCONVERTF_BLOCKALIGN);
        const MMRESULT unprepared = acmStreamUnprepareHeader(m_hStream, &header, 0);
        V_ASSERT(unprepared == 0);
    }
    // Unused input counts as damage too: the position moves on by all of toRead, so leftover bytes
    // would be lost.
    if (result != MMSYSERR_NOERROR || header.cbSrcLengthUsed != toRead)
    {
        // Damaged blocks end the sound where they begin.
        m_ReadPosition = end;
        bytes = 0;
        return true;
    }
    V_ASSERT(header.cbDstLengthUsed <= wanted);
    m_ReadPosition += toRead;
    uint32_t delivered = header.cbDstLengthUsed;
    m_DecodedSoFar += delivered;
    // With 4000 bytes expected, 3072 already delivered and 1536 just decoded, the total of 4608 is
    // 608 over, so 928 are handed out and the sound ends.
    if (m_DecodedSoFar >= m_UncompressedDataSize)
    {
        // Never more samples than the "fact" chunk counts, whatever the blocks hold.
        const uint32_t excess = m_DecodedSoFar - m_UncompressedDataSize;
        delivered -= excess < delivered ? excess : delivered;
        m_DecodedSoFar = m_UncompressedDataSize;
        isEnd = true;
    }
    bytes = delivered;
    return isEnd;
}

void V_SoundWaveFile::Rewind()
{
    // Must be reset with the position; otherwise a second pass would be trimmed as if already
    // complete.
    m_DecodedSoFar = 0;
    m_ReadPosition = m_DataOffset;
}

uint32_t V_SoundWaveFile::SeekToTime(float seconds)
{
    V_ASSERT(seconds > 0.0f);
    V_ASSERT(m_pWaveFormat);
    // A time of zero or less moves nothing, so going back to the start takes Rewind.
    if (!m_pWaveFormat || m_pWaveFormat->nAvgBytesPerSec == 0 || seconds <= 0.0f)
        return 0;
    const uint32_t blockAlign = m_pWaveFormat->nBlockAlign;
    // PCM at 176400 bytes a second with a block of 4: 0.5 s gives 88200 bytes, or 22050 blocks,
    // past m_DataOffset. The cap at the data size comes before the cast, so a time past the end
    // lands at the last block boundary.
    const double stored = static_cast<double>(seconds) * m_pWaveFormat->nAvgBytesPerSec + 0.5;
    const uint32_t storedBytes = stored >= m_DataSize ? m_DataSize : static_cast<uint32_t>(stored);
    const uint32_t offset = m_DataOffset + blockAlign * (storedBytes / blockAlign);
    V_ASSERT(offset <= (m_DataOffset + m_DataSize));
    m_ReadPosition = offset;
    if (m_IsCompressed && m_pWaveFormat->cbSize >= 2)
    {
        // Blocks decode to a known count each, so the trimming to the "fact" count stays exact.
        const uint64_t blocks = (offset - m_DataOffset) / blockAlign;
        // The first extra word of ADPCM is the samples per block: 500 in mono make 1000 bytes of
        // 16-bit output, so a seek past 3 blocks counts 3000 as decoded.
        const uint64_t perBlock =
            static_cast<uint64_t>(V_ReadU16(WaveFormatExtra(m_pWaveFormat))) * 2 * m_pWaveFormat->nChannels;
        const uint64_t decoded = blocks * perBlock;
        m_DecodedSoFar = decoded > m_UncompressedDataSize ? m_UncompressedDataSize : static_cast<uint32_t>(decoded);
    }
    return RoundToBytes(storedBytes * static_cast<double>(m_Compression));
}

float V_SoundWaveFile::GetTime(uint32_t bytesPlayed, bool loop) const
{
    V_ASSERT(m_pWaveFormat);
    if (!m_pWaveFormat || m_pWaveFormat->nAvgBytesPerSec == 0 || m_Compression <= 0.0f)
        return 0.0f;
    // Played bytes are decoded ones and are scaled back to stored ones to match nAvgBytesPerSec.
    // For looping PCM of 88200 bytes at 176400 a second, 110250 played wraps to 22050, which is
    // 0.125 s.
    uint32_t stored = RoundToBytes(bytesPlayed / static_cast<double>(m_Compression));
    if (loop && m_DataSize != 0)
        stored %= m_DataSize;
    return static_cast<float>(stored) / static_cast<float>(m_pWaveFormat->nAvgBytesPerSec);
}

// Can be called repeatedly: both opens, Refuse and the destructor rely on it. The fields it clears
// are the defaults that Parse builds on, such as m_IsCompressed being false for PCM.
void V_SoundWaveFile::Close()
{
    if (m_Source == kSourceFile)
    {
        V_ASSERT(m_File.IsOpen());
        m_File.Close();
    }
    if (m_hStream)
    {
        const MMRESULT closed = acmStreamClose(m_hStream, 0);
        V_ASSERT(closed == 0);
    }
    m_hStream = nullptr;
    V_DeleteArray(reinterpret_cast<uint8_t*>(m_pWaveFormat));
    m_pWaveFormat = nullptr;
    m_Source = kSourceNone;
    m_RiffEnd = 0;
    m_pMemory = nullptr;
    m_SourceSize = 0;
    m_ReadPosition = 0;
    m_SampleCount = 0;
    m_DataOffset = 0;
    m_DataSize = 0;
    m_UncompressedDataSize = 0;
    m_DecodedSoFar = 0;
    m_Duration = 0.0f;
    m_Compression = 0.0f;
    m_IsCompressed = false;
}
