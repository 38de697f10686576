#pragma once
// What the editor's fuzz targets start from, once per process: the engine (any box ends the run as a crash) and the
// sample data set written into a fresh folder, which goes when the process ends. The editor opens its database and
// archives in the current folder, as its start-up makes the game data folder current; the fuzzer reads and writes
// its corpus relative to the folder it was started in, so a target makes the data folder current only while the
// editor opens its data (FuzzInDataFolder).

#include "SampleDataGenerator.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "win32/Win32Path.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// The data folder, Windows-shaped.
inline const std::u16string& FuzzSampleDataFolder()
{
    static const std::u16string s_Folder = []
    {
        FuzzStartEngine();
        static const std::filesystem::path s_Native =
            std::filesystem::temp_directory_path() /
            ("fuzz-sample-data-" + std::to_string(std::random_device()()) + "-" +
             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::atexit([] { std::filesystem::remove_all(s_Native); });
        const std::u16string folder = Win32FromNativePath(s_Native.string());
        if (!SampleDataGenerator::Write(folder))
            std::abort();
        return folder;
    }();
    return s_Folder;
}

// The data folder is the current folder (and the editor's start folder) while the object lives.
class FuzzInDataFolder
{
public:
    FuzzInDataFolder()
    {
        V_File::GetCurrentFolder(m_Previous, kPathChars);
        if (!V_File::SetCurrentFolder(FuzzSampleDataFolder().c_str()))
            std::abort();
        V_PathName::RefreshStartFolder();
    }
    ~FuzzInDataFolder() { V_File::SetCurrentFolder(m_Previous); }
    FuzzInDataFolder(const FuzzInDataFolder&) = delete;
    FuzzInDataFolder& operator=(const FuzzInDataFolder&) = delete;

private:
    static constexpr uint32_t kPathChars = 260;
    char16_t m_Previous[kPathChars] = {};
};
