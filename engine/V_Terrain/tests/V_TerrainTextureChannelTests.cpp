/*
 * Tests how a terrain's texture channels split its tiles into cells and how the handles in those
 * cells reach the quad tree's leaf nodes. The first test drives a channel alone; the next three
 * build a whole terrain in the order grid, channels, passes and stages, quad trees. A handle set
 * through the terrain lands in a cell and is read back from the leaf, at the stage mapped to that
 * channel. The last test covers bad indices, which assert and answer a neutral value.
 */
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureChannel.h"

#include <gtest/gtest.h>

#include <vector>

using TerrainTest::MakeGrid;
using VorneTest::Record;

TEST(V_TerrainTextureChannel, CellGridAndTileLookups)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 130, 20));
    V_TerrainTextureChannel channel;
    ASSERT_TRUE(channel.Init(&terrain, 4, 4, false));
    // Counts round up: 130 / 4 gives 33 columns, the last covering only tiles 128 and 129.
    EXPECT_EQ(channel.GetNumTexturesAcross(), 33u);
    EXPECT_EQ(channel.GetNumTexturesDeep(), 5u);
    EXPECT_EQ(channel.GetTextureIndex(129, 0), 32u);
    // A tile past the edge is clamped to the last column. Indices run row by row, so tile (4, 19)
    // is column 1 of row 4, index 133.
    EXPECT_EQ(channel.GetTextureIndex(5000, 0), 32u);
    EXPECT_EQ(channel.GetTextureIndex(4, 19), 1u + 33u * 4u);
    EXPECT_EQ(channel.GetTextureIDAt(0, 0), V_INVALID_RESOURCE_ID);
    EXPECT_EQ(channel.GetTextureAt(0, 0), V_INVALID_HANDLE);
    EXPECT_TRUE(channel.IsEnabled());

    // A channel common to the entire terrain may have cells that are not square, and change them later.
    V_TerrainTextureChannel common;
    ASSERT_TRUE(common.Init(&terrain, 64, 8, true));
    EXPECT_EQ(common.GetNumTexturesAcross(), 3u);
    EXPECT_EQ(common.GetNumTexturesDeep(), 3u);
    common.SetNumTilesPerTexture(200, 200);
    EXPECT_EQ(common.GetNumTexturesAcross(), 1u);
    EXPECT_EQ(common.GetNumTexturesDeep(), 1u);

    // Each expected message is announced before the call that raises it. Unequal sides on a
    // non-common channel assert, yet Init still succeeds; the zero size further down makes it
    // fail.
    VorneTest::ExpectAssertion(u"m_NumTilesAcrossPerTexture == m_NumTilesDeepPerTexture");
    EXPECT_TRUE(channel.Init(&terrain, 4, 8, false));
    VorneTest::ExpectAssertion(u"m_IsCommonToEntireTerrain");
    // Only a common channel may be resized, so this asserts and the count across stays 4.
    channel.SetNumTilesPerTexture(2, 2);
    EXPECT_EQ(channel.GetNumTilesAcrossPerTexture(), 4u);
    VorneTest::ExpectAssertion(u"m_NumTilesAcrossPerTexture > 0");
    VorneTest::ExpectAssertion(u"m_NumTilesDeepPerTexture > 0");
    EXPECT_FALSE(channel.Init(&terrain, 0, 0, true));
}

