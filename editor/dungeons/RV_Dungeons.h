#pragma once
// The dungeon editing of the Objects mode in the 3D view; its handlers are the view's own (RV_Dungeons.cpp).

#include <cstdint>

// A room is refused once the map's objects, rooms and twice its entrances reach this many.
inline constexpr uint32_t DUNGEON_OBJECT_LIMIT = 1799;
inline constexpr char16_t DUNGEON_OBJECT_LIMIT_TEXT[] =
    u"You have reached the maximum number of objects allowed on a map.";
// Squared distances: a joint within 5 units of a free cap snaps to it, and a snapped room being placed stays while
// the cursor is within the square root of 50 of it.
inline constexpr float DUNGEON_SNAP_DISTANCE_SQUARED = 25.0f;
inline constexpr float DUNGEON_SNAP_HOLD_DISTANCE_SQUARED = 50.0f;
