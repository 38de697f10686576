// From widget events to window messages, and the dispatch of messages to the windows' objects.

#include "mfc/window/AfxWindowRecord.h"

#include "mfc/app/CWinApp.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxKeys.h"
#include "mfc/window/AfxMessageQueue.h"
#include "mfc/window/AfxUser32.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Time.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toplevel.h>

#include <set>
#include <vector>

namespace
{
// One message on its way through a window. Handlers send further messages, so frames nest. The
// event is null for a message that no widget event stands behind, and defaultRan tells
// AfxDeliverEvent whether the default handling was reached.
struct DispatchFrame
{
    MSG msg;
    wxEvent* event;
    bool defaultRan;
    // Whether msg.pt holds the cursor's position yet (see MakeMsg).
    bool pointKnown;
};

// The innermost message is at the back. A push may move the elements, so no reference or pointer
// into the vector may be kept across another dispatch.
std::vector<DispatchFrame>& Frames()
{
    static std::vector<DispatchFrame> frames;
    return frames;
}

// Ties a frame to a scope, so that early returns and exceptions pop it too. A copy would pop
// twice, hence the deleted copying.
struct FramePush
{
    explicit FramePush(const DispatchFrame& frame) { Frames().push_back(frame); }
    ~FramePush() { Frames().pop_back(); }
    FramePush(const FramePush&) = delete;
    FramePush& operator=(const FramePush&) = delete;
};

// The cursor's position is asked for only when a message leaves the dispatch (queued or pre-translated) or its
// window asks for the current message: each ask is a round trip to the display, and most messages are sent from
// window to window with nobody looking at their point.
MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return {window, message, wParam, lParam, GetTickCount(), {0, 0}};
}

MSG MakeMsgWithPoint(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg = MakeMsg(window, message, wParam, lParam);
    GetCursorPos(&msg.pt);
    return msg;
}

// Key, mouse and timer messages are the ones a message loop would see. The others, such as size,
// focus and paint, go straight to the window.
bool IsPreTranslated(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_UNICHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) ||
           message == WM_TIMER;
}
} // namespace

std::u16string AfxFromWx(const wxString& text)
{
    // UTF-8 is the middle step because wxString's own characters need not be 16 bits wide.
    return Win32Utf8ToUtf16(text.utf8_string());
}

wxString AfxToWx(const std::u16string& text)
{
    return wxString::FromUTF8(Win32Utf16ToUtf8(text));
}

wxString AfxToWx(LPCTSTR text)
{
    return text == nullptr ? wxString() : AfxToWx(std::u16string(text));
}

// Sends a message directly, with neither queue nor pre-translation. A handle without a record
// answers 0. The handler may destroy the window, so the record is not touched after the call.
LRESULT AfxCallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return 0;
    // Pushed before either handler runs, because AfxDefWindowProc looks for this frame to mark it.
    FramePush push({MakeMsg(window, message, wParam, lParam), nullptr, false, false});
    if (record->wnd == nullptr)
        return AfxDefWindowProc(*record, message, wParam, lParam);
    return record->wnd->WindowProc(message, wParam, lParam);
}

// Answers null outside a dispatch. The pointer leads into the frame stack, so copy the message if
// it is needed after sending another one.
const MSG* AfxCurrentMessage(bool withPoint)
{
    if (Frames().empty())
        return nullptr;
    DispatchFrame& frame = Frames().back();
    if (withPoint && !frame.pointKnown)
    {
        // Asked for at most once per frame. The point is therefore where the cursor was at the
        // first request, not when the message was made.
        GetCursorPos(&frame.msg.pt);
        frame.pointKnown = true;
    }
    return &frame.msg;
}