// A caller's handle goes into the cell, and the leaf node there fetches it at once.
TEST(V_TerrainTextureChannel, CallerHandlesReachTheLeafNodes)
{
    V_Terrain terrain;
    // Tiles are 2 units wide from (-8, -8), so x = 2.5 lies (2.5 + 8) / 2 = 5.25 tiles in and y =
    // 0.5 lies 4.25 in.
    ASSERT_TRUE(MakeGrid(terrain, 16, 16, 2.0f, V_Vector(-8, -8, 0)));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{4, 4, false}, {16, 16, true}}, {{4, 4, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    EXPECT_EQ(terrain.GetNumNonCommonTextureChannels(), 1u);
    EXPECT_FALSE(terrain.IsChannelCommonToEntireTerrain(0));
    EXPECT_TRUE(terrain.IsChannelCommonToEntireTerrain(1));
    // Stage 0 uses the per-cell channel 0 and stage 1 the common channel 1; GetTexture(pass,
    // stage) on the leaves below follows this mapping.
    terrain.SetNumDrawPasses(1);
    terrain.SetNumStages(0, 2);
    terrain.SetStageTextureChannel(0, 0, 0);
    terrain.SetStageTextureChannel(0, 1, 1);
    ASSERT_TRUE(terrain.InitQuadTrees(8, 8, V_MAX_ULONG, V_MAX_ULONG));
    // Leaves come out as large as a cell, so each leaf lies in exactly one cell of channel 0.
    EXPECT_EQ(terrain.GetNumTilesAcrossPerLeafNode(), 4u);

    V_ListNode<V_Texture*> textures[3];
    terrain.SetChannelTexture(1, &textures[0]);
    terrain.SetChannelTextureAt(0, 5, 9, &textures[1]);
    // World (2.5, 0.5) is tile (5, 4).
    terrain.SetChannelTextureAtPosition(0, 2.5f, 0.5f, &textures[2]);
    // Tiles (5, 9) and (6, 10) share cell (1, 2), which spans columns 4 to 7 and rows 8 to 11;
    // tile (7, 7) shares cell (1, 1) with (5, 4).
    EXPECT_EQ(terrain.GetChannelTextureAt(0, 6, 10), &textures[1]);
    EXPECT_EQ(terrain.GetChannelTextureAt(0, 7, 7), &textures[2]);
    EXPECT_EQ(terrain.GetChannelTextureAt(1, 15, 15), &textures[0]);
    EXPECT_EQ(terrain.GetChannelTextureIDAt(0, 6, 10), V_INVALID_RESOURCE_ID);

    V_TerrainSubQuadTreeLeafNode* pLeaf = terrain.GetLeafNodeAt(4, 8);
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_EQ(pLeaf->GetTexture(0, 0), &textures[1]);
    EXPECT_EQ(pLeaf->GetTexture(0, 1), &textures[0]);
    EXPECT_EQ(terrain.GetLeafNodeAt(4, 4)->GetTexture(0, 0), &textures[2]);
    // Cell (0, 0) was given no handle, so its leaf has none for stage 0 but still shows the common
    // one for stage 1.
    EXPECT_EQ(terrain.GetLeafNodeAt(0, 0)->GetTexture(0, 0), V_INVALID_HANDLE);
    EXPECT_EQ(terrain.GetLeafNodeAt(0, 0)->GetTexture(0, 1), &textures[0]);
    // Passes and stages without a channel leave the leaf's entries empty.
    EXPECT_EQ(pLeaf->GetTexture(1, 0), V_INVALID_HANDLE);

    // Handles are not stored: a channel of caller handles writes no texture.
    const std::vector<uint8_t> record =
        Record([&](V_File& file) { return terrain.GetTextureChannel(0)->WriteToFile(file); });
    // 14 bytes of header, then one 32-bit ID for each of the 4 × 4 cells: 78 bytes.
    ASSERT_EQ(record.size(), 14u + 16u * 4u);
    EXPECT_EQ(V_ReadU32(record.data()), 102u);
    EXPECT_EQ(V_ReadU32(record.data() + 4), 4u);
    EXPECT_EQ(record[12], 0);
    EXPECT_EQ(record[13], 1);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(V_ReadU32(record.data() + 14 + i * 4), 0xFFFFFFFFu) << i;
}

// A refresh gives every leaf, in whole and in cut sub-quad-trees alike, the textures of its cell again.
TEST(V_TerrainTextureChannel, RefreshGivesEveryLeafItsCellsTextures)
{
    V_Terrain terrain;
    // 36 × 20 tiles do not divide evenly into sub-quad-trees of 8, so the last column and row of
    // trees are cut to 4 tiles. With leaves of 4 that makes 9 × 5 leaves.
    ASSERT_TRUE(MakeGrid(terrain, 36, 20));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{4, 4, false}, {36, 20, true}}, {{4, 4, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    terrain.SetNumDrawPasses(1);
    terrain.SetNumStages(0, 2);
    terrain.SetStageTextureChannel(0, 0, 0);
    terrain.SetStageTextureChannel(0, 1, 1);
    ASSERT_TRUE(terrain.InitQuadTrees(8, 8, V_MAX_ULONG, V_MAX_ULONG));
    ASSERT_EQ(terrain.GetNumTilesAcrossPerLeafNode(), 4u);

    V_ListNode<V_Texture*> common, cells[9 * 5], stale;
    terrain.SetChannelTexture(1, &common);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            terrain.SetChannelTextureAt(0, 4 * x, 4 * y, &cells[y * 9 + x]);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 9; ++x)
        {
            // Each entry first gets a wrong handle, pass 1 included though only one pass is set
            // up, so the refresh must clear unused entries as well as refill used ones.
            V_TerrainSubQuadTreeLeafNode* pLeaf = terrain.GetLeafNodeAt(4 * x, 4 * y);
            ASSERT_NE(pLeaf, nullptr);
            for (uint32_t pass = 0; pass < 2; ++pass)
                for (uint32_t stage = 0; stage < 2; ++stage)
                    pLeaf->SetTexture(pass, stage, &stale);
        }
    terrain.RefreshLeafNodeTextures();
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 9; ++x)
        {
            const V_TerrainSubQuadTreeLeafNode* pLeaf = terrain.GetLeafNodeAt(4 * x + 3, 4 * y + 3);
            EXPECT_EQ(pLeaf->GetTexture(0, 0), &cells[y * 9 + x]) << x << ", " << y;
            EXPECT_EQ(pLeaf->GetTexture(0, 1), &common);
            EXPECT_EQ(pLeaf->GetTexture(1, 0), V_INVALID_HANDLE);
            EXPECT_EQ(pLeaf->GetTexture(1, 1), V_INVALID_HANDLE);
        }
}

