#pragma once
// A map's terrain layers, apart from the level itself: most of the editor counts layers without reading a level.

#include <cstdint>

inline constexpr uint32_t MAX_TERRAIN_LEVELS_PER_MAP = 2;
inline constexpr uint32_t V_TERRAIN_LAYER_TOP = 0;
inline constexpr uint32_t V_TERRAIN_LAYER_BOTTOM = 1;
inline constexpr uint32_t V_TERRAIN_LAYER_TOTAL = 2;
inline constexpr uint32_t V_TERRAIN_LAYER_INVALID = 0xFFFFFFFFu; // -1
