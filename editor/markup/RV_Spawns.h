#pragma once
// The Spawns edit mode's share of the 3D view's state; its handlers are the view's own (RV_Spawns.cpp).

#include <cstdint>

// The view's box-selection flag of the Spawns mode.
inline constexpr uint32_t SPAWNS_BOX_SELECT = 5;
