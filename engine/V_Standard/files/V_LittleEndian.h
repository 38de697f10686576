#pragma once
// The fields of the engine's files are little-endian on every machine; these write and read them byte by byte, so
// neither the host's byte order nor alignment reaches a file.

#include <cstdint>

inline void V_WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline uint16_t V_ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline void V_WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t V_ReadU32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// UTF-16 text as count little-endian units of two bytes.
inline void V_WriteChars16(uint8_t* p, const char16_t* text, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        V_WriteU16(p + i * 2, text[i]);
}

inline void V_WriteU64(uint8_t* p, uint64_t v)
{
    V_WriteU32(p, static_cast<uint32_t>(v));
    V_WriteU32(p + 4, static_cast<uint32_t>(v >> 32));
}

inline uint64_t V_ReadU64(const uint8_t* p)
{
    return V_ReadU32(p) | (static_cast<uint64_t>(V_ReadU32(p + 4)) << 32);
}
