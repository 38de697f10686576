#pragma once
// What the level file's sections share: the list-section frame (sub-version, presence flag, count, records),
// counts checked against the bytes left before anything is allocated, packed colours, strings and const walks of
// the records' lists.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

namespace LevelFile
{
inline bool WriteColor(V_File& file, V_Color color)
{
    return V_WriteU32(file, color.GetPacked());
}

inline bool ReadColor(V_File& file, V_Color& color)
{
    uint32_t packed = 0;
    if (!V_ReadU32(file, packed))
        return false;
    color.SetPacked(packed);
    return true;
}

inline bool WriteU32s(V_File& file, const uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_WriteU32(file, values[i]))
            return false;
    return true;
}

inline bool ReadU32s(V_File& file, uint32_t* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!V_ReadU32(file, values[i]))
            return false;
    return true;
}

inline bool WriteString(V_File& file, const V_String& text)
{
    return text.WriteToFile(file);
}

inline bool ReadString(V_File& file, V_String& text)
{
    return V_ReadStringRecord(file, text);
}

// The elements of a list from the head, for writers that hold the list const.
template <typename T, typename Visit> bool ForEach(const V_CopyList<T>& list, Visit visit)
{
    auto& walk = const_cast<V_CopyList<T>&>(list);
    typename V_CopyList<T>::Node* node = nullptr;
    for (T* element = walk.GetHead(node); element; element = walk.GetNextNode(node))
        if (!visit(*element))
            return false;
    return true;
}

// A list section: the flag is 1 only for records that exist; nothing follows a 0.
template <typename Record, typename Write>
bool SaveList(V_File& file, uint32_t subVersion, const Record* records, uint32_t count, Write write)
{
    const bool present = records && count > 0;
    if (!V_WriteU32(file, subVersion) || !V_WriteU8(file, present ? 1 : 0))
        return false;
    if (!present)
        return true;
    if (!V_WriteU32(file, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!write(records[i]))
            return false;
    return true;
}

inline bool ReadListHead(V_File& file, uint32_t& subVersion, bool& present)
{
    uint8_t flag = 0;
    if (!V_ReadU32(file, subVersion) || !V_ReadU8(file, flag))
        return false;
    present = flag != 0;
    return true;
}

// The head of a section whose reader knows the sub-versions 1 to newest.
inline bool ReadListHead(V_File& file, uint32_t newest, uint32_t& subVersion, bool& present)
{
    return ReadListHead(file, subVersion, present) && subVersion != 0 && subVersion <= newest;
}

// The count and a fresh array of constructed records for it. Every record takes at least minBytes of the file, so
// a count the file cannot hold is refused before the array exists. The level owns the array at once, so that what
// a failed read leaves stays with the level until it is cleared.
template <typename Record>
bool AllocateRecords(V_File& file, uint32_t minBytes, Record*& records, uint32_t& count, const char16_t* source,
                     int32_t line)
{
    uint32_t stored = 0;
    if (!V_ReadCount(file, minBytes, stored))
        return false;
    V_DeleteArray(records);
    records = stored ? V_NewArray<Record>(stored, source, line) : nullptr;
    count = stored;
    return true;
}

// A list section's records after its head, read one by one.
template <typename Record, typename Read>
bool LoadListRecords(V_File& file, uint32_t minBytes, Record*& records, uint32_t& count, const char16_t* source,
                     int32_t line, Read read)
{
    if (!AllocateRecords(file, minBytes, records, count, source, line))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!read(records[i]))
            return false;
    return true;
}
} // namespace LevelFile
