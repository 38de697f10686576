#pragma once
// The 3D view over the document as the editor runs it, without a display: a main frame and the view that shows the
// document, and the engine started by the view's own start-up on a test window of the GL layer, into which the
// view's frames are presented.

#include "MedDocTestFixture.h"

#include "editor/shell/RasterView.h"
#include "mfc/app/CFrameWnd.h"

#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9WindowSurface.h"

#include <memory>

namespace MedTest
{
class RasterViewFixture : public DocumentFixture
{
protected:
    static constexpr UINT kViewWidth = 320;
    static constexpr UINT kViewHeight = 240;

    void SetUp() override
    {
        DocumentFixture::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        m_Window = std::make_unique<D3D9TestWindow>(kViewWidth, kViewHeight);
        D3D9RegisterWindowSurface(ViewWindow(), m_Window.get());
    }

    void TearDown() override
    {
        m_View.StopEngine();
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        if (m_Doc)
            m_Doc->RemoveView(&m_View);
        m_Doc.reset();
        D3D9RegisterWindowSurface(ViewWindow(), nullptr);
        m_Window.reset();
        DocumentFixture::TearDown();
    }

    static HWND ViewWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5170)); }

    // The document in its frame's view; as the view's first update does it: the engine, then the game camera.
    void StartEngine()
    {
        Doc().AddView(&m_View);
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        m_View.StartEngine(Doc(), ViewWindow());
        m_View.ApplyGameCameraSettings(&Doc(), false);
    }

    // The view's window at another size, before the engine starts.
    void UseViewSize(UINT width, UINT height)
    {
        D3D9RegisterWindowSurface(ViewWindow(), nullptr);
        m_Window = std::make_unique<D3D9TestWindow>(width, height);
        D3D9RegisterWindowSurface(ViewWindow(), m_Window.get());
    }

    // A pixel of the frame the view presented last, as 0xAARRGGBB.
    DWORD PresentedPixel(UINT x, UINT y) { return m_Window->ReadPixel(x, y) | 0xFF000000u; }

    std::unique_ptr<D3D9TestWindow> m_Window;
    CFrameWnd m_Frame;
    CRasterView m_View;
};
} // namespace MedTest
