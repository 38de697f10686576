// The tables that shape a level's ground: the pathing categories handed to both terrain layers of the level, and
// the terrain sets with their file names.

#include "editor/database/MedDatabase.h"
#include "editor/database/MedTableLoader.h"
#include "game/TerrainSet.h"

#include "V_Standard/files/V_PathName.h"

#include <iterator>

// Loads pathing categories and terrain sets, and keeps terrain file names in a list beside the set
// records. Pathing categories must be loaded before the level's path data is created for layers 0
// and 1, so one method does both in that order. Terrain sets come in two parts: LoadTerrainSets
// fills the records, and LoadTerrainSetFileNames fills the list and, if given one, a combo box.
// GetTerrainSetTitle joins the two by ID, so both must have run before it can show a set's own
// name.
bool MedDatabase::LoadPathingCategories()
{
    static const MedColumn columns[] = {
        {u"Name", nullptr}, {u"MaxSlope", nullptr}, {u"MaxWaterDepth", nullptr},
        {u"HasRegions", nullptr}, {u"MaxRegionSize", nullptr},
    };
    // An empty table still gives both layers an array of no categories. A table or count that cannot be had fails
    // the load: there is no array to hand to the level.
    static const MedTableLoad load{.m_Table = u"PathingCategories",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = columns,
                                   .m_NumColumns = std::size(columns),
                                   .m_ArrayAssertion = u"m_pEditorPathingCategoryData",
                                   .m_EntryAssertion = u"recordValue < m_NumEditorPathingCategoryDatas",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__,
                                   .m_IsRegistered = true,
                                   .m_NeedsDatabase = false,
                                   .m_WhenEmpty = MedEmptyTable::EmptyArray,
                                   .m_EmptyAssertion = u"m_NumEditorPathingCategoryDatas > 0",
                                   .m_FailsWithoutCount = true};
    const bool loaded = MedTableLoader::Load(load, m_pEditorPathingCategoryData, m_NumEditorPathingCategoryDatas,
                                             [](EditorPathingCategoryData& record, const MedTableLoader::Row& row)
                                             {
                                                 record.m_IsValidEntry = true;
                                                 record.m_EnumName = row.m_EnumName;
                                                 // Keeps the row's ID in the record, so code holding
                                                 // just the record can still tell which category it
                                                 // is.
                                                 record.m_RowID = row.m_ID;
                                                 record.m_Name = row.m_pColumns[0];
                                                 record.m_MaxSlope = MedToFloat(row.m_pColumns[1]);
                                                 record.m_MaxWaterDepth = MedToFloat(row.m_pColumns[2]);
                                                 record.m_HasRegions = MedToSignedFlag(row.m_pColumns[3]);
                                                 record.m_MaxRegionSize = MedToSigned(row.m_pColumns[4]);
                                             });
    // Leaves before anything below is touched, so a failed load creates no path data and does not
    // reset the painting state.
    if (!loaded)
        return false;
    // Runs after the load because it hands the fresh category array to the level; called earlier,
    // the layers would get the previous contents.
    CreateLevelPathData(0);
    CreateLevelPathData(1);
    // Drops the selection, since an index chosen from an earlier table may not exist in the new
    // one. The display and painting flags are cleared along with it.
    m_CurrentPathingCategory = V_MAX_ULONG;
    m_DisplayUserPassability = false;
    m_IsPaintingImpassability = false;
    m_IsPaintingPassability = false;
    return true;
}

bool MedDatabase::LoadTerrainSets()
{
    // No columns are requested, so the lambda must not read row.m_pColumns. The Filename column is
    // read separately by LoadTerrainSetFileNames.
    static const MedTableLoad load{.m_Table = u"TerrainSets",
                                   .m_TableAssertion = u"tableIndex != V_MAX_ULONG",
                                   .m_pColumns = nullptr,
                                   .m_NumColumns = 0,
                                   .m_ArrayAssertion = u"m_pEditorTerrainSetData",
                                   .m_EntryAssertion = u"entryID < numTotalResources",
                                   .m_SourceFile = u"" __FILE__,
                                   .m_Line = __LINE__};
    return MedTableLoader::Load(load, m_pEditorTerrainSetData, m_NumEditorTerrainSetDatas,
                                [](EditorTerrainSetData& record, const MedTableLoader::Row& row)
                                {
                                    record.m_IsValidEntry = true;
                                    record.m_EnumName = row.m_EnumName;
                                });
}

