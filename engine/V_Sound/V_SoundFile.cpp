/*
 * Puts a WAVE reader and an Ogg Vorbis reader behind one set of calls and picks between them by
 * m_Format. Detection keeps no state: it opens a temporary reader on the data, WAVE first and Ogg
 * Vorbis second, turns what the reader tells about the data into type bits and closes it again.
 * Opening takes the format that detection gave and opens the member reader for it, which then
 * serves reads, seeks and time queries until Close. The order is therefore DetectFormat, Open,
 * then the rest; a failed Open leaves the object closed.
 */
#include "V_Sound/V_SoundFile.h"

#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/system/V_Assert.h"

// A channel count, rate or sample width the mixer has no channels for leaves its group of the type unset: the sound
// is then incomplete, and whoever plays it names it to the user once, instead of a report at every detection.
bool V_SoundFile::AddChannelsAndRate(uint32_t& type, uint32_t channels, uint32_t rate)
{
    bool supported = true;
    if (channels == 1)
        type |= V_SOUND_TYPE_CHANNELS_MONO;
    else if (channels == 2)
        type |= V_SOUND_TYPE_CHANNELS_STEREO;
    else
        supported = false;
    // The rate is tested even when the channel count failed, so a 6-channel file at 44100 Hz still
    // gets its rate bit and lacks just the channel bit.
    if (rate == 44100)
        type |= V_SOUND_TYPE_44100;
    else if (rate == 22050)
        type |= V_SOUND_TYPE_22050;
    else if (rate == 11025)
        type |= V_SOUND_TYPE_11025;
    else
        supported = false;
    return supported;
}

// Takes a reader that is already open and closes it. True means the format was recognised, not
// that the type is complete: a 24-bit file gets no width bit and still answers true.
bool V_SoundFile::DetectWave(uint32_t& type, V_SoundWaveFile& file)
{
    const WAVEFORMATEX& format = *file.GetFormat();
    AddChannelsAndRate(type, format.nChannels, format.nSamplesPerSec);
    // ADPCM's 4-bit samples decode to 16 bits.
    if (format.wBitsPerSample == 4 || format.wBitsPerSample == 16)
        type |= V_SOUND_TYPE_16_BIT;
    else if (format.wBitsPerSample == 8)
        type |= V_SOUND_TYPE_8_BIT;
    file.Close();
    return true;
}

bool V_SoundFile::DetectOggVorbis(uint32_t& type, V_SoundOggVorbisFile& file)
{
    AddChannelsAndRate(type, file.GetChannels(), file.GetSampleRate());
    // Set without asking the file, because Vorbis data carries no PCM sample width of its own.
    type |= V_SOUND_TYPE_16_BIT;
    file.Close();
    return true;
}

// The two callables hide where the data comes from, so memory blocks and archive entries share one
// detection order.
template <typename OpenWave, typename OpenOggVorbis>
bool V_SoundFile::Detect(uint32_t& type, int32_t& format, OpenWave openWave, OpenOggVorbis openOggVorbis)
{
    // The bits are ORed in later, so old ones must go first: 3D, stereo and 22050 passed in for a
    // mono 44100 file become 3D, mono and 44100.
    type &= V_SOUND_TYPE_3D;
    format = V_SOUND_FORMAT_INVALID;
    V_SoundWaveFile wave;
    if (openWave(wave))
    {
        format = V_SOUND_FORMAT_WAVE;
        return DetectWave(type, wave);
    }
    V_SoundOggVorbisFile ogg;
    if (openOggVorbis(ogg))
    {
        format = V_SOUND_FORMAT_OGG_VORBIS;
        return DetectOggVorbis(type, ogg);
    }
    return false;
}

bool V_SoundFile::DetectFormat(uint32_t& type, int32_t& format, const uint8_t* pBuffer, uint32_t bufferSize)
{
    // Null target and true for skipDuration: detection needs neither decoding nor the length.
    return Detect(
        type, format, [=](V_SoundWaveFile& wave) { return wave.Open(pBuffer, bufferSize, nullptr, true); },
        [=](V_SoundOggVorbisFile& ogg) { return ogg.Open(pBuffer, bufferSize); });
}

