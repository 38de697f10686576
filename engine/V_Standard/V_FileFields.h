#pragma once
// Field-by-field little-endian reads and writes of the scalar types that records are made of. Each returns false
// when the file operation fails; a failed read leaves the value alone.

#include "V_Standard/V_File.h"

#include <bit>
#include <cstdint>

inline bool V_WriteU32(V_File& file, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return file.Write(bytes, 1, 4);
}

inline bool V_ReadU32(V_File& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!file.Read(bytes, 1, 4))
        return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

inline bool V_WriteF32(V_File& file, float value)
{
    return V_WriteU32(file, std::bit_cast<uint32_t>(value));
}

inline bool V_ReadF32(V_File& file, float& value)
{
    uint32_t bits;
    if (!V_ReadU32(file, bits))
        return false;
    value = std::bit_cast<float>(bits);
    return true;
}

inline bool V_WriteF32s(V_File& file, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!V_WriteF32(file, values[i]))
            return false;
    }
    return true;
}

inline bool V_ReadF32s(V_File& file, float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!V_ReadF32(file, values[i]))
            return false;
    }
    return true;
}
