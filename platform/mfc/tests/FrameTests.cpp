// The test application's frame: its parts, where commands go, what the update handlers do to menu items and
// buttons, accelerators, and the docked bar.

#include "MfcTestSupport.h"
#include "TestApplication.h"
#include "Win32TestFolder.h"

#include "mfc/app/AfxFrameLayout.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/CMenu.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32Keyboard.h"

#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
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
        MFC_REQUIRE_DISPLAY();
        setenv("XDG_CONFIG_HOME", m_Folder.Native().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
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

    // The next run: the frame closes, and a new application opens its frame on the same settings.
    void Reopen()
    {
        m_Frame->DestroyWindow();
        Pump();
        m_App.reset();
        ASSERT_NO_FATAL_FAILURE(OpenFrame());
    }

    // An application on the test folder's settings, with its frame shown.
    void OpenFrame()
    {
        m_App = std::make_unique<TestApp>();
        m_App->SetRegistryKey(u"Vorne Test");
        ASSERT_TRUE(m_App->Open());
        m_Frame = dynamic_cast<TestFrame*>(m_App->m_pMainWnd);
        ASSERT_NE(m_Frame, nullptr);
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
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

namespace
{
// What the popup below showed, as the window system opens it on the frame that holds the window tracking it.
CFrameWnd* s_PopupFrame = nullptr;
UINT s_PopupItemState = 0;
// A command of the view that no handler of the frame's command route knows.
constexpr UINT kViewsOwnCommand = 0x7A11;

UINT OpenPopupOnFrame(CMenu* pMenu)
{
    auto* native = static_cast<wxFrame*>(AfxNativeOf(s_PopupFrame->m_hWnd));
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, AfxMenuOf(pMenu->m_hMenu));
    open.SetEventObject(native);
    native->GetEventHandler()->ProcessEvent(open);
    s_PopupItemState = pMenu->GetMenuState(kViewsOwnCommand, MF_BYCOMMAND);
    return 0;
}
} // namespace

// A popup menu a view tracks is the view's to set up: its items are not greyed by the frame, whose command route
// does not know the view's own commands.
TEST_F(FrameTest, APopupMenuOfAViewIsNotGreyedByTheFrame)
{
    CMenu popup;
    ASSERT_TRUE(popup.CreatePopupMenu());
    ASSERT_TRUE(popup.AppendMenu(MF_STRING, kViewsOwnCommand, u"The view's own"));
    s_PopupFrame = m_Frame;
    AfxSetPopupMenuAnswer(OpenPopupOnFrame);
    popup.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, View());
    AfxSetPopupMenuAnswer(nullptr);
    EXPECT_EQ(s_PopupItemState & MF_GRAYED, 0u);
    popup.DestroyMenu();
}

namespace
{
// The program's run with an application whose start-up gives up.
int RunAppThatGivesUp()
{
    class GivingUp : public CWinApp
    {
    public:
        BOOL InitInstance() override { return FALSE; }
    };
    GivingUp app;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    return AfxWinMain(1, argv);
}
} // namespace

// A start-up that gives up (InitInstance answers FALSE) ends the program with a failure status: a script or the
// desktop that started it must not take it for a run that went well.
TEST(AfxWinMainTest, AStartUpThatGivesUpExitsWithAFailureStatus)
{
    MFC_REQUIRE_DISPLAY();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RunAppThatGivesUp()), testing::ExitedWithCode(1), "");
}

