#pragma once
// Showing another piece at a room joint: the cap, and the cap of the neighbouring room it is linked to, take the
// DungeonCapObjects row and one new object, which the cap owns and the neighbour shares; the piece the joint showed
// goes. Undo does the same with the row the cap had. The object's GUID is drawn once.

#include "editor/dungeons/DungeonCmd.h"

#include "V_Standard/system/V_Limits.h"

class Editor_DungeonRoomCap;

class ChangeDungeonRoomCapCmd : public DungeonCmd
{
public:
    ChangeDungeonRoomCapCmd();

    bool Init(CMedDoc* pDoc, const Editor_DungeonRoomCap& cap, uint32_t newRow);
    // False, nothing changed, when the room, the cap, its linked partner or the row is missing or the object cannot
    // be built.
    bool Execute() override;
    bool UnExecute() override;

private:
    // The row's piece on the joint: at the cap's own place on Execute, at the room model's joint on undo.
    bool ShowRow(uint32_t row, bool atModelJoint);

    uint32_t m_NewDungeonRoomCapResourceID = V_MAX_ULONG;
    uint32_t m_LinkedDungeonRoomGUID = V_MAX_ULONG;
    uint32_t m_DungeonRoomGUID = V_MAX_ULONG;
    uint32_t m_JointIndex = V_MAX_ULONG;
    uint32_t m_OldDungeonRoomCapResourceID = V_MAX_ULONG;
    uint32_t m_NewCapObjectGUID = V_MAX_ULONG;
};
