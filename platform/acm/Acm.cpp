/*
 * Implements the ACM stream calls for one conversion, MS ADPCM to 16-bit PCM with the same
 * channels and sample rate. Opening checks the formats and registers the stream; a header is then
 * prepared, converted as often as needed, and unprepared before the stream is closed. Calls that
 * take a handle look it up in a locked set of live streams first. The lock guards the set, not the
 * streams, so a stream must not be closed while a conversion is using it.
 */
#include "acm/Acm.h"

#include "acm/MsAdpcm.h"

#include <memory>
#include <mutex>
#include <set>

namespace
{
// Conversions on one stream share its sample buffer and so must not overlap.
struct AcmStream
{
    MsAdpcm decoder;
    // One decoded block; every sample is written before it is read.
    std::unique_ptr<int16_t[]> blockSamples;
};

// Live streams, so that a stale or foreign handle is refused instead of followed.
std::mutex g_StreamsLock;
// The set is never deleted, so it remains usable while other static objects are destroyed at exit.
// Callers must hold g_StreamsLock.
std::set<AcmStream*>& Streams()
{
    static std::set<AcmStream*>* streams = new std::set<AcmStream*>;
    return *streams;
}

// Compares just the pointer's value with the set, so an unknown handle gives null without being
// dereferenced.
AcmStream* Lookup(HACMSTREAM handle)
{
    std::lock_guard<std::mutex> guard(g_StreamsLock);
    AcmStream* stream = reinterpret_cast<AcmStream*>(handle);
    return Streams().count(stream) != 0 ? stream : nullptr;
}

bool IsHeaderValid(const ACMSTREAMHEADER* header)
{
    return header != nullptr && header->cbStruct >= ACMSTREAMHEADER_SIZE && header->pbSrc != nullptr &&
           header->pbDst != nullptr;
}
} // namespace

MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* source, const WAVEFORMATEX* target,
                       WAVEFILTER* filter, DWORD_PTR callback, DWORD_PTR, DWORD flags)
{
    if (stream == nullptr || source == nullptr || target == nullptr)
        return MMSYSERR_INVALPARAM;
    *stream = nullptr;
    // Anything beyond a plain synchronous open is refused, and the caller's handle has already
    // been set to null.
    if (driver != nullptr || filter != nullptr || callback != 0 || flags != 0)
        return MMSYSERR_INVALFLAG;
    auto* opened = new AcmStream;
    // There is no mixing or resampling, so channels and rate must match.
    if (!opened->decoder.SetFormat(*source) || target->wFormatTag != WAVE_FORMAT_PCM || target->wBitsPerSample != 16 ||
        target->nChannels != source->nChannels || target->nSamplesPerSec != source->nSamplesPerSec)
    {
        delete opened;
        return ACMERR_NOTPOSSIBLE;
    }
    // The decoder reports bytes and the buffer counts 16-bit samples: 2000 bytes need 1000. The
    // size is known only once SetFormat has succeeded.
    opened->blockSamples = std::make_unique_for_overwrite<int16_t[]>(opened->decoder.GetDecodedBlockBytes() / 2);
    {
        std::lock_guard<std::mutex> guard(g_StreamsLock);
        Streams().insert(opened);
    }
    *stream = reinterpret_cast<HACMSTREAM>(opened);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM handle, DWORD)
{
    AcmStream* stream = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_StreamsLock);
        stream = reinterpret_cast<AcmStream*>(handle);
        // Finding and removing are one step under the lock, so of two closes of the same handle
        // just one goes on to delete.
        if (Streams().erase(stream) == 0)
            return MMSYSERR_INVALHANDLE;
    }
    delete stream;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM handle, ACMSTREAMHEADER* header, DWORD)
{
    if (Lookup(handle) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!IsHeaderValid(header))
        return MMSYSERR_INVALPARAM;
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM handle, ACMSTREAMHEADER* header, DWORD)
{
    if (Lookup(handle) == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (header == nullptr)
        return MMSYSERR_INVALPARAM;
    // The buffers are not checked, since only status flags change here.
    if ((header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) == 0)
        return ACMERR_UNPREPARED;
    header->fdwStatus &= ~(ACMSTREAMHEADER_STATUSF_PREPARED | ACMSTREAMHEADER_STATUSF_DONE);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM handle, ACMSTREAMHEADER* header, DWORD flags)
{
    AcmStream* stream = Lookup(handle);
    if (stream == nullptr)
        return MMSYSERR_INVALHANDLE;
    if (!IsHeaderValid(header))
        return MMSYSERR_INVALPARAM;
    if ((header->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED) == 0)
        return ACMERR_UNPREPARED;

    const MsAdpcm& decoder = stream->decoder;
    const uint32_t blockAlign = decoder.GetBlockAlign();
    header->cbSrcLengthUsed = 0;
    header->cbDstLengthUsed = 0;
    MMRESULT result = MMSYSERR_NOERROR;
    uint32_t used = 0;
    uint32_t produced = 0;
    // Goes block by block. With blocks of 1024 and 2500 bytes of input, the steps are 1024, 1024
    // and 452; with the block-align flag it stops at 2048 and leaves the rest unused.
    while (used < header->cbSrcLength)
    {
        const uint32_t left = header->cbSrcLength - used;
        if (left < blockAlign && (flags & ACM_STREAMCONVERTF_BLOCKALIGN) != 0)
            break;
        const uint32_t take = left < blockAlign ? left : blockAlign;
        const uint32_t decoded = decoder.DecodeBlock(header->pbSrc + used, take, stream->blockSamples.get());
        // Counting the short tail as used, under 7 bytes for mono or 14 for stereo, keeps a caller
        // that resubmits unused input from handing it in forever.
        if (decoded == 0)
        {
            // A last block shorter than its header holds no samples; anything else here is damaged data.
            if (take < 7 * decoder.GetChannels())
                used += take;
            else
                result = ACMERR_NOTPOSSIBLE;
            break;
        }
        // A block is written whole or not at all. One that does not fit stays unused and is
        // decoded again next time. Since produced never exceeds the destination length, the
        // subtraction cannot wrap.
        if (header->cbDstLength - produced < decoded)
            break;
        // 16-bit PCM is little-endian whatever the host.
        const int16_t* samples = stream->blockSamples.get();
        BYTE* out = header->pbDst + produced;
        for (uint32_t i = 0; i < decoded / 2; ++i)
        {
            // The sample -2 is 0xFFFE and is stored as FE, then FF.
            const uint16_t v = static_cast<uint16_t>(samples[i]);
            out[2 * i] = static_cast<BYTE>(v);
            out[2 * i + 1] = static_cast<BYTE>(v >> 8);
        }
        used += take;
        produced += decoded;
    }
    // After damaged data too, the counts cover the blocks converted before it.
    header->cbSrcLengthUsed = used;
    header->cbDstLengthUsed = produced;
    header->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return result;
}
