// Save and open of a level file against the floor of reading its bytes. The level holds a few records of every
// kind and two mini-map images; terrain, water and path data join it when their blocks plug into the file.
#include "game/Level.h"
#include "sampledata/level/SampleLevel.h"

#include "V_Standard/V_File.h"
#include "V_Standard/V_Standard.h"
#include "win32/Win32Path.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct BenchFiles
{
    BenchFiles()
    {
        V_Standard::Init();
        native = std::filesystem::temp_directory_path() / ("level-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".hvm");
        path = Win32FromNativePath(native.string()).c_str();
        SampleLevel::Fill(level);
        level.Save(path);
        size = V_File::GetFileSize(path.GetBuffer());
    }
    ~BenchFiles() { std::filesystem::remove(native); }

    std::filesystem::path native;
    V_String path;
    Level level;
    uint32_t size = 0;
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

void BM_ReadFileBytes(benchmark::State& state)
{
    BenchFiles& files = Files();
    std::vector<uint8_t> bytes(files.size);
    for (auto _ : state)
        benchmark::DoNotOptimize(V_File::ReadWholeFile(files.path.GetBuffer(), bytes.data(), files.size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_ReadFileBytes);

void BM_OpenLevel(benchmark::State& state)
{
    BenchFiles& files = Files();
    Level level;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.Load(files.path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_OpenLevel);

void BM_SaveLevel(benchmark::State& state)
{
    BenchFiles& files = Files();
    for (auto _ : state)
        benchmark::DoNotOptimize(files.level.Save(files.path));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_SaveLevel);
} // namespace
