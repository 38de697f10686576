// The test application's frame: its parts, where commands go, what the update handlers do to menu items and
// buttons, accelerators, and the docked bar.

#include "MfcTestSupport.h"
#include "TestApplication.h"
#include "Win32TestFolder.h"

#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdlib>

using namespace MfcTest;

namespace
{
class FrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!Start())
            GTEST_SKIP() << "no display";
        setenv("XDG_CONFIG_HOME", m_Folder.Native().c_str(), 1);
        m_App = std::make_unique<TestApp>();
        m_App->SetRegistryKey(u"Vorne Test");
        ASSERT_TRUE(m_App->Open());
        m_Frame = dynamic_cast<TestFrame*>(m_App->m_pMainWnd);
        ASSERT_NE(m_Frame, nullptr);
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
        // The frame starts with pane (0, 0) active, as the framework's first pane is; the tests use the view.
        m_Frame->SetActiveView(View());
        Pump();
        Log().clear();
    }

    void TearDown() override
    {
        if (m_App != nullptr && m_App->m_pMainWnd != nullptr)
            m_App->m_pMainWnd->DestroyWindow();
        Pump();
        m_App.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    TestView* View() { return static_cast<TestView*>(m_Frame->m_Splitter.GetPane(0, 1)); }
    wxMenuItem* MenuItem(UINT id)
    {
        auto* native = static_cast<wxFrame*>(AfxNativeOf(m_Frame->m_hWnd));
        return native->GetMenuBar()->FindItem(AfxWxIdOfCommand(id));
    }

    Win32TestFolder m_Folder;
    std::unique_ptr<TestApp> m_App;
    TestFrame* m_Frame = nullptr;
};
} // namespace

TEST_F(FrameTest, FrameHasMenuToolBarStatusPanesSplitterAndDockedBar)
{
    auto* native = static_cast<wxFrame*>(AfxNativeOf(m_Frame->m_hWnd));
    ASSERT_NE(native->GetMenuBar(), nullptr);
    EXPECT_EQ(native->GetMenuBar()->GetMenuCount(), 2u);
    EXPECT_EQ(m_Frame->GetMenu()->GetMenuItemCount(), 2);

    EXPECT_TRUE(m_Frame->m_ToolBar.IsWindowVisible());
    EXPECT_EQ(m_Frame->m_ToolBar.GetCount(), 4);
    EXPECT_EQ(m_Frame->m_ToolBar.GetItemID(1), ID_SEPARATOR);

    ASSERT_EQ(m_Frame->m_StatusBar.GetCount(), 4);
    EXPECT_EQ(m_Frame->m_StatusBar.GetPaneText(0), CString(u"Ready"));
    for (int pane = 1; pane <= 3; ++pane)
        EXPECT_EQ(m_Frame->m_StatusBar.GetPaneText(pane), CString(u"_"));
    EXPECT_EQ(static_cast<wxStatusBar*>(AfxNativeOf(m_Frame->m_StatusBar.m_hWnd))->GetFieldsCount(), 4);

    ASSERT_NE(m_Frame->m_Splitter.GetPane(0, 0), nullptr);
    EXPECT_TRUE(m_Frame->m_Splitter.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(TestPanel)));
    EXPECT_TRUE(m_Frame->m_Splitter.GetPane(0, 1)->IsKindOf(RUNTIME_CLASS(TestView)));
    int width = 0, minimum = 0;
    m_Frame->m_Splitter.GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, 192);

    EXPECT_TRUE(m_Frame->m_SizeBar.IsWindowVisible());
    EXPECT_TRUE(m_Frame->IsTabbed(&m_Frame->m_SizeBar));
    EXPECT_FALSE(m_Frame->m_SizeBar.IsFloating());
    CRect bar, frame;
    m_Frame->m_SizeBar.GetWindowRect(&bar);
    m_Frame->GetWindowRect(&frame);
    EXPECT_GT(bar.left, frame.CenterPoint().x) << "docked on the right";

    // Both views belong to the one document.
    CDocument* document = m_Frame->GetActiveDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->Views().size(), 2u);
    SaveScreen("frame");
}

TEST_F(FrameTest, CommandReachesActiveViewFirstThenDocumentThenFrame)
{
    SendMenuCommand(m_Frame, ID_TEST_SHARED);
    SendMenuCommand(m_Frame, ID_TEST_DOCUMENT);
    SendMenuCommand(m_Frame, ID_TEST_FRAME);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view:shared", "doc:document", "frame:frame"}));

    // Without an active view the document is not on the route; the frame and the application are.
    Log().clear();
    m_Frame->SetActiveView(nullptr, FALSE);
    SendMenuCommand(m_Frame, ID_TEST_SHARED);
    SendMenuCommand(m_Frame, ID_TEST_FRAME);
    EXPECT_EQ(Log(), (std::vector<std::string>{"frame:frame"}));
}

