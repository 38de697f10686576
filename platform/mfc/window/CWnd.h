/*
 * Wraps a window handle in a C++ object and gives that object the window calls, message handlers
 * and dialog data exchange of an MFC-style framework. An object starts with no handle, gains one
 * by creating a window, attaching to one or subclassing one, and needs it before the calls that
 * act on a window mean anything. Messages pass from WindowProc to OnWndMsg, where commands and
 * notifications branch off to OnCommand and OnNotify. Derived classes take part in two ways: by
 * overriding the virtual functions and by listing handlers in a message map.
 */
#pragma once
// A window: the object side of a window handle. Messages reach it through WindowProc, which looks them up in the
// message maps and otherwise hands them to DefWindowProc, the window's own default behaviour (for a control, what
// the control does by itself). Subclassing a control (SubclassDlgItem, DDX_Control) makes the object receive the
// control's messages before that default runs.

#include "mfc/core/CCmdTarget.h"

// Forward declarations are enough here because these classes appear only as pointers, which spares
// includers their full headers.
class CDC;
class CMenu;
class CScrollBar;
class CListBox;
class CFrameWnd;
class CFont;

class CWnd : public CCmdTarget
{
    DECLARE_DYNCREATE(CWnd)
public:
    // Null until a window is created or taken over. The member is public, but assigning it
    // directly bypasses the steps that make messages reach this object.
    HWND m_hWnd = nullptr;

