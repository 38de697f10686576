// Opening and saving a level in the editor keeps what it holds: the sample level of the data set, with records of
// every kind, goes through the document's open and save and comes back section by section.

#include "LevelRoundTripFixture.h"

#include "SampleEditorLevel.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/level/SampleLevel.h"

#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/Editor_MonsterSpawn.h"
#include "editor/markup/Editor_MonsterSpawnEntity.h"
#include "editor/markup/Editor_MonsterSpawnGroup.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_MonsterSpawnPoint.h"
#include "editor/markup/Editor_Trap.h"
#include "editor/markup/Editor_TrapEntity.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_ObjectManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/sounds/Editor_SoundManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "mfc/app/CFrameWnd.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
using Bytes = std::vector<uint8_t>;

// The sections of the level file in file order, each through the level's own writer (the camera planes of old
// files are never written).
struct LevelSection
{
    const char* name;
    std::function<bool(Level&, V_File&)> write;
};

const std::vector<LevelSection>& LevelSections()
{
    static const std::vector<LevelSection> sections = {
        {"header", [](Level& l, V_File& f) { return l.SaveHeader(f); }},
        {"markers", [](Level& l, V_File& f) { return l.SaveMarkers(f); }},
        {"terrain layers", [](Level& l, V_File& f) { return l.SaveTerrainLayers(f); }},
        {"string table", [](Level& l, V_File& f) { return l.SaveStringBuffer(f); }},
        {"players", [](Level& l, V_File& f) { return l.SavePlayers(f); }},
        {"objects", [](Level& l, V_File& f) { return l.SaveObjects(f); }},
        {"effects", [](Level& l, V_File& f) { return l.SaveEffects(f); }},
        {"sounds", [](Level& l, V_File& f) { return l.SaveSounds(f); }},
        {"path data", [](Level& l, V_File& f) { return l.SavePathData(f); }},
        {"lakes", [](Level& l, V_File& f) { return l.SaveLakes(f); }},
        {"camera waypoints", [](Level& l, V_File& f) { return l.SaveCameraWaypoints(f); }},
        {"camera paths", [](Level& l, V_File& f) { return l.SaveCameraPaths(f); }},
        {"camera meshes", [](Level& l, V_File& f) { return l.SaveCameraMeshes(f); }},
        {"time of day", [](Level& l, V_File& f) { return l.SaveTimeOfDay(f); }},
        {"lights", [](Level& l, V_File& f) { return l.SaveLights(f); }},
        {"grass", [](Level& l, V_File& f) { return l.SaveGrassSettings(f); }},
        {"decals", [](Level& l, V_File& f) { return l.SaveDecals(f); }},
        {"camera boundaries", [](Level& l, V_File& f) { return l.SaveCameraBoundaries(f); }},
        {"environment", [](Level& l, V_File& f) { return l.SaveEnvironment(f); }},
        {"slope node sets", [](Level& l, V_File& f) { return l.SaveSlopeNodeSets(f); }},
        {"dungeons", [](Level& l, V_File& f) { return l.SaveDungeons(f); }},
        {"nexus grids", [](Level& l, V_File& f) { return l.SaveNexusGrids(f); }},
        {"trans-level cylinders", [](Level& l, V_File& f) { return l.SaveTransLevelCylinders(f); }},
        {"traps", [](Level& l, V_File& f) { return l.SaveTraps(f); }},
        {"unit movement paths", [](Level& l, V_File& f) { return l.SaveUnitMovementPaths(f); }},
        {"camera scenes", [](Level& l, V_File& f) { return l.SaveCameraScenes(f); }},
        {"monster spawns", [](Level& l, V_File& f) { return l.SaveMonsterSpawns(f); }},
    };
    return sections;
}

Editor_SlopeNodeManager& TopSlopeNodes(CMedDoc& doc)
{
    return doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetSlopeNodeManager();
}

using VorneTest::ReadNativeFile;
using VorneTest::WriteNativeFile;

// A level file read back into a level of its own, as its sections' writers would write it again: the level file's
// reader and writer give a file back byte for byte (a light's key frames read reversed are turned round first).
class ReadLevel
{
public:
    explicit ReadLevel(const Bytes& bytes) : m_Bytes(bytes)
    {
        V_File file;
        m_IsRead = file.OpenMemoryBytes(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()), u"level.hvm") &&
                   m_Level.LoadFromFile(file);
        SampleLevel::TurnLightKeyFramesRound(m_Level);
        m_Level.SetStringBuffer(m_Level.m_StringTable);
    }
    ~ReadLevel()
    {
        // The water surfaces the lakes section read go back to the water manager.
        m_Level.Shutdown();
    }

    bool IsRead() const { return m_IsRead; }
    Level& Get() { return m_Level; }

    std::vector<Bytes> Sections()
    {
        std::vector<Bytes> sections;
        for (const LevelSection& section : LevelSections())
        {
            V_File file;
            Bytes bytes;
            uint32_t size = 0;
            if (file.OpenMemoryForWrite(u"section") && section.write(m_Level, file) && file.GetSize(size) &&
                file.GetMemoryData())
                bytes.assign(file.GetMemoryData(), file.GetMemoryData() + size);
            sections.push_back(bytes);
        }
        return sections;
    }

private:
    Bytes m_Bytes;
    Level m_Level;
    bool m_IsRead = false;
};

// Where two sections first differ, for the failure message.
std::string Difference(const Bytes& actual, const Bytes& expected)
{
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    return "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
           ", first difference at byte " + std::to_string(mismatch.first - actual.begin());
}

void ExpectSectionsEqual(const std::vector<Bytes>& actual, const std::vector<Bytes>& expected)
{
    ASSERT_EQ(actual.size(), LevelSections().size());
    ASSERT_EQ(expected.size(), LevelSections().size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        const char* name = LevelSections()[i].name;
        EXPECT_FALSE(expected[i].empty()) << name;
        EXPECT_TRUE(actual[i] == expected[i]) << name << ": " << Difference(actual[i], expected[i]);
    }
}

// What the editor renews in a level it opens and saves, applied to a level read back before its sections are
// written.
enum Renewal : uint32_t
{
    // Camera boundaries, waypoints, camera and unit movement paths and their nodes take new identifiers from the
    // counter.
    RenewCounter = 1,
    // What the import computes afresh is left out: camera path splines and a unit movement path's position spline
    // (its velocity curve is kept), lake water surfaces, and the draw set-up
    // of each layer's terrain (its passes, their materials and coordinate ranges, which the editor terrain gives
    // the layer when it is built over it); the terrain layers section then holds each layer's ground alone.
    WithoutComputed = 2,
};

