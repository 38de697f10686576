#pragma once
// A small application on the window layer, shaped as the editor's shell is: a single-document template, a docking
// frame with a menu, tool bar, status bar with panes, a docked resizable bar holding a property tree, and a static
// splitter with a form panel on the left and a drawing view on the right. Handlers write what reached them into a
// log the tests read.

#include "TestResources.h"

#include <string>
#include <vector>

namespace MfcTest
{
std::vector<std::string>& Log();

class TestDoc : public CDocument
{
    DECLARE_DYNCREATE(TestDoc)
public:
    BOOL OnNewDocument() override;
    void OnShared();
    void OnDocument();
    int m_NewCount = 0;

    DECLARE_MESSAGE_MAP()
};

class TestView : public CView
{
    DECLARE_DYNCREATE(TestView)
public:
    void OnDraw(CDC* pDC) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    void OnShared();
    void OnUpdateGrey(CCmdUI* pCmdUI);
    void OnUpdateCheck(CCmdUI* pCmdUI);
    void OnUpdateText(CCmdUI* pCmdUI);
    void OnUpdateShared(CCmdUI* pCmdUI);
    void OnGrey();

    DECLARE_MESSAGE_MAP()
};

class TestPanel : public CFormView
{
    DECLARE_DYNCREATE(TestPanel)
public:
    TestPanel();
    void OnInitialUpdate() override;
    void OnPress();

    DECLARE_MESSAGE_MAP()
};

class TestPropertyTree : public COXPropertyTree
{
public:
    // Refuses any text that starts with "bad".
    BOOL OnPropertyChanged(HPROPERTY hProperty, LPCTSTR lpszOldValue, LPCTSTR lpszNewValue) override;
};

class TestSizeBar : public COXSizeControlBar
{
public:
    TestSizeBar() : COXSizeControlBar(4) {}
    int OnCreate(LPCREATESTRUCT lpcs);
    void OnSize(UINT nType, int cx, int cy);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);

    TestPropertyTree m_Tree;
    COXEdit m_Editor;

    DECLARE_MESSAGE_MAP()
};

class TestFrame : public COXFrameWndSizeDock
{
    DECLARE_DYNCREATE(TestFrame)
public:
    int OnCreate(LPCREATESTRUCT lpcs);
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void OnFrame();
    void OnAccelerated();

    CSplitterWnd m_Splitter;
    CStatusBar m_StatusBar;
    COXCoolToolBar m_ToolBar;
    TestSizeBar m_SizeBar;

    DECLARE_MESSAGE_MAP()
};

class TestApp : public CWinApp
{
public:
    TestApp() : CWinApp(u"MfcTestApp") {}
    // Registers the template and makes the first document and its frame.
    bool Open();
    DECLARE_MESSAGE_MAP()
};

// Sends a menu command the way the desktop delivers one: a menu event on the frame.
void SendMenuCommand(CWnd* frame, UINT id);
// Opens a popup of the frame's menu bar the way the desktop does before showing it.
void OpenMenu(CWnd* frame, int index);
} // namespace MfcTest
