#pragma once
// What the dungeon input keeps in the document between ticks: the free cap a room being placed has snapped to, and
// the contact a dragged dungeon has made with another, which the release turns into a merge.

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

struct DungeonRoomSnap
{
    bool m_Pending = false;
    // The joint of the room being placed, and the placed room and joint it meets.
    uint32_t m_TempJoint = V_MAX_ULONG;
    uint32_t m_AttachRoomGUID = V_MAX_ULONG;
    uint32_t m_AttachJoint = V_MAX_ULONG;
    // The DungeonRoomVariants row the new room takes.
    uint32_t m_Variant = V_MAX_ULONG;

    void Clear() { *this = DungeonRoomSnap(); }
};

struct DungeonMergeContact
{
    bool m_Pending = false;
    uint32_t m_MovingDungeonGUID = V_MAX_ULONG;
    uint32_t m_MovingRoomGUID = V_MAX_ULONG;
    uint32_t m_MovingRoomJoint = V_MAX_ULONG;
    uint32_t m_StationaryDungeonGUID = V_MAX_ULONG;
    uint32_t m_StationaryRoomGUID = V_MAX_ULONG;
    uint32_t m_StationaryRoomJoint = V_MAX_ULONG;

    void Clear() { *this = DungeonMergeContact(); }
};
