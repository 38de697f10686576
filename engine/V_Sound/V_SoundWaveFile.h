#pragma once
// Reader of WAVE (RIFF) sound files from a memory block or an archive entry: PCM is copied as it is stored,
// Microsoft ADPCM is decoded through the audio conversion stream into 16-bit PCM, never beyond its "fact" count
// of samples. The file is outside input: every chunk is checked against the bytes present, and a file without a
// usable "fmt " and "data" chunk (and "fact" for ADPCM) does not open.

#include "V_Standard/files/V_File.h"
#include "acm/Acm.h"

#include <cstdint>

class V_SoundWaveFile
{
public:
    V_SoundWaveFile() = default;
    ~V_SoundWaveFile();
    V_SoundWaveFile(const V_SoundWaveFile&) = delete;
    V_SoundWaveFile& operator=(const V_SoundWaveFile&) = delete;

    // pTarget: the PCM format to decode compressed data into (a channel's format), or null when nothing will be
    // read. skipDuration leaves the duration and the decoded size unset (format detection).
    bool Open(const uint8_t* pBuffer, uint32_t bufferSize, const WAVEFORMATEX* pTarget, bool skipDuration);
    bool Open(uint32_t entry, V_ArkHandle hArchive, const WAVEFORMATEX* pTarget, bool skipDuration);
    // bytes: in, wanted; out, delivered. Returns whether the end of the data was reached.
    bool Read(uint32_t& bytes, void* pDestination);
    void Rewind();
    // The decoded byte position reached.
    uint32_t SeekToTime(float seconds);
    float GetTime(uint32_t bytesPlayed, bool loop) const;
    float GetDuration() const { return m_Duration; }
    void Close();

    bool IsOpen() const { return m_Source != kSourceNone; }
    const WAVEFORMATEX* GetFormat() const { return m_pWaveFormat; }
    uint32_t GetSampleCount() const { return m_SampleCount; }
    uint32_t GetDataOffset() const { return m_DataOffset; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint32_t GetUncompressedDataSize() const { return m_UncompressedDataSize; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }

private:
    static constexpr int32_t kSourceNone = -1;
    static constexpr int32_t kSourceMemory = 0;
    static constexpr int32_t kSourceFile = 1;

    bool Parse(const WAVEFORMATEX* pTarget, bool skipDuration);
    bool ReadFormat(uint32_t offset, uint32_t size);
    bool ReadAt(uint32_t offset, void* pDestination, uint32_t bytes);
    bool Refuse();

    int32_t m_Source = kSourceNone;
    V_File m_File;
    uint32_t m_RiffEnd = 0;
    const uint8_t* m_pMemory = nullptr;
    // Bytes in the memory block or the archive entry.
    uint32_t m_SourceSize = 0;
    uint32_t m_ReadPosition = 0;
    WAVEFORMATEX* m_pWaveFormat = nullptr;
    uint32_t m_SampleCount = 0;
    uint32_t m_DataOffset = 0;
    uint32_t m_DataSize = 0;
    uint32_t m_UncompressedDataSize = 0;
    uint32_t m_DecodedSoFar = 0;
    float m_Duration = 0.0f;
    float m_Compression = 0.0f;
    bool m_IsCompressed = false;
    HACMSTREAM m_hStream = nullptr;
};
