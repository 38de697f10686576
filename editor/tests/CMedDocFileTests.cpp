#include "LevelDocumentFixture.h"
#include "NativeFiles.h"

#include "FileSystemFaults.h"
#include "ScopedEnvironment.h"

#include "sampledata/level/SampleLevel.h"

#include "game/TerrainSet.h"
#include "game/pathing/PathingData.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
using Bytes = std::vector<uint8_t>;

using VorneTest::ReadNativeFile;
using VorneTest::WriteNativeFile;

std::set<std::string> NativeNames(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Two saves of one level whose only difference is the unique-ID counter, stored as a 32-bit little-endian value.
void ExpectEqualButTheCounter(const Bytes& first, const Bytes& second, uint32_t firstCounter, uint32_t secondCounter)
{
    ASSERT_EQ(first.size(), second.size());
    const auto differs = std::mismatch(first.begin(), first.end(), second.begin());
    ASSERT_NE(differs.first, first.end());
    const size_t at = static_cast<size_t>(differs.first - first.begin());
    ASSERT_LE(at + 4, first.size());
    const auto u32At = [at](const Bytes& bytes)
    { return uint32_t(bytes[at]) | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24; };
    EXPECT_EQ(u32At(first), firstCounter);
    EXPECT_EQ(u32At(second), secondCounter);
    EXPECT_TRUE(std::equal(first.begin() + static_cast<std::ptrdiff_t>(at + 4), first.end(),
                           second.begin() + static_cast<std::ptrdiff_t>(at + 4)));
}

class CMedDocFile : public LevelDocumentFixture
{
protected:
    // The sample level, with a few records of every kind and no terrain, as a file in the data folder. Its two
    // objects name type rows the document has not loaded, its effect effect data the archive lacks and its decal a
    // layer without ground: opening it keeps the objects and the decal as read and the effect without an engine
    // effect, and tells of all three in one message.
    std::u16string WriteSampleLevel(const std::u16string& name)
    {
        VorneTest::ExpectBox(u"ZYNEditor", u"\n2 objects\n1 decal", IDOK, MB_ICONEXCLAMATION);
        Level level;
        SampleLevel::Fill(level);
        const Bytes bytes = SampleLevel::SaveToBytes(level);
        EXPECT_FALSE(bytes.empty());
        WriteNativeFile(DataFolder().Native() + "/" + std::string(name.begin(), name.end()), bytes);
        return DataFolder().Path(name);
    }

    // A level with a small top layer of ground and its default camera boundary, as New leaves it.
    void GiveTheLevelGround()
    {
        if (!m_RasterizerStarted)
            StartRasterizer();
        if (!m_TerrainsStarted)
            StartTerrains();
        ASSERT_TRUE(Doc().m_TerrainManager.CreateTerrains(&Doc(), V_TERRAIN_LAYER_TOTAL));
        ASSERT_TRUE(Doc().CreateTerrainLayer(V_Vector(0.0f, 0.0f, 0.0f), V_TERRAIN_LAYER_TOP, 0, 64.0f, 64.0f));
        Doc().CreateLayerPassability(V_TERRAIN_LAYER_TOP);
        ASSERT_NE(Doc().m_TerrainManager.SetUpLayer(V_TERRAIN_LAYER_TOP,
                                                    Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP), 0),
                  nullptr);
        Doc().m_LightManager.Init();
        Doc().m_IsLevelLoaded = true;
        Doc().m_CameraBoundaryManager.CreateDefaults();
        Doc().m_LevelSystem.m_MapName = u"Sample";
    }
};
} // namespace

TEST(CMedDoc, BackupNameReplacesTheExtensionOfTheFileItself)
{
    const struct
    {
        const char16_t* path;
        const char16_t* backup;
    } cases[] = {
        {u"\\maps\\a.hvm", u"\\maps\\a.bak"},
        {u"\\maps\\my.maps\\level", u"\\maps\\my.maps\\level.bak"},
        {u"\\maps\\a.b.hvm", u"\\maps\\a.b.bak"},
        {u"level", u"level.bak"},
        {u".hvm", u".bak"},
        {u"\\maps\\.hvm", u"\\maps\\.bak"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CMedDoc::GetBackupPath(PathText(c.path))), c.backup) << VorneTest::ToUtf8(c.path);
}