// Laid-out leaves fetch their textures when one is first asked for: what the channels hold by then, and a handle set
// on a leaf before that fetch stays.
TEST(V_TerrainTextureChannel, LaidOutLeavesFetchWhenFirstAsked)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 16, 16));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{4, 4, false}}, {{4, 4, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    terrain.SetNumDrawPasses(1);
    terrain.SetNumStages(0, 1);
    terrain.SetStageTextureChannel(0, 0, 0);
    ASSERT_TRUE(terrain.InitQuadTrees(8, 8, V_MAX_ULONG, V_MAX_ULONG));

    V_ListNode<V_Texture*> cell, own;
    terrain.SetChannelTextureAt(0, 12, 12, &cell);
    // Cell (0, 0) is empty, so a later fetch that overwrote this handle would show up as
    // V_INVALID_HANDLE.
    terrain.GetLeafNodeAt(0, 0)->SetTexture(0, 0, &own);
    EXPECT_EQ(terrain.GetLeafNodeAt(12, 12)->GetTexture(0, 0), &cell);
    EXPECT_EQ(terrain.GetLeafNodeAt(0, 0)->GetTexture(0, 0), &own);
    EXPECT_EQ(terrain.GetLeafNodeAt(4, 0)->GetTexture(0, 0), V_INVALID_HANDLE);
    // Fetched, the leaves follow each change of a cell at once.
    terrain.SetChannelTextureAt(0, 4, 0, &cell);
    EXPECT_EQ(terrain.GetLeafNodeAt(4, 0)->GetTexture(0, 0), &cell);
}

TEST(V_Terrain, ChannelAndSetIndicesAreChecked)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 4, 4));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{2, 2, false}}, {{2, 2, true}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    ASSERT_TRUE(terrain.InitTextureCoordinateSets(params));
    VorneTest::ExpectAssertion(u"textureChannelIndex < m_NumTextureChannels");
    EXPECT_EQ(terrain.GetChannelTextureAt(1, 0, 0), V_INVALID_HANDLE);
    VorneTest::ExpectAssertion(u"textureChannelIndex < m_NumTextureChannels");
    EXPECT_EQ(terrain.GetNumTilesAcrossPerTexture(3), 0u);
    VorneTest::ExpectAssertion(u"texCoordSetIndex < m_NumTextureCoordinateSets");
    EXPECT_EQ(terrain.GetTexCoordSetTilesAcross(1), 0u);
    VorneTest::ExpectAssertion(u"texCoordSetIndex < m_NumTextureCoordinateSets");
    EXPECT_EQ(terrain.GetTexCoordU(0, 0, 1), 0.0f);
    // One call trips both checks: a patch of 2 × 2 tiles has 3 × 3 vertices, so column 3 is one
    // too far, and index 2 * 3 + 3 = 9 equals the vertex total. The answer is still 0.
    VorneTest::ExpectAssertion(u"vertX < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsAcross()");
    VorneTest::ExpectAssertion(u"vertexIndex < m_NumVertsTotal");
    EXPECT_EQ(terrain.GetTexCoordV(3, 2, 0), 0.0f);
}
