/*
 * Builds a small document, view and frame application whose handlers append a line to one shared
 * log, so a test can check which object a command or notification reached and in what order.
 * TestApp::Open registers the resources and the template, then runs the new-file command, which
 * creates the document and the frame; the frame in turn creates its bars and the two splitter
 * panes. SendMenuCommand and OpenMenu then feed menu events straight into the frame's native
 * window, without the mouse or keyboard.
 */
#include "TestApplication.h"

#include "MfcTestSupport.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/frame.h>
#include <wx/menu.h>

namespace MfcTest
{
// Made on first use and kept until the process ends. Nothing here empties it, so entries from
// earlier tests remain until a caller clears them.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

IMPLEMENT_DYNCREATE(TestDoc, CDocument)
BEGIN_MESSAGE_MAP(TestDoc, CDocument)
ON_COMMAND(ID_TEST_SHARED, OnShared)
ON_COMMAND(ID_TEST_DOCUMENT, OnDocument)
END_MESSAGE_MAP()

BOOL TestDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // Counted only after the base class succeeds, so a refused new document leaves the count as it
    // was.
    ++m_NewCount;
    return TRUE;
}

void TestDoc::OnShared()
{
    // The view maps this same command. Standard routing asks the active view before its document,
    // so this entry appears when no view took the command first.
    Log().push_back("doc:shared");
}

void TestDoc::OnDocument()
{
    Log().push_back("doc:document");
}

IMPLEMENT_DYNCREATE(TestView, CView)
BEGIN_MESSAGE_MAP(TestView, CView)
ON_COMMAND(ID_TEST_SHARED, OnShared)
ON_COMMAND(ID_TEST_GREY, OnGrey)
ON_UPDATE_COMMAND_UI(ID_TEST_SHARED, OnUpdateShared)
ON_UPDATE_COMMAND_UI(ID_TEST_GREY, OnUpdateGrey)
ON_UPDATE_COMMAND_UI(ID_TEST_CHECK, OnUpdateCheck)
ON_UPDATE_COMMAND_UI(ID_TEST_TEXT, OnUpdateText)
END_MESSAGE_MAP()

void TestView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(32, 64, 128));
    pDC->SetTextColor(RGB(255, 255, 255));
    // With a transparent background the text leaves the fill colour showing between its strokes.
    pDC->SetBkMode(TRANSPARENT);
    pDC->TextOut(10, 10, CString(u"Test view"));
}

void TestView::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    // The hint pointer is logged as a number, so an update without hints reads "view:update 0 0".
    Log().push_back("view:update " + std::to_string(lHint) + " " + std::to_string(reinterpret_cast<intptr_t>(pHint)));
    // No erase is asked for, because OnDraw fills the whole client area itself.
    Invalidate(FALSE);
}

void TestView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    Log().push_back(bActivate ? "view:activated" : "view:deactivated");
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void TestView::OnShared()
{
    Log().push_back("view:shared");
}

void TestView::OnGrey()
{
    Log().push_back("view:grey");
}

void TestView::OnUpdateShared(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
}

void TestView::OnUpdateGrey(CCmdUI* pCmdUI)
{
    // OnGrey stays mapped, so "view:grey" in the log means a command got through to the handler
    // although its item is greyed.
    pCmdUI->Enable(FALSE);
}

void TestView::OnUpdateCheck(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(1);
}

void TestView::OnUpdateText(CCmdUI* pCmdUI)
{
    pCmdUI->SetText(u"Text &Changed");
}

IMPLEMENT_DYNCREATE(TestPanel, CFormView)
BEGIN_MESSAGE_MAP(TestPanel, CFormView)
ON_BN_CLICKED(IDC_PANEL_BUTTON, OnPress)
END_MESSAGE_MAP()

TestPanel::TestPanel() : CFormView(IDD_TESTPANEL) {}

void TestPanel::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    auto* list = static_cast<CListBox*>(GetDlgItem(IDC_LIST));
    // Emptied first, so a repeated initial update still leaves two entries, not four.
    list->ResetContent();
    list->AddString(u"First");
    list->AddString(u"Second");
}

void TestPanel::OnPress()
{
    Log().push_back("panel:press");
}

BOOL TestPropertyTree::OnPropertyChanged(HPROPERTY, LPCTSTR lpszOldValue, LPCTSTR lpszNewValue)
{
    const std::u16string text = lpszNewValue;
    // Logged before the verdict, so refused edits show up too: changing "0.00" to "bad1" logs
    // "tree:changed bad1 from 0.00" and returns FALSE. Each UTF-16 unit is narrowed to one char,
    // which keeps only plain ASCII text intact. Neither pointer may be null.
    Log().push_back("tree:changed " + std::string(text.begin(), text.end()) + " from " +
                    std::string(lpszOldValue, lpszOldValue + std::u16string(lpszOldValue).size()));
    // Searching backwards from position 0 can match only at the very start, so "bad1" is refused
    // and "not bad" is accepted.
    return text.rfind(u"bad", 0) == 0 ? FALSE : TRUE;
}

BEGIN_MESSAGE_MAP(TestSizeBar, COXSizeControlBar)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

int TestSizeBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (COXSizeControlBar::OnCreate(lpcs) == -1)
        return -1;
    if (!m_Tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, 0))
        return -1;
    // The tree is the editor's parent and so must exist first. The editor starts hidden, and all
    // three properties share it.
    m_Editor.Create(WS_CHILD | ES_AUTOHSCROLL, CRect(0, 0, 0, 0), &m_Tree, 100);
    m_Tree.InsertProperty(u"Name", u"Probe", u"The name of the object.", nullptr, &m_Editor);
    m_Tree.InsertProperty(u"PosX", u"0.00", u"The X coordinate of the position.", u"Position", &m_Editor);
    m_Tree.InsertProperty(u"PosY", u"0.00", u"The Y coordinate of the position.", u"Position", &m_Editor);
    return 0;
}

