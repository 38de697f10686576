/*
 * Runs MedDatabase::OpenArchives on a sample data folder, once with everything in place and then
 * with an archive removed, a table emptied or the table database not opened, and checks how far
 * the load chain gets. ChainDatabase overrides the hooks through which the chain reaches the
 * managers and the level, so m_Calls shows their order, while the table arrays show which loaders
 * ran. On the good path the archives open first, then the resource managers are sized from the
 * table totals, then the tables load. Teardown goes the other way: the managers are released
 * before the archives close.
 */
#include "MedTestDatabase.h"

#include "ScriptedMessageBoxes.h"
#include "editor/database/MedResourceSizing.h"
#include "game/GameConstants.h"
#include "V_Effects/data/V_EffectData.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_Ark.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace MedTest;

namespace
{
// Records when the load chain reaches the document's managers and level, with what was loaded by then.
class ChainDatabase : public MedDatabase
{
public:
    // One entry per hook call, in call order. A call that comes at the wrong time gets a suffix,
    // so comparing the whole list checks both the order and what was loaded at that moment.
    std::vector<std::string> m_Calls;

protected:
    // Called once per terrain layer while the pathing categories load. The models stand for all
    // later steps here: if their array exists already, the entry reads "level 0 late" and no
    // longer matches the expected list.
    void CreateLevelPathData(uint32_t layer) override
    {
        // The first step: nothing after it is loaded yet.
        m_Calls.push_back("level " + std::to_string(layer) + (m_pEditorModelData ? " late" : ""));
    }
    bool InitPlaceableObjects() override { return Reached("placeables"); }
    bool InitWalkableMeshes() override { return Reached("walkable meshes"); }
    bool LoadMarkerDatabase() override { return Reached("markers"); }
    bool InitializeSoundManager() override { return Reached("sounds"); }
    void FreePlaceableObjects() override { m_Calls.push_back("free placeables"); }

private:
    // Every step before the managers has run, none after them.
    bool Reached(const char* what)
    {
        // The two arrays bracket the managers' place in the chain: the sound environments must be
        // loaded before them and the UVAs after them. Moving either loader across the managers
        // changes the recorded text.
        const bool inOrder = m_pEditorEnvironmentAudioData && !m_pEditorUVAData;
        m_Calls.push_back(std::string(what) + (inOrder ? "" : " out of order"));
        return true;
    }
};

// A manager holds one slot per row ID of its table, reads from its archive, and the archive's entries are the
// table's row IDs: every row of the table loads (its IDs may leave gaps), and a second request shares the first load.
template <typename Manager> void ExpectSizedOn(const char16_t* table, uint32_t total, V_ArkHandle hArchive)
{
    EXPECT_EQ(Manager::GetNumResources(), total);
    EXPECT_EQ(Manager::GetMaxResourceIDs(), total);
    EXPECT_EQ(Manager::GetArchive(), V_File::GetArchive(hArchive));
    const uint32_t tableIndex = V_ToolResource::GetTableIndex(V_String(table));
    // Positions run without gaps, row IDs may not, so each position is turned into its row ID
    // before the manager is asked for it.
    for (uint32_t position = 0; position < V_ToolResource::GetNumRows(tableIndex); ++position)
    {
        uint32_t row = 0;
        ASSERT_TRUE(V_ToolResource::GetRowEnumValue(tableIndex, position, row));
        const auto hFirst = Manager::Acquire(row);
        EXPECT_NE(hFirst, nullptr) << "row " << row;
        EXPECT_EQ(Manager::Acquire(row), hFirst);
        // Two acquires shared one resource, so two releases are needed. With one of them left out
        // the resource would still count as used in the check after the loop.
        Manager::Release(hFirst);
        Manager::Release(hFirst);
    }
    EXPECT_EQ(Manager::GetNumUsed(), 0u);
}

// The total the managers and table arrays are compared with. It is read from the table database,
// independently of the totals MedDatabase keeps.
uint32_t TableTotal(const char16_t* table)
{
    uint32_t total = 0;
    V_ToolResource::GetEnumCount(V_ToolResource::GetTableIndex(V_String(table)), total);
    return total;
}
} // namespace

