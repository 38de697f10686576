/*
 * Turns a list of macros in a class's source into a static table that pairs what to match with a
 * function that makes the call. A dispatcher fills an AfxMsgCall, takes the table of the object's
 * most derived class, climbs towards the base classes through pfnGetBaseMap and runs the thunk of
 * a matching entry. The thunk unpacks the raw parameters, calls the member function and leaves its
 * answer in the same AfxMsgCall. The class declares the map with DECLARE_MESSAGE_MAP, and one
 * source file defines it between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP with the entries in
 * between.
 */
#pragma once
// Message maps: the tables through which a class names the messages, commands and notifications it handles.
// Each entry's thunk cracks the message's parameters and calls the handler on the class that wrote the map, so the
// handlers keep the framework's signatures (OnTimer(UINT_PTR), OnLButtonDown(UINT, CPoint), ...).

#include "mfc/core/AfxTypes.h"

// A forward declaration is enough here because the thunk type just passes a pointer. The source
// file that writes a map needs the full class, since the downcast in AFX_THIS depends on the
// inheritance being known.
class CCmdTarget;

// One message, command or notification on its way to a handler.
struct AfxMsgCall
{
    // The number to match. For folded and reflected messages it is the framework's number, such as
    // WM_CTLCOLOR or OCM_NOTIFY, and not the one the system sent.
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The command or control number. The colour entries read the CTLCOLOR_ kind from this field
    // instead, so whoever builds such a call has to put the kind here.
    UINT cmdId = 0;
    // The notification code as a signed int, to be compared with the code of an entry.
    // CN_UPDATE_COMMAND_UI (-1) marks an update request.
    int cmdCode = 0;
    // Carries the CCmdUI object of an update request. The update thunks cast it straight back from
    // void*, so it must have been stored as exactly a CCmdUI pointer.
    void* pExtra = nullptr;
    // Starts at 0 and stays 0 when the handler returns nothing. Notification handlers receive the
    // address of this field and write their answer through it.
    LRESULT result = 0;
    // Handlers of the _EX kinds may answer "not handled", so routing goes on.
    BOOL handled = TRUE;
};

using AfxMsgThunk = void (*)(CCmdTarget* target, AfxMsgCall& call);

// One row of a map. The rows are filled by position, so the order of these fields must match the
// braces in AFX_ENTRY and in END_MESSAGE_MAP.
struct AFX_MSGMAP_ENTRY
{
    UINT message;
    // Signed, so that the negative common-control codes and CN_UPDATE_COMMAND_UI fit. Entries for
    // plain window messages hold 0 here.
    int code;
    UINT id;
    // The end of the range, with the number itself included. Entries for a single id repeat it, so
    // one test, id <= n <= lastId, serves both kinds.
    UINT lastId;
    AfxMsgThunk thunk;
};

// A class's table and the way to its base class's table. It holds no entry count, so the end can
// be found just through the closing row that END_MESSAGE_MAP adds.
struct AFX_MSGMAP
{
    // A function and not a pointer to the base's map, so the base table is not fetched until a
    // search climbs that far.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Goes in the class body. It ends with protected access in force, so members declared after it are
// protected unless a new access label follows. The override needs a base class with a virtual
// GetMessageMap, which is what lets a dispatcher holding a base pointer reach the most derived
// map.
#define DECLARE_MESSAGE_MAP()                                                                                       \
protected:                                                                                                          \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                   \
    const AFX_MSGMAP* GetMessageMap() const override;

// Defines both functions and opens the entry array, which stays open until END_MESSAGE_MAP, so the
// two must be used as a pair with nothing but entries between them. The virtual function simply
// forwards to the static one, which can also be called without an object, as a derived class's map
// does. The two aliases let the later macros name the classes without repeating them, and sizeof
// stops compilation if the class is just forward-declared.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                      \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                               \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                 \
    {                                                                                                               \
        using ThisClass = theClass;                                                                                 \
        using TheBaseClass = baseClass;                                                                             \
        static_assert(sizeof(ThisClass) > 0, "message map of an incomplete class");                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the closing row, whose null thunk marks the end of the table, and then links the array to
// the base class. Both tables are function-local statics, so they are set up once, on the first
// call, and the returned pointer stays valid afterwards.
#define END_MESSAGE_MAP()                                                                                           \
    {0, 0, 0, 0, nullptr}                                                                                           \
    }                                                                                                               \
    ;                                                                                                               \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                   \
    return &messageMap;                                                                                             \
    }