    CWnd();
    ~CWnd() override;
    // Copying is ruled out because two objects would then hold one handle, while a window's
    // messages go to a single object.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Lets a CWnd object stand where an HWND is expected. A CWnd pointer does not convert, so
    // dereference it or call GetSafeHwnd.
    operator HWND() const { return m_hWnd; }
    // The object that receives the window's messages; a window made by a dialog template that nobody subclassed
    // answers with the framework's own object of its kind.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Creation. className names a control kind ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX",
    // "SCROLLBAR", TRACKBAR_CLASS, WC_TREEVIEW, UPDOWN_CLASS, PROGRESS_CLASS) or a class made by
    // AfxRegisterWndClass; null is a plain window.
    virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, void* pContext = nullptr);
    // This overload takes edges, the next one takes a position and a size: a RECT of 10, 20, 110,
    // 70 matches x 10, y 20, width 100, height 50.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    // For a child window nIDorHMenu carries the control ID cast to HMENU; for other windows it is
    // a menu handle.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // The structure is passed by reference so that an override can alter style, size or class
    // before the window exists. Returning FALSE abandons the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // The empty body leaves the object alive after its window is gone, which suits objects on the
    // stack or held as members. A class whose objects live on the heap and own themselves can
    // override this to delete itself.
    virtual void PostNcDestroy() {}

    BOOL Attach(HWND hWnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    // Runs once a window, a dialog's item among them, has become this object's, before its next message.
    virtual void PreSubclassWindow() {}
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Returns before the message is handled, so a pointer passed in lParam must outlive the
    // caller's stack frame.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Takes no arguments because it reuses the message being handled; changing a handler's
    // parameters first does not change what the default sees.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether the message was handled; the message's own result travels
    // separately through pResult.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // TRUE means the message is used up and must not be translated or dispatched further.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // The low word of wParam is the command ID and the high word the notification code: 0x000103E8
    // is ID 1000 with code 1. lParam is the control's handle, or zero for a menu or accelerator.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Gives a control the chance to answer a notification that was sent to its parent, so the
    // behaviour can live in the control's class.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    // Offers the message to PreTranslateMessage from the target window up through its parents,
    // ending at hWndStop or at the first TRUE.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    const MSG* GetCurrentMessage();

    // Text, style, identity.
    void SetWindowText(LPCTSTR lpszString);
    // nMaxCount includes the terminating null: with 4, the text "abcdef" comes back as "abc".
    // Allow GetWindowTextLength plus one.
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const;
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Removal comes before addition, so a bit in both masks ends up set: style 3 with remove 1 and
    // add 4 gives 6.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    void SetIcon(HICON hIcon, BOOL bBigIcon);

    // Family.
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetParentOwner() const;
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetDlgItem(int nID) const;
    CWnd* GetWindow(UINT nCmd) const;
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const;
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const;
    BOOL IsChild(const CWnd* pWnd) const;

    // Geometry and visibility.
    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    // Converts both corners, where the point overload converts one position. With the client
    // origin at screen 100, 50, client point 5, 5 becomes 105, 55.
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const;
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void BringWindowToTop();
    // The result describes the earlier state: nonzero means the window was disabled before the
    // call.
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    void DragAcceptFiles(BOOL bAccept = TRUE);

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    BOOL LockWindowUpdate();
    void UnlockWindowUpdate();
    // Pair FALSE with a later TRUE, then invalidate the window, since changes made in between were
    // not drawn.
    void SetRedraw(BOOL bRedraw = TRUE);
    // Hand the result back through ReleaseDC on the same window once drawing is done.
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* pDC);

    // Focus, capture, timers.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    // nElapse is in milliseconds. A null callback makes the ticks arrive as WM_TIMER, and reusing
    // an ID replaces that timer.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD));
    BOOL KillTimer(UINT_PTR nIDEvent);
    static CWnd* GetActiveWindow();
    CWnd* SetActiveWindow();
    static CWnd* GetForegroundWindow();
    BOOL SetForegroundWindow();
    static CWnd* FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName);

    // Scroll bars of the window (WS_HSCROLL, WS_VSCROLL).
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const;
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    // The highest position a user can scroll to, which allows for the page size: range 0 to 99
    // with page 10 gives 90.
    int GetScrollLimit(int nBar) const;
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE);
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);

    // Menus.
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar();

    // Dialog items.
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    // bSigned decides how the bits are read: 0xFFFFFFFF appears as -1 when TRUE and as 4294967295
    // when FALSE.
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    // Zero is returned both for a real zero and for text that is no number; lpTrans tells them
    // apart.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton);
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE);
    // TRUE moves data from the controls into the members, FALSE the other way. Both run
    // DoDataExchange, and FALSE is returned when validation fails.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(class CDataExchange* pDX);
    void MapDialogRect(LPRECT lpRect) const;

    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = 0);

    // Handlers of the messages the editor maps; each runs the default handling.
    virtual void OnDraw(CDC*) {}
    // These handlers are not virtual. A derived class declares its own version, reached through
    // its message map, and must name the base version explicitly to keep the default handling.
    // Returning -1 here stops the creation.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    // The last message a window gets, so base handling matters here: it is what leads to
    // PostNcDestroy.
    void OnNcDestroy();
    void OnClose();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnTimer(UINT_PTR nIDEvent);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    void OnEndSession(BOOL bEnding);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDblClk(UINT nFlags, CPoint point);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    // pt is in screen coordinates, unlike the point of the mouse move and button handlers, which
    // is relative to the client area.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    // pScrollBar is null when the window's own bar was used. nPos has meaning only for the thumb
    // codes.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnInitMenu(CMenu* pMenu);
    void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    // pos is in screen coordinates, and is -1, -1 when the menu was asked for from the keyboard.
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    void OnCaptureChanged(CWnd* pWnd);
    void OnDropFiles(HDROP hDropInfo);
    void OnEnable(BOOL bEnable);
    void OnCancelMode();
    // The system uses the low four bits of nID, so mask before comparing: 0xF012 & 0xFFF0 is
    // 0xF010, SC_MOVE.
    void OnSysCommand(UINT nID, LPARAM lParam);

protected:
    // The static function names this class's own map so a derived map can link to it; the virtual
    // one below yields the map of the object's actual class, where lookup begins.
    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    // Internal: the window class the layer creates for this object when no class name is given.
    friend struct AfxWindowRecord;
    friend class AfxWindowBridge;
};



// Window classes registered by the editor (AfxRegisterWndClass). CS_OWNDC marks a window that carries a GL surface.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);

// Control class names.
inline const char16_t* const TRACKBAR_CLASS = u"msctls_trackbar32";
// Being inline, these constants can sit in a header included by many sources and still be one
// object each.
inline const char16_t* const WC_TREEVIEW = u"SysTreeView32";
inline const char16_t* const UPDOWN_CLASS = u"msctls_updown32";
inline const char16_t* const PROGRESS_CLASS = u"msctls_progress32";
inline const char16_t* const TOOLTIPS_CLASS = u"tooltips_class32";

void AfxSetWaitCursor(bool busy);

#include "mfc/core/AfxMsgMap.h"
