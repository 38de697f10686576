#pragma once
// Whole arrays of the model system's data files in one read each, converted from little-endian in place, and the
// byte checks its readers make before they allocate for a count read from a file.

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace V_ModelFile
{
// Whether the file holds count × bytesEach more bytes; a count the file cannot hold is refused before anything
// is allocated for it.
inline bool HasBytes(V_File& file, uint64_t count, uint64_t bytesEach)
{
    uint64_t remaining = 0;
    return V_GetRemainingBytes(file, remaining) && count * bytesEach <= remaining;
}

inline bool ReadU32s(V_File& file, uint32_t* values, uint32_t count)
{
    if (count == 0)
        return true;
    if (!file.Read(values, 4, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        values[i] = V_ReadU32(reinterpret_cast<const uint8_t*>(values + i));
    return true;
}

inline bool ReadU16s(V_File& file, uint16_t* values, uint32_t count)
{
    if (count == 0)
        return true;
    if (!file.Read(values, 2, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        values[i] = V_ReadU16(reinterpret_cast<const uint8_t*>(values + i));
    return true;
}

inline bool ReadFloats(V_File& file, float* values, uint32_t count)
{
    if (!ReadU32s(file, reinterpret_cast<uint32_t*>(values), count))
        return false;
    return true;
}

// Vectors as x, y, z, w and quaternions as w, x, y, z: four floats each, in member order.
inline bool ReadVectors(V_File& file, V_Vector* values, uint32_t count)
{
    static_assert(sizeof(V_Vector) == 16);
    return ReadFloats(file, &values[0].x, count * 4);
}

inline bool ReadQuats(V_File& file, V_Quat* values, uint32_t count)
{
    static_assert(sizeof(V_Quat) == 16 && offsetof(V_Quat, w) == 0);
    return ReadFloats(file, &values[0].w, count * 4);
}

inline bool WriteU32s(V_File& file, const uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteU32(file, values[i]))
            return false;
    return true;
}

inline bool WriteFloats(V_File& file, const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteF32(file, values[i]))
            return false;
    return true;
}

inline bool WriteVectors(V_File& file, const V_Vector* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteVector(file, values[i]))
            return false;
    return true;
}

inline bool WriteQuats(V_File& file, const V_Quat* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteQuat(file, values[i]))
            return false;
    return true;
}

// Key-frame alphas must rise strictly: the key-frame search divides by the gap between two neighbours.
inline bool AreAlphasAscending(const float* alphas, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i)
        if (!(alphas[i - 1] < alphas[i]))
            return false;
    return true;
}

// An i64 tool-data block size: a negative size would move the reader backwards, one past the end out of the file.
inline bool SkipToolBlock(V_File& file, int64_t size)
{
    return size >= 0 && HasBytes(file, static_cast<uint64_t>(size), 1) && (size == 0 || file.Skip(size));
}

// The sized tool-data block of an animation record: skipped whole unless the animation keeps tool data; else its
// name and three values, and a flag byte where the record has one.
template <typename ToolData> bool ReadToolBlock(V_File& file, ToolData* pToolData, uint8_t* pFlag = nullptr)
{
    uint64_t bits = 0;
    if (!V_ReadU64(file, bits))
        return false;
    const int64_t size = static_cast<int64_t>(bits);
    if (!pToolData || size <= 0)
        return SkipToolBlock(file, size);
    return V_ReadStringRecord(file, pToolData->m_Name) && V_ReadU32(file, pToolData->m_ToolValue1) &&
           V_ReadU32(file, pToolData->m_ToolValue2) && V_ReadU32(file, pToolData->m_ToolValue3) &&
           (!pFlag || V_ReadU8(file, *pFlag));
}

// A flag byte: 1 written, any non-zero byte read as set.
inline bool WriteFlag(V_File& file, bool flag)
{
    return V_WriteU8(file, flag ? 1 : 0);
}

inline bool ReadFlag(V_File& file, bool& flag)
{
    uint8_t value = 0;
    if (!V_ReadU8(file, value))
        return false;
    flag = value != 0;
    return true;
}

// An asset name read from a data file stays under the data roots it is resolved against: no absolute name (a
// leading separator or a drive) and no ".." component. An empty name means no asset.
inline bool IsSafeAssetName(const V_String& name)
{
    const uint32_t size = name.GetSize();
    if (size > 0 && (name[0] == u'\\' || name[0] == u'/'))
        return false;
    if (size > 1 && name[1] == u':')
        return false;
    uint32_t start = 0;
    for (uint32_t i = 0; i <= size; ++i)
    {
        if (i < size && name[i] != u'\\' && name[i] != u'/')
            continue;
        if (i - start == 2 && name[start] == u'.' && name[start + 1] == u'.')
            return false;
        start = i + 1;
    }
    return true;
}

// A name record of a data file: the string record, refused when the name could leave the data roots.
inline bool ReadAssetName(V_File& file, V_String& name)
{
    return V_ReadStringRecord(file, name) && IsSafeAssetName(name);
}
} // namespace V_ModelFile
