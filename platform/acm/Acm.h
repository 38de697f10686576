#pragma once
// The audio conversion streams the sound files decode through. One conversion is offered: Microsoft ADPCM to
// 16-bit PCM of the same channels and rate, decoded by our own decoder of the published format. Streams are
// independent objects; one stream is used by one thread at a time.

#include "win32/Win32MultimediaTimer.h"
#include "win32/Win32WaveFormat.h"

using HACMSTREAM = struct HACMSTREAM__*;
using HACMDRIVER = struct HACMDRIVER__*;
struct WAVEFILTER;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT ACMERR_NOTPOSSIBLE = 512;
constexpr MMRESULT ACMERR_BUSY = 513;
constexpr MMRESULT ACMERR_UNPREPARED = 514;

constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
constexpr DWORD ACM_STREAMCONVERTF_START = 0x00000010;
constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020;

constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;
constexpr DWORD ACMSTREAMHEADER_STATUSF_INQUEUE = 0x00100000;

// The size callers put in cbStruct: that of the 32-bit layout the interface was defined with.
constexpr DWORD ACMSTREAMHEADER_SIZE = 84;

struct ACMSTREAMHEADER
{
    DWORD cbStruct;
    DWORD fdwStatus;
    DWORD_PTR dwUser;
    BYTE* pbSrc;
    DWORD cbSrcLength;
    DWORD cbSrcLengthUsed;
    DWORD_PTR dwSrcUser;
    BYTE* pbDst;
    DWORD cbDstLength;
    DWORD cbDstLengthUsed;
    DWORD_PTR dwDstUser;
    DWORD dwReservedDriver[10];
};

// The source is Microsoft ADPCM (4 bits, 1 or 2 channels, its block header and coefficient table in the extra
// bytes); the target 16-bit PCM of the same channels and rate. Anything else is ACMERR_NOTPOSSIBLE. Driver, filter,
// callback and flags must be null or 0.
MMRESULT acmStreamOpen(HACMSTREAM* stream, HACMDRIVER driver, const WAVEFORMATEX* source, const WAVEFORMATEX* target,
                       WAVEFILTER* filter, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT acmStreamClose(HACMSTREAM stream, DWORD flags);
MMRESULT acmStreamPrepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
// Decodes whole blocks while the target has room for a whole decoded block. Without
// ACM_STREAMCONVERTF_BLOCKALIGN a last, shorter block is decoded as far as it goes (its header must be whole).
// A block whose predictor index is outside the coefficient table stops the conversion with ACMERR_NOTPOSSIBLE;
// what was decoded before it is reported in the used lengths.
MMRESULT acmStreamConvert(HACMSTREAM stream, ACMSTREAMHEADER* header, DWORD flags);
