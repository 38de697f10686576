#pragma once
// A whole file's bytes read and written through the engine's file layer, the way the code under test sees them.

#include "V_Standard/files/V_File.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VorneTest
{
inline std::vector<uint8_t> FileBytes(const std::u16string& path)
{
    std::vector<uint8_t> bytes(V_File::GetFileSize(path.c_str()));
    if (!bytes.empty())
        V_File::ReadWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

inline void WriteBytes(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    ASSERT_EQ(V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())),
              bytes.size());
}
} // namespace VorneTest
