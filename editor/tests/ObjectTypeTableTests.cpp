// The Objects, Units and their hierarchy tables as the object and unit managers read them, over small fake tables.

#include "MedTestDatabase.h"

#include "editor/objects/Editor_UnitManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MedTest;

namespace
{
// Checks how object and unit type tables and their group tables become records, with one small
// fake table per case. Each case pairs a table with the load to call and a check on the result.
// The TableCases test opens a database holding just that table, then runs load and check twice on
// the same pair of managers. The database is reached through V_ToolResource rather than passed to
// the managers, so every case closes it before the next opens its own. The last test covers
// loading with no database open.
struct TypeManagers
{
    Editor_ObjectManager m_Objects;
    Editor_UnitManager m_Units;
};

// One case, filled by position in Cases(), so the order of the fields matters. The last two have
// defaults, which lets a case that expects no assertion stop after its check. The table field is
// the name the contents are stored under; a load that asks for another name finds no table, which
// is how the missing-table cases are made.
struct ObjectTableCase
{
    const char* what;
    std::u16string table;
    TableFileWriter contents;
    std::function<bool(TypeManagers&)> load;
    std::function<void(const TypeManagers&)> check;
    // Texts of the assertions the load must raise, in every pass.
    std::vector<std::u16string> assertions = {};
    // Each case keeps this default: even a load that reports a missing table or column returns
    // true.
    bool result = true;
};

bool LoadObjects(TypeManagers& managers)
{
    return managers.m_Objects.LoadObjectTable();
}

bool LoadUnits(TypeManagers& managers)
{
    return managers.m_Units.LoadUnitTable();
}

// Fetches a record for a check. A null is recorded as a failure and replaced by a default record,
// so the remaining expectations still run instead of dereferencing null. EXPECT is needed here
// because ASSERT returns void and cannot be used in a function that returns a value. Unit managers
// are passed through the same base reference.
const EditorObjectData& Row(const Editor_ObjectManager& manager, uint32_t row)
{
    static const EditorObjectData s_None;
    const EditorObjectData* pData = manager.GetObjectData(row);
    EXPECT_NE(pData, nullptr) << "row " << row;
    return pData != nullptr ? *pData : s_None;
}

// Each table row is written as its ID, its enum name and then its cells in column order. Records
// are indexed by row ID, not by position in the table, so a gap in the IDs still takes up a
// record.
std::vector<ObjectTableCase> Cases()
{
    return {
        {"rows with ID gaps; no Model, BibDecal or JumpLinkPatherCategory column",
         u"Objects",
         MakeTable({{u"Name", kText},
                    {u"ModelEvent", kInt},
                    {u"SpotShadowDecal", kInt},
                    {u"Decal", kInt},
                    {u"IsJumpLink", kInt},
                    {u"InitialResources", kInt},
                    {u"ResourceCapacity", kInt},
                    {u"HasHealth", kInt},
                    {u"IsEditorPlaceable", kText}},
                   {{0, u"OBJECT_ROCK", {T(u"Rock"), I(3), I(4), I(9), I(1), I(500), I(300), I(1), T(u"")}},
                    {3, u"OBJECT_TREE", {T(u"Tree"), T(u""), T(u""), I(9), I(0), I(0), I(0), I(0), T(u"1")}}}),
         LoadObjects,
         [](const TypeManagers& m)
         {
             // The count is the highest row ID plus one: IDs 0 and 3 give 4 records. ASSERT in a
             // check leaves only the lambda, not the test.
             ASSERT_EQ(m.m_Objects.GetNumObjectDatas(), 4u);
             const EditorObjectData& rock = Row(m.m_Objects, 0);
             EXPECT_TRUE(rock.m_IsPresent);
             EXPECT_TRUE(rock.m_Name.IsEqual(V_String(u"Rock")));
             EXPECT_TRUE(rock.m_EnumName.IsEqual(V_String(u"OBJECT_ROCK")));
             EXPECT_EQ(rock.m_ModelID, V_MAX_ULONG) << "a table without Model keeps -1";
             EXPECT_EQ(rock.m_ModelEventID, 3u);
             // Rock's Decal cell holds 9, so a 4 here shows that SpotShadowDecal comes before
             // Decal.
             EXPECT_EQ(rock.m_DecalID, 4u) << "without BibDecal the decal is SpotShadowDecal's";
             EXPECT_TRUE(rock.m_IsJumpLink);
             EXPECT_EQ(rock.m_JumpLinkPatherCategory, 0) << "a missing category column reads 0 on every row";
             EXPECT_FALSE(rock.m_IsTrap);
             // No place-of-power column exists here, yet a present row reads 0, while the gap rows
             // below keep V_MAX_ULONG.
             EXPECT_EQ(rock.m_DefaultPlacesOfPower[1], 0u);
             EXPECT_EQ(rock.m_InitialResources, 500u);
             EXPECT_EQ(rock.m_ResourceCapacity, 300u);
             EXPECT_TRUE(rock.m_HasHealth);
             EXPECT_FALSE(rock.m_IsEditorPlaceable) << "an empty text is 0";
             // Unlike the places of power, an absent RenderState column leaves the "none" value on
             // a present row.
             EXPECT_EQ(rock.m_RenderState, V_MAX_ULONG);
             EXPECT_EQ(rock.m_ScaleMax[0], 1.5f);
             EXPECT_TRUE(rock.m_KeepsRatio);
             const EditorObjectData& tree = Row(m.m_Objects, 3);
             EXPECT_EQ(tree.m_ModelEventID, 0u);
             // Tree's Decal cell holds 9, so falling through on an empty cell would give 9. The
             // column is chosen by its presence in the table, not by the cell's content.
             EXPECT_EQ(tree.m_DecalID, 0u) << "an empty first decal column is 0, the next is not read";
             EXPECT_TRUE(tree.m_IsEditorPlaceable);
             for (uint32_t gap : {1u, 2u})
             {
                 const EditorObjectData& missing = Row(m.m_Objects, gap);
                 EXPECT_FALSE(missing.m_IsPresent) << gap;
                 EXPECT_EQ(missing.m_JumpLinkPatherCategory, -1) << "a missing row keeps its defaults";
                 EXPECT_FALSE(missing.m_IsEditorPlaceable);
                 EXPECT_EQ(missing.m_DefaultPlacesOfPower[0], V_MAX_ULONG);
             }
             const EditorObjectKey* pKey = m.m_Objects.GetTreeItem(3);
             ASSERT_NE(pKey, nullptr);
             EXPECT_EQ(pKey->m_PlaceableType, uint32_t{PLACEABLE_OBJECT_TYPE_OBJECT});
             EXPECT_EQ(pKey->m_TypeIndex, 3u);
             // Index 4 is one past the last of the 4 records.
             EXPECT_EQ(m.m_Objects.GetTreeItem(4), nullptr);
         }},
        {"rotation limits: above a half turn the circle, others both ways, a negative one as given, empty 0",
         u"Objects",
         MakeTable({{u"Editor_RotationMaxX", kText}, {u"Editor_RotationMaxZ", kText}},
                   {{0, u"OBJECT_A", {T(u"10"), T(u"270")}},
                    {1, u"OBJECT_B", {T(u""), T(u"45")}},
                    {2, u"OBJECT_C", {T(u"0"), T(u"-30")}}}),
         LoadObjects,
         [](const TypeManagers& m)
         {
             // A maximum v gives the range -v to v: 10 becomes -10 to 10. 270 exceeds 180 and
             // becomes -180 to 180. -30 is not reordered, so its minimum, 30, lies above its
             // maximum. Axis 1 has no column in this table and reads 0.
             const struct
             {
                 uint32_t row, axis;
                 float min, max;
             } limits[] = {{0, 0, -10, 10}, {0, 2, -180, 180}, {1, 0, 0, 0}, {1, 2, -45, 45},
                           {2, 2, 30, -30}, {0, 1, 0, 0}};
             for (const auto& l : limits)
             {
                 SCOPED_TRACE(testing::Message() << "row " << l.row << " axis " << l.axis);
                 EXPECT_EQ(Row(m.m_Objects, l.row).m_RotationMin[l.axis], l.min);
                 EXPECT_EQ(Row(m.m_Objects, l.row).m_RotationMax[l.axis], l.max);
             }
         }},
        {"every gameplay column is read, unsigned where the table says so",
         u"Objects",
         MakeTable({{u"Model", kText},
                    {u"DD1Model", kInt},
                    {u"RenderState", kText},
                    {u"UseStencilShadows", kInt},
                    {u"IsTrap", kInt},
                    {u"JumpLinkPatherCategory", kInt},
                    {u"DefaultPlaceOfPower3", kInt},
                    {u"Editor_IsShownInMinimap", kInt},
                    {u"IsWalkable", kInt},
                    {u"BibDecal", kInt},
                    {u"SpotShadowDecal", kInt}},
                   {{0, u"OBJECT_A", {T(u""), I(6), T(u"-1"), I(1), I(1), I(2), I(7), I(1), I(1), I(5), I(4)}}}),
         LoadObjects,
         [](const TypeManagers& m)
         {
             const EditorObjectData& a = Row(m.m_Objects, 0);
             // An empty cell differs from an absent column: the first case has no Model column and
             // keeps V_MAX_ULONG.
             EXPECT_EQ(a.m_ModelID, 0u) << "an empty Model is row 0";
             EXPECT_EQ(a.m_SecondModelID, 6u);
             EXPECT_EQ(a.m_RenderState, V_MAX_ULONG) << "-1 read unsigned is none";
             EXPECT_TRUE(a.m_UsesStencilShadows);
             EXPECT_TRUE(a.m_IsTrap);
             EXPECT_EQ(a.m_JumpLinkPatherCategory, 2);
             // The column names count from 1 and the array from 0, so DefaultPlaceOfPower3 lands
             // at index 2.
             EXPECT_EQ(a.m_DefaultPlacesOfPower[2], 7u);
             EXPECT_TRUE(a.m_IsShownInMinimap);
             EXPECT_TRUE(a.m_IsWalkable);
             EXPECT_EQ(a.m_DecalID, 5u) << "BibDecal wins";
         }},
        {"units read only the singular stencil-shadow name; missing rows stay placeable",
         u"Units",
         MakeTable({{u"Name", kText}, {u"UseStencilShadows", kInt}, {u"IsEditorPlaceable", kText}, {u"IsTrap", kInt}},
                   {{0, u"UNIT_KNIGHT", {T(u"Knight"), I(1), T(u""), I(1)}},
                    {2, u"UNIT_ARCHER", {T(u"Archer"), I(1), T(u"1"), I(1)}}}),
         LoadUnits,
         [](const TypeManagers& m)
         {
             ASSERT_EQ(m.m_Units.GetNumObjectDatas(), 3u);
             // Both rows hold 1 in UseStencilShadows and IsTrap, so false here means the columns
             // are ignored, not that they were read as 0.
             for (uint32_t row : {0u, 2u})
             {
                 EXPECT_FALSE(Row(m.m_Units, row).m_UsesStencilShadows) << row;
                 EXPECT_FALSE(Row(m.m_Units, row).m_IsTrap) << "not a unit column";
             }
             EXPECT_FALSE(Row(m.m_Units, 0).m_IsEditorPlaceable) << "an empty text is 0";
             EXPECT_TRUE(Row(m.m_Units, 2).m_IsEditorPlaceable);
             EXPECT_FALSE(Row(m.m_Units, 1).m_IsPresent);
             // Objects default the other way: their gap rows are not placeable.
             EXPECT_TRUE(Row(m.m_Units, 1).m_IsEditorPlaceable) << "a missing row keeps the units' default";
             EXPECT_EQ(m.m_Units.GetTreeItem(2)->m_PlaceableType, uint32_t{PLACEABLE_OBJECT_TYPE_UNIT});
         }},
        {"the singular stencil-shadow name is read signed",
         u"Units",
         MakeTable({{u"UseStencilShadow", kText}, {u"MaxHealth", kInt}},
                   {{0, u"UNIT_A", {T(u"1"), I(250)}}, {1, u"UNIT_B", {T(u"0"), I(0)}}}),
         LoadUnits,
         [](const TypeManagers& m)
         {
             EXPECT_TRUE(Row(m.m_Units, 0).m_UsesStencilShadows);
             EXPECT_FALSE(Row(m.m_Units, 1).m_UsesStencilShadows);
             EXPECT_EQ(Row(m.m_Units, 0).m_MaxHealth, 250u);
         }},
        {"an empty Objects table loads nothing and succeeds",
         u"Objects",
         MakeTable({{u"Name", kText}}, {}),
         LoadObjects,
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Objects.GetNumObjectDatas(), 0u); }},
        {"a missing Units table is reported and loads nothing",
         u"Objects",
         MakeTable({{u"Name", kText}}, {}),
         LoadUnits,
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Units.GetNumObjectDatas(), 0u); },
         {u"objectTableIndex != V_MAX_ULONG"}},
        {"object groups: an empty Parent is group 0, -1 a top-level group",
         u"Editor_ObjectHierarchies",
         MakeTable({{u"Name", kText}, {u"Parent", kText}},
                   {{0, u"H_NATURE", {T(u"Nature"), T(u"-1")}},
                    {1, u"H_ROCKS", {T(u"Rocks"), T(u"")}},
                    {3, u"H_TREES", {T(u"Trees"), T(u"1")}}}),
         [](TypeManagers& m) { return m.m_Objects.LoadHierarchyTable(); },
         [](const TypeManagers& m)
         {
             ASSERT_EQ(m.m_Objects.GetNumHierarchyDatas(), 4u);
             // Row 2 is a gap whose default parent, -1, equals that of the top-level row 0, so
             // only m_IsPresent tells them apart. Row 1's empty cell makes it a child of group 0,
             // and row 3 is a child of group 1.
             const int32_t parents[] = {-1, 0, -1, 1};
             const bool present[] = {true, true, false, true};
             for (uint32_t row = 0; row < 4; ++row)
             {
                 EXPECT_EQ(m.m_Objects.GetHierarchyData(row)->m_IsPresent, present[row]) << row;
                 EXPECT_EQ(m.m_Objects.GetHierarchyData(row)->m_Parent, parents[row]) << row;
             }
             EXPECT_TRUE(m.m_Objects.GetHierarchyData(3)->m_Name.IsEqual(V_String(u"Trees")));
             EXPECT_EQ(m.m_Objects.GetHierarchyData(4), nullptr);
         }},
        {"unit groups without Name are reported",
         u"Editor_UnitHierarchies",
         MakeTable({{u"Parent", kInt}}, {{0, u"H_FOOT", {I(-1)}}}),
         [](TypeManagers& m) { return m.m_Units.LoadHierarchyTable(); },
         [](const TypeManagers& m)
         {
             // The missing Name column does not stop the load: the row is still recorded.
             ASSERT_EQ(m.m_Units.GetNumHierarchyDatas(), 1u);
             EXPECT_EQ(m.m_Units.GetHierarchyData(0)->m_Parent, -1);
         },
         {u"nameColumnIndex != V_MAX_ULONG"}},
        {"a missing unit hierarchy table is reported",
         u"Units",
         MakeTable({{u"Name", kText}}, {}),
         [](TypeManagers& m) { return m.m_Units.LoadHierarchyTable(); },
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Units.GetNumHierarchyDatas(), 0u); },
         {u"objectHierarchiesTableIndex != V_MAX_ULONG"}},
    };
}
} // namespace

