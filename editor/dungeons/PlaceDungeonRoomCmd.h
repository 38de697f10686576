#pragma once
// Placing a dungeon room: attached at one of its joints to a joint of a placed room (it joins that room's dungeon),
// or on its own, founding a dungeon named after its GUID. The room's and the new dungeon's GUIDs are drawn once, so
// a redo builds the same room into the same dungeon; an undo leaves the founded dungeon, empty.

#include "editor/dungeons/DungeonCmd.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

class PlaceDungeonRoomCmd : public DungeonCmd
{
public:
    PlaceDungeonRoomCmd();

    // False, after the assertion, without the document or with an attach room that is in no dungeon.
    bool Init(CMedDoc* pDoc, const V_Vector& position, float angleX, float angleY, float angleZ,
              uint32_t attachRoomGUID, uint32_t attachJoint, uint32_t newJoint, uint32_t variant, int32_t player);
    // False when the room cannot be built (its GUID taken, a row or model missing).
    bool Execute() override;
    // False when the room is gone.
    bool UnExecute() override;

    uint32_t GetRoomGUID() const { return m_DungeonRoomGUID; }
    uint32_t GetDungeonGUID() const { return m_DungeonGUID; }

private:
    uint32_t m_DungeonRoomGUID = V_MAX_ULONG;
    uint32_t m_AttachRoomGUID = V_MAX_ULONG;
    uint32_t m_AttachRoomJoint = V_MAX_ULONG;
    uint32_t m_NewRoomJoint = V_MAX_ULONG;
    uint32_t m_DungeonRoomVariantResourceID = V_MAX_ULONG;
    int32_t m_PlayerID = 0;
    V_Vector m_Position;
    float m_RotationAngles[3] = {};
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    V_String m_DungeonName;
    uint32_t m_TerrainLayer = V_MAX_ULONG;
};
