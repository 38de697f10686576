// One tick of a raise stroke through the 3D view's whole input path, with the largest brush (90 × 90 cells) on a
// level of 512 × 512 tiles: the polled sample made into the tick's record, the ground picked under the cursor, the
// footprint laid out, the step's command made, executed (undo records, the lake re-fit, the refresh of bounds,
// normals and buffers) and joined to its stroke in the history. The editor polls every 1 ms: a tick must leave room
// for drawing.
#include "editor/bench/EditorBenchSession.h"
#include "editor/shell/RasterView.h"

#include "V_Rasterizer/V_Rasterizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
constexpr uint32_t kStrokeMapSize = 512;
constexpr uint32_t kStrokeBrushSide = 90;
constexpr uint32_t kStrokeTicks = 20;

// The editor with its view over the middle of a new level, in the terrain mode with the raise tool and the largest
// brush. Built once, taken down as the process ends.
struct StrokeBenchEditor
{
    EditorBenchSession m_Session{"stroke-bench-"};
    EditorBenchNewLevel m_NewLevel{kStrokeMapSize};
    CRasterView m_View;
    bool m_IsReady = false;

    StrokeBenchEditor()
    {
        if (!m_Session.MakeNewLevel(m_NewLevel))
            return;
        CMedDoc& doc = m_Session.Doc();
        doc.m_pRasterView = &m_View;
        m_View.m_pDocument = &doc;
        doc.m_EditMode = EDITMODE_TERRAIN;
        doc.m_TerrainTool = TERRAINTOOL_RAISE;
        doc.m_BrushFootprintMode = 0;
        doc.m_CurrentBrush.m_Width = doc.m_CurrentBrush.m_Height = kStrokeBrushSide;
        doc.m_CurrentBrush.m_Rate = 0.5f;
        doc.m_CurrentBrush.BuildWeights();
        const float middle = static_cast<float>(kStrokeMapSize) / 2.0f;
        m_View.m_ViewCamera.SetLookAt(V_Vector(middle, middle - 90.0f, 80.0f), V_Vector(middle, middle, 0.0f),
                                      V_Vector(0.0f, 0.0f, 1.0f));
        m_View.SetViewMatrixFromCamera();
        m_View.OnCameraMoved(&doc);
        m_IsReady = m_View.GetViewSize().cx > 0;
    }

    ~StrokeBenchEditor()
    {
        if (m_Session.IsReady())
            m_Session.Doc().m_pRasterView = nullptr;
        m_View.m_pDocument = nullptr;
    }
};

StrokeBenchEditor& StrokeEditor()
{
    static StrokeBenchEditor editor;
    return editor;
}

void RaiseStrokeTick(benchmark::State& state)
{
    StrokeBenchEditor& editor = StrokeEditor();
    if (!editor.m_IsReady)
    {
        state.SkipWithError("the editor did not start");
        return;
    }
    CMedDoc& doc = editor.m_Session.Doc();
    CRasterView& view = editor.m_View;
    doc.ResetHistory(false);
    const CSize size = view.GetViewSize();
    RV_InputSample sample;
    sample.m_LeftButton = true;
    sample.m_ViewTakesInput = true;
    sample.m_ClientRight = size.cx;
    sample.m_ClientBottom = size.cy;
    sample.m_CursorY = size.cy / 2;
    uint32_t tick = 0;
    uint64_t footprint = 0;
    for (auto _ : state)
    {
        // The cursor creeps one pixel a tick; strokes raise and lower by turns, so the ground stays in its limits.
        sample.m_CursorX = size.cx / 2 + static_cast<int32_t>(tick % kStrokeTicks);
        sample.m_Ctrl = (tick / kStrokeTicks) % 2 != 0;
        view.PollInput(sample);
        footprint += doc.m_NumBrushFootprint;
        if (++tick % kStrokeTicks == 0)
        {
            // A new stroke starts from an empty history: its press is the next tick.
            state.PauseTiming();
            doc.ResetHistory(false);
            view.m_LeftButtonWasDown = false;
            state.ResumeTiming();
        }
    }
    doc.ResetHistory(false);
    state.counters["vertices"] = tick != 0 ? static_cast<double>(footprint) / tick : 0.0;
}

// Medians over repetitions, as the machine's other work comes and goes.
BENCHMARK(RaiseStrokeTick)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
} // namespace
