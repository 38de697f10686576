#include "game/pathing/Region.h"

#include "game/pathing/RegionEx.h"

#include "V_Terrain/V_Terrain.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

namespace
{
constexpr uint32_t kRegionRecordVersion = 101;
// Bytes of a neighbour record without its tiles, and of an edge record: every one of K takes at least both.
constexpr uint32_t kRegionEdgeBytes = 20;
constexpr uint32_t kRegionNeighborBytes = 12 + kRegionEdgeBytes;
// A record's fields after its version, with the layer; and how many edges are read at a time.
constexpr uint32_t kRegionHeadBytes = 60;
constexpr uint32_t kEdgeChunk = 64;
// A neighbour's tiles go through the file this many at a time: a map of small regions has hundreds of thousands.
// Tiles and edges are read as bytes, which the file hands out straight from its read-ahead.
constexpr uint32_t kTileChunk = 256;

bool ReadTileIndices(V_File& file, uint32_t* pTiles, uint32_t count)
{
    uint8_t bytes[kTileChunk * 2];
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t n = std::min(count - done, kTileChunk);
        if (!file.Read(bytes, 1, 2 * n))
            return false;
        for (uint32_t t = 0; t < n; ++t)
            pTiles[done + t] = V_ReadU16(bytes + 2 * t);
        done += n;
    }
    return true;
}

// Reads the u32 fields of a record read whole, in order.
class RegionFieldReader
{
public:
    explicit RegionFieldReader(const uint8_t* bytes) : m_Bytes(bytes) {}
    uint32_t U32()
    {
        const uint32_t value = V_ReadU32(m_Bytes);
        m_Bytes += 4;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }

private:
    const uint8_t* m_Bytes;
};

// Writes a record's fields into its bytes, in order.
class RegionFieldWriter
{
public:
    explicit RegionFieldWriter(uint8_t* bytes) : m_Bytes(bytes) {}
    void U16(uint16_t value)
    {
        V_WriteU16(m_Bytes, value);
        m_Bytes += 2;
    }
    void U32(uint32_t value)
    {
        V_WriteU32(m_Bytes, value);
        m_Bytes += 4;
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }

private:
    uint8_t* m_Bytes;
};
} // namespace