TEST_F(FrameTest, UpdateHandlersGreyCheckAndRenameMenuItemsWhenTheMenuOpens)
{
    OpenMenu(m_Frame, 1);
    EXPECT_FALSE(MenuItem(ID_TEST_GREY)->IsEnabled());
    EXPECT_TRUE(MenuItem(ID_TEST_CHECK)->IsCheckable() && MenuItem(ID_TEST_CHECK)->IsChecked());
    EXPECT_TRUE(MenuItem(ID_TEST_SHARED)->IsEnabled());
    EXPECT_EQ(MenuItem(ID_TEST_TEXT)->GetItemLabelText(), "Text Changed");
    // No handler anywhere: the item is greyed.
    EXPECT_FALSE(MenuItem(ID_TEST_ACCELERATED) != nullptr && MenuItem(ID_TEST_ACCELERATED)->IsEnabled());
    EXPECT_EQ(m_Frame->GetMenu()->GetMenuState(ID_TEST_CHECK, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(m_Frame->GetMenu()->GetMenuState(ID_TEST_GREY, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);

    // A greyed command is not carried out even when it is sent.
    SendMenuCommand(m_Frame, ID_TEST_GREY);
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameTest, ToolBarButtonsFollowTheUpdateHandlers)
{
    m_Frame->m_ToolBar.OnUpdateCmdUI(m_Frame, TRUE);
    EXPECT_NE(m_Frame->m_ToolBar.GetButtonStyle(2) & TBBS_CHECKED, 0u);
    EXPECT_NE(m_Frame->m_ToolBar.GetButtonStyle(3) & TBBS_DISABLED, 0u);
    EXPECT_EQ(m_Frame->m_ToolBar.GetButtonStyle(0) & (TBBS_DISABLED | TBBS_CHECKED), 0u);

    // A click on a button is its command.
    auto* bar = static_cast<wxAuiToolBar*>(AfxNativeOf(m_Frame->m_ToolBar.m_hWnd));
    wxCommandEvent click(wxEVT_TOOL, AfxWxIdOfCommand(ID_TEST_SHARED));
    click.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(Log(), (std::vector<std::string>{"view:shared"}));
}

TEST_F(FrameTest, AcceleratorFiresItsCommandFromTheKeyboard)
{
    View()->SetFocus();
    Pump(10);
    ASSERT_EQ(CWnd::GetFocus(), View());
    PressKey('T', true);
    PressKey(VK_F4);
    // The greyed command's accelerator does nothing.
    EXPECT_EQ(Log(), (std::vector<std::string>{"view:shared", "frame:accelerated"}));
}

TEST_F(FrameTest, UpdateAllViewsTellsEveryViewButTheSender)
{
    CDocument* document = m_Frame->GetActiveDocument();
    document->UpdateAllViews(nullptr, 9, reinterpret_cast<CObject*>(static_cast<intptr_t>(58)));
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "view:update 9 58"), 1);
    Log().clear();
    document->UpdateAllViews(View(), 9, nullptr);
    EXPECT_TRUE(Log().empty());
}

TEST_F(FrameTest, SplitterPaneIsReplacedWhileRunning)
{
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(TestPanel);
    context.m_pCurrentDoc = m_Frame->GetActiveDocument();
    CWnd* before = m_Frame->m_Splitter.GetPane(0, 0);
    m_Frame->m_Splitter.DeleteView(0, 0);
    EXPECT_EQ(m_Frame->m_Splitter.GetPane(0, 0), nullptr);
    ASSERT_TRUE(m_Frame->m_Splitter.CreateView(0, 0, RUNTIME_CLASS(TestPanel), CSize(150, 0), &context));
    m_Frame->m_Splitter.RecalcLayout();
    CWnd* after = m_Frame->m_Splitter.GetPane(0, 0);
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(context.m_pCurrentDoc->Views().size(), 2u);
    after->SendMessage(WM_INITIALUPDATE);
    auto* list = static_cast<CListBox*>(after->GetDlgItem(IDC_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), 2);
    // A button of the new panel reaches the panel.
    after->GetDlgItem(IDC_PANEL_BUTTON)->SendMessage(BM_CLICK);
    EXPECT_EQ(Log(), (std::vector<std::string>{"panel:press"}));
}

TEST_F(FrameTest, SizeBarReportsHidingAndShowing)
{
    m_Frame->ShowControlBar(&m_Frame->m_SizeBar, FALSE, FALSE);
    Pump();
    EXPECT_FALSE(m_Frame->m_SizeBar.IsWindowVisible());
    m_Frame->ShowControlBar(&m_Frame->m_SizeBar, TRUE, FALSE);
    Pump();
    EXPECT_TRUE(m_Frame->m_SizeBar.IsWindowVisible());
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar:hidden", "bar:shown"}));
    // Its title is its window text.
    m_Frame->m_SizeBar.SetWindowText(u"Item Properties");
    EXPECT_EQ(m_Frame->m_SizeBar.GetBarCaption(), CString(u"Item Properties"));
}

TEST_F(FrameTest, PropertyTreeEditReachesHookAndRefusedValueIsRestored)
{
    TestPropertyTree& tree = m_Frame->m_SizeBar.m_Tree;
    const HPROPERTY name = tree.GetProperty(0);
    ASSERT_TRUE(tree.StartEdit(name));
    Pump();
    ASSERT_EQ(tree.GetEditWnd(), &m_Frame->m_SizeBar.m_Editor);
    EXPECT_TRUE(m_Frame->m_SizeBar.m_Editor.IsWindowVisible());
    m_Frame->m_SizeBar.m_Editor.SetWindowText(u"Renamed");
    tree.EndEditMode(TRUE);
    EXPECT_EQ(tree.GetPropertyValue(name), CString(u"Renamed"));
    EXPECT_EQ(tree.GetEditWnd(), nullptr);
    EXPECT_FALSE(m_Frame->m_SizeBar.m_Editor.IsWindowVisible());

    // Enter in the editor ends the edit through the tree's own road; a refused text leaves the old one.
    ASSERT_TRUE(tree.StartEdit(name));
    Pump();
    m_Frame->m_SizeBar.m_Editor.SetWindowText(u"bad value");
    m_Frame->m_SizeBar.m_Editor.SetFocus();
    Pump();
    PressKey(VK_RETURN);
    EXPECT_EQ(tree.GetPropertyValue(name), CString(u"Renamed"));
    EXPECT_EQ(tree.GetEditWnd(), nullptr);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"tree:changed Renamed from Probe", "tree:changed bad value from Renamed"}));
}
