// The editor's own frame: the 3D view drawing the document's 256 × 256 sample level at 1024 × 768 without a display,
// through everything the view's frame does (visible lists, sky, ground, grass, overlays, effects) and the present.
// The program runs itself once per thread count of the software GL rasterizer (8 and 2) and reports frames per
// second; --benchmark_repetitions=5 gives medians. VORNE_TEST_PNG_DIR names a folder for a picture of the frame.

#include "BenchThreadCounts.h"
#include "SampleDataGenerator.h"
#include "SampleLevelFiles.h"
#include "TestPng.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "mfc/Mfc.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9WindowSurface.h"
#include "win32/Win32Heap.h"
#include "win32/Win32Path.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

namespace
{
constexpr UINT kWidth = 1024;
constexpr UINT kHeight = 768;
constexpr uint32_t kLevelSide = 256;
const HWND kBenchViewWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5b0e));

// The editor as it runs with the sample level open: the document in its frame's 3D view, the engine started by the
// view, the level opened from the sample data and the game camera over its centre.
class EditorFrame
{
public:
    EditorFrame()
        : m_Folder(std::filesystem::temp_directory_path() / ("vorne-editor-frame-" + std::to_string(getpid())))
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::filesystem::create_directories(m_Folder);
        const std::u16string root = Win32FromNativePath(m_Folder.string());
        if (!SampleDataGenerator::Write(root) || !SampleLevelFiles::Write(root, kLevelSide))
            return;
        m_Window = std::make_unique<D3D9TestWindow>(kWidth, kHeight);
        D3D9RegisterWindowSurface(kBenchViewWindow, m_Window.get());
        V_File::SetCurrentFolder(root.c_str());
        m_pDoc = std::make_unique<CMedDoc>();
        m_pDoc->m_bAutoDelete = FALSE;
        m_pDoc->AddView(&m_View);
        m_Frame.SetActiveView(&m_View, FALSE);
        m_App.m_pMainWnd = &m_Frame;
        m_View.StartEngine(*m_pDoc, kBenchViewWindow);
        m_Ready = m_pDoc->OnOpenDocument(SampleLevelFiles::LevelPath(root).c_str()) && m_pDoc->m_IsLevelLoaded;
        m_View.ApplyGameCameraSettings(m_pDoc.get(), false);
    }

    ~EditorFrame()
    {
        m_View.StopEngine();
        m_Frame.SetActiveView(nullptr, FALSE);
        m_App.m_pMainWnd = nullptr;
        if (m_pDoc)
            m_pDoc->RemoveView(&m_View);
        m_pDoc.reset();
        D3D9RegisterWindowSurface(kBenchViewWindow, nullptr);
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }

    bool IsReady() const { return m_Ready; }

    void Draw()
    {
        m_View.m_bRedraw = true;
        m_View.RenderFrame(*m_pDoc);
    }

    void SavePicture()
    {
        // What the view presented, read back from its window.
        std::vector<DWORD> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                pixels[static_cast<size_t>(y) * kWidth + x] = m_Window->ReadPixel(x, y) | 0xFF000000u;
        VorneTest::SaveFramePng("editor-frame-bench", kWidth, kHeight, reinterpret_cast<const uint8_t*>(pixels.data()),
                                kWidth * 4);
    }

private:
    std::filesystem::path m_Folder;
    CWinApp m_App{u"ZYNEditor"};
    CFrameWnd m_Frame;
    CRasterView m_View;
    std::unique_ptr<D3D9TestWindow> m_Window;
    std::unique_ptr<CMedDoc> m_pDoc;
    bool m_Ready = false;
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
