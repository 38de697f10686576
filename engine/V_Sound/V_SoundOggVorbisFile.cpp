/*
 * Feeds vorbisfile from either a caller's memory block or an archive entry and hands out the
 * decoded PCM. Both opens record the source in m_Source and then share one decoder setup. From
 * there vorbisfile pulls stored bytes through the static callbacks, which get the object back as
 * their source pointer and branch on m_Source. That field also tells the other methods whether the
 * decoder is live, so it is set before the decoder opens and cleared after it is torn down.
 */
#include "V_Sound/V_SoundOggVorbisFile.h"

#include "V_Standard/system/V_Assert.h"

#include <cstdio>
#include <cstring>

namespace
{
// A stream of nothing but holes would never deliver; this many in a row ends it.
constexpr int kMostHolesInARow = 64;
} // namespace

V_SoundOggVorbisFile::V_SoundOggVorbisFile()
{
    std::memset(&m_Decoder, 0, sizeof(m_Decoder));
}

V_SoundOggVorbisFile::~V_SoundOggVorbisFile()
{
    Close();
}

bool V_SoundOggVorbisFile::Open(const uint8_t* pBuffer, uint32_t bufferSize)
{
    Close();
    if (!pBuffer || bufferSize == 0)
        return false;
    m_Source = kSourceMemory;
    // The block is borrowed, not copied: it must stay valid until Close, since decoding reads from
    // it on demand.
    m_pMemory = pBuffer;
    m_MemorySize = bufferSize;
    m_ReadPosition = 0;
    return OpenDecoder();
}

bool V_SoundOggVorbisFile::Open(uint32_t entry, V_ArkHandle hArchive)
{
    Close();
    if (!m_File.OpenInArchive(entry, hArchive))
        return false;
    m_Source = kSourceFile;
    return OpenDecoder();
}

bool V_SoundOggVorbisFile::OpenDecoder()
{
    const ov_callbacks callbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};
    // The decoder keeps this pointer for its callbacks, so the object must stay at one address
    // while open.
    if (ov_open_callbacks(this, &m_Decoder, nullptr, 0, callbacks) < 0)
    {
        // vorbisfile leaves the source to its owner when the open fails.
        std::memset(&m_Decoder, 0, sizeof(m_Decoder));
        // With the source back at none, a later Close will not run ov_clear on a decoder that
        // never opened.
        if (m_Source == kSourceFile)
            m_File.Close();
        m_Source = kSourceNone;
        return false;
    }
    // The info belongs to the decoder and dies with it, which is why Close nulls the pointer.
    m_pInfo = ov_info(&m_Decoder, -1);
    if (!m_pInfo || m_pInfo->channels <= 0 || m_pInfo->rate <= 0)
    {
        // Here the decoder did open, so the full Close is needed to release it along with the
        // source.
        Close();
        return false;
    }
    return true;
}

size_t V_SoundOggVorbisFile::ReadCallback(void* pDestination, size_t size, size_t count, void* pSource)
{
    auto* self = static_cast<V_SoundOggVorbisFile*>(pSource);
    if (size == 0 || count == 0)
        return 0;
    // Saturates instead of wrapping, so an oversized request is still cut to the bytes left below.
    const size_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    if (self->m_Source == kSourceMemory)
    {
        // Cannot wrap: reads stop at the size and SeekCallback refuses targets beyond it.
        const size_t left = self->m_MemorySize - self->m_ReadPosition;
        const size_t bytes = wanted < left ? wanted : left;
        std::memcpy(pDestination, self->m_pMemory + self->m_ReadPosition, bytes);
        self->m_ReadPosition += static_cast<uint32_t>(bytes);
        return bytes;
    }
    if (self->m_Source == kSourceFile)
    {
        uint32_t fileSize = 0;
        int64_t position = 0;
        // Zero is how vorbisfile learns that the data has ended.
        if (!self->m_File.GetSize(fileSize) || !self->m_File.GetPosition(position) || position >= fileSize)
            return 0;
        const size_t left = static_cast<size_t>(fileSize - position);
        const uint32_t bytes = static_cast<uint32_t>(wanted < left ? wanted : left);
        return self->m_File.Read(pDestination, 1, bytes) ? bytes : 0;
    }
    return 0;
}

int V_SoundOggVorbisFile::SeekCallback(void* pSource, ogg_int64_t offset, int origin)
{
    auto* self = static_cast<V_SoundOggVorbisFile*>(pSource);
    int64_t base = 0;
    int64_t size = 0;
    if (self->m_Source == kSourceMemory)
    {
        size = self->m_MemorySize;
        base = origin == SEEK_CUR ? self->m_ReadPosition : 0;
    }
    else if (self->m_Source == kSourceFile)
    {
        uint32_t fileSize = 0;
        int64_t position = 0;
        if (!self->m_File.GetSize(fileSize) || !self->m_File.GetPosition(position))
            return -1;
        size = fileSize;
        base = origin == SEEK_CUR ? position : 0;
    }
    else
        return -1;
    if (origin == SEEK_END)
        base = size;
    else if (origin != SEEK_SET && origin != SEEK_CUR)
        return -1;
    // Compares without forming base + offset first, which could overflow. With size 1000 and base
    // 900, an offset of 100 lands on the end and is accepted, while 101 is refused.
    if (offset < -base || offset > size - base)
        return -1;
    const int64_t target = base + offset;
    if (self->m_Source == kSourceMemory)
    {
        self->m_ReadPosition = static_cast<uint32_t>(target);
        return 0;
    }
    return self->m_File.Seek(target) ? 0 : -1;
}

