#pragma once
// The terrain tiles under the footprint of an oriented box, sampled every half tile; object placement paints them
// into a category's user impassability map. Each sample goes to the front, so the list runs from the last sample
// back to the first, and a tile appears once per sample that falls in it.

#include "V_Standard/containers/V_CopyList.h"

#include <cstdint>

class V_BBox;
class V_Terrain;

struct TileMapEntry
{
    uint16_t m_TileX = 1;
    uint16_t m_TileY = 1;
};

class TileMap : public V_CopyList<TileMapEntry>
{
public:
    TileMap();
    void Clear() { V_CopyList<TileMapEntry>::Clear(); }
    static void BuildFromFootprint(TileMap& tileList, const V_BBox& box, const V_Terrain* pTerrain);
};
