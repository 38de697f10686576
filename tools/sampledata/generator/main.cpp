// sampledata <folder>: writes the sample game data set into the folder.

#include "SampleDataGenerator.h"

#include "V_Standard/V_Standard.h"
#include "win32/Win32Path.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::error_code error;
    // The path is made absolute first, so Win32FromNativePath below gets a full path even when the
    // argument was relative.
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], error);
    if (error)
    {
        std::fprintf(stderr, "sampledata: cannot resolve %s\n", argv[1]);
        return 1;
    }
    V_Standard::Init();
    const std::u16string root = Win32FromNativePath(folder.string());
    // The data set goes first, and the && skips the level when it fails. Shutdown runs after
    // either result, so the exit code is chosen once the library is down.
    const bool ok = SampleDataGenerator::Write(root) && SampleDataGenerator::WriteSampleLevel(root);
    V_Standard::Shutdown();
    if (!ok)
    {
        std::fprintf(stderr, "sampledata: could not write the data set into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
