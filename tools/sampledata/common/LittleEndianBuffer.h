#pragma once
// A growing byte buffer that file writers fill field by field, little-endian, and patch where an offset is only
// known later.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LittleEndianBuffer
{
public:
    void AppendU8(uint8_t value);
    void AppendU16(uint16_t value);
    void AppendU32(uint32_t value);
    void AppendI32(int32_t value);
    void AppendU64(uint64_t value);
    void AppendF32(float value);
    void AppendZeros(uint32_t count);
    void AppendBytes(const void* data, size_t size);
    // The engine's string record: a wide flag, the count with the terminating zero (0 when empty), the characters.
    void AppendString(const std::u16string& text);
    void PatchU64(uint64_t offset, uint64_t value);

    uint64_t GetSize() const { return m_Bytes.size(); }
    const std::vector<uint8_t>& GetBytes() const { return m_Bytes; }
    // Hands the bytes over without a copy and leaves the buffer empty.
    std::vector<uint8_t> TakeBytes() { return std::move(m_Bytes); }

    // Writes the bytes as a whole disk file, replacing any existing one.
    static bool WriteFile(const char16_t* path, const std::vector<uint8_t>& bytes);

private:
    std::vector<uint8_t> m_Bytes;
};