LRESULT AfxDefWindowProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Searches from the innermost frame outwards for this very message. If a handler of key-down
    // in A is sending text to B and A's default runs meanwhile, A's frame is marked and B's is
    // left alone. With no match nothing is marked.
    for (auto frame = Frames().rbegin(); frame != Frames().rend(); ++frame)
        if (frame->msg.hwnd == record.handle && frame->msg.message == message)
        {
            frame->defaultRan = true;
            break;
        }
    // Copied because the behaviour's handling may destroy the window. The handle is then looked up
    // again before the record is used.
    const HWND window = record.handle;
    LRESULT result = 0;
    // The behaviour has the first say. When it returns true, its result is final and the common
    // handling below is left out.
    if (record.behaviour != nullptr && record.behaviour->DefProc(record, message, wParam, lParam, result))
        return result;
    if (AfxFindRecord(window) == nullptr)
        return result;
    switch (message)
    {
    case WM_SETTEXT:
        // The record keeps the text, so the two text queries below work from it whether or not
        // there is a widget.
        record.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        if (record.native != nullptr)
        {
            if (record.topLevel)
                record.native->SetLabel(AfxToWx(record.text));
            else
                record.native->SetLabel(AfxToWx(record.text));
        }
        return TRUE;
    case WM_GETTEXT:
        return AfxCopyText(record.text, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(record.text.size());
    case WM_CLOSE:
        // The record may be gone after this. OnClose relies on that to tell an accepted close from
        // a refused one.
        AfxDestroyWindow(window);
        return 0;
    case WM_SETFONT:
        // A null font is recorded but leaves the widget with the font it has.
        record.font = reinterpret_cast<HFONT>(wParam);
        if (record.native != nullptr && record.font != nullptr)
            record.native->SetFont(AfxWxFontOf(record.font));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(record.font);
    case WM_ERASEBKGND:
        // The device context comes in wParam, as OnPaint sends it. The answer is TRUE even when no
        // CDC is found for it.
        if (CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam)); dc != nullptr)
        {
            CRect client;
            ::GetClientRect(window, &client);
            dc->FillSolidRect(&client, ::GetSysColor(record.behaviour->BackgroundSysColor()));
        }
        return TRUE;
    case WM_RBUTTONUP:
    {
        // A released right button asks for the window's context menu at the cursor, in screen coordinates; a
        // window that does not show one passes the request to its parent, so a dialog or form view hears it for
        // its controls.
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::ClientToScreen(window, &point);
        // Sent as a new message instead of being handled here, so the window's own handler gets it
        // before the default passes it up. wParam keeps naming the window that was clicked, and
        // the parent can tell which child it was.
        AfxCallWindowProc(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                          MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        return 0;
    }
    // Both messages carry screen coordinates, so they climb to the parent without conversion. The
    // climb ends at a top-level window or at one without a parent, with 0.
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
        // Unhandled, they go to the parent, as the system passes them up.
        if (!record.topLevel && record.parent != nullptr)
            return AfxCallWindowProc(record.parent, message, wParam, lParam);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return 0;
    default:
        return 0;
    }
}

// Makes AfxDeliverEvent end the widget event although the default ran. Call it after the default
// handling, since a later default for the same message sets the mark again.
void AfxKeepEventFromWidget()
{
    if (!Frames().empty())
        Frames().back().defaultRan = false;
}

// TRUE means the message was used up and must not be dispatched. Without an application object the
// windows alone are asked.
BOOL AfxPreTranslateMessage(MSG* msg)
{
    if (CWinApp* app = AfxGetApp(); app != nullptr)
        return app->PreTranslateMessage(msg);
    return CWnd::WalkPreTranslateTree(nullptr, msg);
}

// The entry for widget events. A message is queued, or used up by the pre-translation, or handed
// to the window. For the widget, Skip() means that its native handling goes on and Skip(false)
// that it ends here.
void AfxDeliverEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, wxEvent* event)
{
    if (AfxFindRecord(window) == nullptr)
    {
        if (event != nullptr)
            event->Skip();
        return;
    }
    // Has to come before the message is built, because MakeMsgWithPoint reads the cursor position.
    if (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL)
        AfxForgetCursorPosition();
    const bool preTranslated = IsPreTranslated(message);
    MSG msg = preTranslated ? MakeMsgWithPoint(window, message, wParam, lParam) : MakeMsg(window, message, wParam, lParam);
    // While somebody runs a message loop, that loop receives the input and the widget must not act
    // on it as well. The message comes back later through AfxDispatchQueued.
    if (preTranslated && AfxQueueIfLooping(msg))
    {
        if (event != nullptr)
            event->Skip(false);
        return;
    }
    // Key-down messages were offered to the pre-translation by the top-level window's key hook already.
    const bool offered = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // Offering a key-down twice could run one accelerator twice. The pre-translation gets the
    // message by pointer and may change it, so from here on the fields of msg count, not the
    // parameters.
    if (preTranslated && !offered && AfxPreTranslateMessage(&msg))
    {
        if (event != nullptr)
            event->Skip(false);
        return;
    }
    if (event == nullptr)
    {
        AfxCallWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        return;
    }
    AfxWindowRecord* record = AfxFindRecord(msg.hwnd);
    // Pushed here and not by AfxCallWindowProc, because the frame must outlive the handler for its
    // defaultRan to be read. The point is already filled in exactly when the message was of the
    // pre-translated kind.
    FramePush push({msg, event, false, preTranslated});
    if (record->wnd == nullptr)
        AfxDefWindowProc(*record, msg.message, msg.wParam, msg.lParam);
    else
        record->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    // The nested frames are popped by now, so the back is this message's frame. A handler that
    // does not call the default thereby keeps the event from the widget.
    event->Skip(Frames().back().defaultRan);
}

