// Windows whose class has CS_OWNDC carry a GL surface: a wx GL canvas registered with the Direct3D layer under
// the window's handle, so a device made for the window draws into it and Present shows the frame there. Any other
// window gets a canvas laid over its client area when a swap chain is first made for it, as Direct3D presents into
// any window (a dialog's static control is the usual place for a second picture).

#include "mfc/controls/AfxControls.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include "d3d9/D3D9WindowSurface.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/glcanvas.h>
#include <wx/module.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <GL/glx.h>
#include <dlfcn.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An X server without GLX offers OpenGL to no window: the toolkit's canvas would be made without a widget.
bool DisplayHasGL()
{
    static const bool hasGL = []
    {
        int errorBase = 0;
        int eventBase = 0;
        Display* display = wxGetX11Display();
        return display != nullptr && glXQueryExtension(display, &errorBase, &eventBase);
    }();
    return hasGL;
}

std::string XDisplayName()
{
    Display* display = wxGetX11Display();
    return display != nullptr ? std::string("X display ") + DisplayString(display) : "no X display";
}

// Null when the display has no OpenGL for windows.
wxGLCanvas* MakeCanvas(wxWindow* parent, const wxPoint& position, const wxSize& size, long style)
{
    if (!DisplayHasGL())
        return nullptr;
    wxGLAttributes attributes;
    attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(24).Stencil(8).EndList();
    if (!wxGLCanvas::IsDisplaySupported(attributes))
    {
        attributes.Reset();
        attributes.PlatformDefaults().RGBA().DoubleBuffer().Depth(16).EndList();
    }
    auto* canvas = new wxGLCanvas(parent, attributes, wxID_ANY, position, size, style);
    canvas->SetBackgroundStyle(wxBG_STYLE_PAINT);
    return canvas;
}

// Every canvas's context shares its objects with the others: a swap chain's back buffer, drawn by the device in its
// own window's context, is read in the context of the window it is shown in.
// A context outlives its canvas and serves the next canvas made: making one costs the driver about a second under
// the sanitizers, and the editor's tests start the frame hundreds of times in one process. Each serves one canvas at
// a time. A device started on it resets the states it tracks; GL state it never sets stays as the last device left it.
class GLContextPool
{
public:
    // The idle ones go when the window system shuts down, or at exit.
    ~GLContextPool() { Clear(); }

    std::shared_ptr<wxGLContext> Take(wxGLCanvas* canvas)
    {
        std::unique_ptr<wxGLContext> context;
        if (!m_Idle.empty())
        {
            context = std::move(m_Idle.back());
            m_Idle.pop_back();
        }
        else
        {
            context = std::make_unique<wxGLContext>(canvas, m_pShareWith);
            if (!context->IsOK())
                return nullptr;
            if (m_pShareWith == nullptr)
                m_pShareWith = context.get();
        }
        return std::shared_ptr<wxGLContext>(context.release(), [this](wxGLContext* given) { Give(given); });
    }

    bool MakeCurrent(const wxGLContext& context, const wxGLCanvas& canvas)
    {
        if (!canvas.SetCurrent(context))
            return false;
        m_pCurrent = &context;
        return true;
    }

    void Clear()
    {
        for (const std::unique_ptr<wxGLContext>& context : m_Idle)
            if (context.get() == m_pShareWith)
                m_pShareWith = nullptr;
        m_Idle.clear();
    }

private:
    // An idle context is current nowhere, as a destroyed one: a device made afterwards without a window makes its
    // own context current, which the dispatch library refuses while a window system's context is.
    void Give(wxGLContext* context)
    {
        if (context == m_pCurrent)
        {
            if (Display* display = glXGetCurrentDisplay(); display != nullptr)
                glXMakeCurrent(display, None, nullptr);
            m_pCurrent = nullptr;
        }
        m_Idle.emplace_back(context);
    }

    std::vector<std::unique_ptr<wxGLContext>> m_Idle;
    wxGLContext* m_pShareWith = nullptr;
    const wxGLContext* m_pCurrent = nullptr;
};

