/*
 * Exercises how a terrain's draw passes, their texture stages, its texture coordinate sets and its
 * leaf nodes depend on each other. The fixture builds one small terrain, and the tests then edit
 * it and read the result back through its getters. Stages name a coordinate set by index, and an
 * offset edit follows those links to decide how many passes a leaf draws. Invalid indices are
 * tested by scripting the expected assertion just before the call that raises it.
 */
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureChannel.h"

#include <gtest/gtest.h>

namespace
{
// 8 × 8 tiles, leaf nodes of 2, three coordinate sets with offsets and three passes.
class V_TerrainDrawPasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TerrainTest::MakeGrid(m_Terrain, 8, 8));
        V_TerrainInitParams params;
        // The first list gives two texture channels, the second three coordinate sets, so set
        // index 3 is the first one out of range.
        TerrainTest::FillParams(params, {{2, 2, true}, {4, 4, true}}, {{2, 2, true}, {4, 4, true}, {8, 8, true}});
        ASSERT_TRUE(m_Terrain.InitTextureChannels(params));
        ASSERT_TRUE(m_Terrain.InitTextureCoordinateSets(params));
        // Valid pass indices are now 0 to 2; the tests below use 3 and 5 as bad ones.
        m_Terrain.SetNumDrawPasses(3);
        ASSERT_TRUE(m_Terrain.InitQuadTrees(8, 8, 2, 2));
    }
    V_Terrain m_Terrain;
};
} // namespace

TEST_F(V_TerrainDrawPasses, StageSetters)
{
    m_Terrain.SetNumStages(1, 2);
    m_Terrain.SetStageTextureChannel(1, 1, 1);
    m_Terrain.SetStageTexCoordSet(1, 1, 2);
    EXPECT_EQ(m_Terrain.GetNumStages(1), 2u);
    EXPECT_EQ(m_Terrain.GetStageTextureChannel(1, 1), 1u);
    EXPECT_EQ(m_Terrain.GetStageTexCoordSet(1, 1), 2u);
    // Stage 0 of this pass was never given a set, so it reports the "none" value.
    EXPECT_EQ(m_Terrain.GetStageTexCoordSet(1, 0), V_MAX_ULONG);

    // "None" passes the check but leaves the stage as it was.
    m_Terrain.SetStageTexCoordSet(1, 1, V_MAX_ULONG);
    m_Terrain.SetStageTextureChannel(1, 1, V_MAX_ULONG);
    EXPECT_EQ(m_Terrain.GetStageTexCoordSet(1, 1), 2u);
    EXPECT_EQ(m_Terrain.GetStageTextureChannel(1, 1), 1u);

    // The limit itself is refused because the comparison is strict, and a refused setter leaves
    // the earlier value in place.
    VorneTest::ExpectAssertion(u"numStages < V_TERRAIN_MAX_TEXTURES_PER_PASS");
    m_Terrain.SetNumStages(1, 16);
    EXPECT_EQ(m_Terrain.GetNumStages(1), 2u);
    VorneTest::ExpectAssertion(u"(texCoordSetIndex < m_NumTextureCoordinateSets) || (texCoordSetIndex == V_MAX_ULONG)");
    m_Terrain.SetStageTexCoordSet(1, 1, 3);
    EXPECT_EQ(m_Terrain.GetStageTexCoordSet(1, 1), 2u);
    VorneTest::ExpectAssertion(u"passIndex < m_NumDrawPasses");
    m_Terrain.SetStageTextureChannel(3, 0, 0);
    // Each failing call needs its own scripted assertion. A getter with a bad index still returns
    // a fallback: 0 stages, V_MAX_ULONG or an invalid handle.
    VorneTest::ExpectAssertion(u"passIndex < m_NumDrawPasses");
    EXPECT_EQ(m_Terrain.GetNumStages(3), 0u);
    VorneTest::ExpectAssertion(u"textureStage < V_TERRAIN_MAX_TEXTURES_PER_PASS");
    EXPECT_EQ(m_Terrain.GetStageTextureChannel(0, 16), V_MAX_ULONG);
    VorneTest::ExpectAssertion(u"passIndex < m_NumDrawPasses");
    EXPECT_EQ(m_Terrain.GetDrawPass(5), V_INVALID_HANDLE);
}