// Walks the whole life of the database: open, load, look up, release, close. The table database
// has to be open before the terrain file names and the archives are asked for, because both read
// their rows and totals from it.
TEST(MedDatabase, SampleDataLoadsEveryTableInOrderAndSizesTheManagers)
{
    SampleDataFolder data;
    ASSERT_TRUE(data.IsWritten());
    ASSERT_TRUE(data.OpenDatabase());
    ChainDatabase db;
    db.LoadTerrainSetFileNames();
    ASSERT_TRUE(db.OpenArchives());

    const std::vector<std::string> calls = {"level 0", "level 1", "placeables", "walkable meshes", "markers",
                                            "sounds"};
    EXPECT_EQ(db.m_Calls, calls);

    // Totals are compared with the tables rather than with fixed numbers, so the sample data may
    // grow without a change here. The two checks against 0 keep an unread table from passing as 0
    // == 0.
    const MedResourceTotals& totals = db.m_ResourceTotals;
    EXPECT_EQ(totals.m_Materials, TableTotal(u"Materials"));
    EXPECT_EQ(totals.m_Textures, TableTotal(u"Textures"));
    EXPECT_EQ(totals.m_Effects, TableTotal(u"Effects"));
    EXPECT_EQ(totals.m_UVAs, TableTotal(u"UVAs"));
    EXPECT_EQ(totals.m_TextureAnimations, TableTotal(u"TextureAnimations"));
    EXPECT_EQ(totals.m_SoundEvents, TableTotal(u"SoundEvents"));
    EXPECT_EQ(totals.m_ShaderEffects, TableTotal(u"ShaderEffects"));
    EXPECT_GT(totals.m_Materials, 0u);
    EXPECT_GT(totals.m_SoundEvents, 0u);
    // The managers hold one slot per row ID of their table and read from their archive.
    EXPECT_EQ(V_MaterialResourceManager::GetNumResources(), totals.m_Materials);
    // Materials and textures are checked for slots and archive only; the helper used for the other
    // three managers also acquires every row.
    EXPECT_EQ(V_MaterialResourceManager::GetMaxResourceIDs(), totals.m_Materials);
    EXPECT_EQ(V_MaterialResourceManager::GetArchive(), V_File::GetArchive(g_hMaterialsArchive));
    EXPECT_EQ(V_TextureManager::GetNumResources(), totals.m_Textures);
    EXPECT_EQ(V_TextureManager::GetMaxResourceIDs(), totals.m_Textures);
    // The texture manager is compared by archive handle, the others by the archive that V_File
    // finds for their handle.
    EXPECT_EQ(V_TextureManager::GetTextureArchive(), g_hTexturesArchive);
    ExpectSizedOn<V_EffectDataManager>(u"Effects", totals.m_Effects, g_hEffectsArchive);
    ExpectSizedOn<V_UVAnimationDataManager>(u"UVAs", totals.m_UVAs, g_hUVAsArchive);
    ExpectSizedOn<V_TextureAnimationDataManager>(u"TextureAnimations", totals.m_TextureAnimations,
                                                 g_hTextureAnimationsArchive);

    // Every table array holds its table's total, and the rows the editor looks up by name are there.
    EXPECT_EQ(db.m_NumEditorTextureDatas, totals.m_Textures);
    EXPECT_EQ(db.m_NumEditorMaterialDatas, totals.m_Materials);
    EXPECT_EQ(db.m_NumEditorUVADatas, totals.m_UVAs);
    EXPECT_EQ(db.m_NumEditorTextureAnimDatas, totals.m_TextureAnimations);
    // Indices are signed here: a name that is not found gives V_INVALID_RESOURCE_ID, which would
    // fail the comparison with 0.
    EXPECT_GE(db.FindMaterialIndex(V_String(u"MATERIAL_TERRAIN_DEFAULT")), 0);
    EXPECT_GE(db.FindTextureIndex(V_String(u"texture_star_cubemap")), 0);
    EXPECT_GE(db.FindTextureIndex(V_String(u"TEXTURE_SKYBOX_TILED02")), 0);
    EXPECT_GE(db.FindTextureAnimationIndex(V_String(u"TEXTURE_ANIMATION_STILL_WATER_01")), 0);
    // Pairs each remaining table with the count its loader stored, so a new loader needs just one
    // more row here.
    const struct
    {
        const char16_t* table;
        uint32_t count;
    } loaded[] = {
        {u"PathingCategories", db.m_NumEditorPathingCategoryDatas},
        {u"Models", db.m_NumEditorModelDatas},
        {u"ModelEvents", db.m_NumEditorModelEventDatas},
        {u"ModelClasses", db.m_NumEditorModelClassDatas},
        {u"Clans", db.m_NumEditorClanDatas},
        {u"TeamColors", db.m_NumEditorTeamColorDatas},
        {u"RenderStates", db.m_NumEditorRenderStateDatas},
        {u"JointFlags", db.m_NumEditorJointFlagDatas},
        {u"Decals", db.m_NumEditorDecalDatas},
        {u"GameResources", db.m_NumEditorResourceDatas},
        {u"MultiplayerGameModes", db.m_NumEditorMultiplayerGameModeDatas},
        {u"SkyBoxes", db.m_NumEditorSkyBoxDatas},
        {u"SkyDomes", db.m_NumEditorSkyDomeDatas},
        {u"TerrainSets", db.m_NumEditorTerrainSetDatas},
        {u"HyperTerrainTypes", db.m_NumEditorHyperTerrainTypeDatas},
        {u"HyperTerrainLODLevels", db.m_NumEditorHyperTerrainLODLevelDatas},
        {u"EnvironmentMaps", db.m_NumEditorEnvironmentMapDatas},
        {u"SoundEnvironments", db.m_NumEditorEnvironmentAudioDatas},
        {u"GrassUVAs", db.m_NumEditorGrassUVADatas},
        {u"GameCameraSettings", db.m_NumEditorGameCameraDatas},
        {u"UnitObjectDrops", db.m_NumEditorUnitObjectDropDatas},
        {u"UnitOverrideParameters", db.m_NumEditorUnitOverrideParameterDatas},
        {u"ResourceLevels", db.m_NumEditorResourceLevelDatas},
    };
    for (const auto& table : loaded)
    {
        // Needed beside the equality below, which would also hold for a table that is empty on
        // both sides.
        EXPECT_GT(table.count, 0u) << VorneTest::ToUtf8(table.table);
        EXPECT_EQ(table.count, TableTotal(table.table)) << VorneTest::ToUtf8(table.table);
    }
    // The file name list has one entry per row, while the record count also covers gaps in the row
    // IDs. The two agree only as long as the sample's terrain sets are numbered without gaps.
    EXPECT_EQ(db.m_TerrainSetFileNames.GetSize(), db.m_NumEditorTerrainSetDatas);
    // Placed units take their player's colour from the team colours just loaded.
    const EditorTeamColorData& first = db.m_pEditorTeamColorData[0];
    EXPECT_EQ(GetTeamColor(0).GetPacked(), V_Color::MakeColor(first.m_Red, first.m_Green, first.m_Blue));
    // A layer without a usable preset gives V_MAX_ULONG, so staying below the camera count shows
    // that the index can be used on the camera array.
    const uint32_t aboveGround = db.GetGameCameraSettingForLayer(0);
    EXPECT_LT(aboveGround, db.m_NumEditorGameCameraDatas);
    EXPECT_LT(db.GetGameCameraSettingForLayer(1), db.m_NumEditorGameCameraDatas);

    // Releasing the managers empties four of them at once. The UVA manager keeps its slots until
    // CloseArchives, which is why it is checked on both sides of that call.
    MedResourceSizing::ReleaseManagers();
    EXPECT_EQ(V_MaterialResourceManager::GetNumResources(), 0u);
    EXPECT_EQ(V_TextureManager::GetNumResources(), 0u);
    EXPECT_EQ(V_EffectDataManager::GetNumResources(), 0u);
    EXPECT_EQ(V_TextureAnimationDataManager::GetNumResources(), 0u);
    EXPECT_EQ(V_UVAnimationDataManager::GetNumResources(), totals.m_UVAs); // until the archives close
    db.CloseArchives();
    EXPECT_EQ(V_UVAnimationDataManager::GetNumResources(), 0u);
    EXPECT_EQ(V_UVAnimationDataManager::GetArchive(), nullptr);
    EXPECT_EQ(db.m_Calls.back(), "free placeables");
    // Closing must also reset the global handles, since a handle left behind would look like an
    // open archive to the next user.
    for (V_ArkHandle handle : {g_hMaterialsArchive, g_hTexturesArchive, g_hShaderEffectsArchive})
        EXPECT_EQ(handle, nullptr);
    V_ArkHandle open = nullptr;
    EXPECT_EQ(V_File::GetFirstArchive(open), nullptr); // no archive is held any more
}

