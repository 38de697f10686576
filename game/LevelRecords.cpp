// Construction, copying and release of the storage records that own lists or arrays.

#include "game/LevelCameraRecords.h"
#include "game/LevelContentRecords.h"
#include "game/LevelDungeonRecords.h"
#include "game/LevelMarkupRecords.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
// A deep copy of an owned array of count elements; null for none.
template <typename T> T* CopyArray(const T* source, uint32_t count)
{
    // Null stands for an empty array, so a null source and a zero count give the same result.
    // Callers with a separate count field must keep it in step with the pointer.
    if (!source || count == 0)
        return nullptr;
    T* copy = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    // Elements are copied by their own assignment operator, so a type that owns memory is
    // duplicated in depth rather than sharing pointers.
    std::copy(source, source + count, copy);
    return copy;
}
} // namespace

PlayerData::PlayerData()
{
    // The range covers the whole array, so each entry starts at 2, not 0, whatever the array's
    // length.
    std::fill(std::begin(m_Alliances), std::end(m_Alliances), 2u);
}

// Assignment frees the current joint arrays first, so both pointers must already be null or owned
// when this body runs.
ObjectData::ObjectData(const ObjectData& other)
{
    *this = other;
}

ObjectData& ObjectData::operator=(const ObjectData& other)
{
    // Without this check, self-assignment would free the arrays and zero the count before they
    // could be copied.
    if (this == &other)
        return *this;
    FreeJoints();
    uint32_t* jointIndices = CopyArray(other.m_JointIndices, other.m_NumJoints);
    uint32_t* scriptNameIDs = CopyArray(other.m_ScriptNameIDs, other.m_NumJoints);
    // Every field but the two arrays, which are the copies just made.
    m_NameID = other.m_NameID;
    m_PlaceableType = other.m_PlaceableType;
    m_TypeIndex = other.m_TypeIndex;
    m_ModelVariant = other.m_ModelVariant;
    m_Position = other.m_Position;
    m_Scale = other.m_Scale;
    m_BaseScale = other.m_BaseScale;
    m_HasBaseScale = other.m_HasBaseScale;
    // Built-in arrays cannot be assigned as a whole, hence the element-wise copy.
    std::copy(std::begin(other.m_RotationAngles), std::end(other.m_RotationAngles), m_RotationAngles);
    m_Rotation = other.m_Rotation;
    m_HasQuaternion = other.m_HasQuaternion;
    std::copy(std::begin(other.m_ObjectValues), std::end(other.m_ObjectValues), m_ObjectValues);
    m_Player = other.m_Player;
    m_IsGroupMaster = other.m_IsGroupMaster;
    m_GroupMasterGUID = other.m_GroupMasterGUID;
    m_NumJoints = other.m_NumJoints;
    m_JointIndices = jointIndices;
    m_ScriptNameIDs = scriptNameIDs;
    m_HeightOffset = other.m_HeightOffset;
    m_Hitpoints = other.m_Hitpoints;
    m_IsPositionLocked = other.m_IsPositionLocked;
    m_IsLocked = other.m_IsLocked;
    m_TerrainLayer = other.m_TerrainLayer;
    m_GUID = other.m_GUID;
    m_ExtraID = other.m_ExtraID;
    m_JumpLinkTargetGUID = other.m_JumpLinkTargetGUID;
    m_ExtraValue1 = other.m_ExtraValue1;
    m_ExtraValue2 = other.m_ExtraValue2;
    m_ExtraFlag1 = other.m_ExtraFlag1;
    m_ExtraFlag2 = other.m_ExtraFlag2;
    m_ExtraValue3 = other.m_ExtraValue3;
    return *this;
}

ObjectData::~ObjectData()
{
    FreeJoints();
}

// Resets in two stages: assigning a fresh record restores the constructor's defaults, then the
// listed fields are forced to zero. Fields not listed keep their defaults, so a new field with a
// nonzero default needs its own line here.
void ObjectData::ClearToZero()
{
    FreeJoints();
    *this = ObjectData();
    m_Position = m_Scale = m_BaseScale = V_Vector(0.0f, 0.0f, 0.0f, 0.0f);
    // Four zero components are not the identity rotation, whose scalar part is 1.
    m_Rotation = V_Quat::FromComponents(0.0f, 0.0f, 0.0f, 0.0f);
    m_IsGroupMaster = 0;
    m_TerrainLayer = m_ExtraID = m_JumpLinkTargetGUID = 0;
    m_ExtraValue1 = m_ExtraValue2 = m_ExtraValue3 = 0;
}

// Replaces both arrays and does not carry over old entries. The arrays run in parallel and share
// m_NumJoints: a count of 3 gives three entries in each, while 0 leaves both pointers null.
void ObjectData::AllocateJoints(uint32_t count)
{
    FreeJoints();
    // Must follow FreeJoints, which resets the count to 0.
    m_NumJoints = count;
    if (count == 0)
        return;
    m_JointIndices = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
    m_ScriptNameIDs = V_NewArray<uint32_t>(count, V_THIS_FILE, __LINE__);
}

