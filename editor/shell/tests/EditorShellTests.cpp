// The editor started as its entry point starts it, through the application object: the frame with its menu, tool
// bar, status panes, Properties bar and splitter; the settings a close writes and the next start reads.

#include "EditorShellFixture.h"
#include "MfcTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/EditorApp.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/ObjectViewPlace.h"
#include "editor/shell/RasterView.h"

#include "SampleDataGenerator.h"
#include "sampledata/level/SampleLevel.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_File.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32MessageBox.h"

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
    EXPECT_EQ(panel.Width(), MAINFRAME_PANEL_WIDTH);

    SaveScreen("editor-start");

    // Closing writes the placement and the document's settings, and lets go of the frame.
    CloseEditor();
    EXPECT_EQ(g_pMainFrame, nullptr);
    const std::string settings = ReadText(SettingsFile());
    EXPECT_NE(settings.find("[MainFrameSettings]"), std::string::npos);
    EXPECT_NE(settings.find("WindowStatus=1"), std::string::npos) << settings;
    EXPECT_NE(settings.find("ViewOptions="), std::string::npos) << settings;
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

    // File Open names a level; until the 3D view runs the engine, the document keeps it for the view to open.
    Level level;
    SampleLevel::Fill(level);
    const std::vector<uint8_t> bytes = SampleLevel::SaveToBytes(level);
    ASSERT_FALSE(bytes.empty());
    std::ofstream(m_Data.Native() + "/Sample.hvm", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const std::u16string levelPath = m_Data.Path(u"Sample.hvm");
    EXPECT_EQ(m_App->OpenDocumentFile(levelPath.c_str()), pDoc);
    EXPECT_EQ(std::u16string(pDoc->m_PendingOpenPath.GetBuffer()), levelPath);
    CString title;
    g_pMainFrame->GetWindowText(title);
    EXPECT_NE(std::u16string(title.GetString()).find(u"Sample"), std::u16string::npos) << "title";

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

TEST_F(EditorShellTest, MissingArchiveEndsStartUpWithExitCode1AndTheMessage)
{
    std::filesystem::remove(m_Data.Native() + "/Archives/Weights.Ark");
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
