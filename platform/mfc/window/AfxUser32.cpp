#include "mfc/window/AfxUser32.h"

#include "mfc/window/AfxMessageQueue.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32Error.h"
#include "win32/Win32Path.h"
#include "win32/Win32Time.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/display.h>
#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <glib.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

extern char** environ;

namespace
{
HWND s_Capture = nullptr;

std::vector<std::u16string>& OpenBoxes()
{
    static std::vector<std::u16string> boxes;
    return boxes;
}

void SendWindowPosChanged(AfxWindowRecord& record, UINT flags)
{
    WINDOWPOS pos = {record.handle, nullptr, 0, 0, 0, 0, flags};
    if (record.native != nullptr)
    {
        const wxRect rect = record.native->GetRect();
        pos.x = rect.x, pos.y = rect.y, pos.cx = rect.width, pos.cy = rect.height;
    }
    AfxCallWindowProc(record.handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}
} // namespace

void AfxNoteBoxOpened(const std::u16string& title)
{
    OpenBoxes().push_back(title);
}

void AfxNoteBoxClosed(const std::u16string& title)
{
    auto found = std::find(OpenBoxes().begin(), OpenBoxes().end(), title);
    if (found != OpenBoxes().end())
        OpenBoxes().erase(found);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return AfxCallWindowProc(window, message, wParam, lParam);
}

BOOL IsWindow(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    return record != nullptr && !record->destroying ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    for (AfxWindowRecord* record = AfxFindRecord(window); record != nullptr; record = AfxFindRecord(record->parent))
    {
        if (record->native == nullptr || !record->native->IsShown())
            return FALSE;
        if (record->topLevel)
            return TRUE;
    }
    return FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    wxWindow* native = AfxNativeOf(window);
    return native != nullptr && native->IsThisEnabled() ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return FALSE;
    const bool wasDisabled = !record->native->IsThisEnabled();
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    record->native->Enable(enable != FALSE);
    if (enable)
        record->style &= ~WS_DISABLED;
    else
        record->style |= WS_DISABLED;
    AfxCallWindowProc(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

namespace
{
// With a window manager, the toolkit realises a new top-level window at a placeholder allocation of 2 x 1 pixels
// and shows it once the manager has told it the frame's extents; until the manager answers the size asked for,
// the window is laid out at that allocation. A menu bar cannot fit its items there (a Gtk-CRITICAL), and every
// child reports a client area of nothing: a swap chain made for a tool window's picture got one pixel. Given the
// size it asks for as its allocation before it is shown, the window is laid out at that size from the start, as it
// is without a manager.
void AllocateRequestedSize(wxTopLevelWindow& top)
{
    struct Allocation
    {
        int x, y, width, height;
    };
    using WidgetRealized = int (*)(void*);
    using WindowSize = void (*)(void*, int*, int*);
    using SetAllocation = void (*)(void*, const Allocation*);
    static const auto realized = reinterpret_cast<WidgetRealized>(dlsym(RTLD_DEFAULT, "gtk_widget_get_realized"));
    static const auto windowSize = reinterpret_cast<WindowSize>(dlsym(RTLD_DEFAULT, "gtk_window_get_size"));
    static const auto setAllocation =
        reinterpret_cast<SetAllocation>(dlsym(RTLD_DEFAULT, "gtk_widget_set_allocation"));
    void* widget = top.GetHandle();
    if (widget == nullptr || realized == nullptr || windowSize == nullptr || setAllocation == nullptr ||
        realized(widget) != 0)
        return;
    // Before the window is realised, its size is the one it will ask the window system for.
    Allocation allocation = {0, 0, 0, 0};
    windowSize(widget, &allocation.width, &allocation.height);
    if (allocation.width > 1 && allocation.height > 1)
        setAllocation(widget, &allocation);
}
} // namespace

BOOL ShowWindow(HWND window, int command)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return FALSE;
    wxWindow* native = record->native;
    const bool wasVisible = native->IsShown();
    const bool show = command != SW_HIDE;
    if (record->topLevel)
    {
        auto* top = static_cast<wxTopLevelWindow*>(native);
        if (show && !wasVisible)
            AllocateRequestedSize(*top);
        switch (command)
        {
        case SW_SHOWMAXIMIZED:
            AfxRememberNormalRect(window);
            top->Show();
            top->Maximize(true);
            record->maximizeRequested = true;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            top->Show();
            top->Iconize(true);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            top->Show();
            if (AfxIsMaximized(*record) || top->IsIconized())
                top->Restore();
            record->maximizeRequested = false;
            break;
        case SW_HIDE:
            top->Hide();
            break;
        default:
            top->Show();
            break;
        }
    }
    else
    {
        native->Show(show);
    }
    if (show)
        record->style |= WS_VISIBLE;
    else
        record->style &= ~WS_VISIBLE;
    if (show && record->topLevel)
        AfxRaiseOwnedWindows(window);
    if (wasVisible != show)
    {
        AfxCallWindowProc(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (AfxWindowRecord* r = AfxFindRecord(window))
            SendWindowPosChanged(*r, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                         (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
    return wasVisible ? TRUE : FALSE;
}

namespace
{
// The toolkit raises a top-level window only by presenting it, which gives it the focus too; the window system's
// raise, reached through the toolkit's libraries already loaded, leaves the focus where it is.
void RaiseKeepingFocus(wxWindow& top)
{
    using WidgetWindow = void* (*)(void*);
    using RaiseWindow = void (*)(void*);
    static const auto widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto raiseWindow = reinterpret_cast<RaiseWindow>(dlsym(RTLD_DEFAULT, "gdk_window_raise"));
    void* widget = top.GetHandle();
    void* window = widgetWindow != nullptr && widget != nullptr ? widgetWindow(widget) : nullptr;
    if (raiseWindow != nullptr && window != nullptr)
        raiseWindow(window);
    else
        top.Raise();
}
} // namespace

void AfxRaiseOwnedWindows(HWND owner)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (AfxWindowRecord* owned = AfxRecordFromNative(top);
            owned != nullptr && owned->owner == owner && !owned->destroying && top->IsShown())
            RaiseKeepingFocus(*top);
}

BOOL DestroyWindow(HWND window)
{
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (object != nullptr)
        return object->DestroyWindow();
    return AfxDestroyWindow(window) ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return nullptr;
    return record->topLevel ? record->owner : record->parent;
}

HWND GetDlgItem(HWND dialog, int id)
{
    AfxWindowRecord* record = AfxFindRecord(dialog);
    if (record == nullptr)
        return nullptr;
    for (HWND child : record->children)
        if (AfxWindowRecord* c = AfxFindRecord(child); c != nullptr && static_cast<int>(c->id) == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    return record == nullptr ? 0 : static_cast<int>(record->id);
}

BOOL SetWindowText(HWND window, LPCTSTR text)
{
    return static_cast<BOOL>(AfxCallWindowProc(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")));
}

int GetWindowText(HWND window, LPTSTR buffer, int maxCount)
{
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    buffer[0] = 0;
    return static_cast<int>(AfxCallWindowProc(window, WM_GETTEXT, static_cast<WPARAM>(maxCount),
                                              reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window)
{
    return static_cast<int>(AfxCallWindowProc(window, WM_GETTEXTLENGTH, 0, 0));
}

HWND FindWindow(LPCTSTR, LPCTSTR windowName)
{
    if (windowName == nullptr)
        return nullptr;
    // Asked on every tick of the frame's timers (is an assertion box up?): the title is compared where it stands.
    const std::u16string_view name = windowName;
    if (std::find(OpenBoxes().begin(), OpenBoxes().end(), name) != OpenBoxes().end())
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(0xB0B0));
    for (const AfxWindowRecord* record : AfxTopLevelRecords())
        if (!record->destroying && record->text == name)
            return record->handle;
    return nullptr;
}

HWND GetFocus()
{
    return AfxHandleOf(wxWindow::FindFocus());
}

HWND SetFocus(HWND window)
{
    const HWND previous = GetFocus();
    if (wxWindow* native = AfxNativeOf(window))
    {
        AfxWindowRecord* record = AfxFindRecord(window);
        std::vector<wxWindow*> inputs = record->behaviour->InputWidgets(*record);
        (inputs.empty() ? native : inputs.front())->SetFocus();
        // The toolkit brings the focus window's frame to the top; what it owns stays above it.
        AfxRaiseOwnedWindows(AfxHandleOf(wxGetTopLevelParent(native)));
    }
    return previous;
}

HWND GetCapture()
{
    if (s_Capture != nullptr && AfxFindRecord(s_Capture) == nullptr)
        s_Capture = nullptr;
    return s_Capture;
}

HWND SetCapture(HWND window)
{
    const HWND previous = GetCapture();
    if (previous == window)
        return previous;
    if (previous != nullptr)
        ReleaseCapture();
    if (wxWindow* native = AfxNativeOf(window))
    {
        if (!native->HasCapture())
            native->CaptureMouse();
        s_Capture = window;
    }
    return previous;
}

BOOL ReleaseCapture()
{
    const HWND previous = GetCapture();
    if (previous == nullptr)
        return TRUE;
    s_Capture = nullptr;
    if (wxWindow* native = AfxNativeOf(previous); native != nullptr && native->HasCapture())
        native->ReleaseMouse();
    AfxCallWindowProc(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

void AfxCaptureLost(HWND window)
{
    if (s_Capture != window)
        return;
    s_Capture = nullptr;
    AfxCallWindowProc(window, WM_CAPTURECHANGED, 0, 0);
}

HCURSOR LoadCursor(HINSTANCE, LPCTSTR name)
{
    return name == IDC_ARROW || name == IDC_NO ? reinterpret_cast<HCURSOR>(const_cast<char16_t*>(name)) : nullptr;
}

namespace
{
HCURSOR s_Cursor = LoadCursor(nullptr, IDC_ARROW);
}

HCURSOR SetCursor(HCURSOR cursor)
{
    const HCURSOR previous = s_Cursor;
    s_Cursor = cursor;
    if (wxTheApp == nullptr)
        return previous;
    const wxCursor shape(cursor == LoadCursor(nullptr, IDC_NO) ? wxCURSOR_NO_ENTRY : wxCURSOR_ARROW);
    // Under a capture the window's own cursor shows; elsewhere the toolkit's global one.
    if (wxWindow* native = AfxNativeOf(GetCapture()))
        native->SetCursor(shape);
    else
        wxSetCursor(cursor == LoadCursor(nullptr, IDC_NO) ? shape : wxNullCursor);
    return previous;
}

HCURSOR GetCursor()
{
    return s_Cursor;
}

HWND GetActiveWindow()
{
    wxWindow* focus = wxWindow::FindFocus();
    if (focus != nullptr)
        return AfxHandleOf(wxGetTopLevelParent(focus));
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* t = dynamic_cast<wxTopLevelWindow*>(top); t != nullptr && t->IsActive())
            return AfxHandleOf(t);
    return nullptr;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    const wxPoint p = AfxCursorPosition();
    point->x = p.x;
    point->y = p.y;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    AfxSetCursorPosition(wxPoint(x, y));
    return TRUE;
}

namespace
{
// A window whose top-level window the window system has not made yet (never shown) has no place on the screen to
// ask it for: the places its parents keep stand for it, as they will be once it shows.
bool IsOnScreen(wxWindow& native)
{
    using WidgetWindow = void* (*)(void*);
    static const auto widgetWindow = reinterpret_cast<WidgetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    wxWindow* top = wxGetTopLevelParent(&native);
    return top == nullptr || widgetWindow == nullptr || widgetWindow(top->GetHandle()) != nullptr;
}

// The screen point of the window's client origin.
wxPoint ClientOriginOnScreen(wxWindow& native)
{
    if (IsOnScreen(native))
        return native.ClientToScreen(wxPoint(0, 0));
    wxPoint origin = native.GetClientAreaOrigin();
    for (wxWindow* w = &native; w != nullptr; w = w->IsTopLevel() ? nullptr : w->GetParent())
        origin += w->GetPosition() + (w != &native ? w->GetClientAreaOrigin() : wxPoint(0, 0));
    return origin;
}

wxRect ScreenRectOf(wxWindow& native)
{
    if (IsOnScreen(native) || native.IsTopLevel() || native.GetParent() == nullptr)
        return native.GetScreenRect();
    return wxRect(ClientOriginOnScreen(*native.GetParent()) + native.GetPosition(), native.GetSize());
}
} // namespace

BOOL ScreenToClient(HWND window, POINT* point)
{
    wxWindow* native = AfxNativeOf(window);
    if (native == nullptr || point == nullptr)
        return FALSE;
    const wxPoint origin = ClientOriginOnScreen(*native);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    wxWindow* native = AfxNativeOf(window);
    if (native == nullptr || point == nullptr)
        return FALSE;
    const wxPoint origin = ClientOriginOnScreen(*native);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    wxWindow* native = AfxNativeOf(window);
    if (native == nullptr || rect == nullptr)
        return FALSE;
    const wxSize size = native->GetClientSize();
    *rect = {0, 0, std::max(0, size.x), std::max(0, size.y)};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    wxWindow* native = AfxNativeOf(window);
    if (native == nullptr || rect == nullptr)
        return FALSE;
    const wxRect r = ScreenRectOf(*native);
    *rect = {r.x, r.y, r.x + r.width, r.y + r.height};
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    return AfxHandleOf(wxFindWindowAtPoint(wxPoint(point.x, point.y)));
}

AfxTimer::~AfxTimer()
{
    if (m_Source != 0)
        g_source_remove(m_Source);
}

namespace
{
std::chrono::steady_clock::time_point s_LastIdleWake;
guint s_DeferredIdleWake = 0;

// The toolkit starts an idle pass only after its own events; what a timer's tick changed (a panel's command states)
// would otherwise wait for the next mouse move, where Windows runs one after every timer message. A pass a quarter
// second after the tick is soon enough to see; one per tick of every 100 Hz timer would keep an idle editor busy.
void WakeIdleAfterTick()
{
    constexpr auto kSpacing = std::chrono::milliseconds(250);
    const auto now = std::chrono::steady_clock::now();
    if (now - s_LastIdleWake >= kSpacing)
    {
        s_LastIdleWake = now;
        wxWakeUpIdle();
        return;
    }
    if (s_DeferredIdleWake != 0)
        return;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(s_LastIdleWake + kSpacing - now);
    s_DeferredIdleWake = g_timeout_add(static_cast<guint>(std::max<int64_t>(wait.count(), 1)),
                                       [](gpointer) -> gboolean
                                       {
                                           s_DeferredIdleWake = 0;
                                           s_LastIdleWake = std::chrono::steady_clock::now();
                                           wxWakeUpIdle();
                                           return G_SOURCE_REMOVE;
                                       },
                                       nullptr);
}
} // namespace

void AfxTimer::Start(int milliseconds)
{
    // The toolkit's idle work runs at G_PRIORITY_LOW; its timers would run before any paint.
    constexpr int kPriority = G_PRIORITY_LOW + 1;
    if (m_Source != 0)
        g_source_remove(m_Source);
    m_Source = g_timeout_add_full(
        kPriority, static_cast<guint>(milliseconds),
        [](gpointer timer) -> gboolean
        {
            // The handler may kill its own timer: nothing of it is touched after.
            static_cast<AfxTimer*>(timer)->Notify();
            WakeIdleAfterTick();
            return G_SOURCE_CONTINUE;
        },
        this, nullptr);
}

void AfxTimer::Notify()
{
    MSG msg = {m_Window, WM_TIMER, m_Id, reinterpret_cast<LPARAM>(m_Callback), GetTickCount(), {0, 0}};
    if (AfxQueueIfLooping(msg))
        return;
    if (m_Callback != nullptr)
    {
        m_Callback(m_Window, WM_TIMER, m_Id, msg.time);
        return;
    }
    AfxDeliverEvent(m_Window, WM_TIMER, m_Id, 0, nullptr);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return 0;
    auto timer = std::make_unique<AfxTimer>(window, id, callback);
    timer->Start(static_cast<int>(std::max<UINT>(elapse, 10)));
    record->timers[id] = std::move(timer);
    return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return FALSE;
    return record->timers.erase(id) != 0 ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return FALSE;
    if (rect == nullptr)
        record->native->Refresh(erase != FALSE);
    else
    {
        const wxRect area(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        record->native->Refresh(erase != FALSE, &area);
    }
    return TRUE;
}

BOOL UpdateWindow(HWND window)
{
    wxWindow* native = AfxNativeOf(window);
    if (native == nullptr)
        return FALSE;
    native->Update();
    return TRUE;
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= wxSYS_COLOUR_MAX)
        return 0;
    // Before the window system starts (or without a display) the desktop cannot be asked: the classic light-grey
    // faces on white windows with black text.
    if (wxTheApp == nullptr)
    {
        switch (index)
        {
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWTEXT:
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        default:
            return RGB(240, 240, 240);
        }
    }
    const wxColour colour = wxSystemSettings::GetColour(static_cast<wxSystemColour>(index));
    return RGB(colour.Red(), colour.Green(), colour.Blue());
}

int GetSystemMetrics(int index)
{
    struct Metric
    {
        int index;
        wxSystemMetric metric;
        int fallback;
    };
    static const Metric metrics[] = {
        {SM_CXSCREEN, wxSYS_SCREEN_X, 1024},   {SM_CYSCREEN, wxSYS_SCREEN_Y, 768},
        {SM_CXVSCROLL, wxSYS_VSCROLL_X, 16},   {SM_CYHSCROLL, wxSYS_HSCROLL_Y, 16},
        {SM_CYCAPTION, wxSYS_CAPTION_Y, 19},   {SM_CXBORDER, wxSYS_BORDER_X, 1},
        {SM_CYBORDER, wxSYS_BORDER_Y, 1},      {SM_CXDLGFRAME, wxSYS_FRAMESIZE_X, 3},
        {SM_CYDLGFRAME, wxSYS_FRAMESIZE_Y, 3}, {SM_CXICON, wxSYS_ICON_X, 32},
        {SM_CYICON, wxSYS_ICON_Y, 32},         {SM_CXCURSOR, wxSYS_CURSOR_X, 32},
        {SM_CYCURSOR, wxSYS_CURSOR_Y, 32},     {SM_CYMENU, wxSYS_MENU_Y, 19},
        {SM_CXEDGE, wxSYS_EDGE_X, 2},          {SM_CYEDGE, wxSYS_EDGE_Y, 2},
        {SM_CXSMICON, wxSYS_SMALLICON_X, 16},  {SM_CYSMICON, wxSYS_SMALLICON_Y, 16},
        {SM_CXDRAG, wxSYS_DRAG_X, 4},          {SM_CYDRAG, wxSYS_DRAG_Y, 4},
        {SM_CXDOUBLECLK, wxSYS_DCLICK_X, 4},   {SM_CYDOUBLECLK, wxSYS_DCLICK_Y, 4},
    };
    for (const Metric& m : metrics)
        if (m.index == index)
        {
            const int value = wxTheApp != nullptr ? wxSystemSettings::GetMetric(m.metric) : -1;
            return value > 0 ? value : m.fallback;
        }
    switch (index)
    {
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN:
    {
        RECT work;
        GetWorkArea(&work);
        return index == SM_CXFULLSCREEN ? work.right - work.left : work.bottom - work.top;
    }
    case SM_CYSMCAPTION:
        return 17;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    default:
        return 0;
    }
}

BOOL GetWorkArea(RECT* rect)
{
    if (rect == nullptr)
        return FALSE;
    if (wxTheApp == nullptr || wxDisplay::GetCount() == 0)
    {
        *rect = {0, 0, 1024, 768};
        return TRUE;
    }
    const wxRect area = wxDisplay(0u).GetClientArea();
    *rect = {area.x, area.y, area.x + area.width, area.y + area.height};
    return TRUE;
}

UINT GetDoubleClickTime()
{
    return 500;
}

void InitCommonControls() {}

void MessageBeep(UINT)
{
    if (wxTheApp != nullptr)
        wxBell();
}

HINSTANCE ShellExecute(HWND, LPCTSTR, LPCTSTR file, LPCTSTR, LPCTSTR, int)
{
    constexpr uintptr_t SE_ERR_FNF = 2;
    constexpr uintptr_t SE_ERR_NOASSOC = 31;
    if (file == nullptr)
        return reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
    const std::string native = Win32ToNativePath(file);
    struct stat info = {};
    if (stat(native.c_str(), &info) != 0)
        return reinterpret_cast<HINSTANCE>(SE_ERR_FNF);
    // The path is one argument of the opener; no shell ever reads it.
    char opener[] = "xdg-open";
    std::string path = native;
    char* argv[] = {opener, path.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0)
        return reinterpret_cast<HINSTANCE>(SE_ERR_NOASSOC);
    // The opener ends on its own; the main loop waits for it then, so that no ended child stays behind as a zombie.
    g_child_watch_add(child, [](GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }, nullptr);
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(33));
}
