#include "game/Level.h"
#include "game/pathing/PassabilityTiles.h"
#include "game/pathing/PathingData.h"
#include "game/pathing/RegionLookup2.h"
#include "game/pathing/Regions.h"
#include "game/pathing/RegionsEx.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "ScriptedMessageBoxes.h"
#include "sampledata/level/SampleLevel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;
constexpr uint32_t kTiles = 32;

// Bytes a writer puts into a memory file.
Bytes Written(const std::function<bool(V_File&)>& write)
{
    V_File file;
    if (!file.OpenMemoryForWrite(u"record.bin") || !write(file))
        return {};
    uint64_t size = 0;
    file.GetSize64(size);
    return Bytes(file.GetMemoryData(), file.GetMemoryData() + size);
}

// Runs a reader over bytes; unread gets what it left.
bool ReadBytes(const Bytes& bytes, size_t size, const std::function<bool(V_File&)>& read, uint64_t* unread = nullptr)
{
    V_File file;
    if (!file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"record.bin"))
        return false;
    const bool result = read(file);
    if (unread)
        V_GetRemainingBytes(file, *unread);
    return result;
}

TEST(RegionsEx, RectanglesScoreSquaresAboveLinesOfTheSameArea)
{
    const struct
    {
        uint32_t width, height;
        uint64_t score;
    } cases[] = {{1, 1, 1}, {4, 1, 8}, {1, 4, 8}, {2, 2, 10}, {10, 1, 50}, {3, 3, 58}};
    for (const auto& c : cases)
        EXPECT_EQ(RegionsEx::ScoreRectangle(c.width, c.height), c.score) << c.width << " x " << c.height;
    // A whole 512 x 512 map scores past 32 bits without wrapping.
    EXPECT_GT(RegionsEx::ScoreRectangle(512, 512), RegionsEx::ScoreRectangle(512, 511));
    EXPECT_GT(RegionsEx::ScoreRectangle(512, 512), uint64_t{1} << 32);
}

TEST(RegionLookup2, RowsBecomeRunsOfEqualIDs)
{
    constexpr uint32_t kNone = INVALID_REGION_ID;
    // The last row's IDs do not fit the record's 16 bits: their tiles are stored as in no region.
    const uint32_t map[] = {7, 7, 7, kNone, 9, /**/ 3, 3, 3, 3, 3, /**/ 1, 2, 1, 2, 1,
                            /**/ 0x10000, 0x10001, 0xFFFF, kNone, 0xFFFE};
    RegionLookup2 lookup;
    lookup.Build(5, 4, map);
    const Bytes first = {7, 0, 2, 0, 0xFF, 0xFF, 0, 0, 9, 0, 0, 0};
    ASSERT_EQ(lookup.GetLineLength(0), 12u);
    EXPECT_EQ(Bytes(lookup.GetLine(0), lookup.GetLine(0) + 12), first);
    ASSERT_EQ(lookup.GetLineLength(1), 4u);
    EXPECT_EQ(Bytes(lookup.GetLine(1), lookup.GetLine(1) + 4), (Bytes{3, 0, 4, 0}));
    EXPECT_EQ(lookup.GetLineLength(2), 20u);
    ASSERT_EQ(lookup.GetLineLength(3), 8u);
    EXPECT_EQ(Bytes(lookup.GetLine(3), lookup.GetLine(3) + 8), (Bytes{0xFF, 0xFF, 3, 0, 0xFE, 0xFF, 0, 0}));

    const Bytes saved = Written([&](V_File& file) { return lookup.Save(file); });
    RegionLookup2 loaded;
    ASSERT_TRUE(ReadBytes(saved, saved.size(), [&](V_File& file) { return loaded.Load(file); }));
    EXPECT_EQ(Written([&](V_File& file) { return loaded.Save(file); }), saved);
    // Cut anywhere, or with a line length that is not whole runs, the record is refused.
    for (size_t cut = 0; cut < saved.size(); ++cut)
        EXPECT_FALSE(ReadBytes(saved, cut, [&](V_File& file) { return loaded.Load(file); })) << cut;
    Bytes odd = saved;
    odd[8] = 13;
    EXPECT_FALSE(ReadBytes(odd, odd.size(), [&](V_File& file) { return loaded.Load(file); }));
}

float g_Depth = 0.0f;
uint32_t g_DepthCalls = 0;
float CountedDepth(float, float)
{
    ++g_DepthCalls;
    return g_Depth;
}

// A roadblock map of the test terrains without a roadblock.
V_BitArray NoRoadblocks()
{
    V_BitArray roadblocks;
    roadblocks.Create(kTiles * kTiles);
    roadblocks.SetAll();
    return roadblocks;
}

// A map whose only passable tiles are these.
V_BitArray OnlyTiles(std::initializer_list<uint32_t> tiles)
{
    V_BitArray allowed;
    allowed.Create(kTiles * kTiles);
    allowed.ClearAll();
    for (uint32_t tile : tiles)
        allowed.SetBit(tile, true);
    return allowed;
}

class Pathing : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        ASSERT_TRUE(V_TerrainManager::Init(4, V_TerrainArchives()));
        // A level's terrain layers open with their hyper-terrain layers.
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        g_Depth = 0.0f;
        g_DepthCalls = 0;
    }
    void TearDown() override
    {
        m_Level.Shutdown();
        V_HyperTerrain2Manager::Shutdown();
        V_TerrainManager::Shutdown();
        RasterizerFixture::TearDown();
    }

    // Flat, dry terrains of 32 x 32 tiles, the pathing categories on both layers and margins that close nothing
    // but the outermost ring.
    void MakeLevel(uint32_t layers, const std::vector<PathingCategory>& categories)
    {
        MakeFlatLevel(m_Level, layers, categories);
    }
    static void MakeFlatLevel(Level& level, uint32_t layers, const std::vector<PathingCategory>& categories)
    {
        ASSERT_TRUE(SampleLevel::AddTerrainLayers(level, layers, kTiles, kTiles));
        for (uint32_t layer = 0; layer < layers; ++layer)
        {
            V_Terrain* pTerrain = level.GetTerrain(layer);
            for (uint32_t i = 0; i < pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep(); ++i)
            {
                pTerrain->GetVertex(i)->m_Height = 0.0f;
                pTerrain->GetVertex(i)->m_ApplicationFlags = 0;
            }
            pTerrain->RebuildSurface();
        }
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            level.CreatePathData(layer, categories.data(), static_cast<uint32_t>(categories.size()));
    }

    static std::vector<PathingCategory> OneCategory(uint32_t maxRegionSize = V_MAX_ULONG)
    {
        return {{u"Infantry", 11, 1.0f, 40.0f, true, maxRegionSize, true}};
    }

    V_Terrain* Terrain(uint32_t layer = 0) { return m_Level.GetTerrain(layer); }

    // Clears the user impassability bits of a rectangle of tiles.
    void Forbid(uint32_t layer, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, uint32_t category = 0)
    {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                m_Level.GetUserImpassabilityMap(layer, category)->SetBit(y * kTiles + x, false);
    }
    void Roadblock(uint32_t layer, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
    {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                m_Level.GetRoadBlockMap(layer, 0)->SetBit(y * kTiles + x, false);
    }
    Region* RegionAt(uint32_t layer, uint32_t x, uint32_t y)
    {
        const Regions* pRegions = m_Level.GetPathingData(layer, 0)->m_pRegions.get();
        for (uint32_t r = 0; r < pRegions->GetNumRegions(); ++r)
        {
            Region* pRegion = pRegions->GetRegion(r);
            if (x >= pRegion->m_MinTileX && x <= pRegion->m_MaxTileX && y >= pRegion->m_MinTileY &&
                y <= pRegion->m_MaxTileY)
                return pRegion;
        }
        return nullptr;
    }

    Level m_Level;
};

