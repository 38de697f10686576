// One tick of each camera mesh tool on a level of 512 × 512 tiles (a mesh of 257 × 257 vertices), with the largest
// footprint the view lays out (90 × 90 mesh vertices) and a brush of that size: the command made and initialised
// from the document, executed (the heights kept for undo, the mesh's planes and normals made again) and handed to
// the history, as the Cameras mode's handlers do once per input tick. Ticks join strokes of 20, so the history drops
// whole strokes as it fills. The editor's input tick is 1 ms; a tick must stay within a quarter of it.
#include "editor/bench/BrushStepBench.h"
#include "editor/bench/EditorBenchSession.h"
#include "editor/cameras/FlattenCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshSlopeCommand.h"
#include "editor/cameras/SmoothCameraMeshHeightCommand.h"
#include "editor/shell/RasterView.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr uint32_t kMapSize = 512;
constexpr uint32_t kFootprintSide = 90;
constexpr uint32_t kStrokeTicks = 20;

// The editor once its view runs and a new level of the bench's size is open, its top layer's camera mesh made,
// with the footprint of the largest brush in the middle of the mesh. Built once, taken down as the process ends.
struct BenchEditor
{
    EditorBenchSession m_Session{"camera-mesh-bench-"};
    EditorBenchNewLevel m_NewLevel{kMapSize};
    CRasterView m_View;
    bool m_IsReady = false;

    BenchEditor()
    {
        if (!m_Session.MakeNewLevel(m_NewLevel))
            return;
        CMedDoc& doc = m_Session.Doc();
        if (doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP) == nullptr)
            return;
        doc.m_pRasterView = &m_View;
        doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
        doc.InitCameraMesh(V_TERRAIN_LAYER_TOP);
        doc.BuildCameraMesh(V_TERRAIN_LAYER_TOP);
        doc.m_CurrentBrush.m_Rate = 0.5f;
        m_IsReady = doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP] != nullptr &&
                    StampLargestFootprint(doc, doc.m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP], kFootprintSide);
    }

    // The view goes before the document.
    ~BenchEditor()
    {
        if (m_Session.IsReady())
            m_Session.Doc().m_pRasterView = nullptr;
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
    BenchEditor& editor = Editor();
    RunBrushSteps<Command>(state, editor.m_IsReady ? &editor.m_Session.Doc() : nullptr, kStrokeTicks, setup);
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
