// The main frame's Edit menu, object statistics, side-file commands, the removal of baked shadows and the help
// command, on the running editor.

#include "CountingCmd.h"
#include "EditorShellFixture.h"

#include "ScriptedMessageBoxes.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainVertex.h"
#include "win32/Win32Keyboard.h"

#include <filesystem>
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
        {ID_IMPORT_MARKERS, true},           {ID_EXPORT_MARKERS, false},           {ID_IMPORT_CAMERA_PATHS, true},
        {ID_EXPORT_CAMERA_PATHS, false},     {ID_IMPORT_SOUNDS, true},             {ID_EXPORT_SOUNDS, false},
        {ID_IMPORT_CAMERA_BOUNDARIES, true}, {ID_EXPORT_CAMERA_BOUNDARIES, false},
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

// Help opens the help file beside the program; where there is none, the box says so.
TEST_F(MainFrameEditTest, HelpWithoutItsFileSaysSo)
{
    ASSERT_NE(StartOnLevel(), nullptr);
    VorneTest::ExpectBox(u"ZYNEditor", u"Error opening the CrownEditor Help file", IDOK);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_HELP_CONTENTS);
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
}
