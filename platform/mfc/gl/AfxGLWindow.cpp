// Windows whose class has CS_OWNDC carry a GL surface: a wx GL canvas registered with the Direct3D layer under
// the window's handle, so a device made for the window draws into it and Present shows the frame there.

#include "mfc/controls/AfxControls.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include "d3d9/D3D9WindowSurface.h"

#include <wx/glcanvas.h>

#include <memory>

namespace
{
class AfxGLSurface : public D3D9WindowSurface
{
public:
    explicit AfxGLSurface(wxGLCanvas* canvas) : m_Canvas(canvas) {}

    bool MakeCurrent() override
    {
        if (m_Canvas == nullptr)
            return false;
        // The canvas needs its window on the screen before it takes a context; a device made while the frame is
        // still being built (the editor's 3D view starts the engine before the framework shows its frame) shows
        // the frame first.
        if (!m_Canvas->IsShownOnScreen())
        {
            wxWindow* top = wxGetTopLevelParent(m_Canvas);
            if (top != nullptr && !top->IsShown())
                ::ShowWindow(AfxHandleOf(top), SW_SHOW);
            m_Canvas->Show();
        }
        if (m_Context == nullptr)
        {
            m_Context = std::make_unique<wxGLContext>(m_Canvas);
            if (!m_Context->IsOK())
            {
                m_Context.reset();
                return false;
            }
        }
        return m_Canvas->SetCurrent(*m_Context);
    }

    bool SwapBuffers() override { return m_Canvas != nullptr && m_Canvas->SwapBuffers(); }

    bool GetClientSize(UINT& width, UINT& height) override
    {
        if (m_Canvas == nullptr)
            return false;
        const wxSize size = m_Canvas->GetClientSize() * m_Canvas->GetContentScaleFactor();
        width = static_cast<UINT>(std::max(size.x, 1));
        height = static_cast<UINT>(std::max(size.y, 1));
        return true;
    }

    void Forget() { m_Canvas = nullptr; }

private:
    wxGLCanvas* m_Canvas;
    std::unique_ptr<wxGLContext> m_Context;
};

class AfxGLWindow : public AfxPlainWindow
{
public:
    ~AfxGLWindow() override
    {
        if (m_Handle != nullptr)
            D3D9RegisterWindowSurface(m_Handle, nullptr);
    }

    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        if (parent == nullptr)
            return nullptr;
        wxGLAttributes attributes;
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
        if (!wxGLCanvas::IsDisplaySupported(attributes))
        {
            attributes.Reset();
            attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
        }
        m_Canvas = new wxGLCanvas(parent, attributes, wxID_ANY, AfxCreatePosition(cs), AfxCreateSize(cs),
                                  wxWANTS_CHARS | AfxBorderStyle(static_cast<DWORD>(cs.style), cs.dwExStyle));
        m_Canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
        return m_Canvas;
    }

    void Attached(AfxWindowRecord& record) override
    {
        m_Handle = record.handle;
        m_Surface = std::make_shared<AfxGLSurface>(m_Canvas);
        D3D9RegisterWindowSurface(m_Handle, m_Surface.get());
        // The surface may outlive the widget (a device still holds it); it must not reach a deleted canvas.
        wxGLCanvas* canvas = m_Canvas;
        std::shared_ptr<AfxGLSurface> surface = m_Surface;
        m_Canvas->Bind(wxEVT_DESTROY, [canvas, surface](wxWindowDestroyEvent& e) {
            e.Skip();
            if (e.GetWindow() == canvas)
                surface->Forget();
        });
    }

    // The device draws the window; the desktop's drawing must not cover it.
    bool NativePaint() const override { return true; }
    bool DrawsWithGdi() const override { return false; }

private:
    wxGLCanvas* m_Canvas = nullptr;
    HWND m_Handle = nullptr;
    std::shared_ptr<AfxGLSurface> m_Surface;
};
} // namespace

std::unique_ptr<AfxWindowBehaviour> AfxMakeGLWindow(DWORD)
{
    return std::make_unique<AfxGLWindow>();
}
