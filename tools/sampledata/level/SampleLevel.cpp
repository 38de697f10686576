/*
 * Builds levels out of made-up records and terrain, and can save a level and hand back its bytes.
 * Fill passes one Counter through its helpers in a fixed order, so the values are the same on each
 * run and an extra draw shifts all the later ones. Terrain comes separately: AddTerrainLayers has
 * the level create its own, while AttachGrids lends it grids that belong to the caller and
 * DetachGrids takes them back out.
 */
#include "sampledata/level/SampleLevel.h"

#include "game/pathing/PathingData.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "win32/Win32Path.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// Distinct values, so that a field read into the wrong place shows.
struct Counter
{
    // Starts at 1, so a drawn value can't be mistaken for a field left at 0.
    uint32_t next = 1;
    uint32_t U32() { return next++; }
    // Shares the count with U32: the draws U32, F32, U32 from a new counter give 1, 1.0 and 3.
    // Halves are exact in a float at these sizes, so a value read back can be compared for
    // equality.
    float F32() { return static_cast<float>(next++) * 0.5f; }
    V_Vector Vector() { return V_Vector(F32(), F32(), F32(), F32()); }
    V_Quat Quat() { return V_Quat::FromComponents(F32(), F32(), F32(), F32()); }
    void Angles(float angles[3])
    {
        for (int i = 0; i < 3; ++i)
            angles[i] = F32();
    }
};

template <typename T> T* NewArray(uint32_t count)
{
    // The level keeps the pointer it is given, and nothing in these helpers frees the array.
    return V_NewArray<T>(count, V_THIS_FILE, __LINE__);
}

void FillObject(Counter& c, ObjectData& o, uint32_t numJoints)
{
    // Stays within 0 to 3, one value for each of the four names FillStrings puts in the table; a
    // count of 7 gives 3.
    o.m_NameID = c.U32() % 4;
    o.m_PlaceableType = 2;
    o.m_TypeIndex = c.U32();
    o.m_ModelVariant = c.U32();
    o.m_Position = c.Vector();
    o.m_Scale = c.Vector();
    o.m_BaseScale = c.Vector();
    o.m_HasBaseScale = 1;
    c.Angles(o.m_RotationAngles);
    o.m_Rotation = c.Quat();
    o.m_HasQuaternion = 1;
    for (uint32_t& value : o.m_ObjectValues)
        value = c.U32();
    o.m_Player = 3;
    o.m_IsGroupMaster = 0;
    o.m_GroupMasterGUID = c.U32();
    // Sizes the joint arrays, so it has to come before the loop that writes them. With 0 joints
    // the loop does nothing.
    o.AllocateJoints(numJoints);
    for (uint32_t i = 0; i < numJoints; ++i)
    {
        o.m_JointIndices[i] = c.U32();
        o.m_ScriptNameIDs[i] = c.U32();
    }
    o.m_HeightOffset = c.F32();
    o.m_Hitpoints = c.U32();
    o.m_IsPositionLocked = 1;
    o.m_IsLocked = 1;
    o.m_TerrainLayer = 1;
    o.m_GUID = c.U32();
    o.m_ExtraID = c.U32();
    o.m_JumpLinkTargetGUID = c.U32();
    o.m_ExtraValue1 = c.U32();
    o.m_ExtraValue2 = c.U32();
    o.m_ExtraFlag1 = 1;
    o.m_ExtraFlag2 = 1;
    o.m_ExtraValue3 = c.U32();
}

void FillSpline(Counter& c, V_VectorSpline& spline, uint32_t numPoints)
{
    spline.SetSplineType(V_SPLINE_TYPE_KOCHANEK_BARTELS);
    spline.SetTotalTime(c.U32() * 100);
    for (uint32_t i = 0; i < numPoints; ++i)
        spline.AddControlPoint(c.Vector());
    // Tangents depend on neighbouring points, so they are computed once, after the last point is
    // in.
    spline.ComputeTangents(false);
}

