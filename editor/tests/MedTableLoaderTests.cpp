/*
 * Writes small tables to a temporary folder, opens them as the table database and checks what the
 * MedDatabase loaders make of them. Most loaders are covered by the list in Cases(), which pairs a
 * table's contents with the loader to call, the reports to expect and a check of the records;
 * TableCases runs every entry twice. The other tests cover text conversion, the camera preset of a
 * layer, the terrain file name list and the largest row ID. A record array is indexed by row ID,
 * so its length is the highest ID plus one. V_ToolResource is shared state, so a database opened
 * here is shut down before the next one opens.
 */
#include "MedTestDatabase.h"

#include "editor/database/MedTableLoader.h"

#include "ScriptedMessageBoxes.h"
#include "StringText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MedTest;

namespace
{
// A document whose level records which layers received the pathing categories.
class RecordingDatabase : public MedDatabase
{
public:
    // Cleared between the two loads of a case, so the check sees the calls of one load only.
    std::vector<std::pair<uint32_t, uint32_t>> m_PathDataCalls; // layer, category count

protected:
    void CreateLevelPathData(uint32_t layer) override
    {
        // The count is read at the moment of the call. It is right only if the loader has set it
        // before it hands the categories to the level.
        m_PathDataCalls.emplace_back(layer, m_NumEditorPathingCategoryDatas);
    }
};

// One table, the loader that reads it and the expected outcome. The two functions are kept apart
// so that the same check can run after the first and after the second load.
struct LoaderCase
{
    const char* what;
    std::u16string table;
    TableFileWriter contents;
    std::function<bool(RecordingDatabase&)> load;
    std::function<void(const RecordingDatabase&)> check;
    // The conditions of the assertions that one load reports; when left empty, none is scripted.
    std::vector<std::u16string> assertions = {};
    // What the loader returns. It stays true for an empty render state table and for a missing
    // clan table; among these cases only the empty camera table turns it to false.
    bool result = true;
};

// Builds the 20 cells of a model event row: ten resource IDs, padded with -1 for none, then the
// weights 1 to 10. For {3, 7, -1} the IDs are 3, 7 and eight times -1. IDs past the tenth are
// dropped.
std::vector<TableCell> ModelEventRow(std::vector<int32_t> ids)
{
    std::vector<TableCell> values;
    for (uint32_t i = 0; i < 10; ++i)
        values.push_back(I(i < ids.size() ? ids[i] : -1));
    for (uint32_t i = 0; i < 10; ++i)
        values.push_back(I(static_cast<int32_t>(i + 1)));
    return values;
}

// The columns in the order in which ModelEventRow fills its cells, all IDs before all weights.
// Changing one without the other would put weights into ID columns.
std::vector<TableColumn> ModelEventColumns()
{
    std::vector<TableColumn> columns;
    for (int i = 1; i <= 10; ++i)
        columns.push_back({u"AssociatedModelResource" + std::u16string(V_String(u"%d", i).GetBuffer()), kInt});
    // Gives names such as AssociatedModelResource1Weight: the number stands before the suffix.
    for (int i = 1; i <= 10; ++i)
        columns.push_back({u"AssociatedModelResource" + std::u16string(V_String(u"%d", i).GetBuffer()) + u"Weight",
                           kInt});
    return columns;
}

std::vector<LoaderCase> Cases()
{
    return {
        {"id gaps: rows 0 and 3 give four records, 1 and 2 invalid with empty texts",
         u"Textures",
         MakeTable({{u"Filename", kText}},
                   {{0, u"TEXTURE_A", {T(u"a.dds")}}, {3, u"TEXTURE_D", {T(u"")}}}),
         [](RecordingDatabase& db) { return db.LoadTextures(); },
         [](const RecordingDatabase& db)
         {
             // The highest row ID is 3, so there are 3 + 1 = 4 records for two rows. An ASSERT in
             // a check leaves only this lambda; the case loop carries on.
             ASSERT_EQ(db.m_NumEditorTextureDatas, 4u);
             EXPECT_TRUE(db.m_pEditorTextureData[0].m_FileName.IsEqual(V_String(u"a.dds")));
             for (uint32_t i : {1u, 2u})
             {
                 EXPECT_FALSE(db.m_pEditorTextureData[i].m_IsValidEntry);
                 EXPECT_TRUE(db.m_pEditorTextureData[i].m_EnumName.IsEmpty());
                 EXPECT_TRUE(db.m_pEditorTextureData[i].m_FileName.IsEmpty());
             }
             // A record is valid because its row exists, not because it has text: row 3 is valid
             // with an empty file name.
             EXPECT_TRUE(db.m_pEditorTextureData[3].m_IsValidEntry);
             EXPECT_TRUE(db.m_pEditorTextureData[3].m_FileName.IsEmpty());
             // Names are found without regard to case: the row is called TEXTURE_D.
             EXPECT_EQ(db.FindTextureIndex(V_String(u"texture_d")), 3);
             EXPECT_EQ(db.FindTextureIndex(V_String(u"")), 1); // the first record without a row
             EXPECT_EQ(db.FindTextureIndex(V_String(u"TEXTURE_Z")), V_INVALID_RESOURCE_ID);
         }},
        {"-1 reads as V_MAX_ULONG unsigned and -1 signed; empty texts read 0",
         u"TeamColors",
         MakeTable({{u"Red", kInt}, {u"Green", kText}, {u"Blue", kInt}},
                   {{0, u"TEAM_COLOR_A", {I(255), T(u""), I(-1)}}}),
         [](RecordingDatabase& db) { return db.LoadTeamColors(); },
         [](const RecordingDatabase& db)
         {
             ASSERT_EQ(db.m_NumEditorTeamColorDatas, 1u);
             EXPECT_EQ(db.m_pEditorTeamColorData[0].m_Red, 255);
             // The empty text gives 0, while the -1 beside it stays -1, because colours go through
             // the signed conversion.
             EXPECT_EQ(db.m_pEditorTeamColorData[0].m_Green, 0);
             EXPECT_EQ(db.m_pEditorTeamColorData[0].m_Blue, -1);
         }},
        {"unsigned references: -1 is none, empty is 0",
         u"SkyBoxes",
         MakeTable({{u"Name", kText},
                    {u"FrontTexture", kInt},
                    {u"RightTexture", kInt},
                    {u"BackTexture", kInt},
                    {u"LeftTexture", kInt},
                    {u"TopTexture", kInt},
                    {u"BottomTexture", kText}},
                   {{0, u"SKY_A", {T(u"A"), I(1), I(2), I(3), I(4), I(-1), T(u"")}},
                    {2, u"SKY_C", {T(u"C"), I(5), I(5), I(5), I(5), I(5), T(u"5")}}}),
         [](RecordingDatabase& db) { return db.LoadSkyBoxes(); },
         [](const RecordingDatabase& db)
         {
             ASSERT_EQ(db.m_NumEditorSkyBoxDatas, 3u);
             // An unsigned reference keeps "none" as V_MAX_ULONG. An empty cell is not the same:
             // it reads as 0, which is the ID of the first row.
             EXPECT_EQ(db.m_pEditorSkyBoxData[0].m_TopTexture, V_MAX_ULONG);
             EXPECT_EQ(db.m_pEditorSkyBoxData[0].m_BottomTexture, 0u);
             EXPECT_EQ(db.m_pEditorSkyBoxData[0].m_LeftTexture, 4u);
             EXPECT_FALSE(db.m_pEditorSkyBoxData[1].m_IsValidEntry);
             // A number stored as text loads like an integer cell, so the column's type does not
             // matter to the record.
             EXPECT_EQ(db.m_pEditorSkyBoxData[2].m_BottomTexture, 5u);
         }},
        {"signed flags: 0, empty and no digits are false; 1, -1 and 7 are true",
         u"PathingCategories",
         MakeTable({{u"Name", kText},
                    {u"MaxSlope", kText},
                    {u"MaxWaterDepth", kReal},
                    {u"HasRegions", kText},
                    {u"MaxRegionSize", kInt}},
                   {{0, u"PC_0", {T(u"Zero"), T(u"45.5"), R(1.5f), T(u"0"), I(64)}},
                    {1, u"PC_1", {T(u"Empty"), T(u""), R(0.0f), T(u""), I(-1)}},
                    {3, u"PC_3", {T(u"Text"), T(u"12"), R(2.0f), T(u"yes"), I(0)}},
                    {4, u"PC_4", {T(u"One"), T(u"1"), R(0.0f), T(u"1"), I(0)}},
                    {5, u"PC_5", {T(u"Minus"), T(u"1"), R(0.0f), T(u"-1"), I(0)}},
                    {6, u"PC_6", {T(u"Seven"), T(u"1"), R(0.0f), T(u"7"), I(0)}}}),
         [](RecordingDatabase& db) { return db.LoadPathingCategories(); },
         [](const RecordingDatabase& db)
         {
             // Rows 0, 1 and 3 to 6 give seven records. Row 2 is the gap and must stay invalid.
             ASSERT_EQ(db.m_NumEditorPathingCategoryDatas, 7u);
             const EditorPathingCategoryData* c = db.m_pEditorPathingCategoryData;
             EXPECT_FALSE(c[0].m_HasRegions);
             EXPECT_FALSE(c[1].m_HasRegions);
             // The cell holds "yes". A flag is true when its text converts to a number other than
             // 0, and text without digits converts to 0.
             EXPECT_FALSE(c[3].m_HasRegions);
             EXPECT_TRUE(c[4].m_HasRegions);
             EXPECT_TRUE(c[5].m_HasRegions);
             EXPECT_TRUE(c[6].m_HasRegions);
             EXPECT_FLOAT_EQ(c[0].m_MaxSlope, 45.5f);
             EXPECT_EQ(c[1].m_MaxSlope, 0.0f);
             EXPECT_EQ(c[1].m_MaxRegionSize, -1);
             // The record carries its own row ID, which equals its index in the array even behind
             // a gap.
             EXPECT_EQ(c[3].m_RowID, 3u);
             EXPECT_TRUE(c[3].m_Name.IsEqual(V_String(u"Text")));
             EXPECT_FALSE(c[2].m_IsValidEntry);
             EXPECT_TRUE(c[2].m_EnumName.IsEmpty());
             // Both terrain layers received the whole array, top layer first.
             const std::vector<std::pair<uint32_t, uint32_t>> calls = {{0, 7}, {1, 7}};
             EXPECT_EQ(db.m_PathDataCalls, calls);
             // Loading leaves no pathing category chosen; V_MAX_ULONG stands for none.
             EXPECT_EQ(db.m_CurrentPathingCategory, V_MAX_ULONG);
         }},
        {"unsigned flags: 2 is true, 0 is false; an empty float is 0.0",
         u"Decals",
         MakeTable({{u"Name", kText}, {u"IsMature", kInt}, {u"Alpha", kText}, {u"Material", kInt}},
                   {{0, u"DECAL_A", {T(u"A"), I(2), T(u""), I(-1)}}, {4, u"DECAL_E", {T(u"E"), I(0), T(u"0.25"), I(3)}}}),
         [](RecordingDatabase& db) { return db.LoadDecals(); },
         [](const RecordingDatabase& db)
         {
             // Rows 0 and 4 give five records, with 1 to 3 as gaps.
             ASSERT_EQ(db.m_NumEditorDecalDatas, 5u);
             EXPECT_TRUE(db.m_pEditorDecalData[0].m_IsMature);
             EXPECT_EQ(db.m_pEditorDecalData[0].m_Alpha, 0.0f);
             // The -1 in the material column means that the decal has no material.
             EXPECT_EQ(db.m_pEditorDecalData[0].m_MaterialResourceID, V_MAX_ULONG);
             EXPECT_FALSE(db.m_pEditorDecalData[4].m_IsMature);
             EXPECT_FLOAT_EQ(db.m_pEditorDecalData[4].m_Alpha, 0.25f);
             for (uint32_t i = 1; i < 4; ++i)
                 EXPECT_FALSE(db.m_pEditorDecalData[i].m_IsValidEntry);
         },
         // The columns the table lacks are reported and read as empty texts.
         {u"isEditorPlaceableColumnIndex != V_MAX_ULONG", u"layerColumnIndex != V_MAX_ULONG",
          u"firstStageTextureColumnIndex != V_MAX_ULONG", u"alphaVariationColumnIndex != V_MAX_ULONG",
          u"priorityColumnIndex != V_MAX_ULONG", u"isRotatedRandomlyColumnIndex != V_MAX_ULONG",
          u"blendsWithTerrainColumnIndex != V_MAX_ULONG", u"blendsWithCloudsColumnIndex != V_MAX_ULONG",
          u"canPlacementBeOnWaterColumnIndex != V_MAX_ULONG", u"isDrawnOnWaterSurfaceColumnIndex != V_MAX_ULONG",
          u"startWidthColumnIndex != V_MAX_ULONG", u"startHeightColumnIndex != V_MAX_ULONG",
          u"endWidthColumnIndex != V_MAX_ULONG", u"endHeightColumnIndex != V_MAX_ULONG"}},
        {"render states: flags by the signed conversion; an empty table gives no array",
         u"RenderStates",
         MakeTable({{u"Name", kText},
                    {u"EnableAlphaBlend", kInt},
                    {u"EnableAlphaTest", kInt},
                    {u"AlphaTestCompareValue", kReal},
                    {u"EnableZWrites", kInt},
                    {u"EnableStencilBuffer", kInt},
                    {u"EnableEnvironmentMap", kInt}},
                   {}),
         [](RecordingDatabase& db) { return db.LoadRenderStates(); },
         [](const RecordingDatabase& db)
         {
             // No rows means a null array and a count of 0, yet the load succeeds. Code that uses
             // the array has to go by the count.
             EXPECT_EQ(db.m_pEditorRenderStateData, nullptr);
             EXPECT_EQ(db.m_NumEditorRenderStateDatas, 0u);
         }},
        {"model events count every ID that is not -1, wherever it stands",
         u"ModelEvents",
         MakeTable(ModelEventColumns(),
                   {{0, u"ME_0", ModelEventRow({3, 7, -1})},
                    {1, u"ME_1", ModelEventRow({-1, 5})},
                    {2, u"ME_2", ModelEventRow({})}}),
         [](RecordingDatabase& db) { return db.LoadModelEvents(); },
         [](const RecordingDatabase& db)
         {
             ASSERT_EQ(db.m_NumEditorModelEventDatas, 3u);
             // The count says how many IDs are set, not where they stand. The second row has -1 in
             // its first column and 5 in its second and still counts one, so the loader must not
             // stop at the first -1.
             EXPECT_EQ(db.m_pEditorModelEventData[0].m_NumModelResources, 2u);
             EXPECT_EQ(db.m_pEditorModelEventData[1].m_NumModelResources, 1u);
             EXPECT_EQ(db.m_pEditorModelEventData[2].m_NumModelResources, 0u);
             EXPECT_EQ(db.m_pEditorModelEventData[0].m_ModelResourceIDs[1], 7);
             // The tenth weight is loaded although the tenth ID is -1: weights are kept whether or
             // not their ID is set.
             EXPECT_EQ(db.m_pEditorModelEventData[0].m_ModelResourceWeights[9], 10);
         }},
        {"joint flags: -1 group is none, the flag text is kept, rows past bit 63 are not stored",
         u"JointFlags",
         MakeTable({{u"Name", kText}, {u"Flag", kText}, {u"ConnectorGroup", kInt}},
                   {{0, u"JF_0", {T(u"Wall"), T(u" 0x10 "), I(-1)}},
                    {63, u"JF_63", {T(u"Last"), T(u"x"), I(2)}},
                    {64, u"JF_64", {T(u"Past"), T(u"y"), I(3)}}}),
         [](RecordingDatabase& db) { return db.LoadJointFlags(); },
         [](const RecordingDatabase& db)
         {
             // The array still covers ID 64, but flags are stored for IDs 0 to 63 only. Record 64
             // therefore exists and stays invalid, with empty texts.
             ASSERT_EQ(db.m_NumEditorJointFlagDatas, 65u);
             EXPECT_EQ(db.m_pEditorJointFlagData[0].m_ConnectorGroup, V_MAX_ULONG);
             // The text is kept with its spaces and is not turned into a number at load time.
             EXPECT_TRUE(db.m_pEditorJointFlagData[0].m_Flag.IsEqual(V_String(u" 0x10 ")));
             EXPECT_TRUE(db.m_pEditorJointFlagData[63].m_IsValidEntry);
             EXPECT_FALSE(db.m_pEditorJointFlagData[64].m_IsValidEntry);
             EXPECT_TRUE(db.m_pEditorJointFlagData[64].m_Name.IsEmpty());
         }},
        {"camera presets: the field of view turns into radians; an empty text is 0",
         u"GameCameraSettings",
         MakeTable({{u"DefaultTilt", kReal}, {u"DefaultDistance", kReal}, {u"DefaultFieldOfView", kText}},
                   {{0, u"CAM_0", {R(55.0f), R(40.0f), T(u"90")}}, {1, u"CAM_1", {R(1.0f), R(2.0f), T(u"")}}}),
         [](RecordingDatabase& db) { return db.LoadGameCameraSettings(); },
         [](const RecordingDatabase& db)
         {
             ASSERT_EQ(db.m_NumEditorGameCameraDatas, 2u);
             // 90 degrees times pi / 180 is 1.5708 radians. The comparison is exact, so a change
             // in the order or precision of the calculation may fail here. Tilt and distance are
             // stored as they stand in the table.
             EXPECT_EQ(db.m_pEditorGameCameraData[0].m_DefaultFieldOfView, 1.5707963705f);
             EXPECT_EQ(db.m_pEditorGameCameraData[0].m_DefaultTilt, 55.0f);
             EXPECT_EQ(db.m_pEditorGameCameraData[0].m_DefaultDistance, 40.0f);
             EXPECT_EQ(db.m_pEditorGameCameraData[1].m_DefaultFieldOfView, 0.0f);
         }},
        {"an empty camera preset table fails its loader",
         u"GameCameraSettings",
         MakeTable({{u"DefaultTilt", kReal}, {u"DefaultDistance", kReal}, {u"DefaultFieldOfView", kReal}}, {}),
         [](RecordingDatabase& db) { return db.LoadGameCameraSettings(); },
         [](const RecordingDatabase& db) { EXPECT_EQ(db.m_pEditorGameCameraData, nullptr); },
         {},
         false},
        {"a missing table is reported and left empty",
         u"SomethingElse",
         MakeTable({{u"Name", kText}}, {{0, u"X", {T(u"x")}}}),
         [](RecordingDatabase& db) { return db.LoadClans(); },
         [](const RecordingDatabase& db) { EXPECT_EQ(db.m_pEditorClanData, nullptr); },
         {u"clansTableIndex != V_MAX_ULONG"}},
    };
}
} // namespace