TEST_F(CMedDocFile, PlayersTakeTheFirstUsableTeamColourAtOrAfterTheirNumber)
{
    CMedDoc& doc = Doc();
    ASSERT_GE(doc.m_NumEditorTeamColorDatas, 4u);
    const uint32_t rows = doc.m_NumEditorTeamColorDatas;
    for (uint32_t row = 0; row < rows; ++row)
        doc.m_pEditorTeamColorData[row].m_IsValidEntry = row == 1 || row == 3;
    doc.ResetPlayers();
    EXPECT_EQ(doc.m_Players[0].m_Color, 1u);
    EXPECT_EQ(doc.m_Players[1].m_Color, 1u);
    EXPECT_EQ(doc.m_Players[2].m_Color, 3u);
    EXPECT_EQ(doc.m_Players[3].m_Color, 3u);
    EXPECT_EQ(doc.m_Players[4].m_Color, 0u);
    for (uint32_t i = 0; i < MAX_PLAYERS; ++i)
    {
        EXPECT_EQ(doc.m_Players[i].m_IsActive, i == 0 || i == 9) << i;
        EXPECT_EQ(doc.m_Players[i].m_Control, i == 0 ? 0u : 1u) << i;
        EXPECT_EQ(doc.m_Players[i].m_PlayerIndex, i == 0 || i == 9 ? i : V_MAX_ULONG) << i;
        EXPECT_EQ(doc.m_Players[i].m_Alliances[4], 2u);
    }
}

TEST_F(CMedDocFile, ActivePlayersGoToTheLevelAndComeBackToTheirSlots)
{
    CMedDoc& doc = Doc();
    doc.m_Players[4].m_IsActive = 1;
    doc.m_Players[4].m_Clan = 3;
    doc.m_Players[4].m_Vector = V_Vector(1.0f, 2.0f, 3.0f);
    doc.ExportPlayers();
    ASSERT_EQ(doc.m_LevelSystem.m_NumPlayers, 3u);
    EXPECT_EQ(doc.m_LevelSystem.m_pPlayerData[1].m_PlayerIndex, 4u);
    EXPECT_EQ(doc.m_LevelSystem.m_pPlayerData[2].m_PlayerIndex, 9u);

    // A stored slot number outside the ten slots is skipped.
    doc.m_LevelSystem.m_pPlayerData[2].m_PlayerIndex = 10;
    doc.ResetPlayers();
    doc.ImportPlayers();
    EXPECT_EQ(doc.m_LevelSystem.m_pPlayerData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumPlayers, 0u);
    EXPECT_TRUE(doc.m_Players[4].m_IsActive);
    EXPECT_EQ(doc.m_Players[4].m_Clan, 3u);
    EXPECT_EQ(doc.m_Players[4].m_Vector.y, 2.0f);
    EXPECT_EQ(doc.m_Players[4].m_PlayerIndex, 4u);
}

TEST_F(CMedDocFile, NewWithoutALevelAndCancelledNewLeaveTheDocumentAlone)
{
    CMedDoc& doc = Doc();
    ScriptedNewLevel dialog;
    doc.SetNewLevelSource(&dialog);

    // The program started without a file: no dialog, no level.
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(dialog.m_Asked, 0);
    EXPECT_FALSE(doc.m_SkipNextNewDialog);
    EXPECT_FALSE(doc.m_IsLevelLoaded);
    EXPECT_FALSE(doc.IsModified());

    doc.m_strPathName = u"\\maps\\kept.hvm";
    doc.SetModifiedFlag(TRUE);
    doc.m_HasNoFile = false;
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_EQ(dialog.m_Asked, 1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_strPathName.Str(), u"\\maps\\kept.hvm");
    EXPECT_FALSE(doc.m_HasNoFile);
}

TEST_F(CMedDocFile, OpenBeforeTheRasterizerRunsKeepsThePathForLater)
{
    Level level;
    SampleLevel::Fill(level);
    WriteNativeFile(DataFolder().Native() + "/later.hvm", SampleLevel::SaveToBytes(level));
    const std::u16string path = DataFolder().Path(u"later.hvm");
    CMedDoc& doc = Doc();
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_EQ(Text(doc.m_PendingOpenPath), path);
    EXPECT_FALSE(doc.m_IsOpening);
    EXPECT_TRUE(doc.m_FilePath.IsEmpty());

    // The file is read before the open reports success: a path that names no level is refused at once.
    doc.m_PendingOpenPath.Clear();
    VorneTest::ExpectBox(u"ZYNEditor", u"is not a level file", IDOK, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnOpenDocument(u"\\nowhere\\later.hvm"));
    EXPECT_TRUE(doc.m_PendingOpenPath.IsEmpty());
}

