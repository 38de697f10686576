/*
 * Builds a frame window around a view, lays out its bars, routes commands and stops the main loop
 * when the main frame goes. Creation runs from LoadFrame through Create to OnCreate, which sets up
 * m_pLayout and then builds the view; InitialUpdateFrame later picks the active view and shows the
 * frame. From then on m_pViewActive decides which document supplies the title, is asked before
 * closing and sees commands first. Closing runs from OnClose through DestroyWindow and OnDestroy
 * to PostNcDestroy, which deletes the object, so a frame must be allocated with new.
 */
#include "mfc/app/CFrameWnd.h"

#include "mfc/app/AfxFrameLayout.h"
#include "mfc/app/CControlBar.h"
#include "mfc/app/CDocTemplate.h"
#include "mfc/app/CDocument.h"
#include "mfc/app/CView.h"
#include "mfc/app/CWinApp.h"
#include "mfc/dialogs/AfxModalDialogs.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"
#include "mfc/window/CMenu.h"
#include "win32/Win32CodePage.h"

#include <wx/app.h>
#include <wx/frame.h>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_MENUSELECT()
    ON_WM_DROPFILES()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd()
{
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    delete m_pLayout;
}

BOOL CFrameWnd::InModalState() const
{
    return AfxIsModalDialogUp() ? TRUE : FALSE;
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName != nullptr)
        menu = ::LoadMenu(nullptr, lpszMenuName);
    m_strTitle = lpszWindowName != nullptr ? lpszWindowName : u"";
    // rectDefault has CW_USEDEFAULT on the left and 0 on the right, so subtracting would overflow
    // instead of giving a width; the left edge alone decides whether the system picks the size.
    const bool defaultRect = rect.left == CW_USEDEFAULT;
    // WS_CHILD is taken out because a child window would have the menu argument read as its
    // control ID.
    return CWnd::CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle & ~WS_CHILD, rect.left, rect.top,
                          defaultRect ? CW_USEDEFAULT : rect.right - rect.left,
                          defaultRect ? CW_USEDEFAULT : rect.bottom - rect.top,
                          pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, menu, pContext);
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    std::u16string documentString;
    std::u16string title;
    // A string of Editor, newline, Drawing gives the title Editor; one without a newline is used
    // whole, and a missing string leaves the title empty without failing.
    if (AfxLoadString(nIDResource, documentString))
        title = documentString.substr(0, documentString.find(u'\n'));
    if (!Create(nullptr, title.c_str(), dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
                pContext))
        return FALSE;
    m_hAccelTable = LoadAccelerators(nullptr, MAKEINTRESOURCE(nIDResource));
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style &= ~static_cast<LONG>(FWS_ADDTOTITLE);
    if (cs.lpszClass == nullptr)
        cs.style |= WS_CAPTION;
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    auto* frame = record != nullptr ? dynamic_cast<wxFrame*>(record->native) : nullptr;
    if (frame == nullptr)
        return -1;
    AfxFrameLayout* const pOld = m_pLayout;
    // The layout has to exist before OnCreateClient, because DockControlBar and RecalcLayout do
    // nothing without it. m_pLayout is switched before the old object is deleted, so it does not
    // point to freed memory.
    m_pLayout = new AfxFrameLayout(frame);
    delete pOld;
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    m_pCreateContext = context;
    if (!OnCreateClient(lpcs, context))
        return -1;
    m_pCreateContext = nullptr;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// Any CWnd class will do, not just a CView. The window starts with an empty rectangle:
// RecalcLayout hands it to the layout, but finds it only under AFX_IDW_PANE_FIRST.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (pContext == nullptr || pContext->m_pNewViewClass == nullptr)
        return nullptr;
    CObject* object = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    if (view == nullptr)
    {
        delete object;
        return nullptr;
    }
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext))
        return nullptr;
    return view;
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
    {
        app->m_pMainWnd = nullptr;
        // Losing the main frame ends the message loop; the check keeps ExitMainLoop from being
        // called when no loop runs yet, as when start-up fails.
        if (wxTheApp != nullptr && wxTheApp->IsMainLoopRunning())
            wxTheApp->ExitMainLoop();
    }
    delete this;
}