// An unchecked downcast. It holds because a map is reached through the object's own GetMessageMap
// or a base of it, so the target is a ThisClass. It would not compile if CCmdTarget were a virtual
// base.
#define AFX_THIS static_cast<ThisClass*>(t__)
// Builds one row with a lambda that captures nothing and so converts to a plain function pointer.
// The lambda sits inside a member function of the class and may therefore call private and
// protected handlers. A body may contain commas just inside parentheses, since a bare one would be
// taken as the start of another macro argument.
#define AFX_ENTRY(message, code, id, lastId, body)                                                                  \
    {message, code, id, lastId, [](CCmdTarget* t__, AfxMsgCall& c__) { body; }},
// For messages that are matched by number alone, with code and both ids left at 0.
#define AFX_MSG_ENTRY(message, body) AFX_ENTRY(message, 0, 0, 0, body)

// Commands and command updates.
#define ON_COMMAND(id, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, (void)c__; AFX_THIS->fn())
// The handler gets the command number and returns a BOOL. FALSE clears handled and lets routing
// continue, whereas ON_COMMAND leaves handled TRUE whatever its handler does.
#define ON_COMMAND_EX(id, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, id, c__.handled = AFX_THIS->fn(c__.cmdId))
// One handler for a run of commands. It is given the number so that it can work out which one was
// meant; with ID_FILE_MRU_FILE1 as the start, command 0xE112 is entry 2 counted from 0.
#define ON_COMMAND_RANGE(id, idLast, fn) AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, AFX_THIS->fn(c__.cmdId))
#define ON_COMMAND_EX_RANGE(id, idLast, fn)                                                                         \
    AFX_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, c__.handled = AFX_THIS->fn(c__.cmdId))
// Shares WM_COMMAND and the id with the command's own entry, and just the code -1 keeps the two
// apart. The handler sets the state through the CCmdUI object and returns nothing, so handled
// stays TRUE.
#define ON_UPDATE_COMMAND_UI(id, fn)                                                                                \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AFX_THIS->fn(static_cast<CCmdUI*>(c__.pExtra)))
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn)                                                                  \
    AFX_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AFX_THIS->fn(static_cast<CCmdUI*>(c__.pExtra)))
// The notification code takes the place that CN_COMMAND has in a command entry. The cast is needed
// because the codes are unsigned and a narrowing conversion is not allowed inside braces. The void
// cast silences the unused-parameter warning, as the handler takes no arguments.
#define ON_CONTROL(code, id, fn) AFX_ENTRY(WM_COMMAND, static_cast<int>(code), id, id, (void)c__; AFX_THIS->fn())
#define ON_CONTROL_RANGE(code, id, idLast, fn)                                                                      \
    AFX_ENTRY(WM_COMMAND, static_cast<int>(code), id, idLast, AFX_THIS->fn(c__.cmdId))
// BN_CLICKED is 0 and so is CN_COMMAND, so this gives the same row as ON_COMMAND for the same id
// and handler. Listing both for one id makes two rows that match the same event.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_BN_SETFOCUS(id, fn) ON_CONTROL(BN_SETFOCUS, id, fn)
#define ON_BN_KILLFOCUS(id, fn) ON_CONTROL(BN_KILLFOCUS, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_EN_MAXTEXT(id, fn) ON_CONTROL(EN_MAXTEXT, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
#define ON_STN_DBLCLK(id, fn) ON_CONTROL(STN_DBLCLK, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_SETFOCUS(id, fn) ON_CONTROL(LBN_SETFOCUS, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_DBLCLK(id, fn) ON_CONTROL(CBN_DBLCLK, id, fn)
#define ON_CBN_SETFOCUS(id, fn) ON_CONTROL(CBN_SETFOCUS, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_EDITUPDATE(id, fn) ON_CONTROL(CBN_EDITUPDATE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_SELENDCANCEL(id, fn) ON_CONTROL(CBN_SELENDCANCEL, id, fn)

