#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
V_TerrainCoordinateLookupData LookupsOf(uint32_t tiles)
{
    V_TerrainCoordinateLookupData data;
    data.m_NumTilesAcrossTotalTexture = data.m_NumTilesDeepTotalTexture = tiles;
    return data;
}

// 8 × 8 tiles, leaf nodes of 2, coordinate sets of 4 × 4 (with offsets), 2 × 2 and 8 × 8 tiles.
class V_TerrainTextureLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TerrainTest::MakeGrid(m_Terrain, 8, 8));
        V_TerrainInitParams params;
        TerrainTest::FillParams(params, {{8, 8, true}}, {{4, 4, true}, {2, 2, false}, {8, 8, false}});
        ASSERT_TRUE(m_Terrain.InitTextureChannels(params));
        ASSERT_TRUE(m_Terrain.InitTextureCoordinateSets(params));
        m_Terrain.GetTextureCoordinateSet(0)->InitCoordinateLookups(LookupsOf(4));
        m_Terrain.GetTextureCoordinateSet(1)->InitCoordinateLookups(LookupsOf(2));
        m_Terrain.GetTextureCoordinateSet(2)->InitCoordinateLookups(LookupsOf(8));
        ASSERT_TRUE(m_Terrain.InitQuadTrees(8, 8, 2, 2));
    }
    void SetPasses(std::initializer_list<std::initializer_list<uint32_t>> passes)
    {
        m_Terrain.SetNumDrawPasses(static_cast<uint32_t>(passes.size()));
        uint32_t pass = 0;
        for (const auto& stages : passes)
        {
            m_Terrain.SetNumStages(pass, static_cast<uint32_t>(stages.size()));
            uint32_t stage = 0;
            for (uint32_t set : stages)
                m_Terrain.SetStageTexCoordSet(pass, stage++, set);
            ++pass;
        }
    }
    V_Terrain m_Terrain;
};
} // namespace

// Passes using sets 3, 3, 5: the distinct sets are 3 and 5; the active count says how many get stream positions.
TEST(V_TerrainCoordinateStreams, DistinctSetsInOrderOfFirstUse)
{
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 4, 4));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{4, 4, true}},
                            {{1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false}, {1, 1, false}});
    ASSERT_TRUE(terrain.InitTextureCoordinateSets(params));
    terrain.SetNumDrawPasses(2);
    terrain.SetNumStages(0, 2);
    terrain.SetStageTexCoordSet(0, 0, 3);
    terrain.SetStageTexCoordSet(0, 1, 3);
    terrain.SetNumStages(1, 1);
    terrain.SetStageTexCoordSet(1, 0, 5);

    terrain.SetNumActiveTextureCoordinateSets(2);
    terrain.CollectActiveTextureCoordinateSets();
    EXPECT_EQ(terrain.GetStaticVertexFormat(), 0x12u);
    EXPECT_EQ(terrain.GetNumDistinctTextureCoordinateSets(), 2u);
    EXPECT_EQ(terrain.GetDistinctTextureCoordinateSet(0), 3u);
    EXPECT_EQ(terrain.GetDistinctTextureCoordinateSet(1), 5u);
    EXPECT_EQ(terrain.GetDynamicVertexFormat(), 0x200u);
    EXPECT_EQ(terrain.GetTextureCoordinateSet(3)->GetStreamIndex(), 0u);
    EXPECT_EQ(terrain.GetTextureCoordinateSet(5)->GetStreamIndex(), 1u);
    EXPECT_EQ(terrain.GetStreamedTextureCoordinateSet(1), terrain.GetTextureCoordinateSet(5));
    EXPECT_EQ(terrain.GetStreamedTextureCoordinateSet(2), nullptr);

    terrain.SetNumActiveTextureCoordinateSets(0);
    terrain.GetTextureCoordinateSet(5)->SetStreamIndex(9);
    terrain.CollectActiveTextureCoordinateSets();
    EXPECT_EQ(terrain.GetDynamicVertexFormat(), 0u);
    EXPECT_EQ(terrain.GetStreamedTextureCoordinateSet(0), terrain.GetTextureCoordinateSet(3));
    EXPECT_EQ(terrain.GetStreamedTextureCoordinateSet(1), nullptr);
    EXPECT_EQ(terrain.GetTextureCoordinateSet(5)->GetStreamIndex(), 9u);

    // More active sets than the passes use: no dynamic format.
    terrain.SetNumActiveTextureCoordinateSets(3);
    terrain.CollectActiveTextureCoordinateSets();
    EXPECT_EQ(terrain.GetDynamicVertexFormat(), 0u);
}