// What the terrain layers section holds of each layer but its draw set-up: its vertex block (heights, colours,
// flags), its terrain value, cloud switch, mini-map rectangle and passability margins.
Bytes GroundOfLayers(const Level& level)
{
    Bytes ground;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        const TerrainObjectStruct& terrain = level.m_TerrainObjects[layer];
        if (terrain.m_pTerrainObject != nullptr)
        {
            const Bytes vertices = terrain.m_pTerrainObject->PackVertexBlock();
            ground.insert(ground.end(), vertices.begin(), vertices.end());
        }
        LittleEndianBuffer values;
        values.AppendU32(terrain.m_TerrainValue);
        values.AppendU8(terrain.m_CloudsEnabled);
        for (const V_Rect& rect : {level.m_MiniMapRects[layer], level.m_PassabilityMargins[layer]})
            for (float value : {rect.x0, rect.y0, rect.x1, rect.y1})
                values.AppendF32(value);
        ground.insert(ground.end(), values.GetBytes().begin(), values.GetBytes().end());
    }
    return ground;
}

std::vector<Bytes> ReadSections(const Bytes& bytes, uint32_t renewals)
{
    ReadLevel read(bytes);
    EXPECT_TRUE(read.IsRead());
    Level& level = read.Get();
    if (renewals & RenewCounter)
    {
        uint32_t nodes = 0;
        for (uint32_t i = 0; i < level.m_NumCameraPaths; ++i)
            nodes += level.m_pCameraPathData[i].m_NodeList.GetSize();
        for (uint32_t i = 0; i < level.m_NumUnitMovementPaths; ++i)
            nodes += level.m_pUnitMovementPathData[i].m_NodeList.GetSize();
        level.m_LastUniqueID += level.m_NumCameraBoundaries + level.m_NumCamWayPts + level.m_NumCameraPaths +
                                level.m_NumUnitMovementPaths + nodes;
    }
    if (renewals & WithoutComputed)
    {
        for (uint32_t i = 0; i < level.m_NumCameraPaths; ++i)
        {
            CameraPathData& path = level.m_pCameraPathData[i];
            for (V_VectorSpline* pSpline :
                 {&path.m_EyeSpline, &path.m_TargetSpline, &path.m_EyeRollSpline, &path.m_VelocitySpline})
                *pSpline = V_VectorSpline();
        }
        for (uint32_t i = 0; i < level.m_NumUnitMovementPaths; ++i)
            level.m_pUnitMovementPathData[i].m_PositionSpline = V_VectorSpline();
        for (uint32_t i = 0; i < level.m_NumLakeStructs; ++i)
        {
            V_WaterManager::DestroyWater(level.m_pLakeData[i].m_hWaterObject);
            level.m_pLakeData[i].m_hWaterObject = nullptr;
        }
    }
    std::vector<Bytes> sections = read.Sections();
    if (renewals & WithoutComputed)
        for (size_t i = 0; i < sections.size(); ++i)
            if (std::string(LevelSections()[i].name) == "terrain layers")
                sections[i] = GroundOfLayers(level);
    return sections;
}
} // namespace

TEST_F(LevelRoundTrip, ALevelOfEveryKindComesBackFromTheEditorSectionBySection)
{
    const Bytes original = SampleLevelBytes();
    ASSERT_FALSE(original.empty());
    const Bytes first = OpenAndSave(original, "every-kind");

    // Every record of a kind the editor shows became an item of its own (no message told of any it could not
    // place); the records of the kinds still without an edit mode are kept as read.
    CMedDoc& doc = Doc();
    const Editor_PlaceableObjectsManager& hub = doc.m_EditorObjectManager;
    const Editor_UnitMovementPath* pRoute = doc.m_UnitMovementPathManager.FindPathByName(V_String(u"Patrol Route"));
    const struct
    {
        const char* kind;
        uint32_t count, expected;
    } placed[] = {
        {"units", hub.m_UnitManager.GetNumItems(), 1},
        {"buildings", hub.m_BuildingManager.GetNumItems(), 1},
        {"objects", hub.m_ObjectManager.GetNumItems(), 3},
        {"object ground decals", doc.m_ObjectDecalManager.GetNumUsedDecals(), 2},
        {"effects", hub.m_EffectManager.GetNumItems(), 2},
        {"decals", hub.m_DecalManager.GetNumItems(), 2},
        {"markers",
         doc.m_MarkerManager.GetNumMarkersOfType(0) + doc.m_MarkerManager.GetNumMarkersOfType(1) +
             doc.m_MarkerManager.GetNumMarkersOfType(3),
         3},
        {"sounds", doc.m_SoundManager.GetNumItems(), 2},
        {"point lights", doc.m_LightManager.GetNumItems(), 2},
        {"lakes", doc.m_WaterManager.GetUsedList().GetSize(), 1},
        {"camera boundaries", doc.m_CameraBoundaryManager.GetBoundaries().GetSize(), 4},
        {"trans-level cylinders", doc.m_MarkerManager.GetCylinders().GetSize(), 2},
        {"town grids", doc.m_MarkerManager.GetNexusGrids().GetSize(), 1},
        {"camera paths", doc.m_CameraPathManager.GetPathList().GetSize(), 1},
        {"camera waypoints", doc.m_CameraWaypoints.GetSize(), 1},
        {"slope node sets", TopSlopeNodes(doc).GetSlopeNodeSets().GetSize(), 1},
        {"slope nodes", TopSlopeNodes(doc).GetNumItems(), 2},
        {"dungeons", hub.m_DungeonManager.GetDungeons().GetSize(), 1},
        {"dungeon rooms", hub.m_DungeonManager.GetAllRooms().GetSize(), 1},
        {"dungeon room caps", hub.m_DungeonManager.GetAllCaps().GetSize(), 1},
        {"kept dungeons", doc.m_KeptRecords.GetCount<DungeonData>(), 0},
        {"traps", doc.m_TrapManager.GetTraps().GetSize(), 1},
        {"trap points",
         doc.m_TrapManager.GetDisarmPoints().GetSize() + doc.m_TrapManager.GetTriggerPoints().GetSize() +
             doc.m_TrapManager.GetEffectPoints().GetSize(),
         3},
        {"kept traps", doc.m_KeptRecords.GetCount<TrapData>(), 0},
        {"unit movement paths", doc.m_UnitMovementPathManager.GetPathList().GetSize(), 1},
        {"unit movement path nodes", doc.m_UnitMovementPathManager.GetNodeList().GetSize(), 2},
        {"unit movement path velocity points", pRoute ? pRoute->m_VelocitySpline.GetNumControlPoints() : 0, 3},
        {"monster spawns", doc.m_MonsterSpawnManager.GetSpawns().GetSize(), 1},
        {"monster spawn groups", doc.m_MonsterSpawnManager.FindGroup(242) != nullptr ? 1u : 0u, 1},
        {"kept monster spawns", doc.m_KeptRecords.GetCount<MonsterSpawnData>(), 0},
    };
    for (const auto& kind : placed)
        EXPECT_EQ(kind.count, kind.expected) << kind.kind;
    // Units, buildings and objects stand on the rows the data set's tables give them, under their own names, GUIDs
    // and players, and the tower and its flag are joined again.
    const struct
    {
        uint32_t guid;
        const Editor_ObjectManager& manager;
        const char16_t* name;
        const char16_t* enumName;
        int32_t player;
        uint32_t joinedGUID;
    } objects[] = {
        {101, hub.m_UnitManager, u"Knight Captain", u"UNIT_SAMPLE_KNIGHT", 3, V_MAX_ULONG},
        {102, hub.m_BuildingManager, u"Old Keep", u"BUILDING_SAMPLE_KEEP", 9, V_MAX_ULONG},
        {103, hub.m_ObjectManager, u"Watchtower", u"OBJECT_SAMPLE_TOWER", 0, 104},
        {104, hub.m_ObjectManager, u"Signal Flag", u"OBJECT_SAMPLE_FLAG", 0, 103},
        {105, hub.m_ObjectManager, u"Pine Grove", u"OBJECT_SAMPLE_FOREST", 0, V_MAX_ULONG},
    };
    for (const auto& o : objects)
    {
        SCOPED_TRACE(testing::Message() << "GUID " << o.guid);
        const Editor_Object* pObject = o.manager.FindObject(o.guid);
        ASSERT_NE(pObject, nullptr);
        V_String name;
        pObject->GetName(name);
        EXPECT_EQ(Text(name), o.name);
        ASSERT_NE(pObject->GetTypeData(), nullptr);
        EXPECT_EQ(Text(pObject->GetTypeData()->m_EnumName), o.enumName);
        EXPECT_EQ(pObject->GetPlayer(), o.player);
        const auto* pJoin = pObject->GetJoins().GetHeadNode();
        EXPECT_EQ(pJoin != nullptr ? pJoin->element.m_GUID : V_MAX_ULONG, o.joinedGUID);
    }
    EXPECT_EQ(doc.m_KeptRecords.GetCount<ObjectData>(), 0u);

    const Bytes second = OpenAndSave(first, "every-kind-again");

    // Fields the open and save renew, each with its reason, are renewed in the original (or left out of both files)
    // before the sections are compared:
    // - camera boundaries, waypoints, camera and unit movement paths and their nodes take new identifiers when
    //   imported: the counter the level stores moves on by as many;
    // - the import rebuilds a camera or unit movement path's splines from its nodes and a lake's water surface from
    //   the ground under it, and the editor terrain gives each layer its draw passes: these are compared without
    //   them here (the terrain by its ground alone), and whole between the two saves.
    const std::vector<Bytes> expected = ReadSections(original, RenewCounter | WithoutComputed);
    ExpectSectionsEqual(ReadSections(first, WithoutComputed), expected);

    // A second open and save changes nothing more but the counter.
    ExpectSectionsEqual(ReadSections(second, 0), ReadSections(first, RenewCounter));
}