TEST_F(Pathing, SlopeAndWaterDecideWhichTilesArePassable)
{
    MakeLevel(1, OneCategory());
    V_Terrain* pTerrain = Terrain();
    // Column 10 of vertices rises by one unit: tiles 9 and 10 slope at 45 degrees; tile (20, 20)'s corner is in a lake.
    for (uint32_t row = 0; row <= kTiles; ++row)
        pTerrain->GetVertex(row * (kTiles + 1) + 10)->m_Height = 1.0f;
    pTerrain->GetVertex(20 * (kTiles + 1) + 20)->m_ApplicationFlags = 3u << 16;
    pTerrain->RebuildSurface();

    const struct
    {
        float maxSlope, maxWaterDepth, depth;
        bool slopePassable, lakePassable;
    } cases[] = {
        {45.01f, 2.0f, 2.0f, true, true},    // depth equal to the limit passes
        {44.99f, 2.0f, 2.01f, false, false}, // steeper than the limit, deeper than the limit
        {90.0f, 0.0f, 0.0f, true, true},
    };
    for (const auto& c : cases)
    {
        PassabilityMap map;
        g_Depth = c.depth;
        g_DepthCalls = 0;
        map.Build(pTerrain, c.maxSlope, c.maxWaterDepth, CountedDepth, nullptr, nullptr);
        ASSERT_EQ(map.GetNumTilesAcross(), kTiles);
        EXPECT_EQ(map.IsPassable(9, 5), c.slopePassable) << c.maxSlope;
        EXPECT_EQ(map.IsPassable(10, 5), c.slopePassable) << c.maxSlope;
        EXPECT_TRUE(map.IsPassable(8, 5));
        EXPECT_EQ(map.IsPassable(20, 20), c.lakePassable) << c.depth;
        // Only the lake tile is asked about its water.
        EXPECT_EQ(g_DepthCalls, 1u);
    }

    // The painted maps: a forbidden tile stays closed on flat dry ground unless it is also forced open.
    V_BitArray impassable, passable;
    impassable.Create(kTiles * kTiles);
    impassable.SetAll();
    passable.Create(kTiles * kTiles);
    impassable.SetBit(3 * kTiles + 3, false);
    impassable.SetBit(3 * kTiles + 4, false);
    passable.SetBit(3 * kTiles + 4, true);
    passable.SetBit(5 * kTiles + 9, true);
    PassabilityMap map;
    map.Build(pTerrain, 30.0f, 2.0f, CountedDepth, &impassable, &passable);
    EXPECT_FALSE(map.IsPassable(3, 3));
    EXPECT_TRUE(map.IsPassable(4, 3));
    EXPECT_TRUE(map.IsPassable(9, 5)); // forced open on a slope
}

// Painted maps of another size than the terrain neither forbid nor force the tiles they do not reach, whether a map
// ends inside a word of 32 tiles or has no bits at all.
TEST_F(Pathing, PaintedMapsOfOtherSizesLeaveTheTilesBeyondThemAsTheGroundHasThem)
{
    MakeLevel(1, OneCategory());
    V_Terrain* pTerrain = Terrain();
    for (uint32_t row = 0; row <= kTiles; ++row)
        pTerrain->GetVertex(row * (kTiles + 1) + 10)->m_Height = 1.0f; // tiles 9 and 10 of every row slope
    pTerrain->RebuildSurface();
    for (const uint32_t bits : {0u, 100u, kTiles * kTiles})
    {
        V_BitArray impassable, passable;
        impassable.Create(bits);
        impassable.SetAll();
        passable.Create(bits);
        if (bits > 0)
        {
            impassable.SetBit(2 * kTiles + 1, false); // tile (1, 2), within a map of 100 bits
            passable.SetBit(9, true);                 // tile (9, 0) forced open on the slope
        }
        PassabilityMap map;
        map.Build(pTerrain, 30.0f, 2.0f, CountedDepth, &impassable, &passable);
        for (uint32_t y = 0; y < kTiles; ++y)
            for (uint32_t x = 0; x < kTiles; ++x)
            {
                const uint32_t i = y * kTiles + x;
                const bool open = x != 9 && x != 10;
                const bool expected =
                    (IsMapBitSet(&impassable, i, true) && open) || IsMapBitSet(&passable, i, false);
                ASSERT_EQ(map.IsPassable(x, y), expected) << bits << " bits, tile " << x << ", " << y;
            }
    }
}

TEST_F(Pathing, MarginsCloseTheBorderAndRoadblocksLeaveClosedTiles)
{
    MakeLevel(1, OneCategory());
    m_Level.SetPassabilityMarginMinX(0, 3.0f);
    Forbid(0, 10, 10, 10, 10);
    Roadblock(0, 10, 11, 10, 10);
    ASSERT_TRUE(m_Level.BuildPassabilityMap(0, 0, CountedDepth, false));
    const PassabilityMap* pMap = m_Level.GetPassMap(0, 0);
    for (uint32_t y = 0; y < kTiles; ++y)
        for (uint32_t x = 0; x < kTiles; ++x)
        {
            const bool border = x < 3 || x == kTiles - 1 || y == 0 || y == kTiles - 1 || (x == 10 && y == 10);
            EXPECT_EQ(pMap->IsPassable(x, y), !border) << x << ", " << y;
        }
    // The roadblock on the forbidden tile is gone; the one beside it stays.
    EXPECT_TRUE(m_Level.GetRoadBlockMap(0, 0)->IsBitSet(10 * kTiles + 10));
    EXPECT_FALSE(m_Level.GetRoadBlockMap(0, 0)->IsBitSet(10 * kTiles + 11));
    EXPECT_FALSE(m_Level.BuildPassabilityMap(0, 1, CountedDepth, false));
    EXPECT_FALSE(m_Level.BuildPassabilityMap(1, 0, CountedDepth, false));
}

// The editor builds a record's map without the painted maps (the one its panel shows), then lays them on: the map
// and the roadblocks are those of building it again with them, whatever the margins and the maps' sizes.
TEST_F(Pathing, PaintedMapsLaidOnTheMapOfGroundAloneGiveTheMapOfABuildWithThem)
{
    MakeLevel(1, OneCategory());
    V_Terrain* pTerrain = Terrain();
    for (uint32_t row = 0; row <= kTiles; ++row)
        pTerrain->GetVertex(row * (kTiles + 1) + 10)->m_Height = 30.0f; // tiles 9 and 10 of every row too steep
    pTerrain->RebuildSurface();
    const struct
    {
        uint32_t paintedBits;
        float marginMinX, marginMaxY;
    } cases[] = {
        {kTiles * kTiles, 3.0f, 0.0f},
        {100, 0.0f, 4.0f}, // the painted maps end inside a word
        {0, 2.0f, 2.0f},
    };
    for (const auto& c : cases)
    {
        m_Level.SetPassabilityMarginMinX(0, c.marginMinX);
        m_Level.SetPassabilityMarginMaxY(0, c.marginMaxY);
        V_BitArray* pImpassable = m_Level.GetUserImpassabilityMap(0, 0);
        V_BitArray* pPassable = m_Level.GetUserPassabilityMap(0, 0);
        pImpassable->Create(c.paintedBits);
        pImpassable->SetAll();
        pPassable->Create(c.paintedBits);
        pPassable->ClearAll();
        for (const uint32_t tile : {2 * kTiles + 5, 3 * kTiles + 6, 9u, 1u, 20 * kTiles + 1, 31 * kTiles + 20})
            if (tile < c.paintedBits)
            {
                pImpassable->SetBit(tile, tile != 9u && tile != 1u);
                pPassable->SetBit(tile, tile != 2 * kTiles + 5); // on the slope and in the margins too
            }
        const auto build = [&](bool layOn)
        {
            m_Level.GetRoadBlockMap(0, 0)->SetAll();
            for (const uint32_t x : {1u, 5u, 9u, 12u})
                Roadblock(0, x, x, 0, kTiles - 1);
            const Level::PassabilityBatch batch(m_Level);
            EXPECT_TRUE(m_Level.BuildPassabilityMap(0, 0, CountedDepth, true));
            EXPECT_TRUE(layOn ? m_Level.LayUserMapsOnPassabilityMap(0, 0)
                              : m_Level.BuildPassabilityMap(0, 0, CountedDepth, false));
            return std::make_pair(m_Level.GetPassMap(0, 0)->GetMap(), *m_Level.GetRoadBlockMap(0, 0));
        };
        const auto [built, builtRoadblocks] = build(false);
        const auto [laid, laidRoadblocks] = build(true);
        EXPECT_TRUE(laid == built) << c.paintedBits << " painted bits";
        EXPECT_EQ(laid.GetNumSet(), built.GetNumSet()) << c.paintedBits << " painted bits";
        EXPECT_TRUE(laidRoadblocks == builtRoadblocks) << c.paintedBits << " painted bits";
    }
    EXPECT_FALSE(m_Level.LayUserMapsOnPassabilityMap(0, 1));
    EXPECT_FALSE(m_Level.LayUserMapsOnPassabilityMap(1, 0));
}