LightKeyFrameData KeyFrame(Counter& c)
{
    // A key frame draws seven counts, so frames made in a row have times 3.5 apart, in rising
    // order.
    LightKeyFrameData key;
    key.m_Time = c.F32();
    // The count goes into the low bytes under full alpha. The first key frame Fill makes draws 15
    // here and gets 0xFF00000F.
    key.m_Color = V_Color(0xFF000000u | c.U32());
    key.m_Radius = c.F32();
    key.m_Intensity = c.F32();
    key.m_IsEnabled = 0;
    key.m_ConstantAttenuation = c.F32();
    key.m_LinearAttenuation = c.F32();
    key.m_QuadraticAttenuation = c.F32();
    key.m_KeyFrameFlag = 1;
    return key;
}

TrapPointData TrapPoint(Counter& c)
{
    TrapPointData p;
    p.m_GUID = c.U32();
    p.m_NameID = 1;
    p.m_Position = c.Vector();
    c.Angles(p.m_RotationAngles);
    p.m_TerrainLayer = 0;
    p.m_FunctionMode = 1;
    p.m_Radius = c.F32();
    p.m_EditorObjectGUID = c.U32();
    p.m_Width = c.F32();
    p.m_Length = c.F32();
    return p;
}

SpawnPointData SpawnPoint(Counter& c)
{
    SpawnPointData p;
    p.m_GUID = c.U32();
    p.m_ParentGUID = c.U32();
    p.m_NameID = 2;
    p.m_TerrainLayer = 1;
    p.m_Position = c.Vector();
    p.m_Radius = c.F32();
    return p;
}

void FillHeaderAndEnvironment(Counter& c, Level& level)
{
    level.m_MapName = u"Sample map";
    level.m_MapDescription = u"A level with a few records of every kind";
    level.m_MapNameTextID = c.U32();
    level.m_MapDescriptionTextID = V_MAX_ULONG;
    level.m_MapWidth = 512;
    level.m_MapDepth = 256;
    level.m_GameTypes = 0x0005;
    level.m_MarkerType1Count = 1;
    level.m_NumMiniMaps = 2;
    // Every slot gets an image, not just the two counted above. The pattern wraps at a byte: pixel
    // 37 comes to 259, kept as 3 on map 0 and as 4 on map 1, so these two differ at each pixel.
    for (uint32_t map = 0; map < Level::kMaxMiniMaps; ++map)
        for (uint32_t i = 0; i < Level::kMiniMapImageSize; ++i)
            level.m_MiniMapImages[map][i] = static_cast<uint8_t>(i * 7 + map);
    level.m_LastUniqueID = 900;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        level.m_TerrainObjects[layer].m_CloudsEnabled = static_cast<uint8_t>(layer);
        level.m_MiniMapRects[layer] = V_Rect(c.F32(), c.F32(), c.F32(), c.F32());
        level.m_PassabilityMargins[layer] = V_Rect(c.F32(), c.F32(), c.F32(), c.F32());
        EnvironmentObjectStruct& e = level.m_EnvironmentObjects[layer];
        e.m_SkyID = c.U32();
        e.m_PrecipitationType = c.U32();
        e.m_EnvironmentIDList.AddTail(c.U32());
        TimeOfDayData& t = level.m_TimeOfDayData[layer];
        t.m_DayDuration = c.F32();
        t.m_KeyFrameList.AddTail(KeyFrame(c));
        // The range is 1 to 8, without 0. On layer 0 the count has reached 21: 21 % 8 is 5, and
        // the density is 6.
        level.m_GrassSettings[layer].m_Density = 1 + c.U32() % 8; // the densities grass can draw
    }
    level.m_NumTimeOfDayDatas = 2;
    level.m_LakeSectionValue = V_MAX_ULONG;
}

void FillStrings(Level& level)
{
    V_CopyList<V_String> names;
    // These four are the names that the m_NameID values 0 to 3 elsewhere in the level have to
    // choose from.
    for (const char16_t* name : {u"Gate", u"north camp", u"Keep", u"well"})
    {
        V_String text;
        text = name;
        names.AddTail(text);
    }
    level.m_StringTable.SetFromList(names);
    // Comes last because it works from the finished table.
    level.SetStringBuffer(level.m_StringTable);
}

