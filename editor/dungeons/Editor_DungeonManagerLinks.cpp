// Room placement and cap linking of Editor_DungeonManager.
#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Free caps whose joints lie closer than this in plan link.
constexpr float kCapLinkDistanceSquared = 1.0f;

// A room of the dungeon: one of its rooms or the room under one of its entrances.
bool IsRoomOfDungeon(const Editor_Dungeon& dungeon, uint32_t roomGuid)
{
    if (dungeon.ContainsRoom(roomGuid))
        return true;
    // Rooms under entrances count too: AdoptEntrance files them among all rooms, so a new room can
    // meet their caps and link to them.
    for (auto* node = dungeon.m_Entrances.GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->GetBelowGroundRoom().GetGUID() == roomGuid)
            return true;
    return false;
}

// Forgets the cap's object: removed from the cap-object list when it is listed there (a shared object is removed
// once, by whichever cap comes first).
void DropCapObject(Editor_DungeonManager& manager, Editor_DungeonRoomCap& cap)
{
    // The second cap of a linked pair comes here with a pointer to an object the first has already
    // removed. RemoveCapObject answers false for an object no longer listed, so its result is
    // ignored.
    if (cap.m_pCapObject != nullptr)
        manager.RemoveCapObject(cap.m_pCapObject);
    // Only this cap lets go of the pointer. A partner sharing the object still holds it, which is
    // why LinkCaps and UnlinkCaps drop both caps before building anything new.
    cap.m_pCapObject = nullptr;
}

// The cap's own object takes the cap's place, turn and scale again.
void SeatCapObject(Editor_DungeonRoomCap& cap)
{
    cap.m_OwnsCapObject = true;
    // The cap is sent to the place and turn it already has; the calls are made to bring the newly
    // built object there.
    cap.MoveWithObject(cap.GetPosition());
    cap.SetRotation(cap.GetRotation());
    if (cap.m_pCapObject != nullptr)
        cap.m_pCapObject->SetScale(cap.GetScale());
    // Bounds come last, once place, turn and scale are all settled.
    cap.UpdateBounds();
}
} // namespace

bool Editor_DungeonManager::HasCapPiece(uint32_t style, uint32_t connectionState) const
{
    // The wall flag of the row must equal "the state is closed": a closed cap matches wall rows,
    // an open one matches rows that are no wall, arch and door alike. An empty table gives false.
    for (uint32_t row = 0; row < m_NumEditorDungeonCapObjectsDatas; ++row)
        if (m_pEditorDungeonCapObjectsData[row].m_DungeonStyleVariant == style &&
            m_pEditorDungeonCapObjectsData[row].m_IsWall == (connectionState == DUNGEON_CAP_CLOSED))
            return true;
    return false;
}

