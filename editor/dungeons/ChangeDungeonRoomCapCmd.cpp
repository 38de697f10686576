/*
 * Swaps the piece shown at one room joint for another and swaps it back on undo. Init copies the
 * joint's identity and present row out of the cap, so no pointer to a room or cap outlives a run.
 * Execute and UnExecute both go through ShowRow, which looks up everything it needs, then builds
 * the new object, and only then removes the old one.
 */
#include "editor/dungeons/ChangeDungeonRoomCapCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_Object.h"

ChangeDungeonRoomCapCmd::ChangeDungeonRoomCapCmd() : DungeonCmd(u"Change Dungeon Room Cap")
{
}

bool ChangeDungeonRoomCapCmd::Init(CMedDoc* pDoc, const Editor_DungeonRoomCap& cap, uint32_t newRow)
{
    if (!TakeDocument(pDoc))
        return false;
    m_DungeonRoomGUID = cap.m_RoomGUID;
    m_JointIndex = cap.m_JointIndex;
    m_LinkedDungeonRoomGUID = cap.m_LinkedRoomGUID;
    m_OldDungeonRoomCapResourceID = cap.m_DungeonCapResourceID;
    m_NewDungeonRoomCapResourceID = newRow;
    m_NewCapObjectGUID = pDoc->TakeNextGUID();
    return true;
}

bool ChangeDungeonRoomCapCmd::Execute()
{
    return CheckDocument(false) && ShowRow(m_NewDungeonRoomCapResourceID, false) && ExecuteChildren();
}

bool ChangeDungeonRoomCapCmd::UnExecute()
{
    // Undo runs in the reverse order of Execute: the children, which ran last, are taken back
    // first.
    return UnExecuteChildren() && CheckDocument(false) && ShowRow(m_OldDungeonRoomCapResourceID, true);
}

bool ChangeDungeonRoomCapCmd::ShowRow(uint32_t row, bool atModelJoint)
{
    Editor_DungeonManager& dungeons = Dungeons();
    Editor_DungeonRoom* pDungeonRoomForNewCap = dungeons.FindRoom(m_DungeonRoomGUID);
    if (!Found(pDungeonRoomForNewCap, u"pDungeonRoomForNewCap"))
        return false;
    const Editor_DungeonCapObjectData* pRow = dungeons.GetCapRow(row);
    if (!Found(pRow, u"m_NewDungeonRoomCapResourceID < totalDungeonCapDatas"))
        return false;
    Editor_DungeonRoomCap* pCap = pDungeonRoomForNewCap->GetCapAtJoint(m_JointIndex);
    if (!Found(pCap, u"pCap"))
        return false;
    Editor_DungeonRoomCap* pLinkedCap = nullptr;
    // V_MAX_ULONG means the joint is unlinked. A linked cap must have its partner, since both have
    // to end up with the same row and object.
    if (m_LinkedDungeonRoomGUID != V_MAX_ULONG)
    {
        pLinkedCap = dungeons.GetCapLinkedTo(m_LinkedDungeonRoomGUID, m_DungeonRoomGUID);
        if (!Found(pLinkedCap, u"pLinkedCap"))
            return false;
    }
    V_Vector position = pCap->GetPosition();
    if (atModelJoint)
    {
        const Editor_Object* pDungeonRoomObject = pDungeonRoomForNewCap->GetRoomObject();
        if (!Found(pDungeonRoomObject, u"pDungeonRoomObject"))
            return false;
        position = Editor_DungeonManager::GetJointPosition(*pDungeonRoomObject, m_JointIndex);
    }
    // The piece keeps the room's player.
    Editor_Object* pNewCapObject = dungeons.CreateCapObjectForRow(row, pDungeonRoomForNewCap->GetPlayer(),
                                                                  m_NewCapObjectGUID,
                                                                  pDungeonRoomForNewCap->GetTerrainLayer());
    if (!Found(pNewCapObject, u"pNewCapObject"))
        return false;
    // The one piece the joint showed goes, whichever cap of the pair held it.
    Editor_Object* pOldObject = pCap->m_pCapObject;
    // Removal comes before ShowCapObject, which overwrites the caps' pointers without deleting
    // what they held.
    if (pOldObject != nullptr)
        dungeons.RemoveCapObject(pOldObject);
    // Linked caps normally share one object, so the comparison with pOldObject keeps it from being
    // removed twice.
    if (pLinkedCap != nullptr && pLinkedCap->m_pCapObject != nullptr && pLinkedCap->m_pCapObject != pOldObject)
        dungeons.RemoveCapObject(pLinkedCap->m_pCapObject);
    ShowCapObject(*pCap, pLinkedCap, *pNewCapObject, position, row,
                  pRow->m_IsWall ? DUNGEON_CAP_CLOSED : DUNGEON_CAP_OPEN);
    return true;
}
