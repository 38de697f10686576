// The level's pathing operations: creating the pathing records of a layer from the categories, building the
// passability maps with their border margins, building the regions of every layer and category with IDs that run on
// from the top layer into the bottom one (only where their inputs changed, the searches side by side), and keeping
// the roadblock groups of regions stable across rebuilds.

#include "game/Level.h"

#include "game/pathing/PassabilityTiles.h"
#include "game/pathing/PathingData.h"
#include "game/pathing/RegionsEx.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Carries each category of a layer from terrain to numbered regions, all within the PathingData
// records of m_TerrainObjects. A passability map is built and its margins closed, roadblocks on
// blocked tiles are dropped, a search finds the regions, and numbering and group merging follow.
// In the passability and roadblock maps a set bit means passable and free of a roadblock; in the
// user impassability map a clear bit means painted impassable. StartBuildingRegionsOfMaps works on
// these same records, so FinishBuildingRegions must come before anything else that changes or
// saves them.
constexpr const char16_t* kPathingSource = u"LevelPathing.cpp";

// Reports a bad layer with the caller's line. The invalid value, 0xFFFFFFFF, gets a message of its
// own, but the returned comparison refuses it too, since it is above the limit.
bool CheckPathingLayer(uint32_t terrainLayer, int32_t line)
{
    if (terrainLayer == V_TERRAIN_LAYER_INVALID)
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", kPathingSource, line, u"");
    else if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        V_Assert::RaiseAndBreak(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", kPathingSource, line, u"");
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP;
}

// A margin in whole tiles; 0 counts as 1, so the outermost ring is always closed. Values a tile count cannot
// reach (and NaN, from a file) are held to a range the casts can take.
int64_t PathingMarginTiles(float value)
{
    // The cast drops the fraction: 3.7 gives 3, while 0.9 and -0.5 give 0 and so count as 1. A
    // value such as -2.5 gives -2, a margin that closes nothing. NaN is replaced first, because
    // clamp would let it through to the cast.
    const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, -1.0e9f, 1.0e9f);
    const int64_t tiles = static_cast<int64_t>(clamped);
    return tiles == 0 ? 1 : tiles;
}

// Visits every tile index of the region's rectangle that lies on a map of across x deep tiles, row by row.
template <typename Visit> void ForEachRegionTile(const Region& region, uint32_t across, uint32_t deep, Visit visit)
{
    // This return also keeps across - 1 and deep - 1 from wrapping round on an empty map.
    if (across == 0 || deep == 0 || region.m_MinTileX >= across || region.m_MinTileY >= deep)
        return;
    // The region's maximum is inclusive. On a map 5 tiles across, a region over x 3 to 6 and y 1
    // is cut to x 3 to 4 and visits tiles 8 and 9.
    const uint32_t maxX = std::min(region.m_MaxTileX, across - 1), maxY = std::min(region.m_MaxTileY, deep - 1);
    for (uint32_t y = region.m_MinTileY; y <= maxY; ++y)
        for (uint32_t x = region.m_MinTileX; x <= maxX; ++x)
            visit(y * across + x);
}

// The inputs both roadblock-group steps need, each reported when missing.
bool HasRoadBlockInputs(const V_Terrain* pTerrain, const Regions* pRegions, const uint32_t* pRoadBlockTempData)
{
    V_ASSERT(pTerrain);
    V_ASSERT(pRegions);
    V_ASSERT(pRoadBlockTempData);
    return pTerrain && pRegions && pRoadBlockTempData;
}

uint32_t PathingTileCount(const V_Terrain* pTerrain)
{
    return pTerrain ? pTerrain->GetNumTilesAcross() * pTerrain->GetNumTilesDeep() : 0;
}
} // namespace

// Makes the records of a layer once. Existing records are never replaced, so FreePathData has to
// come first. A count of 0 leaves the layer without an array.
void Level::AllocatePathData(uint32_t terrainLayer, uint32_t count)
{
    if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", kPathingSource, __LINE__, u"");
        return;
    }
    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    if (layer.m_pPathData)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_pPathData == NULL", kPathingSource, __LINE__, u"");
        return;
    }
    layer.m_NumPathDatas = count;
    if (count > 0)
        layer.m_pPathData.Reset(new PathingData[count]());
}

void Level::FreePathData(uint32_t terrainLayer)
{
    if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        return;
    m_TerrainObjects[terrainLayer].m_pPathData.Reset();
    m_TerrainObjects[terrainLayer].m_NumPathDatas = 0;
}