// The count set beside each array must equal its allocated length, since code that walks the level
// goes by the count, as TurnLightKeyFramesRound does with the lights.
void FillContent(Counter& c, Level& level)
{
    level.m_NumPlayers = 2;
    level.m_pPlayerData = NewArray<PlayerData>(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        PlayerData& p = level.m_pPlayerData[i];
        p.m_PlayerIndex = i;
        p.m_Clan = c.U32();
        p.m_Color = c.U32();
        p.m_Control = i;
        // Writes just the player's own slot: player 0 clears slot 0, player 1 slot 1. The other
        // slots keep what PlayerData starts with.
        p.m_Alliances[i] = 0;
        p.m_IsActive = 1;
    }

    level.m_NumObjects = 2;
    level.m_pObjectData = NewArray<ObjectData>(2);
    // One object has no joints and the next has two, so both an empty and a filled joint list are
    // present.
    FillObject(c, level.m_pObjectData[0], 0);
    FillObject(c, level.m_pObjectData[1], 2);

    level.m_NumEffects = 1;
    level.m_pEffectData = NewArray<EffectData>(1);
    EffectData& effect = level.m_pEffectData[0];
    effect.m_NameID = 1;
    effect.m_Position = c.Vector();
    effect.m_Scale = c.Vector();
    c.Angles(effect.m_RotationAngles);
    effect.m_EffectDataID = c.U32();
    effect.m_EffectValues[1] = c.U32();
    effect.m_HeightOffset = c.F32();
    effect.m_TerrainLayer = 0;
    effect.m_GUID = c.U32();
    effect.m_RoomGUID = c.U32();

    level.m_NumDecals = 1;
    level.m_pDecalData = NewArray<DecalData>(1);
    DecalData& decal = level.m_pDecalData[0];
    decal.m_NameID = 2;
    decal.m_TypeIndex = c.U32();
    decal.m_Position = c.Vector();
    decal.m_Scale = c.Vector();
    c.Angles(decal.m_RotationAngles);
    decal.m_DecalValue = c.U32();
    decal.m_Opacity = c.F32();
    decal.m_Priority = 3;
    decal.m_DecalFlag = 1;
    decal.m_TerrainLayer = 1;
    decal.m_GUID = c.U32();

    level.m_NumSounds = 1;
    level.m_pSoundData = NewArray<SoundData>(1);
    SoundData& sound = level.m_pSoundData[0];
    sound.m_NameID = 3;
    sound.m_SoundEventIndex = c.U32();
    sound.m_Volume = c.F32();
    sound.m_SoundValue1 = c.F32();
    sound.m_SoundValue2 = c.F32();
    sound.m_GUID = c.U32();
    // The nodes are an array inside an array element: they are allocated on their own, and this
    // count has to match them.
    sound.m_NumSoundNodes = 2;
    sound.m_pSoundNodes = NewArray<SoundNodeData>(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        sound.m_pSoundNodes[i].m_Position = c.Vector();
        sound.m_pSoundNodes[i].m_GUID = c.U32();
        sound.m_pSoundNodes[i].m_NodeFlag = i;
    }
    sound.m_RoomGUID = c.U32();
    sound.m_SoundFlag = 1;

    level.m_NumLights = 1;
    level.m_pLightData = NewArray<LightData>(1);
    LightData& light = level.m_pLightData[0];
    light.m_Position = c.Vector();
    light.m_NameID = 0;
    light.m_HeightOffset = c.F32();
    for (int i = 0; i < 3; ++i)
        light.m_KeyFrameList.AddTail(KeyFrame(c));
    // Has to be the number of frames added above, as the list and this count are separate fields.
    light.m_NumKeyFrames = 3;
    light.m_TerrainLayer = 1;
    light.m_GUID = c.U32();
    light.m_RoomGUID = c.U32();
    light.m_LightFlag = 1;

    level.m_NumLakeStructs = 1;
    level.m_pLakeData = NewArray<LakeData>(1);
    LakeData& lake = level.m_pLakeData[0];
    lake.m_LakeID = 7;
    lake.m_LakeValue = c.U32();
    lake.m_Name = u"Mirror lake";
    lake.m_LakeFloat = c.F32();
    lake.m_SurfaceAnimationID = c.U32();
    lake.m_BumpAnimationID = c.U32();
    lake.m_Color = V_Color(0x80112233u);
    lake.m_Angle = 45.0f;
    lake.m_Fraction = 0.25f;
    lake.m_LakeFloat2 = c.F32();
    lake.m_LakeFlag = 0;
    for (uint32_t& value : lake.m_LakeValues)
        value = c.U32();
}

