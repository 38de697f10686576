/*
 * Joins one dungeon to another as a single undoable step and can take it apart again. Init copies
 * the contact found by the drag and lists the moving dungeon's pieces by GUID. Execute applies the
 * recorded transform, hands the pieces over, deletes the emptied dungeon and links the two caps.
 * UnExecute recreates the dungeon, uses the lists from Init to pick its pieces out of the joined
 * one, unlinks the caps and undoes the transform last.
 */
#include "editor/dungeons/MergeDungeonsCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

namespace
{
constexpr uint32_t kMovingRoomsBlockSize = 10;
// The 32-bit layout of the fields after the base: the name, the six values of the merge and the lists' objects.
constexpr uint32_t kMergeFieldsSize = UndoableCmd::kStringObjectSize + 6 * 4 + 2 * 40;

// Copies the GUIDs out so a caller can move pieces between dungeons while walking the copy;
// walking the dungeon's own list would follow nodes that the moves take away.
template <typename Piece> void ListGUIDs(const V_PointerList<Piece>& pieces, V_CopyList<uint32_t>& outGUIDs)
{
    outGUIDs.Clear();
    for (auto* node = pieces.GetHeadNode(); node != nullptr; node = node->next)
        outGUIDs.AddTail(node->element->GetGUID());
}
} // namespace

MergeDungeonsCommand::MergeDungeonsCommand() : DungeonCmd(u"Merge Dungeons")
{
    m_MovingRooms.Init(kMovingRoomsBlockSize, kMovingRoomsBlockSize);
    m_MovingEntrances.Init(1, 1);
}

bool MergeDungeonsCommand::Init(CMedDoc* pDoc)
{
    if (!TakeDocument(pDoc))
        return false;
    // Kept by value, because the view clears the document's pending merge as soon as the command
    // has run, while undo and redo still need the GUIDs and joints.
    m_Merge = pDoc->m_PendingMerge;
    const Editor_Dungeon* pMovingDungeon = Dungeons().FindDungeon(m_Merge.m_MovingDungeonGUID);
    if (!Found(pMovingDungeon, u"pMovingDungeon"))
        return false;
    // After the merge the stationary dungeon holds the pieces of both, so these lists are the only
    // record here of which ones go back.
    ListGUIDs(pMovingDungeon->m_Rooms, m_MovingRooms);
    ListGUIDs(pMovingDungeon->m_Entrances, m_MovingEntrances);
    return true;
}

bool MergeDungeonsCommand::Execute()
{
    if (!CheckDocument(false) || !ExecuteChildren())
        return false;
    // Everything the merge needs is looked up before anything changes, so a merge that cannot be made leaves both
    // dungeons as they were.
    Editor_DungeonManager& dungeons = Dungeons();
    Editor_Dungeon* pMovingDungeon = dungeons.FindDungeon(m_Merge.m_MovingDungeonGUID);
    Editor_Dungeon* pStationaryDungeon = dungeons.FindDungeon(m_Merge.m_StationaryDungeonGUID);
    if (!Found(pMovingDungeon, u"pMovingDungeon") || !Found(pStationaryDungeon, u"pStationaryDungeon"))
        return false;
    Editor_DungeonRoom* pMovingDungeonRoom = pMovingDungeon->FindRoom(m_Merge.m_MovingRoomGUID);
    Editor_DungeonRoom* pStationaryDungeonRoom = pStationaryDungeon->FindRoom(m_Merge.m_StationaryRoomGUID);
    if (!Found(pMovingDungeonRoom, u"pMovingDungeonRoom") || !Found(pStationaryDungeonRoom, u"pStationaryDungeonRoom"))
        return false;
    // Recorded on the first run only; a redo replays the same transform instead of taking a new
    // record.
    if (!m_TransformRecorded)
    {
        if (!m_Transform.Init(m_pDoc, m_Merge.m_MovingDungeonGUID))
            return false;
        m_TransformRecorded = true;
    }
    if (!m_Transform.Execute())
        return false;
    // Saved before the dungeon is deleted, since UnExecute needs the name to create it again.
    m_MovingDungeonName = pMovingDungeon->m_Name;
    V_CopyList<uint32_t> pieces;
    ListGUIDs(pMovingDungeon->m_Rooms, pieces);
    for (auto* node = pieces.GetHeadNode(); node != nullptr; node = node->next)
        MoveRoomBetween(*pMovingDungeon, *pStationaryDungeon, node->element, u"pCurrentMovingDungeonRoom");
    // Its entrances stay with its rooms rather than going down with the dungeon.
    ListGUIDs(pMovingDungeon->m_Entrances, pieces);
    for (auto* node = pieces.GetHeadNode(); node != nullptr; node = node->next)
        MoveEntranceBetween(*pMovingDungeon, *pStationaryDungeon, node->element);
    // Must come after both loops, when the rooms and entrances have changed dungeon. The room
    // pointers found above are still used for the link below.
    if (!Hub().DeleteDungeon(m_Merge.m_MovingDungeonGUID))
        return false;
    // The result is held back so the refresh runs even when the caps do not link, as the dungeons
    // have changed by then.
    const bool linked = dungeons.LinkCaps(m_Merge.m_MovingRoomJoint, *pMovingDungeonRoom, m_Merge.m_StationaryRoomJoint,
                                          *pStationaryDungeonRoom);
    Refresh(DUNGEON_CODE_CHANGED);
    return linked;
}

