#pragma once
// Records written and read through a real V_File: the bytes a writer produces, and a reader run over given bytes.

#include "V_Standard/files/V_File.h"
#include "Win32TestFolder.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace VorneTest
{
// Bytes written by write into a file, for record tests.
inline std::vector<uint8_t> Record(const std::function<bool(V_File&)>& write)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"record.bin");
    V_File file;
    if (!file.OpenForWrite(path.c_str()) || !write(file) || !file.Close())
        return {};
    const uint32_t size = V_File::GetFileSize(path.c_str());
    std::vector<uint8_t> bytes(size);
    if (size != 0)
        V_File::ReadWholeFile(path.c_str(), bytes.data(), size);
    return bytes;
}

// Reads the bytes back through read from a file holding exactly them.
inline bool ReadRecord(const std::vector<uint8_t>& bytes, const std::function<bool(V_File&)>& read)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"record.bin");
    V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    V_File file;
    if (!file.OpenForRead(path.c_str()))
        return false;
    return read(file);
}
} // namespace VorneTest
