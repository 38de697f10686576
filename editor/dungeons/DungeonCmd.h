#pragma once
// What the dungeon commands share: they name dungeons, rooms and caps by GUID and look them up through the document's
// dungeon manager on every run, and tell the views what changed.

#include "editor/document/UndoableCmd.h"

#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_Dungeon;
class Editor_DungeonRoomCap;
class Editor_Object;
class V_Vector;
class Editor_DungeonManager;
class Editor_PlaceableObjectsManager;

inline constexpr int32_t DUNGEON_COMMAND_ICON = 11;
// The update code of a change to a dungeon's rooms or to the dungeons themselves (with PLACEABLE_HINT_PLACED).
inline constexpr uintptr_t DUNGEON_CODE_CHANGED = 73;

class DungeonCmd : public UndoableCmd
{
protected:
    DungeonCmd(const char16_t* name);

    Editor_PlaceableObjectsManager& Hub() const;
    Editor_DungeonManager& Dungeons() const;
    // The views are told with the placement hint and the code.
    void Refresh(uintptr_t code) const;
    // The name a dungeon the commands found takes: "Dungeon " and its GUID.
    static V_String NewDungeonName(uint32_t dungeonGUID);
    // The room leaves one dungeon's list for the other's (kept where it was when the other lists its GUID already);
    // false, after the assertion, when the first does not hold it.
    static bool MoveRoomBetween(Editor_Dungeon& from, Editor_Dungeon& to, uint32_t roomGUID, const char16_t* assertion);
    static bool MoveEntranceBetween(Editor_Dungeon& from, Editor_Dungeon& to, uint32_t entranceGUID);
    // The cap holds and owns the object, set at the position with the cap's turn and scale, and takes the row and
    // connection state; the linked partner, when given, shows the same object without owning it and takes the same.
    static void ShowCapObject(Editor_DungeonRoomCap& cap, Editor_DungeonRoomCap* pLinkedCap, Editor_Object& object,
                              const V_Vector& position, uint32_t row, uint32_t connectionState);
};