TEST_F(V_TerrainTextureLookups, EachLeafIndexesItsFirstVertex)
{
    SetPasses({{0, 2}, {1, 2}});
    m_Terrain.SetNumActiveTextureCoordinateSets(2);
    m_Terrain.CollectActiveTextureCoordinateSets();
    m_Terrain.SetTextureOffsets(0, 4, 0, 0.25f, 0.0f);
    m_Terrain.SetLeafNodeSinglePass(4, 0);
    m_Terrain.GetLeafNodeAt(2, 6)->m_NumPassesToDraw = 2;
    m_Terrain.UpdateTextureCoordinateLookups();

    struct Case
    {
        uint32_t tileX, tileY, pass, stage;
        uint8_t u, v;
    };
    const uint8_t INVALID = V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE;
    // Set 0 repeats every 4 tiles (5 entries), with U offset 0.25 in its patch (1, 0); set 2 spans the terrain (9
    // entries); V falls from 1 on the first row. A stage takes the leaf's place in the patch from the set streamed
    // at its position, the coordinates from its own set: pass 1 stage 0 reads set 1 (3 entries) at (2, 2).
    for (const Case& k :
         {Case{0, 0, 0, 0, 0, 4}, Case{2, 0, 0, 0, 2, 4}, Case{6, 2, 0, 0, 3, 2}, Case{4, 0, 0, 0, 1, 4},
          Case{6, 4, 0, 1, 6, 4}, Case{0, 6, 0, 1, 0, 2}, Case{2, 6, 1, 0, 2, 0}, Case{2, 6, 1, 1, 2, 2},
          Case{0, 0, 1, 0, INVALID, INVALID}, Case{0, 0, 0, 2, INVALID, INVALID}})
    {
        const V_TerrainSubQuadTreeLeafNode* pLeaf = m_Terrain.GetLeafNodeAt(k.tileX, k.tileY);
        ASSERT_NE(pLeaf, nullptr);
        EXPECT_EQ(pLeaf->m_BaseLookupU[k.pass][k.stage], k.u) << k.tileX << ", " << k.tileY << " " << k.pass;
        EXPECT_EQ(pLeaf->m_BaseLookupV[k.pass][k.stage], k.v) << k.tileX << ", " << k.tileY << " " << k.pass;
    }
    EXPECT_EQ(m_Terrain.GetSubQuadTree(0, 0)->GetMaxPassesToDraw(), 2u);

    m_Terrain.ResetTextureCoordinateLookups();
    EXPECT_EQ(m_Terrain.GetLeafNodeAt(2, 0)->m_BaseLookupU[0][0], INVALID);
}