// An offset edit makes the leaf at the tile draw at least up to the last pass that uses the edited set.
TEST_F(V_TerrainDrawPasses, OffsetEditsRaiseThePassesALeafDraws)
{
    for (uint32_t pass = 0; pass < 3; ++pass)
        m_Terrain.SetNumStages(pass, 1);
    // Set 0 is used by pass 0 only, set 1 by passes 1 and 2, and set 2 by none.
    m_Terrain.SetStageTexCoordSet(0, 0, 0);
    m_Terrain.SetStageTexCoordSet(1, 0, 1);
    m_Terrain.SetStageTexCoordSet(2, 0, 1);
    V_TerrainSubQuadTreeLeafNode* pLeaf = m_Terrain.GetLeafNodeAt(5, 3);
    ASSERT_NE(pLeaf, nullptr);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 1u);

    m_Terrain.SetTextureOffsets(0, 5, 3, 0.5f, 0.25f);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 1u);
    float u = 0, v = 0;
    // Offsets belong to the leaf, not the tile: with leaves of 2 tiles, (5, 3) and (4, 2) share
    // the leaf that starts at (4, 2).
    m_Terrain.GetTextureOffsets(0, 4, 2, u, v);
    EXPECT_EQ(u, 0.5f);
    EXPECT_EQ(v, 0.25f);

    // The last pass using set 1 has index 2, so the leaf must draw 2 + 1 = 3 passes.
    m_Terrain.SetTextureOffsets(1, 5, 3, 0.1f, 0.2f);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 3u);
    // A set no pass uses still counts as the first pass; the count never drops.
    m_Terrain.SetTextureOffsets(2, 5, 3, 0.1f, 0.2f);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 3u);
    m_Terrain.GetTextureOffsetsAt(1, 7.5f, 2.0f, u, v);
    EXPECT_EQ(u, 0.1f);

    // Only this explicit reset lowers the count here; the next offset edit raises it to 3 again
    // from the same stage links.
    m_Terrain.SetLeafNodeSinglePassAt(5.5f, 3.5f);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 1u);
    m_Terrain.SetTextureOffsetsAtPosition(1, 4.0f, 2.0f, 0.3f, 0.3f);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 3u);
    m_Terrain.SetLeafNodeSinglePass(4, 2);
    EXPECT_EQ(pLeaf->m_NumPassesToDraw, 1u);
}

TEST_F(V_TerrainDrawPasses, CoordinateSetEditsThroughTheTerrain)
{
    EXPECT_EQ(m_Terrain.GetTexCoordSetTilesAcross(1), 4u);
    EXPECT_EQ(m_Terrain.GetNumTextureCoordinates(1), 2u);
    // Set 1 has 4 tiles each way, so column 2 gives u = 2 / 4. V runs the other way: row 1 gives 1
    // − 1 / 4 = 0.75.
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordU(2, 0, 1), 0.5f);
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordV(0, 1, 1), 0.75f);
    // The setters take the set first, the getters take it last.
    m_Terrain.SetTextureCoordinateU(1, 2, 0, 9.0f);
    m_Terrain.SetTextureCoordinateV(1, 0, 1, -9.0f);
    EXPECT_EQ(m_Terrain.GetTexCoordU(2, 0, 1), 9.0f);
    EXPECT_EQ(m_Terrain.GetTexCoordV(0, 1, 1), -9.0f);
    m_Terrain.ResetTextureCoordinateSet(1);
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordU(2, 0, 1), 0.5f);
    m_Terrain.SetTextureCoordinateRange(1, 0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordU(4, 4, 1), 1.0f);
    // Because v falls as rows rise, the last row gets the lower end of the range, 0.5, while the
    // last column gets the upper u, 1.0.
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordV(4, 4, 1), 0.5f);
    m_Terrain.ResetTextureCoordinateSets();
    EXPECT_FLOAT_EQ(m_Terrain.GetTexCoordV(4, 4, 1), 0.0f);
    m_Terrain.SetTextureCoordinateSetTiles(1, 2, 6);
    EXPECT_EQ(m_Terrain.GetTexCoordSetTilesDeep(1), 6u);

    m_Terrain.SetChannelTilesPerTexture(1, 8, 2);
    EXPECT_EQ(m_Terrain.GetNumTilesAcrossPerTexture(1), 8u);
    EXPECT_EQ(m_Terrain.GetNumTilesDeepPerTexture(1), 2u);
    m_Terrain.SetChannelEnabled(1, false);
    EXPECT_FALSE(m_Terrain.GetTextureChannel(1)->IsEnabled());
}