// The File menu shows the recent files as soon as the list changes, file name first: the desktop sizes a menu before
// it opens, so opening it must find the entries in place and leave them as they are.
TEST_F(FrameTest, RecentFilesAreInTheMenuBeforeItOpensNameFirst)
{
    Win32TestFolder levels;
    const std::u16string first = levels.Path(u"A & B.hvm");
    const std::u16string second = levels.Path(u"Map.hvm");
    m_App->LoadStdProfileSettings(4);
    Pump();
    ASSERT_NE(MenuItem(ID_FILE_MRU_FILE1), nullptr);
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1)->GetItemLabelText(), "Recent File") << "the placeholder of an empty list";
    EXPECT_FALSE(MenuItem(ID_FILE_MRU_FILE1)->IsEnabled());

    m_App->AddToRecentFileList(first.c_str());
    m_App->AddToRecentFileList(second.c_str());
    const wxString folder = wxString::FromUTF8(levels.Native().c_str());
    ASSERT_NE(MenuItem(ID_FILE_MRU_FILE1 + 1), nullptr);
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1)->GetItemLabelText(), "1 Map.hvm   (" + folder + ")");
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1 + 1)->GetItemLabelText(), "2 A & B.hvm   (" + folder + ")");
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1 + 2), nullptr);
    wxMenuItem* const shown[] = {MenuItem(ID_FILE_MRU_FILE1), MenuItem(ID_FILE_MRU_FILE1 + 1)};
    OpenMenu(m_Frame, 0);
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1), shown[0]) << "opening the menu keeps its items";
    EXPECT_EQ(MenuItem(ID_FILE_MRU_FILE1 + 1), shown[1]);
    EXPECT_TRUE(MenuItem(ID_FILE_MRU_FILE1)->IsEnabled());

    // A long folder keeps its start and its end.
    const std::u16string deep = levels.Path(u"a-rather-long-folder-name\\another-long-folder-name\\x.hvm");
    m_App->AddToRecentFileList(deep.c_str());
    const std::string label = MenuItem(ID_FILE_MRU_FILE1)->GetItemLabelText().ToStdString(wxConvUTF8);
    EXPECT_EQ(label.rfind("1 x.hvm   (" + levels.Native().substr(0, 23), 0), 0u) << label;
    EXPECT_NE(label.find("\u2026another-long-folder-name)"), std::string::npos) << label;
}

