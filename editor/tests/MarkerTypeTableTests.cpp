// The marker type table and the property tables its rows name, as the marker manager reads them over small fake
// databases: a database without marker types fails the load after its report.

#include "MedTestDatabase.h"

#include "editor/markup/Editor_MarkerManager.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// The column order is a contract with MarkerTypeRow, which lists its 15 values by position. A
// column added or moved here needs the same change there.
TableFileWriter MarkerTypes(std::vector<TableRow> rows)
{
    return MakeTable({{u"Name", kText},
                      {u"Model", kInt},
                      {u"PropertiesTable", kText},
                      {u"HiddenInFinalRelease", kInt},
                      {u"TiedToGround", kInt},
                      {u"LimitToPassableTerrain", kInt},
                      {u"LimitToLand", kInt},
                      {u"LimitToWater", kInt},
                      {u"MinWaterDepth", kReal},
                      {u"MaxWaterDepth", kReal},
                      {u"BillboardTexture", kInt},
                      {u"MaxMarkers", kInt},
                      {u"Color_Red", kInt},
                      {u"Color_Green", kInt},
                      {u"Color_Blue", kInt}},
                     std::move(rows));
}

// The three limits and both depths are zero, and the last three values are the colour, different
// from each other.
TableRow MarkerTypeRow(uint32_t id, const char16_t* enumName, const char16_t* name, const char16_t* propertiesTable)
{
    return {id,
            enumName,
            {T(name), I(1480), T(propertiesTable), I(0), I(0), I(0), I(0), I(0), R(0.0f), R(0.0f), I(-1), I(4), I(1),
             I(2), I(3)}};
}
} // namespace

TEST(MarkerTypeTables, TypesAndTheirPropertiesLoadAndADatabaseWithoutTypesFails)
{
    // Loading has two stages, and a case says how far it gets. An absent table already fails
    // LoadMarkerTypes, while a table without rows passes it and fails in CreateTypeManagers. The
    // counts are checked after a failure too and must then be zero.
    const struct
    {
        const char* what;
        std::vector<std::pair<std::u16string, TableFileWriter>> tables;
        std::vector<std::u16string> assertions;
        bool typesLoad, managersLoad;
        uint32_t types, properties; // of type 0
    } cases[] = {
        {"a type with a property table",
         {{u"TessaranMarkerTypes", MarkerTypes({MarkerTypeRow(0, u"MARKER_TYPE_GATE", u"Gate", u"GateProperties")})},
          {u"GateProperties",
           MakeTable({{u"Name", kText}, {u"DataType", kText}, {u"DataMin", kReal}, {u"DataMax", kReal},
                      {u"DataDefault", kReal}},
                     {{0, u"GATEPROPERTY_WIDTH", {T(u"Width"), T(u"float"), R(0.0f), R(9.0f), R(3.0f)}},
                      {1, u"GATEPROPERTY_OPEN", {T(u"Open"), T(u"bool"), R(0.0f), R(1.0f), R(1.0f)}}})}},
         {},
         true,
         true,
         1,
         2},
        {"a type naming a table the database lacks has no properties",
         {{u"TessaranMarkerTypes", MarkerTypes({MarkerTypeRow(0, u"MARKER_TYPE_GATE", u"Gate", u"NoSuchTable")})}},
         {},
         true,
         true,
         1,
         0},
        {"no type table", {{u"AmbientLife", MakeTable({{u"Name", kText}}, {})}}, {u"markerTypesTableIndex"}, false,
         false, 0, 0},
        {"a type table without rows", {{u"TessaranMarkerTypes", MarkerTypes({})}},
         {u"m_NumEditorMarkerTypeManagers > 0"}, true, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Win32TestFolder folder;
        ASSERT_TRUE(OpenDatabase(folder, c.tables));
        // Expected assertions are announced before the load that raises them.
        for (const std::u16string& assertion : c.assertions)
            VorneTest::ExpectAssertion(assertion);
        // A new manager for each case keeps types of the case before out of the counts.
        Editor_MarkerManager markers;
        const bool typesLoad = markers.LoadMarkerTypes();
        EXPECT_EQ(typesLoad, c.typesLoad);
        // The second stage runs only after the first succeeded, so managersLoad is not looked at
        // in the case without a table.
        if (typesLoad)
            EXPECT_EQ(markers.CreateTypeManagers(), c.managersLoad);
        EXPECT_EQ(markers.GetNumMarkerTypes(), c.types);
        if (c.types > 0)
        {
            // The manager must exist even when the property table is absent; such a type simply
            // reports 0 properties.
            ASSERT_NE(markers.GetMarkerTypeManager(0), nullptr);
            EXPECT_EQ(markers.GetMarkerTypeManager(0)->GetNumPropertyDatas(), c.properties);
        }
        // The resources are shut down while the case's folder still exists; it goes out of scope
        // at the end of this pass.
        V_ToolResource::Shutdown();
    }
}
