// The main frame's Edit menu, object statistics, side-file commands, the removal of baked shadows and the help
// command, on the running editor.

#include "CountingCmd.h"
#include "EditorShellFixture.h"

#include "ScriptedMessageBoxes.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/RV_Lights.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainVertex.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Path.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using MfcTest::Pump;

namespace
{
class MainFrameEditTest : public EditorNewLevelTest
{
protected:
    void TearDown() override
    {
        AfxSetFileDialogAnswer({});
        EditorNewLevelTest::TearDown();
    }
};

// A window that only notes the commands it is sent.
class CommandSink : public CWnd
{
public:
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        m_Commands.push_back(LOWORD(wParam));
        return TRUE;
    }
    std::vector<UINT> m_Commands;
};

std::vector<uint32_t> VertexFlags(const V_Terrain& terrain)
{
    std::vector<uint32_t> flags;
    for (uint32_t i = 0; i < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep(); ++i)
        flags.push_back(terrain.GetVertex(i)->m_Flags);
    return flags;
}
} // namespace

// Undo and Redo follow the history; Ctrl+Z and Ctrl+Y over the view reach them through the key table.
TEST_F(MainFrameEditTest, UndoAndRedoFollowTheHistoryAndTheirKeys)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    pDoc->ResetHistory(false);
    EXPECT_FALSE(IsEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(IsEnabled(ID_EDIT_REDO));
    int applied = 0;
    for (const char16_t* name : {u"Raise", u"Lower"})
    {
        auto* pCmd = new CountingCmd(applied, name, 100);
        pCmd->Execute();
        pDoc->AddCommand(pCmd, false);
    }
    EXPECT_TRUE(IsEnabled(ID_EDIT_UNDO));
    EXPECT_FALSE(IsEnabled(ID_EDIT_REDO));

    pDoc->m_pRasterView->SetFocus();
    Pump();
    MfcTest::PressKey('Z', true);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(IsEnabled(ID_EDIT_REDO));
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ(applied, 0);
    EXPECT_FALSE(IsEnabled(ID_EDIT_UNDO));
    MfcTest::PressKey('Y', true);
    EXPECT_EQ(applied, 1);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_REDO);
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(IsEnabled(ID_EDIT_REDO));
}

// Save Object Stats and the eight side-file commands are enabled and each asks for its file; the statistics are
// written where the prompt says.
TEST_F(MainFrameEditTest, ObjectStatsAndSideFileCommandsReachTheirFilePrompts)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    struct Case
    {
        UINT command;
        bool open;
    };
    const Case cases[] = {
        {ID_IMPORT_MARKERS, true},
        {ID_EXPORT_MARKERS, false},
        {ID_IMPORT_CAMERA_PATHS, true},
        {ID_EXPORT_CAMERA_PATHS, false},
        {ID_IMPORT_SOUNDS, true},
        {ID_EXPORT_SOUNDS, false},
        {ID_IMPORT_CAMERA_BOUNDARIES, true},
        {ID_EXPORT_CAMERA_BOUNDARIES, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(IsEnabled(c.command));
        int asked = 0;
        bool open = !c.open;
        AfxSetFileDialogAnswer(
            [&](const AfxFileDialogRequest& request, std::string&)
            {
                ++asked;
                open = request.open;
                return false;
            });
        g_pMainFrame->SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(open, c.open);
    }

    EXPECT_TRUE(IsEnabled(ID_SAVE_OBJECT_STATS));
    const std::string stats = m_Data.Native() + "/stats.txt";
    AfxSetFileDialogAnswer(
        [&](const AfxFileDialogRequest& request, std::string& nativePath)
        {
            nativePath = stats;
            return !request.open;
        });
    g_pMainFrame->SendMessage(WM_COMMAND, ID_SAVE_OBJECT_STATS);
    EXPECT_TRUE(std::filesystem::exists(stats));
}