// Ten passes: a leaf keeps bytes for four, and only those are written.
TEST_F(V_TerrainTextureLookups, PassesBeyondTheLeafsAreNotWritten)
{
    SetPasses({{2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}, {2}});
    m_Terrain.SetNumActiveTextureCoordinateSets(1);
    m_Terrain.CollectActiveTextureCoordinateSets();
    V_TerrainSubQuadTreeLeafNode* pLeaf = m_Terrain.GetLeafNodeAt(6, 6);
    pLeaf->m_NumPassesToDraw = 10;
    V_PointerList<V_TerrainSubQuadTree> list;
    list.AddTail(m_Terrain.GetSubQuadTree(0, 0));
    m_Terrain.UpdateTextureCoordinateLookups(list);
    for (uint32_t pass = 0; pass < V_TERRAIN_DRAW_PASSES; ++pass)
    {
        EXPECT_EQ(pLeaf->m_BaseLookupU[pass][0], 6) << pass;
        EXPECT_EQ(pLeaf->m_BaseLookupV[pass][0], 2) << pass;
    }
    EXPECT_EQ(m_Terrain.GetSubQuadTree(0, 0)->GetMaxPassesToDraw(), 10u);
}

// A brush's refresh of the lookups recomputes only the leaves whose patch offsets or pass count the terrain's setters
// wrote, yet leaves every byte as a whole update makes it: a patch's offsets reach every leaf that starts in it.
TEST_F(V_TerrainTextureLookups, RefreshAfterPaintingEqualsAWholeUpdate)
{
    SetPasses({{0, 2}, {1, 2}});
    m_Terrain.SetNumActiveTextureCoordinateSets(2);
    m_Terrain.CollectActiveTextureCoordinateSets();
    const auto lookups = [this]
    {
        std::vector<uint8_t> bytes;
        for (uint32_t y = 0; y < 8; y += 2)
            for (uint32_t x = 0; x < 8; x += 2)
            {
                const V_TerrainSubQuadTreeLeafNode* pLeaf = m_Terrain.GetLeafNodeAt(x, y);
                const uint8_t* pU = &pLeaf->m_BaseLookupU[0][0];
                const uint8_t* pV = &pLeaf->m_BaseLookupV[0][0];
                bytes.insert(bytes.end(), pU, pU + sizeof(pLeaf->m_BaseLookupU));
                bytes.insert(bytes.end(), pV, pV + sizeof(pLeaf->m_BaseLookupV));
            }
        return bytes;
    };
    struct Case
    {
        const char* m_Name;
        bool m_Offsets; // the patch offsets at the tile, else the tile's leaf back to one pass
        uint32_t m_Column, m_Row;
    };
    for (const Case& c : {Case{"offsets written at a patch's far tile", true, 7, 3},
                          Case{"offsets of the first patch", true, 1, 1}, Case{"a leaf back to one pass", false, 2, 6}})
    {
        SCOPED_TRACE(c.m_Name);
        for (uint32_t y = 0; y < 8; y += 2)
            for (uint32_t x = 0; x < 8; x += 2)
                m_Terrain.GetLeafNodeAt(x, y)->m_NumPassesToDraw = 2;
        m_Terrain.UpdateTextureCoordinateLookups();
        const std::vector<uint8_t> before = lookups();
        if (c.m_Offsets)
            m_Terrain.SetTextureOffsets(0, c.m_Column, c.m_Row, 0.5f, 0.25f);
        else
            m_Terrain.SetLeafNodeSinglePass(c.m_Column, c.m_Row);
        V_PointerList<V_TerrainSubQuadTree> list;
        list.AddTail(m_Terrain.GetSubQuadTree(0, 0));
        m_Terrain.RefreshTextureCoordinateLookups(list);
        const std::vector<uint8_t> refreshed = lookups();
        EXPECT_NE(refreshed, before);
        m_Terrain.UpdateTextureCoordinateLookups();
        EXPECT_EQ(refreshed, lookups());
        m_Terrain.SetTextureOffsets(0, c.m_Column, c.m_Row, 0.0f, 0.0f);
    }
}