// Fills the layer's records from the categories, making the array first when there is none. New
// maps start neutral: nothing painted impassable, nothing forced passable, no roadblocks. They get
// their bits only if the layer has a terrain.
void Level::CreatePathData(uint32_t terrainLayer, const PathingCategory* pCategories, uint32_t count)
{
    if (!CheckPathingLayer(terrainLayer, __LINE__))
        return;
    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    if (!layer.m_pPathData)
        AllocatePathData(terrainLayer, count);
    // Reached when the count is 0, as AllocatePathData then makes no array.
    if (!layer.m_pPathData)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_pPathData", kPathingSource, __LINE__, u"");
        return;
    }
    const uint32_t tiles = PathingTileCount(layer.m_pTerrainObject);
    // An array that existed before may be shorter than the given categories, so the loop stops at
    // whichever ends first.
    for (uint32_t i = 0; i < count && i < layer.m_NumPathDatas && pCategories; ++i)
    {
        const PathingCategory& category = pCategories[i];
        PathingData& data = layer.m_pPathData[i];
        // The maps below replace the ones any earlier regions were built from, so the recorded
        // inputs no longer count.
        data.m_RegionInputs = {};
        data.m_IsEnabled = category.m_IsEnabled ? 1 : 0;
        // A disabled category only has its flag changed; the record's other fields and maps stay
        // as they were.
        if (!data.m_IsEnabled)
            continue;
        data.m_Name = category.m_Name;
        data.m_CategoryID = category.m_CategoryID;
        data.m_MaxWaterDepth = category.m_MaxWaterDepth;
        data.m_MaxSlope = category.m_MaxSlope;
        data.m_HasRegions = category.m_HasRegions ? 1 : 0;
        data.m_MaxRegionSize = category.m_MaxRegionSize;
        data.m_pPassMap = std::make_unique<PassabilityMap>();
        data.m_pUserImpassabilityMap = std::make_unique<V_BitArray>();
        data.m_pUserPassabilityMap = std::make_unique<V_BitArray>();
        if (data.m_HasRegions)
            data.m_pRoadBlockMap = std::make_unique<V_BitArray>();
        if (tiles > 0)
        {
            // In this map a clear bit is a tile painted impassable, so all bits set means nothing
            // is painted. The passability map works the other way round and starts clear.
            data.m_pUserImpassabilityMap->Create(tiles);
            data.m_pUserImpassabilityMap->SetAll();
            data.m_pUserPassabilityMap->Create(tiles);
            data.m_pUserPassabilityMap->ClearAll();
            if (data.m_pRoadBlockMap)
            {
                data.m_pRoadBlockMap->Create(tiles);
                data.m_pRoadBlockMap->SetAll();
            }
        }
        if (data.m_HasRegions)
            data.m_pRegions = std::make_unique<Regions>();
    }
}

// Disabled records are passed over even when the name fits, so a record read from a file never
// lands in one. V_MAX_ULONG means no match.
uint32_t Level::FindPathingCategory(uint32_t terrainLayer, const V_String& name) const
{
    if (!CheckPathingLayer(terrainLayer, __LINE__))
        return V_MAX_ULONG;
    const TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    if (!layer.m_pPathData)
    {
        V_Assert::RaiseAndBreak(u"m_TerrainObjects[ terrainLayer ].m_pPathData", kPathingSource, __LINE__, u"");
        return V_MAX_ULONG;
    }
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
        if (layer.m_pPathData[i].m_IsEnabled && layer.m_pPathData[i].m_Name == name)
            return i;
    return V_MAX_ULONG;
}