TEST(MedDatabase, MissingArchiveFailsAfterEveryOpenWasTried)
{
    SampleDataFolder data;
    ASSERT_TRUE(data.IsWritten());
    ASSERT_TRUE(data.OpenDatabase());
    // Removed before OpenArchives runs. This archive lies between two others in the opening order,
    // so the checks can look at one handle on each side of it.
    std::filesystem::remove(data.Folder().Native() + "/Archives/Skeletons.Ark");
    ChainDatabase db;
    EXPECT_FALSE(db.OpenArchives());

    // The archives before and after the missing one were opened; no manager was sized and no loader ran.
    EXPECT_NE(g_hMaterialsArchive, nullptr);
    EXPECT_EQ(g_hSkeletonsArchive, nullptr);
    EXPECT_NE(g_hShaderEffectsArchive, nullptr);
    // All archives must be open before anything is sized, so a single failure leaves the totals at
    // 0 and the first loader's array null.
    EXPECT_EQ(db.m_ResourceTotals.m_Materials, 0u);
    EXPECT_TRUE(db.m_Calls.empty());
    EXPECT_EQ(db.m_pEditorPathingCategoryData, nullptr);
    // A failed OpenArchives keeps the archives it did open, so they still have to be closed.
    db.CloseArchives();
}

TEST(MedDatabase, EmptyCameraSettingsStopTheChainAtTheirStep)
{
    SampleDataFolder data;
    ASSERT_TRUE(data.IsWritten());
    // The columns are right and only the rows are missing, so it is the empty table that stops the
    // chain and not a missing column. The file replaces the sample's own table and must be written
    // before the database opens.
    TableFileWriter empty = MakeTable(
        {{u"DefaultTilt", kReal}, {u"DefaultDistance", kReal}, {u"DefaultFieldOfView", kReal}}, {});
    ASSERT_TRUE(empty.WriteToFile(PathOf(data.Folder().Path(u"Database\\GameCameraSettings.vqr"))));
    ASSERT_TRUE(data.OpenDatabase());
    ChainDatabase db;
    EXPECT_FALSE(db.OpenArchives());
    EXPECT_NE(db.m_pEditorTextureData, nullptr);        // the step before
    EXPECT_EQ(db.m_pEditorGameCameraData, nullptr);
    EXPECT_EQ(db.m_pEditorUnitObjectDropData, nullptr); // the steps after did not run
    EXPECT_EQ(db.m_pEditorResourceLevelData, nullptr);
    db.CloseArchives();
}