void CFrameWnd::OnDestroy()
{
    if (m_pLayout != nullptr)
        m_pLayout->Shutdown();
    Default();
}

void CFrameWnd::OnClose()
{
    // With an active document, only that one is asked about saving here; a main frame without one
    // asks for all through SaveAllModified. A refusal leaves the window open.
    CDocument* document = GetActiveDocument();
    if (document != nullptr && !document->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd == this)
    {
        if (document == nullptr && !app->SaveAllModified())
            return;
        // Closing the documents closes their frames, this one among them.
        const HWND self = m_hWnd;
        app->CloseAllDocuments(FALSE);
        // The close may have deleted this frame, so the test uses the local copy of the handle and
        // returns before any member is read.
        if (!::IsWindow(self))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnSize(UINT nType, int, int)
{
    Default();
    // Every new size lays the bars out again: the status panes take their indicator widths once more.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd*)
{
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        Default();
}

namespace
{
// Searches depth first, going down only through children numbered AFX_IDW_PANE_FIRST: a frame
// holding a splitter leads to the splitter, then to its first pane, and stops at the first CView.
// Other children are skipped with all they contain.
CView* FindFirstPaneView(CWnd* parent)
{
    AfxWindowRecord* record = parent != nullptr ? AfxFindRecord(parent->m_hWnd) : nullptr;
    if (record == nullptr)
        return nullptr;
    for (HWND child : record->children)
    {
        CWnd* wnd = CWnd::FromHandlePermanent(child);
        if (wnd == nullptr || static_cast<UINT>(wnd->GetDlgCtrlID()) != AFX_IDW_PANE_FIRST)
            continue;
        if (wnd->IsKindOf(RUNTIME_CLASS(CView)))
            return static_cast<CView*>(wnd);
        if (CView* inner = FindFirstPaneView(wnd))
            return inner;
    }
    return nullptr;
}

CWnd* FindChildById(CWnd* parent, UINT id)
{
    AfxWindowRecord* record = parent != nullptr ? AfxFindRecord(parent->m_hWnd) : nullptr;
    if (record == nullptr)
        return nullptr;
    for (HWND child : record->children)
        if (AfxWindowRecord* c = AfxFindRecord(child); c != nullptr && c->id == id)
            return CWnd::FromHandle(child);
    return nullptr;
}
} // namespace

void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_pLayout == nullptr)
        return;
    if (CWnd* client = FindChildById(this, AFX_IDW_PANE_FIRST))
        m_pLayout->SetClient(AfxNativeOf(client->m_hWnd));
    m_pLayout->Update();
    if (CStatusBar* status = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR)))
        status->ApplyWidths();
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means show only as needed: a hidden frame gets SW_SHOWNORMAL and a minimized one
    // SW_RESTORE, while one already open keeps -1 and is not even raised.
    if (nCmdShow == -1)
    {
        if (!IsWindowVisible())
            nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic())
            nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1)
    {
        ShowWindow(nCmdShow);
        BringWindowToTop();
    }
    m_bFirstActivation = false;
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    // Stays null if the frame already had an active view, as when it is reused for another
    // document, and then no activation is sent below. Otherwise the view is set silently first and
    // told only after the frame is shown.
    CView* view = nullptr;
    if (GetActiveView() == nullptr)
    {
        view = FindFirstPaneView(this);
        if (view != nullptr)
            SetActiveView(view, FALSE);
    }
    if (bMakeVisible)
    {
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE);
        int nCmdShow = -1;
        CWinApp* app = AfxGetApp();
        if (app != nullptr && app->m_pMainWnd == this)
        {
            // The start-up show command is used once; the -1 left behind keeps a second document
            // opened in this frame from, say, maximizing it again.
            nCmdShow = app->m_nCmdShow;
            app->m_nCmdShow = -1;
        }
        if (::IsWindow(m_hWnd))
            ActivateFrame(nCmdShow);
        if (view != nullptr && ::IsWindow(view->m_hWnd))
            view->OnActivateView(TRUE, view, view);
    }
    (void)pDoc;
    if (::IsWindow(m_hWnd))
        OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* document = GetActiveDocument();
    std::u16string title = m_strTitle.Str();
    // Document a.txt in a frame titled Editor gives "a.txt - Editor"; with an empty frame title it
    // is a.txt alone.
    if (bAddToTitle && document != nullptr && !document->GetTitle().IsEmpty())
        title = document->GetTitle().Str() + (title.empty() ? u"" : u" - " + title);
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    if (record != nullptr && record->text != title)
        SetWindowText(title.c_str());
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld)
        return;
    // While the old view hears of its deactivation there is no active view, so OnCmdMsg skips that
    // step. The new one is set before its own notice and so finds itself active.
    m_pViewActive = nullptr;
    if (pViewOld != nullptr && bNotify)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    m_pViewActive = pViewNew;
    if (pViewNew != nullptr && bNotify)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* view = GetActiveView();
    return view != nullptr ? view->GetDocument() : nullptr;
}