// No event goes along, as the widget event ended when the message was queued. Pre-translation is
// not run here either.
LRESULT AfxDispatchQueued(const MSG& msg)
{
    return AfxCallWindowProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

// Tells the window its client size with WM_SIZE and does nothing without a record or widget. With
// onlyWhenChanged the message is sent only if the size differs from the one last told.
void AfxSendSize(HWND window, bool onlyWhenChanged)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return;
    const wxSize client = record->native->GetClientSize();
    if (onlyWhenChanged && client.x == record->sizedWidth && client.y == record->sizedHeight)
        return;
    UINT type = SIZE_RESTORED;
    if (record->topLevel)
    {
        auto* top = static_cast<wxTopLevelWindow*>(record->native);
        // The mark is only set here. A later state that is not maximized does not clear it.
        if (top->IsMaximized())
            record->desktopReportsMaximize = true;
        // Minimized is tested first, so it wins over maximized. The normal rectangle is remembered
        // only when neither holds, or the size to restore would be overwritten.
        if (top->IsIconized())
            type = SIZE_MINIMIZED;
        else if (AfxIsMaximized(*record))
            type = SIZE_MAXIMIZED;
        else
            AfxRememberNormalRect(window);
    }
    // Stored before sending. A paint during the WM_SIZE handler then finds the size unchanged and
    // does not send it again, and the record may no longer exist after the call.
    record->sizedWidth = client.x;
    record->sizedHeight = client.y;
    AfxCallWindowProc(window, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

// Events.

namespace
{
UINT MouseFlags(const wxMouseState& state)
{
    UINT flags = 0;
    if (state.LeftIsDown())
        flags |= MK_LBUTTON;
    if (state.RightIsDown())
        flags |= MK_RBUTTON;
    if (state.MiddleIsDown())
        flags |= MK_MBUTTON;
    if (state.ShiftDown())
        flags |= MK_SHIFT;
    if (state.ControlDown())
        flags |= MK_CONTROL;
    return flags;
}

// Each coordinate keeps its sign in 16 bits, as a captured mouse can be left of or above the
// window. (-3, 10) becomes 0x000AFFFD, and GET_X_LPARAM reads -3 again.
LPARAM PointParam(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// Mouse position in the client coordinates of the window's widget, whichever inner widget reported it.
wxPoint ClientPoint(HWND window, wxWindow* source, wxPoint point)
{
    wxWindow* native = AfxNativeOf(window);
    // The window's own widget already reports in the right coordinates. For an inner widget the
    // point goes by way of the screen.
    if (native == nullptr || native == source)
        return point;
    return native->ScreenToClient(source->ClientToScreen(point));
}

void OnMouse(HWND window, wxWindow* source, wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    UINT message = 0;
    if (type == wxEVT_MOTION)
        message = WM_MOUSEMOVE;
    else if (type == wxEVT_LEFT_DOWN)
        message = WM_LBUTTONDOWN;
    else if (type == wxEVT_LEFT_UP)
        message = WM_LBUTTONUP;
    else if (type == wxEVT_LEFT_DCLICK)
        message = WM_LBUTTONDBLCLK;
    else if (type == wxEVT_RIGHT_DOWN)
        message = WM_RBUTTONDOWN;
    else if (type == wxEVT_RIGHT_UP)
        message = WM_RBUTTONUP;
    else if (type == wxEVT_RIGHT_DCLICK)
        message = WM_RBUTTONDBLCLK;
    else if (type == wxEVT_MIDDLE_DOWN)
        message = WM_MBUTTONDOWN;
    else if (type == wxEVT_MIDDLE_UP)
        message = WM_MBUTTONUP;
    else if (type == wxEVT_MIDDLE_DCLICK)
        message = WM_MBUTTONDBLCLK;
    if (message == 0)
    {
        event.Skip();
        return;
    }
    // The handle may stand for a control made of several widgets, so the point is converted before
    // it is packed.
    const wxPoint point = ClientPoint(window, source, event.GetPosition());
    AfxDeliverEvent(window, message, MouseFlags(event), PointParam(point.x, point.y), &event);
}

void OnWheel(HWND window, wxMouseEvent& event)
{
    // Unlike the button messages, WM_MOUSEWHEEL carries the point in screen coordinates.
    const wxPoint screen = wxGetMousePosition();
    int delta = event.GetWheelRotation();
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        event.Skip();
        return;
    }
    // The rotation goes in the high word with its sign. -120 with Control held gives 0xFF880008,
    // where 0xFF88 is -120 and 8 is MK_CONTROL.
    AfxDeliverEvent(window, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(MouseFlags(event)), static_cast<WORD>(static_cast<SHORT>(delta))),
                    PointParam(screen.x, screen.y), &event);
}

// Keys the windows saw go down and not yet up: a second key-down of one is the key repeating.
std::set<int>& KeysDown()
{
    // One set serves all windows, so a key held while the focus moves still counts as repeating in
    // the next window.
    static std::set<int> keys;
    return keys;
}

// The low word is a repeat count of 1, bit 30 says the key was down before, and bit 31 that it is
// being released. A first press gives 1, a repeat 0x40000001 and a release 0xC0000001. The scan
// code bits stay 0.
LPARAM KeyParam(bool up, bool repeat)
{
    LPARAM value = 1;
    if (repeat || up)
        value |= 1 << 30;
    if (up)
        value |= static_cast<LPARAM>(1u << 31);
    return value;
}

void OnKey(HWND window, wxKeyEvent& event)
{
    const int vk = AfxVirtualKeyFromWx(event.GetKeyCode());
    if (vk == 0)
    {
        event.Skip();
        return;
    }
    const bool up = event.GetEventType() == wxEVT_KEY_UP;
    // Alt together with Control is how AltGr can arrive, and that types ordinary characters, so it
    // is not a system key.
    const bool system = event.AltDown() && !event.ControlDown();
    const UINT message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // Read before the key is inserted below, or each first press would look like a repeat.
    const bool repeat = !up && KeysDown().count(vk) != 0;
    if (up)
        KeysDown().erase(vk);
    else
        KeysDown().insert(vk);
    AfxDeliverEvent(window, message, static_cast<WPARAM>(vk), KeyParam(up, repeat), &event);
}

void OnChar(HWND window, wxKeyEvent& event)
{
    const AfxWindowRecord* record = AfxFindRecord(window);
    // Taken before the delivery, since the handler may destroy the window and its record.
    const bool keysEndHere = record != nullptr && record->behaviour->KeysEndAtDefault();
    int code = static_cast<int>(event.GetUnicodeKey());
    // Without a Unicode character, only control codes below 32, such as Backspace (8), and Delete
    // count as characters. Arrow and function keys have larger codes and become 0, so they send no
    // character message.
    if (code == WXK_NONE)
        code = event.GetKeyCode() < 32 || event.GetKeyCode() == WXK_DELETE ? event.GetKeyCode() : 0;
    if (code == 0)
    {
        event.Skip(!keysEndHere);
        return;
    }
    const UINT message = event.AltDown() && !event.ControlDown() ? WM_SYSCHAR : WM_CHAR;
    AfxDeliverEvent(window, message, static_cast<WPARAM>(code), KeyParam(false, false), &event);
    // Overrides what AfxDeliverEvent decided. Such a window ends the key even if its default
    // handling ran.
    if (keysEndHere)
        event.Skip(false);
}

// The top-level window sees a key before the window with the focus: that is where the pre-translation runs
// (accelerators, dialog keys), as the message loop does before it dispatches a key.
void OnCharHook(wxKeyEvent& event)
{
    const int vk = AfxVirtualKeyFromWx(event.GetKeyCode());
    // The message is addressed to the window with the focus, not to the top-level window whose
    // hook this is.
    HWND focus = ::GetFocus();
    if (vk == 0 || focus == nullptr)
    {
        event.Skip();
        return;
    }
    const bool system = event.AltDown() && !event.ControlDown();
    MSG msg = MakeMsgWithPoint(focus, system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk),
                               KeyParam(false, KeysDown().count(vk) != 0));
    // Returning without Skip() ends the key, so the focused widget gets no key-down of its own for
    // it. The same holds when the pre-translation uses it up.
    if (AfxQueueIfLooping(msg))
        return;
    if (AfxPreTranslateMessage(&msg))
        return;
    // The key now goes on to the focused widget and OnKey, whose delivery does not offer it to the
    // pre-translation again.
    event.Skip();
}

void OnPaint(HWND window, wxPaintEvent& event)
{
    // A window is painted at the size its last WM_SIZE told: the toolkit reports a widget's size at its realisation
    // and may give it its real allocation afterwards without another size event.
    AfxSendSize(window, true);
    // Looked up only after the size was sent, because a WM_SIZE handler may destroy the window.
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
    {
        event.Skip();
        return;
    }
    // A widget that paints itself does so when the window's default handling is reached, because
    // the event is then skipped on to it.
    if (record->behaviour->NativePaint())
    {
        AfxDeliverEvent(window, WM_PAINT, 0, 0, &event);
        return;
    }
    // Windows of our own draw: one paint DC serves the erase and the paint, as BeginPaint's does.
    wxPaintDC paintDc(record->native);
    // Declared after the paint DC, so it ends before the DC does.
    AfxPaintScope scope(record->native, &paintDc);
    {
        CDC eraseDc;
        eraseDc.AttachWx(&paintDc, false);
        AfxCallWindowProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(eraseDc.m_hDC), 0);
        // Detached before eraseDc goes out of scope, as the paint DC belongs to this function and
        // still has WM_PAINT to serve.
        eraseDc.DetachWx();
    }
    // The erase handler may have destroyed the window.
    if (AfxFindRecord(window) != nullptr)
        AfxCallWindowProc(window, WM_PAINT, 0, 0);
}

