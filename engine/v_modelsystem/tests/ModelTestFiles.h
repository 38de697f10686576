#pragma once
// Model-system readers run over bytes in memory, as they read a file or an archive entry.

#include "V_Standard/V_File.h"

#include <cstdint>
#include <vector>

namespace ModelTest
{
template <typename Data> bool Read(Data& data, const std::vector<uint8_t>& bytes)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"test.bin") &&
           data.ReadFromFile(file);
}

// Bytes cut to a prefix.
inline std::vector<uint8_t> Prefix(const std::vector<uint8_t>& bytes, size_t size)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}
} // namespace ModelTest
