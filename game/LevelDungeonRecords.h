#pragma once
// The storage records of dungeons (rooms and caps that carry placed objects), traps with their points, and monster
// spawns with their triggers, groups, spawn points and guard points.

#include "game/LevelContentRecords.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cfloat>
#include <cstdint>

inline constexpr uint32_t NUM_DUNGEON_ROOM_VALUES = 3;
inline constexpr uint32_t NUM_DUNGEON_CAP_VALUES = 5;

struct DungeonCapData
{
    uint32_t m_GUID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_TerrainLayer = 0;
    V_Vector m_Position;
    V_Vector m_Scale;
    float m_RotationAngles[3] = {};
    V_Quat m_Rotation;
    uint32_t m_CapValues[NUM_DUNGEON_CAP_VALUES] = {};
    uint8_t m_HasObject = 0;
    ObjectData m_Object;
};

// Owns its caps; copies are deep.
struct DungeonRoomData
{
    DungeonRoomData() = default;
    DungeonRoomData(const DungeonRoomData& other);
    DungeonRoomData& operator=(const DungeonRoomData& other);
    ~DungeonRoomData();

    uint32_t m_GUID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_TerrainLayer = 0;
    V_Vector m_Position;
    V_Vector m_Scale;
    float m_RotationAngles[3] = {};
    V_Quat m_Rotation;
    uint32_t m_RoomValues[NUM_DUNGEON_ROOM_VALUES] = {};
    ObjectData m_Object;
    uint32_t m_NumCaps = 0;
    DungeonCapData* m_pCaps = nullptr;
};

// Owns its rooms; copies are deep.
struct DungeonData
{
    DungeonData() = default;
    DungeonData(const DungeonData& other);
    DungeonData& operator=(const DungeonData& other);
    ~DungeonData();

    uint32_t m_GUID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_NumRooms = 0;
    DungeonRoomData* m_pRooms = nullptr;
};

struct TrapPointData
{
    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_NameID = V_MAX_ULONG;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    uint32_t m_FunctionMode = V_MAX_ULONG; // 0 point radius, 1 bounding box, 2 object, 3 point orientation
    float m_Radius = FLT_MAX;
    uint32_t m_EditorObjectGUID = V_MAX_ULONG; // the placed object linked in object mode
    float m_Width = FLT_MAX;
    float m_Length = FLT_MAX;
};

// The overrides of the trap type's columns: -1 and FLT_MAX mean that the type's value applies.
struct TrapData
{
    TrapData();

    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_NameID = V_MAX_ULONG;
    uint32_t m_TypeIndex = V_MAX_ULONG;
    V_CopyList<TrapPointData> m_DisarmPoints;
    V_CopyList<TrapPointData> m_TriggerPoints;
    V_CopyList<TrapPointData> m_EffectPoints;
    uint32_t m_Skill = V_MAX_ULONG;
    uint32_t m_Intricacy = V_MAX_ULONG;
    uint32_t m_Charges = V_MAX_ULONG;
    uint32_t m_AttackDelay = V_MAX_ULONG; // milliseconds per attack
    float m_PhysicalDamage = FLT_MAX;
    float m_FireDamage = FLT_MAX;
    float m_MagicDamage = FLT_MAX;
    float m_PoisonDamage = FLT_MAX;
    uint32_t m_TrapValue = V_MAX_ULONG;
    float m_FreezeUnitsDuration = FLT_MAX;
    uint32_t m_Player = V_MAX_ULONG;
};

// A spawn's trigger or a group's guard point.
struct SpawnPointData
{
    uint32_t m_GUID = 0;
    uint32_t m_ParentGUID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_TerrainLayer = 0;
    V_Vector m_Position;
    float m_Radius = 0.0f;
};

struct SpawnEntryData
{
    uint32_t m_GUID = 0;
    uint32_t m_GroupGUID = 0;
    uint32_t m_NameID = 0;
    uint32_t m_TerrainLayer = 0;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    V_Vector m_Scale; // 1.0 = 100 percent
    uint32_t m_Player = 0;
    uint32_t m_UnitType = V_MAX_ULONG;
    uint32_t m_StaggerOffset = 0; // milliseconds
    uint32_t m_ObjectDrop = V_MAX_ULONG;
    uint32_t m_ObjectType = V_MAX_ULONG;
    float m_Experience = FLT_MAX;
    uint32_t m_EntryValue = V_MAX_ULONG;
    uint32_t m_OverrideParameters = V_MAX_ULONG;
};

struct MonsterSpawnSubData
{
    MonsterSpawnSubData();

    uint32_t m_GUID = 0;
    uint32_t m_SpawnGUID = 0;
    uint32_t m_NameID = 0;
    uint8_t m_GroupFlag = 0;
    uint32_t m_IsTethered = 0;
    uint32_t m_Priority = 100;
    uint32_t m_SpawnDelay = 10000;
    V_CopyList<SpawnEntryData> m_SpawnPoints;
    V_CopyList<SpawnPointData> m_GuardPoints; // at most one
};

struct MonsterSpawnData
{
    MonsterSpawnData();

    uint32_t m_GUID = 0;
    uint32_t m_NameID = 0;
    uint8_t m_SpawnFlag = 0;
    uint32_t m_Charges = V_MAX_ULONG;
    V_CopyList<MonsterSpawnSubData> m_Groups;
    V_CopyList<SpawnPointData> m_Triggers;
};