bool Region::CreateFromRegionEx(const V_Terrain* pTerrain, const RegionEx* pRegionEx, uint32_t numTilesAcross,
                                RegionNeighborStore& store)
{
    V_ASSERT(pTerrain);
    V_ASSERT(pRegionEx);
    Free();
    if (!pTerrain || !pRegionEx)
        return false;
    const float r = pTerrain->GetGridResolution();
    m_TerrainLayer = static_cast<int32_t>(pTerrain->GetLayerIndex());
    m_RegionID = pRegionEx->m_RegionID;
    m_MetaRegionID = pRegionEx->m_MetaRegionID;
    m_Center = pRegionEx->m_Center;
    m_Color = pRegionEx->m_Color;
    m_NumTiles = pRegionEx->m_NumTiles;
    m_MinTileX = pRegionEx->m_MinTileX;
    m_MaxTileX = pRegionEx->m_MaxTileX;
    m_MinTileY = pRegionEx->m_MinTileY;
    m_MaxTileY = pRegionEx->m_MaxTileY;
    m_RoadblockGroupID = pRegionEx->m_RoadblockGroupID;
    const uint32_t count = static_cast<uint32_t>(pRegionEx->m_Neighbors.size());
    if (count == 0)
        return true;
    uint64_t numNeighborTiles = 0;
    for (const RegionNeighborTiles& source : pRegionEx->m_Neighbors)
        numNeighborTiles += source.m_Tiles.size();
    uint32_t* pNextTiles = AllocateNeighbors(count, numNeighborTiles, store);
    for (uint32_t i = 0; i < count; ++i)
    {
        const RegionNeighborTiles& source = pRegionEx->m_Neighbors[i];
        RegionNeighbor& neighbor = m_pNeighbors[i];
        neighbor.m_RegionID = source.m_RegionID;
        neighbor.m_NumTiles = static_cast<uint32_t>(source.m_Tiles.size());
        neighbor.m_pTiles = pNextTiles;
        pNextTiles += neighbor.m_NumTiles;
        uint32_t nx0 = UINT32_MAX, nx1 = 0, ny0 = UINT32_MAX, ny1 = 0;
        for (uint32_t t = 0; t < neighbor.m_NumTiles; ++t)
        {
            const RegionTile& tile = source.m_Tiles[t];
            neighbor.m_pTiles[t] = tile.m_TileY * numTilesAcross + tile.m_TileX;
            nx0 = std::min(nx0, tile.m_TileX);
            nx1 = std::max(nx1, tile.m_TileX);
            ny0 = std::min(ny0, tile.m_TileY);
            ny1 = std::max(ny1, tile.m_TileY);
        }
        const auto at = [r](uint32_t tiles) { return static_cast<float>(tiles) * r; };
        RegionNeighborEdge& edge = m_pNeighbors2[i];
        edge.m_RegionID = source.m_RegionID;
        if (ny1 < m_MinTileY)
        {
            edge.m_X1 = at(std::max(m_MinTileX, nx0));
            edge.m_Y1 = edge.m_Y2 = at(ny1 + 1);
            edge.m_X2 = at(std::min(m_MaxTileX, nx1) + 1);
        }
        else if (ny0 > m_MaxTileY)
        {
            edge.m_X1 = at(std::max(m_MinTileX, nx0));
            edge.m_Y1 = edge.m_Y2 = at(ny0);
            edge.m_X2 = at(std::min(m_MaxTileX, nx1) + 1);
        }
        else if (nx1 < m_MinTileX)
        {
            edge.m_X1 = edge.m_X2 = at(nx1 + 1);
            edge.m_Y1 = at(std::min(m_MaxTileY, ny1) + 1);
            edge.m_Y2 = at(std::max(m_MinTileY, ny0));
        }
        else
        {
            V_ASSERT(nx0 > m_MaxTileX);
            edge.m_X1 = edge.m_X2 = at(nx0);
            edge.m_Y1 = at(std::min(m_MaxTileY, ny1) + 1);
            edge.m_Y2 = at(std::max(m_MinTileY, ny0));
        }
    }
    return true;
}

void Region::ComputeNeighborDistances(const Region* pRegions, uint32_t numRegions, uint32_t firstRegionID)
{
    V_ASSERT(pRegions);
    if (!pRegions)
        return;
    for (uint32_t i = 0; i < m_NumNeighbors; ++i)
    {
        RegionNeighbor& neighbor = m_pNeighbors[i];
        const uint32_t index = neighbor.m_RegionID - firstRegionID;
        const bool pNeighboringRegion = neighbor.m_RegionID >= firstRegionID && index < numRegions;
        V_ASSERT(pNeighboringRegion);
        if (!pNeighboringRegion)
            continue;
        const V_Vector& other = pRegions[index].m_Center;
        const float dx = other.x - m_Center.x, dy = other.y - m_Center.y, dz = other.z - m_Center.z;
        neighbor.m_Distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
}

void Region::Free()
{
    m_TerrainLayer = -1;
    m_RegionID = m_MetaRegionID = INVALID_REGION_ID;
    m_NumNeighbors = 0;
    m_Center = V_Vector(0.0f, 0.0f, 0.0f, 0.0f);
    m_Color = V_Color(0u);
    m_NumTiles = 0;
    m_MinTileX = m_MaxTileX = m_MinTileY = m_MaxTileY = 0;
    m_RoadblockGroupID = -1;
    m_pNeighbors = nullptr;
    m_pNeighbors2 = nullptr;
}

std::byte* RegionNeighborStore::Allocate(size_t bytes)
{
    // Most regions' blocks are a few hundred bytes; a block larger than a quarter chunk has a chunk of its own, and
    // the chunk being carved stays open.
    constexpr size_t kChunkBytes = 64 * 1024;
    bytes = (bytes + alignof(RegionNeighbor) - 1) & ~(alignof(RegionNeighbor) - 1);
    if (bytes > kChunkBytes / 4)
    {
        m_Chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
        return m_Chunks.back().get();
    }
    if (bytes > m_Left)
    {
        m_Chunks.push_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes));
        m_pNext = m_Chunks.back().get();
        m_Left = kChunkBytes;
    }
    std::byte* pBlock = m_pNext;
    m_pNext += bytes;
    m_Left -= bytes;
    return pBlock;
}

