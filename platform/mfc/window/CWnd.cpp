/*
 * Joins an object to its window through the window record: AfxFindRecord turns a handle into the
 * record, and the record holds the attached object, parent, children, styles, scroll values and
 * the native wx window. Creation fills a CREATESTRUCT, lets the object change it, then picks the
 * behaviour and builds the window. A message runs through WindowProc to OnWndMsg, which tries
 * command or notification routing, the message map, then the child that caused it; what nobody
 * takes ends in DefWindowProc. Reflection and Default both read the message being dispatched, so
 * they work only while one is in progress. Most other methods look up the record first and return
 * a neutral value when the window is gone.
 */
#include "mfc/window/CWnd.h"

#include "mfc/app/CFrameWnd.h"
#include "mfc/dialogs/CDataExchange.h"
#include "mfc/gdi/CDC.h"
#include "mfc/gdi/CGdiObject.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"
#include "mfc/window/CMenu.h"

#include "win32/Win32MessageBox.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <cstdlib>
#include <cwchar>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// A window may already be gone, or may belong to another object by now, so the record is looked up
// again and must still name this object before the window is destroyed. Clearing the record's
// pointer first matters because destruction can send messages, and by this point the derived parts
// of the object no longer exist.
CWnd::~CWnd()
{
    if (m_hWnd != nullptr && AfxFindRecord(m_hWnd) != nullptr)
    {
        AfxWindowRecord* record = AfxFindRecord(m_hWnd);
        if (record->wnd == this)
        {
            // The object goes before its window: the window goes with it, as the framework's destructor does.
            record->wnd = nullptr;
            AfxDestroyWindow(m_hWnd);
        }
    }
    m_hWnd = nullptr;
}

// Finds the object for a handle in three steps: no record gives null, an attached object wins, and
// otherwise the record makes a default object once and keeps it for later calls. The record owns
// that default object, so callers must not delete it or keep the pointer beyond the life of the
// window.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    AfxWindowRecord* record = AfxFindRecord(hWnd);
    if (record == nullptr)
        return nullptr;
    if (record->wnd != nullptr)
        return record->wnd;
    if (record->defaultObject == nullptr)
        record->defaultObject = record->behaviour->MakeDefaultObject();
    record->defaultObject->m_hWnd = hWnd;
    return record->defaultObject.get();
}

// Unlike FromHandle this makes no object, so null can also mean a living window that has no object
// attached. ReflectLastMsg depends on that to leave plain controls alone.
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    AfxWindowRecord* record = AfxFindRecord(hWnd);
    return record == nullptr ? nullptr : record->wnd;
}

// Adds WS_CHILD to whatever style the caller gives; windows that must not be children go through
// CreateEx directly.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, nullptr);
}

// Turns the rectangle's corners into position and size: (10, 20, 110, 70) becomes x 10, y 20,
// width 100, height 50. The control number travels in the menu parameter, which holds either a
// child's number or a menu handle, as in the Win32 call.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    HMENU idOrMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID));
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, idOrMenu, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    CREATESTRUCT cs = {};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    // PreCreateWindow gets the structure by reference and may change class, style or position, so
    // it has to run before the behaviour is chosen from the class and style below.
    if (!PreCreateWindow(cs))
    {
        // A refused creation still runs the object's final cleanup. An override of PostNcDestroy
        // may delete the object, so no member may be touched after this call.
        PostNcDestroy();
        return FALSE;
    }
    auto behaviour = AfxBehaviourForClass(cs.lpszClass, static_cast<DWORD>(cs.style));
    return AfxCreateWindow(this, std::move(behaviour), cs) != nullptr ? TRUE : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    return AfxDestroyWindow(m_hWnd) ? TRUE : FALSE;
}

// Succeeds only when the window exists and this object has no window yet. It replaces any object
// already in the record without telling it, and unlike SubclassWindow it does not call
// PreSubclassWindow.
BOOL CWnd::Attach(HWND hWnd)
{
    AfxWindowRecord* record = AfxFindRecord(hWnd);
    if (record == nullptr || m_hWnd != nullptr)
        return FALSE;
    record->wnd = this;
    m_hWnd = hWnd;
    return TRUE;
}

// Separates object and window without destroying the window, and returns the handle, or null if
// there was none. The record is changed only when it still names this object, so a newer
// attachment to the same window survives.
HWND CWnd::Detach()
{
    const HWND hWnd = m_hWnd;
    if (AfxWindowRecord* record = AfxFindRecord(hWnd); record != nullptr && record->wnd == this)
        record->wnd = record->defaultObject.get();
    m_hWnd = nullptr;
    return hWnd;
}

// Takes over an existing window under the same conditions as Attach: the window has a record and
// this object is still free.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    AfxWindowRecord* record = AfxFindRecord(hWnd);
    if (record == nullptr || m_hWnd != nullptr)
        return FALSE;
    // Messages now reach this object first; the kind's own procedure stays its default.
    record->wnd = this;
    m_hWnd = hWnd;
    // Called after both links are set, so an override can already use the window through m_hWnd.
    PreSubclassWindow();
    return TRUE;
}

