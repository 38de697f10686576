#pragma once
// What a passability map asks of each tile of a terrain layer whatever the category: the slope of the tile's
// steeper triangle in degrees and, on a tile under a lake, the water depth at its centre. Read once, it serves the
// maps of every category (and the map of slope and water alone the editor shows) as long as the terrain and the
// water stay as they were.

#include "game/pathing/PassabilityMap.h"

#include <cstdint>
#include <vector>

// Fewer tiles than this to a thread are read, or made into a map, on the calling one.
inline constexpr uint64_t kPassabilityTilesPerThread = 16384;

class PassabilityTiles
{
public:
    void Read(const V_Terrain* pTerrain, WaterDepthCallback pGetWaterDepthCallback);
    bool WasReadFrom(const V_Terrain* pTerrain, WaterDepthCallback pGetWaterDepthCallback) const
    {
        return m_pTerrain == pTerrain && m_pCallback == pGetWaterDepthCallback && pTerrain != nullptr;
    }
    uint32_t GetNumTiles() const { return static_cast<uint32_t>(m_Slopes.size()); }

    // The tile's slope and water let a unit of these limits stand on it.
    bool IsOpen(uint32_t tile, float maxSlope, float maxWaterDepth) const
    {
        return m_Slopes[tile] <= maxSlope && (m_Lakes[tile] == 0 || m_Depths[tile] <= maxWaterDepth);
    }
    // IsOpen of count (at most 32) tiles from the first, as bits from bit 0; every test is made, so that hills of
    // open and closed tiles cost no mispredicted branches.
    uint32_t OpenBits(uint32_t firstTile, uint32_t count, float maxSlope, float maxWaterDepth) const
    {
        const float* slopes = m_Slopes.data() + firstTile;
        const float* depths = m_Depths.data() + firstTile;
        const uint8_t* lakes = m_Lakes.data() + firstTile;
        uint32_t bits = 0;
        for (uint32_t b = 0; b < count; ++b)
            bits |= static_cast<uint32_t>((slopes[b] <= maxSlope) & ((lakes[b] == 0) | (depths[b] <= maxWaterDepth)))
                    << b;
        return bits;
    }

private:
    const V_Terrain* m_pTerrain = nullptr;
    WaterDepthCallback m_pCallback = nullptr;
    std::vector<float> m_Slopes;
    std::vector<float> m_Depths;
    std::vector<uint8_t> m_Lakes;
};