// Returns a pointer into m_TerrainSetFileNames, or null when the list is empty or too short. The
// pointer is good until LoadTerrainSetFileNames next clears the list, so callers should not keep
// it.
const V_String* MedDatabase::GetTerrainSetFileName(uint32_t terrainSetID) const
{
    auto* node = m_TerrainSetFileNames.GetHeadNode();
    // The ID is used as a position in fetch order: ID 0 stays on the head, and ID 2 steps twice to
    // the third node.
    for (uint32_t row = 0; node != nullptr && row < terrainSetID; ++row)
        node = node->next;
    return node != nullptr ? &node->element : nullptr;
}

// Prefers the name stored in the terrain set's file and falls back to the row's enum name. An ID
// past the table gives an empty string. The file is loaded on every call, so avoid calling this in
// a tight loop.
V_String MedDatabase::GetTerrainSetTitle(uint32_t terrainSetID) const
{
    V_String title;
    if (terrainSetID >= m_NumEditorTerrainSetDatas || m_pEditorTerrainSetData == nullptr)
        return title;
    // Set first, so a missing file name, a failed load or an empty name in the file all leave a
    // usable title.
    title = m_pEditorTerrainSetData[terrainSetID].m_EnumName;
    TerrainSet set;
    if (const V_String* pFileName = GetTerrainSetFileName(terrainSetID);
        pFileName != nullptr && set.Load(pFileName->GetBuffer(), g_hTerrainSetsArchive) && !set.m_Name.IsEmpty())
        title = set.m_Name;
    return title;
}

// Rebuilds the file name list and can fill a combo box in the same pass; pass null to refresh the
// list alone. Items are added to whatever the box already holds, since nothing here clears it.
void MedDatabase::LoadTerrainSetFileNames(MedComboBoxItems* pComboBox)
{
    // Clearing comes before the checks, so an early return leaves an empty list and not the names
    // of an older table.
    m_TerrainSetFileNames.FreeAll();
    if (!V_ToolResource::IsInitialized())
    {
        V_ASSERT(V_ToolResource::IsInitialized());
        return;
    }
    const uint32_t terrainSetTableIndex = V_ToolResource::GetTableIndex(V_String(u"TerrainSets"));
    V_ASSERT(terrainSetTableIndex != V_MAX_ULONG);
    if (terrainSetTableIndex == V_MAX_ULONG)
        return;
    const uint32_t fileNameColumnIndex = V_ToolResource::GetColumnIndex(terrainSetTableIndex, V_String(u"Filename"));
    V_ASSERT(fileNameColumnIndex != V_MAX_ULONG);

    V_String enumName;
    V_String fileName;
    bool success = V_ToolResource::BeginQuery(terrainSetTableIndex);
    V_ASSERT(success);
    success = V_ToolResource::BindEnumName(&enumName);
    V_ASSERT(success);
    success = V_ToolResource::BindColumn(fileNameColumnIndex, &fileName);
    V_ASSERT(success);
    success = V_ToolResource::RewindQuery();
    V_ASSERT(success);
    while (V_ToolResource::FetchRow())
    {
        uint32_t rowID = 0;
        success = V_ToolResource::GetEnumValue(terrainSetTableIndex, enumName, rowID);
        V_ASSERT(success);
        // The full name goes into the list, extension included, because GetTerrainSetTitle opens
        // the file by it. It is added before the combo box test so that the list is complete
        // either way.
        m_TerrainSetFileNames.AddTail(fileName);
        if (!pComboBox)
            continue;
        // The extension is cut from a separate copy, because fileName is the buffer bound to the
        // query.
        V_PathName shown;
        shown = fileName;
        shown.RemoveExtension();
        const int32_t item = pComboBox->AddString(shown.GetBuffer());
        // Attaches the row ID to the item at the position AddString returned, so a selection can
        // be traced to its terrain set without relying on the item's place in the box.
        pComboBox->SetItemData(item, rowID);
    }
    V_ToolResource::EndQuery();
}
