// The editor started as its entry point starts it, through the application object: the frame with its menu, tool
// bar, status panes, Properties bar and splitter; the settings a close writes and the next start reads.

#include "EditorShellFixture.h"

#include "MfcTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "game/Level.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "win32/Win32Profile.h"

#include "editor/cameras/CameraView.h"
#include "editor/lakes/EditLakeView.h"
#include "editor/lights/LightView.h"
#include "editor/markup/MarkerView.h"
#include "editor/markup/MonsterSpawnView.h"
#include "editor/markup/PathDataView.h"
#include "editor/markup/TrapView.h"
#include "editor/paths/UnitMovementPathView.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/EditTextDialog.h"
#include "editor/shell/EditorApp.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/ObjectViewPlace.h"
#include "editor/shell/RasterView.h"
#include "editor/sounds/SoundView.h"
#include "editor/terrain/TerrainPanel.h"


#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_File.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

using namespace MfcTest;

TEST_F(EditorShellTest, StartsWithTheFrameItsBarsAndTheObjectsPanel)
{
    ASSERT_TRUE(StartEditor());
    CMainFrame* frame = g_pMainFrame;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_App->m_pMainWnd, frame);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_NE(frame->m_pDoc, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_NE(std::u16string(title.GetString()).find(u"ZYNEditor"), std::u16string::npos) << "title";
    EXPECT_EQ(m_App->GetDataFolder(), Win32FromNativePath(m_Data.Native()));

    // Menu: File first, seven popups.
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetMenuItemCount(), 7);
    CString file;
    menu->GetMenuString(0, file, MF_BYPOSITION);
    EXPECT_EQ(file, CString(u"&File"));
    EXPECT_TRUE(IsChecked(ID_SHOW_TOOLBAR));
    EXPECT_TRUE(IsChecked(ID_SHOW_PROPERTIES));

    // Tool bar: the eleven modes, Animate World and Selection, separators where the frame puts them.
    const UINT buttons[] = {ID_EDIT_TERRAIN,       ID_EDIT_LAKES,
                            ID_EDIT_PASSABILITY,   ID_PLACE_OBJECTS,
                            ID_EDIT_LIGHTING,      ID_PLACE_SOUNDS,
                            ID_PLACE_MARKERS,      ID_PLACE_CAMERA_PLANES,
                            ID_SEPARATOR,          ID_ANIMATE_WORLD,
                            ID_SEPARATOR,          ID_SELECTION_TOGGLE,
                            ID_EDIT_TRAPS,         ID_EDIT_UNIT_MOVEMENT_PATHS,
                            ID_EDIT_MONSTER_SPAWNS};
    ASSERT_EQ(frame->m_ToolBar.GetCount(), static_cast<int>(std::size(buttons)));
    for (int i = 0; i < frame->m_ToolBar.GetCount(); ++i)
        EXPECT_EQ(frame->m_ToolBar.GetItemID(i), buttons[i]) << "button " << i;
    EXPECT_EQ(frame->m_ToolBar.GetButtonSize(), CSize(MAINTOOLBAR_BUTTON_WIDTH, MAINTOOLBAR_BUTTON_HEIGHT));
    EXPECT_TRUE(frame->m_ToolBar.IsWindowVisible());
    // Every button has its tip, over the button itself.
    const char16_t* const tips[] = {u"Edit Terrain (F1)",
                                    u"Edit Lakes (F2)",
                                    u"Edit Passability (F3)",
                                    u"Place Objects (F4)",
                                    u"Edit Lighting (F5)",
                                    u"Place Sounds (F6)",
                                    u"Place Markers (F7)",
                                    u"Place Camera Planes (F8)",
                                    nullptr,
                                    u"Animate On/Off (A)",
                                    nullptr,
                                    u"Selection On/Off (SPACE)",
                                    u"Edit Traps",
                                    u"Edit Unit Movement Paths",
                                    u"Edit Monster Spawns"};
    for (int i = 0; i < frame->m_ToolBar.GetCount(); ++i)
    {
        if (tips[i] == nullptr)
            continue;
        CRect button;
        frame->m_ToolBar.GetItemRect(i, &button);
        EXPECT_EQ(std::u16string(frame->m_ToolTip.GetToolTextAt(&frame->m_ToolBar, button.CenterPoint()).GetString()),
                  tips[i])
            << "button " << i;
    }

    // Status bar: the message pane and three panes reading "_".
    ASSERT_EQ(frame->m_StatusBar.GetCount(), 4);
    for (int pane = 1; pane <= 3; ++pane)
        EXPECT_EQ(frame->m_StatusBar.GetPaneText(pane), CString(u"_")) << "pane " << pane;

    // The Properties bar, docked at the right as a tab, beside the splitter.
    EXPECT_TRUE(frame->m_PropertiesBar.IsWindowVisible());
    EXPECT_TRUE(frame->IsTabbed(&frame->m_PropertiesBar));
    CString barTitle;
    frame->m_PropertiesBar.GetWindowText(barTitle);
    EXPECT_EQ(barTitle, CString(u"Properties"));
    CRect bar;
    CRect splitter;
    frame->m_PropertiesBar.GetWindowRect(&bar);
    frame->m_Splitter.GetWindowRect(&splitter);
    EXPECT_GE(bar.left, splitter.right) << "docked to the right of the panes";

    // The objects panel on the left, 192 pixels wide; the 3D view on the right.
    EXPECT_NE(dynamic_cast<CObjectViewPlace*>(frame->m_Splitter.GetPane(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<CRasterView*>(frame->m_Splitter.GetPane(0, 1)), nullptr);
    int width = 0;
    int minimum = -1;
    frame->m_Splitter.GetColumnInfo(0, width, minimum);
    EXPECT_EQ(width, MAINFRAME_PANEL_WIDTH);
    EXPECT_EQ(minimum, 0);
    CRect panel;
    frame->m_Splitter.GetPane(0, 0)->GetClientRect(&panel);
    // Less the panel's scroll bar, which shows all the time: the panel is taller than its pane.
    EXPECT_LE(panel.Width(), MAINFRAME_PANEL_WIDTH);
    EXPECT_GE(panel.Width(), MAINFRAME_PANEL_WIDTH - ::GetSystemMetrics(SM_CXVSCROLL) - 2);

    SaveScreen("editor-start");

    // Closing writes the placement and the document's settings, and lets go of the frame.
    CloseEditor();
    EXPECT_EQ(g_pMainFrame, nullptr);
    const std::string settings = ReadText(SettingsFile());
    EXPECT_NE(settings.find("[MainFrameSettings]"), std::string::npos);
    EXPECT_NE(settings.find("WindowStatus=1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("ViewOptions="), std::string::npos) << settings;
    EXPECT_NE(settings.find("[MainFrameBars]"), std::string::npos) << "the dock layout, for the next run";
}

// A bar closed by its close box, or from the Window menu, comes back from its Window menu item docked at its place
// (the tool bar at the top, the Properties bar on the right), even when it floated; the item's check, the
// document's flag and the saved view options follow it.
TEST_F(EditorShellTest, ABarClosedComesBackFromItsWindowMenuItem)
{
    struct Case
    {
        const char* name;
        UINT command;
        bool floatFirst;
        bool byCloseBox;
    };
    const Case cases[] = {
        {"Properties, closed by its box", ID_SHOW_PROPERTIES, false, true},
        {"Properties, floating, hidden from the menu", ID_SHOW_PROPERTIES, true, false},
        {"tool bar, hidden from the menu", ID_SHOW_TOOLBAR, false, false},
        {"tool bar, floating, closed by its box", ID_SHOW_TOOLBAR, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartEditor());
        // The bars need no frames drawn behind them.
        StopFrameLoop();
        CMainFrame* frame = g_pMainFrame;
        const bool properties = c.command == ID_SHOW_PROPERTIES;
        CControlBar& bar = properties ? static_cast<CControlBar&>(frame->m_PropertiesBar) : frame->m_ToolBar;
        const bool CMedDoc::*flag = properties ? &CMedDoc::m_ShowProperties : &CMedDoc::m_ShowToolbar;
        if (c.floatFirst)
        {
            frame->FloatControlBar(&bar, CPoint(300, 300));
            Pump();
            ASSERT_TRUE(bar.IsFloating());
        }
        if (c.byCloseBox)
            frame->ShowControlBar(&bar, FALSE, FALSE);
        else
            frame->SendMessage(WM_COMMAND, c.command);
        Pump();
        EXPECT_FALSE(bar.IsWindowVisible());
        EXPECT_FALSE(IsChecked(c.command));
        EXPECT_FALSE(frame->m_pDoc->*flag);

        frame->SendMessage(WM_COMMAND, c.command);
        Pump();
        EXPECT_TRUE(bar.IsWindowVisible());
        EXPECT_TRUE(IsChecked(c.command));
        EXPECT_TRUE(frame->m_pDoc->*flag);
        EXPECT_FALSE(bar.IsFloating()) << "docked again";
        CRect shown;
        CRect splitter;
        bar.GetWindowRect(&shown);
        frame->m_Splitter.GetWindowRect(&splitter);
        if (properties)
        {
            // A bar that never left its tab is a tab again.
            EXPECT_EQ(frame->IsTabbed(&frame->m_PropertiesBar) != FALSE, !c.floatFirst);
            EXPECT_GE(shown.left, splitter.right) << "on the right";
        }
        else
            EXPECT_LE(shown.bottom, splitter.top) << "at the top";
        SaveScreen(std::string("editor-bar-back-") + (properties ? "properties" : "toolbar"));
        CloseEditor();
        const uint32_t saved = static_cast<uint32_t>(ReadSettingInt(u"Settings", u"ViewOptions"));
        EXPECT_NE(saved & (properties ? 0x4000000u : 0x2000000u), 0u);
        m_App.reset();
    }
}

TEST_F(EditorShellTest, StartUpBuildsTheDocumentOnTheDataFolderAndFileCommandsReachIt)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc, dynamic_cast<CMedDoc*>(g_pMainFrame->GetActiveDocument()));
    // The data folder stays current: the database, the archives and the tables come from it.
    char16_t current[260] = {};
    ASSERT_TRUE(V_File::GetCurrentFolder(current, 260));
    EXPECT_EQ(std::u16string(current), Win32FromNativePath(m_Data.Native()));
    EXPECT_TRUE(V_ToolResource::IsInitialized());
    EXPECT_NE(g_hTerrainSetsArchive, nullptr);
    EXPECT_EQ(pDoc->m_NumEditorTerrainSetDatas, 2u);
    EXPECT_FALSE(pDoc->m_IsLevelLoaded);
    EXPECT_FALSE(pDoc->IsModified());

    // Save without ground on the map says so and writes nothing; File New cancelled in its dialog changes nothing.
    VorneTest::ExpectBox(u"ZYNEditor", u"This map is empty and therefore can not be saved.", IDOK, MB_ICONEXCLAMATION);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_FALSE(std::filesystem::exists(m_Data.Native() + "/Sample.bak"));
    AfxRunWhenModal([](CWnd* dialog) { dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    EXPECT_EQ(g_pMainFrame->m_pDoc, pDoc);
    EXPECT_FALSE(pDoc->m_IsLevelLoaded);

    // Closing the frame closes the document: the database and the archives are let go.
    CloseEditor();
    EXPECT_FALSE(V_ToolResource::IsInitialized());
    EXPECT_EQ(g_hTerrainSetsArchive, nullptr);
}

TEST_F(EditorShellTest, DamagedArchiveEndsStartUpWithExitCode1AndTheMessage)
{
    std::ofstream(m_Data.Native() + "/Archives/Weights.Ark", std::ios::binary | std::ios::trunc) << "not an archive";
    // A fresh process for the start-up that ends: the display connection of this one stays untouched.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The box is printed, as it is with no desktop to show it.
            SetMessageBoxHandler({});
            StartEditor();
        },
        testing::ExitedWithCode(1), "Vorne Fatal(.|\n)*OpenArchives\\(\\) failed\\.(.|\n)*CMedDoc::CMedDoc");
}

// A data folder without the game data is named in a box whose OK offers the folder prompt, starting from that
// folder; each folder picked is checked in turn. The folder that holds the data is used and kept for the next run;
// giving up ends start-up, and the folder a run before kept stays kept.
TEST_F(EditorShellTest, AFolderWithoutTheGameDataAsksForTheOneThatHasIt)
{
    Win32TestFolder empty;
    Win32TestFolder kept;
    const std::u16string packOnly = empty.Path(u"Pack only");
    std::filesystem::create_directories(empty.Native() + "/Pack only/Database");
    std::ofstream(empty.Native() + "/Pack only/Database/ZYN.vrp") << "pack";
    struct Case
    {
        const char* name;
        // Answers to the boxes, and the folders picked after each OK ("" cancels the prompt).
        std::vector<int> boxAnswers;
        std::vector<std::u16string> picks;
        bool started;
    };
    const std::u16string data = Win32FromNativePath(m_Data.Native());
    const Case cases[] = {
        {"the box is cancelled", {IDCANCEL}, {}, false},
        {"the prompt is cancelled", {IDOK}, {u""}, false},
        {"the data folder is picked", {IDOK}, {data}, true},
        {"a folder that lacks an archive asks again", {IDOK, IDOK}, {packOnly, data}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VorneTest::ScriptedMessageBoxes::Instance().Reset();
        WriteSettings(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY, kept.Path());
        VorneTest::ExpectBox(u"ZYNEditor", Win32ToDisplayPath(empty.Path()) + u" has no Database/ZYN.vrp", c.boxAnswers[0],
                             MB_OKCANCEL | MB_ICONEXCLAMATION);
        if (c.boxAnswers.size() > 1)
            VorneTest::ExpectBox(u"ZYNEditor", Win32ToDisplayPath(packOnly) + u" has no Archives/", c.boxAnswers[1]);
        std::vector<std::u16string> startFolders;
        size_t picked = 0;
        AfxSetFolderDialogAnswer(
            [&](const std::u16string& title, const std::u16string& folder, std::string& nativePath)
            {
                EXPECT_EQ(title, u"Choose the game data folder");
                startFolders.push_back(folder);
                if (picked >= c.picks.size() || c.picks[picked].empty())
                    return false;
                nativePath = Win32ToNativePath(c.picks[picked++]);
                return true;
            });
        EXPECT_EQ(StartEditor(Win32Utf8ToUtf16(empty.Native())), c.started);
        AfxSetFolderDialogAnswer({});
        EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
        EXPECT_EQ(VorneTest::CountBoxes(u"ZYNEditor"), c.boxAnswers.size());
        if (!startFolders.empty())
            EXPECT_EQ(startFolders[0], empty.Path());
        if (c.started)
        {
            EXPECT_EQ(m_App->GetDataFolder(), data);
            EXPECT_NE(g_pMainFrame, nullptr);
            CloseEditor();
        }
        else
            EXPECT_EQ(g_pMainFrame, nullptr);
        m_App.reset();
        // The settings file names the folder as a person here does; one kept with '\\' by an earlier run still reads.
        EXPECT_EQ(ReadSetting(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY),
                  c.started ? Win32ToDisplayPath(data) : kept.Path());
    }
}

// A level named on the command line by a relative path opens, and is kept (in the recent-file list and as the
// document's path) as a whole Windows path.
TEST_F(EditorShellTest, ALevelOnTheCommandLineOpensAndHeadsTheRecentFileList)
{
    WriteSampleLevel();
    // Named from the settings folder, which the start-up leaves for the data folder.
    std::filesystem::current_path(m_Config.Native());
    const std::string relative = std::filesystem::relative(m_Data.Native() + "/Sample.hvm").string();
    ASSERT_EQ(relative.rfind("../", 0), 0u);
    ASSERT_TRUE(StartEditor({}, Win32Utf8ToUtf16(relative)));
    StopFrameLoop();
    const std::u16string levelPath = m_Data.Path(u"Sample.hvm");
    ASSERT_NE(g_pMainFrame->m_pDoc, nullptr);
    EXPECT_EQ(std::u16string(g_pMainFrame->m_pDoc->GetPathName().GetString()), levelPath);
    ASSERT_NE(m_App->m_pRecentFileList, nullptr);
    ASSERT_GE(m_App->m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ(std::u16string((*m_App->m_pRecentFileList)[0].GetString()), levelPath);
    SaveScreen("editor-recent-files");
}

// File > Open offers levels under one plainly written filter; the level chosen opens, is named as the system names
// files, and heads the recent-file list.
TEST_F(EditorShellTest, FileOpenNamesItsFilterPlainlyAndPutsTheLevelAtTheHeadOfTheRecentFiles)
{
    WriteSampleLevel();
    ASSERT_TRUE(StartEditor());
    AfxFileDialogRequest asked;
    AfxSetFileDialogAnswer(
        [&](const AfxFileDialogRequest& request, std::string& nativePath)
        {
            asked = request;
            nativePath = m_Data.Native() + "/Sample.hvm";
            return true;
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
    AfxSetFileDialogAnswer({});
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(asked.filter.rfind(u"ZYNEditor Files (*.hvm)", 0), 0u) << VorneTest::ToUtf8(asked.filter);
    EXPECT_EQ(asked.filter.find(u"  "), std::u16string::npos) << VorneTest::ToUtf8(asked.filter);
    const std::u16string levelPath = m_Data.Path(u"Sample.hvm");
    ASSERT_NE(m_App->m_pRecentFileList, nullptr);
    ASSERT_GE(m_App->m_pRecentFileList->GetCount(), 1);
    EXPECT_EQ(std::u16string((*m_App->m_pRecentFileList)[0].GetString()), levelPath);
    EXPECT_EQ(std::u16string(g_pMainFrame->m_pDoc->GetPathName().GetString()), levelPath);
}

TEST_F(EditorShellTest, PlacementSavedMaximisedComesBackMaximisedWithItsNormalRectangle)
{
    WriteSettings(u"MainFrameSettings", u"WindowStatus", SW_SHOWMAXIMIZED);
    WriteSettings(u"MainFrameSettings", u"WindowLeft", 60);
    WriteSettings(u"MainFrameSettings", u"WindowTop", 50);
    WriteSettings(u"MainFrameSettings", u"WindowRight", 860);
    WriteSettings(u"MainFrameSettings", u"WindowBottom", 650);
    ASSERT_TRUE(StartEditor());
    EXPECT_TRUE(g_pMainFrame->IsZoomed());
    SaveScreen("editor-maximised");
    CloseEditor();
    CEditorApp reader;
    reader.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
    EXPECT_EQ(static_cast<int>(reader.GetProfileInt(u"MainFrameSettings", u"WindowStatus", -1)), SW_SHOWMAXIMIZED);
    EXPECT_EQ(static_cast<int>(reader.GetProfileInt(u"MainFrameSettings", u"WindowRight", 0)) -
                  static_cast<int>(reader.GetProfileInt(u"MainFrameSettings", u"WindowLeft", 0)),
              800);
}

TEST_F(EditorShellTest, PlacementOffEveryScreenComesBackOntoTheWorkArea)
{
    struct Case
    {
        const char* name;
        int left, top;
    };
    const Case cases[] = {{"far right and below", 20000, 15000}, {"far left and above", -5000, -4000}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteSettings(u"MainFrameSettings", u"WindowStatus", SW_SHOWNORMAL);
        WriteSettings(u"MainFrameSettings", u"WindowLeft", c.left);
        WriteSettings(u"MainFrameSettings", u"WindowTop", c.top);
        WriteSettings(u"MainFrameSettings", u"WindowRight", c.left + 640);
        WriteSettings(u"MainFrameSettings", u"WindowBottom", c.top + 480);
        ASSERT_TRUE(StartEditor());
        StopFrameLoop();
        RECT work = {};
        ::GetWorkArea(&work);
        CRect frame;
        g_pMainFrame->GetWindowRect(&frame);
        CRect visible;
        EXPECT_TRUE(visible.IntersectRect(frame, work)) << "the frame shows on the work area";
        g_pMainFrame->DestroyWindow();
        Pump();
        m_App.reset();
    }
}

TEST_F(EditorShellTest, HiddenBarBitsStartThoseBarsHiddenAndTheirItemsUnchecked)
{
    struct Case
    {
        const char* name;
        uint32_t viewOptions;
        bool toolBar, properties;
    };
    const Case cases[] = {
        {"tool bar off", 0xFFFFFFFFu & ~0x2000000u, false, true},
        {"Properties off", 0xFFFFFFFFu & ~0x4000000u, true, false},
        {"both off", 0xFFFFFFFFu & ~0x6000000u, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteSettings(u"Settings", u"ViewOptions", static_cast<int>(c.viewOptions));
        ASSERT_TRUE(StartEditor());
        StopFrameLoop();
        CMainFrame* frame = g_pMainFrame;
        EXPECT_EQ(frame->m_ToolBar.IsWindowVisible() != FALSE, c.toolBar);
        EXPECT_EQ(frame->m_PropertiesBar.IsWindowVisible() != FALSE, c.properties);
        EXPECT_EQ(IsChecked(ID_SHOW_TOOLBAR), c.toolBar);
        EXPECT_EQ(IsChecked(ID_SHOW_PROPERTIES), c.properties);
        EXPECT_EQ(frame->m_pDoc->m_ShowToolbar, c.toolBar);
        EXPECT_EQ(frame->m_pDoc->m_ShowProperties, c.properties);
        if (!c.properties)
        {
            // The view takes the width the bar left.
            CRect client;
            CRect splitter;
            frame->GetClientRect(&client);
            frame->m_Splitter.GetWindowRect(&splitter);
            frame->ScreenToClient(&splitter);
            EXPECT_EQ(splitter.right, client.right);
        }
        // The close keeps the hidden bar hidden for the next run.
        CloseEditor();
        CEditorApp reader;
        reader.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        const uint32_t saved = reader.GetProfileInt(u"Settings", u"ViewOptions", 0);
        EXPECT_EQ((saved & 0x2000000u) != 0, c.toolBar);
        EXPECT_EQ((saved & 0x4000000u) != 0, c.properties);
        m_App.reset();
    }
}

TEST_F(EditorShellTest, ClosingTheFrameEndsTheMessageLoopWithExitCodeZero)
{
    ASSERT_TRUE(StartEditor());
    g_pMainFrame->PostMessage(WM_CLOSE);
    EXPECT_EQ(m_App->Run(), 0);
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
}

// A settings file past 1 MB (damaged, or made to stall the start) is not read: the editor says so, starts with its
// defaults and leaves the file as it is, also through the close that cannot save into it.
TEST_F(EditorShellTest, ASettingsFileTooLargeToReadIsNamedAtStartAndLeftAsItIs)
{
    const std::string text = "[Settings]\nScroll Speed=7\nHuge=" + std::string(WIN32_PROFILE_LARGEST_FILE, 'x') + "\n";
    std::filesystem::create_directories(std::filesystem::path(SettingsFile()).parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << text;
    VorneTest::ExpectBox(u"ZYNEditor", u"is larger than 1 MB and was not read.", IDOK, MB_ICONEXCLAMATION);
    ASSERT_TRUE(StartEditor());
    ASSERT_NE(g_pMainFrame->m_pDoc, nullptr);
    EXPECT_EQ(g_pMainFrame->m_pDoc->m_ScrollSpeed, 2.0f);
    VorneTest::ExpectBox(u"ZYNEditor", u"The settings could not be saved to", IDOK, MB_ICONEXCLAMATION);
    CloseEditor();
    EXPECT_EQ(ReadText(SettingsFile()), text);
}

namespace
{
void TickFrameLoop(UINT_PTR timer)
{
    g_pMainFrame->SendMessage(WM_TIMER, timer);
}
} // namespace

TEST_F(EditorShellTest, TheFrameLoopStandsStillWhileAnAssertionBoxIsUp)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    ASSERT_NE(pView, nullptr);
    ASSERT_NE(pView->m_hSwapChain, V_INVALID_HANDLE);

    // A box titled as the assertion box is, over the frame.
    auto* box = new CFrameWnd;
    ASSERT_TRUE(box->Create(nullptr, u"Vorne Assertion", WS_OVERLAPPEDWINDOW, CRect(100, 100, 300, 200)));
    box->ShowWindow(SW_SHOW);
    Pump();
    // The panel is the active view; the cursor rests over the 3D view.
    g_pMainFrame->SetActiveView(static_cast<CView*>(g_pMainFrame->m_Splitter.GetPane(0, 0)));
    EXPECT_FALSE(pView->m_bActive);
    pView->m_bRedraw = false;
    pView->m_IgnoreButtonsOnce = false;
    CRect view;
    pView->GetWindowRect(&view);
    ::SetCursorPos(view.CenterPoint().x, view.CenterPoint().y);
    TickFrameLoop(MAINFRAME_TIMER_WORLD);
    TickFrameLoop(MAINFRAME_TIMER_INPUT);
    EXPECT_FALSE(pView->m_bRedraw) << "no frame is asked for";
    EXPECT_FALSE(pView->m_bActive) << "the view is not made active";
    EXPECT_FALSE(pView->m_IgnoreButtonsOnce);
    pView->m_bRedraw = true;
    pView->RenderScene();
    EXPECT_TRUE(pView->m_bRedraw) << "no frame is drawn";

    box->DestroyWindow();
    Pump();
    pView->m_bRedraw = false;
    TickFrameLoop(MAINFRAME_TIMER_WORLD);
    EXPECT_TRUE(pView->m_bRedraw);
    // The cursor over the view makes it the active view, and the click that brought it there is no edit.
    EXPECT_EQ(g_pMainFrame->GetActiveView(), pView);
    EXPECT_TRUE(pView->m_bActive);
    EXPECT_TRUE(pView->m_IgnoreButtonsOnce);
    CloseEditor();
}

// A modal dialog (a colour chooser, say) may lie over the 3D view: while it is up the frame loop neither makes the
// view active nor polls its input, so a click in the dialog paints nothing on the ground behind it.
TEST_F(EditorNewLevelTest, TheViewTakesNoInputWhileAModalDialogIsUp)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    pDoc->m_EditMode = EDITMODE_TERRAIN;
    pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
    const size_t steps = pDoc->m_History.GetSize();
    // The panel is the active view; the cursor rests over the 3D view with the left button down.
    g_pMainFrame->SetActiveView(static_cast<CView*>(g_pMainFrame->m_Splitter.GetPane(0, 0)));
    CRect view;
    pView->GetWindowRect(&view);
    ::SetCursorPos(view.CenterPoint().x, view.CenterPoint().y);

    bool modal = false;
    bool madeActive = true;
    bool takesInput = true;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            modal = g_pMainFrame->InModalState() != FALSE;
            TickFrameLoop(MAINFRAME_TIMER_INPUT);
            madeActive = pView->m_bActive;
            // Even a view that has the focus reads no input meanwhile.
            g_pMainFrame->SetActiveView(pView);
            pView->SetFocus();
            Win32SetKeyState(VK_LBUTTON, true);
            takesInput = pView->SampleInput().m_ViewTakesInput;
            for (int tick = 0; tick < 4; ++tick)
                TickFrameLoop(MAINFRAME_TIMER_INPUT);
            Win32SetKeyState(VK_LBUTTON, false);
            TickFrameLoop(MAINFRAME_TIMER_INPUT);
            g_pMainFrame->SetActiveView(static_cast<CView*>(g_pMainFrame->m_Splitter.GetPane(0, 0)));
            ShellDialog::Press(dialog, IDCANCEL);
        });
    CEditTextDialog dialog(g_pMainFrame);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(madeActive) << "the view was made active under the dialog";
    EXPECT_FALSE(takesInput);
    EXPECT_EQ(pDoc->m_History.GetSize(), steps) << "a stroke was made under the dialog";

    // With the dialog gone the cursor over the view makes it active again.
    EXPECT_FALSE(g_pMainFrame->InModalState());
    TickFrameLoop(MAINFRAME_TIMER_INPUT);
    EXPECT_TRUE(pView->m_bActive);
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// A panel's colour swatch opens its chooser as the button goes down; the release, and the click on the chooser's
// Select, go to the chooser's own widgets. Once it is gone the view under the pointer must not take the press it
// never saw released for a click of its own: in the Lights mode that placed a light where Select was.
TEST_F(EditorNewLevelTest, ThePressThatOpenedAModalDialogIsNoClickInTheViewAfterIt)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_LIGHTING);
    pDoc->m_PlaceSelectMode = 1;
    // The designer worked in the view; the swatch is no control that takes the focus from it.
    g_pMainFrame->SetActiveView(pView);
    pView->SetFocus();
    CRect view;
    pView->GetWindowRect(&view);
    ::SetCursorPos(view.CenterPoint().x, view.CenterPoint().y);
    TickFrameLoop(MAINFRAME_TIMER_INPUT);

    // The swatch's press; the dialog is closed by a click the framework never sees. The focus goes back where it
    // was.
    Win32SetKeyState(VK_LBUTTON, true);
    AfxRunWhenModal([](CWnd* dialog) { ShellDialog::Press(dialog, IDCANCEL); });
    CEditTextDialog dialog(g_pMainFrame);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    pView->SetFocus();

    bool pressed = false;
    for (int tick = 0; tick < 4; ++tick)
    {
        TickFrameLoop(MAINFRAME_TIMER_INPUT);
        pressed = pressed || pView->m_InputState.m_LeftButton || pView->m_LeftButtonWasDown;
    }
    EXPECT_TRUE(pView->SampleInput().m_ViewTakesInput);
    EXPECT_FALSE(pressed) << "the view took the dialog's press for a click";
    Win32ResetKeyStates();
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// The menus' keys act wherever the focus is (the 3D view, a panel's button after a click on it) but in a text
// field, which keeps its letters and Home.
TEST_F(EditorNewLevelTest, AcceleratorsActWhereverTheFocusIsButInATextField)
{
    // A simulated key first waits for an empty event queue, which a view drawing on its timer never leaves: the
    // key table needs no frame loop.
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    const V_Vector up(0.0f, 0.0f, 1.0f);
    const auto target = [pView]
    {
        V_Vector eye;
        V_Vector at;
        V_Vector up;
        pView->m_ViewCamera.GetLookAt(eye, at, up);
        return at;
    };

    enum class Focus
    {
        TextField,
        PanelButton,
        View,
    };
    for (const Focus focus : {Focus::TextField, Focus::PanelButton, Focus::View})
    {
        SCOPED_TRACE(static_cast<int>(focus));
        // The terrain panel, with a text field and a button of its own; F4 puts the objects panel in its place.
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
        CWnd* panel = g_pMainFrame->m_Splitter.GetPane(0, 0);
        CEdit edit;
        ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(8, 40, 180, 64), panel, 4000));
        CButton button;
        ASSERT_TRUE(button.Create(u"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(8, 70, 180, 94), panel, 4001));
        pView->m_ViewCamera.SetLookAt(V_Vector(5.0f, -10.0f, 20.0f), V_Vector(5.0f, 5.0f, 0.0f), up);
        CWnd* holder = focus == Focus::TextField ? static_cast<CWnd*>(&edit)
                       : focus == Focus::PanelButton ? static_cast<CWnd*>(&button)
                                                     : pView;
        holder->SetFocus();
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), holder);
        const bool animating = pDoc->m_AnimateWorld;
        PressKey('A');
        PressKey(VK_HOME);
        CString typed;
        edit.GetWindowText(typed);
        PressKey(VK_F4);
        if (focus == Focus::TextField)
        {
            EXPECT_EQ(typed, CString(u"a"));
            EXPECT_EQ(pDoc->m_AnimateWorld, animating);
            EXPECT_EQ(target().x, 5.0f) << "Home stayed in the text field";
            EXPECT_EQ(pDoc->m_EditMode, EDITMODE_TERRAIN) << "F4 stayed in the text field";
        }
        else
        {
            EXPECT_EQ(typed, CString(u""));
            EXPECT_NE(pDoc->m_AnimateWorld, animating) << "A";
            EXPECT_EQ(target().x, 32.0f) << "Home goes to the map's centre";
            EXPECT_EQ(target().y, 32.0f);
            EXPECT_EQ(pDoc->m_EditMode, EDITMODE_OBJECTS) << "F4";
        }
        if (pDoc->m_AnimateWorld != animating)
            g_pMainFrame->SendMessage(WM_COMMAND, ID_ANIMATE_WORLD);
    }
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// Keys held with the 3D view focused move its camera on the input timer's ticks, as the keys press on the display:
// Up slides it, + draws it in and - out. While a menu is open the keys are the menu's.
TEST_F(EditorNewLevelTest, HeldKeysMoveTheCameraOfTheFocusedViewButNotWhileAMenuIsOpen)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    CRasterView* pView = pDoc->m_pRasterView;
    pView->SetFocus();
    Pump();
    ASSERT_EQ(CWnd::GetFocus(), pView);
    struct Sight
    {
        V_Vector eye;
        V_Vector target;
        float Distance() const { return (target - eye).Magnitude(); }
    };
    const auto sight = [pView]
    {
        Sight s;
        V_Vector up;
        pView->m_ViewCamera.GetLookAt(s.eye, s.target, up);
        return s;
    };
    const auto hold = [](int key)
    {
        MfcTest::HoldKey(key, true);
        for (int tick = 0; tick < 5; ++tick)
            TickFrameLoop(MAINFRAME_TIMER_INPUT);
        MfcTest::HoldKey(key, false);
    };

    Sight before = sight();
    hold(VK_UP);
    EXPECT_EQ(CWnd::GetFocus(), pView) << "the arrow key left the focus where it was";
    EXPECT_GT((sight().target - before.target).Magnitude(), 0.5f) << "Up";
    before = sight();
    hold(VK_OEM_PLUS);
    EXPECT_LT(sight().Distance(), before.Distance() - 0.5f) << "+";
    before = sight();
    hold(VK_OEM_MINUS);
    EXPECT_GT(sight().Distance(), before.Distance() + 0.5f) << "-";

    before = sight();
    g_pMainFrame->SendMessage(WM_ENTERMENULOOP);
    Win32SetKeyState(VK_DOWN, true);
    for (int tick = 0; tick < 5; ++tick)
        TickFrameLoop(MAINFRAME_TIMER_INPUT);
    g_pMainFrame->SendMessage(WM_EXITMENULOOP);
    Win32ResetKeyStates();
    EXPECT_EQ((sight().eye - before.eye).Magnitude(), 0.0f) << "Down walked the menu";
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// Help > About shows its template at the template's size (235 x 55 dialog units) over the frame, and OK ends it.
TEST_F(EditorShellTest, AboutShowsItsTemplateAtItsSize)
{
    ASSERT_TRUE(StartEditor());
    CRect shown;
    CRect client;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            Pump();
            dialog->GetWindowRect(&shown);
            dialog->GetClientRect(&client);
            SaveScreen("editor-about");
            dialog->SendMessage(WM_COMMAND, IDOK);
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    // Dialog units to pixels as the template's font gives them.
    const SIZE units = AfxDialogBaseUnits(AfxDialogFont(*AfxFindDialogResource(IDD_ABOUTBOX)));
    EXPECT_GT(units.cx, 3);
    EXPECT_EQ(client.Width(), 235 * units.cx / 4);
    EXPECT_EQ(client.Height(), 55 * units.cy / 8);
    EXPECT_GE(shown.Width(), client.Width());
    CRect frame;
    g_pMainFrame->GetWindowRect(&frame);
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(shown, frame)) << "over the frame";
}

// However a level is opened while the editor runs (named on the command line, which the framework opens before
// the engine runs and start-up opens again; or File > Open), the view shows it from the game camera above its
// centre.
TEST_F(EditorShellTest, AnOpenedLevelShowsFromTheGameCameraAboveItsCentre)
{
    const std::u16string levelPath = m_Data.Path(u"Sample.hvm");
    const struct
    {
        const char* name;
        bool onCommandLine;
    } cases[] = {{"command line", true}, {"File > Open", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteSampleLevel();
        // Without the grass, which the sanitizers make slow to draw at every tick.
        WriteSettings(u"Settings", u"ViewOptions", static_cast<int>(0xFFFFFFFFu & ~0x40000u));
            if (c.onCommandLine)
            ASSERT_TRUE(StartEditor({}, levelPath));
        else
        {
            ASSERT_TRUE(StartEditor());
            OpenSampleLevel();
            Pump(10);
        }
        CMedDoc* pDoc = g_pMainFrame->m_pDoc;
        ASSERT_NE(pDoc, nullptr);
        CRasterView* pView = pDoc->m_pRasterView;
        ASSERT_NE(pView, nullptr);
        EXPECT_TRUE(pDoc->m_IsLevelLoaded);
        EXPECT_EQ(std::u16string(pDoc->m_FilePath.GetBuffer()), levelPath);

        // The camera stands over the map's centre at the game camera's distance (42) and tilt (55 degrees).
        V_Vector eye;
        V_Vector target;
        V_Vector up;
        pView->m_ViewCamera.GetLookAt(eye, target, up);
        EXPECT_NEAR(target.x, 32.0f, 1e-3f);
        EXPECT_NEAR(target.y, 32.0f, 1e-3f);
        const float tilt = 55.0f * 0.017453292f;
        EXPECT_NEAR(eye.y - target.y, -42.0f * std::sin(tilt), 1e-3f);
        EXPECT_NEAR(eye.z - target.z, 42.0f * std::cos(tilt), 1e-3f);
        SaveScreen(c.onCommandLine ? "editor-command-line-level" : "editor-file-open-level");
        pDoc->SetModifiedFlag(FALSE);
        CloseEditor();
        m_App.reset();
    }
}

// The eleven mode commands, from the tool bar or the function keys: each sets the document's mode, the footprint's
// grid, its pressed button alone and leaves the objects panel (the one panel built so far) in the left pane. Without
// a level a mode first asks for one; a cancelled New keeps the mode.
TEST_F(EditorShellTest, EachModeCommandSetsItsModeFootprintAndPressedButtonAndAsksForAMapFirst)
{
    ASSERT_TRUE(StartEditor());
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    ASSERT_FALSE(pDoc->m_LevelSystem.DoesTerrainExist());
    CMainToolBar& toolBar = g_pMainFrame->m_ToolBar;
    const auto buttonStyle = [&toolBar](UINT command) { return toolBar.GetButtonStyle(toolBar.CommandToIndex(command)); };

    class Cancelled : public MedNewLevelSource
    {
    public:
        bool AskNewLevel(MedNewLevelSettings&) override { return false; }
    } cancelled;
    pDoc->SetNewLevelSource(&cancelled);
    VorneTest::ExpectBox(u"ZYNEditor", u"Please create a new map first.", IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
    EXPECT_EQ(pDoc->m_EditMode, EDITMODE_OBJECTS) << "the cancelled New keeps the mode";
    EXPECT_TRUE(g_pMainFrame->m_ModeButtonDown[3]);

    NewLevelAnswer answer;
    pDoc->SetNewLevelSource(&answer);
    VorneTest::ExpectBox(u"ZYNEditor", u"Please create a new map first.", IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_OBJECTS);
    ASSERT_TRUE(pDoc->m_LevelSystem.DoesTerrainExist());
    EXPECT_EQ(pDoc->m_EditMode, EDITMODE_OBJECTS);
    EXPECT_NE(dynamic_cast<CObjectViewPlace*>(g_pMainFrame->m_Splitter.GetPane(0, 0)), nullptr);

    pDoc->m_TerrainTool = TERRAINTOOL_HYPER_RAISE;
    const struct
    {
        UINT command;
        EditMode mode;
        uint32_t footprint; // 9: unchanged
        // The mode's own panel; without one the left pane stays as it is.
        const CRuntimeClass* panel;
    } modes[] = {
        {ID_EDIT_TERRAIN, EDITMODE_TERRAIN, 1, RUNTIME_CLASS(CTerrainPanel)},
        {ID_EDIT_LAKES, EDITMODE_LAKES, 0, RUNTIME_CLASS(CEditLakeView)},
        {ID_PLACE_CAMERA_PLANES, EDITMODE_CAMERAS, 2, RUNTIME_CLASS(CCameraView)},
        {ID_EDIT_PASSABILITY, EDITMODE_PASSABILITY, 0, RUNTIME_CLASS(CPathDataView)},
        {ID_PLACE_OBJECTS, EDITMODE_OBJECTS, 9, RUNTIME_CLASS(CObjectViewPlace)},
        {ID_EDIT_LIGHTING, EDITMODE_LIGHTS, 9, RUNTIME_CLASS(CLightView)},
        {ID_PLACE_SOUNDS, EDITMODE_SOUNDS, 9, RUNTIME_CLASS(CSoundView)},
        {ID_PLACE_MARKERS, EDITMODE_MARKERS, 9, RUNTIME_CLASS(CMarkerView)},
        {ID_EDIT_TRAPS, EDITMODE_TRAPS, 9, RUNTIME_CLASS(CTrapView)},
        {ID_EDIT_UNIT_MOVEMENT_PATHS, EDITMODE_UNITPATHS, 9, RUNTIME_CLASS(CUnitMovementPathView)},
        {ID_EDIT_MONSTER_SPAWNS, EDITMODE_SPAWNS, 9, RUNTIME_CLASS(CMonsterSpawnView)},
    };
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.command);
        pDoc->m_BrushFootprintMode = 7;
        pDoc->m_pRasterView->m_IgnoreButtonsOnce = false;
        CWnd* pPanelBefore = g_pMainFrame->m_Splitter.GetPane(0, 0);
        const uint32_t panelBefore = g_pMainFrame->m_CurrentPanel;
        g_pMainFrame->SendMessage(WM_COMMAND, m.command);
        EXPECT_EQ(pDoc->m_EditMode, m.mode);
        EXPECT_EQ(pDoc->m_BrushFootprintMode, m.footprint == 9 ? 7u : m.footprint);
        EXPECT_TRUE(pDoc->m_pRasterView->m_IgnoreButtonsOnce) << "the click that chose the mode is no edit";
        toolBar.OnUpdateCmdUI(g_pMainFrame, TRUE);
        for (const auto& other : modes)
        {
            EXPECT_EQ((buttonStyle(other.command) & TBBS_CHECKED) != 0, other.command == m.command) << other.command;
            EXPECT_EQ(buttonStyle(other.command) & TBBS_DISABLED, 0u) << other.command;
        }
        CWnd* pPanel = g_pMainFrame->m_Splitter.GetPane(0, 0);
        if (m.panel == nullptr)
        {
            EXPECT_EQ(pPanel, pPanelBefore) << "the last panel stays";
            EXPECT_EQ(g_pMainFrame->m_CurrentPanel, panelBefore);
            continue;
        }
        ASSERT_NE(pPanel, nullptr);
        EXPECT_TRUE(pPanel->IsKindOf(m.panel));
        EXPECT_EQ(g_pMainFrame->m_CurrentPanel, m.command);
    }
    // The terrain tools that work on vertices lay the footprint on the vertex grid.
    pDoc->m_TerrainTool = TERRAINTOOL_RAISE;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_TERRAIN);
    EXPECT_EQ(pDoc->m_BrushFootprintMode, 0u);

    // The selection switch flips place and select.
    pDoc->m_PlaceSelectMode = 1;
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SELECTION_TOGGLE);
    EXPECT_EQ(pDoc->m_PlaceSelectMode, 2u);
    toolBar.OnUpdateCmdUI(g_pMainFrame, TRUE);
    EXPECT_NE(buttonStyle(ID_SELECTION_TOGGLE) & TBBS_CHECKED, 0u);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SELECTION_TOGGLE);
    EXPECT_EQ(pDoc->m_PlaceSelectMode, 1u);
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}