// Gives null without an assertion for a layer or category out of range, so callers may probe with
// any index; the map getters below pass the null on.
PathingData* Level::GetPathingData(uint32_t terrainLayer, uint32_t category) const
{
    if (terrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        return nullptr;
    const TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    return layer.m_pPathData && category < layer.m_NumPathDatas ? &layer.m_pPathData[category] : nullptr;
}

namespace
{
// The member is one of the record's unique_ptrs. The caller gets a plain pointer that the record
// still owns, or null when record or map is missing.
template <typename Member> auto PathingMemberOf(const PathingData* pData, Member member)
{
    return pData ? (pData->*member).get() : nullptr;
}
} // namespace

PassabilityMap* Level::GetPassMap(uint32_t terrainLayer, uint32_t category) const
{
    return PathingMemberOf(GetPathingData(terrainLayer, category), &PathingData::m_pPassMap);
}

V_BitArray* Level::GetUserImpassabilityMap(uint32_t terrainLayer, uint32_t category) const
{
    return PathingMemberOf(GetPathingData(terrainLayer, category), &PathingData::m_pUserImpassabilityMap);
}

V_BitArray* Level::GetUserPassabilityMap(uint32_t terrainLayer, uint32_t category) const
{
    return PathingMemberOf(GetPathingData(terrainLayer, category), &PathingData::m_pUserPassabilityMap);
}

V_BitArray* Level::GetRoadBlockMap(uint32_t terrainLayer, uint32_t category) const
{
    return PathingMemberOf(GetPathingData(terrainLayer, category), &PathingData::m_pRoadBlockMap);
}

namespace
{
struct PathingTileMargins
{
    // Whole tiles, signed and wide, so that across - right can drop below zero for a margin larger
    // than the map and then be cut to 0.
    int64_t left, right, top, bottom;
};

// Closes a map's border margins (left MinX, right MaxX, top MaxY, bottom MinY).
void ClosePathingMargins(PassabilityMap& map, const PathingTileMargins& margins)
{
    const int64_t across = map.GetNumTilesAcross(), deep = map.GetNumTilesDeep();
    // The names bind by position, so their order has to stay that of the struct.
    const auto [left, right, top, bottom] = margins;
    // Ranges are half open and cut to the map. With 10 tiles across and a right margin of 3, x
    // runs from 7 to 9; with a margin of 20 it runs over the whole width. Corners are closed
    // twice, which changes nothing.
    const auto close = [&](int64_t x0, int64_t x1, int64_t y0, int64_t y1)
    {
        for (int64_t y = std::max<int64_t>(y0, 0); y < std::min(y1, deep); ++y)
            for (int64_t x = std::max<int64_t>(x0, 0); x < std::min(x1, across); ++x)
                map.SetImpassable(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    };
    close(0, across, 0, bottom);
    close(0, across, deep - top, deep);
    close(0, left, 0, deep);
    close(across - right, across, 0, deep);
}

// Builds one record's map and closes its margins.
void BuildPathingRecordMap(const V_Terrain* pTerrain, const PassabilityTiles& tiles, const PathingTileMargins& margins,
                           PathingData& data, WaterDepthCallback pCallback, bool ignoreUserMaps)
{
    PassabilityMap* pMap = data.m_pPassMap.get();
    if (!pMap)
        return;
    // With ignoreUserMaps the painted maps stay in the record but are left out of this build. The
    // margins are closed last, so a tile painted passable inside them still ends up impassable.
    pMap->Build(pTerrain, tiles, data.m_MaxSlope, data.m_MaxWaterDepth, pCallback,
                ignoreUserMaps ? nullptr : data.m_pUserImpassabilityMap.get(),
                ignoreUserMaps ? nullptr : data.m_pUserPassabilityMap.get());
    ClosePathingMargins(*pMap, margins);
}
} // namespace

namespace
{
PathingTileMargins PathingMarginsOf(const Level& level, uint32_t terrainLayer)
{
    // In the order of PathingTileMargins, left, right, top, bottom, which puts the Y maximum
    // before the minimum.
    return {PathingMarginTiles(level.GetPassabilityMarginMinX(terrainLayer)),
            PathingMarginTiles(level.GetPassabilityMarginMaxX(terrainLayer)),
            PathingMarginTiles(level.GetPassabilityMarginMaxY(terrainLayer)),
            PathingMarginTiles(level.GetPassabilityMarginMinY(terrainLayer))};
}
} // namespace

// Batches may nest, as they are counted. Only the end of the last one drops the tiles kept for the
// layers.
Level::PassabilityBatch::~PassabilityBatch()
{
    if (--m_Level.m_PassabilityBatches == 0)
        for (V_OwnedPtr<PassabilityTiles>& pTiles : m_Level.m_pPassabilityTiles)
            pTiles.Reset();
}

// Gives the layer's tiles, read anew only when they are not of this terrain and callback. Inside a
// batch they are kept per layer, so several builds share one reading; outside, they go into the
// caller's scratch. The result is a reference to one of the two, so it must not outlive the
// scratch or the batch.
const PassabilityTiles& Level::LayerPassabilityTiles(uint32_t terrainLayer, WaterDepthCallback pCallback,
                                                     PassabilityTiles& scratch)
{
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    PassabilityTiles* pTiles = &scratch;
    if (m_PassabilityBatches > 0 && terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP)
    {
        V_OwnedPtr<PassabilityTiles>& pKept = m_pPassabilityTiles[terrainLayer];
        if (!pKept)
            pKept.Reset(new PassabilityTiles());
        pTiles = pKept.Get();
    }
    if (!pTiles->WasReadFrom(pTerrain, pCallback))
        pTiles->Read(pTerrain, pCallback);
    return *pTiles;
}

// Rebuilds one category's map. False means that the record or the terrain is missing; a record
// without a passability map, such as one never enabled, still gives true.
bool Level::BuildPassabilityMap(uint32_t terrainLayer, uint32_t category, WaterDepthCallback pCallback,
                                bool ignoreUserMaps)
{
    PathingData* pData = GetPathingData(terrainLayer, category);
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    if (!pData || !pTerrain)
        return false;
    PassabilityTiles scratch;
    BuildPathingRecordMap(pTerrain, LayerPassabilityTiles(terrainLayer, pCallback, scratch),
                          PathingMarginsOf(*this, terrainLayer), *pData, pCallback, ignoreUserMaps);
    // Tiles may just have turned impassable, and a roadblock must not stay on those.
    RemoveBlockedRoadBlocks(terrainLayer);
    return true;
}

// Lays the painted maps on the map as it stands, which saves reading the terrain again when only
// the painting is to be applied.
bool Level::LayUserMapsOnPassabilityMap(uint32_t terrainLayer, uint32_t category)
{
    PathingData* pData = GetPathingData(terrainLayer, category);
    if (!pData || !GetTerrain(terrainLayer))
        return false;
    // Margins closed before the maps are laid on close the same tiles again after: what the painted passable map
    // opens in them closes as in a build with the maps.
    if (PassabilityMap* pMap = pData->m_pPassMap.get())
    {
        pMap->LayOnUserMaps(pData->m_pUserImpassabilityMap.get(), pData->m_pUserPassabilityMap.get());
        ClosePathingMargins(*pMap, PathingMarginsOf(*this, terrainLayer));
    }
    RemoveBlockedRoadBlocks(terrainLayer);
    return true;
}

// One reading of the layer's tiles serves every category's map.
bool Level::BuildPassabilityMaps(uint32_t terrainLayer, WaterDepthCallback pCallback, bool ignoreUserMaps)
{
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    if (!pTerrain || !m_TerrainObjects[terrainLayer].m_pPathData)
        return false;
    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    PassabilityTiles scratch;
    const PassabilityTiles& tiles = LayerPassabilityTiles(terrainLayer, pCallback, scratch);
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
        if (layer.m_pPathData[i].m_IsEnabled)
            BuildPathingRecordMap(pTerrain, tiles, PathingMarginsOf(*this, terrainLayer), layer.m_pPathData[i],
                                  pCallback, ignoreUserMaps);
    // Once for the layer is enough, as the call goes through all its categories.
    RemoveBlockedRoadBlocks(terrainLayer);
    return true;
}

// Stops at the first layer without terrain or records and leaves the later ones unbuilt.
// BuildRegions, in contrast, passes over such layers.
bool Level::BuildAllPassabilityMaps(WaterDepthCallback pCallback, bool ignoreUserMaps)
{
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (!BuildPassabilityMaps(layer, pCallback, ignoreUserMaps))
            return false;
    return true;
}

// Roadblocks stay only on tiles a unit may enter.
bool Level::RemoveBlockedRoadBlocks(uint32_t terrainLayer)
{
    if (!GetTerrain(terrainLayer))
        return false;
    const TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    for (uint32_t i = 0; i < layer.m_NumPathDatas && layer.m_pPathData; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        V_BitArray* pRoadBlocks = data.m_pRoadBlockMap.get();
        if (!data.m_HasRegions || !pRoadBlocks)
            continue;
        // Thirty-two tiles at a time: a clear roadblock bit is set where the tile is impassable or painted so.
        const uint32_t* pRoadBlockWords = pRoadBlocks->GetWords();
        // The product is taken in 64 bits so that it cannot wrap round, and the test still admits
        // a last word that is only partly used.
        for (uint32_t w = 0; pRoadBlockWords && uint64_t{w} * 32 < pRoadBlocks->GetNumBits(); ++w)
        {
            const uint32_t passable = data.m_pPassMap ? MapWord(&data.m_pPassMap->GetMap(), w, false) : ~0u;
            const uint32_t allowed = MapWord(data.m_pUserImpassabilityMap.get(), w, true);
            const uint32_t roadBlocks = pRoadBlockWords[w];
            // Set bits mean no roadblock, so or-ing in the blocked tiles removes theirs. In four
            // bits: roadblocks 1000 (on tiles 0, 1 and 2), passable 1101, allowed 1011 give 1000 |
            // 0010 | 0100 = 1110, which leaves only tile 0 with a roadblock.
            const uint32_t removed = roadBlocks | ~passable | ~allowed;
            if (removed != roadBlocks)
                pRoadBlocks->SetWord(w, removed);
        }
    }
    return true;
}

// Clears the roadblock bit of each tile in a region that belongs to a group. It never sets a bit,
// so a map that is to mirror the regions exactly has to be fully set beforehand, as
// ReadPathDataLayer does.
void Level::MarkRoadBlocksFromRegions(uint32_t terrainLayer)
{
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    if (!pTerrain)
        return;
    const TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    const uint32_t across = pTerrain->GetNumTilesAcross(), deep = pTerrain->GetNumTilesDeep();
    for (uint32_t i = 0; i < layer.m_NumPathDatas && layer.m_pPathData; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        V_BitArray* pRoadBlocks = data.m_pRoadBlockMap.get();
        if (!data.m_HasRegions || !data.m_pRegions || !pRoadBlocks)
            continue;
        for (uint32_t r = 0; r < data.m_pRegions->GetNumRegions(); ++r)
        {
            const Region& region = *data.m_pRegions->GetRegion(r);
            // A group of -1 marks a region that is no roadblock.
            if (region.m_RoadblockGroupID == -1)
                continue;
            ForEachRegionTile(region, across, deep,
                              [&](uint32_t tile)
                              {
                                  if (tile < pRoadBlocks->GetNumBits())
                                      pRoadBlocks->SetBit(tile, false);
                              });
        }
    }
}

// Notes what the present regions were made from, so that a later build can tell whether a search
// would find anything new. It has to run after the regions are in place, since their number is
// noted too. With a map or the regions missing, the inputs stay unknown and the next build
// searches.
void Level::RecordRegionInputs(PathingData& data)
{
    PathingData::RegionInputs& inputs = data.m_RegionInputs;
    inputs = {};
    if (!data.m_pPassMap || !data.m_pRoadBlockMap || !data.m_pRegions)
        return;
    inputs.m_PassMap = data.m_pPassMap->GetMap();
    inputs.m_RoadBlockMap = *data.m_pRoadBlockMap;
    inputs.m_MaxRegionSize = data.m_MaxRegionSize;
    inputs.m_NumRegions = data.m_pRegions->GetNumRegions();
    inputs.m_IsKnown = true;
}

namespace
{
// The record's regions came of the maps and the size limit it has now.
bool HasRegionsOfItsInputs(const PathingData& data)
{
    // The cheap comparisons stand first, so the maps are compared bit by bit only when the size
    // limit and the number of regions agree.
    const PathingData::RegionInputs& inputs = data.m_RegionInputs;
    return inputs.m_IsKnown && data.m_pPassMap && data.m_pRoadBlockMap && data.m_pRegions &&
           inputs.m_NumRegions == data.m_pRegions->GetNumRegions() && inputs.m_MaxRegionSize == data.m_MaxRegionSize &&
           inputs.m_PassMap == data.m_pPassMap->GetMap() && inputs.m_RoadBlockMap == *data.m_pRoadBlockMap;
}

bool BuildsRegions(const PathingData& data)
{
    return data.m_IsEnabled && data.m_HasRegions;
}
} // namespace

bool Level::SearchRecordRegions(const V_Terrain* pTerrain, const PathingData& data, RegionsEx& builder)
{
    // V_MAX_ULONG in the record means that no limit is set, and the builder keeps its own.
    if (data.m_MaxRegionSize != V_MAX_ULONG)
        builder.SetMaxRegionSize(data.m_MaxRegionSize);
    // The search leaves the record alone and puts its result into the builder, which is why
    // searches of different records can run side by side.
    return builder.Search(pTerrain, data.m_pPassMap.get(), data.m_pRoadBlockMap.get());
}

bool Level::FinishRecordRegions(PathingData& data, RegionsEx& builder, bool searched, uint32_t& nextRegionID,
                                uint32_t& nextMetaRegionID)
{
    // Finish takes both counters by reference. On success the record gets the new regions and
    // notes their inputs at once.
    if (searched && builder.Finish(nextRegionID, nextMetaRegionID))
    {
        data.m_pRegions->CreateFromRegionsEx(&builder);
        RecordRegionInputs(data);
        return true;
    }
    // Region IDs of this category ran out (or the search failed): it has no regions rather than wrong ones.
    data.m_pRegions->Free();
    // With the inputs unknown, the next build tries this category again.
    data.m_RegionInputs = {};
    return false;
}

// A record's search, done side by side with the others' or on its own.
struct Level::RegionSearch
{
    RegionsEx builder;
    bool found = false;
};

// Gives one layer's regions their IDs, starting from the per-category counters and moving these on
// for the next layer. A record with a search takes over its result. One without keeps its regions,
// renumbered when pRenumber names its category. False means that some record lacked its maps or
// got no regions; the others are still done.
bool Level::NumberLayerRegions(uint32_t terrainLayer, RegionSearch* const* pSearches, uint32_t* pNextRegionIDs,
                               uint32_t* pNextMetaRegionIDs, uint32_t defaultGroup,
                               const std::vector<bool>* pRenumber)
{
    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    const uint32_t tiles = PathingTileCount(pTerrain);
    bool built = true;
    std::vector<bool> searched(layer.m_NumPathDatas, false);
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        if (!BuildsRegions(data))
            continue;
        V_ASSERT(data.m_pRegions);
        V_ASSERT(data.m_pPassMap);
        V_ASSERT(data.m_pRoadBlockMap);
        if (!data.m_pRegions || !data.m_pPassMap || !data.m_pRoadBlockMap)
        {
            built = false;
            continue;
        }
        RegionSearch* pSearch = pSearches[i];
        // Declared outside the branch because pSearch may point to it until FinishRecordRegions is
        // done.
        RegionSearch late;
        if (!pSearch)
        {
            const bool renumber = pRenumber && i < pRenumber->size() && (*pRenumber)[i];
            // Regions that need no new IDs, or that take them, are kept, and the counters step
            // over them: at 12 with 5 regions kept, the next layer starts at 17. Only when
            // Renumber refuses is the record searched here after all.
            if (!renumber || data.m_pRegions->Renumber(pNextRegionIDs[i], pNextMetaRegionIDs[i]))
            {
                pNextRegionIDs[i] += data.m_pRegions->GetNumRegions();
                pNextMetaRegionIDs[i] += data.m_pRegions->GetNumMetaRegions();
                continue;
            }
            late.found = SearchRecordRegions(pTerrain, data, late.builder);
            pSearch = &late;
        }
        searched[i] = true;
        data.m_pTempRoadBlockData = std::make_unique<uint32_t[]>(tiles);
        // The groups have to be written down per tile before FinishRecordRegions replaces the
        // regions that carry them.
        SaveRoadBlockGroups(terrainLayer, data.m_pRegions.get(), data.m_pTempRoadBlockData.get());
        // The call stands left of && so that it runs even when an earlier record has already
        // failed.
        built = FinishRecordRegions(data, pSearch->builder, pSearch->found, pNextRegionIDs[i], pNextMetaRegionIDs[i]) &&
                built;
    }
    // Only records that were searched have new regions; kept ones still carry their groups and
    // need no restoring.
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
    {
        PathingData& data = layer.m_pPathData[i];
        if (!BuildsRegions(data) || !searched[i] || !data.m_pTempRoadBlockData)
            continue;
        RestoreRoadBlockGroups(terrainLayer, data.m_pRegions.get(), data.m_pTempRoadBlockData.get(), defaultGroup);
        data.m_pTempRoadBlockData.reset();
    }
    return built;
}

// The full build: passability maps first, painted maps included, then the regions made from them.
bool Level::BuildRegions(WaterDepthCallback pCallback, uint32_t defaultGroup)
{
    // A build still running reads the maps that are about to be rebuilt.
    FinishBuildingRegions();
    // Holds each layer's tiles until the end of this call, even if the caller has no batch open.
    const PassabilityBatch batch(*this);
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (GetTerrain(layer) && m_TerrainObjects[layer].m_pPathData)
            BuildPassabilityMaps(layer, pCallback, false);
    return BuildRegionsOfMaps(defaultGroup);
}

bool Level::BuildRegionsOfMaps(uint32_t defaultGroup)
{
    FinishBuildingRegions();
    return BuildRegionsOfMapsHere(defaultGroup);
}

void Level::StartBuildingRegionsOfMaps(uint32_t defaultGroup)
{
    // The task has to call the Here form: BuildRegionsOfMaps begins by waiting, and would wait for
    // the very build it runs in. The result is dropped, and the level must outlive the task, which
    // holds this.
    m_RegionBuild.Start([this, defaultGroup] { BuildRegionsOfMapsHere(defaultGroup); });
}

void Level::FinishBuildingRegions() const
{
    m_RegionBuild.Wait();
}

// Builds the regions of both layers from the maps as they stand, without waiting for a running
// build, so callers must have made sure there is none. It decides what needs work, searches side
// by side, numbers from top to bottom and finally merges roadblock groups that touch.
bool Level::BuildRegionsOfMapsHere(uint32_t defaultGroup)
{
    const uint32_t n =
        m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_pPathData ? m_TerrainObjects[V_TERRAIN_LAYER_TOP].m_NumPathDatas : 0;
    // The start IDs form two rows of n, one per layer. With n = 3, category 1 of the bottom layer
    // is at 1 * 3 + 1 = 4. The entries start at zero and keep that for a layer that is not
    // numbered in full.
    m_NumStartIDs = n;
    m_pStartRegionID.Reset(new uint32_t[2 * static_cast<size_t>(n)]());
    m_pStartMetaRegionID.Reset(new uint32_t[2 * static_cast<size_t>(n)]());
    // The counters cover the bottom layer's categories too when it has more than the top one; only the first n
    // record their start IDs.
    const uint32_t counters = std::max(n, m_TerrainObjects[V_TERRAIN_LAYER_BOTTOM].m_NumPathDatas);
    std::vector<uint32_t> nextRegionIDs(counters, 0), nextMetaRegionIDs(counters, 0);

    // The categories whose regions are not those of their inputs on every layer are rebuilt: IDs run on from layer
    // to layer, so a category is rebuilt on all its layers or on none. A layer whose regions are those of its inputs
    // is not searched again: its regions are what a search would find, and only their IDs and heights move.
    const auto hasRecords = [this](uint32_t layer) { return GetTerrain(layer) && m_TerrainObjects[layer].m_pPathData; };
    std::vector<bool> rebuild(counters, false);
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        if (!hasRecords(layer))
            continue;
        // One changed layer marks the category on all layers. If the top layer drops from 10
        // regions to 8, the bottom layer's have to start at 8 instead of 10, although their own
        // maps did not change.
        for (uint32_t i = 0; i < m_TerrainObjects[layer].m_NumPathDatas; ++i)
            if (BuildsRegions(*GetPathingData(layer, i)) && !HasRegionsOfItsInputs(*GetPathingData(layer, i)))
                rebuild[i] = true;
    }
    // Regions with unchanged inputs can still need a search: when WasBuilt says no, or when they
    // hold another terrain than the layer's present one.
    const auto canRenumber = [this](uint32_t layer, const PathingData& data)
    {
        return HasRegionsOfItsInputs(data) && data.m_pRegions->WasBuilt() &&
               data.m_pRegions->GetTerrain() == GetTerrain(layer);
    };
    std::vector<std::vector<RegionSearch*>> searchesOf(MAX_TERRAIN_LEVELS_PER_MAP);
    std::vector<std::pair<uint32_t, uint32_t>> records;
    // Held by pointer, so the addresses put into searchesOf stay good while this vector grows.
    // Entry k here belongs to entry k of records.
    std::vector<std::unique_ptr<RegionSearch>> searches;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        searchesOf[layer].assign(hasRecords(layer) ? m_TerrainObjects[layer].m_NumPathDatas : 0, nullptr);
        for (uint32_t i = 0; i < searchesOf[layer].size(); ++i)
            if (rebuild[i] && BuildsRegions(*GetPathingData(layer, i)) && !canRenumber(layer, *GetPathingData(layer, i)))
            {
                searches.push_back(std::make_unique<RegionSearch>());
                searchesOf[layer][i] = searches.back().get();
                records.emplace_back(layer, i);
            }
    }
    // Each call writes only to its own search and just reads the record, so the calls do not
    // disturb one another. A record with a missing map is left with found at false, and
    // NumberLayerRegions reports it.
    V_ParallelFor(
        static_cast<uint32_t>(searches.size()),
        [&](uint32_t k)
        {
            const auto [layer, category] = records[k];
            const PathingData& data = *GetPathingData(layer, category);
            if (data.m_pRegions && data.m_pPassMap && data.m_pRoadBlockMap)
                searches[k]->found = SearchRecordRegions(GetTerrain(layer), data, searches[k]->builder);
        },
        8);

    // Numbering runs in sequence, top layer first, because the bottom layer's IDs go on from where
    // the top layer's counters end.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        if (!hasRecords(layer) ||
            !NumberLayerRegions(layer, searchesOf[layer].data(), nextRegionIDs.data(), nextMetaRegionIDs.data(),
                                defaultGroup, &rebuild))
            continue;
        for (uint32_t j = 0; j < n; ++j)
        {
            const PathingData* pData = GetPathingData(layer, j);
            const Regions* pRegions = pData && pData->m_pRegions ? pData->m_pRegions.get() : nullptr;
            // The counter already stands behind this layer's regions, so their number is taken off
            // again. With 12 regions on top and 5 below, the counter reads 12 and then 17, and the
            // starts are 0 and 12.
            m_pStartRegionID[layer * n + j] = nextRegionIDs[j] - (pRegions ? pRegions->GetNumRegions() : 0);
            m_pStartMetaRegionID[layer * n + j] = nextMetaRegionIDs[j] - (pRegions ? pRegions->GetNumMetaRegions() : 0);
        }
    }
    std::vector<RoadblockGroupStruct> groups;
    // Each merge changes group numbers and so outdates the collected list, which is why it is
    // gathered afresh every round. The rounds end because each merge takes one group number out of
    // use.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        for (uint32_t j = 0; j < m_TerrainObjects[layer].m_NumPathDatas; ++j)
            do
                groups.clear();
            while (CollectRoadblockGroups(layer, j, groups) && MergeRoadblockGroups(layer, j, groups));
    return true;
}