TEST_F(Pathing, AnOpenMapIsOneRegionOrSquaresOfTheSizeLimit)
{
    MakeLevel(1, OneCategory());
    PassabilityMap open;
    open.Build(Terrain(), 40.0f, 1.0f, CountedDepth, nullptr, nullptr);
    const V_BitArray roadblocks = NoRoadblocks();

    const struct
    {
        uint32_t limit, regions, x1, y2;
    } cases[] = {{V_MAX_ULONG, 1, 0, kTiles - 1}, {0, 1, 0, kTiles - 1}, {8, 16, kTiles - 8, 7}};
    for (const auto& c : cases)
    {
        RegionsEx builder;
        if (c.limit != V_MAX_ULONG)
            builder.SetMaxRegionSize(c.limit);
        uint32_t nextRegion = 5, nextMeta = 2;
        ASSERT_TRUE(builder.Build(Terrain(), &open, &roadblocks, nextRegion, nextMeta));
        EXPECT_EQ(nextRegion, 5 + c.regions);
        // The first region is the square at the highest columns and lowest rows.
        const RegionEx* pFirst = builder.FindRegion(5);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pFirst->m_MinTileX, c.x1);
        EXPECT_EQ(pFirst->m_MaxTileX, kTiles - 1);
        EXPECT_EQ(pFirst->m_MinTileY, 0u);
        EXPECT_EQ(pFirst->m_MaxTileY, c.y2);
        EXPECT_EQ(nextMeta, 3u); // one open area, one meta region
        EXPECT_EQ(builder.GetMasterMetaLinks()->GetNumBits(), 1u);
        EXPECT_TRUE(builder.GetMasterMetaLinks()->IsBitSet(0));
    }
}

// The map's words are made side by side: on hills, by a lake and with both painted maps, over a terrain whose last
// run of words is short, it is bit for bit the map one thread makes, and each tile is as the ground and the paint
// have it.
TEST_F(Pathing, AMapMadeSideBySideIsTheMapOfOneThread)
{
    constexpr uint32_t kAcross = 256, kDeep = 200;
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(m_Level, 1, static_cast<float>(kAcross), static_cast<float>(kDeep), 8));
    V_Terrain* pTerrain = Terrain();
    ASSERT_EQ(pTerrain->GetNumTilesAcross(), kAcross);
    ASSERT_EQ(pTerrain->GetNumTilesDeep(), kDeep);
    for (uint32_t row = 0; row <= kDeep; ++row)
        for (uint32_t column = 0; column <= kAcross; ++column)
        {
            V_TerrainVertex* pVertex = pTerrain->GetVertex(row * (kAcross + 1) + column);
            pVertex->m_Height = std::sin(static_cast<float>(column) * 0.3f) * std::cos(static_cast<float>(row) * 0.2f);
            pVertex->m_ApplicationFlags = column > 100 && column < 120 && row > 50 && row < 60 ? 3u << 16 : 0u;
        }
    pTerrain->RebuildSurface();
    const uint32_t numTiles = kAcross * kDeep;
    V_BitArray impassable, passable;
    impassable.Create(numTiles);
    impassable.SetAll();
    passable.Create(numTiles);
    for (uint32_t i = 0; i < numTiles; i += 13)
        impassable.SetBit(i, false);
    for (uint32_t i = 0; i < numTiles; i += 97)
        passable.SetBit(i, true);
    g_Depth = 1.5f;
    PassabilityTiles tiles;
    tiles.Read(pTerrain, CountedDepth);

    const uint32_t limitBefore = V_ParallelForThreadLimit().load();
    for (const float maxSlope : {12.0f, 20.0f, 40.0f})
    {
        V_ParallelForThreadLimit() = 1;
        PassabilityMap one;
        one.Build(pTerrain, tiles, maxSlope, 1.0f, CountedDepth, &impassable, &passable);
        V_ParallelForThreadLimit() = 0;
        PassabilityMap many;
        many.Build(pTerrain, tiles, maxSlope, 1.0f, CountedDepth, &impassable, &passable);
        ASSERT_EQ(many.GetMap().GetNumBits(), numTiles);
        EXPECT_EQ(many.GetMap(), one.GetMap()) << maxSlope;
        uint32_t open = 0;
        for (uint32_t i = 0; i < numTiles; ++i)
        {
            const bool expected = (impassable.IsBitSet(i) && tiles.IsOpen(i, maxSlope, 1.0f)) || passable.IsBitSet(i);
            open += expected ? 1 : 0;
            ASSERT_EQ(many.IsPassable(i), expected) << maxSlope << ", tile " << i;
        }
        EXPECT_EQ(many.GetMap().GetNumSet(), open) << maxSlope;
        EXPECT_EQ(one.GetMap().GetNumSet(), open) << maxSlope;
        EXPECT_GT(open, numTiles / 10) << maxSlope;
        EXPECT_LT(open, numTiles) << maxSlope;
    }
    V_ParallelForThreadLimit() = limitBefore;
}

// A region's neighbours keep their tiles in one block, built or read: the tiles are those of the search, a read
// block writes back as it was read, and a block cut anywhere leaves no neighbour counting tiles it has not got.
TEST_F(Pathing, RegionNeighbourTilesSurviveTheBlockAndACutBlockKeepsNone)
{
    MakeLevel(1, OneCategory());
    PassabilityMap open;
    open.Build(Terrain(), 40.0f, 1.0f, CountedDepth, nullptr, nullptr);
    const V_BitArray roadblocks = NoRoadblocks();
    RegionsEx builder;
    builder.SetMaxRegionSize(5);
    uint32_t nextRegion = 0, nextMeta = 0;
    ASSERT_TRUE(builder.Build(Terrain(), &open, &roadblocks, nextRegion, nextMeta));
    Regions regions;
    regions.CreateFromRegionsEx(&builder);
    ASSERT_GT(regions.GetNumRegions(), 30u);

    const auto sameTiles = [&](const Regions& made, const char* what)
    {
        uint32_t checked = 0;
        for (const auto& pRegionEx : builder.GetRegions())
        {
            const Region& region = *made.GetRegion(pRegionEx->m_RegionID - builder.GetFirstRegionID());
            ASSERT_EQ(region.m_NumNeighbors, pRegionEx->m_Neighbors.size()) << what;
            for (uint32_t n = 0; n < region.m_NumNeighbors; ++n)
            {
                const RegionNeighbor& neighbor = region.m_pNeighbors[n];
                const std::vector<RegionTile>& expected = pRegionEx->m_Neighbors[n].m_Tiles;
                ASSERT_EQ(neighbor.m_NumTiles, expected.size()) << what;
                for (uint32_t t = 0; t < neighbor.m_NumTiles; ++t, ++checked)
                    ASSERT_EQ(neighbor.m_pTiles[t], expected[t].m_TileY * kTiles + expected[t].m_TileX) << what;
            }
        }
        EXPECT_GT(checked, 100u) << what;
    };
    sameTiles(regions, "built");
    const Bytes saved = Written([&](V_File& file) { return regions.Save(file); });
    Regions loaded;
    ASSERT_TRUE(ReadBytes(saved, saved.size(), [&](V_File& file) { return loaded.Load(file); }));
    sameTiles(loaded, "read");
    EXPECT_EQ(Written([&](V_File& file) { return loaded.Save(file); }), saved);

    for (size_t cut = 0; cut < saved.size(); cut += 1 + cut / 97)
    {
        Regions cutShort;
        EXPECT_FALSE(ReadBytes(saved, cut, [&](V_File& file) { return cutShort.Load(file); })) << cut;
        for (uint32_t r = 0; r < cutShort.GetNumRegions(); ++r)
        {
            const Region& region = *cutShort.GetRegion(r);
            for (uint32_t n = 0; n < region.m_NumNeighbors; ++n)
                ASSERT_TRUE(region.m_pNeighbors[n].m_NumTiles == 0 || region.m_pNeighbors[n].m_pTiles != nullptr)
                    << "cut at " << cut << ", region " << r;
        }
    }
}

