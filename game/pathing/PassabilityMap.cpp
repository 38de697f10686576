/*
 * Makes a bit per tile, set where a unit within the given slope and water limits can stand, and
 * answers queries on those bits. Build sets the size from the terrain and hands over to Generate,
 * which joins the tile readings with the painted maps; LayOnUserMaps adds the painted maps to a
 * finished map later. Generate takes its size from the members, so they must be set before it is
 * called.
 */
#include "game/pathing/PassabilityMap.h"

#include "game/pathing/PassabilityTiles.h"

#include "V_Terrain/V_Terrain.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"

#include <algorithm>
#include <vector>

namespace
{
// A map is made side by side a run of words at a time.
constexpr uint32_t kWordsPerRun = 256;
} // namespace

// The reading lasts for this call only. A null terrain leaves it empty, and the other Build then
// frees the map and stops.
void PassabilityMap::Build(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
                           WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                           const V_BitArray* pUserPassabilityMap)
{
    PassabilityTiles tiles;
    tiles.Read(pTerrain, pGetWaterDepthCallback);
    Build(pTerrain, tiles, maxSlope, maxWaterDepth, pGetWaterDepthCallback, pUserImpassabilityMap,
          pUserPassabilityMap);
}

void PassabilityMap::Build(const V_Terrain* pTerrain, const PassabilityTiles& tiles, float maxSlope,
                           float maxWaterDepth, WaterDepthCallback pGetWaterDepthCallback,
                           const V_BitArray* pUserImpassabilityMap, const V_BitArray* pUserPassabilityMap)
{
    V_ASSERT(pTerrain);
    // Freed before the null test, so a build without a terrain leaves an empty map rather than the
    // previous one.
    Free();
    if (!pTerrain)
        return;
    m_NumTilesAcross = pTerrain->GetNumTilesAcross();
    m_NumTilesDeep = pTerrain->GetNumTilesDeep();
    Generate(pTerrain, tiles, maxSlope, maxWaterDepth, pGetWaterDepthCallback, pUserImpassabilityMap,
             pUserPassabilityMap);
}

void PassabilityMap::LayOnUserMaps(const V_BitArray* pUserImpassabilityMap, const V_BitArray* pUserPassabilityMap)
{
    // A build without the maps leaves a word its open tiles and no bits past them, so this is Generate's word.
    const uint32_t* pWords = m_Map.GetWords();
    const uint32_t numWords = pWords ? V_BitArray::GetWordCount(m_Map.GetNumBits()) : 0;
    for (uint32_t w = 0; w < numWords; ++w)
    {
        // Forbidding comes first and forcing second, so a tile painted in both maps ends up
        // passable. With open bits 1100, impassability map 0110 and passability map 0001, the
        // result is 0100 | 0001 = 0101. A null map counts as all ones in the first place and all
        // zeros in the second, and so changes nothing.
        const uint32_t laid =
            (pWords[w] & MapWord(pUserImpassabilityMap, w, true)) | MapWord(pUserPassabilityMap, w, false);
        if (laid != pWords[w])
            m_Map.SetWord(w, laid);
    }
}

void PassabilityMap::Generate(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
                              WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                              const V_BitArray* pUserPassabilityMap)
{
    PassabilityTiles tiles;
    tiles.Read(pTerrain, pGetWaterDepthCallback);
    Generate(pTerrain, tiles, maxSlope, maxWaterDepth, pGetWaterDepthCallback, pUserImpassabilityMap,
             pUserPassabilityMap);
}

