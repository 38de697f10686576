// Section 9 of the level file, the path data: per layer a block of pathing categories with their passability maps,
// user maps and regions. The roadblock maps are not stored; the reader rebuilds them from the regions.

#include "game/Level.h"
#include "game/LevelFileFields.h"
#include "game/pathing/PathingData.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
// Stores the pathing records of each terrain layer and lays them back over the records a level
// already has, matched by category name and not by position. LoadPathData walks the layer blocks,
// ReadPathDataLayer the records of one block, and ReadPathingRecord fills or drops a single
// record. Once a layer's records are in, missing categories get copied maps, the roadblock maps
// are made anew and the inputs of the regions are recorded. That order matters, as the recorded
// inputs include the roadblock maps. The level's pathing records have to be created before the
// load, or the stored ones are read and dropped.
constexpr uint32_t kPathDataSubVersion = 2;
// Least bytes of a category record: flag, identifier, empty name, two limits and four flags.
constexpr uint32_t kPathCategoryRecordBytes = 1 + 4 + 5 + 4 + 4 + 4;

// A flag and, when it is set, the block of a map the record may lack; the map is made when missing.
template <typename Map>
bool ReadOptionalPathMap(V_File& file, uint8_t& flag, std::unique_ptr<Map>& pMap, bool (Map::*read)(V_File&))
{
    // The flag goes back to the caller, which needs to tell a map that came from the file from one
    // that was there before. With a flag of 0 nothing more is read and pMap stays as it is.
    if (!V_ReadU8(file, flag))
        return false;
    if (!flag)
        return true;
    // A map that exists is read into in place, so pointers to it stay valid.
    if (!pMap)
        pMap = std::make_unique<Map>();
    return ((*pMap).*read)(file);
}

// A missing map costs one byte, 0. The second test keeps the null pointer from being followed.
bool WriteOptionalPathMap(V_File& file, const V_BitArray* pMap)
{
    return V_WriteU8(file, pMap ? 1 : 0) && (!pMap || pMap->WriteToFile(file));
}
} // namespace

