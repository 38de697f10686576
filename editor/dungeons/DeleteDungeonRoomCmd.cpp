/*
 * Removes one room from its dungeon and puts it back on undo. Init plans while the room still
 * stands: it records the placement, the caps, one neighbour to attach to and the groups the other
 * rooms would fall into. Execute deletes the room and then moves those groups into dungeons of
 * their own. UnExecute works backwards, gathering the groups, placing the room through AddRoom and
 * giving the caps their old pieces through RestoreCap.
 */
#include "editor/dungeons/DeleteDungeonRoomCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

DeleteDungeonRoomCmd::DeleteDungeonRoomCmd() : DungeonCmd(u"Delete Dungeon Room")
{
}

bool DeleteDungeonRoomCmd::Init(CMedDoc* pDoc, const Editor_DungeonRoom& room)
{
    if (!TakeDocument(pDoc))
        return false;
    const Editor_DungeonManager& dungeons = Dungeons();
    m_DungeonRoomGUID = room.GetGUID();
    m_PlayerID = room.GetPlayer();
    m_Position = room.GetPosition();
    room.GetRotationAngles(m_RotationAngles[0], m_RotationAngles[1], m_RotationAngles[2]);
    m_DungeonRoomVariantResourceID = room.m_DungeonRoomVariantResourceID;
    m_TerrainLayer = room.GetTerrainLayer();
    const Editor_Dungeon* pDungeon = dungeons.FindDungeon(dungeons.GetDungeonOfRoom(m_DungeonRoomGUID));
    if (!Found(pDungeon, u"pDungeon"))
        return false;
    m_DungeonGUID = pDungeon->m_DungeonGUID;
    m_DungeonName = pDungeon->m_Name;
    m_Caps.clear();
    for (auto* node = room.GetCaps().GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_DungeonRoomCap& cap = *node->element;
        m_Caps.push_back({cap.m_LinkedRoomGUID, cap.m_JointIndex, cap.m_DungeonCapResourceID, cap.m_ConnectionState});
        // Every cap is recorded, but only the first link with a partner supplies the joints
        // AddRoom attaches by. With joint 0 free, joint 1 linked to joint 3 of room 7 and joint 2
        // linked to room 9, the neighbour is room 7, its joint 3 and the own joint 1.
        if (m_NeighbourRoomGUID != V_MAX_ULONG || !cap.IsLinked())
            continue;
        const Editor_DungeonRoomCap* pCapLinkedToRoom = dungeons.GetCapLinkedTo(cap.m_LinkedRoomGUID, m_DungeonRoomGUID);
        // A link without a partner is asserted and passed over, so a later cap can still supply
        // the neighbour.
        if (!Found(pCapLinkedToRoom, u"pCapLinkedToRoom"))
            continue;
        m_NeighbourRoomGUID = cap.m_LinkedRoomGUID;
        m_NeighbourJoint = pCapLinkedToRoom->m_JointIndex;
        m_OwnJoint = cap.m_JointIndex;
    }
    m_Groups.Clear();
    // The room is still in the dungeon at this point, so its GUID is passed along to tell the
    // grouping which room is leaving.
    dungeons.GetConnectedGroups(m_DungeonGUID, m_Groups, m_DungeonRoomGUID);
    // No group means no other room is left, and one group means the rest still hangs together;
    // neither is a split. The emptied list makes Execute and UnExecute skip their moves. Three
    // groups, by contrast, give three new dungeons.
    if (m_Groups.GetSize() < 2)
    {
        m_Groups.Clear();
        return true;
    }
    for (auto* node = m_Groups.GetHeadNode(); node != nullptr; node = node->next)
    {
        node->element.m_DungeonGUID = pDoc->TakeNextGUID();
        node->element.m_DungeonName = NewDungeonName(node->element.m_DungeonGUID);
    }
    return true;
}

bool DeleteDungeonRoomCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_DungeonManager& dungeons = Dungeons();
    if (!Found(dungeons.FindRoom(m_DungeonRoomGUID), u"pDungeonRoomToDelete"))
        return false;
    dungeons.DeleteRoom(m_DungeonRoomGUID);
    Editor_Dungeon* pOldDungeon = dungeons.FindDungeon(m_DungeonGUID);
    // The old dungeon is needed only for a split, so its absence is asserted only when there are
    // groups to move.
    if (m_Groups.GetSize() > 0 && Found(pOldDungeon, u"pDungeon"))
    {
        for (auto* node = m_Groups.GetHeadNode(); node != nullptr; node = node->next)
        {
            const DungeonRoomGroup& group = node->element;
            // A dungeon that already has the group's GUID is used as it is; one is created only
            // when the lookup finds none.
            Editor_Dungeon* pGroupDungeon = dungeons.FindDungeon(group.m_DungeonGUID);
            if (pGroupDungeon == nullptr && Hub().CreateDungeon(group.m_DungeonGUID, group.m_DungeonName))
                pGroupDungeon = dungeons.FindDungeon(group.m_DungeonGUID);
            if (!Found(pGroupDungeon, u"pCurrentDungeon"))
                continue;
            // The seed room is kept apart from m_RoomGUIDs and needs a move of its own, here and
            // on undo.
            MoveRoomBetween(*pOldDungeon, *pGroupDungeon, group.m_SeedRoomGUID, u"pDungeonRoom");
            for (auto* room = group.m_RoomGUIDs.GetHeadNode(); room != nullptr; room = room->next)
                MoveRoomBetween(*pOldDungeon, *pGroupDungeon, room->element, u"pCurrentDungeonRoom");
        }
        // A dungeon that still lists entrances stays with them: they have no group to go to.
        if (pOldDungeon->m_Rooms.GetSize() == 0 && pOldDungeon->m_Entrances.GetSize() == 0)
            Hub().DeleteDungeon(m_DungeonGUID);
    }
    Refresh(DUNGEON_CODE_CHANGED);
    return ExecuteChildren();
}