// Every case gets a folder and a database with its single table, so a loader cannot pick up rows
// from another case.
TEST(MedTableLoader, TableCases)
{
    for (LoaderCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, {{c.table, c.contents}}));
        // Scripted ahead of the load, since the reports are raised while the loader runs.
        for (const std::u16string& assertion : c.assertions)
            VorneTest::ExpectAssertion(assertion);
        RecordingDatabase db;
        EXPECT_EQ(c.load(db), c.result);
        c.check(db);
        // A second load frees the first array and builds the same one again.
        db.m_PathDataCalls.clear();
        // The second load raises the same reports again, so they have to be scripted once more.
        for (const std::u16string& assertion : c.assertions)
            VorneTest::ExpectAssertion(assertion);
        EXPECT_EQ(c.load(db), c.result);
        // The same check has to pass unchanged: a load that added to the old records instead of
        // replacing them would give other counts.
        c.check(db);
        V_ToolResource::Shutdown();
    }
}

TEST(MedTableLoader, UninitialisedDatabaseFailsTheLoaderAndLeavesNoArray)
{
    // Called first so that the test does not depend on whether an earlier one left a database
    // open.
    V_ToolResource::Shutdown();
    MedDatabase db;
    EXPECT_FALSE(db.LoadTextures());
    EXPECT_FALSE(db.LoadGameCameraSettings());
    EXPECT_EQ(db.m_pEditorTextureData, nullptr);
    EXPECT_EQ(db.m_NumEditorTextureDatas, 0u);
    // With no array there is no record whose empty name could match, unlike a table with gaps,
    // where the empty name finds the first gap.
    EXPECT_EQ(db.FindTextureIndex(V_String(u"")), V_INVALID_RESOURCE_ID);
    EXPECT_EQ(db.GetGameCameraSettingForLayer(0), V_MAX_ULONG);
}