// Notifications (WM_NOTIFY): the handler takes the header and the result.
#define ON_NOTIFY(code, id, fn)                                                                                     \
    AFX_ENTRY(WM_NOTIFY, static_cast<int>(code), id, id,                                                            \
              AFX_THIS->fn(reinterpret_cast<NMHDR*>(c__.lParam), &c__.result))
// Unlike ON_NOTIFY, the handler also receives the control number as its first argument, since the
// row covers several controls.
#define ON_NOTIFY_RANGE(code, id, idLast, fn)                                                                       \
    AFX_ENTRY(WM_NOTIFY, static_cast<int>(code), id, idLast,                                                        \
              AFX_THIS->fn(c__.cmdId, reinterpret_cast<NMHDR*>(c__.lParam), &c__.result))
// The returned BOOL goes to handled and the answer for the sender goes through the result pointer.
// These are separate: a handler can set a result and still return FALSE to let routing go on.
#define ON_NOTIFY_EX(code, id, fn)                                                                                  \
    AFX_ENTRY(WM_NOTIFY, static_cast<int>(code), id, id,                                                            \
              c__.handled = AFX_THIS->fn(c__.cmdId, reinterpret_cast<NMHDR*>(c__.lParam), &c__.result))

// Reflected notifications: handled by the control that sent them, before its parent sees them.
#define ON_NOTIFY_REFLECT(code, fn)                                                                                 \
    AFX_ENTRY(OCM_NOTIFY, static_cast<int>(code), 0, 0,                                                             \
              AFX_THIS->fn(reinterpret_cast<NMHDR*>(c__.lParam), &c__.result))
// The reflected form that can pass the notification on by returning FALSE. Its handler takes just
// the header and the result, without the control number that ON_NOTIFY_EX supplies, because the
// receiver is the control itself.
#define ON_NOTIFY_REFLECT_EX(code, fn)                                                                              \
    AFX_ENTRY(OCM_NOTIFY, static_cast<int>(code), 0, 0,                                                             \
              c__.handled = AFX_THIS->fn(reinterpret_cast<NMHDR*>(c__.lParam), &c__.result))
// Matches OCM_COMMAND and leaves both ids at 0, so a control can use it without knowing which
// number its parent gave it. With the plain form handled stays TRUE; the _EX form lets the handler
// decide.
#define ON_CONTROL_REFLECT(code, fn) AFX_ENTRY(OCM_COMMAND, static_cast<int>(code), 0, 0, (void)c__; AFX_THIS->fn())
#define ON_CONTROL_REFLECT_EX(code, fn)                                                                             \
    AFX_ENTRY(OCM_COMMAND, static_cast<int>(code), 0, 0, c__.handled = AFX_THIS->fn())
// The position is the high word read as signed, so 0xFFFF becomes -1. No scroll-bar argument is
// passed, because the control that gets the call is the one that was scrolled.
#define ON_WM_HSCROLL_REFLECT()                                                                                     \
    AFX_MSG_ENTRY(OCM_HSCROLL, AFX_THIS->HScroll(LOWORD(c__.wParam), static_cast<SHORT>(HIWORD(c__.wParam))))
#define ON_WM_VSCROLL_REFLECT()                                                                                     \
    AFX_MSG_ENTRY(OCM_VSCROLL, AFX_THIS->VScroll(LOWORD(c__.wParam), static_cast<SHORT>(HIWORD(c__.wParam))))
// The handler returns a brush handle, which travels back as the message result. The thunk does not
// touch handled, so a null brush by itself does not mark the message as unhandled.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                    \
    AFX_MSG_ENTRY(OCM_CTLCOLOR, c__.result = reinterpret_cast<LRESULT>(AFX_THIS->CtlColor(                          \
                                    CDC::FromHandle(reinterpret_cast<HDC>(c__.wParam)), static_cast<UINT>(c__.cmdId))))