// Fails on a null parent, on a number that no child of the parent has, and in the cases where
// SubclassWindow fails.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (pParent == nullptr)
        return FALSE;
    const HWND item = ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID));
    return item != nullptr && SubclassWindow(item) ? TRUE : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    return Detach();
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

const MSG* CWnd::GetCurrentMessage()
{
    return AfxCurrentMessage(true);
}

// Repeats the message being dispatched with its original parameters. A handler that changes its
// own arguments and then calls this still gets the default treatment of the unchanged message.
// Outside a dispatch it does nothing and returns 0.
LRESULT CWnd::Default()
{
    const MSG* msg = AfxCurrentMessage();
    if (msg == nullptr)
        return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

// The default procedure runs only when OnWndMsg reports the message as not handled. A mapped
// handler that also wants the default treatment must call Default itself.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// The record is looked up afresh because a handler may have destroyed the window before the
// default step; the answer is then 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return 0;
    return AfxDefWindowProc(*record, message, wParam, lParam);
}

namespace
{
// Finds the control that a message to its parent is about. Scroll, item key and colour messages
// carry its handle in lParam, while owner-draw messages carry it inside the structure lParam
// points to. False for other messages and for a null handle, such as a scroll message from the
// window's own scroll bar.
bool IsReflectedFromChild(UINT message, LPARAM lParam, HWND& child)
{
    switch (message)
    {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        child = reinterpret_cast<HWND>(lParam);
        return child != nullptr;
    case WM_DRAWITEM:
        child = reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem;
        return child != nullptr;
    case WM_COMPAREITEM:
        child = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam)->hwndItem;
        return child != nullptr;
    case WM_DELETEITEM:
        child = reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->hwndItem;
        return child != nullptr;
    default:
        return false;
    }
}
} // namespace

// TRUE means the message is finished and pResult holds the answer; FALSE sends WindowProc on to
// the default procedure. Commands and notifications leave early because they are matched by
// control number and code rather than by message number.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND)
    {
        if (OnCommand(wParam, lParam))
        {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    }
    if (message == WM_NOTIFY)
    {
        LRESULT result = 0;
        if (OnNotify(wParam, lParam, &result))
        {
            *pResult = result;
            return TRUE;
        }
        return FALSE;
    }
    UINT mapMessage = message;
    UINT ctlColor = 0;
    // The colour messages form one contiguous range and share the single map entry WM_CTLCOLOR.
    // The offset in the range tells the handler the kind of control: WM_CTLCOLORSTATIC minus
    // WM_CTLCOLORMSGBOX is 6, which is CTLCOLOR_STATIC. The call still carries the original
    // message number.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    {
        mapMessage = WM_CTLCOLOR;
        ctlColor = message - WM_CTLCOLORMSGBOX;
    }
    if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(mapMessage, 0, 0))
    {
        AfxMsgCall call;
        call.message = message;
        call.wParam = wParam;
        call.lParam = lParam;
        call.cmdId = ctlColor;
        entry->thunk(this, call);
        *pResult = call.result;
        return TRUE;
    }
    // Messages a control sends its parent about itself go back to the control when the parent has no handler.
    HWND child = message == WM_MEASUREITEM ? ::GetDlgItem(m_hWnd, static_cast<int>(wParam)) : nullptr;
    // WM_MEASUREITEM has no window handle in its structure, so its child was found by the control
    // number in wParam; the other messages name the child themselves. The parent's map was
    // searched first, so a parent's handler takes precedence over reflection here, whereas
    // OnCommand and OnNotify ask the control first.
    if ((child != nullptr || IsReflectedFromChild(message, lParam, child)) && ReflectLastMsg(child, pResult))
        return TRUE;
    return FALSE;
}

// A null lParam marks a menu or accelerator command, and anything else is a notification from a
// control. The control gets the first chance through reflection; only if it declines does OnCmdMsg
// look for a handler by number and code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    const HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (hWndCtrl == nullptr)
    {
        if (nID == 0)
            return FALSE;
        // A command whose item is disabled now is not carried out (an accelerator of a greyed command).
        class CTestCmdUI : public CCmdUI
        {
        public:
            BOOL m_bEnabled = TRUE;
            void Enable(BOOL bOn) override
            {
                m_bEnabled = bOn;
                m_bEnableChanged = TRUE;
            }
            void SetCheck(int) override {}
            void SetRadio(BOOL) override {}
            void SetText(LPCTSTR) override {}
        } state;
        // Asks the command's update handler for its state at this moment. The probe has no real
        // item behind it, so only Enable has an effect and check, radio and text calls are
        // dropped. Without an update handler the state stays enabled and the command goes on.
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // A disabled command counts as handled, which stops the search for a handler and keeps the
        // message from the default procedure.
        if (!state.m_bEnabled)
            return TRUE;
        // Menu and accelerator commands differ in the high word of wParam, so the code is replaced
        // by CN_COMMAND and both reach the same map entry.
        nCode = CN_COMMAND;
    }
    else
    {
        if (ReflectLastMsg(hWndCtrl))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

// The sending control is asked first, then the handlers found by OnCmdMsg. Handlers there write
// their answer through the AFX_NOTIFY structure, which points at the caller's pResult.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr)
        return FALSE;
    if (header->hwndFrom != nullptr && ReflectLastMsg(header->hwndFrom, pResult))
        return TRUE;
    AFX_NOTIFY notify = {pResult, header};
    // Packs two values into one code: the low word is the low 16 bits of the notification code and
    // the high word is WM_NOTIFY, which separates notifications from ordinary command codes.
    // Negative codes lose their upper half here, so whatever compares them must use the same 16
    // bits.
    return OnCmdMsg(static_cast<UINT>(header->idFrom), MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY), &notify,
                    nullptr);
}