// Pins down the conversions the loaders rest on. Leading spaces are skipped and reading stops at
// the first character that does not belong to the number, so "  12abc" gives 12 and "x" gives 0.
// Unsigned -1 wraps to the largest value, and a signed number that is too large stays at
// INT32_MAX, 2,147,483,647.
TEST(MedTableLoader, ConversionsFollowTheRunTimeParsers)
{
    EXPECT_EQ(MedToUnsigned(V_String(u"-1")), V_MAX_ULONG);
    EXPECT_EQ(MedToUnsigned(V_String(u"")), 0u);
    EXPECT_EQ(MedToUnsigned(V_String(u"  12abc")), 12u);
    EXPECT_EQ(MedToSigned(V_String(u"-1")), -1);
    EXPECT_EQ(MedToSigned(V_String(u"99999999999")), INT32_MAX);
    EXPECT_EQ(MedToFloat(V_String(u"2.5")), 2.5f);
    EXPECT_EQ(MedToFloat(V_String(u"x")), 0.0f);
}

namespace
{
// Builds the two tables a layer's camera lookup needs. The camera table has presets 0 to cameras -
// 1, named CAM_A, CAM_B and so on. The two arguments above and below go into the first
// WorldVariables row; the second row holds zeros, so reading the wrong row would give 0, which no
// case expects.
std::vector<std::pair<std::u16string, TableFileWriter>> WorldVariables(int32_t above, int32_t below, int32_t cameras)
{
    std::vector<TableRow> presets;
    for (int32_t i = 0; i < cameras; ++i)
        presets.push_back({static_cast<uint32_t>(i), u"CAM_" + std::u16string(1, char16_t(u'A' + i)),
                           {R(50.0f), R(40.0f), R(45.0f)}});
    return {{u"GameCameraSettings",
             MakeTable({{u"DefaultTilt", kReal}, {u"DefaultDistance", kReal}, {u"DefaultFieldOfView", kReal}},
                       presets)},
            {u"WorldVariables",
             MakeTable({{u"GameCameraSettings", kInt}, {u"GameCameraSettingsBelowGround", kInt}},
                       {{0, u"WV_FIRST", {I(above), I(below)}}, {1, u"WV_SECOND", {I(0), I(0)}}})}};
}
} // namespace

