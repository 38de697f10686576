#pragma once
// Little-endian fields of file formats, read and written byte by byte whatever the host's order and alignment.

#include <cstdint>

inline void V_PutU32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

inline uint32_t V_GetU32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void V_PutU64(uint8_t* p, uint64_t value)
{
    V_PutU32(p, static_cast<uint32_t>(value));
    V_PutU32(p + 4, static_cast<uint32_t>(value >> 32));
}

inline uint64_t V_GetU64(const uint8_t* p)
{
    return V_GetU32(p) | (static_cast<uint64_t>(V_GetU32(p + 4)) << 32);
}