// The archives are on disk but OpenDatabase is not called, so the failure comes from the tables
// alone. The expected reports are scripted before OpenArchives, which raises them while it runs.
TEST(MedDatabase, WithoutADatabaseTheChainStopsAtItsFirstLoader)
{
    SampleDataFolder data;
    ASSERT_TRUE(data.IsWritten());
    // Looking up the seven sized tables gives two reports apiece: the database is not initialised,
    // and the index that came back is not valid.
    for (const char16_t* table : {u"materialsTableIndex", u"textureTableIndex", u"effectsTableIndex",
                                  u"uvaTableIndex", u"textureAnimTableIndex", u"soundEventTableIndex",
                                  u"shaderEffectsTableIndex"})
    {
        VorneTest::ExpectAssertion(u"V_ToolResource::IsInitialized()");
        VorneTest::ExpectAssertion(table);
    }
    // Six totals are then reported as 0. Shader effects have a table lookup above but no report
    // for their total.
    for (const char16_t* total : {u"totalNumberOfMaterials > 0", u"totalNumberOfTextures > 0",
                                  u"totalNumberOfEffects > 0", u"totalNumberOfUVAs > 0",
                                  u"totalNumberOfTextureAnimations > 0", u"totalNumberOfSoundEvents > 0"})
        VorneTest::ExpectAssertion(total);
    VorneTest::ExpectAssertion(u"tableIndex != V_MAX_ULONG");
    ChainDatabase db;
    EXPECT_FALSE(db.OpenArchives());
    // The pathing categories are the first table to load and the first to call the level hook, so
    // an empty list and a null array show that the chain got no further.
    EXPECT_TRUE(db.m_Calls.empty());
    EXPECT_EQ(db.m_pEditorPathingCategoryData, nullptr);
    db.CloseArchives();
}