BOOL CWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Offers the current message to the child that caused it. The message comes from the dispatcher
// rather than from the arguments, so this is meaningful only inside a handler. FALSE means that
// the child has no attached object, that no message is in progress, or that the child declined;
// pResult is then left untouched.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* child = FromHandlePermanent(hWndChild);
    const MSG* msg = AfxCurrentMessage();
    if (child == nullptr || msg == nullptr)
        return FALSE;
    LRESULT result = 0;
    const BOOL handled = child->OnChildNotify(msg->message, msg->wParam, msg->lParam, &result);
    if (handled && pResult != nullptr)
        *pResult = result;
    return handled;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Translates a parent's message into its OCM form and looks for it in this control's own message
// maps. Messages without an OCM form here, such as WM_VKEYTOITEM, return FALSE, so a control that
// wants them must override OnChildNotify.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT reflected = 0;
    // Only commands and notifications have a code to match. For all the others it stays 0, and
    // their map entries must have code 0 as well.
    int code = 0;
    switch (message)
    {
    case WM_COMMAND:
        reflected = OCM_COMMAND;
        code = HIWORD(wParam);
        break;
    case WM_NOTIFY:
        reflected = OCM_NOTIFY;
        code = static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code);
        break;
    case WM_HSCROLL:
        reflected = OCM_HSCROLL;
        break;
    case WM_VSCROLL:
        reflected = OCM_VSCROLL;
        break;
    case WM_DRAWITEM:
        reflected = OCM_DRAWITEM;
        break;
    case WM_MEASUREITEM:
        reflected = OCM_MEASUREITEM;
        break;
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            reflected = OCM_CTLCOLOR;
        break;
    }
    if (reflected == 0)
        return FALSE;
    // Walks from the most derived class to its bases, so a derived entry is tried first. Each
    // table ends at an entry with a null thunk, and the chain ends at a map without a base.
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap == nullptr ? nullptr : map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->thunk != nullptr; ++entry)
        {
            if (entry->message != reflected || entry->code != code)
                continue;
            AfxMsgCall call;
            call.message = reflected;
            call.wParam = wParam;
            call.lParam = lParam;
            call.cmdId = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC ? message - WM_CTLCOLORMSGBOX : 0;
            entry->thunk(this, call);
            if (pResult != nullptr)
                *pResult = call.result;
            // A reflected handler may run and still decline. The search then goes on to later
            // entries and base classes, and if none accepts, the parent handles the message
            // itself.
            if (call.handled)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Offers a message to the target window first and then to each parent, up to and including
// hWndStop or the first top-level window. Windows without an attached object are passed over but
// do not end the walk. The first TRUE stops it and means the message must not be dispatched
// further.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND window = pMsg->hwnd; window != nullptr;)
    {
        AfxWindowRecord* record = AfxFindRecord(window);
        if (record == nullptr)
            break;
        if (record->wnd != nullptr && record->wnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (window == hWndStop || record->topLevel)
            break;
        window = record->parent;
    }
    return FALSE;
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowText(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowText(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    const int length = ::GetWindowTextLength(m_hWnd);
    // One extra unit makes room for the terminator that the call below writes. The resize
    // afterwards cuts the string to what was really copied, so neither the terminator nor a failed
    // call's count ends up in the result.
    std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
    const int copied = ::GetWindowText(m_hWnd, buffer.data(), length + 1);
    buffer.resize(static_cast<size_t>(std::max(copied, 0)));
    rString = buffer;
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return 0;
    // The stored visible bit may be out of date, so it is dropped and replaced by what the native
    // window reports. The other bits come straight from the record.
    DWORD style = record->style & ~WS_VISIBLE;
    if (record->native != nullptr && record->native->IsShown())
        style |= WS_VISIBLE;
    return style;
}

DWORD CWnd::GetExStyle() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    return record == nullptr ? 0 : record->exStyle;
}

// Changes the stored bits and then carries visibility and enabling over to the real window; other
// bits change only in the record. Removing WS_DISABLED enables the window and adding it disables
// it. Returns TRUE only if the stored style changed, so FALSE can also mean there was nothing to
// do.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return FALSE;
    const DWORD before = record->style;
    record->style = (before & ~dwRemove) | dwAdd;
    if ((dwRemove & WS_VISIBLE) != 0)
        ::ShowWindow(m_hWnd, SW_HIDE);
    else if ((dwAdd & WS_VISIBLE) != 0)
        ::ShowWindow(m_hWnd, SW_SHOW);
    if ((dwRemove & WS_DISABLED) != 0)
        ::EnableWindow(m_hWnd, TRUE);
    else if ((dwAdd & WS_DISABLED) != 0)
        ::EnableWindow(m_hWnd, FALSE);
    return before != record->style ? TRUE : FALSE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return FALSE;
    const DWORD before = record->exStyle;
    record->exStyle = (before & ~dwRemove) | dwAdd;
    return before != record->exStyle ? TRUE : FALSE;
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

// Returns the previous number. A return of 0 is ambiguous, since it also stands for a window that
// no longer exists.
int CWnd::SetDlgCtrlID(int nID)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return 0;
    const int previous = static_cast<int>(record->id);
    record->id = static_cast<UINT>(nID);
    return previous;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont != nullptr ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(const_cast<CWnd*>(this)->SendMessage(WM_GETFONT)));
}

