#pragma once
// A sorted array of strings with a compact serialised form {u32 count, u32 byte size, zero-terminated UTF-16
// strings}: archives find names in it by halving, level files refer to shared strings by index.

#include "V_Standard/text/V_String.h"

#include <concepts>
#include <cstdint>

class V_StringTable
{
public:
    V_StringTable();
    ~V_StringTable();
    V_StringTable(const V_StringTable&) = delete;
    V_StringTable& operator=(const V_StringTable&) = delete;

    uint32_t GetCount() const { return m_NumStrings; }
    // Null for an index at or beyond the count.
    const V_String* GetString(uint32_t index) const;
    void Clear();

    // Copies every string of a list (anything with GetFirst and GetNext that return a V_String pointer, null at the
    // end) in list order, then sorts.
    template <class List> bool SetFromList(List& list);
    // Copies every string of a pool (GetSize and GetAt), then sorts.
    template <class Pool>
        requires requires(Pool& pool) {
            { pool.GetSize() } -> std::convertible_to<uint32_t>;
            { pool.GetAt(0u) } -> std::convertible_to<const V_String&>;
        }
    V_StringTable& operator=(Pool& pool);
    // Appends every string in table order (anything with AddTail taking a string).
    template <class List> bool CopyToList(List& list) const;

    // Ascending in the case-insensitive order; strings that differ only in case keep no defined order.
    void Sort();
    // Halving search, case-insensitive; the table must be sorted.
    bool Find(const V_String& text, uint32_t& index) const;

    uint32_t GetSerializedSize() const;
    bool WriteToMemory(uint8_t* buffer, uint32_t bufferSize) const;
    // The form is outside input: the count, the byte size and every string are checked against the bytes present.
    // A failed read leaves the table empty.
    bool ReadFromMemory(const uint8_t* buffer, uint32_t bufferSize);

    // The names the level file's code knows these by.
    uint32_t GetBufferSize() const { return GetSerializedSize(); }
    bool WriteToBuffer(uint8_t* buffer, uint32_t bufferSize) const { return WriteToMemory(buffer, bufferSize); }
    bool ReadFromBuffer(const uint8_t* buffer, uint32_t bufferSize) { return ReadFromMemory(buffer, bufferSize); }

private:
    // Takes over an array of count strings in any order and sorts it.
    void Adopt(V_String* strings, uint32_t count);

    V_String* m_pStrings;
    uint32_t m_NumStrings;
};

template <class List> bool V_StringTable::SetFromList(List& list)
{
    uint32_t count = 0;
    for (const V_String* s = list.GetFirst(); s; s = list.GetNext())
        ++count;
    V_String* strings = count ? new V_String[count] : nullptr;
    uint32_t i = 0;
    for (const V_String* s = list.GetFirst(); s && i < count; s = list.GetNext())
        strings[i++] = *s;
    Adopt(strings, count);
    return true;
}

template <class Pool>
    requires requires(Pool& pool) {
        { pool.GetSize() } -> std::convertible_to<uint32_t>;
        { pool.GetAt(0u) } -> std::convertible_to<const V_String&>;
    }
V_StringTable& V_StringTable::operator=(Pool& pool)
{
    const uint32_t count = pool.GetSize();
    V_String* strings = count ? new V_String[count] : nullptr;
    for (uint32_t i = 0; i < count; ++i)
        strings[i] = pool.GetAt(i);
    Adopt(strings, count);
    return *this;
}

template <class List> bool V_StringTable::CopyToList(List& list) const
{
    for (uint32_t i = 0; i < m_NumStrings; ++i)
        list.AddTail(m_pStrings[i]);
    return true;
}
