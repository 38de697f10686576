/*
 * Checks the second-generation patches, their layer and the manager through direct calls, without
 * drawing. Patches are made through a layer, which finds them by 8-unit cells and passes edits on
 * to the patches they touch; the tests then read target, animated and current heights from the
 * patches themselves. Vertices lie 0.125 apart, and most expected values follow from that spacing.
 * Heights are compared with the terrain's own height at the same point, and edits within a test
 * add up, so their order matters.
 */
#include "HyperTerrainFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using HyperTerrainTest::HyperTerrainFixture;

namespace
{
using Patch = V_HyperTerrain2;

// CreatePatch returns a list node, or null when it refuses; passing null through lets a test
// assert on the patch alone.
Patch* PatchOf(HVHYPERTERRAIN hPatch)
{
    return hPatch ? hPatch->element : nullptr;
}
} // namespace

using V_HyperTerrain2Patch = HyperTerrainFixture;

TEST_F(V_HyperTerrain2Patch, ShapeLookupAndDepthsFollowTheSize)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    ASSERT_TRUE(pLayer);
    Patch* pSmall = PatchOf(pLayer->CreatePatch(8.0f, 16.0f, 2, 0.0f, 3, 100, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pSmall);
    // A size of 2 at a spacing of 0.125 gives 16 steps, so 17 vertices an edge and 17 × 17 = 289
    // in all.
    EXPECT_EQ(pSmall->GetNumVertsAcross(), 17u);
    EXPECT_EQ(pSmall->GetNumVerts(), 289u);
    uint32_t column = 0;
    uint32_t row = 0;
    // The offset rounds down to a vertex: 2.1 / 0.125 = 16.8 gives column 16, the last one. In row
    // 0 the index equals the column.
    EXPECT_EQ(pSmall->GetVertexIndex(8.0f + 2.1f, 16.0f, column, row), 16);
    EXPECT_EQ(column, 16u);
    // 2.125 / 0.125 is exactly 17, one past the last column.
    EXPECT_EQ(pSmall->GetVertexIndex(8.0f + 2.125f, 16.0f), -1);
    // Just left of the patch the offset is -0.08 of a step, which plain truncation would turn into
    // column 0.
    EXPECT_EQ(pSmall->GetVertexIndex(7.99f, 16.0f), -1);
    // A square terrain gives the normals a z of 0.75; the depths of size 2 are 2 to 6.
    EXPECT_FLOAT_EQ(pSmall->GetNormalZ(), 0.75f);
    EXPECT_EQ(pSmall->GetMinDepth(), 2u);
    EXPECT_EQ(pSmall->GetMaxDepth(), 6u);

    Patch* pEight = PatchOf(pLayer->CreatePatch(16.0f, 16.0f, 8, 0.0f, 3, 100, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pEight);
    // The distances fall by equal steps of 16.67 from depth 4 to 9. Depth 10 is the maximum, where
    // nodes no longer split, so it has no entry here.
    const float expected[] = {118.333336f, 101.666664f, 85.0f, 68.333336f, 51.666668f, 35.0f};
    for (uint32_t depth = 4; depth < 10; ++depth)
        EXPECT_NEAR(pEight->GetSplitDistances()[depth], expected[depth - 4], 2e-5f) << depth;
}

TEST_F(V_HyperTerrain2Patch, EditsKeepVerticesNearTheGroundAndAnimateInSteps)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    Patch* pPatch = PatchOf(pLayer->CreatePatch(8.0f, 8.0f, 2, 0.0f, 3, 100, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pPatch);
    const float ground = pPatch->GetTerrainHeight(8.5f, 8.5f);

    // The two edits clamp differently: AdjustHeight stops 0.001 under the ground,
    // AdjustTargetHeight 0.1 under it.
    pPatch->AdjustHeight(8.5f, 8.5f, -1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(8.5f, 8.5f), ground - 0.001f);
    EXPECT_FALSE(pPatch->IsVisible());
    pPatch->AdjustTargetHeight(8.5f, 8.5f, -1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(8.5f, 8.5f), ground - 0.1f);
    // GetHeight answers with the ground although the target now lies below it.
    EXPECT_FLOAT_EQ(pPatch->GetHeight(8.5f, 8.5f), ground);
    // An animated height 0.1 under the ground, synchronised into the current height, reads 0.01 under it.
    pPatch->AdjustAnimatedHeight(8.5f, 8.5f, -1.0f);
    EXPECT_FLOAT_EQ(pPatch->SyncCurrentHeight(8.5f, 8.5f), ground - 0.01f);
    EXPECT_FLOAT_EQ(pPatch->GetCurrentHeight(8.5f, 8.5f), ground - 0.01f);

    pPatch->AdjustTargetHeight(9.0f, 9.0f, 1.0f);
    EXPECT_TRUE(pPatch->IsVisible());
    EXPECT_TRUE(pPatch->HasRaisedVertex());
    // The patch was created with a step time of 100, so 99 is too early: neither the height nor
    // the stored time may change. At 100 one step moves the animated height by 0.004 towards the
    // target.
    pPatch->Update(99);
    EXPECT_FLOAT_EQ(pPatch->GetAnimatedHeight(9.0f, 9.0f), ground);
    EXPECT_EQ(pPatch->GetLastUpdateTime(), 0u);
    pPatch->Update(100);
    EXPECT_FLOAT_EQ(pPatch->GetAnimatedHeight(9.0f, 9.0f), ground + 0.004f);
    EXPECT_EQ(pPatch->GetLastUpdateTime(), 100u);

    // An edge vertex of a flat patch takes itself for the missing neighbour.
    V_Vector normal;
    // The corner lacks neighbours on two sides. The vertices edited above start four columns away,
    // so the ground around it is still flat.
    pPatch->GetCurrentNormal(8.0f, 8.0f, normal);
    EXPECT_TRUE(TerrainTest::Near(normal, V_Vector(0.0f, 0.0f, 1.0f), 2e-3f)); // the fast normalisation
}

using V_HyperTerrain2LayerTest = HyperTerrainFixture;

TEST_F(V_HyperTerrain2LayerTest, PatchGridSortIDsAndLimits)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain(256.0f, 128.0f));
    ASSERT_TRUE(pLayer);
    // Cells are 8 units wide: 256 / 8 = 32 and 128 / 8 = 16.
    EXPECT_EQ(pLayer->GetNumCellsAcross(), 32u);
    EXPECT_EQ(pLayer->GetNumCellsDeep(), 16u);
    Patch* pCorner = PatchOf(pLayer->CreatePatch(248.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pCorner);
    // 255.9 falls in column 31, the last; 256.0 would be column 32 and has no cell.
    EXPECT_EQ(pLayer->GetPatchAt(255.9f, 10.0f), pCorner);
    EXPECT_EQ(pLayer->GetPatchAt(256.0f, 10.0f), nullptr);
    EXPECT_EQ(pLayer->GetPatchAt(-1.0f, 10.0f), nullptr);
    // Origins off the grid are refused rather than written past it.
    EXPECT_EQ(pLayer->CreatePatch(256.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE), nullptr);
    EXPECT_EQ(pLayer->CreatePatch(-8.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE), nullptr);

    // Two origins in one cell: the later patch wins the cell.
    pLayer->CreatePatch(16.0f, 16.0f, 2, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE);
    Patch* pLater = PatchOf(pLayer->CreatePatch(20.0f, 20.0f, 2, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    // (17, 17) lies inside the earlier patch and outside the later one, yet both origins fall in
    // cell (2, 2), and a lookup goes by cell alone.
    EXPECT_EQ(pLayer->GetPatchAt(17.0f, 17.0f), pLater);

    while (pLayer->GetNumPatches() < V_HYPER_TERRAIN_MAX_PATCHES)
        ASSERT_TRUE(pLayer->CreatePatch(0.0f, 0.0f, 2, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    EXPECT_EQ(pLayer->CreatePatch(0.0f, 0.0f, 2, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE), nullptr);
    EXPECT_EQ(pLayer->GetNumPatches(), V_HYPER_TERRAIN_MAX_PATCHES);

    // The freed sort ID (the lowest free slot) goes to the next patch.
    pLayer->RemovePatch(pLater);
    Patch* pNext = PatchOf(pLayer->CreatePatch(40.0f, 40.0f, 2, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pNext);
    // The corner patch took sort ID 0 and the two in the shared cell 1 and 2; the refused origins
    // took none. Removing the later one therefore frees 2.
    EXPECT_EQ(pLayer->GetSortHandle(2), pLayer->FindPatchHandle(pNext));
    EXPECT_EQ(pLayer->GetPatchTypeAt(41.0f, 41.0f), 1);
    EXPECT_EQ(pLayer->GetPatchTypeAt(60.0f, 60.0f), -1);
}

TEST_F(V_HyperTerrain2LayerTest, ManagerHandsOutFourLayersAndItsSizes)
{
    V_Terrain* pTerrain = FlatTerrain();
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(V_HyperTerrain2Manager::CreateLayer(pTerrain), nullptr);
    EXPECT_EQ(V_HyperTerrain2Manager::CreateLayer(pTerrain), nullptr);
    EXPECT_EQ(V_HyperTerrain2Manager::GetPatchSize(9), 46);
    EXPECT_EQ(V_HyperTerrain2Manager::GetPatchSize(10), -1);
    V_HyperTerrain2Manager::ResetAll();
    EXPECT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 0u);
}

TEST_F(V_HyperTerrain2LayerTest, AGridPointOnASharedEdgeRaisesBothPatches)
{
    for (float x : {16.0f, 16.05f})
    {
        // Each pass starts with an empty pool, so the patches of the first pass cannot answer for
        // the second.
        V_HyperTerrain2Manager::ResetAll();
        V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
        // The left patch's last column and the right patch's first column both lie at x = 16, each
        // with its own copy of the vertex. Raising just one would open a crack between them.
        Patch* pLeft = PatchOf(pLayer->CreatePatch(8.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
        Patch* pRight = PatchOf(pLayer->CreatePatch(16.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
        ASSERT_TRUE(pLeft && pRight);
        const float ground = pLeft->GetTerrainHeight(16.0f, 8.25f);
        // Positions snap to the vertex grid: 16.05 goes to 16.0 and 8.3 to 8.25.
        pLayer->AdjustHeightAt(x, 8.3f, 0.5f);
        EXPECT_FLOAT_EQ(pLeft->GetTargetHeight(16.0f, 8.25f), ground + 0.5f) << x;
        EXPECT_FLOAT_EQ(pRight->GetTargetHeight(16.0f, 8.25f), ground + 0.5f) << x;
        EXPECT_FLOAT_EQ(pRight->GetTargetHeight(16.125f, 8.25f), ground) << x;
        EXPECT_TRUE(pLeft->IsVisible() && pRight->IsVisible());
        EXPECT_FLOAT_EQ(pLayer->GetHeight(16.0f, 8.25f), ground + 0.5f);
        // Where no patch lies the terrain answers.
        EXPECT_FLOAT_EQ(pLayer->GetHeight(40.0f, 40.0f), pLayer->GetTerrain()->GetHeightAt(40.0f, 40.0f));
    }
}

TEST_F(V_HyperTerrain2LayerTest, CircleEditsStayInsideThePatch)
{
    V_HyperTerrain2Layer* pLayer = NewLayer(FlatTerrain());
    Patch* pPatch = PatchOf(pLayer->CreatePatch(8.0f, 8.0f, 8, 0.0f, 1, 0, V_HYPER_TERRAIN_NO_TEXTURE));
    ASSERT_TRUE(pPatch);
    // A circle that only touches the right edge from outside: x_lo = x_hi = right + 0.125.
    pPatch->RaiseTargetHeightInCircle(16.125f + 1.0f, 12.0f, 1.0f, 1.0f);
    // Column 65 is one past the last. In a row-by-row array it would be the first vertex of the
    // next row, so an unclamped edit would raise the opposite edge.
    EXPECT_FALSE(pPatch->HasRaisedVertex());

    // The three edits add up. This one fades to nothing at its radius, so (13, 12), one unit out,
    // stays on the ground.
    pLayer->RaiseTargetHeights(12.0f, 12.0f, 1.0f, 1.0f);
    const float ground = pPatch->GetTerrainHeight(12.0f, 12.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(12.0f, 12.0f), ground + 1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(13.0f, 12.0f), ground);
    pLayer->RaiseTargetHeightsInRegion(12.0f, 12.0f, 4.0f, 1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(12.0f, 12.0f), ground + 2.0f);
    // The region edit does not fade: three units out the full 1.0 is added.
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(15.0f, 12.0f), ground + 1.0f);
    pLayer->AdjustTargetHeightsInCircle(12.0f, 12.0f, 2.0f, 1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(12.0f, 12.0f), ground + 3.0f);
    // Holds 1.0 from the region edit plus 0.75 from this one, which fits a falloff of 1 - (1/2)²
    // at half the radius of 2.
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(13.0f, 12.0f), ground + 1.75f);
}