TEST_F(CMedDocFile, OpenReadsTheLevelAndStartsAFreshHistory)
{
    StartRasterizer();
    const std::u16string path = WriteSampleLevel(u"sample.hvm");
    Level expected;
    SampleLevel::Fill(expected);

    CMedDoc& doc = Doc();
    V_String oldName;
    oldName = u"Old";
    doc.m_History.GetHeadNode()->element->m_Name = oldName;
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));

    EXPECT_EQ(Text(doc.m_History.GetHeadNode()->element->m_Name), u"Start History");
    EXPECT_EQ(doc.m_History.GetSize(), 1u);
    // The counter goes on from the level's; each camera boundary, waypoint, camera or unit movement path and path
    // node read back took the next id.
    uint32_t numPathNodes = 0;
    for (uint32_t i = 0; i < expected.m_NumCameraPaths; ++i)
        numPathNodes += expected.m_pCameraPathData[i].m_NodeList.GetSize();
    for (uint32_t i = 0; i < expected.m_NumUnitMovementPaths; ++i)
        numPathNodes += expected.m_pUnitMovementPathData[i].m_NodeList.GetSize();
    EXPECT_EQ(doc.m_NextGUID, expected.m_LastUniqueID + expected.m_NumCameraBoundaries + expected.m_NumCamWayPts +
                                  expected.m_NumCameraPaths + expected.m_NumUnitMovementPaths + numPathNodes);
    EXPECT_EQ(doc.m_UnitMovementPathManager.GetPathList().GetSize(), expected.m_NumUnitMovementPaths);
    EXPECT_EQ(doc.m_CameraPathManager.GetPathList().GetSize(), expected.m_NumCameraPaths);
    EXPECT_EQ(doc.m_CameraWaypoints.GetSize(), expected.m_NumCamWayPts);
    EXPECT_EQ(doc.m_CameraPathManager.GetScenes().size(), expected.m_NumCameraScenes);
    EXPECT_EQ(Text(doc.m_FilePath), path);
    EXPECT_FALSE(doc.m_FileDate.IsEmpty());
    EXPECT_FALSE(doc.m_FileTime.IsEmpty());
    EXPECT_FALSE(doc.m_HasNoFile);
    EXPECT_TRUE(doc.m_CheckFileOnFocus);
    EXPECT_FALSE(doc.m_IsReadOnly);
    EXPECT_FALSE(doc.m_IsOpening);
    // The sample level has no ground: nothing to edit.
    EXPECT_FALSE(doc.m_IsLevelLoaded);
    // Its players came back to their slots and left the level.
    EXPECT_EQ(doc.m_LevelSystem.m_NumPlayers, 0u);
    for (uint32_t i = 0; i < expected.m_NumPlayers; ++i)
    {
        const PlayerData& stored = expected.m_pPlayerData[i];
        EXPECT_EQ(doc.m_Players[stored.m_PlayerIndex].m_Clan, stored.m_Clan);
        EXPECT_EQ(doc.m_Players[stored.m_PlayerIndex].m_Color, stored.m_Color);
    }
}

// A file that is no level is refused with a message before anything changes: the open level stays. A level damaged
// past its header has let go of the open one when its reading fails: the document is empty, the next New asks
// nothing, and the message says so.
TEST_F(CMedDocFile, AFileThatIsNoLevelChangesNothingAndADamagedLevelLeavesAnEmptyDocument)
{
    StartRasterizer();
    const std::u16string sample = WriteSampleLevel(u"sample.hvm");
    CMedDoc& doc = Doc();
    ASSERT_TRUE(doc.OnOpenDocument(sample.c_str()));
    const std::u16string mapName = Text(doc.m_LevelSystem.m_MapName);
    ASSERT_FALSE(mapName.empty());

    WriteNativeFile(DataFolder().Native() + "/broken.hvm", Bytes{0x70, 0x00, 0x00});
    doc.m_SkipNextNewDialog = false;
    VorneTest::ExpectBox(u"ZYNEditor", u"is not a level file", IDOK, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnOpenDocument(DataFolder().Path(u"broken.hvm").c_str()));
    EXPECT_EQ(Text(doc.m_LevelSystem.m_MapName), mapName);
    EXPECT_EQ(Text(doc.m_FilePath), sample);
    EXPECT_FALSE(doc.m_SkipNextNewDialog);

    Level level;
    SampleLevel::Fill(level);
    Bytes damaged = SampleLevel::SaveToBytes(level);
    damaged.resize(damaged.size() - 4); // the last section cut short
    WriteNativeFile(DataFolder().Native() + "/damaged.hvm", damaged);
    VorneTest::ExpectBox(u"ZYNEditor", u"could not be read to its end", IDOK, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnOpenDocument(DataFolder().Path(u"damaged.hvm").c_str()));
    EXPECT_TRUE(doc.m_SkipNextNewDialog);
    EXPECT_TRUE(doc.m_LevelSystem.m_MapName.IsEmpty());
    EXPECT_TRUE(doc.m_FilePath.IsEmpty());
    EXPECT_EQ(doc.m_History.GetSize(), 1u);
}

TEST_F(CMedDocFile, ReadOnlyLevelOpensWithAWarningAndRefusesToOverwriteItself)
{
    StartRasterizer();
    const std::u16string path = WriteSampleLevel(u"locked.hvm");
    std::filesystem::permissions(DataFolder().Native() + "/locked.hvm", std::filesystem::perms::owner_read);
    CMedDoc& doc = Doc();
    VorneTest::ExpectBox(u"ZYNEditor", u"Warning - This map is read-only.  \nYou can not save changes to this map.",
                         IDOK, MB_ICONEXCLAMATION);
    EXPECT_TRUE(doc.OnOpenDocument(path.c_str()));
    EXPECT_TRUE(doc.m_IsReadOnly);
    EXPECT_FALSE(doc.IsModified());

    GiveTheLevelGround();
    VorneTest::ExpectBox(u"ZYNEditor", u"This map is read-only and therefore can not be saved.", IDOK,
                         MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.CanBeSaved());
    std::u16string otherCase = path;
    otherCase.replace(otherCase.size() - 10, 6, u"LOCKED");
    VorneTest::ExpectBox(u"ZYNEditor", u"This map is read-only and therefore can not overwrite itself.", IDOK,
                         MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.OnSaveDocument(otherCase.c_str()));
    EXPECT_TRUE(doc.m_IsReadOnly);
}

