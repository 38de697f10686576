#include "MedDocTestFixture.h"

#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include "V_Effects/data/V_EffectData.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_PathName.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "game/Level.h"

#include <filesystem>

using namespace MedTest;

namespace
{
class CMedDocStartup : public DocumentFixture
{
};
} // namespace

TEST_F(CMedDocStartup, BuildsAgainstTheSampleDataWithOneStartHistoryEntry)
{
    // The program lies elsewhere; the application has made the data folder current.
    Win32TestFolder programFolder;
    Win32SetTestModuleFileName(programFolder.Path(u"ZYNEditor").c_str());
    CMedDoc& doc = Doc();
    EXPECT_TRUE(VorneTest::Boxes().empty());

    // The program's folder is kept with its separator; the data folder stays current and is the start folder.
    EXPECT_EQ(Text(doc.m_ProgramFolder), programFolder.Path() + u"\\");
    char16_t current[260] = {};
    ASSERT_TRUE(V_File::GetCurrentFolder(current, 260));
    EXPECT_EQ(std::u16string(current), DataFolder().Path());
    EXPECT_EQ(std::u16string(V_PathName::GetStartFolder()), DataFolder().Path());

    EXPECT_TRUE(V_ToolResource::IsInitialized());
    EXPECT_NE(g_hTerrainSetsArchive, nullptr);
    EXPECT_EQ(doc.m_NumEditorTerrainSetDatas, 2u);
    EXPECT_EQ(doc.m_TerrainSetFileNames.GetSize(), 2u);

    ASSERT_EQ(doc.m_History.GetSize(), 1u);
    UndoableCmd* head = doc.m_History.GetHeadNode()->element;
    EXPECT_EQ(Text(head->m_Name), u"Start History");
    EXPECT_EQ(head->m_IconIndex, -1);
    EXPECT_EQ(doc.GetCurrentHistoryNode(), doc.m_History.GetHeadNode());
    EXPECT_EQ(doc.m_MaxHistorySize, 10u);

    EXPECT_EQ(doc.m_NextGUID, 1u);
    EXPECT_FALSE(doc.m_IsLevelLoaded);
    EXPECT_FALSE(doc.m_LevelSystem.DoesTerrainExist());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(doc.m_SkipNextNewDialog);
    EXPECT_EQ(doc.m_EditMode, EDITMODE_OBJECTS);
    EXPECT_EQ(doc.m_PlaceSelectMode, 1u);
    EXPECT_EQ(doc.m_TerrainTool, 128u);
    EXPECT_EQ(doc.m_CurrentBrush.m_ID, 1u);
    EXPECT_EQ(Text(doc.m_WaterPatternTexture), u"waterpattern.tga");
    EXPECT_EQ(doc.m_UsedNames.GetSize(), 0u);
    EXPECT_TRUE(doc.m_CameraBoundaryManager.IsInitialised());
    // Players 0 (human) and 9 (computer) are the active ones of a fresh document.
    EXPECT_TRUE(doc.m_Players[0].m_IsActive);
    EXPECT_EQ(doc.m_Players[0].m_Control, 0u);
    EXPECT_TRUE(doc.m_Players[9].m_IsActive);
}

TEST_F(CMedDocStartup, TeardownReleasesTheDatabaseAndTheArchives)
{
    const MedResourceTotals totals = Doc().m_ResourceTotals;
    EXPECT_EQ(V_TextureManager::GetNumResources(), totals.m_Textures);
    EXPECT_EQ(V_MaterialResourceManager::GetNumResources(), totals.m_Materials);
    EXPECT_EQ(V_EffectDataManager::GetNumResources(), totals.m_Effects);
    EXPECT_EQ(V_UVAnimationDataManager::GetNumResources(), totals.m_UVAs);
    EXPECT_EQ(V_TextureAnimationDataManager::GetNumResources(), totals.m_TextureAnimations);
    m_Doc.reset();
    // The managers the start-up sized are released with the database and the archives.
    EXPECT_EQ(V_TextureManager::GetNumResources(), 0u);
    EXPECT_EQ(V_MaterialResourceManager::GetNumResources(), 0u);
    EXPECT_EQ(V_EffectDataManager::GetNumResources(), 0u);
    EXPECT_EQ(V_UVAnimationDataManager::GetNumResources(), 0u);
    EXPECT_EQ(V_TextureAnimationDataManager::GetNumResources(), 0u);
    EXPECT_FALSE(V_ToolResource::IsInitialized());
    EXPECT_EQ(g_hTerrainSetsArchive, nullptr);
    V_ArkHandle node = nullptr;
    EXPECT_EQ(V_File::GetFirstArchive(node), nullptr);
}

TEST_F(CMedDocStartup, MissingArchiveEndsStartUpWithExitCode1)
{
    std::filesystem::remove(DataFolder().Native() + "/Archives/Weights.Ark");
    // A fresh process: a child forked from this one may find a lock held by a thread that did not come along.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The box is printed, as it is with no desktop to show it.
            SetMessageBoxHandler({});
            CMedDoc doc;
        },
        testing::ExitedWithCode(1), "Vorne Fatal(.|\n)*OpenArchives\\(\\) failed\\.(.|\n)*CMedDoc::CMedDoc");
}

TEST(CMedDoc, DatabasePathHasOneSeparatorBeforeDatabase)
{
    const struct
    {
        const char16_t* startFolder;
        const char16_t* path;
    } cases[] = {
        {u"", u"\\Database\\ZYN.vrp"},
        {u"\\games\\editor", u"\\games\\editor\\Database\\ZYN.vrp"},
        {u"\\games\\editor\\", u"\\games\\editor\\Database\\ZYN.vrp"},
    };
    for (const auto& c : cases)
    {
        V_String start;
        start = c.startFolder;
        EXPECT_EQ(Text(CMedDoc::GetDatabasePath(start)), c.path) << VorneTest::ToUtf8(c.startFolder);
    }
}
