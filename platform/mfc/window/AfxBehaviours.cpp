/*
 * A window class name and style are turned into a behaviour object, and the behaviours for plain
 * windows, frames and dialogs create their wx windows from a CREATESTRUCT here.
 * AfxBehaviourForClass makes the choice, CreateNative then translates Win32 style bits into wx
 * ones, and a frame's Attached step connects wx menu events to Win32 menu messages. Two pieces of
 * state are shared: the registry of class styles and the count of open menus. A class must be
 * registered before a window of it is created, or its style is not found when the behaviour is
 * chosen.
 */
#include "mfc/window/AfxBehaviours.h"

#include "mfc/controls/AfxControls.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/CMenu.h"
#include "mfc/window/AfxUser32.h"

#include "win32/Win32Keyboard.h"

#include <wx/dialog.h>
#include <wx/menu.h>

#include <dlfcn.h>

#include <map>
#include <string>

namespace
{
// Maps a generated class name to its style. Map nodes do not move when others are added, so a
// pointer to a key's text stays valid while its entry exists.
std::map<std::u16string, UINT>& RegisteredClasses()
{
    static std::map<std::u16string, UINT> classes;
    return classes;
}

// Compares without regard to ASCII case. A null name or an integer resource in place of a string
// matches nothing; b must be a real string.
bool SameClass(LPCTSTR a, const char16_t* b)
{
    if (a == nullptr || IS_INTRESOURCE(a))
        return false;
    for (; *a != 0 && *b != 0; ++a, ++b)
    {
        char16_t x = *a >= u'a' && *a <= u'z' ? static_cast<char16_t>(*a - 32) : *a;
        char16_t y = *b >= u'a' && *b <= u'z' ? static_cast<char16_t>(*b - 32) : *b;
        if (x != y)
            return false;
    }
    // The loop stops at the end of the shorter name, so both must have ended: "EDIT" does not
    // match "EDITX".
    return *a == 0 && *b == 0;
}

// How many menus are open, over all frames. The enter and exit messages go out only when it leaves
// or returns to zero.
int s_MenuDepth = 0;
} // namespace

wxPoint AfxCreatePosition(const CREATESTRUCT& cs)
{
    // As in Win32, CW_USEDEFAULT in x decides for both coordinates and y is then ignored.
    if (cs.x == CW_USEDEFAULT)
        return wxDefaultPosition;
    return wxPoint(cs.x, cs.y);
}

wxSize AfxCreateSize(const CREATESTRUCT& cs)
{
    // The width alone decides here, and the height is ignored when it is CW_USEDEFAULT.
    if (cs.cx == CW_USEDEFAULT)
        return wxDefaultSize;
    // wx takes -1 as "default"; a window asked to be 0 wide is 0 wide.
    return wxSize(std::max(cs.cx, 0), std::max(cs.cy, 0));
}

long AfxBorderStyle(DWORD style, DWORD exStyle)
{
    // The order is a precedence, as one wx border is chosen: WS_BORDER together with
    // WS_EX_CLIENTEDGE gives the sunken border.
    if ((exStyle & WS_EX_CLIENTEDGE) != 0)
        return wxBORDER_SUNKEN;
    if ((exStyle & WS_EX_STATICEDGE) != 0)
        return wxBORDER_STATIC;
    if ((style & WS_BORDER) != 0)
        return wxBORDER_SIMPLE;
    return wxBORDER_NONE;
}

wxWindow* AfxPlainWindow::CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs)
{
    // wxWANTS_CHARS makes wx pass on keys such as Tab and Enter that it would otherwise use for
    // moving between controls.
    long style = wxWANTS_CHARS | AfxBorderStyle(static_cast<DWORD>(cs.style), cs.dwExStyle);
    // wxALWAYS_SHOW_SB keeps the bar in place when there is nothing to scroll, so the client area
    // does not change width or height with the content.
    if ((cs.style & WS_HSCROLL) != 0)
        style |= wxHSCROLL | wxALWAYS_SHOW_SB;
    if ((cs.style & WS_VSCROLL) != 0)
        style |= wxVSCROLL | wxALWAYS_SHOW_SB;
    if (parent == nullptr)
    {
        // A plain wxWindow needs a parent, so a window without one becomes a bare frame kept off
        // the taskbar. A wxFrame starts hidden, which is why WS_VISIBLE is looked at only for the
        // child below.
        auto* frame = new wxFrame(nullptr, wxID_ANY, AfxToWx(record.text), AfxCreatePosition(cs), AfxCreateSize(cs),
                                  wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR);
        // wx leaves the background alone with this style; the paint handler has to cover the whole
        // area.
        frame->SetBackgroundStyle(wxBG_STYLE_PAINT);
        return frame;
    }
    auto* window = new wxWindow(parent, wxID_ANY, AfxCreatePosition(cs), AfxCreateSize(cs), style);
    window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    // A wx child window is shown as soon as it is created, unlike a Win32 one without WS_VISIBLE.
    if ((cs.style & WS_VISIBLE) == 0)
        window->Hide();
    return window;
}

