// The editor's own frame: the 3D view drawing the document's 256 × 256 sample level at 1024 × 768 without a display,
// through everything the view's frame does (visible lists, sky, ground, grass, overlays, effects) and the present,
// each frame finished by GL; and, as the yardstick, the same frame drawn again through plain GL calls: every draw
// of one recorded frame with the vertices, program, textures and samplers of every unit, lights, transforms and
// states GL held for it, then the copy a window's frame takes. Before timing, the two pictures must agree: a
// yardstick that draws less than the frame is no yardstick. The program runs itself once per thread count of the
// software GL rasterizer (8 and 2) and reports the yardstick's frame time over the editor's, from the medians of five
// repetitions. VORNE_TEST_PNG_DIR names a folder for a picture of the frame and of the yardstick's.

#include "BenchRatioReporter.h"
#include "BenchThreadCounts.h"
#include "EditorViewBench.h"
#include "TestPng.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "d3d9/reference/GLReferenceScene.h"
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
constexpr uint32_t kWarmUpFrames = 3;
constexpr uint32_t kClearColour = 0xFF808080u;
// How far a channel may stray, and on how many pixels, for the yardstick to count as drawing the frame's picture.
constexpr int kChannelTolerance = 4;
constexpr double kMostDifferingShare = 0.001;
const HWND kBenchViewWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5b0e));

// The editor with the sample level open, drawing whole frames.
class EditorFrame : public EditorViewBench
{
public:
    EditorFrame() : EditorViewBench("vorne-editor-frame-", kBenchViewWindow, kWidth, kHeight, kLevelSide) {}

    // A frame as the view draws it, finished by GL, so that no frame's work runs on into the next.
    void Draw()
    {
        View().m_bRedraw = true;
        View().RenderFrame(Doc());
        GLReferenceFinishDevice(V_Rasterizer::GetDirect3DDevice());
    }

    // The first frames compile the GL rasterizer's shaders and fill caches; the next one is recorded draw by draw
    // into the yardstick.
    bool BuildReference()
    {
        for (uint32_t frame = 0; frame < kWarmUpFrames; ++frame)
            Draw();
        if (!m_Reference.Create(kWidth, kHeight))
            return false;
        m_Reference.SetCopiesFrame(true);
        IDirect3DDevice9* pDevice = V_Rasterizer::GetDirect3DDevice();
        std::vector<D3D9DrawRecord> records;
        D3D9SetDrawRecorder(pDevice, [&records](const D3D9DrawRecord& record) { records.push_back(record); });
        Draw();
        D3D9SetDrawRecorder(pDevice, nullptr);
        for (const D3D9DrawRecord& record : records)
            if (!m_Reference.AddRecordedDraw(record))
            {
                std::fprintf(stderr, "the reference could not take a recorded draw\n");
                return false;
            }
        return m_Reference.GetNumRecordedDraws() > 0 && m_Reference.DrawFrame(kClearColour);
    }

    GLReferenceScene& Reference() { return m_Reference; }

    // The first frame, as the editor shows it once the level is open: a picture that compares between builds.
    void SaveFramePicture() { SavePresentedPicture("editor-frame-bench"); }

    // The share of pixels where the yardstick's picture and the recorded frame's differ by more than a few steps in
    // a channel; both pictures are saved.
    double CompareWithReference()
    {
        const std::vector<DWORD> frame = PresentedPixels();
        const std::vector<uint32_t> reference = m_Reference.ReadPixels();
        if (frame.empty() || frame.size() != reference.size())
            return 1.0;
        VorneTest::SaveFramePng("editor-frame-recorded", kWidth, kHeight, reinterpret_cast<const uint8_t*>(frame.data()),
                                kWidth * 4);
        VorneTest::SaveFramePng("editor-frame-reference", kWidth, kHeight,
                                reinterpret_cast<const uint8_t*>(reference.data()), kWidth * 4);
        size_t differing = 0;
        for (size_t i = 0; i < frame.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>(frame[i] >> shift & 0xFF) -
                             static_cast<int>(reference[i] >> shift & 0xFF)) > kChannelTolerance)
                {
                    ++differing;
                    break;
                }
        return static_cast<double>(differing) / static_cast<double>(frame.size());
    }

private:
    GLReferenceScene m_Reference;
};

EditorFrame*& Frame()
{
    static EditorFrame* s_pFrame = nullptr;
    return s_pFrame;
}

bool Ready(benchmark::State& state)
{
    if (Frame() == nullptr)
        state.SkipWithError("the sample level did not open, or the reference was not made or draws another picture");
    return Frame() != nullptr;
}

void BM_EditorFrame(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state)
        Frame()->Draw();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ReferenceFrame(benchmark::State& state)
{
    if (!Ready(state))
        return;
    for (auto _ : state)
        if (!Frame()->Reference().DrawFrame(kClearColour))
            state.SkipWithError("the reference frame was not drawn");
    state.counters["draws"] = Frame()->Reference().GetNumRecordedDraws();
}
BENCHMARK(BM_ReferenceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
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
        if (frame.IsReady())
        {
            frame.Draw();
            frame.SaveFramePicture();
            if (frame.BuildReference())
            {
                const double differing = frame.CompareWithReference();
                std::printf("reference and frame pictures differ on %.4f%% of pixels\n", differing * 100.0);
                if (differing <= kMostDifferingShare)
                    Frame() = &frame;
                else
                    std::fprintf(stderr, "the reference does not draw the frame's picture\n");
            }
        }
        std::printf("LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
        VorneBench::RatioReporter reporter("BM_EditorFrame", "BM_ReferenceFrame");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        Frame() = nullptr;
    }
    benchmark::Shutdown();
    V_Standard::Shutdown();
    return 0;
}
