/*
 * Gives the dungeon commands their common steps: reaching the managers, telling the views, moving
 * pieces between dungeons and putting one object on a pair of caps. Hub and Dungeons use m_pDoc
 * without testing it, so a command calls TakeDocument or CheckDocument first. Nothing is
 * remembered here for undo; a caller reverses a move by swapping the two dungeons.
 */
#include "editor/dungeons/DungeonCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
template <typename Piece>
bool MovePieceBetween(V_PointerList<Piece>& from, V_PointerList<Piece>& to, uint32_t guid, const char16_t* assertion)
{
    Piece* pPiece = RemovePlaceableByGUID(from, guid);
    if (pPiece == nullptr)
    {
        V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // A piece the target refuses goes back to its old list, so it never ends up in neither. The
    // result is still true, because it tells that the piece was found and not that it changed
    // lists.
    if (!InsertPlaceableByGUID(to, pPiece))
        InsertPlaceableByGUID(from, pPiece);
    return true;
}
} // namespace

DungeonCmd::DungeonCmd(const char16_t* name)
{
    m_Name = name;
    m_IconIndex = DUNGEON_COMMAND_ICON;
}

Editor_PlaceableObjectsManager& DungeonCmd::Hub() const
{
    return m_pDoc->m_EditorObjectManager;
}

Editor_DungeonManager& DungeonCmd::Dungeons() const
{
    return m_pDoc->m_EditorObjectManager.m_DungeonManager;
}

void DungeonCmd::Refresh(uintptr_t code) const
{
    NotifyViews(PLACEABLE_HINT_PLACED, code);
}

V_String DungeonCmd::NewDungeonName(uint32_t dungeonGUID)
{
    V_String name(u"Dungeon ");
    name.AppendUnsigned(dungeonGUID);
    return name;
}

bool DungeonCmd::MoveRoomBetween(Editor_Dungeon& from, Editor_Dungeon& to, uint32_t roomGUID, const char16_t* assertion)
{
    return MovePieceBetween(from.m_Rooms, to.m_Rooms, roomGUID, assertion);
}

bool DungeonCmd::MoveEntranceBetween(Editor_Dungeon& from, Editor_Dungeon& to, uint32_t entranceGUID)
{
    return MovePieceBetween(from.m_Entrances, to.m_Entrances, entranceGUID, u"pDungeonEntrance");
}

void DungeonCmd::ShowCapObject(Editor_DungeonRoomCap& cap, Editor_DungeonRoomCap* pLinkedCap, Editor_Object& object,
                               const V_Vector& position, uint32_t row, uint32_t connectionState)
{
    // The object is attached first, so that the calls below on the cap reach it. The previous
    // pointer is overwritten, not deleted.
    cap.m_pCapObject = &object;
    cap.m_OwnsCapObject = true;
    object.SetScale(cap.GetScale());
    cap.MoveWithObject(position);
    // The cap already has this rotation; setting it again passes it on to the newly attached
    // object.
    cap.SetRotation(cap.GetRotation());
    cap.UpdateBounds();
    cap.m_ConnectionState = connectionState;
    cap.m_DungeonCapResourceID = row;
    if (pLinkedCap == nullptr)
        return;
    pLinkedCap->m_pCapObject = &object;
    // Only one cap of the pair owns the shared object, so it is not deleted twice.
    pLinkedCap->m_OwnsCapObject = false;
    pLinkedCap->m_ConnectionState = connectionState;
    pLinkedCap->m_DungeonCapResourceID = row;
}