TEST_F(FrameTest, ToolBarButtonsFollowTheUpdateHandlers)
{
    m_Frame->m_ToolBar.OnUpdateCmdUI(m_Frame, TRUE);
    EXPECT_NE(m_Frame->m_ToolBar.GetButtonStyle(2) & TBBS_CHECKED, 0u);
    EXPECT_NE(m_Frame->m_ToolBar.GetButtonStyle(3) & TBBS_DISABLED, 0u);
    EXPECT_EQ(m_Frame->m_ToolBar.GetButtonStyle(0) & (TBBS_DISABLED | TBBS_CHECKED), 0u);

    // The tools show those states, and a bar built again (new sizes) shows them still.
    auto* bar = static_cast<wxAuiToolBar*>(AfxNativeOf(m_Frame->m_ToolBar.m_hWnd));
    const auto shown = [&](int index)
    {
        const int id = AfxWxIdOfCommand(m_Frame->m_ToolBar.GetItemID(index));
        return std::pair(bar->GetToolToggled(id), bar->GetToolEnabled(id));
    };
    const UINT styles[] = {m_Frame->m_ToolBar.GetButtonStyle(0), 0, m_Frame->m_ToolBar.GetButtonStyle(2),
                           m_Frame->m_ToolBar.GetButtonStyle(3)};
    for (int round = 0; round < 2; ++round)
    {
        for (int index : {0, 2, 3})
        {
            const UINT style = styles[index];
            EXPECT_EQ(m_Frame->m_ToolBar.GetButtonStyle(index), style) << "button " << index << ", round " << round;
            EXPECT_EQ(shown(index), std::pair((style & TBBS_CHECKED) != 0, (style & TBBS_DISABLED) == 0))
                << "button " << index << ", round " << round;
        }
        m_Frame->m_ToolBar.SetSizes(CSize(23, 22), CSize(16, 15));
    }

    // A click on a button is its command.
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

// A view that does nothing with the arrow keys or Tab keeps the focus: the desktop's default procedure does not move
// the focus with them, as the toolkit's would.
TEST_F(FrameTest, NavigationKeysLeaveTheFocusInAViewThatIgnoresThem)
{
    for (const int key : {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_TAB})
    {
        SCOPED_TRACE(key);
        View()->SetFocus();
        Pump(10);
        ASSERT_EQ(CWnd::GetFocus(), View());
        PressKey(key);
        EXPECT_EQ(CWnd::GetFocus(), View());
    }
}

// An open menu takes the keyboard, and the toolkit may show the press of a key the menu then keeps the release of:
// the keys held when a menu opens and closes count as up.
TEST_F(FrameTest, AMenuOpeningOrClosingLetsGoOfTheKeysHeld)
{
    auto* native = static_cast<wxFrame*>(AfxNativeOf(m_Frame->m_hWnd));
    wxMenu* menu = native->GetMenuBar()->GetMenu(1);
    const auto menuEvent = [&](wxEventType type)
    {
        wxMenuEvent event(type, 0, menu);
        event.SetEventObject(native);
        native->GetEventHandler()->ProcessEvent(event);
    };
    Win32SetKeyState(VK_UP, true);
    menuEvent(wxEVT_MENU_OPEN);
    EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);
    Win32SetKeyState(VK_DOWN, true);
    menuEvent(wxEVT_MENU_CLOSE);
    EXPECT_EQ(GetAsyncKeyState(VK_DOWN), 0);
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

// The close box of the tabs that hold the bar hides the bar and the tabs with it, leaving no empty pane docked; the
// bar comes back as a tab.
TEST_F(FrameTest, TheCloseBoxOfATabbedBarHidesItsPane)
{
    AfxFrameLayout* layout = m_Frame->Layout();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(layout->IsTabbed(&m_Frame->m_SizeBar));
    wxAuiPaneInfo* tabs = layout->ContainerPaneOf(&m_Frame->m_SizeBar);
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(tabs->IsShown());
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&layout->Manager());
    close.SetPane(tabs);
    layout->Manager().ProcessEvent(close);
    Pump();
    EXPECT_FALSE(m_Frame->m_SizeBar.IsWindowVisible());
    EXPECT_FALSE(layout->ContainerPaneOf(&m_Frame->m_SizeBar)->IsShown()) << "no empty pane stays docked";
    EXPECT_EQ(Log(), (std::vector<std::string>{"bar:hidden"}));

    m_Frame->ShowControlBar(&m_Frame->m_SizeBar, TRUE, FALSE);
    Pump();
    EXPECT_TRUE(m_Frame->m_SizeBar.IsWindowVisible());
    EXPECT_TRUE(layout->ContainerPaneOf(&m_Frame->m_SizeBar)->IsShown());
    EXPECT_TRUE(layout->IsTabbed(&m_Frame->m_SizeBar));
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

// A modeless window made without a parent is owned by the main window, as tool windows are: the toolkit keeps it
// above the frame (also where no window manager does, when the frame shows after it), and it goes with the frame.
TEST_F(FrameTest, AWindowMadeWithoutAParentIsOwnedByTheMainWindow)
{
    CDialog tool;
    m_Frame->ShowWindow(SW_HIDE);
    ASSERT_TRUE(tool.Create(IDD_TESTDIALOG, nullptr));
    tool.ShowWindow(SW_SHOWNOACTIVATE);
    m_Frame->ShowWindow(SW_SHOW);
    Pump();
    EXPECT_EQ(::GetParent(tool.m_hWnd), m_Frame->m_hWnd);
    EXPECT_EQ(AfxNativeOf(tool.m_hWnd)->GetParent(), AfxNativeOf(m_Frame->m_hWnd));
    EXPECT_TRUE(tool.IsWindowVisible());

    m_Frame->DestroyWindow();
    Pump();
    m_App->m_pMainWnd = nullptr;
    EXPECT_EQ(tool.m_hWnd, nullptr) << "gone with its owner";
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

// A tool bar with tool tips tips each button with the part of its command's string after the line break; the
// part before it is the prompt of the status bar.
TEST_F(FrameTest, ToolBarButtonsTipTheSecondPartOfTheirString)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(AfxNativeOf(m_Frame->m_ToolBar.m_hWnd));
    ASSERT_NE(bar, nullptr);
    const struct
    {
        UINT command;
        const char* tip;
    } cases[] = {{ID_TEST_SHARED, "Shared"}, {ID_TEST_CHECK, "Check"}, {ID_TEST_GREY, "Grey"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tip);
        wxAuiToolBarItem* item = bar->FindTool(AfxWxIdOfCommand(c.command));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetShortHelp().utf8_string(), c.tip);
    }
}