CWnd* CFrameWnd::GetMessageBar()
{
    return GetControlBar(AFX_IDW_STATUS_BAR);
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    if (auto* status = dynamic_cast<CStatusBar*>(GetMessageBar()))
        status->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString message;
    GetMessageString(nID, message);
    SetMessageText(message);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    std::u16string text;
    rMessage.Empty();
    if (!AfxLoadString(nID, text))
        return;
    // By convention the text before the newline is the status prompt and the rest the tooltip. An
    // unknown ID has already returned with an empty string, which clears the pane.
    rMessage = text.substr(0, text.find(u'\n'));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0)
        SetMessageText(reinterpret_cast<LPCTSTR>(lParam));
    else
        SetMessageText(static_cast<UINT>(wParam));
    return 0;
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    // Flags of 0xFFFF with no menu handle mean that the menu has closed. For a popup the item
    // number is a position, not a command ID, so its text must not be looked up.
    if (nFlags == 0xFFFF && hSysMenu == nullptr)
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    else if (nItemID != 0 && (nFlags & (MF_POPUP | MF_SEPARATOR)) == 0)
        SetMessageText(nItemID);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu || pPopupMenu == nullptr)
        return;
    CCmdUI state;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0 || state.m_nID == 0xFFFFFFFF)
            continue;
        state.m_pSubMenu = nullptr;
        // With automatic enabling on, an item that has no handler is grayed; IDs from 0xF000 up
        // are exempt.
        state.DoUpdate(this, m_bAutoMenuEnable && state.m_nID < 0xF000);
        // A handler may add or remove items (the recent-file list): go on after what it left.
        const UINT count = static_cast<UINT>(pPopupMenu->GetMenuItemCount());
        if (count < state.m_nIndexMax)
        {
            // Items were removed: the index steps back by the number lost. From index 1, with 8
            // items shrunk to 5, min(1, 3) takes it to 0; without the limit the unsigned index
            // would wrap.
            state.m_nIndex -= std::min(state.m_nIndex, state.m_nIndexMax - count);
            while (state.m_nIndex < count && pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                ++state.m_nIndex;
        }
        else if (count > state.m_nIndexMax)
            state.m_nIndex += count - state.m_nIndexMax;
        // After 3 items were added at index 2 of 8, the index is now 5, so the loop goes on at 6
        // with 11 as its bound.
        state.m_nIndexMax = count;
    }
}

void CFrameWnd::OnDropFiles(HDROP hDropInfo)
{
    char16_t path[MAX_PATH * 4] = {};
    // Of several dropped files only the first is opened. The path is copied out before DragFinish
    // frees the drop data, which happens whether or not a path was found.
    if (DragQueryFile(hDropInfo, 0, path, static_cast<UINT>(std::size(path))) > 0)
        if (CWinApp* app = AfxGetApp())
            app->OpenDocumentFile(path);
    DragFinish(hDropInfo);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    return 0;
}

