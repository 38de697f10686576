#pragma once
// Data files written into a test folder, for the instance tests that load through the data managers.

#include "Win32TestFolder.h"

#include "V_Standard/files/V_PathName.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ModelTest
{
inline V_PathName WriteDataFile(const Win32TestFolder& folder, const std::string& name,
                                const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder.Native() + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    const std::u16string wide(name.begin(), name.end());
    return V_PathName(folder.Path(wide).c_str());
}
} // namespace ModelTest