bool Level::SavePathData(V_File& file) const
{
    // A started region build may still be changing the records. Saving has to wait, or the file
    // could mix regions from before and after it.
    FinishBuildingRegions();
    if (!V_WriteU32(file, kPathDataSubVersion) || !V_WriteU32(file, MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (!WritePathDataLayer(file, layer))
            return false;
    return true;
}

bool Level::WritePathDataLayer(V_File& file, uint32_t terrainLayer) const
{
    const TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    // A layer lacking its terrain, its count or its records is stored as the single byte 0, with
    // neither count nor records behind it.
    const bool hasPathData = layer.m_pTerrainObject && layer.m_NumPathDatas > 0 && layer.m_pPathData;
    if (!V_WriteU8(file, hasPathData ? 1 : 0))
        return false;
    if (!hasPathData)
        return true;
    if (!V_WriteU32(file, layer.m_NumPathDatas))
        return false;
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
    {
        const PathingData* pPathingData = &layer.m_pPathData[i];
        if (!V_WriteU8(file, pPathingData->m_IsEnabled) || !V_WriteU32(file, pPathingData->m_CategoryID) ||
            !LevelFile::WriteString(file, pPathingData->m_Name) || !V_WriteF32(file, pPathingData->m_MaxWaterDepth) ||
            !V_WriteF32(file, pPathingData->m_MaxSlope))
            return false;
        // WriteOptionalPathMap takes only a V_BitArray, so the flag and block of this map are
        // written here, in the form that ReadOptionalPathMap reads.
        const PassabilityMap* pPassMap = pPathingData->m_pPassMap.get();
        if (!V_WriteU8(file, pPassMap ? 1 : 0) || (pPassMap && !pPassMap->Save(file)) ||
            !WriteOptionalPathMap(file, pPathingData->m_pUserImpassabilityMap.get()) ||
            !WriteOptionalPathMap(file, pPathingData->m_pUserPassabilityMap.get()) ||
            !V_WriteU8(file, pPathingData->m_HasRegions))
            return false;
        // The region size and the regions follow only a set flag; otherwise the next category
        // starts right behind this byte.
        if (!pPathingData->m_HasRegions)
            continue;
        // A category whose m_HasRegions is set must own a Regions object. The set flag is already
        // in the file, so going on without the regions would make the reader take the next
        // category's bytes for them.
        if (!pPathingData->m_pRegions)
        {
            V_Assert::RaiseAndBreak(u"pPathingData->m_pRegions", u"LevelPathDataIO.cpp", __LINE__, u"");
            return false;
        }
        if (!V_WriteU32(file, pPathingData->m_MaxRegionSize) || !pPathingData->m_pRegions->Save(file))
            return false;
    }
    return true;
}

bool Level::LoadPathData(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kPathDataSubVersion)
        return false;
    // Sub-version 1 is one layer block with no count in front, and it belongs to the top layer.
    if (subVersion == 1)
        return ReadPathDataLayer(file, V_TERRAIN_LAYER_TOP);
    // Layer blocks past the second are read and dropped, so that the following sections stay aligned.
    uint32_t count = 0;
    // The least a layer block takes is one byte, the flag of a layer without path data.
    if (!V_ReadCount(file, 1, count))
        return false;
    for (uint32_t layer = 0; layer < count; ++layer)
        if (!ReadPathDataLayer(file, layer))
            return false;
    return true;
}

// Every stored record is read (the file's count, not the level's): a record of a category this level does not have
// is read into temporaries and dropped. Categories past the stored count take copies of the first one's maps.
bool Level::ReadPathDataLayer(V_File& file, uint32_t terrainLayer)
{
    uint8_t hasPathData = 0;
    uint32_t stored = 0;
    if (!V_ReadU8(file, hasPathData))
        return false;
    // A layer stored without path data leaves the level's records for it as they are.
    if (!hasPathData)
        return true;
    if (!V_ReadCount(file, kPathCategoryRecordBytes, stored))
        return false;
    for (uint32_t i = 0; i < stored; ++i)
        if (!ReadPathingRecord(file, terrainLayer))
            return false;
    // By now the block has been read in full, so returning here keeps the stream aligned even when
    // the level has no such layer or no records for it.
    if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP || !m_TerrainObjects[terrainLayer].m_pPathData)
        return true;

    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    const PathingData& first = layer.m_pPathData[0];
    // Record 0 is the source, so the copying starts at 1 at the least. With 2 stored records and 5
    // in the level, records 2, 3 and 4 get map objects of their own; a map the first record lacks
    // is not replaced.
    for (uint32_t i = std::max(stored, 1u); i < layer.m_NumPathDatas; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        if (first.m_pUserImpassabilityMap)
            data.m_pUserImpassabilityMap = std::make_unique<V_BitArray>(*first.m_pUserImpassabilityMap);
        if (first.m_pUserPassabilityMap)
            data.m_pUserPassabilityMap = std::make_unique<V_BitArray>(*first.m_pUserPassabilityMap);
        if (first.m_pPassMap)
            data.m_pPassMap = std::make_unique<PassabilityMap>(*first.m_pPassMap);
    }
    const V_Terrain* pTerrain = layer.m_pTerrainObject;
    const uint32_t tiles = pTerrain ? pTerrain->GetNumTilesAcross() * pTerrain->GetNumTilesDeep() : 0;
    // A set bit means no roadblock. MarkRoadBlocksFromRegions only clears bits, so each map has to
    // be sized and fully set before it runs.
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        if (!data.m_HasRegions)
            continue;
        if (!data.m_pRoadBlockMap)
            data.m_pRoadBlockMap = std::make_unique<V_BitArray>();
        data.m_pRoadBlockMap->Create(tiles);
        data.m_pRoadBlockMap->SetAll();
    }
    MarkRoadBlocksFromRegions(terrainLayer);
    // Runs after the marking because the roadblock map is one of the recorded inputs. Only records
    // whose regions and passability map both came from the file are known here; the others are
    // searched at the next build.
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
        if (layer.m_pPathData[i].m_RegionInputs.m_IsKnown)
            RecordRegionInputs(layer.m_pPathData[i]);
    return true;
}