TEST(MedTableLoader, CameraSettingOfALayerComesFromTheFirstWorldVariablesRow)
{
    // Four presets make 0 to 3 usable. In the first case both layers get theirs; -1 means none; 4
    // equals the camera count and is one too many. One layer's bad preset leaves the other layer's
    // result alone.
    const struct
    {
        int32_t above, below, cameras;
        uint32_t layer0, layer1;
    } cases[] = {
        {2, 3, 4, 2, 3},
        {-1, 1, 4, V_MAX_ULONG, 1},
        {4, 3, 4, V_MAX_ULONG, 3}, // a preset past the camera table is refused
    };
    for (const auto& c : cases)
    {
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, WorldVariables(c.above, c.below, c.cameras)));
        MedDatabase db;
        // The presets are loaded before the lookup, which checks a layer's preset against the
        // loaded camera records.
        ASSERT_TRUE(db.LoadGameCameraSettings());
        EXPECT_EQ(db.GetGameCameraSettingForLayer(0), c.layer0);
        EXPECT_EQ(db.GetGameCameraSettingForLayer(1), c.layer1);
        // Only layers 0 and 1 have a column in WorldVariables, so a third layer has no preset.
        EXPECT_EQ(db.GetGameCameraSettingForLayer(2), V_MAX_ULONG);
        V_ToolResource::Shutdown();
    }
}