// Any message by number: LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, fn) AFX_MSG_ENTRY(message, c__.result = AFX_THIS->fn(c__.wParam, c__.lParam))

// Window messages, cracked.
#define ON_WM_CREATE()                                                                                              \
    AFX_MSG_ENTRY(WM_CREATE, c__.result = AFX_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(c__.lParam)))
// Passes nothing on, so the handler works from the object's own state.
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, (void)c__; AFX_THIS->OnDestroy())
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, (void)c__; AFX_THIS->OnNcDestroy())
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, (void)c__; AFX_THIS->OnClose())
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, (void)c__; AFX_THIS->OnPaint())
// The answer matters: nonzero says that the background has been dealt with, and 0 leaves it to be
// erased when painting.
#define ON_WM_ERASEBKGND()                                                                                          \
    AFX_MSG_ENTRY(WM_ERASEBKGND,                                                                                    \
                  c__.result = AFX_THIS->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(c__.wParam))))
// The first argument is a SIZE_ type. A minimised window reports a width and height of 0, so
// handlers that divide by the size must check it first.
#define ON_WM_SIZE()                                                                                                \
    AFX_MSG_ENTRY(WM_SIZE, AFX_THIS->OnSize(static_cast<UINT>(c__.wParam), GET_X_LPARAM(c__.lParam),                \
                                            GET_Y_LPARAM(c__.lParam)))
// Coordinates are signed 16-bit halves, so a low word of 0xFFF8 gives x = -8, as happens on a
// monitor left of the main one.
#define ON_WM_MOVE() AFX_MSG_ENTRY(WM_MOVE, AFX_THIS->OnMove(GET_X_LPARAM(c__.lParam), GET_Y_LPARAM(c__.lParam)))
#define ON_WM_TIMER() AFX_MSG_ENTRY(WM_TIMER, AFX_THIS->OnTimer(static_cast<UINT_PTR>(c__.wParam)))
#define ON_WM_SHOWWINDOW()                                                                                          \
    AFX_MSG_ENTRY(WM_SHOWWINDOW,                                                                                    \
                  AFX_THIS->OnShowWindow(static_cast<BOOL>(c__.wParam), static_cast<UINT>(c__.lParam)))
// The window passed in is the one losing the focus, and in ON_WM_KILLFOCUS it is the one gaining
// it. The system can send a null handle in both cases, so a handler must not assume there is
// another window.
#define ON_WM_SETFOCUS()                                                                                            \
    AFX_MSG_ENTRY(WM_SETFOCUS, AFX_THIS->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c__.wParam))))
#define ON_WM_KILLFOCUS()                                                                                           \
    AFX_MSG_ENTRY(WM_KILLFOCUS, AFX_THIS->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(c__.wParam))))
// The low word of wParam is a WA_ state and the high word is nonzero when the window is minimised,
// so the two must be split before the state is compared.
#define ON_WM_ACTIVATE()                                                                                            \
    AFX_MSG_ENTRY(WM_ACTIVATE, AFX_THIS->OnActivate(LOWORD(c__.wParam),                                             \
                                                    CWnd::FromHandle(reinterpret_cast<HWND>(c__.lParam)),           \
                                                    HIWORD(c__.wParam) != 0))
#define ON_WM_ACTIVATEAPP()                                                                                         \
    AFX_MSG_ENTRY(WM_ACTIVATEAPP,                                                                                   \
                  AFX_THIS->OnActivateApp(static_cast<BOOL>(c__.wParam), static_cast<DWORD>(c__.lParam)))
#define ON_WM_ENDSESSION() AFX_MSG_ENTRY(WM_ENDSESSION, AFX_THIS->OnEndSession(static_cast<BOOL>(c__.wParam)))
#define ON_WM_WINDOWPOSCHANGED()                                                                                    \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, AFX_THIS->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(c__.lParam)))
// The handler gets the live structure and can change the coming move or size by writing to it. In
// ON_WM_WINDOWPOSCHANGED the change has already happened, so writing there has no such use.
#define ON_WM_WINDOWPOSCHANGING()                                                                                   \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, AFX_THIS->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(c__.lParam)))
#define ON_WM_GETMINMAXINFO()                                                                                       \
    AFX_MSG_ENTRY(WM_GETMINMAXINFO, AFX_THIS->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(c__.lParam)))
