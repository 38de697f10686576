#pragma once
// Whole files under their native paths, for tests that put a file where the system under test reads it or look at
// one it wrote.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VorneTest
{
// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> ReadNativeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes as the whole file, replacing any there.
inline void WriteNativeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
} // namespace VorneTest