void RegionNeighborStore::Free()
{
    m_Chunks.clear();
    m_pNext = nullptr;
    m_Left = 0;
}

uint32_t* Region::AllocateNeighbors(uint32_t count, uint64_t numTiles, RegionNeighborStore& store)
{
    // The neighbours, then the edges, then the tiles: each array starts aligned for its elements.
    static_assert(sizeof(RegionNeighbor) % alignof(RegionNeighborEdge) == 0);
    static_assert(sizeof(RegionNeighborEdge) % alignof(uint32_t) == 0);
    static_assert(std::is_trivially_destructible_v<RegionNeighbor> &&
                  std::is_trivially_destructible_v<RegionNeighborEdge>);
    const size_t neighborBytes = sizeof(RegionNeighbor) * count, edgeBytes = sizeof(RegionNeighborEdge) * count;
    std::byte* pBlock = store.Allocate(neighborBytes + edgeBytes + numTiles * 4);
    m_pNeighbors = reinterpret_cast<RegionNeighbor*>(pBlock);
    std::uninitialized_default_construct_n(m_pNeighbors, count);
    m_pNeighbors2 = reinterpret_cast<RegionNeighborEdge*>(pBlock + neighborBytes);
    std::uninitialized_default_construct_n(m_pNeighbors2, count);
    m_NumNeighbors = count;
    return reinterpret_cast<uint32_t*>(pBlock + neighborBytes + edgeBytes);
}

bool Region::Save(V_File& file) const
{
    if (m_NumNeighbors > 0)
    {
        V_ASSERT(m_pNeighbors);
        V_ASSERT(m_pNeighbors2);
        if (!m_pNeighbors || !m_pNeighbors2)
            return false;
    }
    // The whole record goes to the file in one write, as Load reads it in a few.
    uint64_t size = 4 + kRegionHeadBytes + uint64_t{kRegionNeighborBytes} * m_NumNeighbors;
    for (uint32_t i = 0; i < m_NumNeighbors; ++i)
        size += 2 * uint64_t{m_pNeighbors[i].m_NumTiles};
    if (size > UINT32_MAX)
        return false;
    std::vector<uint8_t> bytes(size);
    RegionFieldWriter out(bytes.data());
    out.U32(kRegionRecordVersion);
    out.I32(m_TerrainLayer);
    out.U32(m_RegionID);
    out.U32(m_MetaRegionID);
    out.U32(m_NumNeighbors);
    for (const float value : {m_Center.x, m_Center.y, m_Center.z, m_Center.w})
        out.F32(value);
    out.U32(m_Color.GetPacked());
    for (const uint32_t value : {m_NumTiles, m_MinTileX, m_MaxTileX, m_MinTileY, m_MaxTileY})
        out.U32(value);
    out.I32(m_RoadblockGroupID);
    for (uint32_t i = 0; i < m_NumNeighbors; ++i)
    {
        const RegionNeighbor& neighbor = m_pNeighbors[i];
        out.U32(neighbor.m_RegionID);
        out.F32(neighbor.m_Distance);
        out.U32(neighbor.m_NumTiles);
        for (uint32_t t = 0; t < neighbor.m_NumTiles; ++t)
            out.U16(static_cast<uint16_t>(neighbor.m_pTiles[t]));
    }
    for (uint32_t i = 0; i < m_NumNeighbors; ++i)
    {
        const RegionNeighborEdge& edge = m_pNeighbors2[i];
        out.U32(edge.m_RegionID);
        for (const float value : {edge.m_X1, edge.m_Y1, edge.m_X2, edge.m_Y2})
            out.F32(value);
    }
    return file.Write(bytes.data(), 1, static_cast<uint32_t>(size));
}