wxWindow* AfxFrameWindow::CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs)
{
    long style = wxCLIP_CHILDREN;
    if ((cs.style & WS_CAPTION) != 0)
        style |= wxCAPTION;
    if ((cs.style & WS_SYSMENU) != 0)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if ((cs.style & WS_THICKFRAME) != 0)
        style |= wxRESIZE_BORDER;
    if ((cs.style & WS_MINIMIZEBOX) != 0)
        style |= wxMINIMIZE_BOX;
    if ((cs.style & WS_MAXIMIZEBOX) != 0)
        style |= wxMAXIMIZE_BOX;
    wxPoint position = AfxCreatePosition(cs);
    wxSize size = AfxCreateSize(cs);
    if (cs.cx == CW_USEDEFAULT)
    {
        // The desktop's default for a main window: most of the work area.
        RECT work;
        GetWorkArea(&work);
        // Four fifths of the work area, with a tenth left on each side when the position is
        // default too: 1920 by 1040 at the origin gives 1536 by 832 at (192, 104). An explicit
        // position is kept.
        size = wxSize((work.right - work.left) * 4 / 5, (work.bottom - work.top) * 4 / 5);
        if (cs.x == CW_USEDEFAULT)
            position = wxPoint(work.left + (work.right - work.left) / 10, work.top + (work.bottom - work.top) / 10);
    }
    // The owner of a top-level window has to be top-level itself, so a nested parent is replaced
    // by the frame or dialog around it.
    auto* frame = new wxFrame(parent != nullptr ? wxGetTopLevelParent(parent) : nullptr, wxID_ANY,
                              AfxToWx(record.text), position, size, style);
    return frame;
}

void AfxFrameWindow::Attached(AfxWindowRecord& record)
{
    // The handlers below capture the handle and not the record, which may be gone by the time an
    // event arrives.
    const HWND window = record.handle;
    wxWindow* native = record.native;
    native->Bind(wxEVT_MENU, [window](wxCommandEvent& e) {
        const UINT command = AfxCommandOfWxId(e.GetId());
        // Zero means the number belongs to wx and not to a framework command; skipping the event
        // leaves it to other handlers.
        if (command == 0)
        {
            e.Skip();
            return;
        }
        // The zero high word and zero lParam mark the command as coming from a menu and not from a
        // control.
        AfxDeliverEvent(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0, nullptr);
    });
    native->Bind(wxEVT_MENU_OPEN, [window](wxMenuEvent& e) {
        AfxWindowRecord* r = AfxFindRecord(window);
        if (r == nullptr)
            return;
        // A popup that another window tracks is that window's to set up.
        const HWND owner = AfxTrackedPopupOwner();
        if (owner != nullptr && owner != window && e.GetMenu() != nullptr)
        {
            ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(AfxHandleOfMenu(e.GetMenu())), 0);
            return;
        }
        // Only the outermost menu announces the loop: opening File raises the depth from 0 to 1
        // and sends the messages, a submenu raises it to 2 and does not.
        if (s_MenuDepth++ == 0)
        {
            // An open menu takes the keyboard: the toolkit may show the press of a key and give its release to
            // the menu. Held keys count from the menu's opening and closing on, not from what the menu swallowed.
            Win32ResetKeyStates();
            ::SendMessage(window, WM_ENTERMENULOOP, FALSE, 0);
            ::SendMessage(window, WM_INITMENU, reinterpret_cast<WPARAM>(r->menu), 0);
        }
        if (e.GetMenu() != nullptr)
        {
            // The position in the menu bar goes out with the message, 1 for the second menu. A
            // submenu is not found in the bar and keeps 0.
            int index = 0;
            if (wxMenuBar* bar = AfxMenuBarOf(r->menu))
                for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                    if (bar->GetMenu(i) == e.GetMenu())
                        index = static_cast<int>(i);
            ::SendMessage(window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(AfxHandleOfMenu(e.GetMenu())),
                          MAKELPARAM(static_cast<WORD>(index), 0));
        }
    });
    native->Bind(wxEVT_MENU_CLOSE, [window](wxMenuEvent&) {
        // The test for a positive depth keeps the count from going negative when a menu closes
        // whose opening was not counted, such as a popup tracked by another window.
        if (s_MenuDepth > 0 && --s_MenuDepth == 0)
        {
            Win32ResetKeyStates();
            ::SendMessage(window, WM_EXITMENULOOP, FALSE, 0);
        }
    });
    native->Bind(wxEVT_MENU_HIGHLIGHT, [window](wxMenuEvent& e) {
        // Flags of 0xFFFF with a null menu are Win32's sign that no item is selected any more, so
        // a highlight without a command is reported that way.
        const WORD command = static_cast<WORD>(AfxCommandOfWxId(e.GetMenuId()));
        ::SendMessage(window, WM_MENUSELECT, MAKEWPARAM(command, command == 0 ? 0xFFFF : 0), 0);
    });
}

