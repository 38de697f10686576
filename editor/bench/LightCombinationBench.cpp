// Grouping the light combinations of one drawing pass into batches for a device of eight lights: 500 distinct
// combinations of one to four lights out of 64, as a crowded view of lit objects gives them. The drawer does this
// once per kind of lit object each frame, so it must stay well under a millisecond.
#include "editor/lights/Editor_LitObjectDrawer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace
{
constexpr uint32_t kCombinations = 500;
constexpr uint32_t kDeviceLights = 8;
constexpr uint32_t kLightIDs = 64;

// Distinct sorted sets from a fixed sequence, so every run groups the same combinations.
void AddCombinations(Editor_LitObjectDrawer& drawer)
{
    uint32_t seed = 12345;
    const auto next = [&seed]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    while (drawer.GetNumCombinations() < kCombinations)
    {
        std::set<uint16_t> lights;
        const uint32_t count = 1 + next() % 4;
        while (lights.size() < count)
            lights.insert(static_cast<uint16_t>(next() % kLightIDs));
        Editor_LightCombinationData data;
        for (uint16_t light : lights)
            data.m_LightIDs[data.m_NumberOfLights++] = light;
        drawer.AddLightCombination(data);
    }
}

void BM_BuildBatches(benchmark::State& state)
{
    Editor_LitObjectDrawer drawer;
    // The device's limit, as the drawer's start-up reads it from a device of eight lights.
    drawer.m_MaxLights = 256;
    drawer.m_MaxLightsPerLeafNode = kDeviceLights;
    V_LitLeafNodeDrawer switches;
    Editor_LitObjectBatchManager batches;
    batches.Init(&switches);
    AddCombinations(drawer);
    for (auto _ : state)
    {
        drawer.BuildBatches(&batches);
        benchmark::DoNotOptimize(batches.GetNumBatches());
    }
    state.counters["batches"] = static_cast<double>(batches.GetNumBatches());
    batches.Shutdown();
}
BENCHMARK(BM_BuildBatches)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