// Runs each case against a fresh folder and fresh managers. A failed ASSERT_TRUE on opening ends
// the whole test, so later cases do not run.
TEST(ObjectTypeTables, TableCases)
{
    // The temporary vector lives until the loop ends, so references into it stay valid.
    for (ObjectTableCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, {{c.table, c.contents}}));
        // Declared outside the pass loop so that the second load meets managers that are already
        // filled. Were records appended instead of replaced, the first case would count 8 rather
        // than 4.
        TypeManagers managers;
        // A second load frees the first records and builds the same ones again.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Expectations are set before the load that raises them, and again in the second pass
            // because that load reports the same fault anew.
            for (const std::u16string& assertion : c.assertions)
                VorneTest::ExpectAssertion(assertion);
            EXPECT_EQ(c.load(managers), c.result);
            c.check(managers);
        }
        // Closes the database while its folder is still in scope.
        V_ToolResource::Shutdown();
    }
}

// With no database at all the loads return false, unlike a table missing from an open database,
// which is reported but returns true.
TEST(ObjectTypeTables, WithoutADatabaseNothingLoads)
{
    // Closes any database an earlier test may have left open, so the result does not depend on
    // test order.
    V_ToolResource::Shutdown();
    TypeManagers managers;
    EXPECT_FALSE(managers.m_Objects.LoadObjectTable());
    EXPECT_FALSE(managers.m_Units.LoadUnitTable());
    EXPECT_FALSE(managers.m_Objects.LoadHierarchyTable());
    EXPECT_EQ(managers.m_Objects.GetNumObjectDatas(), 0u);
    // With no records loaded, even row 0 is out of range and gives null.
    EXPECT_EQ(managers.m_Units.GetObjectData(0), nullptr);
}
