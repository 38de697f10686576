/*
 * Owns an array of strings, keeps it in case-insensitive order for the halving search, and
 * converts it to and from one flat block of bytes. Lists and pools come in through Adopt, which
 * sorts. ReadFromMemory keeps the stored order instead, so indices stay as written, and Find works
 * on such a table only if it was sorted when stored or Sort is called afterwards.
 */
#include "V_Standard/files/V_StringTable.h"

#include "V_Standard/files/V_LittleEndian.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kHeadSize = 8;
} // namespace

V_StringTable::V_StringTable() : m_pStrings(nullptr), m_NumStrings(0)
{
}

V_StringTable::~V_StringTable()
{
    Clear();
}

const V_String* V_StringTable::GetString(uint32_t index) const
{
    return index < m_NumStrings ? &m_pStrings[index] : nullptr;
}

void V_StringTable::Clear()
{
    // Pointers obtained from GetString are invalid from here on.
    delete[] m_pStrings;
    m_pStrings = nullptr;
    m_NumStrings = 0;
}

void V_StringTable::Adopt(V_String* strings, uint32_t count)
{
    // Frees the old array first, so strings must not be the table's own array.
    Clear();
    m_pStrings = strings;
    m_NumStrings = count;
    Sort();
}

void V_StringTable::Sort()
{
    // A Shell sort over the order of the strings; the strings themselves are moved once at the end.
    std::vector<uint32_t> order(m_NumStrings);
    for (uint32_t i = 0; i < m_NumStrings; ++i)
        order[i] = i;
    // Five strings are sorted with gaps 2 and 1; none or one need no pass. j is signed and 64 bits
    // wide so that stepping below 0 ends the walk instead of wrapping.
    for (uint32_t gap = m_NumStrings / 2; gap > 0; gap /= 2)
        for (uint32_t k = 0; k + gap < m_NumStrings; ++k)
            for (int64_t j = k; j >= 0; j -= gap)
            {
                // The chain below j is already in order, so the first pair in order ends the walk.
                if (m_pStrings[order[j + gap]].Compare(m_pStrings[order[j]], false) >= 0)
                    break;
                std::swap(order[j], order[j + gap]);
            }
    bool moved = false;
    for (uint32_t i = 0; i < m_NumStrings && !moved; ++i)
        moved = order[i] != i;
    // A table already in order keeps its array, and with it the pointers from GetString.
    if (!moved)
        return;
    // A second array is needed, as writing in place would overwrite strings still to be copied. An
    // order of {2, 0, 1} puts old string 2 first.
    V_String* sorted = new V_String[m_NumStrings];
    for (uint32_t i = 0; i < m_NumStrings; ++i)
        sorted[i] = m_pStrings[order[i]];
    delete[] m_pStrings;
    m_pStrings = sorted;
}

bool V_StringTable::Find(const V_String& text, uint32_t& index) const
{
    // Without this, hi would wrap to the largest index.
    if (m_NumStrings == 0)
        return false;
    uint32_t lo = 0;
    uint32_t hi = m_NumStrings - 1;
    // While lo and hi are at least 2 apart, mid lies strictly between them, so each step narrows
    // the range. With 5 strings and a text after all of them, lo goes 0, 2, 3 and the loop stops
    // at 3 and 4.
    while (lo != hi && hi - lo != 1)
    {
        const uint32_t mid = lo + (hi - lo) / 2;
        const int order = text.Compare(m_pStrings[mid], false);
        if (order == 0)
        {
            index = mid;
            return true;
        }
        if (order < 0)
            hi = mid;
        else
            lo = mid;
    }
    // The loop ends without having compared both remaining positions, so both are tried here.
    for (uint32_t candidate : {lo, hi})
        if (text.Compare(m_pStrings[candidate], false) == 0)
        {
            index = candidate;
            return true;
        }
    return false;
}

uint32_t V_StringTable::GetSerializedSize() const
{
    uint64_t size = kHeadSize;
    // Two bytes a character, zero included: "abc" and "" take 8 + 8 + 2 = 18 bytes.
    for (uint32_t i = 0; i < m_NumStrings; ++i)
        size += 2 * (static_cast<uint64_t>(m_pStrings[i].GetSize()) + 1);
    // Summed in 64 bits and capped, since a wrapped size would let WriteToMemory accept too small
    // a buffer.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

bool V_StringTable::WriteToMemory(uint8_t* buffer, uint32_t bufferSize) const
{
    const uint32_t size = GetSerializedSize();
    if (!buffer || bufferSize < size)
        return false;
    V_WriteU32(buffer, m_NumStrings);
    V_WriteU32(buffer + 4, size);
    uint8_t* out = buffer + kHeadSize;
    for (uint32_t i = 0; i < m_NumStrings; ++i)
    {
        const V_String& s = m_pStrings[i];
        V_WriteChars16(out, s.GetBuffer(), s.GetSize() + 1); // with the terminating zero
        out += (s.GetSize() + 1) * 2;
    }
    return true;
}

bool V_StringTable::ReadFromMemory(const uint8_t* buffer, uint32_t bufferSize)
{
    Clear();
    if (!buffer || bufferSize < kHeadSize)
        return false;
    const uint32_t count = V_ReadU32(buffer);
    const uint32_t storedSize = V_ReadU32(buffer + 4);
    // The lower bound keeps the subtraction below from wrapping. Bytes beyond the stored size are
    // allowed and ignored.
    if (storedSize < kHeadSize || storedSize > bufferSize)
        return false;
    // Every string takes at least its terminating zero, so the count is checked before anything is allocated.
    const uint32_t characters = (storedSize - kHeadSize) / 2;
    if (count > characters)
        return false;
    if (count == 0)
        return true;

    m_pStrings = new V_String[count];
    m_NumStrings = count;
    const uint8_t* text = buffer + kHeadSize;
    // Counts characters across all strings, not within one.
    uint32_t position = 0;
    std::u16string s;
    for (uint32_t i = 0; i < count; ++i)
    {
        s.clear();
        // The size limit lets s grow one character too long at most, which the check below then
        // refuses.
        for (; position < characters && s.size() <= V_STRING_ABSOLUTE_LARGEST_STRING_SIZE; ++position)
        {
            const char16_t c = V_ReadU16(text + position * 2);
            if (c == 0)
                break;
            s += c;
        }
        // Unterminated within the stored form, or longer than any string can hold.
        if (position >= characters || s.size() > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        {
            // Drops the strings already read as well, so no partly filled table remains.
            Clear();
            return false;
        }
        m_pStrings[i] = s.c_str();
        // Steps over the zero: after "abc" position goes from 3 to 4, where the next string
        // starts.
        ++position;
    }
    return true;
}