TEST_F(Pathing, RegionsAreNumberedLargestFirstAndTouchAtEdgesAndCorners)
{
    MakeLevel(1, OneCategory());
    V_BitArray impassable;
    impassable.Create(kTiles * kTiles);
    impassable.ClearAll();
    const auto open = [&](uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
    {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                impassable.SetBit(y * kTiles + x, true);
    };
    open(2, 5, 2, 5);     // B, 4 x 4
    open(6, 9, 5, 5);     // L, a line on B's right side
    open(6, 6, 6, 6);     // W, above L's first tile, at B's corner
    open(10, 10, 6, 6);   // T, at L's corner with both tiles beside the corner closed
    open(20, 22, 20, 22); // I, an island of 3 x 3
    PassabilityMap map;
    map.Build(Terrain(), 40.0f, 1.0f, CountedDepth, &impassable, nullptr);
    const V_BitArray roadblocks = NoRoadblocks();
    RegionsEx builder;
    uint32_t nextRegion = 0, nextMeta = 0;
    ASSERT_TRUE(builder.Build(Terrain(), &map, &roadblocks, nextRegion, nextMeta));
    ASSERT_EQ(nextRegion, 5u);
    EXPECT_EQ(nextMeta, 3u); // B, L and W; T; I
    const RegionEx* pB = builder.FindRegion(0);
    const RegionEx* pI = builder.FindRegion(1);
    const RegionEx* pL = builder.FindRegion(2);
    ASSERT_TRUE(pB && pI && pL);
    EXPECT_EQ(pB->m_NumTiles, 16u);
    EXPECT_EQ(pI->m_NumTiles, 9u);
    EXPECT_EQ(pL->m_NumTiles, 4u);
    EXPECT_EQ(pL->m_MinTileX, 6u);
    const uint32_t* tileMap = builder.GetRegionTileMap();
    const uint32_t w = tileMap[6 * kTiles + 6], t = tileMap[6 * kTiles + 10];
    EXPECT_NE(pB->FindNeighbor(w), nullptr); // corner, beside a tile of L
    EXPECT_EQ(pL->FindNeighbor(t), nullptr); // corner, nothing beside it
    EXPECT_EQ(pI->m_Neighbors.size(), 0u);
    EXPECT_EQ(pL->m_Center.x, 8.0f);
    EXPECT_EQ(pL->m_Center.y, 5.5f);
    EXPECT_FLOAT_EQ(pL->m_Center.z, 0.075f);

    Regions regions;
    regions.CreateFromRegionsEx(&builder);
    ASSERT_EQ(regions.GetNumRegions(), 5u);
    const Region& line = *regions.GetRegion(2);
    ASSERT_EQ(line.m_NumNeighbors, 2u);
    // The neighbour found last comes first: W, found after B walking L's first tile.
    EXPECT_EQ(line.m_pNeighbors[0].m_RegionID, w);
    EXPECT_EQ(line.m_pNeighbors[1].m_RegionID, 0u);
    const struct
    {
        float x1, y1, x2, y2, distance;
    } edges[] = {{6.0f, 6.0f, 7.0f, 6.0f, std::hypot(1.5f, 1.0f)}, {6.0f, 6.0f, 6.0f, 5.0f, std::hypot(4.0f, 1.5f)}};
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(line.m_pNeighbors2[i].m_X1, edges[i].x1) << i;
        EXPECT_EQ(line.m_pNeighbors2[i].m_Y1, edges[i].y1) << i;
        EXPECT_EQ(line.m_pNeighbors2[i].m_X2, edges[i].x2) << i;
        EXPECT_EQ(line.m_pNeighbors2[i].m_Y2, edges[i].y2) << i;
        EXPECT_FLOAT_EQ(line.m_pNeighbors[i].m_Distance, edges[i].distance) << i;
    }
    // B touches L at (5, 5) along the edge and at (5, 4) across the corner beside it.
    ASSERT_EQ(line.m_pNeighbors[1].m_NumTiles, 2u);
    EXPECT_EQ(line.m_pNeighbors[1].m_pTiles[0], 4 * kTiles + 5);
    EXPECT_EQ(line.m_pNeighbors[1].m_pTiles[1], 5 * kTiles + 5);
    EXPECT_NE(line.m_Color.GetPacked(), regions.GetRegion(0)->m_Color.GetPacked());
    EXPECT_EQ(regions.GetNumMetaRegions(), 3u);
    EXPECT_EQ(regions.GetMasterMetaLinks()->GetNumSet(), 3u); // three islands, each linked to itself
}

TEST_F(Pathing, ARoadblockStripMakesThreeMetaRegionsAllLinked)
{
    MakeLevel(1, OneCategory());
    PassabilityMap map;
    map.Build(Terrain(), 40.0f, 1.0f, CountedDepth, nullptr, nullptr);
    V_BitArray roadblocks = NoRoadblocks();
    for (uint32_t y = 0; y < kTiles; ++y)
        roadblocks.SetBit(y * kTiles + 15, false);
    RegionsEx builder;
    uint32_t nextRegion = 0, nextMeta = 0;
    ASSERT_TRUE(builder.Build(Terrain(), &map, &roadblocks, nextRegion, nextMeta));
    ASSERT_EQ(nextMeta, 3u);
    const RegionEx* pStrip = nullptr;
    for (uint32_t id = 0; id < nextRegion; ++id)
        if (builder.FindRegion(id)->m_RoadblockGroupID == 0)
            pStrip = builder.FindRegion(id);
        else
            EXPECT_EQ(builder.FindRegion(id)->m_RoadblockGroupID, -1);
    ASSERT_NE(pStrip, nullptr);
    EXPECT_EQ(pStrip->m_MinTileX, 15u);
    EXPECT_EQ(pStrip->m_NumTiles, kTiles);
    const MetaRegionEx& stripMeta = *builder.GetMetaRegions()[pStrip->m_MetaRegionID];
    EXPECT_EQ(stripMeta.m_Neighbors.size(), 2u);
    for (const auto& meta : builder.GetMetaRegions())
        if (meta.get() != &stripMeta)
            EXPECT_EQ(meta->m_Neighbors, std::vector<uint32_t>{stripMeta.m_MetaRegionID});
    EXPECT_EQ(builder.GetMasterMetaLinks()->GetNumSet(), 9u);
    EXPECT_EQ(builder.GetCurrentMetaLinks()->GetNumSet(), 9u);
}

// IDs run on past 16 bits, as a category's IDs over two rough 512 x 512 layers do: the region of ID 0xFFFF is a
// region like any other, and only the file's run-length map, whose IDs have 16 bits, stores such tiles as in none.
TEST_F(Pathing, RegionIDsRunPastSixteenBits)
{
    MakeLevel(1, OneCategory());
    PassabilityMap map;
    // Three passable tiles in an L: (1, 1) and (2, 1) a two-tile region, (1, 2) below it a region of one.
    const V_BitArray allowed = OnlyTiles({1 * kTiles + 1, 1 * kTiles + 2, 2 * kTiles + 1});
    map.Build(Terrain(), 40.0f, 1.0f, CountedDepth, &allowed, nullptr);
    const V_BitArray roadblocks = NoRoadblocks();
    RegionsEx builder;
    uint32_t nextRegion = 0xFFFE, nextMeta = 0xFFFF;
    ASSERT_TRUE(builder.Build(Terrain(), &map, &roadblocks, nextRegion, nextMeta));
    EXPECT_EQ(nextRegion, 0x10000u);
    EXPECT_EQ(nextMeta, 0x10000u);
    const RegionEx* pPair = builder.FindRegion(0xFFFE);
    const RegionEx* pSingle = builder.FindRegion(0xFFFF);
    ASSERT_TRUE(pPair && pSingle);
    EXPECT_EQ(pPair->m_Tiles.size(), 2u);
    ASSERT_NE(pPair->FindNeighbor(0xFFFF), nullptr) << "the region of ID 0xFFFF is a neighbour like any other";
    ASSERT_NE(pSingle->FindNeighbor(0xFFFE), nullptr);
    EXPECT_EQ(pSingle->m_MetaRegionID, 0xFFFFu) << "one meta region holds both";
    EXPECT_EQ(pPair->m_MetaRegionID, 0xFFFFu);

    Regions regions;
    regions.CreateFromRegionsEx(&builder);
    ASSERT_EQ(regions.GetNumRegions(), 2u);
    EXPECT_EQ(regions.GetRegion(1)->m_RegionID, 0xFFFFu);
    const Bytes saved = Written([&](V_File& file) { return regions.Save(file); });
    Regions loaded;
    ASSERT_TRUE(ReadBytes(saved, saved.size(), [&](V_File& file) { return loaded.Load(file); }));
    EXPECT_EQ(loaded.GetRegion(1)->m_RegionID, 0xFFFFu);
    EXPECT_EQ(loaded.GetRegion(0)->m_pNeighbors[0].m_RegionID, 0xFFFFu);
    // Row 1 holds the pair (ID 0xFFFE, which fits); row 2's single tile is stored as in no region.
    const RegionLookup2& lookup = loaded.GetRegionLookup();
    ASSERT_EQ(lookup.GetLineLength(1), 12u);
    EXPECT_EQ(Bytes(lookup.GetLine(1), lookup.GetLine(1) + 12),
              (Bytes{0xFF, 0xFF, 0, 0, 0xFE, 0xFF, 1, 0, 0xFF, 0xFF, kTiles - 4, 0}));
    ASSERT_EQ(lookup.GetLineLength(2), 4u);
    EXPECT_EQ(Bytes(lookup.GetLine(2), lookup.GetLine(2) + 4), (Bytes{0xFF, 0xFF, kTiles - 1, 0}));
}