int V_SoundOggVorbisFile::CloseCallback(void* pSource)
{
    auto* self = static_cast<V_SoundOggVorbisFile*>(pSource);
    if (self->m_Source == kSourceMemory)
        return 0;
    if (self->m_Source == kSourceFile)
        return self->m_File.Close() ? 0 : -1;
    return -1;
}

long V_SoundOggVorbisFile::TellCallback(void* pSource)
{
    auto* self = static_cast<V_SoundOggVorbisFile*>(pSource);
    if (self->m_Source == kSourceMemory)
        return static_cast<long>(self->m_ReadPosition);
    int64_t position = 0;
    if (self->m_Source == kSourceFile && self->m_File.GetPosition(position))
        return static_cast<long>(static_cast<uint32_t>(position));
    return -1;
}

bool V_SoundOggVorbisFile::Read(uint32_t& bytes, void* pDestination)
{
    // A closed reader reports the end, but an empty request on an open one does not.
    if (m_Source == kSourceNone || bytes == 0)
    {
        bytes = 0;
        return m_Source == kSourceNone;
    }
    // Whole frames only: vorbisfile delivers nothing for less than one and that would read as the end.
    const uint32_t frame = 2 * static_cast<uint32_t>(m_pInfo->channels);
    // A 16-bit stereo frame takes 4 bytes, so a request for 4098 becomes 4096.
    const uint32_t wanted = bytes - bytes % frame;
    uint32_t delivered = 0;
    int holes = 0;
    bool isEnd = false;
    while (delivered < wanted)
    {
        // Asks for little-endian, 2-byte, signed samples. One call may deliver far less than
        // requested, hence the loop.
        const long result = ov_read(&m_Decoder, static_cast<char*>(pDestination) + delivered,
                                    static_cast<int>(wanted - delivered), 0, 2, 1, nullptr);
        // The 64th hole in a row fails this test and, being a negative code, ends the stream just
        // below.
        if (result == OV_HOLE && ++holes < kMostHolesInARow)
            continue;
        if (result <= 0)
        {
            isEnd = true;
            break;
        }
        holes = 0;
        delivered += static_cast<uint32_t>(result);
    }
    // Bytes may arrive together with the end. If the stream stops exactly at the wanted count, the
    // end shows up on the next call, with 0 bytes.
    bytes = delivered;
    return isEnd;
}

void V_SoundOggVorbisFile::Rewind()
{
    if (m_Source != kSourceNone)
        ov_raw_seek(&m_Decoder, 0);
}

void V_SoundOggVorbisFile::SeekToTime(float seconds)
{
    if (m_Source == kSourceNone)
        return;
    const int success = ov_time_seek(&m_Decoder, seconds);
    // Only a time outside the stream is the caller's fault; a damaged stream just stays where it is.
    V_ASSERT_MSG(success != OV_EINVAL, u"Invalid parameter passed to ov_time_seek.");
}

float V_SoundOggVorbisFile::GetTime() const
{
    return m_Source == kSourceNone ? 0.0f : static_cast<float>(ov_time_tell(&m_Decoder));
}

float V_SoundOggVorbisFile::GetDuration() const
{
    if (m_Source == kSourceNone)
        return 0.0f;
    const double duration = ov_time_total(&m_Decoder, -1);
    // The error code is a small negative integer, which a double holds exactly, so comparing for
    // equality works.
    V_ASSERT_MSG(duration != OV_EINVAL, u"Invalid parameter passed to ov_time_total.");
    return duration == OV_EINVAL ? 0.0f : static_cast<float>(duration);
}

uint32_t V_SoundOggVorbisFile::GetChannels() const
{
    return m_pInfo ? static_cast<uint32_t>(m_pInfo->channels) : 0;
}

uint32_t V_SoundOggVorbisFile::GetSampleRate() const
{
    return m_pInfo ? static_cast<uint32_t>(m_pInfo->rate) : 0;
}

void V_SoundOggVorbisFile::Close()
{
    // ov_clear must run while m_Source is still set, because CloseCallback looks at it to decide
    // what to close.
    if (m_Source != kSourceNone)
        ov_clear(&m_Decoder); // closes the source through the close callback
    std::memset(&m_Decoder, 0, sizeof(m_Decoder));
    if (m_File.IsOpen())
        m_File.Close();
    m_Source = kSourceNone;
    m_pMemory = nullptr;
    m_MemorySize = 0;
    m_ReadPosition = 0;
    m_pInfo = nullptr;
}
