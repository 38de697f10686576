// The Units, Buildings, Objects, their hierarchy and the Effects tables as their type managers read them, over small
// fake tables.

#include "MedTestDatabase.h"

#include "editor/objects/Editor_BuildingManager.h"
#include "editor/objects/Editor_EffectManager.h"
#include "editor/objects/Editor_UnitManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MedTest;

namespace
{
// One manager of each kind travels through a case, so its load and check functions can pick the
// one they are about.
struct TypeManagers
{
    Editor_BuildingManager m_Buildings;
    Editor_EffectManager m_Effects;
    Editor_ObjectManager m_Objects;
    Editor_UnitManager m_Units;
};

// A case runs in one direction: the contents are written under the table name into a fresh
// database, load reads them through a manager, and check looks at the records that came out.
struct TypeLoaderCase
{
    const char* what;
    // This need not be the table the loader asks for. The cases of a missing table write a
    // different one on purpose.
    std::u16string table;
    TableFileWriter contents;
    std::function<bool(TypeManagers&)> load;
    std::function<void(const TypeManagers&)> check;
    // These are the reports one load raises. The runner expects them anew for each of its two
    // passes.
    std::vector<std::u16string> assertions = {};
    // A report does not imply a failed load: the hierarchy cases that raise one still return true.
    // Only the Effects cases set this to false.
    bool result = true;
};

bool LoadBuildings(TypeManagers& managers)
{
    return managers.m_Buildings.LoadBuildingTable();
}

// A missing record fails the test but yields an empty default record, so the checks that follow go
// on without dereferencing null. The default is static because a reference to it is returned.
const EditorObjectData& Row(const Editor_ObjectManager& manager, uint32_t row)
{
    static const EditorObjectData s_None;
    const EditorObjectData* pData = manager.GetObjectData(row);
    EXPECT_NE(pData, nullptr) << "row " << row;
    return pData != nullptr ? *pData : s_None;
}

const EditorObjectData& Building(const TypeManagers& managers, uint32_t row)
{
    return Row(managers.m_Buildings, row);
}

// Builds the full set of Effects columns minus the named one. A name that matches no column leaves
// all six, which is how the complete table is made.
std::vector<TableColumn> EffectColumnsWithout(const std::u16string& missing)
{
    std::vector<TableColumn> columns;
    // The temporary vector lives until the loop ends, so the references into it stay valid.
    for (const TableColumn& column : std::vector<TableColumn>{{u"Name", kText},
                                                              {u"Filename", kText},
                                                              {u"EditorPlaceable", kInt},
                                                              {u"IsMature", kInt},
                                                              {u"Editor_ScaleMin", kReal},
                                                              {u"Editor_ScaleMax", kReal}})
        if (column.m_Name != missing)
            columns.push_back(column);
    return columns;
}

bool LoadObjects(TypeManagers& managers)
{
    return managers.m_Objects.LoadObjectTable();
}

bool LoadUnits(TypeManagers& managers)
{
    return managers.m_Units.LoadUnitTable();
}

// The object and unit cases are kept apart from the building and effect ones. TypeCases appends
// them to its own list, so they run through the same test.
std::vector<TypeLoaderCase> ObjectCases()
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
             // The rows have IDs 0 and 3, so there are four records, two of them gaps.
             ASSERT_EQ(m.m_Objects.GetNumObjectDatas(), 4u);
             const EditorObjectData& rock = Row(m.m_Objects, 0);
             EXPECT_TRUE(rock.m_IsPresent);
             EXPECT_TRUE(rock.m_Name.IsEqual(V_String(u"Rock")));
             EXPECT_TRUE(rock.m_EnumName.IsEqual(V_String(u"OBJECT_ROCK")));
             EXPECT_EQ(rock.m_ModelID, V_MAX_ULONG) << "a table without Model keeps -1";
             // The cell holds 3 and is taken over as it is. For the tree the same cell is an empty
             // text, which reads as 0 and not as V_MAX_ULONG.
             EXPECT_EQ(rock.m_ModelEventID, 3u);
             EXPECT_EQ(rock.m_DecalID, 4u) << "without BibDecal the decal is SpotShadowDecal's";
             EXPECT_TRUE(rock.m_IsJumpLink);
             EXPECT_EQ(rock.m_JumpLinkPatherCategory, 0) << "a missing category column reads 0 on every row";
             EXPECT_FALSE(rock.m_IsTrap);
             // The table has no such column, yet a present row reads 0. A gap row keeps
             // V_MAX_ULONG, as the loop below checks.
             EXPECT_EQ(rock.m_DefaultPlacesOfPower[1], 0u);
             // The initial amount of 500 exceeds the capacity of 300 and is kept, so the loader
             // does not limit one by the other.
             EXPECT_EQ(rock.m_InitialResources, 500u);
             EXPECT_EQ(rock.m_ResourceCapacity, 300u);
             EXPECT_TRUE(rock.m_HasHealth);
             EXPECT_FALSE(rock.m_IsEditorPlaceable) << "an empty text is 0";
             // Unlike the places of power, a missing RenderState column leaves the default of
             // V_MAX_ULONG even on a present row.
             EXPECT_EQ(rock.m_RenderState, V_MAX_ULONG);
             EXPECT_EQ(rock.m_ScaleMax[0], 1.5f);
             EXPECT_TRUE(rock.m_KeepsRatio);
             const EditorObjectData& tree = Row(m.m_Objects, 3);
             EXPECT_EQ(tree.m_ModelEventID, 0u);
             EXPECT_EQ(tree.m_DecalID, 0u) << "an empty first decal column is 0, the next is not read";
             EXPECT_TRUE(tree.m_IsEditorPlaceable);
             // Gap records are never written from the table, so they show the defaults of the
             // type: category -1 where a present row without the column has 0.
             for (uint32_t gap : {1u, 2u})
             {
                 const EditorObjectData& missing = Row(m.m_Objects, gap);
                 EXPECT_FALSE(missing.m_IsPresent) << gap;
                 EXPECT_EQ(missing.m_JumpLinkPatherCategory, -1) << "a missing row keeps its defaults";
                 EXPECT_FALSE(missing.m_IsEditorPlaceable);
                 EXPECT_EQ(missing.m_DefaultPlacesOfPower[0], V_MAX_ULONG);
             }
             // A tree item names a record by its placeable type and row index, and the index
             // equals the row's ID.
             const EditorObjectKey* pKey = m.m_Objects.GetTreeItem(3);
             ASSERT_NE(pKey, nullptr);
             EXPECT_EQ(pKey->m_PlaceableType, uint32_t{PLACEABLE_OBJECT_TYPE_OBJECT});
             EXPECT_EQ(pKey->m_TypeIndex, 3u);
             // 4 is the first index past the end and answers null without a report.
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
             // One cell gives both limits: the maximum is the value, the minimum its negation. So
             // 10 becomes -10 to 10, while 270 exceeds 180 and becomes -180 to 180.
             const struct
             {
                 uint32_t row, axis;
                 // A negative cell is not corrected: -30 gives a minimum of 30 and a maximum of
                 // -30. Axis 1 has no column in this table and reads 0.
                 float min, max;
             } limits[] = {{0, 0, -10, 10}, {0, 2, -180, 180}, {1, 0, 0, 0}, {1, 2, -45, 45},
                           {2, 2, 30, -30}, {0, 1, 0, 0}};
             for (const auto& l : limits)
             {
                 // Without the row and axis in the trace, a failure in this loop would not say
                 // which entry it belongs to.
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
             // An empty cell and a missing column differ: the empty one is row 0, whereas the
             // first case, with no Model column, keeps V_MAX_ULONG.
             EXPECT_EQ(a.m_ModelID, 0u) << "an empty Model is row 0";
             EXPECT_EQ(a.m_SecondModelID, 6u);
             // The text -1 read as an unsigned number wraps to the largest value, which is also
             // the default that a missing column leaves.
             EXPECT_EQ(a.m_RenderState, V_MAX_ULONG) << "-1 read unsigned is none";
             EXPECT_TRUE(a.m_UsesStencilShadows);
             EXPECT_TRUE(a.m_IsTrap);
             EXPECT_EQ(a.m_JumpLinkPatherCategory, 2);
             // The columns count from 1 and the array from 0, so DefaultPlaceOfPower3 fills index
             // 2.
             EXPECT_EQ(a.m_DefaultPlacesOfPower[2], 7u);
             EXPECT_TRUE(a.m_IsShownInMinimap);
             EXPECT_TRUE(a.m_IsWalkable);
             // Both decal columns are present, with 5 and 4, so the order of preference decides
             // and not which of them exists.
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
             // IDs 0 and 2 make three records, with row 1 as the gap.
             ASSERT_EQ(m.m_Units.GetNumObjectDatas(), 3u);
             // Both rows have 1 in UseStencilShadows and in IsTrap, so a unit loader that read
             // either column would turn these checks true.
             for (uint32_t row : {0u, 2u})
             {
                 EXPECT_FALSE(Row(m.m_Units, row).m_UsesStencilShadows) << row;
                 EXPECT_FALSE(Row(m.m_Units, row).m_IsTrap) << "not a unit column";
             }
             EXPECT_FALSE(Row(m.m_Units, 0).m_IsEditorPlaceable) << "an empty text is 0";
             EXPECT_TRUE(Row(m.m_Units, 2).m_IsEditorPlaceable);
             EXPECT_FALSE(Row(m.m_Units, 1).m_IsPresent);
             // The default differs by type: a gap among the objects is not placeable, a gap among
             // the units is.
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
             // The cells hold the texts 1 and 0, so this also shows that a number stored as text
             // is converted.
             EXPECT_TRUE(Row(m.m_Units, 0).m_UsesStencilShadows);
             EXPECT_FALSE(Row(m.m_Units, 1).m_UsesStencilShadows);
             // MaxHealth is a plain integer column in the same table, so text and integer cells
             // mix within one row.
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
             // The highest ID is 3, so there are four groups although the table has three rows.
             ASSERT_EQ(m.m_Objects.GetNumHierarchyDatas(), 4u);
             // Row 1 has an empty Parent and becomes a child of group 0. Row 2 is the gap and
             // keeps -1, the same value a top-level group has.
             const int32_t parents[] = {-1, 0, -1, 1};
             // Since a gap and a top-level group share the parent -1, only this flag tells them
             // apart.
             const bool present[] = {true, true, false, true};
             for (uint32_t row = 0; row < 4; ++row)
             {
                 EXPECT_EQ(m.m_Objects.GetHierarchyData(row)->m_IsPresent, present[row]) << row;
                 EXPECT_EQ(m.m_Objects.GetHierarchyData(row)->m_Parent, parents[row]) << row;
             }
             EXPECT_TRUE(m.m_Objects.GetHierarchyData(3)->m_Name.IsEqual(V_String(u"Trees")));
             // Asking for a group past the end yields null and raises no report.
             EXPECT_EQ(m.m_Objects.GetHierarchyData(4), nullptr);
         }},
        {"unit groups without Name are reported",
         u"Editor_UnitHierarchies",
         MakeTable({{u"Parent", kInt}}, {{0, u"H_FOOT", {I(-1)}}}),
         [](TypeManagers& m) { return m.m_Units.LoadHierarchyTable(); },
         [](const TypeManagers& m)
         {
             // The missing Name column is reported, but the row is still counted and the load
             // succeeds.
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
// Collects the cases of every type manager: those written out here, one generated for each Effects
// column, and the object and unit ones.
std::vector<TypeLoaderCase> TypeCases()
{
    std::vector<TypeLoaderCase> cases = {
        {"without BibDecal the ground decal comes from SpotShadowDecal, not Decal",
         u"Buildings",
         MakeTable({{u"Name", kText}, {u"SpotShadowDecal", kInt}, {u"Decal", kInt}},
                   {{0, u"BUILDING_HUT", {T(u"Hut"), I(4), I(9)}}, {1, u"BUILDING_BARN", {T(u"Barn"), T(u""), I(9)}}}),
         LoadBuildings,
         [](const TypeManagers& m)
         {
             // Decal holds 9 in both rows and must not appear. The hut takes the 4 from
             // SpotShadowDecal, and the barn's empty cell there gives 0 instead of falling through
             // to the 9.
             EXPECT_EQ(Building(m, 0).m_DecalID, 4u);
             EXPECT_EQ(Building(m, 1).m_DecalID, 0u) << "an empty text of the first decal column is 0";
             EXPECT_TRUE(Building(m, 0).m_Name.IsEqual(V_String(u"Hut")));
             EXPECT_TRUE(Building(m, 1).m_EnumName.IsEqual(V_String(u"BUILDING_BARN")));
         }},
        {"BibDecal wins over the other two decal columns",
         u"Buildings",
         MakeTable({{u"Decal", kInt}, {u"BibDecal", kInt}, {u"SpotShadowDecal", kInt}},
                   {{0, u"BUILDING_HUT", {I(9), I(2), I(4)}}}),
         LoadBuildings,
         [](const TypeManagers& m) { EXPECT_EQ(Building(m, 0).m_DecalID, 2u); }},
        {"a rotation limit above a half turn allows the circle; others are taken both ways; empty is 0",
         u"Buildings",
         MakeTable({{u"Editor_RotationMaxX", kText}, {u"Editor_RotationMaxZ", kText}},
                   {{0, u"BUILDING_A", {T(u"10"), T(u"270")}},
                    {1, u"BUILDING_B", {T(u"-10"), T(u"45")}},
                    {2, u"BUILDING_C", {T(u""), T(u"")}}}),
         LoadBuildings,
         [](const TypeManagers& m)
         {
             // The same rule as for the objects: -10 gives a minimum of 10 and a maximum of -10,
             // 270 opens the full circle, and the axis without a column reads 0.
             const struct
             {
                 uint32_t row, axis;
                 float min, max;
             } limits[] = {{0, 0, -10, 10},  {0, 2, -180, 180}, {1, 0, 10, -10}, {1, 2, -45, 45},
                           {2, 0, 0, 0},     {2, 2, 0, 0},      {0, 1, 0, 0}};
             for (const auto& l : limits)
             {
                 SCOPED_TRACE(testing::Message() << "row " << l.row << " axis " << l.axis);
                 EXPECT_EQ(Building(m, l.row).m_RotationMin[l.axis], l.min);
                 EXPECT_EQ(Building(m, l.row).m_RotationMax[l.axis], l.max);
             }
         }},
        {"missing optional columns keep the type defaults; rows of a gap stay unloaded",
         u"Buildings",
         MakeTable({{u"Name", kText}, {u"Model", kInt}, {u"MaxHealth", kInt}, {u"Editor_CreatesImpassable", kInt}},
                   {{0, u"BUILDING_A", {T(u"A"), I(-1), I(1500), I(1)}}, {3, u"BUILDING_D", {T(u"D"), I(7), I(0), I(0)}}}),
         LoadBuildings,
         [](const TypeManagers& m)
         {
             // IDs 0 and 3 make four records, and rows 1 and 2 are never filled.
             ASSERT_EQ(m.m_Buildings.GetNumObjectDatas(), 4u);
             const EditorObjectData& a = Building(m, 0);
             EXPECT_TRUE(a.m_IsPresent);
             // The cell holds -1, which becomes V_MAX_ULONG. The model event below has the same
             // value for another reason: its column does not exist.
             EXPECT_EQ(a.m_ModelID, V_MAX_ULONG);
             EXPECT_EQ(a.m_ModelEventID, V_MAX_ULONG);
             EXPECT_EQ(a.m_MaxHealth, 1500u);
             EXPECT_TRUE(a.m_CreatesImpassable);
             EXPECT_TRUE(a.m_IsEditorPlaceable);
             EXPECT_TRUE(a.m_KeepsRatio);
             EXPECT_EQ(a.m_ScaleMax[1], 1.5f);
             EXPECT_EQ(a.m_ScaleMin[2], 0.5f);
             // The table has no rotation column at all, so the default of a free turn about z
             // remains. An empty cell in an existing column would give 0 instead.
             EXPECT_EQ(a.m_RotationMin[2], -180.0f);
             // None of the three possible decal columns exists, so the record keeps its default,
             // not the 0 of an empty cell.
             EXPECT_EQ(a.m_DecalID, V_MAX_ULONG);
             EXPECT_EQ(a.m_HierarchyPosition, -1);
             EXPECT_EQ(Building(m, 3).m_ModelID, 7u);
             EXPECT_FALSE(Building(m, 1).m_IsPresent);
             EXPECT_FALSE(Building(m, 2).m_IsPresent);
             const EditorObjectKey* pItem = m.m_Buildings.GetTreeItem(3);
             ASSERT_NE(pItem, nullptr);
             // The braces turn the enumerator into uint32_t, so both sides of the comparison have
             // the same type.
             EXPECT_EQ(pItem->m_PlaceableType, uint32_t{PLACEABLE_OBJECT_TYPE_BUILDING});
             EXPECT_EQ(pItem->m_TypeIndex, 3u);
             EXPECT_EQ(m.m_Buildings.GetTreeItem(4), nullptr);
         }},
        {"an empty Buildings table loads nothing and succeeds",
         u"Buildings",
         MakeTable({{u"Name", kText}}, {}),
         LoadBuildings,
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Buildings.GetNumObjectDatas(), 0u); }},
        {"an empty Parent makes a child of record 0; -1 is a top-level node",
         u"Editor_BuildingHierarchies",
         MakeTable({{u"Name", kText}, {u"Parent", kText}},
                   {{0, u"H_CASTLES", {T(u"Castles"), T(u"-1")}},
                    {1, u"H_TOWERS", {T(u"Towers"), T(u"")}},
                    {2, u"H_WALLS", {T(u"Walls"), T(u"1")}}}),
         [](TypeManagers& m) { return m.m_Buildings.LoadHierarchyTable(); },
         [](const TypeManagers& m)
         {
             ASSERT_EQ(m.m_Buildings.GetNumHierarchyDatas(), 3u);
             // Castles is given -1 and stays at the top. Towers has an empty cell, which reads as
             // 0 and so places it under Castles, and Walls names record 1 directly.
             const int32_t parents[] = {-1, 0, 1};
             for (uint32_t row = 0; row < 3; ++row)
             {
                 EXPECT_TRUE(m.m_Buildings.GetHierarchyData(row)->m_IsPresent);
                 EXPECT_EQ(m.m_Buildings.GetHierarchyData(row)->m_Parent, parents[row]) << row;
             }
             EXPECT_TRUE(m.m_Buildings.GetHierarchyData(2)->m_Name.IsEqual(V_String(u"Walls")));
             EXPECT_EQ(m.m_Buildings.GetHierarchyData(3), nullptr);
         }},
        {"a hierarchy without Parent is reported",
         u"Editor_BuildingHierarchies",
         MakeTable({{u"Name", kText}}, {{0, u"H_CASTLES", {T(u"Castles")}}}),
         [](TypeManagers& m) { return m.m_Buildings.LoadHierarchyTable(); },
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Buildings.GetHierarchyData(0)->m_Parent, 0); },
         {u"parentColumnIndex != V_MAX_ULONG"}},
        {"a missing hierarchy table is reported",
         u"Buildings",
         MakeTable({{u"Name", kText}}, {}),
         [](TypeManagers& m) { return m.m_Buildings.LoadHierarchyTable(); },
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Buildings.GetNumHierarchyDatas(), 0u); },
         {u"objectHierarchiesTableIndex != V_MAX_ULONG"}},
        {"every Effects column is read; an empty text is 0",
         u"Effects",
         MakeTable(EffectColumnsWithout(u""),
                   {{0, u"EFFECT_FIRE", {T(u"Fire"), T(u"Fire.eft"), I(1), I(0), R(0.5f), R(2.5f)}},
                    {2, u"EFFECT_SMOKE", {T(u"Smoke"), T(u"Smoke.eft"), I(0), I(3), T(u""), T(u"")}}}),
         [](TypeManagers& m) { return m.m_Effects.LoadEffectTable(); },
         [](const TypeManagers& m)
         {
             // IDs 0 and 2 give three records, with the gap at index 1.
             ASSERT_EQ(m.m_Effects.GetNumEffectDatas(), 3u);
             const EditorEffectData& fire = *m.m_Effects.GetEffectData(0);
             EXPECT_TRUE(fire.m_IsPresent);
             EXPECT_TRUE(fire.m_Name.IsEqual(V_String(u"Fire")));
             EXPECT_TRUE(fire.m_EnumName.IsEqual(V_String(u"EFFECT_FIRE")));
             EXPECT_TRUE(fire.m_FileName.IsEqual(V_String(u"Fire.eft")));
             EXPECT_TRUE(fire.m_IsEditorPlaceable);
             EXPECT_FALSE(fire.m_IsMature);
             EXPECT_EQ(fire.m_ScaleMin, 0.5f);
             EXPECT_EQ(fire.m_ScaleMax, 2.5f);
             EXPECT_FALSE(m.m_Effects.GetEffectData(1)->m_IsPresent);
             const EditorEffectData& smoke = *m.m_Effects.GetEffectData(2);
             EXPECT_FALSE(smoke.m_IsEditorPlaceable);
             // The cell holds 3, so the flag is set by any value other than 0, not just by 1.
             EXPECT_TRUE(smoke.m_IsMature);
             // An empty scale reads as 0.0 and does not fall back on a default scale.
             EXPECT_EQ(smoke.m_ScaleMax, 0.0f);
             EXPECT_EQ(m.m_Effects.GetTreeItem(2)->m_PlaceableType, uint32_t{PLACEABLE_OBJECT_TYPE_EFFECT});
         }},
        {"a missing Effects table fails the load",
         u"Buildings",
         MakeTable({{u"Name", kText}}, {}),
         [](TypeManagers& m) { return m.m_Effects.LoadEffectTable(); },
         [](const TypeManagers& m) { EXPECT_EQ(m.m_Effects.GetNumEffectDatas(), 0u); },
         {u"effectsTableIndex != V_MAX_ULONG"},
         false},
    };
    // Pairs each column with the report its absence raises, so that a loader that noticed the
    // wrong column would fail the case.
    const struct
    {
        const char16_t* column;
        const char16_t* assertion;
    } effectColumns[] = {{u"Name", u"nameColumnIndex != V_MAX_ULONG"},
                         {u"Filename", u"fileNameColumnIndex != V_MAX_ULONG"},
                         {u"EditorPlaceable", u"editorPlaceableColumnIndex != V_MAX_ULONG"},
                         {u"IsMature", u"matureColumnIndex != V_MAX_ULONG"},
                         {u"Editor_ScaleMin", u"minScaleColumnIndex != V_MAX_ULONG"},
                         {u"Editor_ScaleMax", u"maxScaleColumnIndex != V_MAX_ULONG"}};
    for (const auto& missing : effectColumns)
    {
        // With one of the six columns left out, a row has five cells. They are all 1, text columns
        // included, since the load stops and keeps no record of them.
        std::vector<TableCell> values(5, I(1));
        // The six cases share one description, and it is the expected assertion that differs
        // between them.
        cases.push_back({"an Effects table without one of its six columns stops the load",
                         u"Effects",
                         MakeTable(EffectColumnsWithout(missing.column), {{0, u"EFFECT_FIRE", values}}),
                         [](TypeManagers& m) { return m.m_Effects.LoadEffectTable(); },
                         [](const TypeManagers& m) { EXPECT_EQ(m.m_Effects.GetNumEffectDatas(), 0u); },
                         {missing.assertion},
                         false});
    }
    // The returned vector lives until the loop ends, so its elements can be moved out instead of
    // copied with their table contents.
    for (TypeLoaderCase& c : ObjectCases())
        cases.push_back(std::move(c));
    return cases;
}
} // namespace