GLContextPool& Contexts()
{
    static GLContextPool pool;
    return pool;
}

class GLContextPoolModule : public wxModule
{
public:
    bool OnInit() override { return true; }
    void OnExit() override { Contexts().Clear(); }

private:
    wxDECLARE_DYNAMIC_CLASS(GLContextPoolModule);
};
wxIMPLEMENT_DYNAMIC_CLASS(GLContextPoolModule, wxModule);

bool IsMapped(const wxGLCanvas& canvas)
{
    using WidgetMapped = int (*)(void*);
    static const auto widgetMapped = reinterpret_cast<WidgetMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    void* widget = canvas.GetHandle();
    return canvas.GetXWindow() != 0 && (widgetMapped == nullptr || (widget != nullptr && widgetMapped(widget) != 0));
}

// Windows shows a window before ShowWindow returns. A window manager maps a new top-level window when it has
// answered for it (the toolkit waits for the frame's extents first), so a canvas shown a moment ago may have no
// window of its own yet: the window system's events are taken until it has one, as a modal loop takes them.
bool WaitUntilMapped(wxGLCanvas& canvas)
{
    if (IsMapped(canvas))
        return true;
    for (const wxWindow* window = &canvas; window != nullptr; window = window->GetParent())
        if (!window->IsShown())
            return false;
    if (wxTheApp == nullptr)
        return false;
    constexpr long kMapTimeoutMs = 5000;
    const wxLongLong start = wxGetLocalTimeMillis();
    wxWeakRef<wxGLCanvas> alive(&canvas);
    while (alive && !IsMapped(canvas) && wxGetLocalTimeMillis() - start < kMapTimeoutMs)
    {
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop != nullptr)
            loop->DispatchTimeout(10);
        else
            wxTheApp->Yield(true);
        wxMilliSleep(1);
    }
    return alive && IsMapped(canvas);
}

class AfxGLSurface : public D3D9WindowSurface
{
public:
    explicit AfxGLSurface(wxGLCanvas* canvas) : m_Canvas(canvas)
    {
        if (canvas == nullptr)
            m_Failure = "the display has no GLX: it offers OpenGL to no window";
    }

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
        // Once the canvas has its window, a context is made current on it even while it is unmapped (minimised).
        if (m_Canvas->GetXWindow() == 0 && !WaitUntilMapped(*m_Canvas))
            return Fail("the 3D view's window was not shown on the display in time");
        if (m_Context == nullptr)
            m_Context = Contexts().Take(m_Canvas);
        if (m_Context == nullptr)
            return Fail("no OpenGL context for the window's visual");
        if (!Contexts().MakeCurrent(*m_Context, *m_Canvas))
            return Fail("the window's OpenGL context could not be made current");
        return true;
    }

    std::string DescribeFailure() override { return m_Failure; }
    std::string DisplayName() override { return XDisplayName(); }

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

    bool IsShown() override { return m_Canvas != nullptr && m_Canvas->IsShownOnScreen(); }

    void Forget()
    {
        m_Canvas = nullptr;
        m_Failure = "the window is gone";
    }

private:
    bool Fail(const char* why)
    {
        m_Failure = why;
        return false;
    }

    wxGLCanvas* m_Canvas;
    std::shared_ptr<wxGLContext> m_Context;
    std::string m_Failure;
};

// Registers the canvas's surface under the window until the canvas goes. The surface may outlive the widget (a
// device still holds it); it must not reach a deleted canvas.
std::shared_ptr<AfxGLSurface> RegisterSurface(HWND window, wxGLCanvas* canvas)
{
    auto surface = std::make_shared<AfxGLSurface>(canvas);
    D3D9RegisterWindowSurface(window, surface.get());
    if (canvas == nullptr)
        return surface;
    canvas->Bind(wxEVT_DESTROY,
                 [window, canvas, surface](wxWindowDestroyEvent& e)
                 {
                     e.Skip();
                     if (e.GetWindow() != canvas)
                         return;
                     if (D3D9FindWindowSurface(window) == surface.get())
                         D3D9RegisterWindowSurface(window, nullptr);
                     surface->Forget();
                 });
    return surface;
}

