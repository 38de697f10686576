// The Buildings, building hierarchy and Effects tables as their type managers read them, over small fake tables.

#include "MedTestDatabase.h"

#include "editor/objects/Editor_BuildingManager.h"
#include "editor/objects/Editor_EffectManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MedTest;

namespace
{
struct TypeManagers
{
    Editor_BuildingManager m_Buildings;
    Editor_EffectManager m_Effects;
};

struct TypeLoaderCase
{
    const char* what;
    std::u16string table;
    TableFileWriter contents;
    std::function<bool(TypeManagers&)> load;
    std::function<void(const TypeManagers&)> check;
    std::vector<std::u16string> assertions = {};
    bool result = true;
};

bool LoadBuildings(TypeManagers& managers)
{
    return managers.m_Buildings.LoadBuildingTable();
}

const EditorObjectData& Building(const TypeManagers& managers, uint32_t row)
{
    static const EditorObjectData s_None;
    const EditorObjectData* pData = managers.m_Buildings.GetObjectData(row);
    EXPECT_NE(pData, nullptr) << "row " << row;
    return pData != nullptr ? *pData : s_None;
}

std::vector<TableColumn> EffectColumnsWithout(const std::u16string& missing)
{
    std::vector<TableColumn> columns;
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

std::vector<TypeLoaderCase> Cases()
{
    std::vector<TypeLoaderCase> cases = {
        {"without BibDecal the ground decal comes from SpotShadowDecal, not Decal",
         u"Buildings",
         MakeTable({{u"Name", kText}, {u"SpotShadowDecal", kInt}, {u"Decal", kInt}},
                   {{0, u"BUILDING_HUT", {T(u"Hut"), I(4), I(9)}}, {1, u"BUILDING_BARN", {T(u"Barn"), T(u""), I(9)}}}),
         LoadBuildings,
         [](const TypeManagers& m)
         {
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
             ASSERT_EQ(m.m_Buildings.GetNumObjectDatas(), 4u);
             const EditorObjectData& a = Building(m, 0);
             EXPECT_TRUE(a.m_IsPresent);
             EXPECT_EQ(a.m_ModelID, V_MAX_ULONG);
             EXPECT_EQ(a.m_ModelEventID, V_MAX_ULONG);
             EXPECT_EQ(a.m_MaxHealth, 1500u);
             EXPECT_TRUE(a.m_CreatesImpassable);
             EXPECT_TRUE(a.m_IsEditorPlaceable);
             EXPECT_TRUE(a.m_KeepsRatio);
             EXPECT_EQ(a.m_ScaleMax[1], 1.5f);
             EXPECT_EQ(a.m_ScaleMin[2], 0.5f);
             EXPECT_EQ(a.m_RotationMin[2], -180.0f);
             EXPECT_EQ(a.m_DecalID, V_MAX_ULONG);
             EXPECT_EQ(a.m_HierarchyPosition, -1);
             EXPECT_EQ(Building(m, 3).m_ModelID, 7u);
             EXPECT_FALSE(Building(m, 1).m_IsPresent);
             EXPECT_FALSE(Building(m, 2).m_IsPresent);
             const EditorObjectKey* pItem = m.m_Buildings.GetTreeItem(3);
             ASSERT_NE(pItem, nullptr);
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
             EXPECT_TRUE(smoke.m_IsMature);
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
        std::vector<TableCell> values(5, I(1));
        cases.push_back({"an Effects table without one of its six columns stops the load",
                         u"Effects",
                         MakeTable(EffectColumnsWithout(missing.column), {{0, u"EFFECT_FIRE", values}}),
                         [](TypeManagers& m) { return m.m_Effects.LoadEffectTable(); },
                         [](const TypeManagers& m) { EXPECT_EQ(m.m_Effects.GetNumEffectDatas(), 0u); },
                         {missing.assertion},
                         false});
    }
    return cases;
}
} // namespace

TEST(TypeTableLoader, TableCases)
{
    for (TypeLoaderCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(testing::Message() << c.contents.m_Columns.size() << " columns");
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, {{c.table, c.contents}}));
        TypeManagers managers;
        // A second load frees the first records and builds the same ones again.
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const std::u16string& assertion : c.assertions)
                VorneTest::ExpectAssertion(assertion);
            EXPECT_EQ(c.load(managers), c.result);
            c.check(managers);
        }
        V_ToolResource::Shutdown();
    }
}

TEST(TypeTableLoader, WithoutADatabaseNothingLoads)
{
    V_ToolResource::Shutdown();
    TypeManagers managers;
    EXPECT_FALSE(managers.m_Buildings.LoadBuildingTable());
    EXPECT_FALSE(managers.m_Effects.LoadEffectTable());
    EXPECT_EQ(managers.m_Buildings.GetNumObjectDatas(), 0u);
    VorneTest::ExpectAssertion(u"effectIndex < m_NumEditorEffectDatas");
    EXPECT_EQ(managers.m_Effects.GetEffectData(0), nullptr);
}
