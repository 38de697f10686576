#pragma once
// What the effect file's record readers and writers share: fields decoded from and encoded into a record's bytes
// at the offsets of its layout (little-endian; names are 32 UTF-16 code units with the text cut at the first zero),
// index lists, and key-frame arrays whose counts are checked against the bytes left before anything is allocated.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectKeyFrames.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/text/V_String.h"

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

// One block of a record's bytes, read or written through a single list of its fields: a layout template names each
// field once with its offset, and is walked by the reader (bytes into fields) or by the writer (fields into bytes),
// so the two directions cannot drift apart. Fields a version added are laid out under a test of Version(): the
// version read, or the one written.
class V_EffectBlockReader
{
public:
    V_EffectBlockReader(const uint8_t* pBytes, float version) : m_pBytes(pBytes), m_Version(version) {}
    // A block without a version word of its own.
    explicit V_EffectBlockReader(const uint8_t* pBytes) : m_pBytes(pBytes), m_Version(0.0f) {}
    float Version() const { return m_Version; }
    // False once an index list held more entries than it can.
    bool IsValid() const { return m_IsValid; }

    void U32(uint32_t at, uint32_t& value) const { value = V_ReadU32(m_pBytes + at); }
    void I32(uint32_t at, int32_t& value) const { value = V_ReadI32(m_pBytes + at); }
    void F32(uint32_t at, float& value) const { value = V_ReadF32(m_pBytes + at); }
    void Flag(uint32_t at, bool& value) const { value = m_pBytes[at] != 0; }
    void Color(uint32_t at, V_Color& value) const { value = V_Color(V_ReadU32(m_pBytes + at)); }
    // Three floats; the fourth channel is not stored.
    void Color3(uint32_t at, V_ColorFloat& value) const
    {
        value.Set(V_ReadF32(m_pBytes + at), V_ReadF32(m_pBytes + at + 4), V_ReadF32(m_pBytes + at + 8), 0.0f);
    }
    void Vector3(uint32_t at, V_Vector& value) const
    {
        value.Set(V_ReadF32(m_pBytes + at), V_ReadF32(m_pBytes + at + 4), V_ReadF32(m_pBytes + at + 8));
    }
    // w, x, y, z.
    void Quat(uint32_t at, V_Quat& value) const
    {
        value.Set(V_ReadF32(m_pBytes + at), V_ReadF32(m_pBytes + at + 4), V_ReadF32(m_pBytes + at + 8),
                  V_ReadF32(m_pBytes + at + 12));
    }
    void Name(uint32_t at, V_String& value) const { V_ReadEffectName(m_pBytes + at, value); }
    void IndexList(uint32_t at, V_EffectIndexList& list)
    {
        m_IsValid = V_ReadEffectIndexList(m_pBytes + at, list) && m_IsValid;
    }

private:
    const uint8_t* m_pBytes;
    float m_Version;
    bool m_IsValid = true;
};

// Writes the version word at offset 0, then each field the layout names; bytes no field names stay as they were.
class V_EffectBlockWriter
{
public:
    V_EffectBlockWriter(uint8_t* pBytes, float version) : m_pBytes(pBytes), m_Version(version)
    {
        V_WriteF32(pBytes, version);
    }
    // A block without a version word of its own.
    explicit V_EffectBlockWriter(uint8_t* pBytes) : m_pBytes(pBytes), m_Version(0.0f) {}
    float Version() const { return m_Version; }

    void U32(uint32_t at, uint32_t value) const { V_WriteU32(m_pBytes + at, value); }
    void I32(uint32_t at, int32_t value) const { V_WriteI32(m_pBytes + at, value); }
    void F32(uint32_t at, float value) const { V_WriteF32(m_pBytes + at, value); }
    void Flag(uint32_t at, bool value) const { m_pBytes[at] = value ? 1 : 0; }
    void Color(uint32_t at, const V_Color& value) const { V_WriteU32(m_pBytes + at, value.GetPacked()); }
    void Color3(uint32_t at, const V_ColorFloat& value) const
    {
        V_WriteF32(m_pBytes + at, value.r);
        V_WriteF32(m_pBytes + at + 4, value.g);
        V_WriteF32(m_pBytes + at + 8, value.b);
    }
    void Vector3(uint32_t at, const V_Vector& value) const
    {
        V_WriteF32(m_pBytes + at, value.x);
        V_WriteF32(m_pBytes + at + 4, value.y);
        V_WriteF32(m_pBytes + at + 8, value.z);
    }
    void Quat(uint32_t at, const V_Quat& value) const
    {
        V_WriteF32(m_pBytes + at, value.w);
        V_WriteF32(m_pBytes + at + 4, value.x);
        V_WriteF32(m_pBytes + at + 8, value.y);
        V_WriteF32(m_pBytes + at + 12, value.z);
    }
    void Name(uint32_t at, const V_String& value) const { V_WriteEffectName(m_pBytes + at, value); }
    void IndexList(uint32_t at, const V_EffectIndexList& list) const { V_WriteEffectIndexList(m_pBytes + at, list); }

private:
    uint8_t* m_pBytes;
    float m_Version;
};
