// One brush step of each terrain tool on a level of 512 × 512 tiles, with the largest footprint the view lays out
// (90 × 90 vertices) and a brush of that size: the command made and initialised from the document, executed (undo
// records, snapshots, the lake re-fit, the refresh of bounds, normals and buffers) and handed to the history, as the
// view's handlers do once per input tick. Ticks join strokes of 20, so the history drops whole strokes as it fills.
// The editor's input tick is 1 ms: a step must leave room for drawing.
#include "editor/bench/BrushStepBench.h"
#include "editor/terrain/FlattenCmd.h"
#include "editor/terrain/PaintHeightCmd.h"
#include "editor/terrain/PaintSlopeCmd.h"
#include "editor/terrain/PaintTexturesCmd.h"
#include "editor/terrain/PaintVertColorCmd.h"
#include "editor/terrain/RoughenTerrainCmd.h"
#include "editor/terrain/SmoothTerrainCmd.h"
#include "editor/terrain/SmoothVertexColorCmd.h"
#include "editor/terrain/TerrainGrassCmd.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr uint32_t kMapSize = 512;
constexpr uint32_t kFootprintSide = 90;
constexpr uint32_t kStrokeTicks = 20;

// The editor as it stands once its view runs and a new level of the bench's size is open, with the footprint of
// the largest brush in the middle of the map. Built once, taken down as the process ends.
struct BenchEditor : BrushBenchEditor
{
    BenchEditor() : BrushBenchEditor("terrain-bench-", kMapSize)
    {
        if (!m_HasLevel)
            return;
        CMedDoc& doc = m_Session.Doc();
        // The editor's camera over the brush: the bounds a step changes bring the terrain's visibility up to date.
        V_Vector toBrush(0.0f, 90.0f, -80.0f);
        toBrush.Normalize();
        V_Rasterizer::SetViewDirection(V_Vector(256.0f, 166.0f, 80.0f), toBrush, V_Vector(0.0f, 0.0f, 1.0f));
        doc.m_CurrentTexture = 1;
        doc.m_PaintColor = 0x00306090;
        // The 90 × 90 vertices round the map's middle, weighted by the brush.
        m_IsReady = StampLargestFootprint(doc, doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetNumVertsAcross(),
                                          kFootprintSide);
    }
};

BenchEditor& Editor()
{
    static BenchEditor editor;
    return editor;
}

// One step per iteration, made as the tool's handler makes it.
template <typename Command, typename Setup> void RunSteps(benchmark::State& state, Setup setup)
{
    RunBrushSteps<Command>(state, Editor().ReadyDocument(), kStrokeTicks, setup);
}

void PaintHeight(benchmark::State& state)
{
    RunSteps<PaintHeightCmd>(state, [](PaintHeightCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, true); });
}

void SmoothTerrain(benchmark::State& state)
{
    RunSteps<SmoothTerrainCmd>(state, [](SmoothTerrainCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, 20); });
}

void Flatten(benchmark::State& state)
{
    RunSteps<FlattenCmd>(state,
                         [](FlattenCmd& cmd, CMedDoc& doc)
                         {
                             cmd.Init(&doc);
                             cmd.SetTargetHeight(4.0f);
                         });
}

void RoughenTerrain(benchmark::State& state)
{
    RunSteps<RoughenTerrainCmd>(state, [](RoughenTerrainCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, 0.5f); });
}

void PaintSlope(benchmark::State& state)
{
    RunSteps<PaintSlopeCmd>(state,
                            [](PaintSlopeCmd& cmd, CMedDoc& doc)
                            {
                                cmd.Init(&doc);
                                cmd.SetStartPoint(V_Vector(200.0f, 200.0f, 0.0f));
                            });
}

void PaintVertColor(benchmark::State& state)
{
    RunSteps<PaintVertColorCmd>(state, [](PaintVertColorCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, false, false); });
}

void SmoothVertexColor(benchmark::State& state)
{
    RunSteps<SmoothVertexColorCmd>(state, [](SmoothVertexColorCmd& cmd, CMedDoc& doc) { cmd.Init(&doc, 20); });
}

void PaintTextures(benchmark::State& state)
{
    // Two slots in turn, so that every step changes the cells it lays again.
    RunSteps<PaintTexturesCmd>(state,
                               [](PaintTexturesCmd& cmd, CMedDoc& doc)
                               {
                                   doc.m_CurrentTexture = doc.m_CurrentTexture == 1 ? 2 : 1;
                                   cmd.Init(&doc);
                               });
}

void PaintGrass(benchmark::State& state)
{
    RunSteps<PaintGrassCmd>(state, [](PaintGrassCmd& cmd, CMedDoc& doc) { cmd.Init(&doc); });
}

void MowGrass(benchmark::State& state)
{
    RunSteps<MowGrassCmd>(state, [](MowGrassCmd& cmd, CMedDoc& doc) { cmd.Init(&doc); });
}

// Medians over repetitions, as the machine's other work comes and goes.
#define TERRAIN_STEP_BENCHMARK(name)                                                                                   \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)
TERRAIN_STEP_BENCHMARK(PaintHeight);
TERRAIN_STEP_BENCHMARK(SmoothTerrain);
TERRAIN_STEP_BENCHMARK(Flatten);
TERRAIN_STEP_BENCHMARK(RoughenTerrain);
TERRAIN_STEP_BENCHMARK(PaintSlope);
TERRAIN_STEP_BENCHMARK(PaintVertColor);
TERRAIN_STEP_BENCHMARK(SmoothVertexColor);
TERRAIN_STEP_BENCHMARK(PaintTextures);
TERRAIN_STEP_BENCHMARK(PaintGrass);
TERRAIN_STEP_BENCHMARK(MowGrass);
} // namespace