TEST_F(CMedDocFile, SaveWithoutGroundIsRefusedSilently)
{
    CMedDoc& doc = Doc();
    EXPECT_FALSE(doc.OnSaveDocument(DataFolder().Path(u"empty.hvm").c_str()));
    EXPECT_FALSE(std::filesystem::exists(DataFolder().Native() + "/empty.hvm"));
    VorneTest::ExpectBox(u"ZYNEditor", u"This map is empty and therefore can not be saved.", IDOK, MB_ICONEXCLAMATION);
    EXPECT_FALSE(doc.CanBeSaved());
}

TEST_F(CMedDocFile, FailedWriteKeepsTheOldFileAndTheModifiedFlagAndLeavesNothingBeside)
{
    const std::string folder = DataFolder().Native();
    const Bytes old = {1, 2, 3, 4};
    WriteNativeFile(folder + "/a.hvm", old);
    const std::set<std::string> before = NativeNames(folder);
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    for (const bool backUpMap : {false, true})
    {
        SCOPED_TRACE(backUpMap ? "Back Up Map on" : "Back Up Map off");
        doc.m_BackUpMap = backUpMap;
        doc.SetModifiedFlag(TRUE);
        VorneTest::ExpectBox(u"ZYNEditor", u"The map could not be saved to", IDOK, MB_ICONSTOP);
        {
            // Room for a copy of the old file, none for the level: the disk fills up during the write.
            const VorneTest::ScopedFileSizeLimit fullDisk(old.size());
            EXPECT_FALSE(doc.OnSaveDocument(DataFolder().Path(u"a.hvm").c_str()));
        }
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(ReadNativeFile(folder + "/a.hvm"), old);
        EXPECT_EQ(NativeNames(folder), before);
        EXPECT_TRUE(doc.m_FilePath.IsEmpty());
        // The storage the export filled is cleared again.
        EXPECT_EQ(doc.m_LevelSystem.m_pPlayerData, nullptr);
        EXPECT_EQ(doc.m_LevelSystem.m_LastUniqueID, doc.m_NextGUID);
    }
}

// A level that cannot be written (read-only, which the file layer treats as it treats an immutable file or a
// read-only mount; a folder of its name; a file where its folder should be) gives the message alone, no assertion,
// and leaves no backup or copy behind.
TEST_F(CMedDocFile, ASaveThatCannotOpenTheLevelSaysSoAndLeavesNothingBehind)
{
    const std::string folder = DataFolder().Native();
    const Bytes old = {1, 2, 3, 4};
    WriteNativeFile(folder + "/locked.hvm", old);
    std::filesystem::permissions(folder + "/locked.hvm", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(folder + "/folder.hvm");
    WriteNativeFile(folder + "/plain", old);
    const std::set<std::string> before = NativeNames(folder);
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    for (const char16_t* name : {u"locked.hvm", u"folder.hvm", u"plain\\inside.hvm"})
        for (const bool backUpMap : {false, true})
        {
            SCOPED_TRACE(VorneTest::ToUtf8(name) + (backUpMap ? ", Back Up Map on" : ", Back Up Map off"));
            doc.m_BackUpMap = backUpMap;
            VorneTest::ExpectBox(u"ZYNEditor", u"The map could not be saved to\n" + Win32ToDisplayPath(DataFolder().Path(name)), IDOK,
                                 MB_ICONSTOP);
            EXPECT_FALSE(doc.OnSaveDocument(DataFolder().Path(name).c_str()));
            EXPECT_EQ(NativeNames(folder), before);
            EXPECT_EQ(ReadNativeFile(folder + "/locked.hvm"), old);
            EXPECT_TRUE(std::filesystem::is_empty(folder + "/folder.hvm"));
        }
}

// A save writes the level and, with Back Up Map on, its backup; no other file. A file of the backup's name that is
// not a level is the user's: it stays, and the user is told that the backup was not kept.
TEST_F(CMedDocFile, ASaveTouchesNoFileButTheLevelAndTheBackupItKeeps)
{
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    const std::string folder = DataFolder().Native();
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"earlier.hvm").c_str()));
    const Bytes earlierBackup = ReadNativeFile(folder + "/earlier.hvm");
    std::filesystem::remove(folder + "/earlier.hvm");
    const Bytes old = {1, 2, 3, 4};
    const Bytes users = {'m', 'i', 'n', 'e'};
    enum BackupBefore
    {
        kNone,
        kUsersFile,
        kEarlierBackup,
    };
    const struct
    {
        const char* what;
        bool backUpMap;
        BackupBefore before;
        bool told;
        const Bytes* backupAfter; // null: no backup
    } cases[] = {
        {"off, no backup", false, kNone, false, nullptr},
        {"off, the user's own mine.bak", false, kUsersFile, false, &users},
        {"off, an earlier backup", false, kEarlierBackup, false, &earlierBackup},
        {"on, no backup", true, kNone, false, &old},
        {"on, the user's own mine.bak", true, kUsersFile, true, &users},
        {"on, an earlier backup", true, kEarlierBackup, false, &old},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteNativeFile(folder + "/mine.hvm", old);
        if (c.before != kNone)
            WriteNativeFile(folder + "/mine.bak", c.before == kUsersFile ? users : earlierBackup);
        std::set<std::string> expected = NativeNames(folder);
        if (c.backupAfter != nullptr)
            expected.insert("mine.bak");
        doc.m_BackUpMap = c.backUpMap;
        if (c.told)
            VorneTest::ExpectBox(u"ZYNEditor",
                                 u"The map was saved, but the map as it was before could not be kept in\n" +
                                     Win32ToDisplayPath(DataFolder().Path(u"mine.bak")),
                                 IDOK, MB_ICONEXCLAMATION);
        ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"mine.hvm").c_str()));
        EXPECT_GT(ReadNativeFile(folder + "/mine.hvm").size(), 65u * 65u * 4u);
        EXPECT_EQ(NativeNames(folder), expected);
        if (c.backupAfter != nullptr)
            EXPECT_EQ(ReadNativeFile(folder + "/mine.bak"), *c.backupAfter);
        std::filesystem::remove(folder + "/mine.hvm");
        std::filesystem::remove(folder + "/mine.bak");
    }
}

