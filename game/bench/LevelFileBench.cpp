// Save and open of a level file against their floors: reading its bytes and exploding its compressed blocks, and
// compressing the blocks and writing the bytes. The level holds a few records of every kind, two mini-map images,
// two 512 × 512 terrain layers with their path data (four pathing categories, regions built) and a 64 × 64 water
// surface on a lake.
#include "game/Level.h"
#include "sampledata/level/LevelFileFloor.h"
#include "sampledata/level/SampleLevel.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterInitParams.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "win32/Win32Path.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kTerrainSize = 512.0f;
constexpr uint32_t kLakeTiles = 64;
// A terrain's or water's vertex block expands to five words a vertex.
constexpr uint32_t kVertexBlockBytes = (512 + 1) * (512 + 1) * 20;
constexpr uint32_t kLakeBlockBytes = (kLakeTiles + 1) * (kLakeTiles + 1) * 20;

// A water surface with one wave on the sample level's lake.
bool AddLakeWater(Level& level)
{
    V_WaterInitParams params;
    params.SetGridResolution(1.0f);
    params.SetWorldSize(static_cast<float>(kLakeTiles), static_cast<float>(kLakeTiles));
    params.SetPosition(V_Vector(96.0f, 96.0f, 1.0f, 0.0f));
    params.SetLeafNodeSize(8, 8);
    params.SetSubQuadTreeSize(16, 16);
    params.SetNumTextureChannels(1);
    params.SetTextureChannelCommon(0, true);
    params.SetTextureChannelNumCoordinates(0, 2);
    params.SetTextureChannelTilesPerTexture(0, 8, 8);
    params.SetNumWaveFunctions(1);
    params.SetWaveAmplitude(0, 0.3f);
    level.m_pLakeData[0].m_hWaterObject = V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(params));
    return level.m_pLakeData[0].m_hWaterObject != nullptr;
}

struct BenchFiles
{
    BenchFiles()
    {
        // The software GL gives back and faults in its per-call memory unless glibc keeps it.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_Standard::Init();
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        ready = V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))) &&
                V_TerrainManager::Init(4, V_TerrainArchives()) && V_HyperTerrain2Manager::Init() &&
                V_WaterManager::Init(4, V_WaterArchives(), nullptr, nullptr);
        native = std::filesystem::temp_directory_path() /
                 ("level-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                  ".hvm");
        path = Win32FromNativePath(native.string()).c_str();
        SampleLevel::Fill(level);
        ready = ready && SampleLevel::AddTerrainLayers(level, 2, kTerrainSize, kTerrainSize) && AddLakeWater(level);
        SampleLevel::AddPathData(level);
        ready = ready && level.BuildRegions(SampleLevel::SampleWaterDepth, 0) && level.Save(path);
        size = V_File::GetFileSize(path.GetBuffer());
        floor = std::make_unique<LevelFileFloor>(path.GetBuffer(),
                                                 std::vector<uint32_t>{kVertexBlockBytes, kLakeBlockBytes});
        ready = ready && floor->IsReady() && floor->NumBlocks() == 3;
    }
    ~BenchFiles() { std::filesystem::remove(native); }

    bool ready = false;
    std::filesystem::path native;
    V_String path;
    Level level;
    uint32_t size = 0;
    std::unique_ptr<LevelFileFloor> floor;
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

bool Ready(benchmark::State& state, BenchFiles& files)
{
    if (!files.ready)
        state.SkipWithError("the level could not be made");
    return files.ready;
}

// The floor: the file's bytes read, and each compressed block exploded.
void BM_ReadFileBytesAndExplodeBlocks(benchmark::State& state)
{
    BenchFiles& files = Files();
    if (!Ready(state, files))
        return;
    for (auto _ : state)
        if (!files.floor->ReadAndExpand(files.path.GetBuffer()))
            state.SkipWithError("a block did not explode");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_ReadFileBytesAndExplodeBlocks)->Unit(benchmark::kMillisecond);

// The save's floor: each block compressed, and the file's bytes written.
void BM_CompressBlocksAndWriteFile(benchmark::State& state)
{
    BenchFiles& files = Files();
    if (!Ready(state, files))
        return;
    const std::u16string copy = Win32FromNativePath(files.native.string() + ".floor");
    for (auto _ : state)
        if (!files.floor->CompressAndWrite(copy))
            state.SkipWithError("the blocks were not written");
    std::filesystem::remove(files.native.string() + ".floor");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_CompressBlocksAndWriteFile)->Unit(benchmark::kMillisecond);

// The document opens every level into its one level object, which has its pathing categories before it opens one.
// That object lives as long as the process: its first opens fault in fresh memory (the first takes several times
// a warm open, and a level made for each run would make every run a first open), so the warm-up takes them and what
// is measured is a warm open, as the floor is a warm read.
Level& OpenedLevel()
{
    static Level s_Level;
    static const bool s_HasPathData = (SampleLevel::AddPathData(s_Level), true);
    (void)s_HasPathData;
    return s_Level;
}

void BM_OpenLevel(benchmark::State& state)
{
    BenchFiles& files = Files();
    if (!Ready(state, files))
        return;
    Level& level = OpenedLevel();
    for (auto _ : state)
        if (!level.Load(files.path))
            state.SkipWithError("the level did not open");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_OpenLevel)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MinWarmUpTime(1.0);

void BM_SaveLevel(benchmark::State& state)
{
    BenchFiles& files = Files();
    if (!Ready(state, files))
        return;
    for (auto _ : state)
        if (!files.level.Save(files.path))
            state.SkipWithError("the level was not saved");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * files.size);
}
BENCHMARK(BM_SaveLevel)->Unit(benchmark::kMillisecond);
} // namespace
