// One raise step of the largest footprint (90 × 90 vertices) whose edge reaches into a lake of 64 × 64 vertices on a
// level of 256 × 256 tiles: the height step with its lake re-fit (the raised shore leaving the lake, the shore left
// behind checked, the lake looked at for a split, the lakes kept for undo), as the terrain tool's handler makes it
// once per input tick.
#include "editor/bench/BrushStepBench.h"
#include "editor/document/BrushFootprintEntry.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/PaintHeightCmd.h"
#include "game/Level.h"

#include "V_Terrain/V_Terrain.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr uint32_t kMapSize = 256;
constexpr uint32_t kFootprintSide = 90;
constexpr uint32_t kLakeSide = 64;
constexpr uint32_t kLakeID = 1;
// The footprint's first columns lie over the lake's last ones.
constexpr uint32_t kOverlap = 4;
constexpr uint32_t kStrokeTicks = 20;

struct LakeBenchEditor : BrushBenchEditor
{
    LakeBenchEditor() : BrushBenchEditor("lake-refit-bench-", kMapSize)
    {
        if (!m_HasLevel)
            return;
        CMedDoc& doc = m_Session.Doc();
        const V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        const uint32_t across = ground.GetNumVertsAcross();
        if (!StampLargestFootprint(doc, across, kFootprintSide))
            return;
        const uint32_t footprintColumn = across / 2 - kFootprintSide / 2;
        const uint32_t lakeColumn = footprintColumn + kOverlap - kLakeSide;
        const uint32_t lakeRow = across / 2 - kLakeSide / 2;
        std::vector<BrushFootprintEntry> square;
        for (uint32_t row = 0; row < kLakeSide; ++row)
            for (uint32_t column = 0; column < kLakeSide; ++column)
            {
                const bool outline = row == 0 || column == 0 || row == kLakeSide - 1 || column == kLakeSide - 1;
                square.push_back({1.0f, (lakeRow + row) * across + lakeColumn + column, lakeColumn + column,
                                  lakeRow + row, outline ? 1u : 0u});
            }
        Editor_Water* pLake = doc.m_WaterManager.CreateLakeWithID(kLakeID);
        if (pLake == nullptr)
            return;
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        pLake->CreateFromBrush(square.data(), &doc, nullptr, static_cast<uint32_t>(square.size()));
        m_View.m_TouchedLakeIDs.AddTail(kLakeID);
        m_IsReady = true;
    }
};

LakeBenchEditor& Editor()
{
    static LakeBenchEditor editor;
    return editor;
}

void RaiseBesideALake(benchmark::State& state)
{
    RunBrushSteps<PaintHeightCmd>(state, Editor().ReadyDocument(), kStrokeTicks,
                                  [](PaintHeightCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, true); });
}
} // namespace

BENCHMARK(RaiseBesideALake)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