// Records below version 101 have no layer (the top layer). The fixed fields, each neighbour's head and the edges come
// in one read each rather than a read per field: a map of small regions holds tens of thousands of records.
bool Region::Load(V_File& file, std::vector<uint32_t>& room, RegionNeighborStore& store)
{
    Free();
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    const bool hasLayer = version >= kRegionRecordVersion;
    uint8_t head[kRegionHeadBytes];
    if (!file.Read(head, 1, hasLayer ? kRegionHeadBytes : kRegionHeadBytes - 4))
        return false;
    RegionFieldReader fields(head);
    m_TerrainLayer = hasLayer ? fields.I32() : 0;
    m_RegionID = fields.U32();
    m_MetaRegionID = fields.U32();
    const uint32_t count = fields.U32();
    const float x = fields.F32(), y = fields.F32(), z = fields.F32(), w = fields.F32();
    m_Center = V_Vector(x, y, z, w);
    m_Color.SetPacked(fields.U32());
    m_NumTiles = fields.U32();
    m_MinTileX = fields.U32();
    m_MaxTileX = fields.U32();
    m_MinTileY = fields.U32();
    m_MaxTileY = fields.U32();
    m_RoadblockGroupID = fields.I32();
    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(file, remaining) || uint64_t{count} * kRegionNeighborBytes > remaining)
        return false;
    if (count == 0)
        return true;
    // The neighbours' heads and tiles go to the room first (three words a head, then the tiles), then into the
    // region's block once all are read and counted: a record cut short among them leaves the region none.
    room.resize(size_t{3} * count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t neighborHead[12];
        if (!file.Read(neighborHead, 1, sizeof(neighborHead)))
            return false;
        RegionFieldReader neighborFields(neighborHead);
        room[3 * i] = neighborFields.U32();
        room[3 * i + 1] = std::bit_cast<uint32_t>(neighborFields.F32());
        const uint32_t numTiles = room[3 * i + 2] = neighborFields.U32();
        // What is left of the file is counted down here rather than asked of it for every neighbour.
        remaining -= sizeof(neighborHead);
        if (uint64_t{numTiles} * 2 > remaining)
            return false;
        remaining -= uint64_t{numTiles} * 2;
        const size_t first = room.size();
        room.resize(first + numTiles);
        if (!ReadTileIndices(file, room.data() + first, numTiles))
            return false;
    }
    uint32_t* pNextTiles = AllocateNeighbors(count, room.size() - size_t{3} * count, store);
    std::copy(room.begin() + size_t{3} * count, room.end(), pNextTiles);
    for (uint32_t i = 0; i < count; ++i)
    {
        RegionNeighbor& neighbor = m_pNeighbors[i];
        neighbor.m_RegionID = room[3 * i];
        neighbor.m_Distance = std::bit_cast<float>(room[3 * i + 1]);
        neighbor.m_NumTiles = room[3 * i + 2];
        neighbor.m_pTiles = pNextTiles;
        pNextTiles += neighbor.m_NumTiles;
    }
    uint8_t edges[kEdgeChunk * kRegionEdgeBytes];
    for (uint32_t done = 0; done < count;)
    {
        const uint32_t n = std::min(count - done, kEdgeChunk);
        if (!file.Read(edges, 1, kRegionEdgeBytes * n))
            return false;
        RegionFieldReader edgeFields(edges);
        for (uint32_t i = 0; i < n; ++i)
        {
            RegionNeighborEdge& edge = m_pNeighbors2[done + i];
            edge.m_RegionID = edgeFields.U32();
            edge.m_X1 = edgeFields.F32();
            edge.m_Y1 = edgeFields.F32();
            edge.m_X2 = edgeFields.F32();
            edge.m_Y2 = edgeFields.F32();
        }
        done += n;
    }
    return true;
}
