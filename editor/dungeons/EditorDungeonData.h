#pragma once
// The rows of the four dungeon tables as the dungeon manager keeps them, each at its enumeration value. A row the
// table did not deliver stays with loaded false, empty texts and no rows named (-1).

#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

struct Editor_DungeonEntranceData
{
    V_String m_Name;
    bool m_IsLoaded = false;
    V_String m_EnumName;
    // Objects rows: the piece shown on the top layer and the one shown underground.
    uint32_t m_AboveGroundObjectResourceID = V_MAX_ULONG;
    uint32_t m_BelowGroundObjectResourceID = V_MAX_ULONG;
};

struct Editor_DungeonRoomObjectData
{
    V_String m_Name;
    bool m_IsLoaded = false;
    V_String m_EnumName;
    // The Objects row whose model, collision and impassability make the room.
    uint32_t m_ObjectResourceID = V_MAX_ULONG;
    // The underground half of an entrance: loaded, but not offered as a room.
    bool m_IsEntrance = false;
};

struct Editor_DungeonRoomVariantData
{
    V_String m_EnumName;
    bool m_IsLoaded = false;
    uint32_t m_DungeonRoomObject = V_MAX_ULONG;
    // Chooses the cap pieces: the DungeonCapObjects rows of the same style.
    uint32_t m_DungeonStyleVariant = V_MAX_ULONG;
    // Indices into the document's textures, or -1 for none.
    uint32_t m_FloorTexture = V_MAX_ULONG;
    uint32_t m_WallTexture = V_MAX_ULONG;
};

struct Editor_DungeonCapObjectData
{
    V_String m_Name;
    bool m_IsLoaded = false;
    V_String m_EnumName;
    uint32_t m_ObjectResourceID = V_MAX_ULONG;
    uint32_t m_DungeonStyleVariant = V_MAX_ULONG;
    // A wall closes a free joint; arches and doors are passages between linked rooms.
    bool m_IsWall = false;
    bool m_IsArch = false;
    bool m_IsDoor = false;
};