// The dock layout saved by one run is where the next run's bars go: the floating container of the Properties tab
// floats again at its place, hidden or shown as the program says. A layout that cannot be read changes nothing.
TEST_F(FrameTest, SavedBarStatePutsTheBarsBackWhereTheyWere)
{
    struct Case
    {
        const char* name;
        const char16_t* damaged; // written over the saved layout when set
        bool hiddenBeforeLoad;
        bool floats;
    };
    const Case cases[] = {
        {"floating container", nullptr, false, true},
        {"floating container of a hidden bar", nullptr, true, true},
        {"layout that is no layout", u"layout2|name=tabs;nonsense=1|", false, false},
        {"text that is no layout at all", u"|||=;;", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AfxFrameLayout* layout = m_Frame->Layout();
        ASSERT_NE(layout, nullptr);
        wxAuiPaneInfo* pane = layout->ContainerPaneOf(&m_Frame->m_SizeBar);
        ASSERT_NE(pane, nullptr);
        pane->Float().FloatingPosition(wxPoint(300, 250)).FloatingSize(wxSize(260, 320));
        layout->Update();
        Pump(5);
        ASSERT_TRUE(m_Frame->m_SizeBar.IsFloating());
        m_Frame->SaveBarState(u"Bars");
        if (c.damaged != nullptr)
            m_App->WriteProfileString(u"Bars", u"Layout", c.damaged);

        ASSERT_NO_FATAL_FAILURE(Reopen());
        ASSERT_FALSE(m_Frame->m_SizeBar.IsFloating()) << "a new frame docks it on the right";
        if (c.hiddenBeforeLoad)
            m_Frame->ShowControlBar(&m_Frame->m_SizeBar, FALSE, FALSE);
        m_Frame->LoadBarState(u"Bars");
        Pump(5);
        EXPECT_EQ(m_Frame->m_SizeBar.IsFloating() != FALSE, c.floats);
        EXPECT_EQ(m_Frame->m_SizeBar.IsWindowVisible() != FALSE, !c.hiddenBeforeLoad);
        EXPECT_EQ(m_Frame->Layout()->ContainerPaneOf(&m_Frame->m_SizeBar)->IsShown(), !c.hiddenBeforeLoad);
        if (c.floats && !c.hiddenBeforeLoad)
        {
            CRect floating;
            m_Frame->m_SizeBar.GetWindowRect(&floating);
            EXPECT_NEAR(floating.left, 300, 40);
            EXPECT_NEAR(floating.top, 250, 60);
        }
        ASSERT_NO_FATAL_FAILURE(Reopen());
    }
}

// The status panes are tall enough for a whole line of their font; widths set directly by SetParts last until the
// next layout (here a new frame size), which sizes the panes by their indicator strings again.
TEST_F(FrameTest, StatusPanesShowWholeAndTakeTheirIndicatorWidthsAtTheNextLayout)
{
    auto* native = static_cast<wxStatusBar*>(AfxNativeOf(m_Frame->m_StatusBar.m_hWnd));
    ASSERT_NE(native, nullptr);
    int width = 0, height = 0, descent = 0;
    native->GetTextExtent("_Ty", &width, &height, &descent);
    wxRect field;
    ASSERT_TRUE(native->GetFieldRect(3, field));
    EXPECT_GE(field.height, height + 2) << "a line of text and a pixel either side";

    const int parts[] = {100, 200, 300, -1};
    m_Frame->m_StatusBar.GetStatusBarCtrl().SetParts(4, parts);
    ASSERT_TRUE(native->GetFieldRect(2, field));
    EXPECT_NEAR(field.GetLeft(), 200, 6) << "inside its bevel";

    CRect frame;
    m_Frame->GetWindowRect(&frame);
    m_Frame->SetWindowPos(nullptr, 0, 0, frame.Width() + 40, frame.Height(), SWP_NOMOVE | SWP_NOZORDER);
    Pump(10);
    const char* const indicators[] = {"MODE: SELECT VERTS", "Water Depth: 888.88", "mmmmmmmmmm"};
    int right = 0;
    for (int pane = 1; pane <= 3; ++pane)
    {
        SCOPED_TRACE(indicators[pane - 1]);
        ASSERT_TRUE(native->GetFieldRect(pane, field));
        native->GetTextExtent(indicators[pane - 1], &width, &height);
        EXPECT_GE(field.width, width);
        EXPECT_LT(field.width, width + 40);
        right = field.GetRight();
    }
    EXPECT_GT(right, native->GetClientSize().x - 40) << "the last pane ends at the bar's right";
    SaveScreen("frame-status");
}