// wParam goes through whole as the flags and lParam is unpacked by CPoint. The client-area button
// messages give MK_ bits and client coordinates.
#define AFX_MOUSE_ENTRY(message, fn)                                                                                \
    AFX_MSG_ENTRY(message, AFX_THIS->fn(static_cast<UINT>(c__.wParam), CPoint(c__.lParam)))
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_MBUTTONDBLCLK, OnMButtonDblClk)
// Shares the mouse layout, but for this message wParam is a hit-test code such as HTCAPTION and
// the point is in screen coordinates. The first argument must therefore not be tested against the
// MK_ bits.
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
// The low word holds the MK_ bits and the signed high word the rotation, 120 to a notch. A wParam
// of 0x00780008 means one notch forward with Ctrl held. The point is in screen coordinates, unlike
// that of the button messages, so convert it before hit-testing.
#define ON_WM_MOUSEWHEEL()                                                                                          \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, c__.result = AFX_THIS->OnMouseWheel(LOWORD(c__.wParam),                            \
                                                                     GET_WHEEL_DELTA_WPARAM(c__.wParam),            \
                                                                     CPoint(c__.lParam)))
// The key or character comes whole, and lParam is split into a repeat count and flags. An lParam
// of 0xC01E0001 gives a count of 1 and flags 0xC01E, whose low byte is the scan code 0x1E and
// whose top bit says that the key was released.
#define AFX_KEY_ENTRY(message, fn)                                                                                  \
    AFX_MSG_ENTRY(message, AFX_THIS->fn(static_cast<UINT>(c__.wParam), LOWORD(static_cast<uintptr_t>(c__.lParam)),  \
                                        HIWORD(static_cast<uintptr_t>(c__.lParam))))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
// The handler's DLGC_ bits become the result. Returning too few of them makes a dialog take keys
// that the control expected.
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, c__.result = AFX_THIS->OnGetDlgCode())
// The code is the low word of wParam and the position the high word read as signed, so a position
// of 40000 would arrive as -25536. The position has meaning just for the two thumb codes.
#define AFX_SCROLL_ENTRY(message, fn)                                                                               \
    AFX_MSG_ENTRY(message, AFX_THIS->fn(LOWORD(c__.wParam), static_cast<SHORT>(HIWORD(c__.wParam)),                 \
                                        reinterpret_cast<CScrollBar*>(                                              \
                                            CWnd::FromHandle(reinterpret_cast<HWND>(c__.lParam)))))
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
#define ON_WM_INITMENU()                                                                                            \
    AFX_MSG_ENTRY(WM_INITMENU, AFX_THIS->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(c__.wParam))))
// The second argument is the popup's index within its parent menu, and the last is TRUE for the
// window menu, which a handler that fills in its own items will usually skip.
#define ON_WM_INITMENUPOPUP()                                                                                       \
    AFX_MSG_ENTRY(WM_INITMENUPOPUP,                                                                                 \
                  AFX_THIS->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(c__.wParam)),                 \
                                            LOWORD(static_cast<uintptr_t>(c__.lParam)),                             \
                                            HIWORD(static_cast<uintptr_t>(c__.lParam)) != 0))
// The menu is handed over as a raw HMENU, unlike in the two entries before it. When a menu closes
// the flags arrive as 0xFFFF with a null menu, so a handler has to check for that before looking
// up an item.
#define ON_WM_MENUSELECT()                                                                                          \
    AFX_MSG_ENTRY(WM_MENUSELECT, AFX_THIS->OnMenuSelect(LOWORD(c__.wParam), HIWORD(c__.wParam),                     \
                                                        reinterpret_cast<HMENU>(c__.lParam)))