// Builds a single layer with counters that the caller keeps. Every category that builds regions is
// searched, whether or not its inputs changed, one after the other.
bool Level::BuildLayerRegions(uint32_t terrainLayer, WaterDepthCallback pCallback, uint32_t* pNextRegionIDs,
                              uint32_t* pNextMetaRegionIDs, uint32_t defaultGroup)
{
    const V_Terrain* pTerrain = GetTerrain(terrainLayer);
    if (!pTerrain || !m_TerrainObjects[terrainLayer].m_pPathData)
        return false;
    BuildPassabilityMaps(terrainLayer, pCallback, false);
    TerrainObjectStruct& layer = m_TerrainObjects[terrainLayer];
    // Sized once and never grown, so the pointers in searchOf stay valid.
    std::vector<RegionSearch> searches(layer.m_NumPathDatas);
    std::vector<RegionSearch*> searchOf(layer.m_NumPathDatas, nullptr);
    for (uint32_t i = 0; i < layer.m_NumPathDatas; ++i)
    {
        const PathingData& data = layer.m_pPathData[i];
        if (!BuildsRegions(data))
            continue;
        searchOf[i] = &searches[i];
        if (data.m_pRegions && data.m_pPassMap && data.m_pRoadBlockMap)
            searches[i].found = SearchRecordRegions(pTerrain, data, searches[i].builder);
    }
    return NumberLayerRegions(terrainLayer, searchOf.data(), pNextRegionIDs, pNextMetaRegionIDs, defaultGroup);
}