bool V_SoundFile::DetectFormat(uint32_t& type, int32_t& format, uint32_t entry, V_ArkHandle hArchive)
{
    return Detect(
        type, format, [=](V_SoundWaveFile& wave) { return wave.Open(entry, hArchive, nullptr, true); },
        [=](V_SoundOggVorbisFile& ogg) { return ogg.Open(entry, hArchive); });
}

template <typename OpenWave, typename OpenOggVorbis>
bool V_SoundFile::OpenAs(int32_t format, OpenWave openWave, OpenOggVorbis openOggVorbis)
{
    V_ASSERT(format != V_SOUND_FORMAT_INVALID);
    Close();
    bool opened = false;
    if (format == V_SOUND_FORMAT_WAVE)
        opened = openWave(m_WaveFile);
    else if (format == V_SOUND_FORMAT_OGG_VORBIS)
        opened = openOggVorbis(m_OggVorbisFile);
    // Set after the attempt, so after a failed open the other methods find no format and touch
    // neither reader.
    m_Format = opened ? format : V_SOUND_FORMAT_INVALID;
    return opened;
}

// The target format and skipDuration matter to WAVE alone; the Ogg Vorbis reader is given neither.
bool V_SoundFile::Open(const uint8_t* pBuffer, uint32_t bufferSize, int32_t format, const WAVEFORMATEX* pTarget,
                       bool skipDuration)
{
    V_ASSERT(pBuffer);
    V_ASSERT(bufferSize > 0);
    return OpenAs(
        format, [&](V_SoundWaveFile& wave) { return wave.Open(pBuffer, bufferSize, pTarget, skipDuration); },
        [&](V_SoundOggVorbisFile& ogg) { return ogg.Open(pBuffer, bufferSize); });
}

bool V_SoundFile::Open(uint32_t entry, V_ArkHandle hArchive, int32_t format, const WAVEFORMATEX* pTarget,
                       bool skipDuration)
{
    return OpenAs(
        format, [&](V_SoundWaveFile& wave) { return wave.Open(entry, hArchive, pTarget, skipDuration); },
        [&](V_SoundOggVorbisFile& ogg) { return ogg.Open(entry, hArchive); });
}

bool V_SoundFile::Read(uint32_t& bytes, void* pDestination)
{
    if (m_Format == V_SOUND_FORMAT_WAVE)
        return m_WaveFile.Read(bytes, pDestination);
    if (m_Format == V_SOUND_FORMAT_OGG_VORBIS)
        return m_OggVorbisFile.Read(bytes, pDestination);
    // Clears the wanted count, so the caller does not take it for bytes delivered.
    bytes = 0;
    return false;
}

void V_SoundFile::Rewind()
{
    if (m_Format == V_SOUND_FORMAT_WAVE)
        m_WaveFile.Rewind();
    else if (m_Format == V_SOUND_FORMAT_OGG_VORBIS)
        m_OggVorbisFile.Rewind();
}

uint32_t V_SoundFile::SeekToTime(float seconds)
{
    if (m_Format == V_SOUND_FORMAT_WAVE)
        return m_WaveFile.SeekToTime(seconds);
    if (m_Format == V_SOUND_FORMAT_OGG_VORBIS)
        m_OggVorbisFile.SeekToTime(seconds);
    return 0;
}

// The WAVE reader works the time out from the caller's byte count and loop flag; the Ogg Vorbis
// reader is asked without them.
float V_SoundFile::GetTime(uint32_t bytesPlayed, bool loop) const
{
    if (m_Format == V_SOUND_FORMAT_WAVE)
        return m_WaveFile.GetTime(bytesPlayed, loop);
    if (m_Format == V_SOUND_FORMAT_OGG_VORBIS)
        return m_OggVorbisFile.GetTime();
    return 0.0f;
}

float V_SoundFile::GetDuration() const
{
    if (m_Format == V_SOUND_FORMAT_WAVE)
        return m_WaveFile.GetDuration();
    if (m_Format == V_SOUND_FORMAT_OGG_VORBIS)
        return m_OggVorbisFile.GetDuration();
    return 0.0f;
}

// Closes both readers whatever the format, even if neither was opened, since OpenAs calls this
// before each open.
void V_SoundFile::Close()
{
    m_WaveFile.Close();
    m_OggVorbisFile.Close();
    m_Format = V_SOUND_FORMAT_INVALID;
}
