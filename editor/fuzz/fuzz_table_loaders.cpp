// Loads one of the editor's tables from a game database whose other tables are the sample data set's: the first
// byte picks the table (its remainder of the sample tables' count), the rest are its rows (TableRowsCodec: IDs,
// names and values of any kind, under the sample table's own columns). The database's own checks run first; what
// they take, every loader that reads the table must take without a crash, a report or an allocation of a gigabyte.
// A table with no present row is not tried: the loaders report an empty table of those they cannot do without by
// design.
//
// What every input shares is made once per process: the sample data set, its archives opened, each table's file in
// memory. An input then runs only the loaders that read its table (the document's load chain, the placeable type
// managers, the marker types with the property tables they name, the trap types, the dungeon tables, the resource
// managers' sizing), over a database of the tables those loaders read: a whole database and every loader took a
// hundred times as long. The loaders and the tables each reads are listed below; at start-up each table's loaders
// run over the sample rows, and a loader that raises a report there (it reads a table its entry lacks) ends the run.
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
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableRowsCodec.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Resource/V_ToolScriptExecute.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// A loader as the editor runs it, and the tables it reads.
struct TableLoader
{
    const char* m_Name;
    std::vector<std::u16string> m_Tables;
    std::function<void(MedDatabase&)> m_Run;
    // What the loader started outside the database object, let go after the input.
    std::function<void()> m_Release = {};
};

template <typename Manager> std::function<void(MedDatabase&)> TypeTables(bool (Manager::*load)())
{
    return [load](MedDatabase&)
    {
        Manager manager;
        if ((manager.*load)())
            manager.LoadHierarchyTable();
    };
}

std::function<void(MedDatabase&)> Chain(bool (MedDatabase::*load)())
{
    return [load](MedDatabase& database) { (database.*load)(); };
}