Editor_DungeonRoom* Editor_DungeonManager::AddRoom(uint32_t variant, const V_Vector& position, float angleX,
                                                   float angleY, float angleZ, uint32_t attachRoomGuid,
                                                   uint32_t attachJoint, uint32_t newJoint, int32_t player,
                                                   uint32_t roomGuid, uint32_t dungeonGuid, uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const Editor_DungeonRoomVariantData* pVariant = GetVariantRow(variant);
    // The variant row names the room object row, so a null here means that either look-up failed;
    // the assertion below tells which.
    const Editor_DungeonRoomObjectData* pRoomObject =
        pVariant != nullptr ? GetRoomObjectRow(pVariant->m_DungeonRoomObject) : nullptr;
    if (pRoomObject == nullptr)
    {
        V_Assert::RaiseAndBreak(pVariant == nullptr ? u"dungeonRoomVariantResourceID < m_NumEditorDungeonRoomVariantsDatas"
                                                    : u"dungeonRoomObjectResourceID < m_NumEditorDungeonRoomObjectsDatas",
                                V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Dungeon* pDungeon = FindDungeon(dungeonGuid);
    if (pDungeon == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeonForRoom", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // The GUID must be free in the whole level and not just in this dungeon. A duplicate is
    // refused without an assertion, before anything is allocated.
    if (pDungeon->ContainsRoom(roomGuid) || FindRoom(roomGuid) != nullptr)
        return nullptr;
    auto* pRoom = V_NewObject<Editor_DungeonRoom>(V_THIS_FILE, __LINE__);
    // A room whose model, rows or cap pieces cannot be had is not placed: nothing of it stays behind.
    if (!pRoom->Init(*m_pDoc, roomGuid, variant, player, terrainLayer) ||
        !PlaceRoom(position, angleX, angleY, angleZ, attachRoomGuid, attachJoint, newJoint, *pRoom))
    {
        // PlaceRoom fails only before it links, so a room discarded here has no partner whose cap
        // would need to be closed again.
        DiscardRoom(pRoom);
        return nullptr;
    }
    // The room asks for its own unique name only once it is placed. DiscardRoom therefore gives
    // back just the name of the room's object.
    pRoom->SetName(m_pDoc->MakeUniqueName(pRoomObject->m_Name));
    pRoom->SetTypeIndex(pVariant->m_DungeonRoomObject);
    pDungeon->InsertRoom(pRoom);
    JoinCuller(*pRoom);
    m_pDoc->m_EditorObjectManager.SetLastCreatedItem(pRoom);
    InsertPlaceableByGUID(m_AllRooms, pRoom);
    // This must follow InsertRoom: LinkNewRoom finds the dungeon through the room's GUID and
    // returns without linking when no dungeon holds it. The pair named by the attach arguments was
    // already linked in PlaceRoom; this picks up other caps the room happens to touch.
    LinkNewRoom(*pRoom);
    return pRoom;
}

void Editor_DungeonManager::DiscardRoom(Editor_DungeonRoom* pRoom)
{
    pRoom->RemoveAllCaps();
    // The object's name and impassability are dealt with while the object can still be reached
    // through the room; deleting the room comes last.
    if (Editor_Object* pObject = pRoom->GetRoomObject())
    {
        V_String name;
        pObject->GetName(name);
        m_pDoc->m_UsedNames.Remove(name);
        pObject->ApplyImpassability(false, 0);
    }
    V_DeleteObject(pRoom);
}

bool Editor_DungeonManager::PlaceRoom(const V_Vector& position, float angleX, float angleY, float angleZ,
                                      uint32_t attachRoomGuid, uint32_t attachJoint, uint32_t newJoint,
                                      Editor_DungeonRoom& newRoom)
{
    Editor_Object* pObject = newRoom.GetRoomObject();
    if (pObject == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNewDungeonRoomObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // Place, turn and scale are set before the walkable mesh, the caps and the link, in that
    // order. Joint positions are worked out from the object's rotation and position, so a later
    // move would leave the linking based on old places.
    newRoom.MoveTo(position);
    newRoom.TurnTo(angleX, angleY, angleZ);
    V_Vector scale(1.0f, 1.0f, 1.0f);
    Editor_DungeonRoom* pAttachRoom = nullptr;
    // An attached room takes the scale of the room it joins, so 1.5 there gives 1.5 here. Without
    // an attach room, or when its GUID is not found, the scale stays 1; in the latter case the
    // room is still placed, but not linked here.
    if (attachRoomGuid != V_MAX_ULONG)
    {
        pAttachRoom = FindRoom(attachRoomGuid);
        if (pAttachRoom == nullptr)
            V_Assert::RaiseAndBreak(u"pExistingDungeonRoom->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM",
                                    V_THIS_FILE, __LINE__, u"");
        else
            scale = pAttachRoom->GetScale();
    }
    pObject->SetScale(scale);
    newRoom.SetScale(scale);
    if (m_pDoc != nullptr && pObject->GetTypeData() != nullptr && pObject->GetTypeData()->m_IsWalkable)
        Editor_DungeonRoom::ReplaceWalkableMesh(*m_pDoc, *pObject);
    if (!newRoom.CreateCaps())
        return false;
    // The result is not passed on: a refused link does not undo the placement.
    if (pAttachRoom != nullptr)
        LinkCaps(newJoint, newRoom, attachJoint, *pAttachRoom);
    return true;
}

void Editor_DungeonManager::LinkNewRoom(Editor_DungeonRoom& newRoom)
{
    Editor_Object* pNewObject = newRoom.GetRoomObject();
    if (pNewObject == nullptr || pNewObject->GetModel() == nullptr)
    {
        V_Assert::RaiseAndBreak(pNewObject == nullptr ? u"pNewDungeonRoomObject" : u"pNewDungeonRoomModel",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    const Editor_Dungeon* pDungeon = FindDungeon(GetDungeonOfRoom(newRoom.GetGUID()));
    if (pDungeon == nullptr)
        return;
    // Linking changes no list: the caps and rooms walked here stay where they are.
    for (auto* node = m_AllCaps.GetHeadNode(); node != nullptr; node = node->next)
    {
        Editor_DungeonRoomCap& cap = *node->element;
        // Links made during this walk count at once, since the state is read afresh for each cap.
        // Caps of the new room itself are passed over, so a room never links to itself.
        if (cap.IsLinked() || cap.m_RoomGUID == newRoom.GetGUID() || !IsRoomOfDungeon(*pDungeon, cap.m_RoomGUID))
            continue;
        Editor_DungeonRoom* pOwner = FindRoom(cap.m_RoomGUID);
        if (pOwner == nullptr || pOwner->GetRoomObject() == nullptr ||
            pOwner->GetTerrainLayer() != newRoom.GetTerrainLayer())
            continue;
        // The existing joint is the same for all caps of the new room, so it is worked out once,
        // outside the inner loop.
        const V_Vector capJoint = GetJointPosition(*pOwner->GetRoomObject(), cap.m_JointIndex);
        for (auto* newNode = newRoom.GetCaps().GetHeadNode(); newNode != nullptr; newNode = newNode->next)
        {
            Editor_DungeonRoomCap& newCap = *newNode->element;
            if (newCap.IsLinked())
                continue;
            const V_Vector newJoint = GetJointPosition(*pNewObject, newCap.m_JointIndex);
            const float dx = newJoint.x - capJoint.x;
            const float dy = newJoint.y - capJoint.y;
            // Height is ignored; the equal terrain layer checked above stands in for it. Offsets
            // of 0.6 and 0.6 give 0.72 and link, 0.8 and 0.8 give 1.28 and do not, and a distance
            // of exactly 1 does not either. The first free cap in range is taken, not the nearest.
            if (dx * dx + dy * dy < kCapLinkDistanceSquared)
            {
                LinkCaps(newCap.m_JointIndex, newRoom, cap.m_JointIndex, *pOwner);
                // An existing cap gets one partner at most, so the search for it ends here.
                break;
            }
        }
    }
}

// Joins two caps into one passage. The existing room's style picks the piece and its cap owns it;
// the new cap only points to it. If room 9 is attached to room 5, the cap of 5 links to 9 and owns
// the arch or door, while the cap of 9 links to 5 and shows the same object. Both checks come
// before the first change, so a missing cap or open piece leaves both caps as they were.
bool Editor_DungeonManager::LinkCaps(uint32_t newJoint, Editor_DungeonRoom& newRoom, uint32_t existingJoint,
                                     Editor_DungeonRoom& existingRoom)
{
    Editor_DungeonRoomCap* pNewCap = newRoom.GetCapAtJoint(newJoint);
    Editor_DungeonRoomCap* pExistingCap = existingRoom.GetCapAtJoint(existingJoint);
    if (pNewCap == nullptr || pExistingCap == nullptr)
    {
        V_Assert::RaiseAndBreak(pNewCap == nullptr ? u"pNewDungeonRoomCap" : u"pExistingDungeonRoomCap", V_THIS_FILE,
                                __LINE__, u"");
        return false;
    }
    // A style without an open piece cannot show the passage: the caps stay closed.
    const Editor_DungeonRoomVariantData* pVariant = GetVariantRow(existingRoom.m_DungeonRoomVariantResourceID);
    if (pVariant == nullptr || !HasCapPiece(pVariant->m_DungeonStyleVariant, DUNGEON_CAP_OPEN))
    {
        V_Assert::RaiseAndBreak(u"pSharedCapObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // The state is written before the build because BuildCapObject is handed only the cap and a
    // layer, and must find the state in the cap.
    pNewCap->m_ConnectionState = DUNGEON_CAP_OPEN;
    pNewCap->m_IsSnapTarget = false;
    pNewCap->m_LinkedRoomGUID = existingRoom.GetGUID();
    pExistingCap->m_ConnectionState = DUNGEON_CAP_OPEN;
    pExistingCap->m_IsSnapTarget = false;
    pExistingCap->m_LinkedRoomGUID = newRoom.GetGUID();
    // Both old pieces go first; otherwise the walls would remain listed behind the new passage.
    DropCapObject(*this, *pExistingCap);
    DropCapObject(*this, *pNewCap);
    if (!existingRoom.BuildCapObject(*pExistingCap, newRoom.GetTerrainLayer()))
    {
        V_Assert::RaiseAndBreak(u"pSharedCapObject", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    SeatCapObject(*pExistingCap);
    pNewCap->m_pCapObject = pExistingCap->m_pCapObject;
    // Not owning marks the object as the partner's; ShareLinkedCapObjects relies on the same flag
    // after a load to restore the shared pointer.
    pNewCap->m_OwnsCapObject = false;
    pNewCap->m_DungeonCapResourceID = pExistingCap->m_DungeonCapResourceID;
    return true;
}

// Undoes LinkCaps: the shared piece goes and each cap gets a closing piece from its own room. The
// two joints must belong to the same link, as this is not checked here; a wrong joint would close
// a cap whose real partner still counts as linked.
bool Editor_DungeonManager::UnlinkCaps(uint32_t newJoint, Editor_DungeonRoom& newRoom, uint32_t existingJoint,
                                       Editor_DungeonRoom& existingRoom)
{
    Editor_DungeonRoomCap* pNewCap = newRoom.GetCapAtJoint(newJoint);
    Editor_DungeonRoomCap* pExistingCap = existingRoom.GetCapAtJoint(existingJoint);
    if (pNewCap == nullptr || pExistingCap == nullptr)
    {
        V_Assert::RaiseAndBreak(pNewCap == nullptr ? u"pNewDungeonRoomCap" : u"pExistingDungeonRoomCap", V_THIS_FILE,
                                __LINE__, u"");
        return false;
    }
    for (Editor_DungeonRoomCap* pCap : {pNewCap, pExistingCap})
    {
        pCap->m_ConnectionState = DUNGEON_CAP_CLOSED;
        pCap->m_IsSnapTarget = false;
        pCap->m_LinkedRoomGUID = V_MAX_ULONG;
    }
    DropCapObject(*this, *pExistingCap);
    DropCapObject(*this, *pNewCap);
    bool built = true;
    // Both caps are tried even when the first fails, and one failure makes the result false.
    // SeatCapObject also turns the cap that had only borrowed the piece back into an owner.
    for (auto [pCap, pRoom] : {std::pair{pExistingCap, &existingRoom}, std::pair{pNewCap, &newRoom}})
    {
        if (pRoom->BuildCapObject(*pCap, pRoom->GetTerrainLayer()))
            SeatCapObject(*pCap);
        else
            built = false;
    }
    return built;
}

bool Editor_DungeonManager::IsRoomLinkedOnlyTo(uint32_t roomGuid, uint32_t otherRoomGuid) const
{
    const Editor_DungeonRoom* pRoom = FindRoom(roomGuid);
    // An unknown room has no links, so it counts as true.
    return pRoom == nullptr || IsRoomLinkedOnlyTo(*pRoom, otherRoomGuid);
}

bool Editor_DungeonManager::IsRoomLinkedOnlyTo(const Editor_DungeonRoom& room, uint32_t otherRoomGuid)
{
    // Free caps do not matter. With caps linked to 5 and 5 and one free, the answer is true for 5
    // and false for 7.
    for (auto* node = room.GetCaps().GetHeadNode(); node != nullptr; node = node->next)
        if (node->element->IsLinked() && node->element->m_LinkedRoomGUID != otherRoomGuid)
            return false;
    return true;
}

bool Editor_DungeonManager::IsEntranceDeletable(uint32_t entranceGuid) const
{
    auto* node = FindPlaceableNode(m_AllEntrances, entranceGuid);
    // Passing V_MAX_ULONG as the other room lets a single linked cap block the deletion. An
    // unknown entrance counts as deletable.
    return node == nullptr || IsRoomLinkedOnlyTo(node->element->GetBelowGroundRoom(), V_MAX_ULONG);
}

bool Editor_DungeonManager::AdoptEntrance(Editor_DungeonEntrance* pEntrance, uint32_t dungeonGuid)
{
    Editor_Dungeon* pDungeon = FindDungeon(dungeonGuid);
    // The insertion stands last in the condition, so it runs only with a valid entrance and
    // dungeon, and its refusal leaves the dungeon untouched.
    if (pEntrance == nullptr || pDungeon == nullptr || !InsertPlaceableByGUID(m_AllEntrances, pEntrance))
        return false;
    pDungeon->InsertEntrance(pEntrance);
    // The list holds the address of the room the entrance hands out, so this entry must leave the
    // list before that room goes.
    InsertPlaceableByGUID(m_AllRooms, &pEntrance->GetBelowGroundRoom());
    JoinCuller(*pEntrance);
    return true;
}

// Splits the dungeon's rooms into groups joined by links, as if the excluded room were gone. For a
// chain 1-2-3 without exclusion there is one group, seed 1 with 2 and 3; excluding 2 gives two
// groups, seeds 1 and 3. V_MAX_ULONG excludes nothing. Groups are appended to the caller's list,
// which is not emptied first.
void Editor_DungeonManager::GetConnectedGroups(uint32_t dungeonGuid, V_CopyList<DungeonRoomGroup>& outGroups,
                                               uint32_t excludedRoomGuid) const
{
    const Editor_Dungeon* pDungeon = FindDungeon(dungeonGuid);
    if (pDungeon == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDungeon", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_CopyList<uint32_t> visited;
    for (auto* node = pDungeon->m_Rooms.GetHeadNode(); node != nullptr; node = node->next)
    {
        const uint32_t guid = node->element->GetGUID();
        // The visited list is shared by all groups, so a room reached from an earlier seed does
        // not start a group of its own.
        if (guid == excludedRoomGuid || visited.Find(guid) != nullptr)
            continue;
        DungeonRoomGroup group;
        group.m_SeedRoomGUID = guid;
        visited.InsertSorted(guid, true);
        CollectLinkedRooms(*pDungeon, *node->element, excludedRoomGuid, visited, group);
        outGroups.AddTail(group);
    }
}

void Editor_DungeonManager::CollectLinkedRooms(const Editor_Dungeon& dungeon, const Editor_DungeonRoom& room,
                                               uint32_t excludedRoomGuid, V_CopyList<uint32_t>& visited,
                                               DungeonRoomGroup& group) const
{
    for (auto* node = room.GetCaps().GetHeadNode(); node != nullptr; node = node->next)
    {
        const uint32_t linked = node->element->m_LinkedRoomGUID;
        if (linked == excludedRoomGuid || linked == V_MAX_ULONG || visited.Find(linked) != nullptr)
            continue;
        // The room is marked before the recursion below, which is what ends it on a ring: in
        // 1-2-3-1 the last step finds 1 already visited.
        visited.InsertSorted(linked, true);
        // The GUID is recorded before the room is looked up, so a group may name a room that the
        // dungeon does not find. The seed is not repeated in this list.
        group.m_RoomGUIDs.AddTail(linked);
        // A link to a room outside the dungeon (a stored level may hold one) leads nowhere further.
        const Editor_DungeonRoom* pLinked = dungeon.FindRoom(linked);
        if (pLinked == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pCurrentLinkedRoom", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        CollectLinkedRooms(dungeon, *pLinked, excludedRoomGuid, visited, group);
    }
}
