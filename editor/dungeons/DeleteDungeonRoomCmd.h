#pragma once
// Deleting a dungeon room. When the rooms left no longer hang together, each group of them becomes a dungeon of its
// own (GUIDs drawn once, so a redo makes the same ones) and the old dungeon goes; undo brings the old dungeon back
// under its GUID and name, takes the groups back and rebuilds the room where it stood, linked again to its
// neighbours, each cap showing the row and connection state it had.

#include "editor/dungeons/DungeonCmd.h"
#include "editor/dungeons/Editor_DungeonManager.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <vector>

class DeleteDungeonRoomCmd : public DungeonCmd
{
public:
    DeleteDungeonRoomCmd();

    // False, after the assertion, without the document or when the room is in no dungeon.
    bool Init(CMedDoc* pDoc, const Editor_DungeonRoom& room);
    bool Execute() override;
    bool UnExecute() override;

    // The dungeons the deletion splits the rest into, in the order made; empty when nothing splits.
    const V_CopyList<DungeonRoomGroup>& GetGroups() const { return m_Groups; }

private:
    struct CapRecord
    {
        uint32_t m_LinkedRoomGUID = V_MAX_ULONG;
        uint32_t m_JointIndex = V_MAX_ULONG;
        uint32_t m_DungeonCapResourceID = V_MAX_ULONG;
        uint32_t m_ConnectionState = V_MAX_ULONG;
    };
    // The re-created room's cap shows the recorded row again, through an object of its own that a linked neighbour
    // shares. A cap whose link did not come back keeps the piece the placement gave it.
    void RestoreCap(Editor_DungeonRoom& room, const CapRecord& record);

    uint32_t m_DungeonRoomGUID = V_MAX_ULONG;
    int32_t m_PlayerID = 0;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    uint32_t m_NeighbourRoomGUID = V_MAX_ULONG;
    uint32_t m_NeighbourJoint = V_MAX_ULONG;
    uint32_t m_OwnJoint = V_MAX_ULONG;
    uint32_t m_DungeonRoomVariantResourceID = V_MAX_ULONG;
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    V_String m_DungeonName;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
    std::vector<CapRecord> m_Caps;
    V_CopyList<DungeonRoomGroup> m_Groups;
};