void FillCameras(Counter& c, Level& level)
{
    level.m_NumCamWayPts = 2;
    level.m_pCamWayPtData = NewArray<CamWayPtData>(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        level.m_pCamWayPtData[i].m_NameID = i;
        level.m_pCamWayPtData[i].m_Vector = c.Vector();
        level.m_pCamWayPtData[i].m_Position = c.Vector();
    }

    level.m_NumCameraPaths = 1;
    level.m_pCameraPathData = NewArray<CameraPathData>(1);
    CameraPathData& path = level.m_pCameraPathData[0];
    path.m_NameID = 1;
    path.m_UseArcLength = 1;
    path.m_SplineType = V_SPLINE_TYPE_KOCHANEK_BARTELS;
    path.m_TotalTime = 5000;
    // Eye and target get three points, as many as there are nodes below; roll and velocity get
    // two. The calls draw from the counter in turn, so the splines differ in their points and
    // total times.
    FillSpline(c, path.m_EyeSpline, 3);
    FillSpline(c, path.m_TargetSpline, 3);
    FillSpline(c, path.m_EyeRollSpline, 2);
    FillSpline(c, path.m_VelocitySpline, 2);
    for (int i = 0; i < 3; ++i)
    {
        CameraPathNodeData node;
        node.m_NameID = static_cast<uint32_t>(i);
        node.m_Eye = c.Vector();
        node.m_Target = c.Vector();
        node.m_Roll = c.F32();
        node.m_EyeTension = c.F32();
        node.m_TargetBias = c.F32();
        node.m_FurtherValue = c.U32();
        path.m_NodeList.AddTail(node);
    }
    path.m_PathFlags[0] = 0;
    path.m_PathFlags[1] = 1;
    path.m_PathValues[0] = c.U32();
    path.m_PathValues[1] = c.U32();
    // The same 12 as the camera scene's m_SceneID below; change the two together to keep them
    // equal.
    path.m_FurtherValue = 12;

    level.m_NumCameraScenes = 1;
    level.m_pCameraSceneData = NewArray<CameraSceneData>(1);
    level.m_pCameraSceneData[0].m_SceneID = 12;
    level.m_pCameraSceneData[0].m_NameID = 3;

    level.m_NumCameraBoundaries = 1;
    level.m_pCameraBoundaryData = NewArray<CameraBoundaryData>(1);
    CameraBoundaryData& boundary = level.m_pCameraBoundaryData[0];
    boundary.m_TerrainLayer = 1;
    boundary.m_IsDefault = 1;
    boundary.m_NameID = 0;
    for (float& value : boundary.m_CameraRect)
        value = c.F32();
    // Wraps at a byte: pixel 20 comes to 260 and is stored as 4. The step of 13 sets this image
    // apart from the mini maps, which step by 7.
    for (uint32_t i = 0; i < CAMERA_BOUNDARY_IMAGE_SIZE; ++i)
        boundary.m_MiniMapImage[i] = static_cast<uint8_t>(i * 13);
}

