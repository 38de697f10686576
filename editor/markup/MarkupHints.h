#pragma once
// What the marker, town-grid and cylinder code tells the other views after a change: the hint code and, as the hint
// object, what changed (the marker panel rebuilds what each one names); and the history icon of their commands.

#include <cstdint>

// The history's icon of the marker, town-grid, spawn and trap commands.
inline constexpr int32_t MARKUP_COMMAND_ICON = 12;

inline constexpr intptr_t MARKUP_HINT_EDIT = 5;
// A marker moved back by an undo; the panel ignores it.
inline constexpr uintptr_t MARKUP_CODE_MARKER_MOVED_BACK = 15;
// A marker was added and is the manager's current marker.
inline constexpr uintptr_t MARKUP_CODE_MARKER_ADDED = 21;
inline constexpr uintptr_t MARKUP_CODE_MARKER_SELECTION = 22;
inline constexpr uintptr_t MARKUP_CODE_MARKERS_REMOVED = 23;
inline constexpr uintptr_t MARKUP_CODE_MARKER_CHANGED = 24;
inline constexpr uintptr_t MARKUP_CODE_GRIDS_CHANGED = 25;
inline constexpr uintptr_t MARKUP_CODE_CYLINDERS_CHANGED = 26;
// The views drop their marker selections.
inline constexpr uintptr_t MARKUP_CODE_CLEAR_MARKER_SELECTION = 38;