void ObjectData::FreeJoints()
{
    V_DeleteArray(m_JointIndices);
    V_DeleteArray(m_ScriptNameIDs);
    // Clearing the pointers and count lets this run repeatedly, as when AllocateJoints is followed
    // by the destructor, without deleting an array twice.
    m_JointIndices = m_ScriptNameIDs = nullptr;
    m_NumJoints = 0;
}

SoundData::SoundData(const SoundData& other)
{
    *this = other;
}

SoundData& SoundData::operator=(const SoundData& other)
{
    if (this == &other)
        return *this;
    // The copy is made before the old array is released, so the record still holds its previous
    // nodes while the allocation runs.
    SoundNodeData* nodes = CopyArray(other.m_pSoundNodes, other.m_NumSoundNodes);
    V_DeleteArray(m_pSoundNodes);
    m_NameID = other.m_NameID;
    m_SoundEventIndex = other.m_SoundEventIndex;
    m_SoundValue = other.m_SoundValue;
    m_Volume = other.m_Volume;
    m_SoundValue1 = other.m_SoundValue1;
    m_SoundValue2 = other.m_SoundValue2;
    m_HeightOffset = other.m_HeightOffset;
    m_TerrainLayer = other.m_TerrainLayer;
    m_GUID = other.m_GUID;
    // The count follows the pointer: a source claiming 3 nodes with a null array yields 0 here, so
    // loops over the count never touch null.
    m_NumSoundNodes = nodes ? other.m_NumSoundNodes : 0;
    m_pSoundNodes = nodes;
    m_RoomGUID = other.m_RoomGUID;
    m_SoundFlag = other.m_SoundFlag;
    return *this;
}

SoundData::~SoundData()
{
    V_DeleteArray(m_pSoundNodes);
}

LightData::LightData()
{
    // The list is initialised during construction, so a new record does not depend on its creator
    // to do it.
    m_KeyFrameList.Init(128, 128);
}

CameraPathData::CameraPathData()
{
    m_NodeList.Init(1, 1);
}

SlopeNodeSetData::SlopeNodeSetData()
{
    m_NodeList.Init(1, 1);
}

UnitMovementPathData::UnitMovementPathData()
{
    m_NodeList.Init(1, 1);
}

DungeonRoomData::DungeonRoomData(const DungeonRoomData& other)
{
    *this = other;
}

DungeonRoomData& DungeonRoomData::operator=(const DungeonRoomData& other)
{
    if (this == &other)
        return *this;
    // Copied ahead of the release, as for sound nodes; the caps belong to this room alone
    // afterwards.
    DungeonCapData* caps = CopyArray(other.m_pCaps, other.m_NumCaps);
    V_DeleteArray(m_pCaps);
    m_GUID = other.m_GUID;
    m_NameID = other.m_NameID;
    m_TerrainLayer = other.m_TerrainLayer;
    m_Position = other.m_Position;
    m_Scale = other.m_Scale;
    std::copy(std::begin(other.m_RotationAngles), std::end(other.m_RotationAngles), m_RotationAngles);
    m_Rotation = other.m_Rotation;
    std::copy(std::begin(other.m_RoomValues), std::end(other.m_RoomValues), m_RoomValues);
    m_Object = other.m_Object;
    m_NumCaps = caps ? other.m_NumCaps : 0;
    m_pCaps = caps;
    return *this;
}

DungeonRoomData::~DungeonRoomData()
{
    V_DeleteArray(m_pCaps);
}

DungeonData::DungeonData(const DungeonData& other)
{
    *this = other;
}

DungeonData& DungeonData::operator=(const DungeonData& other)
{
    if (this == &other)
        return *this;
    // Each room is assigned through DungeonRoomData, which duplicates its caps too. Copying two
    // rooms with three caps each makes one room array and two separate cap arrays.
    DungeonRoomData* rooms = CopyArray(other.m_pRooms, other.m_NumRooms);
    V_DeleteArray(m_pRooms);
    m_GUID = other.m_GUID;
    m_NameID = other.m_NameID;
    m_NumRooms = rooms ? other.m_NumRooms : 0;
    m_pRooms = rooms;
    return *this;
}

DungeonData::~DungeonData()
{
    V_DeleteArray(m_pRooms);
}

TrapData::TrapData()
{
    // The three point lists are independent and each needs its own Init.
    m_DisarmPoints.Init(1, 1);
    m_TriggerPoints.Init(1, 1);
    m_EffectPoints.Init(1, 1);
}

MonsterSpawnSubData::MonsterSpawnSubData()
{
    // The two lists take different second arguments, 4 here and 1 for guard points, so the calls
    // are not interchangeable.
    m_SpawnPoints.Init(1, 4);
    m_GuardPoints.Init(1, 1);
}

MonsterSpawnData::MonsterSpawnData()
{
    // Sets up only the outer lists; the lists inside a MonsterSpawnSubData are initialised by that
    // type's own constructor.
    m_Groups.Init(1, 4);
    m_Triggers.Init(1, 4);
}