// Names the sample level's string table lacks, appended so that the indices the level's records hold stay: they
// sort after every name of the sample level.
void AppendNames(Level& level, const std::vector<const char16_t*>& names)
{
    V_Pool<V_String> pool(64, 16);
    for (uint32_t i = 0; i < level.m_StringTable.GetCount(); ++i)
        pool.Add(*level.m_StringTable.GetString(i), false);
    for (const char16_t* name : names)
        pool.Add(V_String(name), false);
    level.m_StringTable = pool;
    level.SetStringBuffer(level.m_StringTable);
}

uint32_t NameIndex(const Level& level, const char16_t* name)
{
    uint32_t index = V_MAX_ULONG;
    EXPECT_TRUE(level.m_StringTable.Find(V_String(name), index)) << VorneTest::ToUtf8(name);
    return index;
}

// Markers, town grids and cylinders of both layers come back from an open and a save as they were stored: names,
// GUIDs, types, players and values, and a marker of a type without a row, which the editor cannot show, byte for
// byte.
TEST_F(LevelRoundTrip, MarkersTownGridsAndCylindersOfBothLayersComeBackAsStored)
{
    GiveSampleLevelObjectRows(Doc());
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            AppendNames(level, {u"Zeal Cairn", u"Zeal Grid", u"Zeal Well"});
            // A Normal grid underground, of another player, its object turned by a quaternion.
            ASSERT_EQ(level.m_NumNexusGrids, 1u);
            auto* pGrids = V_NewArray<NexusGridData>(2, V_THIS_FILE, __LINE__);
            pGrids[0] = level.m_pNexusGridData[0];
            NexusGridData& well = pGrids[1];
            well = level.m_pNexusGridData[0];
            well.m_NameID = NameIndex(level, u"Zeal Grid");
            well.m_GUID = 240;
            well.m_GridType = 0;
            ObjectData& object = well.m_Object;
            object.m_NameID = NameIndex(level, u"Zeal Well");
            object.m_GUID = 241;
            object.m_GroupMasterGUID = 241;
            object.m_Player = 5;
            object.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
            object.m_Position = V_Vector(20.0f, 30.0f, -38.0f);
            // An object turned by a quaternion carries no angles.
            object.m_HasQuaternion = 1;
            object.m_Rotation = V_Quat(0.0f, 0.0f, 1.0f, 0.7f);
            object.m_RotationAngles[0] = object.m_RotationAngles[1] = object.m_RotationAngles[2] = 0.0f;
            level.FreeNexusGridData();
            level.m_pNexusGridData = pGrids;
            level.m_NumNexusGrids = 2;

            // A marker of type 2, the gap in the sample's type IDs, with values of its own.
            const uint32_t count = level.m_NumMarkers + 1;
            auto* pMarkers = V_NewArray<MarkerData>(count, V_THIS_FILE, __LINE__);
            for (uint32_t i = 0; i + 1 < count; ++i)
                pMarkers[i] = level.m_pMarkerDataVersion2[i];
            MarkerData& cairn = pMarkers[count - 1];
            cairn.m_TypeIndex = 2;
            cairn.m_NameID = NameIndex(level, u"Zeal Cairn");
            cairn.m_Position = V_Vector(12.0f, 14.0f, -39.0f);
            cairn.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
            cairn.m_GUID = 242;
            cairn.m_NumProperties = 3;
            for (uint32_t p = 0; p < MAX_MARKER_PROPERTIES; ++p)
            {
                cairn.m_Properties[p].m_PropertyIndex = 7 - p;
                cairn.m_Properties[p].m_PropertyValue[0] = 0xA0000000u + p;
                cairn.m_Properties[p].m_PropertyValue[1] = 0x0B000000u + p;
            }
            level.FreeMarkerData();
            level.m_pMarkerDataVersion2 = pMarkers;
            level.m_NumMarkers = count;
        });
    ASSERT_FALSE(original.empty());
    // The marker of no row is told of and kept.
    VorneTest::ExpectBox(u"ZYNEditor", u"\n1 marker", IDOK, MB_ICONEXCLAMATION);
    const Bytes first = OpenAndSave(original, "markup");

    CMedDoc& doc = Doc();
    const Editor_MarkerManager& markers = doc.m_MarkerManager;
    EXPECT_EQ(doc.m_KeptRecords.GetCount<MarkerData>(), 1u);
    EXPECT_EQ(markers.GetCylinders().GetSize(), 2u);
    const struct
    {
        uint32_t guid, objectGUID;
        const char16_t *name, *objectName;
        int32_t gridType;
        int32_t player;
        uint32_t layer;
    } grids[] = {{210, 211, u"Market Grid", u"Market Stall", 1, 3, V_TERRAIN_LAYER_TOP},
                 {240, 241, u"Zeal Grid", u"Zeal Well", 0, 5, V_TERRAIN_LAYER_BOTTOM}};
    ASSERT_EQ(markers.GetNexusGrids().GetSize(), 2u);
    for (const auto& expected : grids)
    {
        SCOPED_TRACE(expected.guid);
        const Editor_NexusGrid* pGrid = markers.FindNexusGrid(expected.guid);
        ASSERT_NE(pGrid, nullptr);
        const Editor_Object* pObject = pGrid->GetGridObject();
        ASSERT_NE(pObject, nullptr);
        V_String name;
        pGrid->GetName(name);
        EXPECT_EQ(Text(name), expected.name);
        pObject->GetName(name);
        EXPECT_EQ(Text(name), expected.objectName);
        EXPECT_EQ(pObject->GetGUID(), expected.objectGUID);
        EXPECT_EQ(pGrid->GetGridType(), expected.gridType);
        EXPECT_EQ(pObject->GetPlayer(), expected.player);
        EXPECT_EQ(pGrid->GetTerrainLayer(), expected.layer);
        EXPECT_EQ(pObject->GetTerrainLayer(), expected.layer);
        EXPECT_TRUE(pGrid->GetPosition() == pObject->GetPosition());
    }
    // The grid is where its object stands; the object keeps its own rotation.
    EXPECT_EQ(markers.FindNexusGrid(240)->GetPosition().z, -38.0f);
    EXPECT_TRUE(markers.FindNexusGrid(240)->GetGridObject()->HasQuaternionRotation());

    VorneTest::ExpectBox(u"ZYNEditor", u"\n1 marker", IDOK, MB_ICONEXCLAMATION);
    const Bytes second = OpenAndSave(first, "markup-again");
    ExpectSectionsEqual(ReadSections(first, WithoutComputed), ReadSections(original, RenewCounter | WithoutComputed));
    ExpectSectionsEqual(ReadSections(second, 0), ReadSections(first, RenewCounter));
}