void CWnd::SetIcon(HICON, BOOL) {}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

// An owner set explicitly wins; otherwise the parent serves as owner. SetOwner with null therefore
// brings back the parent rather than leaving the window without an owner.
CWnd* CWnd::GetOwner() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return nullptr;
    return FromHandle(record->owner != nullptr ? record->owner : ::GetParent(m_hWnd));
}

void CWnd::SetOwner(CWnd* pOwnerWnd)
{
    if (AfxWindowRecord* record = AfxFindRecord(m_hWnd))
        record->owner = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr;
}

// Climbs to the nearest top-level window and returns it. If this window is itself where the climb
// ends, its own owner is returned, which may be null.
CWnd* CWnd::GetParentOwner() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    while (record != nullptr && !record->topLevel && record->parent != nullptr)
        record = AfxFindRecord(record->parent);
    if (record == nullptr)
        return nullptr;
    if (record->handle == m_hWnd)
        return FromHandle(record->owner);
    return FromHandle(record->handle);
}

// Works in two stages: up the parents to a top-level window, then along the owners. A button in a
// dialog owned by the main frame therefore gives the main frame, not the dialog. The owner chain
// stops at an owner whose window no longer exists.
CWnd* CWnd::GetTopLevelParent() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    while (record != nullptr && !record->topLevel)
        record = AfxFindRecord(record->parent);
    while (record != nullptr && record->owner != nullptr && AfxFindRecord(record->owner) != nullptr)
        record = AfxFindRecord(record->owner);
    return record == nullptr ? nullptr : FromHandle(record->handle);
}

// Starts at the parent, so a frame never finds itself. The search ends after the first top-level
// window and does not follow owners, unlike GetTopLevelFrame, which goes through
// GetTopLevelParent.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (AfxWindowRecord* record = AfxFindRecord(::GetParent(m_hWnd)); record != nullptr;
         record = AfxFindRecord(record->topLevel ? nullptr : record->parent))
    {
        if (record->wnd != nullptr && record->wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd*>(record->wnd);
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    CWnd* top = GetTopLevelParent();
    if (top != nullptr && top->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        return static_cast<CFrameWnd*>(top);
    return nullptr;
}

// Moves a child to another parent and returns the old one; top-level windows and a null new parent
// are refused. The old parent's list, the new parent's list, the record's parent and the native
// window must all change together, because lookups, tab order and message routing read the
// records. The child becomes the last among its new siblings.
CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    AfxWindowRecord* parent = pWndNewParent != nullptr ? AfxFindRecord(pWndNewParent->m_hWnd) : nullptr;
    if (record == nullptr || parent == nullptr || record->topLevel)
        return nullptr;
    CWnd* previous = FromHandle(record->parent);
    if (AfxWindowRecord* old = AfxFindRecord(record->parent))
        std::erase(old->children, m_hWnd);
    record->parent = parent->handle;
    parent->children.push_back(m_hWnd);
    record->native->Reparent(parent->native);
    return previous;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

// First, last, next and previous follow the order of the parent's child list. A window without a
// parent record has no siblings here and gives null, as do the two ends of the list and unknown
// commands.
CWnd* CWnd::GetWindow(UINT nCmd) const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return nullptr;
    if (nCmd == GW_CHILD)
        return record->children.empty() ? nullptr : FromHandle(record->children.front());
    if (nCmd == GW_OWNER)
        return FromHandle(record->owner);
    AfxWindowRecord* parent = AfxFindRecord(record->parent);
    if (parent == nullptr)
        return nullptr;
    const auto& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), m_hWnd);
    switch (nCmd)
    {
    case GW_HWNDFIRST:
        return FromHandle(siblings.front());
    case GW_HWNDLAST:
        return FromHandle(siblings.back());
    case GW_HWNDNEXT:
        return self == siblings.end() || self + 1 == siblings.end() ? nullptr : FromHandle(*(self + 1));
    case GW_HWNDPREV:
        return self == siblings.begin() || self == siblings.end() ? nullptr : FromHandle(*(self - 1));
    default:
        return nullptr;
    }
}

CWnd* CWnd::GetNextWindow(UINT nFlag) const
{
    return GetWindow(nFlag);
}

