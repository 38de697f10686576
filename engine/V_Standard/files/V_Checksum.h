#pragma once
// The CRC-32 that checks compressed blocks and whole files: the reflected IEEE polynomial, the value zlib's crc32
// gives.

#include <cstdint>

class V_Checksum
{
public:
    static uint32_t ComputeCRC(const void* buffer, uint32_t size);
};