TEST_F(CMedDocFile, ALevelSavedUnderItsOwnBackupNameIsTheLevelAndKeepsNoBackup)
{
    // The recovery case: the .bak the editor wrote is opened and saved again, in any case of its extension, or a
    // level's name links to its own backup name.
    struct Case
    {
        const char* name;
        bool exists;
        bool backUpMap;
        const char* linkedTo; // the level's name is a link to this file
    };
    const Case cases[] = {
        {"mine.bak", true, false, nullptr},    {"mine.bak", true, true, nullptr},
        {"Other.BAK", true, false, nullptr},   {"first.bak", false, false, nullptr},
        {"link.hvm", true, false, "link.bak"},
    };
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    const std::string folder = DataFolder().Native();
    const Bytes old = {1, 2, 3, 4};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::set<std::string> before = NativeNames(folder);
        const std::string level = folder + "/" + c.name;
        if (c.linkedTo != nullptr)
        {
            WriteNativeFile(folder + "/" + c.linkedTo, old);
            std::filesystem::create_symlink(folder + "/" + c.linkedTo, level);
        }
        else if (c.exists)
            WriteNativeFile(level, old);
        doc.m_BackUpMap = c.backUpMap;
        doc.SetModifiedFlag(TRUE);
        ASSERT_TRUE(
            doc.OnSaveDocument(DataFolder().Path(std::u16string(c.name, c.name + std::strlen(c.name))).c_str()));
        const Bytes saved = ReadNativeFile(level);
        EXPECT_GT(saved.size(), 65u * 65u * 4u);
        EXPECT_NE(saved, old);
        std::set<std::string> expected = before;
        expected.insert(c.name);
        if (c.linkedTo != nullptr)
        {
            expected.insert(c.linkedTo);
            EXPECT_TRUE(std::filesystem::is_symlink(level));
        }
        EXPECT_EQ(NativeNames(folder), expected);
        for (const std::string& name : {std::string(c.name), std::string(c.linkedTo ? c.linkedTo : c.name)})
            std::filesystem::remove(folder + "/" + name);
    }
}

TEST_F(CMedDocFile, AnUnfinishedSaveOfAnEarlierRunIsReportedOnceWithTheCopyOfTheLevel)
{
    const VorneTest::ScopedEnvironment cache("XDG_CACHE_HOME", m_ConfigHome.Native() + "/cache");
    const std::string folder = DataFolder().Native();
    const Bytes old = {1, 2, 3, 4};
    WriteNativeFile(folder + "/linked.hvm", old);
    std::filesystem::create_hard_link(folder + "/linked.hvm", folder + "/other name.hvm");
    ASSERT_TRUE(VorneTest::LeaveUnfinishedSave(DataFolder().Path(u"linked.hvm"), std::string(20000, 'n')));

    VorneTest::ExpectBox(u"ZYNEditor",
                         u"A save of\n" + Win32ToDisplayPath(DataFolder().Path(u"linked.hvm")) +
                             u"\ndid not finish, and the map may be damaged.\nThe map as it was before that save is "
                             u"kept in\n" +
                             Win32ToDisplayPath(DataFolder().Path(u"linked.hvm.~")),
                         IDOK, MB_ICONEXCLAMATION);
    CMedDoc::ReportUnfinishedSaves();
    // Told once: the next start has nothing to report, and the copy stays for the user.
    CMedDoc::ReportUnfinishedSaves();
    size_t copies = 0;
    for (const std::string& name : NativeNames(folder))
        if (name.rfind("linked.hvm.~", 0) == 0)
        {
            ++copies;
            EXPECT_EQ(ReadNativeFile(folder + "/" + name), old);
        }
    EXPECT_EQ(copies, 1u);
}