// A group runs from a control with WS_GROUP to the control before the next one with WS_GROUP; the walk wraps within
// the group, as the dialog manager's does.
CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->children.empty())
        return nullptr;
    const auto& items = record->children;
    auto isGroupStart = [](HWND h) {
        AfxWindowRecord* r = AfxFindRecord(h);
        return r != nullptr && (r->style & WS_GROUP) != 0;
    };
    size_t index = 0;
    if (pWndCtl != nullptr)
    {
        auto found = std::find(items.begin(), items.end(), pWndCtl->m_hWnd);
        if (found == items.end())
            return nullptr;
        index = static_cast<size_t>(found - items.begin());
    }
    // With WS_GROUP on items 0 and 3 of five, item 2 belongs to the group 0 to 2: next wraps from
    // 2 to 0, and previous from 0 to 2. The backward scan stops on the group's first item itself,
    // the forward scan just before the start of the next group.
    size_t first = index;
    while (first > 0 && !isGroupStart(items[first]))
        --first;
    size_t last = index;
    while (last + 1 < items.size() && !isGroupStart(items[last + 1]))
        ++last;
    size_t next = index;
    if (bPrevious)
        next = index == first ? last : index - 1;
    else
        next = index == last ? first : index + 1;
    return FromHandle(items[next]);
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->children.empty())
        return nullptr;
    const auto& items = record->children;
    auto found = pWndCtl == nullptr ? items.begin() : std::find(items.begin(), items.end(), pWndCtl->m_hWnd);
    if (found == items.end())
        return nullptr;
    const size_t count = items.size();
    size_t index = static_cast<size_t>(found - items.begin());
    for (size_t step = 0; step < count; ++step)
    {
        // Adding count before subtracting keeps the unsigned index from wrapping: with five items,
        // going back from 0 gives (0 + 5 - 1) % 5 = 4. After count steps the walk is back at its
        // start, so a control that is the only usable tab stop is returned itself, and null means
        // there is none.
        index = bPrevious ? (index + count - 1) % count : (index + 1) % count;
        AfxWindowRecord* r = AfxFindRecord(items[index]);
        if (r != nullptr && (r->style & WS_TABSTOP) != 0 && r->native->IsShown() && r->native->IsEnabled())
            return FromHandle(items[index]);
    }
    return nullptr;
}

// Finds descendants at any depth by climbing from the given window. A window is not its own child,
// and the climb ends at a top-level window, so owned popups do not count.
BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    if (pWnd == nullptr)
        return FALSE;
    for (AfxWindowRecord* record = AfxFindRecord(pWnd->m_hWnd); record != nullptr && !record->topLevel;
         record = AfxFindRecord(record->parent))
        if (record->parent == m_hWnd)
            return TRUE;
    return FALSE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (!::GetClientRect(m_hWnd, lpRect) && lpRect != nullptr)
        *lpRect = {0, 0, 0, 0};
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (!::GetWindowRect(m_hWnd, lpRect) && lpRect != nullptr)
        *lpRect = {0, 0, 0, 0};
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

// Treats the rectangle as two points, which relies on left and top, and right and bottom, lying
// next to each other as x and y do in a POINT. The pointer must not be null.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&lpRect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&lpRect->right));
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&lpRect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<POINT*>(&lpRect->right));
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
{
    MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

// Goes through screen coordinates: first out of this window's client area, then into the target's.
// A null target leaves the points in screen coordinates.
void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; i < nCount; ++i)
    {
        ::ClientToScreen(m_hWnd, &lpPoint[i]);
        if (pwndTo != nullptr)
            ::ScreenToClient(pwndTo->m_hWnd, &lpPoint[i]);
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    SetWindowPos(nullptr, x, y, nWidth, nHeight, SWP_NOZORDER | (bRepaint ? 0 : SWP_NOREDRAW));
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // The flags decide which parts apply: SWP_NOMOVE keeps the current position and SWP_NOSIZE the
    // current size, so callers may pass zeros for what they leave out.
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->native == nullptr)
        return FALSE;
    wxWindow* native = record->native;
    WINDOWPOS pos = {m_hWnd, pWndInsertAfter != nullptr ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags};
    if ((nFlags & SWP_NOMOVE) == 0 || (nFlags & SWP_NOSIZE) == 0)
    {
        const wxRect current = native->GetRect();
        const int newX = (nFlags & SWP_NOMOVE) != 0 ? current.x : x;
        const int newY = (nFlags & SWP_NOMOVE) != 0 ? current.y : y;
        const int newW = (nFlags & SWP_NOSIZE) != 0 ? current.width : std::max(cx, 0);
        const int newH = (nFlags & SWP_NOSIZE) != 0 ? current.height : std::max(cy, 0);
        // Without this flag wx would read -1 as a request for its default, yet -1 is a valid
        // coordinate here. Negative sizes were already raised to 0 above.
        native->SetSize(newX, newY, newW, newH, wxSIZE_ALLOW_MINUS_ONE);
    }
    if ((nFlags & SWP_SHOWWINDOW) != 0)
        ::ShowWindow(m_hWnd, SW_SHOWNA);
    else if ((nFlags & SWP_HIDEWINDOW) != 0)
        ::ShowWindow(m_hWnd, SW_HIDE);
    // Showing or hiding sends messages whose handlers may destroy the window, so it is looked up
    // again before anything more is sent.
    if (AfxFindRecord(m_hWnd) == nullptr)
        return FALSE;
    if ((nFlags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) == 0)
        SendMessage(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    // The cast is valid only for top-level windows, so the topLevel test must come before it.
    return record != nullptr && record->topLevel && static_cast<wxTopLevelWindow*>(record->native)->IsIconized();
}