// Spreads the groups of the present regions over a tile array, which has to hold one entry per
// terrain tile. Tiles stand for the regions because the regions, and with them their IDs, do not
// survive a rebuild.
void Level::SaveRoadBlockGroups(uint32_t terrainLayer, const Regions* pRegions, uint32_t* pRoadBlockTempData) const
{
    if (!CheckPathingLayer(terrainLayer, __LINE__))
        return;
    const V_Terrain* pTerrain = m_TerrainObjects[terrainLayer].m_pTerrainObject;
    if (!HasRoadBlockInputs(pTerrain, pRegions, pRoadBlockTempData))
        return;
    const uint32_t across = pTerrain->GetNumTilesAcross(), deep = pTerrain->GetNumTilesDeep();
    // V_MAX_ULONG marks a tile without a group.
    std::fill_n(pRoadBlockTempData, static_cast<size_t>(across) * deep, V_MAX_ULONG);
    for (uint32_t r = 0; r < pRegions->GetNumRegions(); ++r)
    {
        const Region& region = *pRegions->GetRegion(r);
        if (region.m_RoadblockGroupID != -1)
            ForEachRegionTile(region, across, deep,
                              [&](uint32_t tile)
                              { pRoadBlockTempData[tile] = static_cast<uint32_t>(region.m_RoadblockGroupID); });
    }
}