TEST_F(CMedDocFile, NewSaveOpenSaveGivesTheSameBytesAndTheBackupFollowsBackUpMap)
{
    StartRasterizer();
    CMedDoc& doc = Doc();
    StartTerrains();
    ScriptedNewLevel dialog;
    AnswerTwoLayers(dialog);
    dialog.m_Settings.m_Height[V_TERRAIN_LAYER_TOP] = 40.0f;
    doc.SetNewLevelSource(&dialog);
    ASSERT_TRUE(doc.OnNewDocument()); // the start-up New builds nothing
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(dialog.m_Asked, 1);
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    ASSERT_EQ(doc.m_TerrainManager.GetNumEditorTerrains(), 2u);
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        const V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(layer);
        ASSERT_NE(pTerrain, nullptr);
        EXPECT_EQ(pTerrain->GetWorldWidth(), 64.0f);
        EXPECT_EQ(pTerrain->GetWorldDepth(), 96.0f);
        EXPECT_EQ(pTerrain->GetOrigin().z, dialog.m_Settings.m_Height[layer]);
        EXPECT_EQ(pTerrain->GetTerrainSetID(), dialog.m_Settings.m_TerrainSet[layer]);
        EXPECT_FALSE(pTerrain->GetTerrainSetName().IsEmpty());
        // Each new layer has its hyper-terrain layer, which the save writes and the open reads back.
        EXPECT_NE(doc.m_LevelSystem.m_TerrainObjects[layer].m_pHyperTerrainLayer, nullptr);
        // The sun stands over the far corner, high enough to light flat new ground.
        Editor_GlobalLight* pGlobalLight = doc.m_LightManager.GetGlobalLight(layer);
        ASSERT_NE(pGlobalLight, nullptr);
        EXPECT_EQ(pGlobalLight->m_Position.x, 64.0f);
        EXPECT_EQ(pGlobalLight->m_Position.y, 96.0f);
        EXPECT_LT(pGlobalLight->GetSunDirection().z, -0.5f);
    }
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 2u);
    doc.m_LevelSystem.m_MapName = u"Round trip";
    const auto boundaryNames = [&doc]
    {
        std::vector<std::u16string> names;
        for (auto* hNode = doc.m_CameraBoundaryManager.GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
            if (hNode->element->m_IsDefault &&
                doc.m_CameraBoundaryManager.GetActiveBoundary(hNode->element->m_TerrainLayer) == hNode->element)
                names.push_back(Text(hNode->element->m_Name));
        return names;
    };
    const std::vector<std::u16string> defaults = {u"Default 0", u"Default 1"};
    EXPECT_EQ(boundaryNames(), defaults);

    const std::string folder = DataFolder().Native();
    const Bytes previous = {7, 7, 7};
    WriteNativeFile(folder + "/new.hvm", previous);
    doc.m_BackUpMap = true;
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"new.hvm").c_str()));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadNativeFile(folder + "/new.bak"), previous);
    const Bytes saved = ReadNativeFile(folder + "/new.hvm");
    ASSERT_GT(saved.size(), 2u * 65u * 97u * 4u); // at least a height for every vertex of both layers

    const uint32_t savedCounter = doc.m_NextGUID;
    ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(u"new.hvm").c_str()));
    ASSERT_TRUE(doc.m_IsLevelLoaded);
    ASSERT_EQ(doc.m_TerrainManager.GetNumEditorTerrains(), 2u);
    EXPECT_EQ(boundaryNames(), defaults);
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 2u); // the new level's went with it
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        EXPECT_NE(doc.m_LevelSystem.m_TerrainObjects[layer].m_pHyperTerrainLayer, nullptr);
    // The two boundaries read back took new ids: the counter moved on by two, and that is all that differs.
    EXPECT_EQ(doc.m_NextGUID, savedCounter + 2);
    doc.m_BackUpMap = false;
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"again.hvm").c_str()));
    const Bytes again = ReadNativeFile(folder + "/again.hvm");
    ExpectEqualButTheCounter(saved, again, savedCounter, savedCounter + 2);

    // Over its own file with Back Up Map off: no backup is made, and the one an earlier save kept stays.
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"new.hvm").c_str()));
    EXPECT_EQ(ReadNativeFile(folder + "/new.hvm"), again);
    EXPECT_EQ(ReadNativeFile(folder + "/new.bak"), previous);
    EXPECT_FALSE(std::filesystem::exists(folder + "/again.bak"));
}

