#pragma once
// Field-by-field little-endian reads and writes through V_File of the scalar types that records are made of. Each
// returns false when the file operation fails; a failed read leaves the value alone.

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <bit>
#include <cstdint>

inline bool V_WriteU32(V_File& file, uint32_t value)
{
    uint8_t bytes[4];
    V_WriteU32(bytes, value);
    return file.Write(bytes, 1, 4);
}

inline bool V_ReadU32(V_File& file, uint32_t& value)
{
    uint8_t bytes[4];
    if (!file.Read(bytes, 1, 4))
        return false;
    value = V_ReadU32(bytes);
    return true;
}

inline bool V_WriteU16(V_File& file, uint16_t value)
{
    uint8_t bytes[2];
    V_WriteU16(bytes, value);
    return file.Write(bytes, 1, 2);
}

inline bool V_ReadU16(V_File& file, uint16_t& value)
{
    uint8_t bytes[2];
    if (!file.Read(bytes, 1, 2))
        return false;
    value = V_ReadU16(bytes);
    return true;
}

// Reads a u32 and answers whether it is the one expected (a record's version word).
inline bool V_ReadExpectedU32(V_File& file, uint32_t expected)
{
    uint32_t value = 0;
    return V_ReadU32(file, value) && value == expected;
}

inline bool V_WriteU64(V_File& file, uint64_t value)
{
    uint8_t bytes[8];
    V_WriteU64(bytes, value);
    return file.Write(bytes, 1, 8);
}

inline bool V_ReadU64(V_File& file, uint64_t& value)
{
    uint8_t bytes[8];
    if (!file.Read(bytes, 1, 8))
        return false;
    value = V_ReadU64(bytes);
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

// Bytes between the file's position and its end, so that readers can check counts before they allocate.
inline bool V_GetRemainingBytes(V_File& file, uint64_t& remaining)
{
    uint64_t size = 0;
    int64_t position = 0;
    if (!file.GetSize64(size) || !file.GetPosition(position) || position < 0 || static_cast<uint64_t>(position) > size)
        return false;
    remaining = size - static_cast<uint64_t>(position);
    return true;
}

inline bool V_WriteU8(V_File& file, uint8_t value)
{
    return file.Write(&value, 1, 1);
}

inline bool V_ReadU8(V_File& file, uint8_t& value)
{
    return file.Read(&value, 1, 1);
}

inline bool V_WriteI32(V_File& file, int32_t value)
{
    return V_WriteU32(file, static_cast<uint32_t>(value));
}

inline bool V_ReadI32(V_File& file, int32_t& value)
{
    uint32_t bits;
    if (!V_ReadU32(file, bits))
        return false;
    value = static_cast<int32_t>(bits);
    return true;
}

// Four floats in a row, such as a quaternion w, x, y, z.
inline bool V_WriteVector4(V_File& file, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    return V_WriteF32s(file, values, 4);
}

// A vector as four floats x, y, z, w.
inline bool V_WriteVector(V_File& file, const V_Vector& v)
{
    return V_WriteVector4(file, v.x, v.y, v.z, v.w);
}

inline bool V_ReadVector(V_File& file, V_Vector& v)
{
    float values[4];
    if (!V_ReadF32s(file, values, 4))
        return false;
    v = V_Vector(values[0], values[1], values[2], values[3]);
    return true;
}

// A quaternion as four floats w, x, y, z.
inline bool V_WriteQuat(V_File& file, const V_Quat& q)
{
    return V_WriteVector4(file, q.w, q.x, q.y, q.z);
}

inline bool V_ReadQuat(V_File& file, V_Quat& q)
{
    float values[4];
    if (!V_ReadF32s(file, values, 4))
        return false;
    q.Set(values[0], values[1], values[2], values[3]);
    return true;
}

// A u32 count of records of bytesEach bytes that follow it; false when the file does not hold that many, so that
// a reader never allocates or loops for records that are not there.
inline bool V_ReadCount(V_File& file, uint32_t bytesEach, uint32_t& count)
{
    uint32_t value = 0;
    uint64_t remaining = 0;
    if (!V_ReadU32(file, value) || !V_GetRemainingBytes(file, remaining) ||
        static_cast<uint64_t>(value) * bytesEach > remaining)
        return false;
    count = value;
    return true;
}

// The string record of outside data: a character count the file does not hold, or one the string cannot take
// (beyond a fixed string's capacity or the largest string), is refused before the string grows, with no report.
inline bool V_ReadStringRecord(V_File& file, V_String& text)
{
    int64_t start = 0;
    uint8_t head[5];
    uint64_t remaining = 0;
    if (!file.GetPosition(start) || !file.Read(head, 1, 5) || !V_GetRemainingBytes(file, remaining))
        return false;
    const uint64_t count = V_ReadU32(head + 1);
    const uint64_t largest = text.IsDynamic() ? V_STRING_ABSOLUTE_LARGEST_STRING_SIZE : text.GetCapacity();
    if ((head[0] != 0 ? count : count * 2) > remaining || (count > 0 && count - 1 > largest))
        return false;
    return file.Seek(start) && text.ReadFromFile(file);
}