void PassabilityMap::Generate(const V_Terrain* pTerrain, const PassabilityTiles& tiles, float maxSlope,
                              float maxWaterDepth, WaterDepthCallback pGetWaterDepthCallback,
                              const V_BitArray* pUserImpassabilityMap, const V_BitArray* pUserPassabilityMap)
{
    V_ASSERT(pTerrain);
    V_ASSERT(m_NumTilesAcross);
    V_ASSERT(m_NumTilesDeep);
    V_ASSERT(pGetWaterDepthCallback);
    // The map may be smaller than the terrain but not larger, because its tiles index the readings
    // without a further check. Readings taken from another terrain or with another callback are
    // refused too. In each case the bits stay as they were.
    if (!pTerrain || !m_NumTilesAcross || !m_NumTilesDeep || !pGetWaterDepthCallback ||
        m_NumTilesAcross > pTerrain->GetNumTilesAcross() || m_NumTilesDeep > pTerrain->GetNumTilesDeep() ||
        !tiles.WasReadFrom(pTerrain, pGetWaterDepthCallback))
        return;
    const uint32_t numTiles = m_NumTilesAcross * m_NumTilesDeep;
    m_Map.Create(numTiles);
    m_Map.ClearAll();
    const uint32_t terrainAcross = pTerrain->GetNumTilesAcross();
    // Equal widths are enough for the indices to agree: a map with fewer rows simply ends earlier.
    if (terrainAcross == m_NumTilesAcross)
    {
        // The map's tiles are the terrain's in the same order: thirty-two at a time, runs of words side by side (each
        // writes its own words of a scratch copy), then into the map on this thread, which keeps its count.
        const uint32_t numWords = V_BitArray::GetWordCount(numTiles);
        std::vector<uint32_t> words(numWords);
        // Rounded up so that a short last run is kept: 600 words make (600 + 255) / 256 = 3 runs,
        // the last covering words 512 to 599.
        const uint32_t numRuns = (numWords + kWordsPerRun - 1) / kWordsPerRun;
        V_ParallelFor(
            numRuns,
            [&](uint32_t run)
            {
                const uint32_t end = std::min(numWords, (run + 1) * kWordsPerRun);
                for (uint32_t w = run * kWordsPerRun; w < end; ++w)
                {
                    // The last word may be partial, and OpenBits reads as many entries as it is
                    // told to. For 100 tiles, word 3 starts at tile 96 and asks for only 4.
                    const uint32_t open =
                        tiles.OpenBits(w * 32, std::min(32u, numTiles - w * 32), maxSlope, maxWaterDepth);
                    words[w] = (open & MapWord(pUserImpassabilityMap, w, true)) | MapWord(pUserPassabilityMap, w, false);
                }
            },
            V_ParallelThreadsFor(numTiles, kPassabilityTilesPerThread));
        for (uint32_t w = 0; w < numWords; ++w)
            m_Map.SetWord(w, words[w]);
        return;
    }
    // With a narrower map the two indices part: on a map 10 wide over a terrain 16 wide, tile (3,
    // 2) is bit 23 of the map but reading 35 of the terrain. The painted maps go by the map's
    // index.
    for (uint32_t y = 0; y < m_NumTilesDeep; ++y)
    {
        for (uint32_t x = 0; x < m_NumTilesAcross; ++x)
        {
            const uint32_t i = y * m_NumTilesAcross + x;
            if ((IsMapBitSet(pUserImpassabilityMap, i, true) && tiles.IsOpen(y * terrainAcross + x, maxSlope,
                                                                              maxWaterDepth)) ||
                IsMapBitSet(pUserPassabilityMap, i, false))
                m_Map.SetBit(i, true);
        }
    }
}

bool PassabilityMap::IsPassable(uint32_t tileX, uint32_t tileY) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    // Without the column test a tile past the end of a row would answer for the next one: at width
    // 10, (12, 1) gives index 22, which is tile (2, 2).
    if (tileX >= m_NumTilesAcross || tileY >= m_NumTilesDeep)
        return false;
    return IsPassable(tileY * m_NumTilesAcross + tileX);
}

bool PassabilityMap::IsPassable(uint32_t mapBitIndex) const
{
    return IsMapBitSet(&m_Map, mapBitIndex, false);
}

void PassabilityMap::SetImpassable(uint32_t tileX, uint32_t tileY)
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    const uint32_t index = tileY * m_NumTilesAcross + tileX;
    // The bit count is tested besides the coordinates because a loaded map may hold fewer bits
    // than its tile counts call for.
    if (tileX < m_NumTilesAcross && tileY < m_NumTilesDeep && index < m_Map.GetNumBits())
        m_Map.SetBit(index, false);
}

void PassabilityMap::Free()
{
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_Map.Release();
}

bool PassabilityMap::Save(V_File& file) const
{
    return V_WriteU32(file, m_NumTilesAcross) && V_WriteU32(file, m_NumTilesDeep) && m_Map.WriteToFile(file);
}

bool PassabilityMap::Load(V_File& file)
{
    Free();
    // Read in the order Save writes. The first failure stops the chain and leaves what was read
    // before it in place, so the result must be checked before the map is used.
    return V_ReadU32(file, m_NumTilesAcross) && V_ReadU32(file, m_NumTilesDeep) && m_Map.ReadFromFile(file);
}