// Traps of both layers, with points of every kind and mode and overrides of their own, come back from an open and
// a save as they were stored: names, GUIDs, types, sentinels and owners, section for section.
TEST_F(LevelRoundTrip, TrapsOfBothLayersComeBackAsStored)
{
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            AppendNames(level, {u"Zeal Rune", u"Zeal Glyph", u"Zeal Ward", u"Zeal Mark", u"Zeal Frost"});
            ASSERT_EQ(level.m_NumTraps, 1u);
            auto* pTraps = V_NewArray<TrapData>(2, V_THIS_FILE, __LINE__);
            pTraps[0] = level.m_pTrapData[0];
            TrapData& rune = pTraps[1];
            rune.m_GUID = 250;
            rune.m_NameID = NameIndex(level, u"Zeal Rune");
            rune.m_TypeIndex = 2;
            const auto point = [&level](const char16_t* name, uint32_t guid, uint32_t mode, const V_Vector& position)
            {
                TrapPointData p;
                p.m_GUID = guid;
                p.m_NameID = NameIndex(level, name);
                p.m_Position = position;
                p.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
                p.m_FunctionMode = mode;
                p.m_Radius = 3.0f;
                p.m_Width = 8.0f;
                p.m_Length = 12.0f;
                p.m_RotationAngles[2] = 30.0f;
                return p;
            };
            // A trap's points of a kind are stored in GUID order.
            rune.m_DisarmPoints.AddTail(point(u"Zeal Ward", 251, 3, V_Vector(21.0f, 22.0f, -39.0f)));
            rune.m_DisarmPoints.AddTail(point(u"Zeal Glyph", 253, 1, V_Vector(20.0f, 22.0f, -39.0f)));
            // A point tied to the sample's watchtower.
            TrapPointData tied = point(u"Zeal Mark", 252, 2, V_Vector(22.0f, 24.0f, -39.0f));
            tied.m_EditorObjectGUID = 103;
            rune.m_TriggerPoints.AddTail(tied);
            rune.m_EffectPoints.AddTail(point(u"Zeal Frost", 254, 0, V_Vector(23.0f, 20.0f, -39.0f)));
            // Own values where the type has others, the type's where it does not say (its fire damage is 15).
            rune.m_Skill = 9;
            rune.m_Intricacy = V_MAX_ULONG;
            rune.m_AttackDelay = 200;
            rune.m_FireDamage = 2.5f;
            rune.m_FreezeUnitsDuration = 0.25f;
            rune.m_Player = 4;
            level.FreeTrapData();
            level.m_pTrapData = pTraps;
            level.m_NumTraps = 2;
        });
    ASSERT_FALSE(original.empty());
    const Bytes first = OpenAndSave(original, "traps");

    const Editor_TrapManager& traps = Doc().m_TrapManager;
    EXPECT_EQ(Doc().m_KeptRecords.GetCount<TrapData>(), 0u);
    ASSERT_EQ(traps.GetTraps().GetSize(), 2u);
    const auto* pRuneNode = traps.FindTrap(250);
    ASSERT_NE(pRuneNode, nullptr);
    const Editor_Trap& rune = *pRuneNode->element;
    V_String name;
    rune.GetName(name);
    EXPECT_EQ(Text(name), u"Zeal Rune");
    EXPECT_EQ(rune.GetTypeIndex(), 2u);
    EXPECT_EQ(rune.m_PlayerID, 4);
    TrapParameters values;
    rune.GetParameters(values);
    EXPECT_EQ(values.m_Skill, 9);
    EXPECT_EQ(values.m_Intricacy, -1);
    EXPECT_EQ(values.m_Charges, -1);
    EXPECT_EQ(values.m_AttackDelay, 200);
    EXPECT_EQ(values.m_PhysicalDamage, FLT_MAX);
    EXPECT_EQ(values.m_FireDamage, 2.5f);
    EXPECT_EQ(values.m_FreezeUnitsDuration, 0.25f);
    const struct
    {
        uint32_t guid;
        const char16_t* name;
        uint32_t placeableType;
        int32_t mode;
    } points[] = {{251, u"Zeal Ward", PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT, 3},
                  {253, u"Zeal Glyph", PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT, 1},
                  {252, u"Zeal Mark", PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT, 2},
                  {254, u"Zeal Frost", PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT, 0}};
    for (const auto& expected : points)
    {
        SCOPED_TRACE(expected.guid);
        const Editor_TrapEntity* pPoint = traps.FindEntityForObject(expected.guid);
        ASSERT_NE(pPoint, nullptr);
        pPoint->GetName(name);
        EXPECT_EQ(Text(name), expected.name);
        EXPECT_EQ(pPoint->GetPlaceableType(), expected.placeableType);
        EXPECT_EQ(pPoint->GetFunctionMode(), expected.mode);
        EXPECT_EQ(pPoint->GetTerrainLayer(), V_TERRAIN_LAYER_BOTTOM);
        EXPECT_TRUE(rune.OwnsEntity(*pPoint));
    }
    // The box point's box stands where the point does, turned with it.
    V_BBox box;
    traps.FindEntityForObject(253)->GetBoundingBox(box);
    EXPECT_EQ(box.m_Centre.x, 20.0f);
    EXPECT_EQ(box.m_HalfDims.y, 6.0f);
    EXPECT_EQ(traps.FindEntityForObject(252)->GetEditorObjectGUID(), 103u);

    const Bytes second = OpenAndSave(first, "traps-again");
    ExpectSectionsEqual(ReadSections(first, WithoutComputed), ReadSections(original, RenewCounter | WithoutComputed));
    ExpectSectionsEqual(ReadSections(second, 0), ReadSections(first, RenewCounter));
}

