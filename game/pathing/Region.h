#pragma once
// A finished region of the regions container: a rectangle of tiles with its centre, display colour, roadblock
// group and the regions it touches (with the touching tiles and the shared edge of each). Reads and writes its
// record of the regions block.

#include "game/pathing/PassabilityMap.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class RegionEx;
class V_File;
class V_Terrain;

struct RegionNeighbor
{
    uint32_t m_RegionID = INVALID_REGION_ID;
    float m_Distance = 0.0f;
    uint32_t m_NumTiles = 0;
    // Indices (row x tiles across + column) of the neighbour's tiles that touch this region, whole after a build.
    // The file keeps only their low 16 bits (they wrap on maps of more than 65,536 tiles), and a read record holds
    // what the file held; the level builds its regions again after every read. They lie in the region's block.
    uint32_t* m_pTiles = nullptr;

    RegionNeighbor() = default;
    RegionNeighbor(const RegionNeighbor&) = delete;
    RegionNeighbor& operator=(const RegionNeighbor&) = delete;
};

// The part of this region's boundary that faces a neighbour, in world units from the tile (0, 0) corner.
struct RegionNeighborEdge
{
    uint32_t m_RegionID = INVALID_REGION_ID;
    float m_X1 = 0.0f, m_Y1 = 0.0f, m_X2 = 0.0f, m_Y2 = 0.0f;
};

// Where a container's regions keep their neighbours: blocks carved out of a few large chunks, let go together. A map
// of small regions has tens of thousands of them, read and dropped with every open.
class RegionNeighborStore
{
public:
    // bytes, aligned for a neighbour; kept until Free.
    std::byte* Allocate(size_t bytes);
    void Free();

private:
    std::vector<std::unique_ptr<std::byte[]>> m_Chunks;
    std::byte* m_pNext = nullptr;
    size_t m_Left = 0;
};

class Region
{
public:
    Region() = default;
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;

    // The neighbours lie in store's blocks, and live as long as those.
    bool CreateFromRegionEx(const V_Terrain* pTerrain, const RegionEx* pRegionEx, uint32_t numTilesAcross,
                            RegionNeighborStore& store);
    // The neighbour of ID i is element i - firstRegionID of the array.
    void ComputeNeighborDistances(const Region* pRegions, uint32_t numRegions, uint32_t firstRegionID);
    void Free();

    bool Save(V_File& file) const;
    // room: where the neighbours are read before their block is made, kept from record to record.
    bool Load(V_File& file, std::vector<uint32_t>& room, RegionNeighborStore& store);

    int32_t m_TerrainLayer = -1;
    uint32_t m_RegionID = INVALID_REGION_ID;
    uint32_t m_MetaRegionID = INVALID_REGION_ID;
    uint32_t m_NumNeighbors = 0;
    V_Vector m_Center = V_Vector(0.0f, 0.0f, 0.0f, 0.0f);
    V_Color m_Color = V_Color(0u);
    uint32_t m_NumTiles = 0;
    uint32_t m_MinTileX = 0, m_MaxTileX = 0, m_MinTileY = 0, m_MaxTileY = 0;
    int32_t m_RoadblockGroupID = -1;
    // m_NumNeighbors of each, in the region's one block with the neighbours' tiles.
    RegionNeighbor* m_pNeighbors = nullptr;
    RegionNeighborEdge* m_pNeighbors2 = nullptr;

private:
    // The block for count neighbours and their edges and numTiles tiles in all, the arrays pointed into it; returns
    // where the tiles go, neighbour after neighbour.
    uint32_t* AllocateNeighbors(uint32_t count, uint64_t numTiles, RegionNeighborStore& store);
};