void FillMarkup(Counter& c, Level& level)
{
    level.m_NumMarkers = 2;
    level.m_pMarkerDataVersion2 = NewArray<MarkerData>(2);
    for (uint32_t i = 0; i < 2; ++i)
    {
        MarkerData& m = level.m_pMarkerDataVersion2[i];
        m.m_TypeIndex = i + 1;
        m.m_NameID = i;
        m.m_Position = c.Vector();
        // Three properties on the first marker and none on the second, for which the loop below
        // does nothing.
        m.m_NumProperties = i == 0 ? 3 : 0;
        m.m_TerrainLayer = i;
        m.m_GUID = c.U32();
        for (uint32_t p = 0; p < m.m_NumProperties; ++p)
        {
            m.m_Properties[p].m_PropertyIndex = p;
            m.m_Properties[p].m_PropertyValue[0] = c.U32();
            m.m_Properties[p].m_PropertyValue[1] = c.U32();
        }
    }

    level.m_NumSlopeNodeSets = 1;
    level.m_pSlopeNodeSetData = NewArray<SlopeNodeSetData>(1);
    SlopeNodeSetData& set = level.m_pSlopeNodeSetData[0];
    set.m_NameID = 2;
    set.m_UniqueIDForNextNode = c.U32();
    set.m_TerrainLayer = 1;
    for (int i = 0; i < 2; ++i)
    {
        SlopeNodeData node;
        node.m_NameID = static_cast<uint32_t>(i);
        node.m_SlopeWidth = c.F32();
        node.m_SlopeAngle = c.F32();
        node.m_Position = c.Vector();
        node.m_GUID = c.U32();
        node.m_TerrainLayer = 1;
        set.m_NodeList.AddTail(node);
    }

    level.m_NumUnitMovementPaths = 1;
    level.m_pUnitMovementPathData = NewArray<UnitMovementPathData>(1);
    UnitMovementPathData& unitPath = level.m_pUnitMovementPathData[0];
    unitPath.m_NameID = 1;
    // Three positions, to go with the three nodes added below, against two velocities.
    FillSpline(c, unitPath.m_PositionSpline, 3);
    FillSpline(c, unitPath.m_VelocitySpline, 2);
    for (int i = 0; i < 3; ++i)
    {
        UnitPathNodeData node;
        node.m_NameID = static_cast<uint32_t>(i);
        node.m_Position = c.Vector();
        node.m_Tension = c.F32();
        node.m_Continuity = c.F32();
        node.m_Bias = c.F32();
        unitPath.m_NodeList.AddTail(node);
    }
    unitPath.m_Color = 0xFF00FFFFu;
    unitPath.m_UseArcLength = 0;

    level.m_NumTransLevelCylinders = 1;
    level.m_pTransLevelCylinderData = NewArray<TransLevelCylinderData>(1);
    TransLevelCylinderData& cylinder = level.m_pTransLevelCylinderData[0];
    cylinder.m_Position = c.Vector();
    cylinder.m_Rotation = c.Quat();
    cylinder.m_Radius = c.F32();
    cylinder.m_Height = c.F32();
    cylinder.m_CylinderFlag = 0;
    cylinder.m_CylinderID = c.U32();

    level.m_NumNexusGrids = 1;
    level.m_pNexusGridData = NewArray<NexusGridData>(1);
    NexusGridData& grid = level.m_pNexusGridData[0];
    grid.m_NameID = 3;
    grid.m_GUID = c.U32();
    // The grid carries a whole object inside it, here with one joint; with the level's own two
    // objects this gives 0, 1 and 2 joints.
    FillObject(c, grid.m_Object, 1);
    grid.m_GridType = 1;
}