class AfxGLWindow : public AfxPlainWindow
{
public:
    ~AfxGLWindow() override
    {
        if (m_Handle != nullptr && D3D9FindWindowSurface(m_Handle) == m_Surface.get())
            D3D9RegisterWindowSurface(m_Handle, nullptr);
    }

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        if (parent == nullptr)
            return nullptr;
        m_Canvas = MakeCanvas(parent, AfxCreatePosition(cs), AfxCreateSize(cs),
                              wxWANTS_CHARS | AfxBorderStyle(static_cast<DWORD>(cs.style), cs.dwExStyle));
        if (m_Canvas != nullptr)
            return m_Canvas;
        // Without OpenGL the window is a plain one, and the device made for it says why it has no picture.
        wxWindow* plain = AfxPlainWindow::CreateNative(record, parent, cs);
        plain->SetBackgroundStyle(wxBG_STYLE_SYSTEM);
        return plain;
    }

    void Attached(AfxWindowRecord& record) override
    {
        m_Handle = record.handle;
        m_Surface = RegisterSurface(m_Handle, m_Canvas);
    }

    // The device draws the window; the desktop's drawing must not cover it.
    bool NativePaint() const override { return true; }
    bool DrawsWithGdi() const override { return false; }

private:
    wxGLCanvas* m_Canvas = nullptr;
    HWND m_Handle = nullptr;
    std::shared_ptr<AfxGLSurface> m_Surface;
};

// A top-level window is covered only where nothing of its own lies beneath: a dialog without controls (a tool
// window that is all picture). Over a frame's bars and panes or a dialog's controls the picture would hide them.
bool CanCoverWindow(const AfxWindowRecord& record)
{
    if (record.native == nullptr || record.destroying || !record.behaviour->DrawsWithGdi())
        return false;
    return !record.topLevel ||
           (dynamic_cast<const AfxDialogWindow*>(record.behaviour.get()) != nullptr && record.children.empty());
}

// A canvas over the client area of a window the desktop draws. It follows the window's size; the window's own
// painting goes on beneath it, unseen, as a swap chain's picture covers a window's face.
D3D9WindowSurface* MakeWindowSurface(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || !CanCoverWindow(*record))
        return nullptr;
    wxWindow* host = record->native;
    wxGLCanvas* canvas = MakeCanvas(host, wxPoint(0, 0), host->GetClientSize(), 0);
    if (canvas == nullptr)
        return nullptr;
    // A click on the picture is the window's click.
    AfxBindMouseInput(window, canvas);
    wxWeakRef<wxGLCanvas> shown(canvas);
    host->Bind(wxEVT_SIZE,
               [host, shown](wxSizeEvent& e)
               {
                   e.Skip();
                   if (shown)
                       shown->SetSize(host->GetClientSize());
               });
    // The picture is the device's, drawn in the window's own paint. A canvas shown or uncovered (a menu or a dialog
    // closed over it) asks the window to paint: under the canvas the window has nothing left to uncover, so the
    // window system would never ask it.
    canvas->Bind(wxEVT_PAINT,
                 [canvas, window](wxPaintEvent&)
                 {
                     wxPaintDC validated(canvas);
                     wxTheApp->CallAfter(
                         [window]
                         {
                             if (::IsWindow(window))
                                 ::SendMessage(window, WM_PAINT, 0, 0);
                         });
                 });
    return RegisterSurface(window, canvas).get();
}
} // namespace

std::unique_ptr<AfxWindowBehaviour> AfxMakeGLWindow(DWORD)
{
    return std::make_unique<AfxGLWindow>();
}

void AfxInstallWindowSurfaceMaker()
{
    D3D9SetWindowSurfaceMaker(&MakeWindowSurface);
}
