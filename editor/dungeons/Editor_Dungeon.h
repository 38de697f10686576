#pragma once
// A named group of dungeon pieces on one terrain layer: its entrances and rooms, each list in ascending GUID order
// and owned (deleting the dungeon deletes what is still in them).

#include "editor/dungeons/Editor_DungeonEntrance.h"
#include "editor/dungeons/Editor_DungeonRoom.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class Editor_Dungeon
{
public:
    Editor_Dungeon();
    ~Editor_Dungeon();
    Editor_Dungeon(const Editor_Dungeon&) = delete;
    Editor_Dungeon& operator=(const Editor_Dungeon&) = delete;

    // Dungeons order by GUID in the manager's list.
    bool operator<(const Editor_Dungeon& other) const { return m_DungeonGUID < other.m_DungeonGUID; }
    bool operator>(const Editor_Dungeon& other) const { return m_DungeonGUID > other.m_DungeonGUID; }
    bool operator==(const Editor_Dungeon& other) const { return m_DungeonGUID == other.m_DungeonGUID; }

    // Removes and deletes every entrance and room.
    void DeleteAll();
    bool ContainsEntrance(uint32_t guid) const;
    // Removes and deletes the entrance; nothing when absent.
    void RemoveEntrance(uint32_t guid);
    bool ContainsRoom(uint32_t guid) const;
    Editor_DungeonRoom* FindRoom(uint32_t guid) const;
    // Removes the room for the caller to delete; null when absent.
    Editor_DungeonRoom* RemoveRoom(uint32_t guid);
    // False (the list unchanged) for a GUID listed already.
    bool InsertRoom(Editor_DungeonRoom* pRoom);
    bool InsertEntrance(Editor_DungeonEntrance* pEntrance);

    // Every room, then every entrance; the first false ends the walk (the pieces before stay moved).
    bool Translate(const V_Vector& offset);
    bool RotateAround(const V_Vector& centre, float degrees);
    void SavePositions();
    void SaveRotations();
    void SavePositions2();
    void SaveRotations2();
    void RestorePositions2();
    void RestoreRotations2();

    V_String m_Name;
    uint32_t m_DungeonGUID = V_MAX_ULONG;
    V_PointerList<Editor_DungeonEntrance> m_Entrances;
    V_PointerList<Editor_DungeonRoom> m_Rooms;

private:
    // Each room, then each entrance.
    template <typename Operation> void ForEachPiece(Operation&& operation);
};