namespace
{
// A top-level dialog. The toolkit sizes a window that cannot be resized by what its content asks for when it first
// shows it; a dialog's controls are placed by hand and ask for nothing, so it would show 1 x 1 (where no window
// manager runs, as on a headless display). Such a dialog keeps the size it had before it showed.
class AfxNativeDialog : public wxDialog
{
public:
    using wxDialog::wxDialog;

    bool Show(bool show = true) override
    {
        // The size has to be read before the base class shows the dialog, since that call is what
        // can shrink it.
        const wxSize size = GetClientSize();
        const bool changed = wxDialog::Show(show);
        // A resizable dialog is left alone, and so is a call that changed nothing, which would
        // otherwise set the size again.
        if (show && changed && !HasFlag(wxRESIZE_BORDER))
            SetClientSize(size);
        return changed;
    }
};
} // namespace

namespace
{
// A panel taller than its pane shows its scroll bar all the time, as a desktop program's form does: the desktop's
// own scroll bars appear only under a moving pointer, and a user without a wheel would not find the rest of the
// panel.
void ShowScrollBarsAlways(wxWindow& window)
{
    using SetOverlayScrolling = void (*)(void*, int);
    // The function is looked up once at run time, so a toolkit library without it still works and
    // keeps its own scroll bars.
    static const auto setOverlay =
        reinterpret_cast<SetOverlayScrolling>(dlsym(RTLD_DEFAULT, "gtk_scrolled_window_set_overlay_scrolling"));
    if (setOverlay != nullptr && window.GetHandle() != nullptr)
        setOverlay(window.GetHandle(), 0);
}
} // namespace

wxWindow* AfxDialogWindow::CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs)
{
    // Set before anything else because NativePaint and DefProc answer by it: a child dialog paints
    // its own face and does not turn WM_CLOSE into Cancel.
    m_Child = (cs.style & WS_CHILD) != 0;
    if (m_Child)
    {
        long style = wxTAB_TRAVERSAL | AfxBorderStyle(static_cast<DWORD>(cs.style), cs.dwExStyle);
        if ((cs.style & WS_HSCROLL) != 0)
            style |= wxHSCROLL;
        if ((cs.style & WS_VSCROLL) != 0)
            style |= wxVSCROLL;
        auto* panel = new wxWindow(parent, wxID_ANY, AfxCreatePosition(cs), AfxCreateSize(cs), style);
        panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
        // The GTK call expects a scrolled window, which wx creates only for a window with a scroll
        // style.
        if ((style & (wxHSCROLL | wxVSCROLL)) != 0)
            ShowScrollBarsAlways(*panel);
        if ((cs.style & WS_VISIBLE) == 0)
            panel->Hide();
        return panel;
    }
    long style = wxCLIP_CHILDREN;
    if ((cs.style & WS_CAPTION) != 0)
        style |= wxCAPTION;
    if ((cs.style & WS_SYSMENU) != 0)
        style |= wxSYSTEM_MENU | wxCLOSE_BOX;
    if ((cs.style & WS_THICKFRAME) != 0)
        style |= wxRESIZE_BORDER;
    auto* dialog = new AfxNativeDialog(parent != nullptr ? wxGetTopLevelParent(parent) : nullptr, wxID_ANY,
                                       AfxToWx(record.text), AfxCreatePosition(cs), AfxCreateSize(cs), style);
    // The constructor takes the outer size, but the requested size is meant for the content.
    // Setting it again as the client size adds the caption and borders around it.
    dialog->SetClientSize(AfxCreateSize(cs));
    return dialog;
}