TEST(TypeTableLoader, TableCases)
{
    // The loop variable refers into the temporary vector, which stays alive for the whole loop.
    for (TypeLoaderCase& c : TypeCases())
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(testing::Message() << c.contents.m_Columns.size() << " columns");
        Win32TestFolder folder;
        // The folder is new for each case, so a table from an earlier case cannot be found by a
        // loader that expects it to be missing.
        ASSERT_TRUE(OpenDatabase(folder, {{c.table, c.contents}}));
        // The managers are created outside the passes, so the second load meets the filled records
        // of the first.
        TypeManagers managers;
        // A second load frees the first records and builds the same ones again.
        for (int pass = 0; pass < 2; ++pass)
        {
            // The reports have to be announced again in each pass, before the load, because each
            // load raises them.
            for (const std::u16string& assertion : c.assertions)
                VorneTest::ExpectAssertion(assertion);
            EXPECT_EQ(c.load(managers), c.result);
            // An ASSERT that fails inside a check leaves only that function. The second pass and
            // the shutdown below still run, so one bad case does not keep the next from opening
            // its database.
            c.check(managers);
        }
        // The shutdown comes before the folder goes out of scope at the end of the iteration.
        V_ToolResource::Shutdown();
    }
}

TEST(TypeTableLoader, WithoutADatabaseNothingLoads)
{
    // Closes a database that an earlier test may have left open, so that this test does not depend
    // on the order of the tests.
    V_ToolResource::Shutdown();
    TypeManagers managers;
    // Without a database the loaders return false and no report is expected. That differs from a
    // database lacking the Units table, where the load reports it and returns true.
    EXPECT_FALSE(managers.m_Objects.LoadObjectTable());
    EXPECT_FALSE(managers.m_Units.LoadUnitTable());
    EXPECT_FALSE(managers.m_Objects.LoadHierarchyTable());
    EXPECT_EQ(managers.m_Objects.GetNumObjectDatas(), 0u);
    // The object manager answers null quietly for an index outside its records.
    EXPECT_EQ(managers.m_Units.GetObjectData(0), nullptr);
    EXPECT_FALSE(managers.m_Buildings.LoadBuildingTable());
    EXPECT_FALSE(managers.m_Effects.LoadEffectTable());
    EXPECT_EQ(managers.m_Buildings.GetNumObjectDatas(), 0u);
    // The effect manager also answers null for an index it does not have, but raises a report
    // first. Index 0 is already outside when nothing is loaded.
    VorneTest::ExpectAssertion(u"effectIndex < m_NumEditorEffectDatas");
    EXPECT_EQ(managers.m_Effects.GetEffectData(0), nullptr);
}