// Monster spawns of both layers, with two groups of spawn points and guard points, triggers, and hidden and
// tethered flags of their own, come back from an open and a save as they were stored: names, GUIDs, owners and
// values, section for section.
TEST_F(LevelRoundTrip, MonsterSpawnsOfBothLayersComeBackAsStored)
{
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            // Names after the sample's in the sorted table, so that theirs keep their indices.
            AppendNames(level, {u"Zeal Bog Horde", u"Zeal Bog Gate", u"Zeal Bog Marsh", u"Zeal Bog Shore",
                                u"Zeal Marsh Troll", u"Zeal Marsh Imp", u"Zeal Marsh Post", u"Zeal Shore Crab",
                                u"Zeal Shore Post", u"Zeal Bog Bank"});
            ASSERT_EQ(level.m_NumMonsterSpawns, 1u);
            auto* pSpawns = V_NewArray<MonsterSpawnData>(2, V_THIS_FILE, __LINE__);
            pSpawns[0] = level.m_pMonsterSpawnData[0];
            MonsterSpawnData& horde = pSpawns[1];
            horde.m_GUID = 260;
            horde.m_NameID = NameIndex(level, u"Zeal Bog Horde");
            horde.m_SpawnFlag = 0;
            horde.m_Charges = 3;
            const auto point = [&level](const char16_t* name, uint32_t guid, uint32_t owner, uint32_t layer,
                                        const V_Vector& position, float radius)
            {
                SpawnPointData p;
                p.m_GUID = guid;
                p.m_ParentGUID = owner;
                p.m_NameID = NameIndex(level, name);
                p.m_TerrainLayer = layer;
                p.m_Position = position;
                p.m_Radius = radius;
                return p;
            };
            horde.m_Triggers.AddTail(
                point(u"Zeal Bog Gate", 261, 260, V_TERRAIN_LAYER_TOP, V_Vector(30, 40, 2), 12.5f));
            horde.m_Triggers.AddTail(
                point(u"Zeal Bog Bank", 270, 260, V_TERRAIN_LAYER_BOTTOM, V_Vector(31, 40, -39), 4));
            const auto entry =
                [&level](const char16_t* name, uint32_t guid, uint32_t group, uint32_t layer, const V_Vector& position)
            {
                SpawnEntryData e;
                e.m_GUID = guid;
                e.m_GroupGUID = group;
                e.m_NameID = NameIndex(level, name);
                e.m_TerrainLayer = layer;
                e.m_Position = position;
                e.m_RotationAngles[2] = 135.0f;
                e.m_Scale = V_Vector(1.25f, 1.25f, 1.25f);
                e.m_Player = 3;
                e.m_UnitType = 1;
                e.m_StaggerOffset = 750;
                e.m_ObjectDrop = 2;
                e.m_ObjectType = V_MAX_ULONG;
                e.m_Experience = 40.0f;
                e.m_OverrideParameters = 1;
                return e;
            };
            MonsterSpawnSubData marsh;
            marsh.m_GUID = 262;
            marsh.m_SpawnGUID = 260;
            marsh.m_NameID = NameIndex(level, u"Zeal Bog Marsh");
            marsh.m_GroupFlag = 1;
            marsh.m_IsTethered = 1;
            marsh.m_Priority = 40;
            marsh.m_SpawnDelay = 2500;
            marsh.m_SpawnPoints.AddTail(entry(u"Zeal Marsh Troll", 264, 262, V_TERRAIN_LAYER_TOP, V_Vector(33, 41, 2)));
            marsh.m_SpawnPoints.AddTail(entry(u"Zeal Marsh Imp", 265, 262, V_TERRAIN_LAYER_TOP, V_Vector(34, 42, 2)));
            marsh.m_GuardPoints.AddTail(
                point(u"Zeal Marsh Post", 266, 262, V_TERRAIN_LAYER_TOP, V_Vector(35, 41, 2), 8));
            MonsterSpawnSubData shore;
            shore.m_GUID = 263;
            shore.m_SpawnGUID = 260;
            shore.m_NameID = NameIndex(level, u"Zeal Bog Shore");
            shore.m_Priority = 100;
            shore.m_SpawnDelay = 0;
            shore.m_SpawnPoints.AddTail(
                entry(u"Zeal Shore Crab", 267, 263, V_TERRAIN_LAYER_BOTTOM, V_Vector(36, 20, -39)));
            shore.m_GuardPoints.AddTail(
                point(u"Zeal Shore Post", 268, 263, V_TERRAIN_LAYER_BOTTOM, V_Vector(37, 20, -39), 1.5f));
            horde.m_Groups.AddTail(marsh);
            horde.m_Groups.AddTail(shore);
            level.FreeMonsterSpawnData();
            level.m_pMonsterSpawnData = pSpawns;
            level.m_NumMonsterSpawns = 2;
        });
    ASSERT_FALSE(original.empty());
    const Bytes first = OpenAndSave(original, "spawns");

    const Editor_MonsterSpawnManager& spawns = Doc().m_MonsterSpawnManager;
    EXPECT_EQ(Doc().m_KeptRecords.GetCount<MonsterSpawnData>(), 0u);
    ASSERT_EQ(spawns.GetSpawns().GetSize(), 2u);
    const Editor_MonsterSpawn* pHorde = spawns.GetSpawn(260);
    ASSERT_NE(pHorde, nullptr);
    EXPECT_EQ(pHorde->m_Charges, 3u);
    EXPECT_EQ(pHorde->m_IsHidden, 0);
    EXPECT_EQ(spawns.GetSpawn(240)->m_IsHidden, 1);
    const Editor_MonsterSpawnGroup* pMarsh = spawns.FindGroup(262);
    ASSERT_NE(pMarsh, nullptr);
    EXPECT_EQ(pMarsh->m_SpawnGUID, 260u);
    EXPECT_EQ(pMarsh->m_IsHidden, 1);
    EXPECT_EQ(pMarsh->m_IsTethered, 1u);
    EXPECT_EQ(pMarsh->m_Priority, 40u);
    EXPECT_EQ(pMarsh->m_SpawnDelay, 2500u);
    const struct
    {
        uint32_t guid;
        const char16_t* name;
        uint32_t placeableType;
        uint32_t layer;
    } entities[] = {{261, u"Zeal Bog Gate", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER, V_TERRAIN_LAYER_TOP},
                    {270, u"Zeal Bog Bank", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER, V_TERRAIN_LAYER_BOTTOM},
                    {264, u"Zeal Marsh Troll", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT, V_TERRAIN_LAYER_TOP},
                    {267, u"Zeal Shore Crab", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT, V_TERRAIN_LAYER_BOTTOM},
                    {266, u"Zeal Marsh Post", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT, V_TERRAIN_LAYER_TOP},
                    {268, u"Zeal Shore Post", PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT, V_TERRAIN_LAYER_BOTTOM}};
    V_String name;
    for (const auto& expected : entities)
    {
        SCOPED_TRACE(expected.guid);
        const Editor_MonsterSpawnEntity* pEntity = spawns.FindEntity(expected.placeableType, expected.guid);
        ASSERT_NE(pEntity, nullptr);
        pEntity->GetName(name);
        EXPECT_EQ(Text(name), expected.name);
        EXPECT_EQ(pEntity->GetTerrainLayer(), expected.layer);
    }
    const Editor_MonsterSpawnPoint* pTroll = spawns.FindSpawnPoint(264);
    EXPECT_EQ(pTroll->m_GroupGUID, 262u);
    EXPECT_EQ(pTroll->m_StaggerOffset, 750u);
    EXPECT_EQ(pTroll->m_Experience, 40.0f);
    EXPECT_EQ(pTroll->GetSpawnScale().y, 1.25f);
    EXPECT_EQ(pTroll->m_ObjectType, -1);
    EXPECT_EQ(spawns.FindGuardPoint(268)->GetRadius(), 1.5f);
    EXPECT_EQ(spawns.FindTrigger(261)->m_SpawnGUID, 260u);

    const Bytes second = OpenAndSave(first, "spawns-again");
    ExpectSectionsEqual(ReadSections(first, WithoutComputed), ReadSections(original, RenewCounter | WithoutComputed));
    ExpectSectionsEqual(ReadSections(second, 0), ReadSections(first, RenewCounter));
}