const std::vector<TableLoader>& Loaders()
{
    static const std::vector<TableLoader> s_Loaders = {
        {"terrain set file names", {u"TerrainSets"}, [](MedDatabase& database) { database.LoadTerrainSetFileNames(); }},
        {"resource sizing",
         {u"Effects", u"Materials", u"ShaderEffects", u"SoundEvents", u"TextureAnimations", u"Textures", u"UVAs"},
         [](MedDatabase&) { MedResourceSizing::SizeManagers(); },
         [] { MedResourceSizing::ReleaseManagers(); }},
        {"pathing categories", {u"PathingCategories"}, Chain(&MedDatabase::LoadPathingCategories)},
        {"models", {u"Models"}, Chain(&MedDatabase::LoadModels)},
        {"model events", {u"ModelEvents"}, Chain(&MedDatabase::LoadModelEvents)},
        {"model classes", {u"ModelClasses"}, Chain(&MedDatabase::LoadModelClasses)},
        {"clans", {u"Clans"}, Chain(&MedDatabase::LoadClans)},
        {"team colours", {u"TeamColors"}, Chain(&MedDatabase::LoadTeamColors)},
        {"render states", {u"RenderStates"}, Chain(&MedDatabase::LoadRenderStates)},
        {"joint flags", {u"JointFlags"}, Chain(&MedDatabase::LoadJointFlags)},
        {"decals", {u"Decals"}, Chain(&MedDatabase::LoadDecals)},
        {"game resources", {u"GameResources"}, Chain(&MedDatabase::LoadGameResources)},
        {"multiplayer game modes", {u"MultiplayerGameModes"}, Chain(&MedDatabase::LoadMultiplayerGameModes)},
        {"sky boxes", {u"SkyBoxes"}, Chain(&MedDatabase::LoadSkyBoxes)},
        {"sky domes", {u"SkyDomes"}, Chain(&MedDatabase::LoadSkyDomes)},
        {"terrain sets", {u"TerrainSets"}, Chain(&MedDatabase::LoadTerrainSets)},
        {"materials", {u"Materials"}, Chain(&MedDatabase::LoadMaterials)},
        {"hyper-terrain types", {u"HyperTerrainTypes"}, Chain(&MedDatabase::LoadHyperTerrainTypes)},
        {"hyper-terrain levels", {u"HyperTerrainLODLevels"}, Chain(&MedDatabase::LoadHyperTerrainLODLevels)},
        {"environment maps", {u"EnvironmentMaps"}, Chain(&MedDatabase::LoadEnvironmentMaps)},
        {"sound environments", {u"SoundEnvironments"}, Chain(&MedDatabase::LoadSoundEnvironments)},
        {"UV animations", {u"UVAs"}, Chain(&MedDatabase::LoadUVAs)},
        {"texture animations", {u"TextureAnimations"}, Chain(&MedDatabase::LoadTextureAnimations)},
        {"grass UV animations", {u"GrassUVAs"}, Chain(&MedDatabase::LoadGrassUVAs)},
        {"textures", {u"Textures"}, Chain(&MedDatabase::LoadTextures)},
        {"game camera settings",
         {u"GameCameraSettings", u"WorldVariables"},
         Chain(&MedDatabase::LoadGameCameraSettings)},
        {"unit object drops", {u"UnitObjectDrops"}, Chain(&MedDatabase::LoadUnitObjectDrops)},
        {"unit override parameters", {u"UnitOverrideParameters"}, Chain(&MedDatabase::LoadUnitOverrideParameters)},
        {"resource levels", {u"ResourceLevels"}, Chain(&MedDatabase::LoadResourceLevels)},
        {"buildings",
         {u"Buildings", u"Editor_BuildingHierarchies"},
         TypeTables(&Editor_BuildingManager::LoadBuildingTable)},
        {"units", {u"Units", u"Editor_UnitHierarchies"}, TypeTables(&Editor_UnitManager::LoadUnitTable)},
        {"objects", {u"Objects", u"Editor_ObjectHierarchies"}, TypeTables(&Editor_ObjectManager::LoadObjectTable)},
        {"effects",
         {u"Effects"},
         [](MedDatabase&)
         {
             Editor_EffectManager effects;
             effects.LoadEffectTable();
         }},
        {"marker types",
         {u"TessaranMarkerTypes", u"ScriptWaypointProperties", u"CreatureSpawnProperties", u"AmbientLife"},
         [](MedDatabase&)
         {
             Editor_MarkerManager markers;
             if (markers.LoadMarkerTypes() && markers.CreateTypeManagers())
                 markers.LoadAmbientLife();
         }},
        {"traps",
         {u"Traps"},
         [](MedDatabase&)
         {
             Editor_TrapManager traps;
             traps.LoadTraps();
         }},
        {"dungeons",
         {u"DungeonEntrances", u"DungeonRoomObjects", u"DungeonRoomVariants", u"DungeonCapObjects"},
         [](MedDatabase&)
         {
             Editor_DungeonManager dungeons;
             dungeons.Init(nullptr);
         }},
    };
    return s_Loaders;
}

// A file of the sample data set's database, and a file of the databases the inputs are read in, which lie in memory
// under a short path (the files in memory are told apart by comparing whole paths).
std::u16string DatabaseFile(const std::u16string& name)
{
    return FuzzSampleDataFolder() + u"\\Database\\" + name;
}

std::u16string InputDatabaseFile(const std::u16string& name)
{
    return u"\\db\\" + name;
}

// One sample table: its rows' writer, the loaders that read it, and the database those loaders read (a pack of
// their tables).
struct TableCase
{
    const SampleTableFile* m_pTable;
    std::vector<const TableLoader*> m_Loaders;
    std::vector<std::u16string> m_PackTables;
    std::vector<uint8_t> m_Pack;
};

struct Shared
{
    // The database object that opened the archives; it closes them when the process ends.
    MedDatabase m_Archives;
    std::vector<SampleTableFile> m_Tables = SampleEditorTables::Build();
    std::map<std::u16string, std::vector<uint8_t>> m_TableBytes;
    std::vector<TableCase> m_Cases;
};

