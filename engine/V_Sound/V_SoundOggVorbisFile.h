#pragma once
// Reader of Ogg Vorbis sound files from a memory block or an archive entry, through vorbisfile with read, seek,
// close and tell callbacks over the source. Decodes to 16-bit signed little-endian PCM. A hole in the stream is
// skipped; any other read error ends the stream.

#include "V_Standard/files/V_File.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>

class V_SoundOggVorbisFile
{
public:
    V_SoundOggVorbisFile();
    ~V_SoundOggVorbisFile();
    V_SoundOggVorbisFile(const V_SoundOggVorbisFile&) = delete;
    V_SoundOggVorbisFile& operator=(const V_SoundOggVorbisFile&) = delete;

    bool Open(const uint8_t* pBuffer, uint32_t bufferSize);
    bool Open(uint32_t entry, V_ArkHandle hArchive);
    // bytes: in, wanted; out, delivered. Returns whether the end of the stream was reached.
    bool Read(uint32_t& bytes, void* pDestination);
    void Rewind();
    void SeekToTime(float seconds);
    float GetTime() const;
    float GetDuration() const;
    void Close();

    bool IsOpen() const { return m_Source != kSourceNone; }
    uint32_t GetChannels() const;
    uint32_t GetSampleRate() const;

private:
    static constexpr int32_t kSourceNone = -1;
    static constexpr int32_t kSourceMemory = 0;
    static constexpr int32_t kSourceFile = 1;

    bool OpenDecoder();
    static size_t ReadCallback(void* pDestination, size_t size, size_t count, void* pSource);
    static int SeekCallback(void* pSource, ogg_int64_t offset, int origin);
    static int CloseCallback(void* pSource);
    static long TellCallback(void* pSource);

    int32_t m_Source = kSourceNone;
    V_File m_File;
    const uint8_t* m_pMemory = nullptr;
    uint32_t m_MemorySize = 0;
    uint32_t m_ReadPosition = 0;
    mutable OggVorbis_File m_Decoder;
    vorbis_info* m_pInfo = nullptr;
};
