// File New and File Open as the user reaches them: what state the document is left in, and what it is named.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/shell/MainFrame.h"


#include <filesystem>
#include <functional>
#include <string>

namespace
{
class FileCommandTest : public EditorShellTest
{
protected:
    // A new level with a bottom layer, edited on that layer.
    CMedDoc* NewLevelOnItsBottomLayer()
    {
        CMedDoc* pDoc = MakeNewLevel(m_BottomLayer);
        g_pMainFrame->OnEditDungeon();
        return pDoc;
    }

    NewLevelAnswer m_BottomLayer{true};
};

class CancelledNewLevel : public MedNewLevelSource
{
public:
    bool AskNewLevel(MedNewLevelSettings&) override { return false; }
};
} // namespace

// An opened level is as its file has it: nothing asks to save it, whether it was named on the command line or opened
// with File > Open.
TEST_F(FileCommandTest, AnOpenedLevelIsUnmodified)
{
    WriteSampleLevel();
    ASSERT_TRUE(StartEditor({}, Win32Utf8ToUtf16(m_Data.Native() + "/Sample.hvm")));
    StopFrameLoop();
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(pDoc->m_IsLevelLoaded);
    EXPECT_FALSE(pDoc->IsModified()) << "named on the command line";

    pDoc->SetModifiedFlag(TRUE);
    VorneTest::ExpectBox(u"ZYNEditor", u"Save changes to", IDNO);
    OpenSampleLevel();
    ASSERT_TRUE(pDoc->m_IsLevelLoaded);
    EXPECT_FALSE(pDoc->IsModified()) << "File > Open";
    // The close asks nothing: a box nobody expects fails the test.
    CloseEditor();
}

// New and Open bring the editing back to the level's surface when a bottom layer was being edited, the frame's
// layer switch and all, whether or not the new level has a bottom layer.
TEST_F(FileCommandTest, NewAndOpenEditTheLevelFromItsSurface)
{
    WriteSampleLevel();
    ASSERT_TRUE(StartEditor());
    StopFrameLoop();
    NewLevelAnswer topOnly(false);
    struct Case
    {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"New without a bottom layer", [&] { MakeNewLevel(topOnly); }},
        {"New with a bottom layer", [&] { MakeNewLevel(m_BottomLayer); }},
        {"File > Open", [&] { OpenSampleLevel(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMedDoc* pDoc = NewLevelOnItsBottomLayer();
        ASSERT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_BOTTOM);
        pDoc->SetModifiedFlag(FALSE);
        c.make();
        ASSERT_TRUE(pDoc->m_IsLevelLoaded);
        EXPECT_EQ(pDoc->m_CurrentTerrainLayer, V_TERRAIN_LAYER_TOP);
        EXPECT_EQ(pDoc->m_LevelSystem.m_ActiveTerrainLayer, V_TERRAIN_LAYER_TOP);
        EXPECT_FALSE(g_pMainFrame->GetMenu()->GetMenuState(ID_EDIT_DUNGEON, MF_BYCOMMAND) & MF_CHECKED);
    }
    g_pMainFrame->m_pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// File > New on a changed level, answered No to the save and then cancelled, leaves the level as it was, under its
// own name: a save afterwards writes the file the title names.
TEST_F(FileCommandTest, ANewAnsweredNoAndThenCancelledKeepsTheLevelAndItsName)
{
    WriteSampleLevel();
    const std::u16string levelPath = m_Data.Path(u"Sample.hvm");
    ASSERT_TRUE(StartEditor({}, Win32Utf8ToUtf16(m_Data.Native() + "/Sample.hvm")));
    StopFrameLoop();
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(pDoc->m_IsLevelLoaded);
    pDoc->SetModifiedFlag(TRUE);

    CancelledNewLevel cancelled;
    pDoc->SetNewLevelSource(&cancelled);
    VorneTest::ExpectBox(u"ZYNEditor", u"Save changes to", IDNO);
    g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
    MfcTest::Pump();
    EXPECT_TRUE(pDoc->m_IsLevelLoaded);
    EXPECT_TRUE(pDoc->IsModified()) << "the changes are still there";
    EXPECT_EQ(std::u16string(pDoc->GetPathName().GetString()), levelPath);
    EXPECT_EQ(std::u16string(pDoc->GetTitle().GetString()), u"Sample.hvm");
    pDoc->SetModifiedFlag(FALSE);
    CloseEditor();
}

// The desktop's session ends (the editor's termination signals end it so) over a changed level: the settings a
// close writes are written, nothing asks, the level file stays as it was, and the frame goes.
TEST_F(FileCommandTest, TheEndOfTheSessionKeepsTheSettingsAndWritesNoLevel)
{
    WriteSampleLevel();
    const std::string levelFile = m_Data.Native() + "/Sample.hvm";
    const std::string before = ReadText(levelFile);
    ASSERT_TRUE(StartEditor({}, Win32Utf8ToUtf16(levelFile)));
    StopFrameLoop();
    ASSERT_NE(g_pMainFrame->m_pDoc, nullptr);
    g_pMainFrame->m_pDoc->SetModifiedFlag(TRUE);
    ASSERT_FALSE(ReadText(SettingsFile()).find("[MainFrameSettings]") != std::string::npos);

    AfxEndSession();
    MfcTest::Pump();
    EXPECT_EQ(g_pMainFrame, nullptr);
    EXPECT_EQ(m_App->m_pMainWnd, nullptr);
    EXPECT_NE(ReadText(SettingsFile()).find("[MainFrameSettings]"), std::string::npos);
    EXPECT_EQ(ReadText(levelFile), before);
}
