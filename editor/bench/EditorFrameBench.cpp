// The editor's own frame: the 3D view drawing the document's 256 × 256 sample level at 1024 × 768 without a display,
// through everything the view's frame does (visible lists, sky, ground, grass, overlays, effects) and the present.
// The program runs itself once per thread count of the software GL rasterizer (8 and 2) and reports frames per
// second; --benchmark_repetitions=5 gives medians. VORNE_TEST_PNG_DIR names a folder for a picture of the frame.

#include "BenchThreadCounts.h"
#include "EditorViewBench.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "win32/Win32Heap.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr UINT kWidth = 1024;
constexpr UINT kHeight = 768;
constexpr uint32_t kLevelSide = 256;
const HWND kBenchViewWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5b0e));

// The editor with the sample level open, drawing whole frames.
class EditorFrame : public EditorViewBench
{
public:
    EditorFrame() : EditorViewBench("vorne-editor-frame-", kBenchViewWindow, kWidth, kHeight, kLevelSide) {}

    void Draw()
    {
        View().m_bRedraw = true;
        View().RenderFrame(Doc());
    }

    void SavePicture() { SavePresentedPicture("editor-frame-bench"); }
};

EditorFrame*& Frame()
{
    static EditorFrame* s_pFrame = nullptr;
    return s_pFrame;
}

void BM_EditorFrame(benchmark::State& state)
{
    EditorFrame* pFrame = Frame();
    if (pFrame == nullptr || !pFrame->IsReady())
    {
        state.SkipWithError("the sample level did not open");
        return;
    }
    for (auto _ : state)
        pFrame->Draw();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(1.0);
} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (!VorneBench::IsThreadCountRun(argc, argv, exitCode))
        return exitCode;
    Win32KeepLargeFreedBlocks();
    V_Standard::Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        EditorFrame frame;
        Frame() = &frame;
        if (frame.IsReady())
        {
            frame.Draw();
            frame.SavePicture();
        }
        std::printf("LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
        benchmark::RunSpecifiedBenchmarks();
        Frame() = nullptr;
    }
    benchmark::Shutdown();
    V_Standard::Shutdown();
    return 0;
}
