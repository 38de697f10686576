#pragma once
// Internal to the window layer: the record behind each window handle, and the behaviour that gives a window kind
// its wx widget and its default procedure. Only the layer's own sources include this header.

#include "mfc/window/CWnd.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class wxEvent;
class wxPoint;
class wxString;
class wxWindow;
struct AfxWindowRecord;

// What a kind of window is: how its widget is made and what its default procedure does.
class AfxWindowBehaviour
{
public:
    virtual ~AfxWindowBehaviour() = default;
    // Makes the widget as a child of parent (null for a top-level window). cs holds pixels.
    virtual wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) = 0;
    // The kind's own answer to a message that nobody handled before it; false leaves it to the widget.
    virtual bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
    {
        (void)record, (void)message, (void)wParam, (void)lParam, (void)result;
        return false;
    }
    // Called once the widget exists and the record is registered (binding extra events, initial state).
    virtual void Attached(AfxWindowRecord& record) { (void)record; }
    // The widget whose events carry the window's mouse and key input (a composite control's inner widget).
    virtual std::vector<wxWindow*> InputWidgets(AfxWindowRecord& record);
    // True when the widget paints itself and a WM_PAINT that nobody handles must reach it.
    virtual bool NativePaint() const { return true; }
    // The object that stands for a window of this kind that nobody subclassed.
    virtual std::unique_ptr<CWnd> MakeDefaultObject() { return std::make_unique<CWnd>(); }
    // The kind's control class for DRAWITEMSTRUCT, 0 when not owner-drawn.
    virtual UINT OwnerDrawType() const { return 0; }
    // False for windows a GL device draws: their paint gets no drawing context.
    virtual bool DrawsWithGdi() const { return true; }
    // The system colour the default WM_ERASEBKGND fills with.
    virtual int BackgroundSysColor() const { return COLOR_WINDOW; }
    // True when a key the window's procedure leaves to the default procedure goes no further, as the system's
    // default procedure does nothing with keys: the toolkit must not move the focus away with an arrow key or Tab.
    virtual bool KeysEndAtDefault() const { return false; }
};

// A window's timer. Its ticks wait behind input, paints, layouts and the toolkit's idle work, as the system makes a
// timer message only when nothing else is waiting: a handler slower than its period (a view drawing each tick) must
// not keep the other windows from ever being drawn.
class AfxTimer
{
public:
    AfxTimer(HWND window, UINT_PTR id, void (*callback)(HWND, UINT, UINT_PTR, DWORD))
        : m_Window(window), m_Id(id), m_Callback(callback)
    {
    }
    ~AfxTimer();
    AfxTimer(const AfxTimer&) = delete;
    AfxTimer& operator=(const AfxTimer&) = delete;
    void Start(int milliseconds);
    void Notify();

private:
    HWND m_Window;
    UINT_PTR m_Id;
    void (*m_Callback)(HWND, UINT, UINT_PTR, DWORD);
    unsigned m_Source = 0;
};

struct AfxWindowRecord
{
    HWND handle = nullptr;
    wxWindow* native = nullptr;
    CWnd* wnd = nullptr;
    std::unique_ptr<CWnd> defaultObject;
    std::unique_ptr<AfxWindowBehaviour> behaviour;
    HWND parent = nullptr;
    HWND owner = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT id = 0;
    UINT classStyle = 0;
    std::u16string text;
    HFONT font = nullptr;
    HMENU menu = nullptr;
    bool topLevel = false;
    bool destroying = false;
    int redrawLocks = 0;
    // The client size the last WM_SIZE told the window; -1 before the first.
    int sizedWidth = -1;
    int sizedHeight = -1;
    // Maximising is the window manager's to carry out; without one (a bare X server) the request stands for it.
    bool maximizeRequested = false;
    bool desktopReportsMaximize = false;
    std::map<UINT_PTR, std::unique_ptr<AfxTimer>> timers;
    // Scroll bars of the window itself: range, page and position as the window set them.
    SCROLLINFO scroll[2] = {{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0}, {sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0}};
    std::vector<HWND> children;
};

