#pragma once
// The editor as it runs with the sample level open, for the benches of the 3D view: the sample data set and its
// level of side × side tiles in a folder of their own (removed at the end), the document in its frame's 3D view, the
// engine started by the view on a test window without a display, the level opened and the game camera over its
// centre.

#include "SampleDataGenerator.h"
#include "SampleLevelFiles.h"
#include "TestPng.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"
#include "mfc/Mfc.h"

#include "V_Standard/files/V_File.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9WindowSurface.h"
#include "win32/Win32Path.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class EditorViewBench
{
public:
    EditorViewBench(const std::string& folderPrefix, HWND window, UINT width, UINT height, uint32_t levelSide)
        : m_Folder(std::filesystem::temp_directory_path() / (folderPrefix + std::to_string(getpid()))),
          m_ViewWindow(window)
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::filesystem::create_directories(m_Folder);
        const std::u16string root = Win32FromNativePath(m_Folder.string());
        if (!SampleDataGenerator::Write(root) || !SampleLevelFiles::Write(root, levelSide))
            return;
        m_Width = width;
        m_Height = height;
        m_Window = std::make_unique<D3D9TestWindow>(width, height);
        D3D9RegisterWindowSurface(m_ViewWindow, m_Window.get());
        V_File::SetCurrentFolder(root.c_str());
        m_pDoc = std::make_unique<CMedDoc>();
        m_pDoc->m_bAutoDelete = FALSE;
        m_pDoc->AddView(&m_View);
        m_Frame.SetActiveView(&m_View, FALSE);
        m_App.m_pMainWnd = &m_Frame;
        m_View.StartEngine(*m_pDoc, m_ViewWindow);
        m_Ready = m_pDoc->OnOpenDocument(SampleLevelFiles::LevelPath(root).c_str()) && m_pDoc->m_IsLevelLoaded;
        m_View.ApplyGameCameraSettings(m_pDoc.get(), false);
    }

    ~EditorViewBench()
    {
        m_View.StopEngine();
        m_Frame.SetActiveView(nullptr, FALSE);
        m_App.m_pMainWnd = nullptr;
        if (m_pDoc)
            m_pDoc->RemoveView(&m_View);
        m_pDoc.reset();
        D3D9RegisterWindowSurface(m_ViewWindow, nullptr);
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }

    EditorViewBench(const EditorViewBench&) = delete;
    EditorViewBench& operator=(const EditorViewBench&) = delete;

    bool IsReady() const { return m_Ready; }
    CMedDoc& Doc() { return *m_pDoc; }
    CRasterView& View() { return m_View; }
    D3D9TestWindow& Window() { return *m_Window; }

    // What the view last presented, read back from its window: opaque A8R8G8B8 colours, rows from the top.
    std::vector<DWORD> PresentedPixels()
    {
        if (!m_Window)
            return {};
        std::vector<DWORD> pixels(static_cast<size_t>(m_Width) * m_Height);
        for (UINT y = 0; y < m_Height; ++y)
            for (UINT x = 0; x < m_Width; ++x)
                pixels[static_cast<size_t>(y) * m_Width + x] = m_Window->ReadPixel(x, y) | 0xFF000000u;
        return pixels;
    }

    // The same, as name.png in VORNE_TEST_PNG_DIR (when set).
    void SavePresentedPicture(const char* name)
    {
        const std::vector<DWORD> pixels = PresentedPixels();
        if (!pixels.empty())
            VorneTest::SaveFramePng(name, m_Width, m_Height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                    m_Width * 4);
    }

private:
    std::filesystem::path m_Folder;
    HWND m_ViewWindow;
    CWinApp m_App{u"ZYNEditor"};
    CFrameWnd m_Frame;
    CRasterView m_View;
    std::unique_ptr<D3D9TestWindow> m_Window;
    UINT m_Width = 0;
    UINT m_Height = 0;
    std::unique_ptr<CMedDoc> m_pDoc;
    bool m_Ready = false;
};