void CFrameWnd::UpdateControlBarsCmdUI()
{
    for (CControlBar* bar : m_Bars)
        bar->OnUpdateCmdUI(this, TRUE);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The command ID doubles as the bar's control ID; without such a bar the question goes on to
    // the next handler in the route.
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (bar == nullptr)
    {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (bar == nullptr)
        return FALSE;
    ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::RegisterBar(CControlBar* bar)
{
    // A bar registered twice is listed once. The list does not own its bars, so a bar has to
    // unregister before it dies.
    if (std::find(m_Bars.begin(), m_Bars.end(), bar) == m_Bars.end())
        m_Bars.push_back(bar);
    bar->m_pDockSite = this;
}

void CFrameWnd::UnregisterBar(CControlBar* bar)
{
    std::erase(m_Bars, bar);
    if (m_pLayout != nullptr)
        m_pLayout->RemoveBar(bar);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* bar : m_Bars)
        if (bar->m_hWnd != nullptr && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

namespace
{
constexpr const char16_t* kBarLayoutEntry = u"Layout";
} // namespace

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_pLayout == nullptr || lpszProfileName == nullptr)
        return;
    // SaveLayout gives UTF-8 while the settings take UTF-16; LoadBarState converts back, and
    // leaves the docking alone when the entry is missing or empty.
    app->WriteProfileString(lpszProfileName, kBarLayoutEntry,
                            Win32Utf8ToUtf16(m_pLayout->SaveLayout()).c_str());
}

void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_pLayout == nullptr || lpszProfileName == nullptr)
        return;
    const CString layout = app->GetProfileString(lpszProfileName, kBarLayoutEntry, u"");
    if (!layout.IsEmpty())
        m_pLayout->LoadLayout(Win32Utf16ToUtf8(layout.Str()));
}

void CFrameWnd::EnableDocking(DWORD)
{
    // Every side of the frame takes bars; each bar says which sides it accepts.
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT)
{
    if (pBar == nullptr || m_pLayout == nullptr)
        return;
    // This starting value lasts only if the default case finds no accepted side. A named dock bar
    // decides at once, without consulting m_dwDockStyle.
    DWORD side = pBar->m_dwStyle & CBRS_ALIGN_ANY;
    switch (nDockBarID)
    {
    case AFX_IDW_DOCKBAR_TOP:
        side = CBRS_ALIGN_TOP;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        side = CBRS_ALIGN_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        side = CBRS_ALIGN_LEFT;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        side = CBRS_ALIGN_RIGHT;
        break;
    default:
        // Its default place: the first side it accepts, top first.
        for (DWORD candidate : {CBRS_ALIGN_TOP, CBRS_ALIGN_LEFT, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_RIGHT})
            if (((pBar->m_dwDockStyle == 0 ? CBRS_ALIGN_ANY : pBar->m_dwDockStyle) & candidate) != 0)
            {
                // A dock style of 0x9000, left and bottom, fails the test for top (0x2000) and
                // stops at left (0x1000); a style of 0 counts as any side and gives top.
                side = candidate;
                break;
            }
        break;
    }
    // Only the side bits change: CBRS_TOP is 0x2800, and docking it left gives 0x1800 with the
    // border bit kept.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side;
    m_pLayout->Dock(pBar, side);
    m_pLayout->Update();
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD)
{
    if (pBar == nullptr || m_pLayout == nullptr)
        return;
    m_pLayout->Float(pBar, wxPoint(point.x, point.y));
    m_pLayout->Update();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (pBar == nullptr)
        return;
    if (auto* status = dynamic_cast<CStatusBar*>(pBar))
    {
        ::ShowWindow(status->m_hWnd, bShow ? SW_SHOW : SW_HIDE);
        // The status bar is not shown or hidden through m_pLayout; a size event makes the frame
        // share out its area again instead.
        if (auto* frame = dynamic_cast<wxFrame*>(AfxNativeOf(m_hWnd)))
            frame->SendSizeEvent();
        return;
    }
    ::ShowWindow(pBar->m_hWnd, bShow ? SW_SHOW : SW_HIDE);
    if (m_pLayout != nullptr)
    {
        m_pLayout->Show(pBar, bShow != FALSE);
        m_pLayout->Update();
    }
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // A key that matches the table is used up here and does not reach the focused window.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_UNICHAR && m_hAccelTable != nullptr &&
        ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A TRUE returns at once with no member read after it, since a handler such as the document's
    // file close can destroy this frame.
    if (CView* view = GetActiveView(); view != nullptr && view->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return CWnd::OnCommand(wParam, lParam);
}