// Clear shadows empties bits 16 to 21 of every vertex's lighting word on both layers and nothing else; it marks the
// level modified, is no step of the history (Undo leaves the shadows cleared), and a second run changes nothing.
TEST_F(MainFrameEditTest, ClearShadowsEmptiesTheShadowBitsOfBothLayersOutsideTheHistory)
{
    CMedDoc* pDoc = StartOnLevel(true);
    ASSERT_NE(pDoc, nullptr);
    std::vector<V_Terrain*> terrains;
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
        ASSERT_NE(pEditorTerrain, nullptr);
        V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
        ASSERT_NE(pTerrain, nullptr);
        pTerrain->SetShadowValue(3u, 4u, 40.0f);
        pTerrain->SetShadowValue(pTerrain->GetNumVertsAcross() - 1, 0u, 63.0f);
        pTerrain->SetVertexFlags(5u, 5u, pTerrain->GetVertex(5u * pTerrain->GetNumVertsAcross() + 5u)->m_Flags | 1u);
        terrains.push_back(pTerrain);
    }
    int applied = 0;
    auto* pCmd = new CountingCmd(applied, u"Raise", 100);
    pCmd->Execute();
    pDoc->AddCommand(pCmd, false);
    pDoc->SetModifiedFlag(FALSE);
    std::vector<std::vector<uint32_t>> before;
    for (const V_Terrain* pTerrain : terrains)
        before.push_back(VertexFlags(*pTerrain));

    g_pMainFrame->SendMessage(WM_COMMAND, ID_CLEAR_SHADOWS);
    EXPECT_TRUE(pDoc->IsModified());
    std::vector<std::vector<uint32_t>> cleared;
    for (size_t t = 0; t < terrains.size(); ++t)
    {
        SCOPED_TRACE(t);
        std::vector<uint32_t> expected = before[t];
        for (uint32_t& flags : expected)
            flags &= 0xFFC0FFFFu;
        EXPECT_NE(expected, before[t]) << "the fixture sets shadows";
        EXPECT_EQ(VertexFlags(*terrains[t]), expected);
        cleared.push_back(expected);
    }

    g_pMainFrame->SendMessage(WM_COMMAND, ID_CLEAR_SHADOWS);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNDO);
    EXPECT_EQ(applied, 0);
    for (size_t t = 0; t < terrains.size(); ++t)
        EXPECT_EQ(VertexFlags(*terrains[t]), cleared[t]);
}

// Help opens the help file beside the program; where there is none, one box says so, names the file as a person
// here writes it and points at the README.
TEST_F(MainFrameEditTest, HelpWithoutItsFileSaysSo)
{
    ASSERT_NE(StartOnLevel(), nullptr);
    const std::u16string helpFile = Win32ToDisplayPath(std::u16string(V_PathName::GetStartFolder()) + u"\\CrownEditor.chm");
    ASSERT_EQ(helpFile.find(u'\\'), std::u16string::npos);
    VorneTest::ExpectBox(u"ZYNEditor", u"ZYNEditor has no help file here: " + helpFile + u" is missing.", IDOK);
    const size_t before = VorneTest::Boxes().size();
    g_pMainFrame->SendMessage(WM_COMMAND, ID_HELP_CONTENTS);
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
    const std::vector<VorneTest::RecordedBox> boxes = VorneTest::Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << "one box";
    EXPECT_NE(boxes.back().text.find(u"README"), std::u16string::npos);
}

// Copy and Paste are enabled and reach the current mode's copy and paste: in the lights mode the selected light is
// copied and pasted at the view's pick point as a new light.
TEST_F(MainFrameEditTest, CopyAndPasteReachTheCurrentModesCopyAndPaste)
{
    CMedDoc* pDoc = StartOnLevel();
    ASSERT_NE(pDoc, nullptr);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_LIGHTING);
    ASSERT_EQ(pDoc->m_EditMode, EDITMODE_LIGHTS);
    Editor_LightManager& lights = pDoc->m_LightManager;
    const uint32_t before = lights.GetNumItems();
    RV_Lights::PlaceLight(*pDoc, *pDoc->m_pRasterView, V_Vector(10.0f, 10.0f, 0.0f));
    ASSERT_EQ(lights.GetNumItems(), before + 1);
    EXPECT_TRUE(IsEnabled(ID_EDIT_COPY));
    EXPECT_TRUE(IsEnabled(ID_EDIT_PASTE));

    // Nothing copied yet: Paste adds nothing.
    pDoc->m_pRasterView->m_LastPickPoint = V_Vector(30.0f, 30.0f, 0.0f);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(lights.GetNumItems(), before + 1);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_COPY);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_PASTE);
    EXPECT_EQ(lights.GetNumItems(), before + 2);
}

