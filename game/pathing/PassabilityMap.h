#pragma once
// Which tiles of one terrain layer a unit of one pathing category can stand on: built from the slope of each tile's
// two triangles, the lakes and their water depth, and the two maps the designer paints.

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>

class PassabilityTiles;
class V_File;
class V_Terrain;

// No region, or no meta region. Region IDs run on over both layers of a category and may pass 16 bits on the
// largest maps, so in memory they are 32-bit; only the run-length tile map of the level file keeps 16 bits
// (REGION_LOOKUP_NO_REGION).
inline constexpr uint32_t INVALID_REGION_ID = 0xFFFFFFFF;

// The water depth at a world position (0 on dry land).
using WaterDepthCallback = float (*)(float x, float y);

// A bit of a painted map, with the value a tile beyond the map has: a map of another size than the terrain
// (a stored one) neither forbids nor forces what it does not cover.
inline bool IsMapBitSet(const V_BitArray* pMap, uint32_t index, bool beyond)
{
    return pMap && index < pMap->GetNumBits() ? pMap->IsBitSet(index) : beyond;
}

// Thirty-two such bits at once, word w of a map of tiles bits (the bits past the tiles as they come).
inline uint32_t MapWord(const V_BitArray* pMap, uint32_t w, bool beyond)
{
    if (pMap && uint64_t{w} * 32 + 32 <= pMap->GetNumBits())
    {
        // Straight from the words: a map is read word by word several times over for each build.
        const uint32_t* pWords = pMap->GetWords();
        return pWords ? pWords[w] : 0;
    }
    uint32_t bits = 0;
    for (uint32_t b = 0; b < 32; ++b)
        if (IsMapBitSet(pMap, w * 32 + b, beyond))
            bits |= 1u << b;
    return bits;
}

class PassabilityMap
{
public:
    // Either painted map may be null; slopes in degrees, depths in world units. The forms with tiles take the
    // slopes and depths read from the terrain with the callback before, for one reading to serve several maps.
    void Build(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
               WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
               const V_BitArray* pUserPassabilityMap);
    void Build(const V_Terrain* pTerrain, const PassabilityTiles& tiles, float maxSlope, float maxWaterDepth,
               WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
               const V_BitArray* pUserPassabilityMap);
    void Generate(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
                  WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                  const V_BitArray* pUserPassabilityMap);
    void Generate(const V_Terrain* pTerrain, const PassabilityTiles& tiles, float maxSlope, float maxWaterDepth,
                  WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                  const V_BitArray* pUserPassabilityMap);

    // Lays the painted maps on a map built without them: the map a build with them makes (before any margins close).
    void LayOnUserMaps(const V_BitArray* pUserImpassabilityMap, const V_BitArray* pUserPassabilityMap);
    // A tile outside the map (or beyond a stored map's bits) is not passable.
    bool IsPassable(uint32_t tileX, uint32_t tileY) const;
    bool IsPassable(uint32_t mapBitIndex) const;
    void SetImpassable(uint32_t tileX, uint32_t tileY);
    void Free();

    bool Save(V_File& file) const;
    // The bit count of the record, not the tile counts, sizes the map.
    bool Load(V_File& file);

    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    const V_BitArray& GetMap() const { return m_Map; }

private:
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    V_BitArray m_Map;
};
