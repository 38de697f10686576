// Loads the editor's tables from a game database one of whose tables the input gives: the first byte picks the table
// (its remainder of the sample tables' count), the rest are its rows (TableRowsCodec: IDs, names and values of any
// kind, under the sample table's own columns). The other tables and the archives are the sample data set's. The
// database's own checks run first; what they take, the document's loaders, the placeable type managers' loaders,
// the marker types with the property table each names, the trap types, the dungeon tables and the resource managers'
// sizing must take without a crash, a report or an allocation of a gigabyte. A table with no present row is not tried: the loaders report an empty
// table of those they cannot do without by design.
#include "FuzzSampleData.h"
#include "SampleEditorTables.h"
#include "editor/database/MedDatabase.h"
#include "editor/database/MedResourceSizing.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_BuildingManager.h"
#include "editor/objects/Editor_EffectManager.h"
#include "editor/objects/Editor_UnitManager.h"
#include "sampledata/TableRowsCodec.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Resource/V_ToolScriptExecute.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
const std::vector<SampleTableFile>& SampleTables()
{
    static const std::vector<SampleTableFile> s_Tables = SampleEditorTables::Build();
    return s_Tables;
}

std::u16string DatabaseFile(const std::u16string& name)
{
    return FuzzSampleDataFolder() + u"\\Database\\" + name;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<SampleTableFile>& tables = SampleTables();
    FuzzSampleDataFolder();
    if (size < 1 || size > 1u << 16)
        return 0;
    const SampleTableFile& sample = tables[data[0] % tables.size()];
    TableFileWriter table = sample.m_Writer;
    table.m_Rows = TableRowsCodec::Decode(table.m_Columns, data + 1, size - 1);
    if (std::none_of(table.m_Rows.begin(), table.m_Rows.end(), [](const TableRow& row) { return row.m_IsPresent; }))
        return 0;
    const std::vector<uint8_t> bytes = table.Build();
    const std::u16string tableFile = DatabaseFile(sample.m_Name + u".vqr");
    V_File::SetMemoryFile(tableFile.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));

    V_PathName pack;
    pack = DatabaseFile(u"ZYN.vrp").c_str();
    if (V_ToolResource::Initialize(pack))
    {
        const FuzzInDataFolder inDataFolder;
        MedDatabase database;
        database.LoadTerrainSetFileNames();
        database.OpenArchives();
        // The type managers' tables are read when the document starts its placeable hub.
        Editor_BuildingManager buildings;
        buildings.LoadBuildingTable();
        buildings.LoadHierarchyTable();
        Editor_UnitManager units;
        units.LoadUnitTable();
        units.LoadHierarchyTable();
        Editor_ObjectManager objects;
        objects.LoadObjectTable();
        objects.LoadHierarchyTable();
        Editor_EffectManager effects;
        effects.LoadEffectTable();
        // The marker types, then the property table each type names, then the ambient life kinds.
        Editor_MarkerManager markers;
        if (markers.LoadMarkerTypes() && markers.CreateTypeManagers())
            markers.LoadAmbientLife();
        Editor_TrapManager traps;
        traps.LoadTraps();
        // The dungeon tables, in the hub's order.
        Editor_DungeonManager dungeons;
        dungeons.Init(nullptr);
        database.FreeTables();
        MedResourceSizing::ReleaseManagers();
        V_ToolScriptExecute::Shutdown();
        database.CloseArchives();
    }
    V_ToolResource::Shutdown();
    V_File::SetMemoryFile(tableFile.c_str(), nullptr, 0);
    return 0;
}
