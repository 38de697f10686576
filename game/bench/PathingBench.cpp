// Region building of a 512 x 512 two-layer level: the passability maps and regions of every category of both
// layers, from scratch and over inputs that did not change (as the editor's open and save mostly find them). The
// ground has hills that close slopes to some categories, lakes, roadblock strips and painted impassable tiles.
#include "game/Level.h"
#include "game/pathing/PathingData.h"
#include "sampledata/level/SampleLevel.h"

#include "V_Standard/V_Standard.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t kTiles = 512;

struct BenchLevel
{
    BenchLevel()
    {
        V_Standard::Init();
        level = std::make_unique<Level>();
        SampleLevel::AttachGrids(*level, grids, MAX_TERRAIN_LEVELS_PER_MAP, kTiles, kTiles);
        SampleLevel::AddPathData(*level);
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            for (uint32_t y = 0; y < kTiles; ++y)
            {
                level->GetRoadBlockMap(layer, 0)->SetBit(y * kTiles + 100 + layer * 50, false);
                if (y % 128 < 100)
                    level->GetUserImpassabilityMap(layer, 1)->SetBit(y * kTiles + 300, false);
            }
    }
    V_Terrain grids[MAX_TERRAIN_LEVELS_PER_MAP];
    std::unique_ptr<Level> level;
};

BenchLevel& Shared()
{
    static BenchLevel bench;
    return bench;
}

void ForgetRegionInputs(Level& level)
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        for (uint32_t category = 0; category < level.m_TerrainObjects[layer].m_NumPathDatas; ++category)
            level.GetPathingData(layer, category)->m_RegionInputs = {};
}

// Every build from scratch: the level's regions would otherwise be known to be those of their inputs.
void BM_BuildRegions(benchmark::State& state)
{
    Level& level = *Shared().level;
    for (auto _ : state)
    {
        ForgetRegionInputs(level);
        benchmark::DoNotOptimize(level.BuildRegions(SampleLevel::SampleWaterDepth, 0));
    }
    uint32_t regions = 0;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        for (uint32_t category = 0; category < 2; ++category)
            regions += level.GetPathingData(layer, category)->m_pRegions->GetNumRegions();
    state.counters["regions"] = regions;
}
BENCHMARK(BM_BuildRegions)->Unit(benchmark::kMillisecond)->Iterations(3);

// A build over the inputs the regions came of: the maps are built, the regions kept.
void BM_BuildRegionsOfUnchangedInputs(benchmark::State& state)
{
    Level& level = *Shared().level;
    level.BuildRegions(SampleLevel::SampleWaterDepth, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(level.BuildRegions(SampleLevel::SampleWaterDepth, 0));
}
BENCHMARK(BM_BuildRegionsOfUnchangedInputs)->Unit(benchmark::kMillisecond);

void BM_BuildAllPassabilityMaps(benchmark::State& state)
{
    Level& level = *Shared().level;
    for (auto _ : state)
        benchmark::DoNotOptimize(level.BuildAllPassabilityMaps(SampleLevel::SampleWaterDepth, false));
}
BENCHMARK(BM_BuildAllPassabilityMaps)->Unit(benchmark::kMillisecond);
} // namespace