// Built regions renumbered save as the same regions numbered so by their build; IDs the 16-bit region lookup could
// not follow, and regions read from a file, are refused and left as they were.
TEST_F(Pathing, RenumberedRegionsSaveAsTheirBuildNumberedSo)
{
    MakeLevel(1, OneCategory());
    PassabilityMap map;
    // An L of three tiles, two regions; and a tile apart, a region and meta region of its own.
    const V_BitArray allowed = OnlyTiles({1 * kTiles + 1, 1 * kTiles + 2, 2 * kTiles + 1, 9 * kTiles + 9});
    map.Build(Terrain(), 40.0f, 1.0f, CountedDepth, &allowed, nullptr);
    const V_BitArray roadblocks = NoRoadblocks();
    const auto build = [&](uint32_t firstRegion, uint32_t firstMeta)
    {
        RegionsEx builder;
        auto pRegions = std::make_unique<Regions>();
        if (builder.Build(Terrain(), &map, &roadblocks, firstRegion, firstMeta))
            pRegions->CreateFromRegionsEx(&builder);
        return pRegions;
    };
    const auto saved = [](const Regions& regions) { return Written([&](V_File& file) { return regions.Save(file); }); };
    const struct
    {
        uint32_t fromRegion, fromMeta, toRegion, toMeta;
        bool renumbers;
    } cases[] = {
        {0, 0, 7, 3, true},           {7, 3, 0, 0, true},      {10, 4, 0xFFFC, 9, true},
        {0, 0, 0xFFFD, 0, false},     {0xFFFD, 0, 0, 0, false}, {0, 0, 0xFFFFFFFE, 0, false},
    };
    for (const auto& c : cases)
    {
        const auto pRegions = build(c.fromRegion, c.fromMeta);
        ASSERT_EQ(pRegions->GetNumRegions(), 3u);
        const Bytes before = saved(*pRegions);
        EXPECT_EQ(pRegions->Renumber(c.toRegion, c.toMeta), c.renumbers) << c.fromRegion << " to " << c.toRegion;
        EXPECT_EQ(saved(*pRegions), c.renumbers ? saved(*build(c.toRegion, c.toMeta)) : before)
            << c.fromRegion << " to " << c.toRegion;
    }
    const Bytes block = saved(*build(0, 0));
    Regions loaded;
    ASSERT_TRUE(ReadBytes(block, block.size(), [&](V_File& file) { return loaded.Load(file); }));
    loaded.SetTerrain(Terrain());
    EXPECT_FALSE(loaded.Renumber(7, 3));
    EXPECT_EQ(saved(loaded), block);
}

// On a map of more than 65,536 tiles a neighbour's touching tiles keep their whole indices: each lies in the
// neighbour's rectangle, beside the region. The file keeps their low 16 bits.
TEST_F(Pathing, NeighbourTilesKeepTheirWholeIndicesOnLargeMaps)
{
    constexpr uint32_t kAcross = 288;
    Level large;
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(large, 1, kAcross, kAcross));
    V_Terrain* pTerrain = large.GetTerrain(0);
    for (uint32_t i = 0; i < pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep(); ++i)
    {
        pTerrain->GetVertex(i)->m_Height = 0.0f;
        pTerrain->GetVertex(i)->m_ApplicationFlags = 0;
    }
    pTerrain->RebuildSurface();
    // A wall along column 100 from row 0 to row 279: the two sides meet below it, in rows 280 to 287.
    V_BitArray allowed;
    allowed.Create(kAcross * kAcross);
    allowed.SetAll();
    for (uint32_t y = 0; y < 280; ++y)
        allowed.SetBit(y * kAcross + 100, false);
    PassabilityMap map;
    map.Build(pTerrain, 40.0f, 1.0f, CountedDepth, &allowed, nullptr);
    V_BitArray roadblocks;
    roadblocks.Create(kAcross * kAcross);
    roadblocks.SetAll();
    RegionsEx builder;
    uint32_t nextRegion = 0, nextMeta = 0;
    ASSERT_TRUE(builder.Build(pTerrain, &map, &roadblocks, nextRegion, nextMeta));
    Regions regions;
    regions.CreateFromRegionsEx(&builder);
    uint32_t beyond16Bits = 0;
    for (uint32_t r = 0; r < regions.GetNumRegions(); ++r)
    {
        const Region& region = *regions.GetRegion(r);
        for (uint32_t n = 0; n < region.m_NumNeighbors; ++n)
        {
            const RegionNeighbor& neighbor = region.m_pNeighbors[n];
            const Region& other = *regions.GetRegion(neighbor.m_RegionID);
            for (uint32_t t = 0; t < neighbor.m_NumTiles; ++t)
            {
                const uint32_t x = neighbor.m_pTiles[t] % kAcross, y = neighbor.m_pTiles[t] / kAcross;
                ASSERT_TRUE(x >= other.m_MinTileX && x <= other.m_MaxTileX && y >= other.m_MinTileY &&
                            y <= other.m_MaxTileY)
                    << "tile " << neighbor.m_pTiles[t] << " in region " << other.m_RegionID;
                EXPECT_TRUE(x + 1 >= region.m_MinTileX && x <= region.m_MaxTileX + 1 && y + 1 >= region.m_MinTileY &&
                            y <= region.m_MaxTileY + 1)
                    << "tile " << neighbor.m_pTiles[t] << " beside region " << region.m_RegionID;
                beyond16Bits += neighbor.m_pTiles[t] > 0xFFFF ? 1 : 0;
            }
        }
    }
    EXPECT_GT(beyond16Bits, 0u);
    large.Shutdown();
}

TEST_F(Pathing, BottomLayerRegionIDsContinueFromTheTopLayer)
{
    MakeLevel(2, OneCategory(8));
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    // 30 x 30 open tiles under a limit of 8: columns 6 + 8 + 8 + 8, rows 8 + 8 + 8 + 6: sixteen regions.
    const Regions* pTop = m_Level.GetPathingData(0, 0)->m_pRegions.get();
    const Regions* pBottom = m_Level.GetPathingData(1, 0)->m_pRegions.get();
    ASSERT_EQ(pTop->GetNumRegions(), 16u);
    EXPECT_EQ(pTop->GetRegion(0)->m_RegionID, 0u);
    EXPECT_EQ(pBottom->GetRegion(0)->m_RegionID, 16u);
    EXPECT_EQ(pBottom->GetRegion(0)->m_TerrainLayer, 1);
    EXPECT_EQ(m_Level.GetStartRegionID(0, 0), 0u);
    EXPECT_EQ(m_Level.GetStartRegionID(1, 0), 16u);
    EXPECT_EQ(m_Level.GetStartMetaRegionID(1, 0), 1u);
    EXPECT_EQ(pBottom->GetRegion(0)->m_NumTiles, 64u);
}