BOOL CWnd::IsZoomed() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    return record != nullptr && AfxIsMaximized(*record);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
{
    return AfxGetWindowPlacement(m_hWnd, lpwndpl);
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl)
{
    return AfxSetWindowPlacement(m_hWnd, lpwndpl);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->native == nullptr)
        return;
    // Uses the given window or else the owner, which for a child is normally its parent. If there
    // is none or it is hidden, the window is centred in the work area instead.
    CWnd* over = pAlternateOwner != nullptr ? pAlternateOwner : GetOwner();
    CRect area;
    if (over != nullptr && over->IsWindowVisible())
        over->GetWindowRect(&area);
    else
        GetWorkArea(&area);
    CRect self;
    GetWindowRect(&self);
    // Half of the spare space goes on each side: an 800 wide area starting at 100 and a 300 wide
    // window give a left edge of 100 + 250 = 350. A window larger than the area gets a negative
    // offset and sticks out on both sides.
    CPoint topLeft(area.left + (area.Width() - self.Width()) / 2, area.top + (area.Height() - self.Height()) / 2);
    // The result is in screen coordinates, but a child is positioned relative to its parent's
    // client area.
    if (!record->topLevel && GetParent() != nullptr)
        GetParent()->ScreenToClient(&topLeft);
    SetWindowPos(nullptr, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::BringWindowToTop()
{
    if (wxWindow* native = AfxNativeOf(m_hWnd))
        native->Raise();
    // Owned windows are raised after their owner, since raising the owner alone could cover them.
    // SetActiveWindow keeps the same order.
    AfxRaiseOwnedWindows(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

void CWnd::DragAcceptFiles(BOOL bAccept)
{
    AfxDragAcceptFiles(m_hWnd, bAccept != FALSE);
}

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT) {}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

// Invalidation has to come before the immediate update, so that the update paints the area just
// marked.
BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if ((flags & RDW_INVALIDATE) != 0)
        ::InvalidateRect(m_hWnd, lpRectUpdate, (flags & RDW_ERASE) != 0);
    if ((flags & RDW_UPDATENOW) != 0)
        ::UpdateWindow(m_hWnd);
    return TRUE;
}

// Calls nest: only the first lock freezes the native window, and only the matching last unlock
// thaws it. Each successful call therefore needs its own UnlockWindowUpdate.
BOOL CWnd::LockWindowUpdate()
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->native == nullptr)
        return FALSE;
    if (record->redrawLocks++ == 0)
        record->native->Freeze();
    return TRUE;
}

// An unlock without a lock is ignored, so the count cannot fall below zero.
void CWnd::UnlockWindowUpdate()
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->native == nullptr || record->redrawLocks == 0)
        return;
    if (--record->redrawLocks == 0)
        record->native->Thaw();
}

// Shares the counter with LockWindowUpdate, so two calls with FALSE need two with TRUE before the
// window paints again.
void CWnd::SetRedraw(BOOL bRedraw)
{
    if (bRedraw)
        UnlockWindowUpdate();
    else
        LockWindowUpdate();
}

CDC* CWnd::GetDC()
{
    return AfxGetWindowDC(m_hWnd);
}

CDC* CWnd::GetWindowDC()
{
    return AfxGetWindowDC(m_hWnd);
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return AfxReleaseWindowDC(pDC);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::SetActiveWindow()
{
    CWnd* previous = GetActiveWindow();
    if (wxWindow* native = AfxNativeOf(m_hWnd))
        native->Raise();
    AfxRaiseOwnedWindows(m_hWnd);
    return previous;
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    SetActiveWindow();
    return TRUE;
}

CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName)
{
    return FromHandle(::FindWindow(lpszClassName, lpszWindowName));
}