void TestSizeBar::OnSize(UINT, int cx, int cy)
{
    // A size message can arrive while the base class is still creating the bar, before the tree
    // has a window. Later ones stretch the tree, created with an empty rectangle, over the whole
    // client area.
    if (m_Tree.m_hWnd != nullptr)
        m_Tree.MoveWindow(0, 0, cx, cy);
}

void TestSizeBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    // Plain moves and resizes carry neither flag and log nothing.
    if ((lpwndpos->flags & SWP_HIDEWINDOW) != 0)
        Log().push_back("bar:hidden");
    if ((lpwndpos->flags & SWP_SHOWWINDOW) != 0)
        Log().push_back("bar:shown");
    COXSizeControlBar::OnWindowPosChanged(lpwndpos);
}

IMPLEMENT_DYNCREATE(TestFrame, COXFrameWndSizeDock)
BEGIN_MESSAGE_MAP(TestFrame, COXFrameWndSizeDock)
ON_WM_CREATE()
ON_COMMAND(ID_TEST_FRAME, OnFrame)
ON_COMMAND(ID_TEST_ACCELERATED, OnAccelerated)
END_MESSAGE_MAP()

int TestFrame::OnCreate(LPCREATESTRUCT lpcs)
{
    if (COXFrameWndSizeDock::OnCreate(lpcs) == -1)
        return -1;
    // The separator takes pane 0, which is why the loop below fills panes 1 to 3.
    static const UINT indicators[] = {ID_SEPARATOR, IDS_PANE1, IDS_PANE2, IDS_PANE3};
    if (!m_StatusBar.Create(this) || !m_StatusBar.SetIndicators(indicators, 4))
        return -1;
    if (!m_ToolBar.CreateEx(this, TBSTYLE_FLAT,
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY))
        return -1;
    static const UINT buttons[] = {ID_TEST_SHARED, ID_SEPARATOR, ID_TEST_CHECK, ID_TEST_GREY};
    m_ToolBar.LoadBitmap(IDB_TOOLBAR);
    // The count includes the separator: three buttons and one gap.
    m_ToolBar.SetButtons(buttons, 4);
    // The button size comes first, then the image size; 23 by 22 around 16 by 15 leaves 7 pixels
    // each way.
    m_ToolBar.SetSizes(CSize(23, 22), CSize(16, 15));
    if (!m_SizeBar.Create(this, u"Properties", 137, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, CRect(0, 0, 220, 200)))
        return -1;
    // Both the bars and the frame must allow docking before a bar is docked; the tool bar accepts
    // only the top edge.
    m_ToolBar.EnableDocking(CBRS_ALIGN_TOP);
    m_SizeBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_ToolBar);
    DockControlBar(&m_SizeBar, AFX_IDW_DOCKBAR_RIGHT);
    TabDockControlBar(&m_SizeBar, AFX_IDW_DOCKBAR_RIGHT);
    for (int pane = 1; pane <= 3; ++pane)
        m_StatusBar.SetPaneText(pane, u"_");
    RecalcLayout();
    return 0;
}

BOOL TestFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // The splitter needs its one row and two columns before views can be put in them. Passing on
    // pContext ties both panes to the document being opened.
    m_Splitter.CreateStatic(this, 1, 2);
    m_Splitter.CreateView(0, 1, RUNTIME_CLASS(TestView), CSize(0, 20), pContext);
    m_Splitter.CreateView(0, 0, RUNTIME_CLASS(TestPanel), CSize(192, 0), pContext);
    m_Splitter.SetColumnInfo(0, 192, 0);
    return TRUE;
}

void TestFrame::OnFrame()
{
    Log().push_back("frame:frame");
}

void TestFrame::OnAccelerated()
{
    Log().push_back("frame:accelerated");
}

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(ID_FILE_NEW, CWinApp::OnFileNew)
END_MESSAGE_MAP()

bool TestApp::Open()
{
    RegisterTestResources();
    // The application owns the template from here on and deletes it, so no pointer is kept.
    AddDocTemplate(new CSingleDocTemplate(IDR_TESTFRAME, RUNTIME_CLASS(TestDoc), RUNTIME_CLASS(TestFrame),
                                          RUNTIME_CLASS(TestView)));
    OnFileNew();
    Pump();
    // The main window is set once the new document has its frame, so null here means that creation
    // failed.
    return m_pMainWnd != nullptr;
}

void SendMenuCommand(CWnd* frame, UINT id)
{
    wxWindow* native = AfxNativeOf(frame->m_hWnd);
    wxCommandEvent event(wxEVT_MENU, AfxWxIdOfCommand(id));
    event.SetEventObject(native);
    // ProcessEvent runs the handlers before it returns, so the caller can read the log at once
    // without pumping.
    native->GetEventHandler()->ProcessEvent(event);
}

void OpenMenu(CWnd* frame, int index)
{
    // The frame must be a top-level window with a menu bar, and index counts its popups from 0.
    auto* native = static_cast<wxFrame*>(AfxNativeOf(frame->m_hWnd));
    wxMenu* menu = native->GetMenuBar()->GetMenu(static_cast<size_t>(index));
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
    open.SetEventObject(native);
    native->GetEventHandler()->ProcessEvent(open);
    // The close event follows at once, so the frame is not left believing a menu is open; no popup
    // is drawn.
    wxMenuEvent close(wxEVT_MENU_CLOSE, 0, menu);
    close.SetEventObject(native);
    native->GetEventHandler()->ProcessEvent(close);
}
} // namespace MfcTest