void FillDungeonsTrapsSpawns(Counter& c, Level& level)
{
    level.m_NumDungeons = 1;
    level.m_pDungeonData = NewArray<DungeonData>(1);
    DungeonData& dungeon = level.m_pDungeonData[0];
    dungeon.m_GUID = c.U32();
    dungeon.m_NameID = 2;
    dungeon.m_NumRooms = 2;
    dungeon.m_pRooms = NewArray<DungeonRoomData>(2);
    for (uint32_t r = 0; r < 2; ++r)
    {
        DungeonRoomData& room = dungeon.m_pRooms[r];
        room.m_GUID = c.U32();
        room.m_NameID = r;
        room.m_TerrainLayer = 1;
        room.m_Position = c.Vector();
        room.m_Scale = c.Vector();
        c.Angles(room.m_RotationAngles);
        room.m_Rotation = c.Quat();
        for (uint32_t& value : room.m_RoomValues)
            value = c.U32();
        FillObject(c, room.m_Object, r);
        room.m_NumCaps = r;
        // Room 0 has no caps and a null pointer, room 1 has one cap. The loop below runs r times,
        // so it doesn't touch the null pointer.
        room.m_pCaps = r ? NewArray<DungeonCapData>(r) : nullptr;
        for (uint32_t k = 0; k < r; ++k)
        {
            DungeonCapData& cap = room.m_pCaps[k];
            cap.m_GUID = c.U32();
            cap.m_NameID = 1;
            cap.m_TerrainLayer = 1;
            cap.m_Position = c.Vector();
            cap.m_Scale = c.Vector();
            c.Angles(cap.m_RotationAngles);
            cap.m_Rotation = c.Quat();
            for (uint32_t& value : cap.m_CapValues)
                value = c.U32();
            cap.m_HasObject = 1;
            FillObject(c, cap.m_Object, 1);
        }
    }

    level.m_NumTraps = 1;
    level.m_pTrapData = NewArray<TrapData>(1);
    TrapData& trap = level.m_pTrapData[0];
    trap.m_GUID = c.U32();
    trap.m_NameID = 0;
    trap.m_TypeIndex = c.U32();
    // One disarm point against two trigger points, so swapped lists would differ in length as well
    // as in values.
    trap.m_DisarmPoints.AddTail(TrapPoint(c));
    trap.m_TriggerPoints.AddTail(TrapPoint(c));
    trap.m_TriggerPoints.AddTail(TrapPoint(c));
    trap.m_Skill = c.U32();
    trap.m_Charges = c.U32();
    trap.m_PhysicalDamage = c.F32();
    trap.m_PoisonDamage = c.F32();
    trap.m_FreezeUnitsDuration = c.F32();
    trap.m_Player = 8;

    level.m_NumMonsterSpawns = 1;
    level.m_pMonsterSpawnData = NewArray<MonsterSpawnData>(1);
    MonsterSpawnData& spawn = level.m_pMonsterSpawnData[0];
    spawn.m_GUID = c.U32();
    spawn.m_NameID = 1;
    spawn.m_SpawnFlag = 1;
    spawn.m_Charges = c.U32();
    spawn.m_Triggers.AddTail(SpawnPoint(c));
    MonsterSpawnSubData group;
    group.m_GUID = c.U32();
    // Links upward are copied from the owner: the group takes the spawn's GUID, the entry below
    // takes the group's. An owner's GUID must therefore be drawn before its children are built.
    group.m_SpawnGUID = spawn.m_GUID;
    group.m_NameID = 3;
    group.m_GroupFlag = 1;
    group.m_IsTethered = 1;
    group.m_Priority = 40;
    SpawnEntryData entry;
    entry.m_GUID = c.U32();
    entry.m_GroupGUID = group.m_GUID;
    entry.m_Position = c.Vector();
    c.Angles(entry.m_RotationAngles);
    entry.m_Scale = c.Vector();
    entry.m_Player = 8;
    entry.m_UnitType = c.U32();
    entry.m_Experience = c.F32();
    entry.m_OverrideParameters = c.U32();
    // The nesting is closed from the inside out: the entry goes into the group, then the group
    // into the spawn. The group is a local, so it has to be complete when it is added.
    group.m_SpawnPoints.AddTail(entry);
    group.m_GuardPoints.AddTail(SpawnPoint(c));
    spawn.m_Groups.AddTail(group);
}
} // namespace

