#pragma once
// Model-system readers run over bytes in memory, as they read a file or an archive entry.

#include "RecordFile.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>
#include <functional>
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
// Runs read over a file holding exactly the bytes; true when it succeeds and consumed every byte.
inline bool ReadAll(const std::vector<uint8_t>& bytes, const std::function<bool(V_File&)>& read)
{
    V_File file;
    int64_t position = -1;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"test.bin") && read(file) &&
           file.GetPosition(position) && position == static_cast<int64_t>(bytes.size());
}

// Runs read over the bytes; true when it succeeds (whatever it left unread).
inline bool ReadSome(const std::vector<uint8_t>& bytes, const std::function<bool(V_File&)>& read)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"test.bin") && read(file);
}

// A record's bytes as its WriteToFile writes them.
template <typename Record> std::vector<uint8_t> Bytes(const Record& record)
{
    return VorneTest::Record([&](V_File& f) { return record.WriteToFile(f); });
}
} // namespace ModelTest
