// One tick of the hyper-terrain raise brush with the largest footprint the view lays out (90 × 90 points of the
// hyper-terrain grid) in the middle of a 512 × 512 level: the command made and initialised from the document, its
// patches found or placed, every point raised and the step handed to the history, as the view's handler does once
// per input tick.
#include "editor/bench/BrushStepBench.h"
#include "editor/terrain/PaintHyperTerrainHeightCmd.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr uint32_t kMapSize = 512;
constexpr uint32_t kFootprintSide = 90;
constexpr uint32_t kStrokeTicks = 20;
// Hyper-terrain grid points per world unit.
constexpr uint32_t kGridPerUnit = 8;

struct BenchEditor : BrushBenchEditor
{
    BenchEditor() : BrushBenchEditor("hyperterrain-bench-", kMapSize)
    {
        if (!m_HasLevel)
            return;
        CMedDoc& doc = m_Session.Doc();
        doc.m_CurrentHyperTerrainType = 0;
        doc.m_CurrentBrush.m_Rate = 0.01f;
        m_IsReady = StampLargestFootprint(doc, kMapSize * kGridPerUnit, kFootprintSide);
    }
};

BenchEditor& Editor()
{
    static BenchEditor editor;
    return editor;
}

void RaiseHyperTerrain(benchmark::State& state)
{
    RunBrushSteps<PaintHyperTerrainHeightCmd>(state, Editor().ReadyDocument(), kStrokeTicks,
                                              [](PaintHyperTerrainHeightCmd& cmd, CMedDoc& doc)
                                              { cmd.Init(&doc, true); });
}

// Medians over repetitions, as the machine's other work comes and goes.
BENCHMARK(RaiseHyperTerrain)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
} // namespace