// Stored values the editor does not hold are brought into range (no charges, a priority past 100, a radius outside
// 1 .. 50), and a spawn it cannot hold as stored (a GUID given twice) is kept as read and saved back.
TEST_F(LevelRoundTrip, MonsterSpawnValuesOutOfRangeAreBroughtInAndDoubledGUIDsKeptAsRead)
{
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            auto* pSpawns = V_NewArray<MonsterSpawnData>(2, V_THIS_FILE, __LINE__);
            pSpawns[0] = level.m_pMonsterSpawnData[0];
            pSpawns[0].m_Charges = 0;
            MonsterSpawnSubData& group = pSpawns[0].m_Groups.GetHeadNode()->element;
            group.m_Priority = 150;
            group.m_GuardPoints.GetHeadNode()->element.m_Radius = 80.0f;
            pSpawns[0].m_Triggers.GetHeadNode()->element.m_Radius = 0.5f;
            // The second spawn gives its trigger the GUID of its group.
            pSpawns[1] = level.m_pMonsterSpawnData[0];
            pSpawns[1].m_GUID = 290;
            pSpawns[1].m_Groups.GetHeadNode()->element.m_GUID = 291;
            pSpawns[1].m_Groups.GetHeadNode()->element.m_SpawnPoints.GetHeadNode()->element.m_GUID = 292;
            pSpawns[1].m_Groups.GetHeadNode()->element.m_GuardPoints.GetHeadNode()->element.m_GUID = 293;
            pSpawns[1].m_Triggers.GetHeadNode()->element.m_GUID = 291;
            level.FreeMonsterSpawnData();
            level.m_pMonsterSpawnData = pSpawns;
            level.m_NumMonsterSpawns = 2;
        });
    ASSERT_FALSE(original.empty());
    VorneTest::ExpectBox(u"ZYNEditor", u"\n1 monster spawn", IDOK, MB_ICONEXCLAMATION);
    const Bytes first = OpenAndSave(original, "spawns-ranges");
    const Editor_MonsterSpawnManager& spawns = Doc().m_MonsterSpawnManager;
    ASSERT_EQ(spawns.GetSpawns().GetSize(), 1u);
    EXPECT_EQ(spawns.GetSpawn(240)->m_Charges, 1u);
    EXPECT_EQ(spawns.FindGroup(242)->m_Priority, 100u);
    EXPECT_EQ(spawns.FindGuardPoint(244)->GetRadius(), 50.0f);
    EXPECT_EQ(spawns.FindTrigger(241)->GetRadius(), 1.0f);
    EXPECT_EQ(Doc().m_KeptRecords.GetCount<MonsterSpawnData>(), 1u);
    ReadLevel saved(first);
    ASSERT_TRUE(saved.IsRead());
    ASSERT_EQ(saved.Get().m_NumMonsterSpawns, 2u);
    EXPECT_EQ(saved.Get().m_pMonsterSpawnData[1].m_GUID, 290u);
    EXPECT_EQ(saved.Get().m_pMonsterSpawnData[1].m_Triggers.GetHeadNode()->element.m_GUID, 291u);
}