// A terrain large enough for its trees to be updated side by side: the whole terrain's update gives every leaf what
// its tree's own update gives, with offsets and single-pass leaves spread over many trees.
TEST(V_TerrainTextureLookupsOfALargeTerrain, TheWholeTerrainGivesWhatEachTreeGivesAlone)
{
    constexpr uint32_t kTiles = 256;
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, kTiles, kTiles));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{kTiles, kTiles, true}}, {{4, 4, true}, {16, 16, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    ASSERT_TRUE(terrain.InitTextureCoordinateSets(params));
    terrain.GetTextureCoordinateSet(0)->InitCoordinateLookups(LookupsOf(4));
    terrain.GetTextureCoordinateSet(1)->InitCoordinateLookups(LookupsOf(16));
    ASSERT_TRUE(terrain.InitQuadTrees(32, 32, 2, 2));
    terrain.SetNumDrawPasses(2);
    for (uint32_t pass = 0; pass < 2; ++pass)
    {
        terrain.SetNumStages(pass, 2);
        terrain.SetStageTexCoordSet(pass, 0, 0);
        terrain.SetStageTexCoordSet(pass, 1, 1);
    }
    terrain.SetNumActiveTextureCoordinateSets(2);
    terrain.CollectActiveTextureCoordinateSets();
    for (uint32_t tile = 0; tile < kTiles; tile += 4)
        terrain.SetTextureOffsets(0, tile, (tile * 7) % kTiles, 0.25f * static_cast<float>(tile % 3), 0.5f);
    for (uint32_t y = 0; y < kTiles; y += 2)
        for (uint32_t x = 0; x < kTiles; x += 2)
            terrain.GetLeafNodeAt(x, y)->m_NumPassesToDraw = 2;
    for (uint32_t tile = 0; tile < kTiles; tile += 6)
        terrain.SetLeafNodeSinglePass((tile * 5) % kTiles, tile);

    terrain.UpdateTextureCoordinateLookups();
    std::vector<uint8_t> whole;
    const auto collect = [&terrain](std::vector<uint8_t>& lookups)
    {
        lookups.clear();
        for (uint32_t y = 0; y < kTiles; y += 2)
            for (uint32_t x = 0; x < kTiles; x += 2)
            {
                const V_TerrainSubQuadTreeLeafNode* pLeaf = terrain.GetLeafNodeAt(x, y);
                for (uint32_t pass = 0; pass < 2; ++pass)
                    for (uint32_t stage = 0; stage < 2; ++stage)
                    {
                        lookups.push_back(pLeaf->m_BaseLookupU[pass][stage]);
                        lookups.push_back(pLeaf->m_BaseLookupV[pass][stage]);
                    }
            }
    };
    collect(whole);
    terrain.ResetTextureCoordinateLookups();
    for (uint32_t j = 0; j < kTiles / 32; ++j)
        for (uint32_t i = 0; i < kTiles / 32; ++i)
        {
            V_PointerList<V_TerrainSubQuadTree> one;
            one.AddTail(terrain.GetSubQuadTree(i, j));
            terrain.UpdateTextureCoordinateLookups(one);
        }
    std::vector<uint8_t> treeByTree;
    collect(treeByTree);
    EXPECT_EQ(whole, treeByTree);
    // Remade tree by tree in one walk (as an opened level's lookups are), over lookups left by other passes: the
    // same, the second pass of single-pass leaves cleared as a reset clears it.
    for (uint32_t y = 0; y < kTiles; y += 2)
        for (uint32_t x = 0; x < kTiles; x += 2)
        {
            V_TerrainSubQuadTreeLeafNode* pLeaf = terrain.GetLeafNodeAt(x, y);
            std::memset(pLeaf->m_BaseLookupU, 7, sizeof(pLeaf->m_BaseLookupU));
        }
    terrain.GetSuperQuadTree().RemakeTextureCoordinateLookups();
    std::vector<uint8_t> remade;
    collect(remade);
    EXPECT_EQ(remade, whole);
    // Both passes and both sets reach some leaves, and single-pass leaves leave their second pass unwritten.
    EXPECT_NE(std::count(whole.begin(), whole.end(), V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE), 0);
    EXPECT_LT(std::count(whole.begin(), whole.end(), V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE),
              static_cast<std::ptrdiff_t>(whole.size() / 2));
}