// Gives new roadblock regions the group their tiles had before the rebuild. Regions with group -1
// stay as they are, and a region on tiles without an old group gets the default.
void Level::RestoreRoadBlockGroups(uint32_t terrainLayer, Regions* pRegions, const uint32_t* pRoadBlockTempData,
                                   uint32_t defaultGroup) const
{
    if (!CheckPathingLayer(terrainLayer, __LINE__))
        return;
    const V_Terrain* pTerrain = m_TerrainObjects[terrainLayer].m_pTerrainObject;
    if (!HasRoadBlockInputs(pTerrain, pRegions, pRoadBlockTempData))
        return;
    const uint32_t across = pTerrain->GetNumTilesAcross(), deep = pTerrain->GetNumTilesDeep();
    for (uint32_t r = 0; r < pRegions->GetNumRegions(); ++r)
    {
        Region& region = *pRegions->GetRegion(r);
        if (region.m_RoadblockGroupID == -1)
            continue;
        uint32_t group = defaultGroup;
        ForEachRegionTile(region, across, deep,
                          [&](uint32_t tile)
                          {
                              // A tile with a real group outweighs one with the default or none,
                              // and among several the last in row order wins. With default 0,
                              // tiles that read none, 4, 0 give group 4.
                              if (pRoadBlockTempData[tile] != V_MAX_ULONG && pRoadBlockTempData[tile] != defaultGroup)
                                  group = pRoadBlockTempData[tile];
                          });
        region.m_RoadblockGroupID = static_cast<int32_t>(group);
    }
}