// A build over the maps and limit the regions came of keeps them; a change on one layer builds the category again on
// every layer, the bottom layer's IDs still running on from the top one's; regions lost another way are built again.
TEST_F(Pathing, RegionsOfUnchangedInputsAreKeptAndAChangeRebuildsTheCategoryOnEveryLayer)
{
    MakeLevel(2, OneCategory(8));
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    Regions& top = *m_Level.GetPathingData(0, 0)->m_pRegions;
    Regions& bottom = *m_Level.GetPathingData(1, 0)->m_pRegions;
    ASSERT_EQ(top.GetNumRegions(), 16u);
    // Marks a region only a rebuild would put back.
    const auto mark = [](Regions& regions) { regions.GetRegion(0)->m_Center.z = 123.0f; };
    const auto marked = [](const Regions& regions) { return regions.GetRegion(0)->m_Center.z == 123.0f; };
    mark(top);
    mark(bottom);
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    EXPECT_TRUE(marked(top));
    EXPECT_TRUE(marked(bottom));
    EXPECT_EQ(m_Level.GetStartRegionID(1, 0), 16u);

    Forbid(1, 1, 30, 1, 2); // two rows of the bottom layer close
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    EXPECT_FALSE(marked(top));
    EXPECT_FALSE(marked(bottom));
    EXPECT_EQ(top.GetNumRegions(), 16u);
    EXPECT_EQ(bottom.GetRegion(0)->m_RegionID, 16u);
    EXPECT_EQ(m_Level.GetStartRegionID(1, 0), 16u);

    mark(top);
    top.Free();
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    ASSERT_EQ(top.GetNumRegions(), 16u);
    EXPECT_FALSE(marked(top));
}

// A layer whose maps did not change is renumbered, not searched, when a change on the other layer moves its IDs: what
// it then holds and saves is what a search of every layer gives, however the IDs moved and whatever moved under it.
TEST_F(Pathing, ALayerOfUnchangedMapsHoldsWhatASearchOfEveryLayerGives)
{
    MakeLevel(2, OneCategory(8));
    Roadblock(1, 10, 11, 10, 15);
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    RegionAt(1, 10, 12)->m_RoadblockGroupID = 5;
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    const auto saved = [&] { return Written([&](V_File& file) { return m_Level.SavePathData(file); }); };
    const auto allow = [&](uint32_t layer, uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1)
    {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                m_Level.GetUserImpassabilityMap(layer, 0)->SetBit(y * kTiles + x, true);
    };
    const struct
    {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"more regions on the top layer", [&] { Forbid(0, 5, 5, 3, 20); }},
        {"fewer regions on the top layer", [&] { allow(0, 5, 5, 3, 20); }},
        {"the top layer cut in two", [&] { Forbid(0, 15, 15, 0, kTiles - 1); }},
        {"the bottom ground raised, level as before",
         [&]
         {
             V_Terrain* pBottom = Terrain(1);
             for (uint32_t i = 0; i < pBottom->GetNumVertsAcross() * pBottom->GetNumVertsDeep(); ++i)
                 pBottom->GetVertex(i)->m_Height += 3.0f;
             pBottom->RebuildSurface();
             Forbid(0, 20, 21, 4, 4);
         }},
    };
    const auto startIDs = [&]
    { return std::make_pair(m_Level.GetStartRegionID(1, 0), m_Level.GetStartMetaRegionID(1, 0)); };
    for (const auto& c : cases)
    {
        const auto before = startIDs();
        c.change();
        ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0)) << c.what;
        const Bytes renumbered = saved();
        const auto after = startIDs();
        EXPECT_NE(after, before) << c.what;
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            m_Level.GetPathingData(layer, 0)->m_RegionInputs = {};
        ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0)) << c.what;
        EXPECT_EQ(saved(), renumbered) << c.what;
        EXPECT_EQ(startIDs(), after) << c.what;
    }
}

// A build started on a worker ends before the path data is written, which holds what a build on the caller's thread
// gives.
TEST_F(Pathing, ThePathDataOfABuildStartedBeforeTheSaveIsThatOfABuildInPlace)
{
    MakeLevel(2, OneCategory(4));
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    const auto saved = [&] { return Written([&](V_File& file) { return m_Level.SavePathData(file); }); };
    const Bytes before = saved();
    Forbid(0, 5, 20, 9, 9);
    ASSERT_TRUE(m_Level.BuildAllPassabilityMaps(CountedDepth, false));
    m_Level.StartBuildingRegionsOfMaps(0);
    const Bytes started = saved();
    EXPECT_NE(started, before);
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        m_Level.GetPathingData(layer, 0)->m_RegionInputs = {};
    ASSERT_TRUE(m_Level.BuildRegionsOfMaps(0));
    EXPECT_EQ(saved(), started);
}

TEST_F(Pathing, TouchingRoadblockGroupsMergeIntoTheLowerAndKeepItAcrossRebuilds)
{
    MakeLevel(1, OneCategory());
    EXPECT_EQ(m_Level.GetUnusedRoadblockGroupID(), 0u);
    // An L of roadblock tiles: a 2 x 6 bar and a 2 x 2 foot; a lone roadblock apart from them.
    Roadblock(0, 10, 11, 10, 15);
    Roadblock(0, 12, 13, 10, 11);
    Roadblock(0, 20, 20, 20, 20);
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    Region* pBar = RegionAt(0, 10, 15);
    Region* pFoot = RegionAt(0, 13, 10);
    Region* pLone = RegionAt(0, 20, 20);
    ASSERT_TRUE(pBar && pFoot && pLone);
    ASSERT_NE(pBar, pFoot);
    EXPECT_EQ(pBar->m_RoadblockGroupID, 0);
    pBar->m_RoadblockGroupID = 4;
    pFoot->m_RoadblockGroupID = 7;
    pLone->m_RoadblockGroupID = 1;
    EXPECT_EQ(m_Level.GetUnusedRoadblockGroupID(), 0u);

    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    EXPECT_EQ(RegionAt(0, 10, 15)->m_RoadblockGroupID, 4);
    EXPECT_EQ(RegionAt(0, 13, 10)->m_RoadblockGroupID, 4);
    EXPECT_EQ(RegionAt(0, 20, 20)->m_RoadblockGroupID, 1);
    EXPECT_EQ(RegionAt(0, 5, 5)->m_RoadblockGroupID, -1);
    RegionAt(0, 20, 20)->m_RoadblockGroupID = 3;
    RegionAt(0, 13, 10)->m_RoadblockGroupID = 0; // 0, 3 and 4 in use
    EXPECT_EQ(m_Level.GetUnusedRoadblockGroupID(), 1u);
    RegionAt(0, 10, 15)->m_RoadblockGroupID = 1;
    EXPECT_EQ(m_Level.GetUnusedRoadblockGroupID(), 2u);
}

TEST_F(Pathing, CategoriesWithoutRegionsGetNoRoadblockMapOrRegions)
{
    MakeLevel(1, SampleLevel::PathingCategories());
    ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
    const PathingData* pFlyer = m_Level.GetPathingData(0, 2);
    EXPECT_EQ(pFlyer->m_pRoadBlockMap, nullptr);
    EXPECT_EQ(pFlyer->m_pRegions, nullptr);
    EXPECT_NE(pFlyer->m_pPassMap, nullptr);
    const PathingData* pUnused = m_Level.GetPathingData(0, 3);
    EXPECT_EQ(pUnused->m_IsEnabled, 0);
    EXPECT_EQ(pUnused->m_pPassMap, nullptr);
    EXPECT_EQ(m_Level.FindPathingCategory(0, u"Unused"), V_MAX_ULONG);
    EXPECT_EQ(m_Level.FindPathingCategory(0, u"Flyer"), 2u);
    EXPECT_EQ(m_Level.GetPathingData(0, 4), nullptr);
    EXPECT_EQ(m_Level.GetPathingData(V_TERRAIN_LAYER_INVALID, 0), nullptr);
}
// The greedy search as plainly as it can be written: every seed sweeps the whole map, columns from the highest
// down, with a stack over per-row run lengths. Gives the tile map of region IDs after renumbering (largest first,
// equal sizes in the order found), which a faster search must reproduce exactly.
std::vector<uint32_t> ReferenceRegions(const V_BitArray& passable, const V_BitArray& roadblocks, uint32_t across,
                                       uint32_t deep, uint32_t limit)
{
    std::vector<uint32_t> map(across * deep, INVALID_REGION_ID);
    std::vector<std::vector<uint32_t>> regions; // tile indices, in the order created
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto isFree = [&](uint32_t i)
        { return map[i] == INVALID_REGION_ID && passable.IsBitSet(i) && (pass == 1 || !roadblocks.IsBitSet(i)); };
        for (;;)
        {
            std::vector<uint32_t> cache(deep + 1, 0);
            std::vector<std::pair<uint32_t, uint32_t>> stack;
            RegionSeed seed;
            uint64_t best = 0;
            bool found = false, done = false;
            for (uint32_t x = across; x-- > 0 && !done;)
            {
                for (uint32_t y = 0; y < deep; ++y)
                    cache[y] = isFree(y * across + x) ? cache[y] + 1 : 0;
                cache[deep] = 0;
                uint32_t w = 0;
                for (uint32_t y = 0; y <= deep && !done; ++y)
                {
                    const uint32_t c = cache[y];
                    if (c > w)
                    {
                        stack.emplace_back(w, y);
                        w = c;
                        found = true;
                    }
                    else if (c < w)
                    {
                        found = true;
                        std::pair<uint32_t, uint32_t> popped;
                        do
                        {
                            popped = stack.back();
                            stack.pop_back();
                            RegionSeed candidate{x, x + w - 1, popped.second, y - 1};
                            const uint64_t score = RegionsEx::ScoreRectangle(w, y - popped.second);
                            const bool cutX = w > limit, cutY = y - popped.second > limit;
                            if (cutX)
                                candidate.m_TileX1 = candidate.m_TileX2 - limit + 1;
                            if (cutY)
                                candidate.m_TileY2 = candidate.m_TileY1 + limit - 1;
                            if (cutX && cutY)
                            {
                                seed = candidate;
                                done = true;
                                break;
                            }
                            if (score > best)
                            {
                                best = score;
                                seed = candidate;
                            }
                            w = popped.first;
                        } while (c < w);
                        if (done)
                            break;
                        w = c;
                        if (c != 0)
                            stack.push_back(popped);
                    }
                }
            }
            if (!found)
                break;
            regions.emplace_back();
            for (uint32_t y = seed.m_TileY1; y <= seed.m_TileY2; ++y)
                for (uint32_t x = seed.m_TileX1; x <= seed.m_TileX2; ++x)
                {
                    map[y * across + x] = 0;
                    regions.back().push_back(y * across + x);
                }
        }
    }
    std::stable_sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (uint32_t id = 0; id < regions.size(); ++id)
        for (uint32_t tile : regions[id])
            map[tile] = id;
    return map;
}