// Help hands the help file beside the program to the desktop's opener, as its one argument.
TEST_F(MainFrameEditTest, HelpOpensItsFileWithTheDesktopsOpener)
{
    ASSERT_NE(StartOnLevel(), nullptr);
    const std::string helpFile = Win32ToNativePath(std::u16string(V_PathName::GetStartFolder()) + u"\\CrownEditor.chm");
    std::ofstream(helpFile) << "help";
    // An opener of the test's own, found first on the path, notes what it was given.
    const std::filesystem::path bin = std::filesystem::path(m_Config.Native()) / "bin";
    std::filesystem::create_directories(bin);
    const std::filesystem::path opened = bin / "opened.txt";
    const std::filesystem::path opener = bin / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);

    g_pMainFrame->SendMessage(WM_COMMAND, ID_HELP_CONTENTS);
    setenv("PATH", path.c_str(), 1);
    // The opener runs on its own; its note is waited for, not timed.
    std::error_code error;
    const auto noted = [&]
    { return std::filesystem::exists(opened, error) && std::filesystem::file_size(opened, error) > 0; };
    for (int i = 0; i < 500 && !noted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream note(opened);
    std::string argument;
    std::getline(note, argument);
    EXPECT_EQ(argument, helpFile);
}

// Each key of the frame's key table, with its modifiers, gives the command the table of keys lists; the backslash is
// a typed character, the others are keys.
TEST_F(MainFrameEditTest, EveryKeyOfTheKeyTableGivesItsCommand)
{
    ASSERT_NE(StartOnLevel(), nullptr);
    ASSERT_NE(g_pMainFrame->m_hAccelTable, nullptr);
    CommandSink sink;
    ASSERT_TRUE(sink.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 4, 4), g_pMainFrame, 0x7F00));
    enum Modifiers : unsigned
    {
        kNone = 0,
        kCtrl = 1,
        kAlt = 2,
        kShift = 4,
    };
    struct Case
    {
        UINT key;
        unsigned modifiers;
        UINT command;
    };
    const Case cases[] = {
        {VK_F1, kNone, 1052},    {VK_F2, kNone, 1048},  {VK_F3, kNone, 1060},
        {VK_F4, kNone, 1042},    {VK_F5, kNone, 32831}, {VK_F6, kNone, 32830},
        {VK_F7, kNone, 1058},    {VK_F8, kNone, 32832}, {'A', kNone, 32810},
        {'C', kNone, 32821},     {'E', kNone, 32825},   {'G', kNone, 372},
        {'H', kNone, 32894},     {'L', kNone, 32874},   {'M', kNone, 32822},
        {'O', kNone, 32845},     {'S', kNone, 32836},   {'W', kNone, 32818},
        {'X', kNone, 32883},     {'\\', kNone, 32773},  {192, kNone, 32905},
        {VK_HOME, kNone, 32829}, {'G', kAlt, 333},      {'G', kCtrl | kAlt, 32939},
        {'F', kAlt, 378},        {'L', kAlt, 387},      {'B', kCtrl, 395},
        {'H', kCtrl, 32840},     {'M', kCtrl, 389},     {'P', kCtrl, 32942},
        {'T', kCtrl, 32838},     {'Z', kCtrl, 57643},   {'Y', kCtrl, 57644},
        {'C', kCtrl, 57634},     {'V', kCtrl, 57637},   {'N', kCtrl, 57600},
        {'O', kCtrl, 57601},     {'S', kCtrl, 57603},   {'S', kCtrl | kShift, 57604},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.key << " with " << c.modifiers);
        Win32ResetKeyStates();
        Win32SetKeyState(VK_CONTROL, (c.modifiers & kCtrl) != 0);
        Win32SetKeyState(VK_MENU, (c.modifiers & kAlt) != 0);
        Win32SetKeyState(VK_SHIFT, (c.modifiers & kShift) != 0);
        UINT message = (c.modifiers & kAlt) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
        if (c.key == '\\')
            message = WM_CHAR;
        MSG msg = {g_pMainFrame->GetSafeHwnd(), message, c.key, 0, 0, {0, 0}};
        sink.m_Commands.clear();
        EXPECT_EQ(::TranslateAccelerator(sink.GetSafeHwnd(), g_pMainFrame->m_hAccelTable, &msg), 1);
        EXPECT_EQ(sink.m_Commands, std::vector<UINT>{c.command});
    }
    Win32ResetKeyStates();
    sink.DestroyWindow();
}