TEST_F(CMedDocFile, NewOpenAndSaveGiveTheLevelItsPathingCategoriesAndRegions)
{
    StartRasterizer();
    CMedDoc& doc = Doc();
    StartTerrains();
    ASSERT_EQ(doc.m_NumEditorPathingCategoryDatas, 2u);
    // The second row stands for one the database marks unused.
    doc.m_pEditorPathingCategoryData[1].m_IsValidEntry = false;
    ScriptedNewLevel dialog;
    AnswerTopLayerOnly(dialog, 1);
    doc.SetNewLevelSource(&dialog);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnNewDocument());
    Level& level = doc.m_LevelSystem;

    const EditorPathingCategoryData& row = doc.m_pEditorPathingCategoryData[0];
    const PathingData* pGround = level.GetPathingData(V_TERRAIN_LAYER_TOP, 0);
    ASSERT_NE(pGround, nullptr);
    EXPECT_TRUE(pGround->m_IsEnabled);
    EXPECT_EQ(Text(pGround->m_Name), Text(row.m_EnumName));
    EXPECT_EQ(pGround->m_CategoryID, row.m_RowID);
    EXPECT_EQ(pGround->m_MaxSlope, row.m_MaxSlope);
    EXPECT_EQ(pGround->m_MaxWaterDepth, row.m_MaxWaterDepth);
    EXPECT_TRUE(pGround->m_HasRegions);
    EXPECT_EQ(pGround->m_MaxRegionSize, static_cast<uint32_t>(row.m_MaxRegionSize));
    // One bit per tile of the ground just made, and a passability map built over it.
    ASSERT_NE(pGround->m_pUserImpassabilityMap, nullptr);
    EXPECT_EQ(pGround->m_pUserImpassabilityMap->GetNumBits(), 64u * 64u);
    EXPECT_NE(pGround->m_pPassMap, nullptr);
    const PathingData* pUnused = level.GetPathingData(V_TERRAIN_LAYER_TOP, 1);
    ASSERT_NE(pUnused, nullptr);
    EXPECT_FALSE(pUnused->m_IsEnabled);
    EXPECT_EQ(pUnused->m_pPassMap, nullptr);
    EXPECT_EQ(level.GetPathingData(V_TERRAIN_LAYER_BOTTOM, 0), nullptr);

    // Regions are built by the save and again after the open.
    EXPECT_EQ(pGround->m_pRegions ? pGround->m_pRegions->GetNumRegions() : 0u, 0u);
    doc.m_LevelSystem.m_MapName = u"Regions";
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"regions.hvm").c_str()));
    ASSERT_NE(pGround->m_pRegions, nullptr);
    const uint32_t regions = pGround->m_pRegions->GetNumRegions();
    EXPECT_GT(regions, 0u);
    ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(u"regions.hvm").c_str()));
    pGround = level.GetPathingData(V_TERRAIN_LAYER_TOP, 0);
    ASSERT_NE(pGround, nullptr);
    EXPECT_TRUE(pGround->m_IsEnabled);
    ASSERT_NE(pGround->m_pRegions, nullptr);
    EXPECT_EQ(pGround->m_pRegions->GetNumRegions(), regions);
    EXPECT_FALSE(level.GetPathingData(V_TERRAIN_LAYER_TOP, 1)->m_IsEnabled);
}

// A save builds the regions of a painted category while it exports and writes the sections before the path data: it
// writes what a save after a build of every region writes, and the tile painted back gives the first file again.
TEST_F(CMedDocFile, ASaveAfterPaintingWritesTheRegionsOfAFullBuildAndPaintedBackTheFirstBytes)
{
    StartRasterizer();
    CMedDoc& doc = Doc();
    StartTerrains();
    ScriptedNewLevel dialog;
    AnswerTwoLayers(dialog);
    doc.SetNewLevelSource(&dialog);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnNewDocument());
    Level& level = doc.m_LevelSystem;
    level.m_MapName = u"Painted";
    const std::string folder = DataFolder().Native();
    const auto save = [&](const std::string& name)
    {
        EXPECT_TRUE(doc.OnSaveDocument(DataFolder().Path(std::u16string(name.begin(), name.end())).c_str()));
        return ReadNativeFile(folder + "/" + name);
    };
    const Bytes first = save("first.hvm");
    V_BitArray* pPainted = level.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0);
    ASSERT_NE(pPainted, nullptr);
    const Regions* pRegions = level.GetPathingData(V_TERRAIN_LAYER_TOP, 0)->m_pRegions.get();
    ASSERT_NE(pRegions, nullptr);
    const uint32_t regions = pRegions->GetNumRegions();
    pPainted->SetBit(40 * 64 + 30, false);
    const Bytes painted = save("painted.hvm");
    EXPECT_NE(pRegions->GetNumRegions(), regions);
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        for (uint32_t category = 0; category < doc.m_NumEditorPathingCategoryDatas; ++category)
            if (PathingData* pData = level.GetPathingData(layer, category))
                pData->m_RegionInputs = {};
    ASSERT_TRUE(level.BuildRegionsOfMaps(0));
    EXPECT_EQ(save("built.hvm"), painted);
    pPainted->SetBit(40 * 64 + 30, true);
    EXPECT_EQ(save("back.hvm"), first);
}

