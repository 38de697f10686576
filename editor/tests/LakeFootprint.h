#pragma once
// Brush footprints for lake tests, laid out as the 3D view lays them out.

#include "editor/document/BrushFootprintEntry.h"

#include "V_Terrain/V_Terrain.h"

#include <cstdint>
#include <vector>

namespace MedTest
{
// A square footprint of side vertices from (column, row), weight as given, its outline flagged as the footprint
// builder flags it.
inline std::vector<BrushFootprintEntry> SquareFootprint(const V_Terrain& ground, uint32_t column, uint32_t row,
                                                        uint32_t side, float weight = 1.0f)
{
    std::vector<BrushFootprintEntry> entries;
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c)
        {
            const bool outline = r == 0 || r == side - 1 || c == 0 || c == side - 1;
            entries.push_back(
                {weight, (row + r) * ground.GetNumVertsAcross() + column + c, column + c, row + r, outline ? 1u : 0u});
        }
    return entries;
}
} // namespace MedTest