namespace SampleLevel
{
// Expects a new level. Lists are added to rather than replaced, so a second call would double
// their entries, and the array pointers are overwritten without a look at what they held.
void Fill(Level& level)
{
    Counter c;
    FillHeaderAndEnvironment(c, level);
    FillStrings(level);
    FillContent(c, level);
    FillCameras(c, level);
    FillMarkup(c, level);
    FillDungeonsTrapsSpawns(c, level);
}

bool AddTerrainLayers(Level& level, uint32_t numLayers, float width, float depth, uint32_t tilesPerSubQuadTree)
{
    // Stops at whichever limit comes first, so asking for more layers than a map can have is no
    // error: the extra ones are just not made.
    for (uint32_t layer = 0; layer < numLayers && layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        V_TerrainInitParams params;
        params.SetGridResolution(1.0f);
        params.SetWorldSize(width, depth);
        // Centres the terrain on the world's origin: a width of 512 starts at -256. A layer other
        // than the top one lies 40 lower.
        params.m_Origin.Set(-width * 0.5f, -depth * 0.5f, layer == V_TERRAIN_LAYER_TOP ? 0.0f : -40.0f);
        params.SetNumTextureChannels(1);
        params.SetTextureChannelCommon(0, true);
        params.SetTextureChannelTiles(0, 2, 2);
        params.SetNumTextureCoordinateSets(1);
        params.SetNumTextureCoordinates(0, 2);
        params.SetTextureCoordinateSetTiles(0, 2, 2);
        params.SetNumTilesPerSubQuadTree(tilesPerSubQuadTree, tilesPerSubQuadTree);
        params.SetNumTilesPerTerrainComposition(2, 2);
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 2;
        params.m_NumActiveTextureCoordinateSets = 1;
        params.m_TerrainSetID = 0;
        // A failure ends the call at once; layers made before it stay in the level.
        if (!level.CreateTerrain(layer))
            return false;
        V_Terrain* pTerrain = level.GetTerrain(layer);
        if (!pTerrain->Init(params))
            return false;
        for (uint32_t i = 0; i < pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep(); ++i)
        {
            V_TerrainVertex* pVertex = pTerrain->GetVertex(i);
            // The wave stays within 8 either way and is one radian out of step between layers, so
            // the same vertex differs in height from layer to layer.
            pVertex->m_Height = std::sin(static_cast<float>(i) * 0.013f + static_cast<float>(layer)) * 8.0f;
            // The product wraps at 32 bits and the shift keeps its top 24 as the colour, under
            // full alpha: vertex 1 gives 0xFF9E3779. Neighbours thus get widely different colours.
            pVertex->m_DiffuseColor = V_Color(0xFF000000u | (i * 2654435761u >> 8));
            // The two parts use separate bits: vertex 97 sets the lowest bit and puts 97 % 64 = 33
            // in the upper half, together 0x00210001.
            pVertex->m_Flags = (i % 97 == 0 ? 1u : 0u) | (i % 64) << 16;
            pVertex->m_ApplicationFlags = (i % 5) << 16;
        }
        // The heights were written straight into the vertices, so what is derived from them has to
        // be rebuilt afterwards.
        pTerrain->RebuildSurface();
        pTerrain->SetCompositionAt(params.m_Origin.x + 3.0f, params.m_Origin.y + 5.0f, 3);
        level.m_TerrainObjects[layer].m_TerrainValue = 7 + layer;
    }
    return true;
}

std::vector<PathingCategory> PathingCategories()
{
    // Between them the entries take both values of each flag: Flyer alone has false in the fifth
    // place, Unused alone in the last. Infantry alone has a small number in the sixth, where the
    // others have V_MAX_ULONG.
    std::vector<PathingCategory> categories(4);
    categories[0] = {u"Infantry", 11, 1.0f, 40.0f, true, 16, true};
    categories[1] = {u"Vehicle", 12, 0.5f, 25.0f, true, V_MAX_ULONG, true};
    categories[2] = {u"Flyer", 13, 100.0f, 90.0f, false, V_MAX_ULONG, true};
    categories[3] = {u"Unused", 14, 0.0f, 0.0f, true, V_MAX_ULONG, false};
    return categories;
}

void AddPathData(Level& level)
{
    const std::vector<PathingCategory> categories = PathingCategories();
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        level.CreatePathData(layer, categories.data(), static_cast<uint32_t>(categories.size()));
}

// Sets only the level's pointer and leaves the terrain handle alone, which DetachGrids goes by.
// The caller must keep the grids alive while they are attached and pass at least as many as the
// layers used.
void AttachGrids(Level& level, V_Terrain* grids, uint32_t numLayers, float width, float depth)
{
    for (uint32_t layer = 0; layer < numLayers && layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        V_Terrain& grid = grids[layer];
        // A grid that can't be set up is passed over, and its layer keeps the pointer it had.
        if (!grid.InitGrid(1.0f, width, depth, V_Vector(0.0f, 0.0f, layer == V_TERRAIN_LAYER_TOP ? 0.0f : -40.0f)))
            continue;
        grid.SetLayerIndex(layer);
        const uint32_t across = grid.GetNumVertsAcross();
        for (uint32_t i = 0; i < across * grid.GetNumVertsDeep(); ++i)
        {
            // Vertices lie row by row: with 65 across, vertex 70 is x = 5, y = 1.
            const float x = static_cast<float>(i % across), y = static_cast<float>(i / across);
            V_TerrainVertex* pVertex = grid.GetVertex(i);
            pVertex->m_Height = 3.0f * std::sin(x * 0.21f + static_cast<float>(layer)) * std::cos(y * 0.17f) +
                                2.0f * std::sin((x + y) * 0.05f);
            // A lake every 64 tiles, 10 tiles across.
            const float lx = std::fmod(x, 64.0f) - 32.0f, ly = std::fmod(y, 64.0f) - 32.0f;
            // Lakes are centred on 32, 96 and so on in both directions. The vertex at (30, 35) has
            // 4 + 9 = 13, under 25, and gets 1 << 16; the one at (96, 32) gets 2 << 16. The number
            // follows x alone, so lakes in the same column share it.
            pVertex->m_ApplicationFlags = lx * lx + ly * ly < 25.0f ? (1u + static_cast<uint32_t>(x) / 64) << 16 : 0;
        }
        grid.RebuildSurface();
        level.m_TerrainObjects[layer].m_pTerrainObject = &grid;
    }
}

// Clears the pointer only on layers without a terrain handle, so a terrain the level holds by
// handle stays in place.
void DetachGrids(Level& level)
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (level.m_TerrainObjects[layer].m_hTerrainObject == V_INVALID_HANDLE)
            level.m_TerrainObjects[layer].m_pTerrainObject = nullptr;
}