// The case's pack and tables are memory files only while it runs: the files in memory are looked up one by one, so
// a hundred of them made every open a long search.
void RunCase(const Shared& shared, const TableCase& tableCase, const std::vector<uint8_t>& tableBytes)
{
    const std::u16string packPath = InputDatabaseFile(u"ZYN.vrp");
    V_File::SetMemoryFile(packPath.c_str(), tableCase.m_Pack.data(), static_cast<uint32_t>(tableCase.m_Pack.size()));
    for (const std::u16string& name : tableCase.m_PackTables)
    {
        const std::vector<uint8_t>& bytes =
            name == tableCase.m_pTable->m_Name ? tableBytes : shared.m_TableBytes.at(name);
        V_File::SetMemoryFile(InputDatabaseFile(name + u".vqr").c_str(), bytes.data(),
                              static_cast<uint32_t>(bytes.size()));
    }
    V_PathName pack;
    pack = packPath.c_str();
    if (V_ToolResource::Initialize(pack))
    {
        MedDatabase database;
        for (const TableLoader* pLoader : tableCase.m_Loaders)
            pLoader->m_Run(database);
        database.FreeTables();
        for (const TableLoader* pLoader : tableCase.m_Loaders)
            if (pLoader->m_Release)
                pLoader->m_Release();
    }
    V_ToolResource::Shutdown();
    for (const std::u16string& name : tableCase.m_PackTables)
        V_File::SetMemoryFile(InputDatabaseFile(name + u".vqr").c_str(), nullptr, 0);
    V_File::SetMemoryFile(packPath.c_str(), nullptr, 0);
}

Shared& TheShared()
{
    static Shared* s_pShared = []
    {
        auto* pShared = new Shared;
        Shared& shared = *pShared;
        // The archives the editor opens with its database stay open for every input.
        {
            V_PathName pack;
            pack = DatabaseFile(u"ZYN.vrp").c_str();
            const FuzzInDataFolder inDataFolder;
            if (!V_ToolResource::Initialize(pack) || !shared.m_Archives.OpenArchives())
                std::abort();
            shared.m_Archives.FreeTables();
            MedResourceSizing::ReleaseManagers();
            V_ToolScriptExecute::Shutdown();
            V_ToolResource::Shutdown();
            std::atexit([] { TheShared().m_Archives.CloseArchives(); });
        }
        for (const SampleTableFile& table : shared.m_Tables)
            shared.m_TableBytes[table.m_Name] = table.m_Writer.Build();
        shared.m_Cases.reserve(shared.m_Tables.size());
        for (const SampleTableFile& table : shared.m_Tables)
        {
            TableCase& tableCase = shared.m_Cases.emplace_back();
            tableCase.m_pTable = &table;
            std::set<std::u16string> read{table.m_Name};
            for (const TableLoader& loader : Loaders())
                if (std::find(loader.m_Tables.begin(), loader.m_Tables.end(), table.m_Name) != loader.m_Tables.end())
                {
                    tableCase.m_Loaders.push_back(&loader);
                    read.insert(loader.m_Tables.begin(), loader.m_Tables.end());
                }
            tableCase.m_PackTables.assign(read.begin(), read.end());
            ResourcePackWriter writer;
            writer.m_Languages = {0};
            writer.m_TableNames = tableCase.m_PackTables;
            tableCase.m_Pack = writer.Build();
        }
        // Every table's loaders take its sample rows without a report: a loader that reads a table its entry does
        // not list ends the run here, before any input.
        for (const TableCase& tableCase : shared.m_Cases)
            RunCase(shared, tableCase, shared.m_TableBytes.at(tableCase.m_pTable->m_Name));
        return pShared;
    }();
    return *s_pShared;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheShared();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Shared& shared = TheShared();
    if (size < 1 || size > 1u << 16)
        return 0;
    const TableCase& tableCase = shared.m_Cases[data[0] % shared.m_Cases.size()];
    TableFileWriter table = tableCase.m_pTable->m_Writer;
    table.m_Rows = TableRowsCodec::Decode(table.m_Columns, data + 1, size - 1);
    if (std::none_of(table.m_Rows.begin(), table.m_Rows.end(), [](const TableRow& row) { return row.m_IsPresent; }))
        return 0;
    RunCase(shared, tableCase, table.Build());
    return 0;
}
