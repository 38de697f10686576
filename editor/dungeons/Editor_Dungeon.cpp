/*
 * Holds a dungeon's rooms and entrances and applies moves, turns and saved placements to all of
 * them together. Lookups, insertions and removals go through the GUID helpers, which keep the
 * lists sorted, while the group operations go through ForEachPiece. A move or turn that is refused
 * midway is not rolled back here; a caller can return to the start through the second set of saved
 * values, if it saved them beforehand.
 */
#include "editor/dungeons/Editor_Dungeon.h"

#include "editor/placeables/PlaceableGUIDList.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kDungeonRoomBlockSize = 10;
} // namespace

Editor_Dungeon::Editor_Dungeon()
{
    m_Entrances.Init(1, 1);
    m_Rooms.Init(kDungeonRoomBlockSize, kDungeonRoomBlockSize);
}

Editor_Dungeon::~Editor_Dungeon()
{
    DeleteAll();
}

void Editor_Dungeon::DeleteAll()
{
    // Each piece leaves the list before it is deleted, and the null from an empty list ends the
    // loop.
    while (Editor_DungeonEntrance* pEntrance = m_Entrances.RemoveHead())
        V_DeleteObject(pEntrance);
    while (Editor_DungeonRoom* pRoom = m_Rooms.RemoveHead())
        V_DeleteObject(pRoom);
}

bool Editor_Dungeon::ContainsEntrance(uint32_t guid) const
{
    return FindPlaceableNode(m_Entrances, guid) != nullptr;
}

void Editor_Dungeon::RemoveEntrance(uint32_t guid)
{
    if (Editor_DungeonEntrance* pEntrance = RemovePlaceableByGUID(m_Entrances, guid))
        V_DeleteObject(pEntrance);
}

bool Editor_Dungeon::ContainsRoom(uint32_t guid) const
{
    return FindPlaceableNode(m_Rooms, guid) != nullptr;
}

Editor_DungeonRoom* Editor_Dungeon::FindRoom(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_Rooms, guid);
    return node != nullptr ? node->element : nullptr;
}

Editor_DungeonRoom* Editor_Dungeon::RemoveRoom(uint32_t guid)
{
    return RemovePlaceableByGUID(m_Rooms, guid);
}

bool Editor_Dungeon::InsertRoom(Editor_DungeonRoom* pRoom)
{
    // On false the list has not taken the room, so the caller still owns it.
    return InsertPlaceableByGUID(m_Rooms, pRoom);
}

bool Editor_Dungeon::InsertEntrance(Editor_DungeonEntrance* pEntrance)
{
    return InsertPlaceableByGUID(m_Entrances, pEntrance);
}

// The operation is a generic lambda because rooms and entrances are different types. It must not
// remove the piece it is given, as the node's next pointer is read afterwards.
template <typename Operation> void Editor_Dungeon::ForEachPiece(Operation&& operation)
{
    for (auto* node = m_Rooms.GetHeadNode(); node != nullptr; node = node->next)
        operation(*node->element);
    for (auto* node = m_Entrances.GetHeadNode(); node != nullptr; node = node->next)
        operation(*node->element);
}

bool Editor_Dungeon::Translate(const V_Vector& offset)
{
    bool moved = true;
    // Once moved is false, the && keeps further pieces from being called. If the second of three
    // rooms refuses, the first stays moved and the third is not asked.
    ForEachPiece([&](auto& piece) { moved = moved && piece.TranslatePieces(offset); });
    return moved;
}

bool Editor_Dungeon::RotateAround(const V_Vector& centre, float degrees)
{
    bool turned = true;
    // All pieces turn around the same centre, which keeps the dungeon's layout intact.
    ForEachPiece([&](auto& piece) { turned = turned && piece.RotateAround(centre, degrees); });
    return turned;
}

void Editor_Dungeon::SavePositions()
{
    ForEachPiece([](auto& piece) { piece.SavePositions(); });
}

void Editor_Dungeon::SaveRotations()
{
    ForEachPiece([](auto& piece) { piece.SaveRotations(); });
}

void Editor_Dungeon::SavePositions2()
{
    ForEachPiece([](auto& piece) { piece.SavePositions2(); });
}

void Editor_Dungeon::SaveRotations2()
{
    ForEachPiece([](auto& piece) { piece.SaveRotations2(); });
}

void Editor_Dungeon::RestorePositions2()
{
    ForEachPiece([](auto& piece) { piece.RestorePositions2(); });
}

// Turning around a centre also shifts the pieces, so undoing RotateAround takes RestorePositions2
// as well as this.
void Editor_Dungeon::RestoreRotations2()
{
    ForEachPiece([](auto& piece) { piece.RestoreRotations2(); });
}
