#pragma once
// One rectangle of tiles while the region builder works on it, with the tiles of every region it touches.

#include "game/pathing/PassabilityMap.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>
#include <vector>

// How far a region's centre stands above the ground at it.
inline constexpr float kRegionCentreLift = 0.075f;

struct RegionTile
{
    uint32_t m_TileX = 0;
    uint32_t m_TileY = 0;
    bool operator==(const RegionTile&) const = default;
};

// The touching region's tiles adjacent to this region, each once.
struct RegionNeighborTiles
{
    uint32_t m_RegionID = INVALID_REGION_ID;
    std::vector<RegionTile> m_Tiles;
};

// An inclusive rectangle of columns and rows.
struct RegionSeed
{
    uint32_t m_TileX1 = 0;
    uint32_t m_TileX2 = 0;
    uint32_t m_TileY1 = 0;
    uint32_t m_TileY2 = 0;
};

class RegionEx
{
public:
    // Nothing for no region or this one; a new neighbour goes to the front, so the list runs from the region found
    // last back to the first.
    void AddNeighborTile(uint32_t x, uint32_t y, uint32_t ID);
    const RegionNeighborTiles* FindNeighbor(uint32_t ID) const;

    uint32_t m_RegionID = INVALID_REGION_ID;
    uint32_t m_MetaRegionID = INVALID_REGION_ID;
    uint32_t m_SortKey = 0;
    V_Color m_Color = V_Color(0u);
    V_Vector m_Center = V_Vector(0.0f, 0.0f, 0.0f, 0.0f);
    uint32_t m_NumTiles = 0;
    uint32_t m_MinTileX = 0, m_MaxTileX = 0, m_MinTileY = 0, m_MaxTileY = 0;
    int32_t m_RoadblockGroupID = -1;
    std::vector<RegionTile> m_Tiles;
    std::vector<RegionNeighborTiles> m_Neighbors;
};
