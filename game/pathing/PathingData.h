#pragma once
// The pathing data of one terrain layer and pathing category: the category's limits, its built passability map,
// the two maps the designer paints, the roadblock map and the regions. One tile index is row x tiles across +
// column of the layer's terrain.

#include "game/pathing/PassabilityMap.h"
#include "game/pathing/Regions.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>
#include <memory>

// A pathing category as the game database gives it; the level creates its records from these.
struct PathingCategory
{
    V_String m_Name;
    uint32_t m_CategoryID = V_MAX_ULONG;
    float m_MaxWaterDepth = 0.0f;
    float m_MaxSlope = 0.0f; // degrees
    bool m_HasRegions = false;
    uint32_t m_MaxRegionSize = V_MAX_ULONG; // -1 for no limit
    bool m_IsEnabled = false;
};

struct PathingData
{
    uint8_t m_IsEnabled = 0;
    float m_MaxSlope = 0.0f;
    float m_MaxWaterDepth = 0.0f;
    V_String m_Name;
    uint32_t m_CategoryID = V_MAX_ULONG;
    // A clear bit marks a tile the designer made impassable.
    std::unique_ptr<V_BitArray> m_pUserImpassabilityMap;
    // A set bit forces the tile passable.
    std::unique_ptr<V_BitArray> m_pUserPassabilityMap;
    // Only for categories with regions; a clear bit marks a roadblock tile.
    std::unique_ptr<V_BitArray> m_pRoadBlockMap;
    // Only while regions are rebuilt: the roadblock group each tile had before.
    std::unique_ptr<uint32_t[]> m_pTempRoadBlockData;
    std::unique_ptr<Regions> m_pRegions;
    std::unique_ptr<PassabilityMap> m_pPassMap;
    uint8_t m_HasRegions = 0;
    uint32_t m_MaxRegionSize = V_MAX_ULONG; // -1 for no limit
    // What the regions were built from (or read with, from a file whose regions were built from its maps): the
    // passability map, the roadblock map and the size limit, with the count of regions that came of them. The same
    // inputs give the same regions, so a rebuild over them is left out.
    struct RegionInputs
    {
        bool m_IsKnown = false;
        V_BitArray m_PassMap;
        V_BitArray m_RoadBlockMap;
        uint32_t m_MaxRegionSize = V_MAX_ULONG;
        uint32_t m_NumRegions = 0;
    };
    RegionInputs m_RegionInputs;
};