float SampleWaterDepth(float, float)
{
    return 1.5f;
}

std::vector<uint8_t> SaveToBytes(Level& level)
{
    // Atomic, so that saves on several threads at once get different file names.
    static std::atomic<uint32_t> s_Serial{0};
    std::error_code error;
    const std::filesystem::path native = std::filesystem::temp_directory_path(error) /
                                         ("sample-level-" + std::to_string(s_Serial++) + "-" +
                                          std::to_string(reinterpret_cast<uintptr_t>(&level)) + ".hvm");
    const std::u16string path = Win32FromNativePath(native.string());
    V_String target;
    target = path.c_str();
    std::vector<uint8_t> bytes;
    // An empty result stands for failure: the save failed, the file came out empty or the read
    // fell short.
    if (level.Save(target))
    {
        bytes.resize(V_File::GetFileSize(path.c_str()));
        if (!bytes.empty() &&
            V_File::ReadWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) != bytes.size())
            bytes.clear();
    }
    // Runs whether or not the save worked; in this form, with an error_code, a file that isn't
    // there raises no exception.
    std::filesystem::remove(native, error);
    return bytes;
}

void TurnLightKeyFramesRound(Level& level)
{
    for (uint32_t i = 0; i < level.m_NumLights; ++i)
    {
        V_CopyList<LightKeyFrameData> reversed;
        // Putting each key at the head reverses them: times 7, 10.5, 14 become 14, 10.5, 7.
        // GetFirst and GetNext move the list's own position, so nothing else may walk this list
        // inside the loop.
        for (LightKeyFrameData* key = level.m_pLightData[i].m_KeyFrameList.GetFirst(); key;
             key = level.m_pLightData[i].m_KeyFrameList.GetNext())
            reversed.AddHead(*key);
        // No key is added or dropped, so m_NumKeyFrames still holds, and a second call restores
        // the first order.
        level.m_pLightData[i].m_KeyFrameList = reversed;
    }
}
} // namespace SampleLevel