TEST_F(Pathing, TheSeedSearchGivesTheRectanglesOfThePlainSearch)
{
    // Hills, lakes and painted tiles of the sample grids: closed tiles thick enough for many small regions of every
    // shape, or so few that open ground is cut to the size limit in long runs of columns, where a region taken
    // changes the runs of one stretch of a column and leaves those below it.
    const struct
    {
        float width, depth;
        uint32_t closedEvery, roadblockEvery;
        uint32_t minRegions;
    } maps[] = {{56.0f, 40.0f, 7, 13, 60}, {100.0f, 72.0f, 61, 97, 50}};
    for (const auto& m : maps)
    {
        V_Terrain grids[MAX_TERRAIN_LEVELS_PER_MAP];
        Level level;
        SampleLevel::AttachGrids(level, grids, 1, m.width, m.depth);
        const uint32_t across = grids[0].GetNumTilesAcross(), deep = grids[0].GetNumTilesDeep();
        V_BitArray impassable, roadblocks;
        impassable.Create(across * deep);
        impassable.SetAll();
        roadblocks.Create(across * deep);
        roadblocks.SetAll();
        for (uint32_t i = 0; i < across * deep; ++i)
        {
            const uint32_t hash = i * 2654435761u;
            if (hash % m.closedEvery == 0)
                impassable.SetBit(i, false);
            if ((i % across) / 5 == 3 || hash % m.roadblockEvery == 0)
                roadblocks.SetBit(i, false);
        }
        for (float maxSlope : {20.0f, 35.0f})
            for (uint32_t limit : {V_MAX_ULONG, 3u, 9u, 16u})
            {
                PassabilityMap map;
                map.Build(&grids[0], maxSlope, 1.0f, SampleLevel::SampleWaterDepth, &impassable, nullptr);
                V_BitArray passable;
                passable.Create(across * deep);
                for (uint32_t i = 0; i < across * deep; ++i)
                    passable.SetBit(i, map.IsPassable(i));
                RegionsEx builder;
                if (limit != V_MAX_ULONG)
                    builder.SetMaxRegionSize(limit);
                uint32_t nextRegion = 0, nextMeta = 0;
                ASSERT_TRUE(builder.Build(&grids[0], &map, &roadblocks, nextRegion, nextMeta));
                const std::vector<uint32_t> expected =
                    ReferenceRegions(passable, roadblocks, across, deep, limit == V_MAX_ULONG ? 0xFFFFFFFFu : limit);
                EXPECT_GT(nextRegion, m.minRegions) << across << " x " << deep;
                EXPECT_TRUE(std::equal(expected.begin(), expected.end(), builder.GetRegionTileMap()))
                    << across << " x " << deep << ", " << maxSlope << ", " << limit;
            }
        SampleLevel::DetachGrids(level);
    }
}

// A level with both layers' categories built, roadblocks painted and tiles forbidden, for the section tests.
class PathDataSection : public Pathing
{
protected:
    void SetUp() override
    {
        Pathing::SetUp();
        MakeLevel(2, SampleLevel::PathingCategories());
        Roadblock(0, 10, 11, 10, 15);
        Roadblock(1, 3, 3, 3, 20);
        Forbid(0, 5, 8, 20, 22);
        Forbid(1, 12, 12, 2, 30, 1);
        ASSERT_TRUE(m_Level.BuildRegions(CountedDepth, 0));
        m_Saved = Written([&](V_File& file) { return m_Level.SavePathData(file); });
        ASSERT_FALSE(m_Saved.empty());
    }
    void TearDown() override
    {
        m_Other.Shutdown();
        Pathing::TearDown();
    }

    // A second level over terrains of the same size with the given categories.
    void MakeOther(const std::vector<PathingCategory>& categories)
    {
        ASSERT_TRUE(SampleLevel::AddTerrainLayers(m_Other, 2, kTiles, kTiles));
        for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
            m_Other.CreatePathData(layer, categories.data(), static_cast<uint32_t>(categories.size()));
    }
    // Reads bytes followed by a marker into the other level; true when the read succeeded and stopped at the marker.
    bool LoadAligned(const Bytes& bytes)
    {
        Bytes marked = bytes;
        marked.insert(marked.end(), {0xAB, 0xCD, 0xEF, 0x01});
        uint64_t unread = 0;
        return ReadBytes(
                   marked, marked.size(), [&](V_File& file) { return m_Other.LoadPathData(file); }, &unread) &&
               unread == 4;
    }
    static Bytes MapBytes(const PassabilityMap* pMap)
    {
        return pMap ? Written([&](V_File& file) { return pMap->Save(file); }) : Bytes{};
    }

    Level m_Other;
    Bytes m_Saved;
};

TEST_F(PathDataSection, SavesLoadsAndSavesAgainBitForBit)
{
    MakeOther(SampleLevel::PathingCategories());
    ASSERT_TRUE(LoadAligned(m_Saved));
    EXPECT_EQ(Written([&](V_File& file) { return m_Other.SavePathData(file); }), m_Saved);
    // The roadblock maps are rebuilt from the regions that carry a roadblock.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        const V_BitArray* pBuilt = m_Level.GetRoadBlockMap(layer, 0);
        const V_BitArray* pRead = m_Other.GetRoadBlockMap(layer, 0);
        ASSERT_TRUE(pBuilt && pRead);
        ASSERT_EQ(pRead->GetNumBits(), kTiles * kTiles);
        for (uint32_t tile = 0; tile < kTiles * kTiles; ++tile)
            ASSERT_EQ(pRead->IsBitSet(tile), pBuilt->IsBitSet(tile)) << layer << ": " << tile;
        EXPECT_LT(pRead->GetNumSet(), kTiles * kTiles);
    }
    EXPECT_EQ(m_Other.GetPathingData(1, 1)->m_pRegions->GetTerrain(), m_Other.GetTerrain(1));

    // The regions block alone comes back as it was written.
    const Regions& regions = *m_Level.GetPathingData(0, 0)->m_pRegions;
    const Bytes block = Written([&](V_File& file) { return regions.Save(file); });
    Regions loaded;
    ASSERT_TRUE(ReadBytes(block, block.size(), [&](V_File& file) { return loaded.Load(file); }));
    EXPECT_EQ(Written([&](V_File& file) { return loaded.Save(file); }), block);
    EXPECT_EQ(loaded.GetNumRegions(), regions.GetNumRegions());
}