// A trap the editor cannot hold as stored (a type the table lacks, a point of no known mode, a point GUID given
// twice) is told of and written back as it was read.
TEST_F(LevelRoundTrip, TrapsTheEditorCannotHoldComeBackUnchanged)
{
    const struct
    {
        const char* what;
        std::function<void(TrapData&)> spoil;
    } cases[] = {
        {"a type past the table", [](TrapData& trap) { trap.m_TypeIndex = 9; }},
        {"a type in a gap of the table", [](TrapData& trap) { trap.m_TypeIndex = 1; }},
        {"a point of no known mode",
         [](TrapData& trap) { trap.m_EffectPoints.GetHeadNode()->element.m_FunctionMode = 7; }},
        {"a point of no known layer",
         [](TrapData& trap) { trap.m_DisarmPoints.GetHeadNode()->element.m_TerrainLayer = 5; }},
        {"one GUID for two points", [](TrapData& trap) { trap.m_EffectPoints.GetHeadNode()->element.m_GUID = 231; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Bytes original = SampleLevelBytes(
            [&c](Level& level)
            {
                ASSERT_EQ(level.m_NumTraps, 1u);
                c.spoil(level.m_pTrapData[0]);
            });
        ASSERT_FALSE(original.empty());
        VorneTest::ExpectBox(u"ZYNEditor", u"\n1 trap", IDOK, MB_ICONEXCLAMATION);
        const Bytes first = OpenAndSave(original, "foreign-trap");
        EXPECT_EQ(Doc().m_TrapManager.GetTraps().GetSize(), 0u);
        EXPECT_EQ(Doc().m_TrapManager.GetDisarmPoints().GetSize(), 0u);
        EXPECT_EQ(Doc().m_KeptRecords.GetCount<TrapData>(), 1u);
        ExpectSectionsEqual(ReadSections(first, WithoutComputed),
                            ReadSections(original, RenewCounter | WithoutComputed));
    }
}

// Records that name types the tables lack cannot be placed: the open keeps them as read, tells of each kind once,
// and the save writes them back as they were.
TEST_F(LevelRoundTrip, RecordsOfTypesTheTablesLackComeBackUnchanged)
{
    // The units, buildings, objects, decals, lakes and markers name rows past their tables.
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            for (uint32_t i = 0; i < level.m_NumObjects; ++i)
                level.m_pObjectData[i].m_TypeIndex = 9;
            for (uint32_t i = 0; i < level.m_NumDecals; ++i)
                level.m_pDecalData[i].m_TypeIndex = 9;
            for (uint32_t i = 0; i < level.m_NumLakeStructs; ++i)
                level.m_pLakeData[i].m_SurfaceAnimationID = 99;
            for (uint32_t i = 0; i < level.m_NumMarkers; ++i)
                level.m_pMarkerDataVersion2[i].m_TypeIndex = 7;
            for (uint32_t i = 0; i < level.m_NumNexusGrids; ++i)
                level.m_pNexusGridData[i].m_Object.m_TypeIndex = 9;
            // The header counts the markers of type 1: none now.
            level.m_MarkerType1Count = 0;
        });
    ASSERT_FALSE(original.empty());
    // The town grid's object names an object row the tables lack too: the grid is kept as read.
    const char16_t* const report = u"\n5 objects\n2 decals\n3 markers\n1 lake\n1 town grid";
    VorneTest::ExpectBox(u"ZYNEditor", report, IDOK, MB_ICONEXCLAMATION);
    const Bytes first = OpenAndSave(original, "foreign");
    CMedDoc& doc = Doc();
    EXPECT_EQ(doc.m_EditorObjectManager.GetNumPlacedObjects(), 0u);
    EXPECT_EQ(doc.m_EditorObjectManager.m_DecalManager.GetNumItems(), 0u);
    EXPECT_EQ(doc.m_WaterManager.GetUsedList().GetSize(), 0u);
    EXPECT_EQ(doc.m_KeptRecords.GetCount<ObjectData>(), 5u);
    EXPECT_EQ(doc.m_KeptRecords.GetCount<LakeData>(), 1u);
    EXPECT_EQ(doc.m_KeptRecords.GetCount<NexusGridData>(), 1u);
    EXPECT_EQ(doc.m_MarkerManager.GetNexusGrids().GetSize(), 0u);
    VorneTest::ExpectBox(u"ZYNEditor", report, IDOK, MB_ICONEXCLAMATION);
    const Bytes second = OpenAndSave(first, "foreign-again");

    ExpectSectionsEqual(ReadSections(first, WithoutComputed), ReadSections(original, RenewCounter | WithoutComputed));
    ExpectSectionsEqual(ReadSections(second, 0), ReadSections(first, RenewCounter));
}

