#pragma once
// What the effect file's record readers and writers share: fields decoded from and encoded into a record's bytes
// at the offsets of its layout (little-endian; names are 32 UTF-16 code units with the text cut at the first zero),
// index lists, and key-frame arrays whose counts are checked against the bytes left before anything is allocated.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectKeyFrames.h"
#include "V_Standard/V_File.h"
#include "V_Standard/V_FileFields.h"
#include "V_Standard/V_LittleEndian.h"
#include "V_Standard/V_String.h"

#include <bit>
#include <cstdint>

constexpr uint32_t V_EFFECT_NAME_UNITS = 32;
constexpr uint32_t V_EFFECT_NAME_BYTES = V_EFFECT_NAME_UNITS * 2;

inline int32_t V_ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(V_ReadU32(p));
}

inline float V_ReadF32(const uint8_t* p)
{
    return std::bit_cast<float>(V_ReadU32(p));
}

inline void V_WriteI32(uint8_t* p, int32_t value)
{
    V_WriteU32(p, static_cast<uint32_t>(value));
}

inline void V_WriteF32(uint8_t* p, float value)
{
    V_WriteU32(p, std::bit_cast<uint32_t>(value));
}

// At most 31 characters are taken, whatever the 64 bytes hold, and nothing past them is read.
inline void V_ReadEffectName(const uint8_t* p, V_String& name)
{
    char16_t text[V_EFFECT_NAME_UNITS] = {};
    for (uint32_t i = 0; i + 1 < V_EFFECT_NAME_UNITS; ++i)
    {
        text[i] = static_cast<char16_t>(V_ReadU16(p + 2 * i));
        if (text[i] == 0)
            break;
    }
    name = text;
}

// The first 31 characters, then zeros.
inline void V_WriteEffectName(uint8_t* p, const V_String& name)
{
    const char16_t* text = name.GetBuffer();
    const uint32_t length = text ? name.GetSize() : 0;
    for (uint32_t i = 0; i < V_EFFECT_NAME_UNITS; ++i)
        V_WriteU16(p + 2 * i, i + 1 < V_EFFECT_NAME_UNITS && i < length ? text[i] : 0);
}

inline bool V_HasRoomFor(V_File& file, uint32_t count, uint32_t bytesEach)
{
    uint64_t remaining = 0;
    return V_GetRemainingBytes(file, remaining) && uint64_t{count} * bytesEach <= remaining;
}

// Reads count records into a fresh array and lists them; two key frames at one time refuse the record, since the
// list could not reach one of them.
template <typename T, typename ReadOne>
bool V_ReadEffectKeyFrames(V_File& file, V_EffectKeyFrames<T>& keyFrames, uint32_t count, uint32_t leastBytes,
                           ReadOne readOne)
{
    if (!V_HasRoomFor(file, count, leastBytes))
        return false;
    T* pKeyFrames = keyFrames.AllocateForRead(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!readOne(file, pKeyFrames[i]))
            return false;
    }
    return keyFrames.ListRead();
}

template <typename T, typename WriteOne>
bool V_WriteEffectKeyFrames(V_File& file, const V_EffectKeyFrames<T>& keyFrames, WriteOne writeOne)
{
    for (uint32_t i = 0; i < keyFrames.GetCount(); ++i)
    {
        if (!writeOne(file, *keyFrames.GetAt(i)))
            return false;
    }
    return true;
}

// A count of at most eight, then eight slots; a larger count refuses the record.
inline bool V_ReadEffectIndexList(const uint8_t* p, V_EffectIndexList& list)
{
    const uint32_t count = V_ReadU32(p);
    if (count > V_EffectIndexList::kCapacity)
        return false;
    list.m_Count = count;
    for (uint32_t i = 0; i < V_EffectIndexList::kCapacity; ++i)
        list.m_Indices[i] = V_ReadI32(p + 4 + 4 * i);
    return true;
}

inline void V_WriteEffectIndexList(uint8_t* p, const V_EffectIndexList& list)
{
    V_WriteU32(p, list.m_Count);
    for (uint32_t i = 0; i < V_EffectIndexList::kCapacity; ++i)
        V_WriteI32(p + 4 + 4 * i, list.m_Indices[i]);
}