bool Level::ReadPathingRecord(V_File& file, uint32_t terrainLayer)
{
    uint8_t isEnabled = 0, hasPassMap = 0, hasImpassabilityMap = 0, hasPassabilityMap = 0, hasRegions = 0;
    uint32_t categoryID = 0, maxRegionSize = 0;
    float maxWaterDepth = 0.0f, maxSlope = 0.0f;
    V_String name;
    if (!V_ReadU8(file, isEnabled) || !V_ReadU32(file, categoryID) || !LevelFile::ReadString(file, name) ||
        !V_ReadF32(file, maxWaterDepth) || !V_ReadF32(file, maxSlope))
        return false;
    // FindPathingCategory raises an assertion for a bad layer or one without records. A file may
    // well have such layers, so they are sorted out before the call.
    const bool hasRecords = terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP && m_TerrainObjects[terrainLayer].m_pPathData;
    const uint32_t pathCatIndex = hasRecords ? FindPathingCategory(terrainLayer, name) : V_MAX_ULONG;
    // No enabled category has this name. The temporaries take exactly the bytes that a matching
    // record would, and are dropped on return.
    if (pathCatIndex == V_MAX_ULONG)
    {
        std::unique_ptr<PassabilityMap> passMap;
        std::unique_ptr<V_BitArray> impassabilityMap, passabilityMap;
        Regions regions;
        return ReadOptionalPathMap(file, hasPassMap, passMap, &PassabilityMap::Load) &&
               ReadOptionalPathMap(file, hasImpassabilityMap, impassabilityMap, &V_BitArray::ReadFromFile) &&
               ReadOptionalPathMap(file, hasPassabilityMap, passabilityMap, &V_BitArray::ReadFromFile) &&
               V_ReadU8(file, hasRegions) && (!hasRegions || (V_ReadU32(file, maxRegionSize) && regions.Load(file)));
    }

    PathingData* pPathingData = &m_TerrainObjects[terrainLayer].m_pPathData[pathCatIndex];
    // Cleared before the record is overwritten, so that a read failing part way does not leave old
    // inputs vouching for the regions.
    pPathingData->m_RegionInputs = {};
    pPathingData->m_Name = name;
    pPathingData->m_CategoryID = categoryID;
    pPathingData->m_MaxWaterDepth = maxWaterDepth;
    pPathingData->m_MaxSlope = maxSlope;
    pPathingData->m_IsEnabled = isEnabled;
    if (!ReadOptionalPathMap(file, hasPassMap, pPathingData->m_pPassMap, &PassabilityMap::Load) ||
        !ReadOptionalPathMap(file, hasImpassabilityMap, pPathingData->m_pUserImpassabilityMap, &V_BitArray::ReadFromFile) ||
        !ReadOptionalPathMap(file, hasPassabilityMap, pPathingData->m_pUserPassabilityMap, &V_BitArray::ReadFromFile))
        return false;
    if (!hasPassabilityMap)
    {
        // A file without the map: nothing forced passable, over as many tiles as the impassability map has.
        const V_BitArray* pImpassability = pPathingData->m_pUserImpassabilityMap.get();
        pPathingData->m_pUserPassabilityMap = std::make_unique<V_BitArray>();
        pPathingData->m_pUserPassabilityMap->Create(pImpassability ? pImpassability->GetNumBits() : 0);
        pPathingData->m_pUserPassabilityMap->ClearAll();
    }
    if (!V_ReadU8(file, hasRegions))
        return false;
    // The file's flag replaces the one that CreatePathData took from the category. Without regions
    // the size limit keeps its value.
    pPathingData->m_HasRegions = hasRegions;
    if (!hasRegions)
        return true;
    if (!pPathingData->m_pRegions)
        pPathingData->m_pRegions = std::make_unique<Regions>();
    // A later build renumbers regions only when their terrain is the layer's current one, so it is
    // set here.
    if (const V_Terrain* pTerrain = m_TerrainObjects[terrainLayer].m_pTerrainObject)
        pPathingData->m_pRegions->SetTerrain(pTerrain);
    if (!V_ReadU32(file, pPathingData->m_MaxRegionSize) || !pPathingData->m_pRegions->Load(file))
        return false;
    // The maps the regions were built from are complete once the roadblocks are marked from them.
    pPathingData->m_RegionInputs.m_IsKnown = hasPassMap != 0;
    return true;
}