// The point is in screen coordinates. When the keyboard opens the menu, both coordinates are sent
// as -1, and the handler has to choose a place itself.
#define ON_WM_CONTEXTMENU()                                                                                         \
    AFX_MSG_ENTRY(WM_CONTEXTMENU, AFX_THIS->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(c__.wParam)),     \
                                                          CPoint(c__.lParam)))
// The low word of lParam is the hit-test code and the high word the mouse message, so 0x02000001
// is WM_MOUSEMOVE over HTCLIENT. A nonzero answer says that the cursor has been set and stops
// further processing.
#define ON_WM_SETCURSOR()                                                                                           \
    AFX_MSG_ENTRY(WM_SETCURSOR, c__.result = AFX_THIS->OnSetCursor(                                                 \
                                    CWnd::FromHandle(reinterpret_cast<HWND>(c__.wParam)),                           \
                                    LOWORD(static_cast<uintptr_t>(c__.lParam)),                                     \
                                    HIWORD(static_cast<uintptr_t>(c__.lParam))))
#define ON_WM_DRAWITEM()                                                                                            \
    AFX_MSG_ENTRY(WM_DRAWITEM, AFX_THIS->OnDrawItem(static_cast<int>(c__.wParam),                                   \
                                                    reinterpret_cast<LPDRAWITEMSTRUCT>(c__.lParam)))
// The handler answers by writing the item's size into the structure, as it returns nothing. For
// menus the control number in the first argument is 0.
#define ON_WM_MEASUREITEM()                                                                                         \
    AFX_MSG_ENTRY(WM_MEASUREITEM, AFX_THIS->OnMeasureItem(static_cast<int>(c__.wParam),                             \
                                                          reinterpret_cast<LPMEASUREITEMSTRUCT>(c__.lParam)))
// The kind is read from cmdId and not from either parameter, because wParam and lParam already
// hold the device context and the control. The brush that the handler returns becomes the message
// result.
#define ON_WM_CTLCOLOR()                                                                                            \
    AFX_MSG_ENTRY(WM_CTLCOLOR,                                                                                \
                  c__.result = reinterpret_cast<LRESULT>(AFX_THIS->OnCtlColor(                                      \
                      CDC::FromHandle(reinterpret_cast<HDC>(c__.wParam)),                                           \
                      CWnd::FromHandle(reinterpret_cast<HWND>(c__.lParam)), static_cast<UINT>(c__.cmdId))))
// The last argument is the caret's position in the list. The answer is an index for the list to
// act on, -1 for its default action, or -2 when the handler has done everything itself.
#define ON_WM_VKEYTOITEM()                                                                                          \
    AFX_MSG_ENTRY(WM_VKEYTOITEM, c__.result = AFX_THIS->OnVKeyToItem(                                               \
                                     LOWORD(c__.wParam),                                                            \
                                     reinterpret_cast<CListBox*>(CWnd::FromHandle(reinterpret_cast<HWND>(c__.lParam))), \
                                     HIWORD(c__.wParam)))
// The window passed in is the one gaining the mouse capture. This is the place to end a drag that
// lost its capture without a button release.
#define ON_WM_CAPTURECHANGED()                                                                                      \
    AFX_MSG_ENTRY(WM_CAPTURECHANGED, AFX_THIS->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(c__.lParam))))
// The raw drop handle goes to the handler. The thunk does not release it, so that is left to the
// handler.
#define ON_WM_DROPFILES() AFX_MSG_ENTRY(WM_DROPFILES, AFX_THIS->OnDropFiles(reinterpret_cast<HDROP>(c__.wParam)))
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, AFX_THIS->OnEnable(static_cast<BOOL>(c__.wParam)))
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, (void)c__; AFX_THIS->OnCancelMode())
// The system uses the low four bits of the command for itself, so mask the first argument with
// 0xFFF0 before comparing it with a command. lParam is passed on unsplit.
#define ON_WM_SYSCOMMAND()                                                                                          \
    AFX_MSG_ENTRY(WM_SYSCOMMAND, AFX_THIS->OnSysCommand(static_cast<UINT>(c__.wParam), c__.lParam))