// Gathers the region IDs of each group, both levels sorted in ascending order. Regions 7, 8 and 9
// in groups 3, 1 and 3 give group 1 with 8 and group 3 with 7 and 9. New entries join what the
// list already holds, so callers clear it first.
bool Level::CollectRoadblockGroups(uint32_t terrainLayer, uint32_t category,
                                   std::vector<RoadblockGroupStruct>& groups) const
{
    const PathingData* pData = GetPathingData(terrainLayer, category);
    if (!pData || !pData->m_pRegions)
        return false;
    const Regions& regions = *pData->m_pRegions;
    for (uint32_t r = 0; r < regions.GetNumRegions(); ++r)
    {
        const Region& region = *regions.GetRegion(r);
        if (region.m_RoadblockGroupID == -1)
            continue;
        // Finds either the group or the place where it belongs. Inserting there keeps the order
        // that this search and the one in MergeRoadblockGroups depend on.
        auto entry = std::lower_bound(groups.begin(), groups.end(), region.m_RoadblockGroupID,
                                      [](const RoadblockGroupStruct& g, int32_t id) { return g.m_GroupID < id; });
        if (entry == groups.end() || entry->m_GroupID != region.m_RoadblockGroupID)
            entry = groups.insert(entry, RoadblockGroupStruct{region.m_RoadblockGroupID, {}});
        auto& ids = entry->m_RegionIDs;
        ids.insert(std::upper_bound(ids.begin(), ids.end(), region.m_RegionID), region.m_RegionID);
    }
    return true;
}