namespace
{
// Takes the place of the dialog's combo box and keeps what the loader puts into it. Both vectors
// grow together in AddString, so an index is good for either of them.
class RecordingComboBox : public MedComboBoxItems
{
public:
    std::vector<std::u16string> m_Items;
    std::vector<uintptr_t> m_Data;

    // Returns the new item's index, as the loader needs it to attach data to the item. Items stay
    // in the order in which they were added.
    int32_t AddString(const char16_t* text) override
    {
        m_Items.emplace_back(text);
        m_Data.push_back(0);
        return static_cast<int32_t>(m_Items.size() - 1);
    }
    int32_t SetItemData(int32_t index, uintptr_t data) override
    {
        // at() throws on an index that AddString never returned, so a wrong index fails the test
        // instead of writing past the vector.
        m_Data.at(index) = data;
        return 0;
    }
};
} // namespace

// The combo box shows the names without extension, while the document's list keeps them whole.
// Only a dot after the last backslash starts an extension: "v1.2\Cave" stays as it is, and
// ".hidden" is all extension and becomes empty.
TEST(MedTableLoader, TerrainSetFileNamesListWithoutTheirExtensions)
{
    Win32TestFolder folder;
    ASSERT_TRUE(OpenDatabase(folder, {{u"TerrainSets", MakeTable({{u"Filename", kText}},
                                                                  {{0, u"TS_A", {T(u"Sets\\Grass.tst")}},
                                                                   {4, u"TS_B", {T(u"v1.2\\Cave")}},
                                                                   {2, u"TS_C", {T(u".hidden")}}})}}));
    MedDatabase db;
    RecordingComboBox combo;
    db.LoadTerrainSetFileNames();
    // The second load must replace the first one's names: the list is expected to hold 3 entries
    // afterwards, not 6.
    db.LoadTerrainSetFileNames(&combo);
    const std::vector<std::u16string> shown = {u"Sets\\Grass", u"v1.2\\Cave", u""};
    EXPECT_EQ(combo.m_Items, shown);
    // Each item carries its row ID rather than its position. The rows were written as 0, 4, 2 and
    // are listed in that order, so position 1 belongs to ID 4.
    const std::vector<uintptr_t> ids = {0, 4, 2};
    EXPECT_EQ(combo.m_Data, ids);
    ASSERT_EQ(db.m_TerrainSetFileNames.GetSize(), 3u);
    EXPECT_TRUE(db.m_TerrainSetFileNames.GetFirst()->IsEqual(V_String(u"Sets\\Grass.tst")));
    V_ToolResource::Shutdown();

    // Without a database the list is emptied and the combo box left alone.
    RecordingComboBox untouched;
    VorneTest::ExpectAssertion(u"V_ToolResource::IsInitialized()");
    db.LoadTerrainSetFileNames(&untouched);
    // The three names from the earlier loads are gone, so a failed load does not leave old entries
    // behind.
    EXPECT_EQ(db.m_TerrainSetFileNames.GetSize(), 0u);
    EXPECT_TRUE(untouched.m_Items.empty());
}

