#pragma once
// Records written to and read from memory files, so tests can cut, patch and re-read the bytes of a record.

#include "V_Standard/files/V_File.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace EffectTest
{
inline std::vector<uint8_t> Write(const std::function<bool(V_File&)>& write)
{
    V_File file;
    if (!file.OpenMemoryForWrite(u"record") || !write(file))
        return {};
    uint32_t size = 0;
    file.GetSize(size);
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.Close();
    return bytes;
}

// Reads the bytes through read; answers the reader's result and, in consumed, how far it read.
inline bool Read(const std::vector<uint8_t>& bytes, const std::function<bool(V_File&)>& read,
                 int64_t* consumed = nullptr)
{
    V_File file;
    static const uint8_t kNothing = 0;
    if (!file.OpenMemoryBytes(bytes.empty() ? &kNothing : bytes.data(), static_cast<uint32_t>(bytes.size()), u"record"))
        return false;
    const bool result = read(file);
    if (consumed)
        file.GetPosition(*consumed);
    return result;
}

inline void PatchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

inline void PatchF32(std::vector<uint8_t>& bytes, size_t offset, float value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}
} // namespace EffectTest