bool MergeDungeonsCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    // The dungeon has to exist under its old GUID before any piece can be moved into it.
    if (!Hub().CreateDungeon(m_Merge.m_MovingDungeonGUID, m_MovingDungeonName))
        return false;
    Editor_DungeonManager& dungeons = Dungeons();
    Editor_Dungeon* pMovingDungeon = dungeons.FindDungeon(m_Merge.m_MovingDungeonGUID);
    Editor_Dungeon* pStationaryDungeon = dungeons.FindDungeon(m_Merge.m_StationaryDungeonGUID);
    if (!Found(pMovingDungeon, u"pMovingDungeon") || !Found(pStationaryDungeon, u"pStationaryDungeon"))
        return false;
    bool done = true;
    // The move stands before "&& done" so it runs whatever happened earlier: if the second of
    // three rooms fails, the third is still moved and the result stays false.
    for (auto* node = m_MovingRooms.GetHeadNode(); node != nullptr; node = node->next)
        done = MoveRoomBetween(*pStationaryDungeon, *pMovingDungeon, node->element, u"pDungeonRoom") && done;
    for (auto* node = m_MovingEntrances.GetHeadNode(); node != nullptr; node = node->next)
        done = MoveEntranceBetween(*pStationaryDungeon, *pMovingDungeon, node->element) && done;
    Editor_DungeonRoom* pMovingDungeonRoom = pMovingDungeon->FindRoom(m_Merge.m_MovingRoomGUID);
    Editor_DungeonRoom* pStationaryDungeonRoom = pStationaryDungeon->FindRoom(m_Merge.m_StationaryRoomGUID);
    if (!Found(pMovingDungeonRoom, u"pMovingDungeonRoom") || !Found(pStationaryDungeonRoom, u"pStationaryDungeonRoom"))
        return false;
    // Again the call comes first, so an earlier failure does not skip it. The caps part before the
    // transform is undone, while the rooms still stand where they met.
    done = dungeons.UnlinkCaps(m_Merge.m_MovingRoomJoint, *pMovingDungeonRoom, m_Merge.m_StationaryRoomJoint,
                               *pStationaryDungeonRoom) &&
           done;
    done = m_Transform.UnExecute() && done;
    Refresh(DUNGEON_CODE_CHANGED);
    return done;
}

uint32_t MergeDungeonsCommand::GetMemorySize() const
{
    // Each list entry counts as 4 bytes: 3 child commands, 5 rooms and 1 entrance add 4 * 9 = 36.
    return kMergeFieldsSize + m_Transform.GetMemorySize() +
           4 * (m_ChildCmds.GetSize() + m_MovingRooms.GetSize() + m_MovingEntrances.GetSize());
}
