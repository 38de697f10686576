#pragma once
// The wave-format record that the sound interfaces exchange: the 18-byte head as Windows lays it out, with the
// format's own extra bytes (cbSize of them, little-endian) directly after it in memory.

#include "win32/Win32Types.h"

constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr WORD WAVE_FORMAT_ADPCM = 2;

#pragma pack(push, 1)
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "the head is 18 bytes and the extra bytes follow it");

// The extra bytes after a format head.
inline const BYTE* WaveFormatExtra(const WAVEFORMATEX* format)
{
    return reinterpret_cast<const BYTE*>(format) + sizeof(WAVEFORMATEX);
}
