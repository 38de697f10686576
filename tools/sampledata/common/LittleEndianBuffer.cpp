/*
 * Serialises fields at the end of one byte vector. Integers are split by shifts, and floats go
 * through their bit pattern, so the order is least significant byte first on any host. Only
 * PatchU64 goes back to change earlier bytes. Strings are written by V_String itself, into room
 * made for them here.
 */
#include "sampledata/common/LittleEndianBuffer.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/text/V_String.h"

#include <cstring>

void LittleEndianBuffer::AppendU8(uint8_t value)
{
    m_Bytes.push_back(value);
}

void LittleEndianBuffer::AppendU16(uint16_t value)
{
    m_Bytes.push_back(static_cast<uint8_t>(value));
    m_Bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void LittleEndianBuffer::AppendU32(uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        m_Bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void LittleEndianBuffer::AppendI32(int32_t value)
{
    AppendU32(static_cast<uint32_t>(value));
}

void LittleEndianBuffer::AppendU64(uint64_t value)
{
    AppendU32(static_cast<uint32_t>(value));
    AppendU32(static_cast<uint32_t>(value >> 32));
}

void LittleEndianBuffer::AppendF32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    AppendU32(bits);
}

void LittleEndianBuffer::AppendZeros(uint32_t count)
{
    m_Bytes.insert(m_Bytes.end(), count, 0);
}

void LittleEndianBuffer::AppendBytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + size);
}

void LittleEndianBuffer::AppendString(const std::u16string& text)
{
    V_String record;
    record = text.c_str();
    // Five bytes hold the wide flag and the count; text adds two bytes per character and two for
    // the terminating zero, so "ab" takes 5 + 2 * 3 = 11 bytes and an empty string 5.
    const uint32_t size = record.GetSize() ? 5 + 2 * (record.GetSize() + 1) : 5;
    const size_t start = m_Bytes.size();
    m_Bytes.resize(start + size);
    uint32_t written = 0;
    record.WriteToMemory(m_Bytes.data() + start, size, written);
}

// Overwrites eight bytes already in the buffer and never grows it: offset + 8 must not exceed
// GetSize(), so append a placeholder first.
void LittleEndianBuffer::PatchU64(uint64_t offset, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        m_Bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

bool LittleEndianBuffer::WriteFile(const char16_t* path, const std::vector<uint8_t>& bytes)
{
    const auto size = static_cast<uint32_t>(bytes.size());
    return V_File::WriteFileFromBuffer(path, bytes.data(), size) == size;
}