// The file keeps a boundary's rectangle as left, right, top, bottom and its flag byte as the active flag; the
// boundary keeps them by meaning.
// The document's ground decal pools stay from one open to the next: each level holds the decals of its own decals
// and objects, none of the level opened before it, and saves the same bytes as the first time.
TEST_F(LevelRoundTrip, EachOpenHoldsTheGroundDecalsOfItsOwnLevelOnly)
{
    const Bytes withDecals = SampleLevelBytes();
    const Bytes withoutDecals = SampleLevelBytes(
        [](Level& level)
        {
            for (uint32_t i = 0; i < level.m_NumObjects; ++i)
                level.m_pObjectData[i].m_TypeIndex = 9;
            for (uint32_t i = 0; i < level.m_NumDecals; ++i)
                level.m_pDecalData[i].m_TypeIndex = 9;
        });
    ASSERT_FALSE(withDecals.empty());
    ASSERT_FALSE(withoutDecals.empty());
    const struct
    {
        const Bytes& bytes;
        const char16_t* report;
        uint32_t decals, objectDecals;
    } opens[] = {
        {withDecals, nullptr, 2, 2},
        {withoutDecals, u"\n5 objects\n2 decals", 0, 0},
        {withDecals, nullptr, 2, 2},
    };
    std::vector<Bytes> saved;
    for (const auto& open : opens)
    {
        if (open.report != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", open.report, IDOK, MB_ICONEXCLAMATION);
        saved.push_back(OpenAndSave(open.bytes, "decal-pools"));
        EXPECT_EQ(Doc().m_DecalManager.GetNumUsedDecals(), open.decals) << saved.size();
        EXPECT_EQ(Doc().m_ObjectDecalManager.GetNumUsedDecals(), open.objectDecals) << saved.size();
        EXPECT_EQ(Doc().m_DecalManager.GetNumFreeDecals() + open.decals, Doc().m_DecalManager.GetMaxDecals());
    }
    EXPECT_TRUE(saved.front() == saved.back());
}

TEST_F(LevelRoundTrip, ACameraBoundaryKeepsItsRectangleAndDefaultFlagByMeaning)
{
    const Bytes sample = SampleLevelBytes();
    uint32_t nameID = V_MAX_ULONG;
    {
        ReadLevel read(sample);
        ASSERT_TRUE(read.Get().m_StringTable.Find(V_String(u"North Edge"), nameID));
    }
    // The section by hand: sub-version 2, one record of name, layer 0, default, the rectangle and the picture.
    const auto boundarySection = [](uint32_t name)
    {
        LittleEndianBuffer boundary;
        boundary.AppendU32(2);
        boundary.AppendU32(1);
        boundary.AppendU32(name);
        boundary.AppendU32(V_TERRAIN_LAYER_TOP);
        boundary.AppendU8(1);
        for (float margin : {1.5f, 2.5f, 3.5f, 4.5f}) // left, right, top, bottom
            boundary.AppendF32(margin);
        for (uint32_t i = 0; i < CAMERA_BOUNDARY_IMAGE_SIZE; ++i)
            boundary.AppendU8(static_cast<uint8_t>(i * 3));
        return boundary.TakeBytes();
    };
    const Bytes section = boundarySection(nameID);
    // A saved file's string table holds the names in use: the boundary's name has its index there.
    const auto savedSection = [&boundarySection](const Bytes& saved)
    {
        ReadLevel read(saved);
        uint32_t savedNameID = V_MAX_ULONG;
        EXPECT_TRUE(read.Get().m_StringTable.Find(V_String(u"North Edge"), savedNameID));
        return boundarySection(savedNameID);
    };

    // The sample level with that section in place of its own.
    std::vector<Bytes> sections = ReadSections(sample, 0);
    size_t boundaries = 0;
    while (std::string(LevelSections()[boundaries].name) != "camera boundaries")
        ++boundaries;
    sections[boundaries] = section;
    Bytes file = {112, 0, 0, 0};
    for (const Bytes& part : sections)
        file.insert(file.end(), part.begin(), part.end());

    const auto expectBoundary = [this](const char* when)
    {
        SCOPED_TRACE(when);
        Editor_CameraBoundaryManager& manager = Doc().m_CameraBoundaryManager;
        ASSERT_EQ(manager.GetBoundaries().GetSize(), 1u);
        const Editor_CameraBoundary& stored = *manager.GetBoundaries().GetHeadNode()->element;
        EXPECT_EQ(Text(stored.m_Name), u"North Edge");
        EXPECT_EQ(stored.m_CameraRect[CAMERA_BOUNDARY_LEFT], 1.5f);
        EXPECT_EQ(stored.m_CameraRect[CAMERA_BOUNDARY_RIGHT], 2.5f);
        EXPECT_EQ(stored.m_CameraRect[CAMERA_BOUNDARY_TOP], 3.5f);
        EXPECT_EQ(stored.m_CameraRect[CAMERA_BOUNDARY_BOTTOM], 4.5f);
        EXPECT_EQ(manager.GetActiveBoundary(V_TERRAIN_LAYER_TOP), &stored);
        EXPECT_EQ(manager.GetActiveBoundary(V_TERRAIN_LAYER_BOTTOM), nullptr);
    };
    const Bytes saved = OpenAndSave(file, "boundary");
    expectBoundary("opened");
    // The save writes the record as it was built.
    EXPECT_TRUE(ReadSections(saved, 0)[boundaries] == savedSection(saved));
    const Bytes again = OpenAndSave(saved, "boundary-again");
    expectBoundary("reopened");
    EXPECT_TRUE(ReadSections(again, 0)[boundaries] == savedSection(again));
}

// The per-player counts have ten slots: a unit of a player past them is read as the last player's.
// A save keeps each layer's default boundary, whichever boundary the designer last looked at; the reopened level
// has the same defaults and shows them.
TEST_F(LevelRoundTrip, EachLayersDefaultBoundaryComesBackAndIsShown)
{
    const Bytes sample = SampleLevelBytes();
    const std::string folder = DataFolder().Native();
    WriteNativeFile(folder + "/boundaries-in.hvm", sample);
    Editor_CameraBoundaryManager& manager = Doc().m_CameraBoundaryManager;
    const auto named = [&manager](const char16_t* name)
    {
        for (auto* hNode = manager.GetBoundaries().GetHeadNode(); hNode; hNode = hNode->next)
            if (Text(hNode->element->m_Name) == name)
                return hNode->element;
        ADD_FAILURE() << "no boundary " << VorneTest::ToUtf8(name);
        return static_cast<Editor_CameraBoundary*>(nullptr);
    };
    const auto nameOf = [](const Editor_CameraBoundary* pBoundary)
    { return pBoundary != nullptr ? Text(pBoundary->m_Name) : std::u16string(u"none"); };
    const struct
    {
        const char16_t* topDefault;
        const char16_t* topActive;
    } cases[] = {
        {u"North Edge", u"Inner Ring"},
        {u"Inner Ring", u"North Edge"},
        {u"Inner Ring", u"Inner Ring"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.topDefault) + " shown as " + VorneTest::ToUtf8(c.topActive));
        ASSERT_TRUE(Doc().OnOpenDocument(DataFolder().Path(u"boundaries-in.hvm").c_str()));
        manager.SetDefaultBoundary(named(c.topDefault)->GetID());
        manager.SetActiveBoundary(named(c.topActive));
        ASSERT_TRUE(Doc().OnSaveDocument(DataFolder().Path(u"boundaries-out.hvm").c_str()));
        ASSERT_TRUE(Doc().OnOpenDocument(DataFolder().Path(u"boundaries-out.hvm").c_str()));
        for (const auto& [layer, expected] :
             {std::pair{V_TERRAIN_LAYER_TOP, c.topDefault}, std::pair{V_TERRAIN_LAYER_BOTTOM, u"Cavern Edge"}})
        {
            EXPECT_EQ(nameOf(manager.FindBoundary(manager.GetDefaultBoundaryID(layer))), expected) << layer;
            EXPECT_EQ(nameOf(manager.GetActiveBoundary(layer)), expected) << layer;
        }
    }
}

TEST_F(LevelRoundTrip, AUnitOfAPlayerPastTheTenSlotsCountsForTheLast)
{
    const Bytes original = SampleLevelBytes(
        [](Level& level)
        {
            for (uint32_t i = 0; i < level.m_NumObjects; ++i)
                if (level.m_pObjectData[i].m_PlaceableType == PLACEABLE_OBJECT_TYPE_UNIT)
                    level.m_pObjectData[i].m_Player = 12;
        });
    ASSERT_FALSE(original.empty());
    OpenAndSave(original, "player-past-ten");
    const Editor_PlaceableObjectsManager& hub = Doc().m_EditorObjectManager;
    ASSERT_EQ(hub.m_UnitManager.GetNumItems(), 1u);
    EXPECT_EQ(hub.CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, MAX_PLAYERS - 1), 1u);
}