// The structure starts at zero and GetScrollInfo leaves it alone on failure, so a missing window
// or an unknown bar gives 0.
int CWnd::GetScrollPos(int nBar) const
{
    SCROLLINFO info = {sizeof(info), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(nBar, &info, SIF_POS);
    return info.nPos;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    const int previous = GetScrollPos(nBar);
    SCROLLINFO info = {sizeof(info), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(nBar, &info, bRedraw);
    return previous;
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
{
    SCROLLINFO info = {sizeof(info), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(nBar, &info, SIF_RANGE);
    if (lpMinPos != nullptr)
        *lpMinPos = info.nMin;
    if (lpMaxPos != nullptr)
        *lpMaxPos = info.nMax;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO info = {sizeof(info), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(nBar, &info, bRedraw);
}

// The nMask argument selects what is filled in; the mask inside the structure is not read. Fields
// outside the mask keep the caller's values. Bars other than SB_HORZ and SB_VERT are refused
// because nBar is the index into the stored pair.
BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || lpScrollInfo == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    const SCROLLINFO& stored = record->scroll[nBar];
    if ((nMask & SIF_RANGE) != 0)
        lpScrollInfo->nMin = stored.nMin, lpScrollInfo->nMax = stored.nMax;
    if ((nMask & SIF_PAGE) != 0)
        lpScrollInfo->nPage = stored.nPage;
    if ((nMask & SIF_POS) != 0)
        lpScrollInfo->nPos = stored.nPos;
    // No separate drag position is stored, so the tracking position equals the current one.
    if ((nMask & SIF_TRACKPOS) != 0)
        lpScrollInfo->nTrackPos = stored.nPos;
    return TRUE;
}

// Here the mask inside the structure selects the fields, and those not selected keep their stored
// values. The record holds the true state, and the native bar is set from it each time.
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || lpScrollInfo == nullptr || (nBar != SB_HORZ && nBar != SB_VERT))
        return FALSE;
    SCROLLINFO& stored = record->scroll[nBar];
    if ((lpScrollInfo->fMask & SIF_RANGE) != 0)
        stored.nMin = lpScrollInfo->nMin, stored.nMax = lpScrollInfo->nMax;
    if ((lpScrollInfo->fMask & SIF_PAGE) != 0)
        stored.nPage = lpScrollInfo->nPage;
    if ((lpScrollInfo->fMask & SIF_POS) != 0)
        stored.nPos = lpScrollInfo->nPos;
    // The position stays within what the page leaves of the range, as the system keeps it.
    const int highest = std::max(stored.nMin, stored.nMax - std::max(static_cast<int>(stored.nPage) - 1, 0));
    // With range 0 to 99 and page 10 the highest position is 99 - 9 = 90, so a request for 95 is
    // stored as 90. A page larger than the range would put the limit below the minimum; taking the
    // larger of the two keeps the bounds in the order std::clamp requires.
    stored.nPos = std::clamp(stored.nPos, stored.nMin, highest);
    if (record->native != nullptr)
    {
        const int orientation = nBar == SB_HORZ ? wxHORIZONTAL : wxVERTICAL;
        const int range = stored.nMax - stored.nMin + 1;
        const int page = static_cast<int>(stored.nPage);
        // The native bar counts from 0, so the minimum is subtracted from the position: range 10
        // to 109 and position 30 become 20 out of 100. When the page covers the whole range, or
        // the range has a single value, there is nothing to scroll and the bar is removed by a
        // range of 0.
        if (range > 1 && page < range)
            record->native->SetScrollbar(orientation, stored.nPos - stored.nMin, std::max(page, 1), range,
                                         bRedraw != FALSE);
        else
            record->native->SetScrollbar(orientation, 0, 0, 0, bRedraw != FALSE);
    }
    return TRUE;
}

// The same limit to which SetScrollInfo clamps positions: range 0 to 99 with page 10 gives 90, and
// with page 0 it gives 99.
int CWnd::GetScrollLimit(int nBar) const
{
    SCROLLINFO info = {sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(nBar, &info, SIF_ALL);
    return std::max(info.nMin, info.nMax - std::max(static_cast<int>(info.nPage) - 1, 0));
}

// Hiding clears only the native bar. The stored range, page and position stay, and the next
// SetScrollInfo call sets the native bar from them again.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr || record->native == nullptr || bShow)
        return;
    if (nBar == SB_HORZ || nBar == SB_BOTH)
        record->native->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
    if (nBar == SB_VERT || nBar == SB_BOTH)
        record->native->SetScrollbar(wxVERTICAL, 0, 0, 0);
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT)
{
    wxWindow* native = AfxNativeOf(m_hWnd);
    if (native == nullptr)
        return;
    if (lpRect == nullptr)
        native->ScrollWindow(xAmount, yAmount);
    else
    {
        const wxRect area(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top);
        native->ScrollWindow(xAmount, yAmount, &area);
    }
}

CMenu* CWnd::GetMenu() const
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    return record == nullptr ? nullptr : CMenu::FromHandle(record->menu);
}

BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return AfxSetWindowMenu(m_hWnd, pMenu != nullptr ? pMenu->m_hMenu : nullptr) ? TRUE : FALSE;
}

void CWnd::DrawMenuBar() {}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    ::SetWindowText(::GetDlgItem(m_hWnd, nID), lpszString);
}

// The string is emptied first, so a missing control gives an empty text and 0 instead of the
// caller's old contents.
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    CWnd* item = GetDlgItem(nID);
    if (item == nullptr)
        return 0;
    item->GetWindowText(rString);
    return rString.GetLength();
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
    return ::GetWindowText(::GetDlgItem(m_hWnd, nID), lpStr, nMaxCount);
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    std::u16string text;
    // The same bits give different texts: 0xFFFFFFFF becomes -1 when signed and 4294967295 when
    // unsigned. The wider type holds both.
    const long long value = bSigned ? static_cast<long long>(static_cast<int>(nValue)) : static_cast<long long>(nValue);
    for (char c : std::to_string(value))
        text += static_cast<char16_t>(c);
    SetDlgItemText(nID, text.c_str());
}