TEST_F(CMedDocFile, NewWithATerrainSetThatDoesNotLoadBuildsNoLevel)
{
    StartRasterizer();
    CMedDoc& doc = Doc();
    StartTerrains();
    ScriptedNewLevel dialog;
    AnswerTopLayerOnly(dialog, 0);
    doc.SetNewLevelSource(&dialog);
    ASSERT_TRUE(doc.OnNewDocument());
    *doc.m_TerrainSetFileNames.GetFirst() = u"Missing.tst";
    VorneTest::ExpectAssertion(u"success");
    VorneTest::ExpectAssertion(u"pTopTerrain");
    EXPECT_FALSE(doc.OnNewDocument());
    EXPECT_FALSE(doc.m_IsLevelLoaded);
    EXPECT_FALSE(doc.m_LevelSystem.DoesTerrainExist());
    EXPECT_EQ(doc.m_TerrainManager.GetNumEditorTerrains(), 0u);
}

TEST_F(CMedDocFile, SaveWarnsAboutAnUnnamedMapAndATerrainSetThatDoesNotLoad)
{
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    doc.m_LevelSystem.m_MapName.Clear();
    doc.m_LevelSystem.m_GameTypes = 5;
    *doc.m_TerrainSetFileNames.GetFirst() = u"Missing.tst";
    VorneTest::ExpectBox(u"ZYNEditor",
                         u"The map is not named. \nPlease name the map in the level properties and try again.", IDOK,
                         MB_ICONEXCLAMATION);
    VorneTest::ExpectAssertion(u"success");
    VorneTest::ExpectBox(u"ZYNEditor", u"TerrainSet failed to load!", IDOK, MB_ICONSTOP);
    EXPECT_FALSE(doc.OnSaveDocument(DataFolder().Path(u"a.hvm").c_str()));
    EXPECT_EQ(doc.m_LevelSystem.m_GameTypes, 0u);
    EXPECT_FALSE(std::filesystem::exists(DataFolder().Native() + "/a.hvm"));
}

TEST_F(CMedDocFile, FileSaveOfALevelChangedOnDiskAsksToReloadAndSavesNothing)
{
    const Bytes old = {9, 9, 9};
    WriteNativeFile(DataFolder().Native() + "/b.hvm", old);
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    doc.m_FilePath = PathText(DataFolder().Path(u"b.hvm"));
    doc.m_HasNoFile = false;
    doc.m_FileDate = u"1/2/1999";
    doc.m_FileTime = u"10:00";
    VorneTest::ExpectBox(u"ZYNEditor", u"has been modified in the background", IDNO, MB_YESNO | MB_ICONSTOP);
    doc.OnFileSave();
    EXPECT_TRUE(doc.m_FileChangedWarned);
    EXPECT_EQ(ReadNativeFile(DataFolder().Native() + "/b.hvm"), old);
}

TEST_F(CMedDocFile, CloseEmptiesTheDocumentAndItsHistory)
{
    CMedDoc& doc = Doc();
    GiveTheLevelGround();
    doc.SetModifiedFlag(TRUE);
    doc.m_NextGUID = 40;
    doc.OnCloseDocument();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_IsLevelLoaded);
    EXPECT_EQ(doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP), nullptr);
    EXPECT_EQ(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP), nullptr);
    EXPECT_EQ(doc.m_NextGUID, 1u);
    EXPECT_EQ(doc.m_History.GetSize(), 1u);
}

TEST_F(CMedDocFile, NothingToAskAboutWithoutALevel)
{
    CMedDoc& doc = Doc();
    doc.SetModifiedFlag(TRUE);
    // No question box: a document without a level has nothing to save.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(CMedDocFile, SampleTerrainSetsLoadWithTheirTextures)
{
    CMedDoc& doc = Doc();
    StartRasterizer();
    ASSERT_TRUE(V_TextureManager::Init(8, 8, nullptr));
    ASSERT_EQ(doc.m_TerrainSetFileNames.GetSize(), doc.m_NumEditorTerrainSetDatas);
    for (const V_String* pFileName = doc.m_TerrainSetFileNames.GetFirst(); pFileName != nullptr;
         pFileName = doc.m_TerrainSetFileNames.GetNext())
    {
        TerrainSet set;
        EXPECT_TRUE(set.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive)) << VorneTest::ToUtf8(Text(*pFileName));
        HVTEXTURE hBase = V_INVALID_HANDLE;
        HVTEXTURE hAlpha = V_INVALID_HANDLE;
        EXPECT_TRUE(TerrainSet::LoadBaseTextures(pFileName->GetBuffer(), g_hTerrainSetsArchive, hBase, hAlpha));
        V_TextureManager::ReleaseTexture(hBase);
        V_TextureManager::ReleaseTexture(hAlpha);
    }
    V_TextureManager::Kill();
}