// Closing a dialog window is its Cancel, as the dialog manager makes it.
bool AfxDialogWindow::DefProc(AfxWindowRecord& record, UINT message, WPARAM, LPARAM, LRESULT& result)
{
    // False means the message was not handled here.
    if (message != WM_CLOSE || m_Child)
        return false;
    ::SendMessage(record.handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // Cancel may destroy the window, so nothing after the send touches the record.
    result = 0;
    return true;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR, HBRUSH, HICON)
{
    // The name is built from the style alone: CS_OWNDC (0x20) gives "Afx:32". Calls with equal
    // styles therefore share one class, whatever cursor, brush or icon they pass.
    std::u16string name = u"Afx:";
    for (char c : std::to_string(nClassStyle))
        name += static_cast<char16_t>(c);
    auto [it, inserted] = RegisteredClasses().emplace(name, nClassStyle);
    (void)inserted;
    // Points into the map's own key, so the caller does not free it.
    return it->first.c_str();
}

UINT AfxClassStyleOf(LPCTSTR className)
{
    // The lookup builds a string from the pointer, which would read through a null or an integer
    // resource. Unregistered names also give 0, and unlike SameClass the search minds case.
    if (className == nullptr || IS_INTRESOURCE(className))
        return 0;
    auto found = RegisteredClasses().find(className);
    return found == RegisteredClasses().end() ? 0 : found->second;
}

std::unique_ptr<AfxWindowBehaviour> AfxBehaviourForClass(LPCTSTR className, DWORD style)
{
    // Known names come first, then the registered class style, then the window style. Moving the
    // last tests up would let a control's style bits decide before its name.
    if (SameClass(className, AFX_DIALOG_CLASS))
        return std::make_unique<AfxDialogWindow>();
    if (SameClass(className, u"BUTTON"))
        return AfxMakeButton(style);
    if (SameClass(className, u"EDIT"))
        return AfxMakeEdit(style);
    if (SameClass(className, u"STATIC"))
        return AfxMakeStatic(style);
    if (SameClass(className, u"LISTBOX"))
        return AfxMakeListBox(style);
    if (SameClass(className, u"COMBOBOX"))
        return AfxMakeComboBox(style);
    if (SameClass(className, u"SCROLLBAR"))
        return AfxMakeScrollBar(style);
    if (SameClass(className, TRACKBAR_CLASS))
        return AfxMakeTrackbar(style);
    if (SameClass(className, WC_TREEVIEW))
        return AfxMakeTreeView(style);
    if (SameClass(className, UPDOWN_CLASS))
        return AfxMakeUpDown(style);
    if (SameClass(className, PROGRESS_CLASS))
        return AfxMakeProgress(style);
    if (SameClass(className, u"ToolbarWindow32"))
        return AfxMakeToolBarWindow();
    if (SameClass(className, u"msctls_statusbar32"))
        return AfxMakeStatusBarWindow();
    if (SameClass(className, TOOLTIPS_CLASS))
        return std::make_unique<AfxPlainWindow>(COLOR_INFOBK);
    // A class with its own device context is treated as an OpenGL window.
    if ((AfxClassStyleOf(className) & CS_OWNDC) != 0)
        return AfxMakeGLWindow(style);
    if ((style & WS_CHILD) == 0 && (style & WS_CAPTION) != 0)
        return std::make_unique<AfxFrameWindow>();
    // Everything left over, a null or unknown class name included, draws itself.
    return std::make_unique<AfxPlainWindow>();
}
