#pragma once
// One sound file behind one set of operations, whichever of the two formats it is: format and type detection,
// opening from a memory block or an archive entry, reading the next block of PCM, rewinding, seeking, and the
// position and duration in seconds. With no format open every operation does nothing and answers false, 0 or 0.0.

#include "V_Sound/V_SoundOggVorbisFile.h"
#include "V_Sound/V_SoundTypes.h"
#include "V_Sound/V_SoundWaveFile.h"

#include <cstdint>

class V_SoundFile
{
public:
    // On success the format is set and the type gets the file's channel, rate and sample-width bits (of the
    // caller's type only the 3D bit stays). Unsupported channel counts, rates and widths are reported.
    static bool DetectFormat(uint32_t& type, int32_t& format, const uint8_t* pBuffer, uint32_t bufferSize);
    static bool DetectFormat(uint32_t& type, int32_t& format, uint32_t entry, V_ArkHandle hArchive);

    // pTarget: the channel's PCM format, which compressed data decodes into, or null.
    bool Open(const uint8_t* pBuffer, uint32_t bufferSize, int32_t format, const WAVEFORMATEX* pTarget,
              bool skipDuration);
    bool Open(uint32_t entry, V_ArkHandle hArchive, int32_t format, const WAVEFORMATEX* pTarget, bool skipDuration);
    // bytes: in, wanted; out, delivered. Returns whether the end was reached.
    bool Read(uint32_t& bytes, void* pDestination);
    void Rewind();
    // The decoded byte position reached (WAVE); 0 (Ogg Vorbis).
    uint32_t SeekToTime(float seconds);
    float GetTime(uint32_t bytesPlayed, bool loop) const;
    float GetDuration() const;
    void Close();

    int32_t GetFormat() const { return m_Format; }
    const V_SoundWaveFile& GetWaveFile() const { return m_WaveFile; }

private:
    template <typename OpenWave, typename OpenOggVorbis>
    static bool Detect(uint32_t& type, int32_t& format, OpenWave openWave, OpenOggVorbis openOggVorbis);
    template <typename OpenWave, typename OpenOggVorbis>
    bool OpenAs(int32_t format, OpenWave openWave, OpenOggVorbis openOggVorbis);
    static bool DetectWave(uint32_t& type, V_SoundWaveFile& file);
    static bool DetectOggVorbis(uint32_t& type, V_SoundOggVorbisFile& file);
    static bool AddChannelsAndRate(uint32_t& type, uint32_t channels, uint32_t rate);

    int32_t m_Format = V_SOUND_FORMAT_INVALID;
    V_SoundWaveFile m_WaveFile;
    V_SoundOggVorbisFile m_OggVorbisFile;
};