bool DeleteDungeonRoomCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_DungeonManager& dungeons = Dungeons();
    // The dungeon is still there when nothing was split or when its entrances kept it, so it is
    // created only if it went.
    if (dungeons.FindDungeon(m_DungeonGUID) == nullptr)
        Hub().CreateDungeon(m_DungeonGUID, m_DungeonName);
    Editor_Dungeon* pDungeon = dungeons.FindDungeon(m_DungeonGUID);
    if (!Found(pDungeon, u"pDungeon"))
        return false;
    // The groups come back before the room, so that it links to every neighbour it had, not only to the first.
    for (auto* node = m_Groups.GetHeadNode(); node != nullptr; node = node->next)
    {
        const DungeonRoomGroup& group = node->element;
        Editor_Dungeon* pCurrentDungeon = dungeons.FindDungeon(group.m_DungeonGUID);
        // A missing group dungeon is asserted and skipped, and the remaining groups still come
        // back.
        if (!Found(pCurrentDungeon, u"pCurrentDungeon"))
            continue;
        MoveRoomBetween(*pCurrentDungeon, *pDungeon, group.m_SeedRoomGUID, u"pDungeonRoom");
        for (auto* room = group.m_RoomGUIDs.GetHeadNode(); room != nullptr; room = room->next)
            MoveRoomBetween(*pCurrentDungeon, *pDungeon, room->element, u"pCurrentDungeonRoom");
        // A group dungeon goes only once it is empty; rooms or entrances beyond the recorded group
        // keep it alive.
        if (pCurrentDungeon->m_Rooms.GetSize() == 0 && pCurrentDungeon->m_Entrances.GetSize() == 0)
            Hub().DeleteDungeon(group.m_DungeonGUID);
    }
    // The room takes its old GUID again, so commands that name it by GUID find it. The neighbour
    // values stay V_MAX_ULONG when no linked cap supplied them.
    Editor_DungeonRoom* pNewDungeonRoom =
        dungeons.AddRoom(m_DungeonRoomVariantResourceID, m_Position, m_RotationAngles[0], m_RotationAngles[1],
                         m_RotationAngles[2], m_NeighbourRoomGUID, m_NeighbourJoint, m_OwnJoint, m_PlayerID,
                         m_DungeonRoomGUID, m_DungeonGUID, m_TerrainLayer);
    if (!Found(pNewDungeonRoom, u"pNewDungeonRoom") ||
        !Found(pNewDungeonRoom->GetRoomObject(), u"pNewDungeonRoomObject"))
        return false;
    // AddRoom is told neither cap rows nor connection states, so the recorded ones are put back
    // afterwards.
    for (const CapRecord& record : m_Caps)
        RestoreCap(*pNewDungeonRoom, record);
    pNewDungeonRoom->UpdateBounds();
    Refresh(DUNGEON_CODE_CHANGED);
    return true;
}

void DeleteDungeonRoomCmd::RestoreCap(Editor_DungeonRoom& room, const CapRecord& record)
{
    Editor_DungeonManager& dungeons = Dungeons();
    Editor_DungeonRoomCap* pMatchingCap = room.GetCapAtJoint(record.m_JointIndex);
    // The recorded and the present cap must agree on being linked or free. A cap recorded as
    // linked that came back free is left alone, and so is the reverse.
    if (!Found(pMatchingCap, u"pMatchingCap") || pMatchingCap->IsLinked() != (record.m_LinkedRoomGUID != V_MAX_ULONG))
        return;
    Editor_DungeonRoomCap* pLinkedCap = nullptr;
    if (pMatchingCap->IsLinked())
    {
        pLinkedCap = dungeons.GetCapLinkedTo(pMatchingCap->m_LinkedRoomGUID, room.GetGUID());
        if (!Found(pLinkedCap, u"pLinkedCap"))
            return;
    }
    // Each undo draws new GUIDs for the cap objects, as CapRecord keeps none.
    Editor_Object* pNewCapObject = dungeons.CreateCapObjectForRow(record.m_DungeonCapResourceID, room.GetPlayer(),
                                                                  m_pDoc->TakeNextGUID(), room.GetTerrainLayer());
    if (!Found(pNewCapObject, u"pNewCapObject"))
        return;
    // The piece from the placement goes only after its replacement exists, so a failed build
    // leaves the joint showing something. It must go before ShowCapObject replaces the pointer to
    // it.
    dungeons.RemoveCapObjectAt(room.GetGUID(), record.m_JointIndex);
    ShowCapObject(*pMatchingCap, pLinkedCap, *pNewCapObject, pMatchingCap->GetPosition(),
                  record.m_DungeonCapResourceID, record.m_ConnectionState);
}