// The database's check and the loaders' bound are one: with enough rows an ID may pass the spread rule and still
// reach the bound (17,000 rows allow 276,096 by spread, the bound is 262,144). The database refuses such a table
// before any loader sizes an array; the largest ID below the bound loads in full, without a report.
TEST(MedTableLoader, RowIDsAtTheBoundAreRefusedByTheDatabaseAndTheLargestBelowItLoads)
{
    // The first ID passes the spread rule but not the bound, the second is the bound itself and
    // the third is the last one allowed, 262,143.
    const struct
    {
        uint32_t largestID;
        bool opens;
    } cases[] = {{270000, false}, {MED_MAX_TABLE_ROWS, false}, {MED_MAX_TABLE_ROWS - 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.largestID);
        std::vector<TableRow> rows;
        // IDs 0 to 16,999 without a gap supply the row count that lets a far ID pass the spread
        // rule. With only a few rows that rule would refuse it first and the bound would never be
        // tested.
        for (uint32_t id = 0; id < 17000; ++id)
            rows.push_back({id, u"CLAN_" + std::u16string(V_String(u"%u", id).GetBuffer()), {T(u"c")}});
        rows.push_back({c.largestID, u"CLAN_FAR", {T(u"far")}});
        Win32TestFolder folder;
        ASSERT_EQ(OpenDatabase(folder, {{u"Clans", MakeTable({{u"Name", kText}}, rows)}}), c.opens);
        // A refused table leaves nothing to load, so the rest applies to the last case only.
        if (!c.opens)
            continue;
        MedDatabase db;
        EXPECT_TRUE(db.LoadClans());
        // The largest ID is one below the bound, so the array has exactly as many records as the
        // bound allows.
        EXPECT_EQ(db.m_NumEditorClanDatas, MED_MAX_TABLE_ROWS);
        // The last of the dense rows and the far row are both valid, which shows that the long gap
        // between them does not cut the load short.
        EXPECT_TRUE(db.m_pEditorClanData[16999].m_IsValidEntry);
        EXPECT_TRUE(db.m_pEditorClanData[c.largestID].m_IsValidEntry);
        EXPECT_EQ(VorneTest::Text(db.m_pEditorClanData[c.largestID].m_EnumName), u"CLAN_FAR");
        db.FreeTables();
        V_ToolResource::Shutdown();
    }
}