void OnSize(HWND window, wxSizeEvent& event)
{
    event.Skip();
    AfxSendSize(window);
}

void OnMove(HWND window, wxMoveEvent& event)
{
    event.Skip();
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->native == nullptr)
        return;
    AfxRememberNormalRect(window);
    // WM_MOVE tells where the client area begins, not the frame. A widget at (100, 50) whose
    // client area starts at (0, 24) reports (100, 74).
    const wxPoint origin = record->native->GetClientAreaOrigin() + record->native->GetScreenPosition();
    AfxCallWindowProc(window, WM_MOVE, 0, PointParam(origin.x, origin.y));
}

void OnFocus(HWND window, wxFocusEvent& event, bool gained)
{
    event.Skip();
    // Null when the toolkit names no other window, for instance when the focus goes to another
    // program.
    const HWND other = event.GetWindow() != nullptr ? AfxHandleOf(event.GetWindow()) : nullptr;
    // The focus only moved between inner widgets of one window, which for the window is no change.
    if (other == window)
        return;
    AfxCallWindowProc(window, gained ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
}

void OnClose(HWND window, wxCloseEvent& event)
{
    // The event is not skipped, so the toolkit does not destroy the window itself. If the window
    // still exists afterwards, its handler refused, and the close is vetoed where that is allowed.
    AfxCallWindowProc(window, WM_CLOSE, 0, 0);
    if (AfxFindRecord(window) != nullptr && event.CanVeto())
        event.Veto();
}

void OnActivate(HWND window, wxActivateEvent& event)
{
    event.Skip();
    AfxCallWindowProc(window, WM_ACTIVATE, event.GetActive() ? WA_ACTIVE : WA_INACTIVE, 0);
}

void OnScrollWin(HWND window, wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    UINT code = SB_ENDSCROLL;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        code = SB_LINEUP;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        code = SB_LINEDOWN;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        code = SB_PAGEUP;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        code = SB_PAGEDOWN;
    else if (type == wxEVT_SCROLLWIN_THUMBTRACK)
        code = SB_THUMBTRACK;
    else if (type == wxEVT_SCROLLWIN_THUMBRELEASE)
        code = SB_THUMBPOSITION;
    else if (type == wxEVT_SCROLLWIN_TOP)
        code = SB_TOP;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        code = SB_BOTTOM;
    const UINT message = event.GetOrientation() == wxHORIZONTAL ? WM_HSCROLL : WM_VSCROLL;
    const WORD position = static_cast<WORD>(event.GetPosition());
    AfxCallWindowProc(window, message, MAKEWPARAM(static_cast<WORD>(code), position), 0);
    // Releasing the thumb sends two messages, the final position and then the end of scrolling.
    // The first handler may destroy the window, hence the check.
    if (code == SB_THUMBPOSITION && AfxFindRecord(window) != nullptr)
        AfxCallWindowProc(window, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void OnCaptureLost(HWND window, wxMouseCaptureLostEvent&)
{
    // wxWidgets requires a window that captures the mouse to handle this event.
    AfxCaptureLost(window);
}
} // namespace

// The source may be an inner widget of the window. The handlers keep the handle, not the record,
// so an event that arrives after the record is gone finds none and is passed over.
void AfxBindMouseInput(HWND window, wxWindow* source)
{
    for (const auto& type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN,
                             wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK})
        source->Bind(type, [window, source](wxMouseEvent& e) { OnMouse(window, source, e); });
}

// Needs a record whose handle, widget and behaviour are set. Input is bound on each widget the
// behaviour names, while painting, size and scrolling come from the main widget alone.
void AfxBindWindowEvents(AfxWindowRecord& record)
{
    const HWND window = record.handle;
    wxWindow* native = record.native;
    for (wxWindow* input : record.behaviour->InputWidgets(record))
    {
        AfxBindMouseInput(window, input);
        input->Bind(wxEVT_MOUSEWHEEL, [window](wxMouseEvent& e) { OnWheel(window, e); });
        input->Bind(wxEVT_KEY_DOWN, [window](wxKeyEvent& e) { OnKey(window, e); });
        input->Bind(wxEVT_KEY_UP, [window](wxKeyEvent& e) { OnKey(window, e); });
        input->Bind(wxEVT_CHAR, [window](wxKeyEvent& e) { OnChar(window, e); });
        input->Bind(wxEVT_SET_FOCUS, [window](wxFocusEvent& e) { OnFocus(window, e, true); });
        input->Bind(wxEVT_KILL_FOCUS, [window](wxFocusEvent& e) { OnFocus(window, e, false); });
        input->Bind(wxEVT_MOUSE_CAPTURE_LOST, [window](wxMouseCaptureLostEvent& e) { OnCaptureLost(window, e); });
    }
    native->Bind(wxEVT_PAINT, [window](wxPaintEvent& e) { OnPaint(window, e); });
    native->Bind(wxEVT_SIZE, [window](wxSizeEvent& e) { OnSize(window, e); });
    for (const auto& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        native->Bind(type, [window](wxScrollWinEvent& e) { OnScrollWin(window, e); });
    native->Bind(wxEVT_DESTROY, [native](wxWindowDestroyEvent& e) {
        e.Skip();
        // Destroy events of child widgets travel up to their parents, so only the widget's own one
        // may clear the link.
        if (e.GetWindow() == native)
            AfxForgetNative(native);
    });
    if (record.topLevel)
    {
        native->Bind(wxEVT_MOVE, [window](wxMoveEvent& e) { OnMove(window, e); });
        native->Bind(wxEVT_CLOSE_WINDOW, [window](wxCloseEvent& e) { OnClose(window, e); });
        native->Bind(wxEVT_ACTIVATE, [window](wxActivateEvent& e) { OnActivate(window, e); });
        // Bound without a handle, because OnCharHook asks for the focused window at each key.
        native->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& e) { OnCharHook(e); });
    }
}
