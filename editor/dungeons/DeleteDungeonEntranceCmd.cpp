/*
 * Records a dungeon entrance's placement and its dungeon without deleting anything: Init copies
 * the values, and Execute returns false without touching the document or the child commands.
 */
#include "editor/dungeons/DeleteDungeonEntranceCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"

DeleteDungeonEntranceCmd::DeleteDungeonEntranceCmd() : DungeonCmd(u"Delete Dungeon Entrance")
{
}

bool DeleteDungeonEntranceCmd::Init(CMedDoc* pDoc, const Editor_DungeonEntrance& entrance)
{
    if (!TakeDocument(pDoc))
        return false;
    m_EntranceGUID = entrance.GetGUID();
    m_TypeIndex = entrance.GetTypeIndex();
    m_Position = entrance.GetPosition();
    entrance.GetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    m_Scale = entrance.GetScale();
    m_BelowGroundRoomGUID = entrance.GetBelowGroundRoom().GetGUID();
    // The manager is asked which dungeon lists the entrance; V_MAX_ULONG means none does and makes
    // Init fail.
    m_DungeonGUID = Dungeons().GetDungeonOfEntrance(m_EntranceGUID);
    return Found(m_DungeonGUID != V_MAX_ULONG ? this : nullptr, u"m_DungeonGUID != V_MAX_ULONG");
}

bool DeleteDungeonEntranceCmd::Execute()
{
    return false;
}

bool DeleteDungeonEntranceCmd::UnExecute()
{
    return UnExecuteChildren();
}

uint32_t DeleteDungeonEntranceCmd::GetMemorySize() const
{
    // The GUIDs, the type row, two vectors and the three angles.
    return UndoableCmd::GetMemorySize() + 4 * 4 + 2 * kVectorSize + 3 * 4;
}