// Regions read with the maps they came of are kept by the next build; the start IDs come from their counts.
TEST_F(PathDataSection, RegionsReadWithTheirMapsAreKeptByTheNextBuild)
{
    MakeFlatLevel(m_Other, 2, SampleLevel::PathingCategories());
    ASSERT_TRUE(LoadAligned(m_Saved));
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        m_Other.GetPathingData(layer, 0)->m_pRegions->GetRegion(0)->m_Center.z = 123.0f;
    ASSERT_TRUE(m_Other.BuildRegions(CountedDepth, 0));
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        EXPECT_EQ(m_Other.GetPathingData(layer, 0)->m_pRegions->GetRegion(0)->m_Center.z, 123.0f) << layer;
    for (uint32_t category = 0; category < 2; ++category)
        EXPECT_EQ(m_Other.GetStartRegionID(1, category), m_Level.GetStartRegionID(1, category)) << category;
}

TEST_F(PathDataSection, ARemovedOrAddedCategoryKeepsTheSectionAligned)
{
    const std::vector<PathingCategory> all = SampleLevel::PathingCategories();
    // Vehicle is gone from the game data: its stored record is read past.
    MakeOther({all[0], all[2]});
    ASSERT_TRUE(LoadAligned(m_Saved));
    EXPECT_EQ(MapBytes(m_Other.GetPassMap(0, 1)), MapBytes(m_Level.GetPassMap(0, 2)));
    EXPECT_EQ(MapBytes(m_Other.GetPassMap(1, 0)), MapBytes(m_Level.GetPassMap(1, 0)));
    m_Other.Shutdown();

    // A category the file does not know takes the first category's maps.
    std::vector<PathingCategory> more = all;
    more.push_back({u"Cavalry", 15, 0.7f, 30.0f, true, 4, true});
    MakeOther(more);
    ASSERT_TRUE(LoadAligned(m_Saved));
    EXPECT_EQ(MapBytes(m_Other.GetPassMap(0, 4)), MapBytes(m_Level.GetPassMap(0, 0)));
    EXPECT_EQ(m_Other.GetRoadBlockMap(0, 4)->GetNumSet(), kTiles * kTiles);
    m_Other.Shutdown();

    // A level without categories reads every record past.
    ASSERT_TRUE(SampleLevel::AddTerrainLayers(m_Other, 2, kTiles, kTiles));
    ASSERT_TRUE(LoadAligned(m_Saved));
    EXPECT_EQ(m_Other.GetPathingData(0, 0), nullptr);
}

TEST_F(PathDataSection, RegionsNeverBuiltSaveAsTheEmptyBlockAndReadBackEqual)
{
    const auto saved = [](const Level& level)
    { return Written([&](V_File& file) { return level.SavePathData(file); }); };
    // A new level's records: the categories with regions have none built yet.
    MakeOther(SampleLevel::PathingCategories());
    const Bytes fresh = saved(m_Other);
    ASSERT_FALSE(fresh.empty());
    m_Other.Shutdown();
    MakeOther(SampleLevel::PathingCategories());
    ASSERT_TRUE(LoadAligned(fresh));
    EXPECT_EQ(saved(m_Other), fresh);
    const Regions* pRead = m_Other.GetPathingData(0, 0)->m_pRegions.get();
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetNumRegions(), 0u);
    EXPECT_EQ(pRead->GetNumTilesAcross(), 0u);
    m_Other.Shutdown();

    // A file with fewer records than the level has categories: the added category has no regions to write.
    std::vector<PathingCategory> more = SampleLevel::PathingCategories();
    more.push_back({u"Cavalry", 15, 0.7f, 30.0f, true, 4, true});
    MakeOther(more);
    ASSERT_TRUE(LoadAligned(m_Saved));
    const Bytes withAdded = saved(m_Other);
    ASSERT_FALSE(withAdded.empty());
    m_Other.Shutdown();
    MakeOther(more);
    ASSERT_TRUE(LoadAligned(withAdded));
    EXPECT_EQ(saved(m_Other), withAdded);
    EXPECT_EQ(m_Other.GetPathingData(0, 4)->m_pRegions->GetNumRegions(), 0u);
    EXPECT_EQ(m_Other.GetPathingData(0, 0)->m_pRegions->GetNumRegions(),
              m_Level.GetPathingData(0, 0)->m_pRegions->GetNumRegions());

    // The empty block alone; no tiles with anything else in the block fails.
    const Regions unbuilt;
    const Bytes empty = Written([&](V_File& file) { return unbuilt.Save(file); });
    Regions loaded;
    const auto loads = [&](const Bytes& bytes)
    { return ReadBytes(bytes, bytes.size(), [&](V_File& file) { return loaded.Load(file); }); };
    ASSERT_TRUE(loads(empty));
    EXPECT_EQ(Written([&](V_File& file) { return loaded.Save(file); }), empty);
    const size_t linksFlag = 20, lookupHeight = 25;
    for (const size_t at : {size_t{4}, size_t{8}, size_t{12}, size_t{16}, linksFlag, lookupHeight})
    {
        Bytes bad = empty;
        bad[at] = 1;
        EXPECT_FALSE(loads(bad)) << at;
    }
}

TEST_F(PathDataSection, OlderAndOddLayerCountsReadTheirBlocks)
{
    MakeOther(SampleLevel::PathingCategories());
    const Bytes topOnly = {1, 0, 0, 0, 0};
    EXPECT_TRUE(LoadAligned(topOnly));
    const Bytes threeLayers = {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(LoadAligned(threeLayers));
    // Layers past the second, with path data, are read and dropped.
    Bytes four = m_Saved;
    four[4] = 4;
    four.insert(four.end(), m_Saved.begin() + 8, m_Saved.end());
    EXPECT_TRUE(LoadAligned(four));
    for (const Bytes& bad : {Bytes{3, 0, 0, 0, 0}, Bytes{0, 0, 0, 0, 0}, Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}})
        EXPECT_FALSE(LoadAligned(bad));
}

TEST_F(PathDataSection, EveryCutAndUnknownRegionsVersionFails)
{
    MakeOther(SampleLevel::PathingCategories());
    for (size_t cut = 0; cut < m_Saved.size(); cut += 1 + cut / 64)
        EXPECT_FALSE(ReadBytes(m_Saved, cut, [&](V_File& file) { return m_Other.LoadPathData(file); })) << cut;

    const Regions& regions = *m_Level.GetPathingData(0, 0)->m_pRegions;
    const Bytes block = Written([&](V_File& file) { return regions.Save(file); });
    Regions loaded;
    const auto loads = [&](const Bytes& bytes)
    { return ReadBytes(bytes, bytes.size(), [&](V_File& file) { return loaded.Load(file); }); };
    // An old or unknown version, a zero tile count, a region past the tiles, a gap in the region IDs.
    const uint32_t regionRecords = 20;
    ASSERT_GE(regions.GetNumRegions(), 2u);
    Bytes version = block, zeroTiles = block, outside = block, gap = block;
    version[0] = 100;
    zeroTiles[4] = 0;
    V_WriteU32(outside.data() + regionRecords + 48, kTiles); // first region's highest column
    V_WriteU32(gap.data() + regionRecords + 8, regions.GetRegion(0)->m_RegionID + 7); // first region's ID
    EXPECT_FALSE(loads(version));
    EXPECT_FALSE(loads(zeroTiles));
    EXPECT_FALSE(loads(outside));
    EXPECT_FALSE(loads(gap));
    version[0] = 102;
    EXPECT_FALSE(loads(version));
    EXPECT_TRUE(loads(block));
}

TEST_F(PathDataSection, ALevelWithPathDataSavesLoadsAndSavesAgainByteForByte)
{
    SampleLevel::Fill(m_Level);
    const Bytes file = SampleLevel::SaveToBytes(m_Level);
    ASSERT_FALSE(file.empty());
    SampleLevel::AddPathData(m_Other);
    V_File input;
    ASSERT_TRUE(input.OpenMemoryBytes(file.data(), static_cast<uint32_t>(file.size()), u"level.hvm"));
    ASSERT_TRUE(m_Other.LoadFromFile(input));
    SampleLevel::TurnLightKeyFramesRound(m_Other);
    ASSERT_TRUE(m_Other.SetStringBuffer(m_Other.m_StringTable));
    EXPECT_EQ(SampleLevel::SaveToBytes(m_Other), file);
    EXPECT_GT(m_Other.GetPathingData(1, 0)->m_pRegions->GetNumRegions(), 0u);
}
} // namespace