Region* Level::FindRegionByID(uint32_t terrainLayer, uint32_t category, uint32_t regionID) const
{
    const PathingData* pData = GetPathingData(terrainLayer, category);
    if (!pData || !pData->m_pRegions || pData->m_pRegions->GetNumRegions() == 0)
        return nullptr;
    // Element i has the ID of element 0 plus i.
    Region* pFirst = pData->m_pRegions->GetRegion(0);
    // With a first ID of 12, ID 15 is element 3. An ID below the first wraps round to a huge
    // index, 5 giving 4294967289, so both the pointer and the ID found are tested.
    Region* pRegion = pData->m_pRegions->GetRegion(regionID - pFirst->m_RegionID);
    return pRegion && pRegion->m_RegionID == regionID ? pRegion : nullptr;
}

// Gives the regions of the first group found touching another group that group's number; true when it did.
bool Level::MergeRoadblockGroups(uint32_t terrainLayer, uint32_t category, std::vector<RoadblockGroupStruct>& groups)
{
    const PathingData* pData = GetPathingData(terrainLayer, category);
    if (!pData || !pData->m_pRegions)
        return false;
    for (const RoadblockGroupStruct& group : groups)
    {
        for (uint32_t regionID : group.m_RegionIDs)
        {
            const Region* pRegion = FindRegionByID(terrainLayer, category, regionID);
            V_ASSERT(pRegion);
            if (!pRegion)
                continue;
            for (uint32_t k = 0; k < pRegion->m_NumNeighbors; ++k)
            {
                const Region* pNeighbor = FindRegionByID(terrainLayer, category, pRegion->m_pNeighbors[k].m_RegionID);
                // Passes over neighbours that are not among this layer's regions, are no
                // roadblocks or share the group already.
                if (!pNeighbor || pNeighbor->m_RoadblockGroupID == -1 ||
                    pNeighbor->m_RoadblockGroupID == pRegion->m_RoadblockGroupID)
                    continue;
                const int32_t other = pNeighbor->m_RoadblockGroupID;
                auto found =
                    std::lower_bound(groups.begin(), groups.end(), other,
                                     [](const RoadblockGroupStruct& g, int32_t id) { return g.m_GroupID < id; });
                const bool hFoundRoadblockGroupStruct = found != groups.end() && found->m_GroupID == other;
                V_ASSERT(hFoundRoadblockGroupStruct);
                if (!hFoundRoadblockGroupStruct)
                    return false;
                // All members of the other group are changed, not just the neighbour, or the group
                // would be split in two. After that the list no longer fits the regions, so the
                // method returns and leaves the next merge to a fresh list.
                for (uint32_t memberID : found->m_RegionIDs)
                    if (Region* pMember = FindRegionByID(terrainLayer, category, memberID))
                        pMember->m_RoadblockGroupID = pRegion->m_RoadblockGroupID;
                return true;
            }
        }
    }
    return false;
}

// Finds the smallest group number that no region uses, over all layers and categories.
uint32_t Level::GetUnusedRoadblockGroupID() const
{
    std::vector<uint32_t> used;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        for (uint32_t j = 0; j < m_TerrainObjects[layer].m_NumPathDatas; ++j)
        {
            const PathingData* pData = GetPathingData(layer, j);
            if (!pData || !pData->m_pRegions)
                continue;
            for (uint32_t r = 0; r < pData->m_pRegions->GetNumRegions(); ++r)
                if (const int32_t group = pData->m_pRegions->GetRegion(r)->m_RoadblockGroupID; group >= 0)
                    used.push_back(static_cast<uint32_t>(group));
        }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // In sorted order without duplicates, the first number that differs from its position shows
    // the gap: 0, 1, 3 gives 2. Without any groups the result is 0, and without a gap it is one
    // past the largest.
    uint32_t unused = 0;
    for (uint32_t group : used)
    {
        if (group != unused)
            break;
        ++unused;
    }
    return unused;
}

// Gives the first region ID of a category on a layer, as the last build of the regions left it.
// The row length is the top layer's number of categories at that build, so a category that only
// the bottom layer has gives 0, as does a level not built yet.
uint32_t Level::GetStartRegionID(uint32_t terrainLayer, uint32_t category) const
{
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP && category < m_NumStartIDs && m_pStartRegionID
               ? m_pStartRegionID[terrainLayer * m_NumStartIDs + category]
               : 0;
}

uint32_t Level::GetStartMetaRegionID(uint32_t terrainLayer, uint32_t category) const
{
    return terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP && category < m_NumStartIDs && m_pStartMetaRegionID
               ? m_pStartMetaRegionID[terrainLayer * m_NumStartIDs + category]
               : 0;
}
