#pragma once
// The storage records of the things placed on a map: players, objects, effects, decals, sound emitters, point
// lights and lakes. Each is the level's in-memory record and its file record at once.

#include "game/LightKeyFrameData.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

inline constexpr uint32_t MAX_PLAYERS = 10;

struct PlayerData
{
    PlayerData();

    V_Vector m_Vector;
    uint32_t m_PlayerIndex = V_MAX_ULONG;
    uint32_t m_Clan = 0;
    uint32_t m_Color = 0;
    uint32_t m_Control = 1; // 0 human, 1 computer
    uint32_t m_Alliances[MAX_PLAYERS];
    uint8_t m_IsActive = 0;
};

// Owns its joint arrays; copies are deep.
struct ObjectData
{
    ObjectData() = default;
    ObjectData(const ObjectData& other);
    ObjectData& operator=(const ObjectData& other);
    ~ObjectData();

    // The record as the nexus-grid and dungeon readers start it: every field zero, the quaternion included.
    void ClearToZero();
    // m_NumJoints entries in both arrays, zeroed; none for 0.
    void AllocateJoints(uint32_t count);
    void FreeJoints();

    uint32_t m_NameID = 0;
    uint32_t m_PlaceableType = 0; // 0 unit, 1 building, 2 object
    uint32_t m_TypeIndex = 0;
    uint32_t m_ModelVariant = 0;
    V_Vector m_Position;
    V_Vector m_Scale;
    V_Vector m_BaseScale;
    uint8_t m_HasBaseScale = 0;
    float m_RotationAngles[3] = {};
    V_Quat m_Rotation;
    uint8_t m_HasQuaternion = 0;
    uint32_t m_ObjectValues[3] = {};
    uint32_t m_Player = 0;
    uint8_t m_IsGroupMaster = 1;
    uint32_t m_GroupMasterGUID = 0;
    uint32_t m_NumJoints = 0;
    uint32_t* m_JointIndices = nullptr;
    uint32_t* m_ScriptNameIDs = nullptr;
    float m_HeightOffset = 0.0f;
    uint32_t m_Hitpoints = 0;
    uint8_t m_IsPositionLocked = 0;
    uint8_t m_IsLocked = 0;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    uint32_t m_GUID = 0;
    uint32_t m_ExtraID = V_MAX_ULONG;
    uint32_t m_JumpLinkTargetGUID = V_MAX_ULONG;
    uint32_t m_ExtraValue1 = V_MAX_ULONG; // the trap point that ties the object to a trap
    uint32_t m_ExtraValue2 = V_MAX_ULONG; // the unit's object drop
    uint8_t m_ExtraFlag1 = 0;             // mission specific
    uint8_t m_ExtraFlag2 = 0;             // unit attention getter
    uint32_t m_ExtraValue3 = V_MAX_ULONG; // unit override parameters
};

struct EffectData
{
    uint32_t m_TypeIndex = V_MAX_ULONG;
    uint32_t m_NameID = V_MAX_ULONG;
    V_Vector m_Position;
    V_Vector m_Scale;
    float m_RotationAngles[3] = {};
    uint32_t m_EffectDataID = V_MAX_ULONG;
    uint32_t m_EffectValues[3] = {V_MAX_ULONG, 0, 0};
    float m_HeightOffset = 0.0f;
    uint8_t m_IsLocked = 0;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_RoomGUID = V_MAX_ULONG;
};

struct DecalData
{
    uint32_t m_TypeIndex = 0;
    uint32_t m_NameID = 0;
    V_Vector m_Position;
    V_Vector m_Scale;
    float m_RotationAngles[3] = {};
    uint32_t m_DecalValue = 0;
    float m_Opacity = 0.0f;
    uint8_t m_Priority = 0;
    uint8_t m_DecalFlag = 0;
    uint8_t m_IsLocked = 0;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    uint32_t m_GUID = 0;
    uint32_t m_RoomGUID = V_MAX_ULONG;
};

struct SoundNodeData
{
    V_Vector m_Position;
    uint32_t m_GUID = 0;
    uint32_t m_NodeFlag = 0;
};

// Owns its node array, which goes with it; copies are deep.
struct SoundData
{
    SoundData() = default;
    SoundData(const SoundData& other);
    SoundData& operator=(const SoundData& other);
    ~SoundData();

    uint32_t m_NameID = 0;
    uint32_t m_SoundEventIndex = 0;
    uint32_t m_SoundValue = 0;
    float m_Volume = 0.0f;
    float m_SoundValue1 = 0.0f; // the range within which the volume does not fade
    float m_SoundValue2 = 0.0f; // the range beyond which the sound is not heard
    float m_HeightOffset = 0.0f;
    uint32_t m_TerrainLayer = 0;
    uint32_t m_GUID = 0;
    uint32_t m_NumSoundNodes = 0;
    SoundNodeData* m_pSoundNodes = nullptr;
    uint32_t m_RoomGUID = V_MAX_ULONG;
    uint8_t m_SoundFlag = 0; // the sound's volume overrides the game volume
};

struct LightData
{
    LightData();

    V_Vector m_Position;
    uint32_t m_NameID = 0;
    float m_HeightOffset = 0.0f;
    uint32_t m_NumKeyFrames = 0;
    // Head first in the file; a reader's list holds the file's order reversed.
    V_CopyList<LightKeyFrameData> m_KeyFrameList;
    uint32_t m_TerrainLayer = 0;
    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_RoomGUID = V_MAX_ULONG;
    uint8_t m_LightFlag = 0; // the light reacts to unit movement
};

inline constexpr uint32_t NUM_LAKE_VALUES = 11;
inline constexpr uint32_t NUM_LAKE_RUNTIME_WORDS = 5;

class V_Water;

struct LakeData
{
    uint32_t m_LakeID = 0;
    uint32_t m_LakeValue = 0;
    V_String m_Name;
    float m_LakeFloat = 0.0f;
    uint32_t m_SurfaceAnimationID = 0;
    uint32_t m_BumpAnimationID = 0;
    V_Color m_Color;
    float m_Angle = 0.0f; // degrees
    float m_Fraction = 0.0f;
    float m_LakeFloat2 = 0.0f;
    uint8_t m_LakeFlag = 0;
    uint32_t m_LakeValues[NUM_LAKE_VALUES] = {};
    // The lake's surface in the water manager; the file carries its block, not the handle.
    V_Water* m_hWaterObject = nullptr;
    uint32_t m_RuntimeWords[NUM_LAKE_RUNTIME_WORDS] = {};
};