// The registry of live windows.
AfxWindowRecord* AfxFindRecord(HWND window);
// Top-level windows in the order they were made.
const std::vector<AfxWindowRecord*>& AfxTopLevelRecords();
AfxWindowRecord* AfxRecordFromNative(const wxWindow* native);
wxWindow* AfxNativeOf(HWND window);
// Brings the shown windows the top-level window owns above it, as the system keeps owned windows above their owner
// (a display without a window manager does not).
void AfxRaiseOwnedWindows(HWND owner);
HWND AfxHandleOf(const wxWindow* native);

// Creates the window of a kind: registers the record, attaches the object (null: the kind's default object), makes
// the widget, sends WM_CREATE (which may refuse) and the first WM_SIZE and WM_MOVE, and shows it with WS_VISIBLE.
HWND AfxCreateWindow(CWnd* object, std::unique_ptr<AfxWindowBehaviour> behaviour, CREATESTRUCT& cs);
// The behaviour of a class name ("BUTTON", "EDIT", ..., a registered class, or null for a plain window).
std::unique_ptr<AfxWindowBehaviour> AfxBehaviourForClass(LPCTSTR className, DWORD style);
// Tears a window and its children down: WM_DESTROY parents first, WM_NCDESTROY children first, then the widget.
bool AfxDestroyWindow(HWND window);

// Tells the window its client size as it is now (WM_SIZE), or only when it differs from the size last told.
void AfxSendSize(HWND window, bool onlyWhenChanged = false);

// Sends a message to the window's object (or its default procedure when it has none).
LRESULT AfxCallWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The kind's default procedure and the layer's common defaults.
LRESULT AfxDefWindowProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);

// Delivers a message that came from a widget event: input goes through the pre-translation of the window's
// ancestors and the application first (true: taken there). The event is skipped (left to the widget) exactly when
// the window's default procedure ran for it.
void AfxDeliverEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, wxEvent* event);
// Binds the widget's events to messages of the window.
void AfxBindWindowEvents(AfxWindowRecord& record);
// The mouse over a widget laid on the window is the window's mouse, at the window's client coordinates.
void AfxBindMouseInput(HWND window, wxWindow* source);

// wx deleted a widget by itself: its window's records go too.
void AfxForgetNative(const wxWindow* native);
// The widget lost the mouse capture.
void AfxCaptureLost(HWND window);
// The message being handled (innermost), for Default and GetCurrentMessage; its pt is the cursor's position only
// when asked for with the point.
const MSG* AfxCurrentMessage(bool withPoint = false);
// The application's pre-translation of a message from the loop (accelerators, dialog keys, tool-tip relays).
BOOL AfxPreTranslateMessage(MSG* msg);

// The default procedure ran but refused the event (a character a control does not take): the widget must not
// handle it either.
void AfxKeepEventFromWidget();
// Message boxes that are up, for FindWindow by title.
void AfxNoteBoxOpened(const std::u16string& title);
void AfxNoteBoxClosed(const std::u16string& title);
// The cursor in screen coordinates; tests may place it without moving the pointer of the display.
wxPoint AfxCursorPosition();
void AfxSetCursorPosition(wxPoint point);
// The pointer moved over one of our windows: the next position is asked of the display.
void AfxForgetCursorPosition();

// Placement of a window: show state and restored rectangle (work-area coordinates for top-level windows).
BOOL AfxGetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL AfxSetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
// Keeps the restored rectangle of a top-level window while it is neither maximised nor minimised.
void AfxRememberNormalRect(HWND window);
void AfxDragAcceptFiles(HWND window, bool accept);
bool AfxIsMaximized(const AfxWindowRecord& record);

// Text between the framework (UTF-16) and wx.
std::u16string AfxFromWx(const wxString& text);
wxString AfxToWx(const std::u16string& text);
wxString AfxToWx(LPCTSTR text);
