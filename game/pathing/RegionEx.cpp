/*
 * Keeps, for one region, the tiles of each region it touches, in a list that both methods search
 * by region ID.
 */
#include "game/pathing/RegionEx.h"

#include <algorithm>

void RegionEx::AddNeighborTile(uint32_t x, uint32_t y, uint32_t ID)
{
    if (ID == INVALID_REGION_ID || ID == m_RegionID)
        return;
    const RegionTile tile{x, y};
    for (RegionNeighborTiles& neighbor : m_Neighbors)
    {
        if (neighbor.m_RegionID != ID)
            continue;
        // One neighbour tile can touch several tiles of this region and be reported by each.
        if (std::find(neighbor.m_Tiles.begin(), neighbor.m_Tiles.end(), tile) == neighbor.m_Tiles.end())
            neighbor.m_Tiles.push_back(tile);
        return;
    }
    m_Neighbors.insert(m_Neighbors.begin(), RegionNeighborTiles{ID, {tile}});
}

const RegionNeighborTiles* RegionEx::FindNeighbor(uint32_t ID) const
{
    for (const RegionNeighborTiles& neighbor : m_Neighbors)
        if (neighbor.m_RegionID == ID)
            return &neighbor;
    return nullptr;
}
