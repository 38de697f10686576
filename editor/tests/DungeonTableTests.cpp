// The four dungeon tables as the dungeon manager reads them, over small fake tables.

#include "MedTestDatabase.h"

#include "editor/dungeons/Editor_DungeonManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MedTest;

namespace
{
// Checks how Editor_DungeonManager reads its dungeon tables, one small written table per case.
// DungeonCases pairs each table with the load call to make and the check to run; TableCases stores
// the table in a fresh folder, opens it as the database, then loads and checks twice with one
// manager. A check therefore has to hold after a first load and after a reload. The database is
// state shared between cases, so each round ends by shutting V_ToolResource down, and the last
// test starts with the same call to load with no database at all.
struct DungeonTableCase
{
    const char* what;
    std::u16string table;
    TableFileWriter contents;
    std::function<bool(Editor_DungeonManager&)> load;
    // A failed ASSERT in here leaves only this function; the loop in TableCases still goes on to
    // its next pass.
    std::function<void(const Editor_DungeonManager&)> check;
    // Texts of the assertions one load raises. They are announced again before each pass, as the
    // reload raises them again; left out, none is expected.
    std::vector<std::u16string> assertions = {};
};

// A row whose ID the table knows but whose contents were not delivered: it has no cells, only its
// ID and the cleared flag.
TableRow Absent(uint32_t id)
{
    TableRow row;
    row.m_ID = id;
    row.m_IsPresent = false;
    return row;
}

std::vector<DungeonTableCase> DungeonCases()
{
    return {
        {"rows land at their enumeration values; an undelivered row stays unloaded and is not offered",
         u"DungeonRoomObjects",
         MakeTable({{u"Name", kText}, {u"Object", kInt}, {u"IsEntrance", kInt}},
                   {{3, u"ROOM_C", {T(u"Crypt"), I(7), I(0)}},
                    {0, u"ROOM_A", {T(u"Atrium"), I(5), I(0)}},
                    {1, u"ROOM_B", {T(u"Stairwell"), I(6), I(1)}},
                    Absent(2)}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonRoomObjects(); },
         [](const Editor_DungeonManager& m)
         {
             // The count follows the highest ID, not the order of the rows: IDs 3, 0, 1 and 2 are
             // written in that order and give 4 rows.
             ASSERT_EQ(m.GetTotalDungeonRoomObjectsDatas(), 4u);
             // Expected values by row ID. Loaded and offered differ for Stairwell: its IsEntrance
             // is 1, so it is read in full but not offered as a room.
             const struct
             {
                 const char16_t* name;
                 uint32_t object;
                 bool loaded, offered;
             } kRows[] = {{u"Atrium", 5, true, true},
                          {u"Stairwell", 6, true, false},
                          {u"", V_MAX_ULONG, false, false},
                          {u"Crypt", 7, true, true}};
             for (uint32_t row = 0; row < 4; ++row)
             {
                 SCOPED_TRACE(row);
                 const Editor_DungeonRoomObjectData* pRow = m.GetRoomObjectRow(row);
                 // The undelivered row 2 still has an entry, with an empty name and V_MAX_ULONG as
                 // its object, so a row number stays a valid index.
                 ASSERT_NE(pRow, nullptr);
                 EXPECT_TRUE(pRow->m_Name.IsEqual(V_String(kRows[row].name)));
                 EXPECT_EQ(pRow->m_ObjectResourceID, kRows[row].object);
                 EXPECT_EQ(pRow->m_IsLoaded, kRows[row].loaded);
                 EXPECT_EQ(m.IsRoomOffered(row), kRows[row].offered);
                 // Tree items exist for the rows that are not offered too, and each carries its
                 // row number as type index.
                 ASSERT_NE(m.GetRoomTreeItem(row), nullptr);
                 EXPECT_EQ(m.GetRoomTreeItem(row)->m_PlaceableType, uint32_t(PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM));
                 EXPECT_EQ(m.GetRoomTreeItem(row)->m_TypeIndex, row);
             }
             EXPECT_TRUE(m.GetRoomObjectRow(1)->m_IsEntrance) << "an entrance's room is loaded";
             // One past the last row gives null rather than a neighbouring row.
             EXPECT_EQ(m.GetRoomObjectRow(4), nullptr);
         }},
        {"number columns: empty is 0, leading blanks are skipped, trailing letters ignored, -1 is none",
         u"DungeonEntrances",
         MakeTable({{u"Name", kText}, {u"ObjectAboveGround", kText}, {u"ObjectBelowGround", kText}},
                   {{0, u"E_EMPTY", {T(u"Empty"), T(u""), T(u"3")}},
                    {1, u"E_BLANK", {T(u"Blank"), T(u" 12"), T(u"4")}},
                    {2, u"E_LETTERS", {T(u"Letters"), T(u"12ab"), T(u"5")}},
                    {3, u"E_NONE", {T(u"None"), T(u"-1"), T(u"99999999999")}}}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonEntrances(); },
         [](const Editor_DungeonManager& m)
         {
             ASSERT_EQ(m.GetNumEntranceRows(), 4u);
             const uint32_t above[] = {0, 12, 12, V_MAX_ULONG};
             // The last cell, 99999999999, does not fit in 32 bits and ends at the same value as
             // -1.
             const uint32_t below[] = {3, 4, 5, V_MAX_ULONG};
             for (uint32_t row = 0; row < 4; ++row)
             {
                 EXPECT_EQ(m.GetEntranceRow(row)->m_AboveGroundObjectResourceID, above[row]) << row;
                 EXPECT_EQ(m.GetEntranceRow(row)->m_BelowGroundObjectResourceID, below[row]) << row;
                 // An entrance is offered whatever its object columns hold, even 0 or none.
                 EXPECT_TRUE(m.IsEntranceOffered(row));
                 EXPECT_EQ(m.GetEntranceTreeItem(row)->m_PlaceableType,
                           uint32_t(PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE));
             }
         }},
        {"flags: 0 and empty are false, 1 and 2 true",
         u"DungeonCapObjects",
         MakeTable({{u"Name", kText},
                    {u"Object", kInt},
                    {u"DungeonStyleVariant", kInt},
                    {u"IsWall", kText},
                    {u"IsArch", kText},
                    {u"IsDoor", kText}},
                   {{0, u"CAP_ZERO", {T(u"Zero"), I(1), I(4), T(u"0"), T(u"1"), T(u"")}},
                    {1, u"CAP_EMPTY", {T(u"Empty"), I(1), I(4), T(u""), T(u"0"), T(u"2")}},
                    {2, u"CAP_ONE", {T(u"One"), I(2), I(4), T(u"1"), T(u""), T(u"")}},
                    {3, u"CAP_TWO", {T(u"Two"), I(2), I(5), T(u"2"), T(u""), T(u"")}}}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonCapObjects(); },
         [](const Editor_DungeonManager& m)
         {
             ASSERT_EQ(m.GetNumCapRows(), 4u);
             // Rows 0 to 3 hold "0", empty, "1" and "2" in IsWall.
             const bool walls[] = {false, false, true, true};
             for (uint32_t row = 0; row < 4; ++row)
                 EXPECT_EQ(m.GetCapRow(row)->m_IsWall, walls[row]) << row;
             EXPECT_TRUE(m.GetCapRow(0)->m_IsArch);
             EXPECT_TRUE(m.GetCapRow(1)->m_IsDoor);
             EXPECT_EQ(m.GetCapRow(3)->m_DungeonStyleVariant, 5u);
             // The first row of a style with an asked kind; the walk after a row wraps and stops before it.
             EXPECT_EQ(m.FindCapObjectRow(4, true, false, false), 2u);
             // The flags ask for wall, arch and door in that order. Row 1 is the door of style 4,
             // as its IsDoor holds 2.
             EXPECT_EQ(m.FindCapObjectRow(4, false, false, true), 1u);
             // Style 5 has only row 3, a wall, so asking for an arch or a door finds nothing.
             EXPECT_EQ(m.FindCapObjectRow(5, false, true, true), V_MAX_ULONG);
             // From row 2 the walk passes row 3, which is of style 5, and wraps to row 0.
             EXPECT_EQ(m.GetNextCapRow(2, false), 0u);
             // With true only walls count: row 1 shares the style but is no wall, so the walk goes
             // on to row 2.
             EXPECT_EQ(m.GetNextCapRow(0, true), 2u);
             // Row 3 is alone in its style, and a row is never its own successor.
             EXPECT_EQ(m.GetNextCapRow(3, false), V_MAX_ULONG);
         }},
        {"variants keep their rows and textures; -1 is no texture",
         u"DungeonRoomVariants",
         MakeTable({{u"DungeonRoomObject", kInt},
                    {u"DungeonStyleVariant", kInt},
                    {u"FloorTexture", kInt},
                    {u"WallTexture", kInt}},
                   {{1, u"VARIANT_B", {I(2), I(3), I(-1), I(8)}}}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonRoomVariants(); },
         [](const Editor_DungeonManager& m)
         {
             // The single row has ID 1, so two rows exist and row 0 is an unloaded gap.
             ASSERT_EQ(m.GetTotalDungeonRoomVariantsDatas(), 2u);
             EXPECT_FALSE(m.GetVariantRow(0)->m_IsLoaded);
             const Editor_DungeonRoomVariantData& row = *m.GetVariantRow(1);
             EXPECT_TRUE(row.m_IsLoaded);
             EXPECT_EQ(row.m_DungeonRoomObject, 2u);
             EXPECT_EQ(row.m_DungeonStyleVariant, 3u);
             EXPECT_EQ(row.m_FloorTexture, V_MAX_ULONG);
             EXPECT_EQ(row.m_WallTexture, 8u);
         }},
        {"an empty table loads no rows",
         u"DungeonRoomVariants",
         MakeTable({{u"DungeonRoomObject", kInt},
                    {u"DungeonStyleVariant", kInt},
                    {u"FloorTexture", kInt},
                    {u"WallTexture", kInt}},
                   {}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonRoomVariants(); },
         [](const Editor_DungeonManager& m)
         {
             EXPECT_EQ(m.GetTotalDungeonRoomVariantsDatas(), 0u);
             EXPECT_EQ(m.GetVariantRow(0), nullptr);
         }},
        {"a missing column is reported and its field left unread",
         u"DungeonRoomObjects",
         MakeTable({{u"Name", kText}, {u"Object", kInt}}, {{0, u"ROOM_A", {T(u"Atrium"), I(5)}}}),
         [](Editor_DungeonManager& m) { return m.LoadDungeonRoomObjects(); },
         [](const Editor_DungeonManager& m)
         {
             ASSERT_EQ(m.GetTotalDungeonRoomObjectsDatas(), 1u);
             EXPECT_EQ(m.GetRoomObjectRow(0)->m_ObjectResourceID, 5u);
             // With no column to read, the flag keeps its false default, while the Object column
             // beside it is still read.
             EXPECT_FALSE(m.GetRoomObjectRow(0)->m_IsEntrance);
         },
         {u"isEntranceColumnIndex != V_MAX_ULONG"}},
    };
}
} // namespace

TEST(DungeonTables, TableCases)
{
    for (DungeonTableCase& c : DungeonCases())
    {
        SCOPED_TRACE(c.what);
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, {{c.table, c.contents}}));
        Editor_DungeonManager manager;
        // A second load frees the first rows and builds the same ones again.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const std::u16string& assertion : c.assertions)
                VorneTest::ExpectAssertion(assertion);
            // Every case expects success, the empty table and the missing column included.
            EXPECT_TRUE(c.load(manager));
            c.check(manager);
        }
        V_ToolResource::Shutdown();
    }
}

TEST(DungeonTables, WithoutADatabaseTheFirstLoadFailsAndTheDocumentIsNotKept)
{
    V_ToolResource::Shutdown();
    Editor_DungeonManager manager;
    EXPECT_FALSE(manager.LoadDungeonCapObjects());
    // The address is only a non-null marker with no document behind it, so that a kept pointer
    // would differ from the null expected below.
    EXPECT_FALSE(manager.Init(reinterpret_cast<CMedDoc*>(0x1)));
    EXPECT_EQ(manager.GetDocument(), nullptr);
    EXPECT_EQ(manager.GetNumCapRows(), 0u);
}
