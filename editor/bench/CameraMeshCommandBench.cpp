// One tick of each camera mesh tool on a level of 512 × 512 tiles (a mesh of 257 × 257 vertices), with the largest
// footprint the view lays out (90 × 90 mesh vertices) and a brush of that size: the command made and initialised
// from the document, executed (the heights kept for undo, the changed area marked for the next drawing of the mesh)
// and handed to the history, as the Cameras mode's handlers do once per input tick. Ticks join strokes of 20, so the
// history drops whole strokes as it fills. The editor's input tick is 1 ms; a tick must stay within a quarter of it.
#include "editor/bench/BrushStepBench.h"
#include "editor/cameras/FlattenCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshSlopeCommand.h"
#include "editor/cameras/SmoothCameraMeshHeightCommand.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr uint32_t kMapSize = 512;
constexpr uint32_t kFootprintSide = 90;
constexpr uint32_t kStrokeTicks = 20;

// The editor once its view runs and a new level of the bench's size is open, its top layer's camera mesh made,
// with the footprint of the largest brush in the middle of the mesh. Built once, taken down as the process ends.
struct BenchEditor : BrushBenchEditor
{
    BenchEditor() : BrushBenchEditor("camera-mesh-bench-", kMapSize)
    {
        if (!m_HasLevel)
            return;
        CMedDoc& doc = m_Session.Doc();
        doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
        doc.InitCameraMesh(V_TERRAIN_LAYER_TOP);
        doc.BuildCameraMesh(V_TERRAIN_LAYER_TOP);
        doc.m_CurrentBrush.m_Rate = 0.5f;
        m_IsReady = doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP] != nullptr &&
                    StampLargestFootprint(doc, doc.m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP], kFootprintSide);
    }
};

BenchEditor& Editor()
{
    static BenchEditor editor;
    return editor;
}

// One tick per iteration, made as the tool's handler makes it.
template <typename Command, typename Setup> void RunTicks(benchmark::State& state, Setup setup)
{
    RunBrushSteps<Command>(state, Editor().ReadyDocument(), kStrokeTicks, setup);
}

void RaiseCameraMesh(benchmark::State& state)
{
    RunTicks<PaintCameraMeshHeightCommand>(state,
                                           [](PaintCameraMeshHeightCommand& cmd, CMedDoc& doc) { cmd.Init(&doc, true); });
}

void SmoothCameraMesh(benchmark::State& state)
{
    RunTicks<SmoothCameraMeshHeightCommand>(state,
                                            [](SmoothCameraMeshHeightCommand& cmd, CMedDoc& doc) { cmd.Init(&doc, 50); });
}

void FlattenCameraMesh(benchmark::State& state)
{
    RunTicks<FlattenCameraMeshHeightCommand>(state,
                                             [](FlattenCameraMeshHeightCommand& cmd, CMedDoc& doc)
                                             {
                                                 cmd.Init(&doc);
                                                 cmd.m_FlattenHeight = 4.0f;
                                             });
}

void SlopeCameraMesh(benchmark::State& state)
{
    RunTicks<PaintCameraMeshSlopeCommand>(state,
                                          [](PaintCameraMeshSlopeCommand& cmd, CMedDoc& doc)
                                          {
                                              cmd.Init(&doc);
                                              cmd.m_SlopeOrigin = V_Vector(256.0f, 256.0f, 3.0f);
                                          });
}

// Medians over repetitions, as the machine's other work comes and goes.
#define CAMERA_MESH_TICK_BENCHMARK(name)                                                                               \
    BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)
CAMERA_MESH_TICK_BENCHMARK(RaiseCameraMesh);
CAMERA_MESH_TICK_BENCHMARK(SmoothCameraMesh);
CAMERA_MESH_TICK_BENCHMARK(FlattenCameraMesh);
CAMERA_MESH_TICK_BENCHMARK(SlopeCameraMesh);
} // namespace