// Accepts spaces, an optional minus sign when signed, digits and spaces again, and nothing else.
// Failure returns 0, which is also a valid number, so a caller that must tell them apart has to
// pass lpTrans.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString text;
    GetDlgItemText(nID, text);
    const std::u16string& s = text.Str();
    size_t i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (bSigned && i < s.size() && s[i] == u'-')
        negative = true, ++i;
    long long value = 0;
    const size_t digitsStart = i;
    // Reading stops once the value passes the 32-bit maximum, so a long row of digits cannot
    // overflow the 64-bit total. Whatever remains unread, or the value itself, then fails the
    // check below.
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && value <= 0xFFFFFFFFll)
        value = value * 10 + (s[i++] - u'0');
    while (i < s.size() && s[i] == u' ')
        ++i;
    // The whole text must be used up and hold at least one digit, so a lone minus sign or 12a
    // fails. The signed limit differs by sign: -2147483648 is accepted, 2147483648 is not.
    const bool ok = i == s.size() && i > digitsStart &&
                    (bSigned ? value <= (negative ? 0x80000000ll : 0x7FFFFFFFll) : value <= 0xFFFFFFFFll);
    if (lpTrans != nullptr)
        *lpTrans = ok ? TRUE : FALSE;
    if (!ok)
        return 0;
    return static_cast<UINT>(negative ? -value : value);
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
    SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
    return static_cast<UINT>(const_cast<CWnd*>(this)->SendDlgItemMessage(nIDButton, BM_GETCHECK));
}

// Visits each number from first to last, both included, and skips numbers that no control has. If
// nIDCheckButton lies outside the range, all the buttons found end up unchecked.
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id) != nullptr)
            CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the first button whose state is not 0, or 0 when none is.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton)
{
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (::GetDlgItem(m_hWnd, id) != nullptr && IsDlgButtonChecked(id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record == nullptr)
        return;
    // Works on a copy, because a handler may create or destroy children and change the list during
    // the loop.
    const std::vector<HWND> children = record->children;
    for (HWND child : children)
    {
        ::SendMessage(child, message, wParam, lParam);
        // The child is looked up after its message, since it may be gone by then. FromHandle
        // supplies a default object for windows without one, so their children are reached too.
        if (bDeep)
            if (CWnd* wnd = FromHandle(child))
                wnd->SendMessageToDescendants(message, wParam, lParam, TRUE);
    }
}

// Moves data between controls and members: TRUE reads and validates the controls, FALSE fills
// them. DoDataExchange does the work in a derived class and reports trouble through m_bFailed. The
// last control it touched then gets the focus, so the user lands on the rejected field.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    if (dx.m_bFailed)
    {
        if (CWnd* control = FromHandle(dx.m_hWndLastControl))
            control->SetFocus();
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::MapDialogRect(LPRECT lpRect) const
{
    AfxMapDialogRect(m_hWnd, lpRect);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    return MessageBoxW(m_hWnd, lpszText, lpszCaption != nullptr ? lpszCaption : u"Error", nType);
}

// Returns the default procedure's answer as the creation result; by Win32 convention -1 refuses
// the window.
int CWnd::OnCreate(LPCREATESTRUCT)
{
    return static_cast<int>(Default());
}
// These base handlers ignore their arguments and pass on the message in progress through Default.
// An override that calls its base version therefore gets the default treatment with the original
// parameters, and a direct call outside a dispatch does nothing.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnActivateApp(BOOL, DWORD) { Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // A scroll bar control gets its own message back before the default runs; a null pointer means
    // the window's own bar, which has no control to ask. The cast works only while the CWnd part
    // lies at the start of the scroll bar object.
    if (pScrollBar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
        return;
    Default();
}

void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct != nullptr && ReflectLastMsg(lpDrawItemStruct->hwndItem))
        return;
    Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT)
{
    // The structure holds no window handle, so the control is found by its number.
    if (ReflectLastMsg(::GetDlgItem(m_hWnd, nIDCtl)))
        return;
    Default();
}

// The control may choose its own brush through reflection, and its answer is returned as the
// brush. Only if it declines does the default procedure supply one.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT result = 0;
    if (pWnd != nullptr && ReflectLastMsg(pWnd->m_hWnd, &result))
        return reinterpret_cast<HBRUSH>(result);
    return reinterpret_cast<HBRUSH>(Default());
}

// The list box is asked first and its answer becomes the result of the key; otherwise the default
// decides.
int CWnd::OnVKeyToItem(UINT, CListBox* pListBox, UINT)
{
    LRESULT result = 0;
    if (pListBox != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(pListBox)->m_hWnd, &result))
        return static_cast<int>(result);
    return static_cast<int>(Default());
}

void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }

// Busy cursors nest in wx, so each call with true needs one with false. The wxIsBusy test ignores
// an end without a beginning, and before the wx application object exists the call does nothing.
void AfxSetWaitCursor(bool busy)
{
    if (wxTheApp == nullptr)
        return;
    if (busy)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}
