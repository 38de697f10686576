#include "LitDrawScript.h"
#include "ScriptedMessageBoxes.h"
#include "TerrainDeviceFixture.h"

#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
using LitDrawTest::TheScript;

// A 32 × 32 terrain of one sub-quad-tree with leaf nodes of 4 tiles: 32 triangles and 96 indices each, leaf n
// from index 96 n.
class V_TerrainDraw : public TerrainTest::TerrainDeviceFixture
{
protected:
    void SetUp() override
    {
        TerrainDeviceFixture::SetUp();
        V_TerrainInitParams params;
        DefaultParams(params, 32.0f, 32.0f);
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 4;
        m_pTerrain = V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(params));
        ASSERT_NE(m_pTerrain, nullptr);
        m_pSub = m_pTerrain->GetSubQuadTree(0, 0);
        ASSERT_EQ(m_pSub->GetLeafNode(1)->m_FirstIndex, 96u);
        ASSERT_EQ(m_pSub->GetLeafNode(1)->m_NumTriangles, 32u);
        LitDrawTest::Reset(m_pTerrain->GetOrigin().x, m_pTerrain->GetOrigin().y);
        m_pCalls = D3D9GetCallCounter(V_Rasterizer::GetDirect3DDevice());
        ASSERT_NE(m_pCalls, nullptr);
    }

    // Only these leaf nodes of the sub-quad-tree are visible.
    void ShowLeaves(std::initializer_list<uint32_t> leaves)
    {
        m_pTerrain->GetVisibleSubQuadTrees().RemoveAll();
        m_pTerrain->GetVisibleLeafNodes().RemoveAll();
        m_pSub->GetVisibleLeafNodes().RemoveAll();
        if (leaves.size() > 0)
            m_pTerrain->GetVisibleSubQuadTrees().AddTail(m_pSub);
        for (uint32_t leaf : leaves)
        {
            m_pSub->GetVisibleLeafNodes().AddTail(m_pSub->GetLeafNode(leaf));
            m_pTerrain->GetVisibleLeafNodes().AddTail(m_pSub->GetLeafNode(leaf));
        }
    }

    void LightLeaf(uint32_t leaf, std::vector<uint16_t> lights)
    {
        const V_TerrainSubQuadTreeLeafNode* pLeaf = m_pSub->GetLeafNode(leaf);
        TheScript().lightsAtTile[{pLeaf->GetTileX(), pLeaf->GetTileY()}] = std::move(lights);
    }

    bool InitLit()
    {
        return m_pTerrain->InitLitLeafNodeDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll,
                                                 LitDrawTest::Activate);
    }

    // Device draws of one Draw of the terrain.
    UINT DrawAndCount()
    {
        m_pCalls->Reset();
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        m_pTerrain->Draw();
        V_Rasterizer::EndScene();
        return m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive);
    }

    V_Terrain* m_pTerrain = nullptr;
    V_TerrainSubQuadTree* m_pSub = nullptr;
    D3D9CallCounter* m_pCalls = nullptr;
};
} // namespace

// Unlit, leaves whose index ranges follow each other in the visible list are one draw; the list's order is kept.
TEST_F(V_TerrainDraw, UnlitDrawMergesLeavesThatFollowEachOtherInTheList)
{
    const struct
    {
        std::initializer_list<uint32_t> leaves;
        UINT draws;
    } cases[] = {{{0, 1, 2}, 1}, {{0, 2}, 2}, {{2, 0, 1}, 2}, {{1, 0}, 2}, {{}, 0}};
    for (const auto& c : cases)
    {
        ShowLeaves(c.leaves);
        EXPECT_EQ(DrawAndCount(), c.draws) << c.leaves.size() << " leaves from " << *c.leaves.begin();
        EXPECT_EQ(m_pTerrain->GetDrawCallCounter(), c.draws);
    }
}

// A merged draw reads only the vertices of its leaves: the frame of three leaves in one draw is the frame of the
// three drawn one by one.
TEST_F(V_TerrainDraw, AMergedRunDrawsTheFrameOfItsLeavesDrawnOneByOne)
{
    const uint32_t across = m_pTerrain->GetNumVertsAcross();
    for (uint32_t row = 0; row < m_pTerrain->GetNumVertsDeep(); ++row)
        for (uint32_t column = 0; column < across; ++column)
        {
            m_pTerrain->SetVertexHeight(column, row, static_cast<float>((column * 7 + row * 3) % 5));
            m_pTerrain->SetDiffuseColor(column, row, V_Color(0xFF000000u | (column * 8u) << 16 | row * 8u));
        }
    m_pTerrain->RebuildSurface();
    m_pTerrain->FillStaticBuffers();
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(0, -10, 30), V_Vector(0, 24, 0), V_Vector(0, 0, 1));
    ShowLeaves({4, 5, 6, 7});
    const std::vector<DWORD> merged = DrawnFrame("terrain-run-merged", [&] { m_pTerrain->Draw(); });
    EXPECT_EQ(m_pTerrain->GetDrawCallCounter(), 1u);
    const std::vector<DWORD> separate = DrawnFrame("terrain-run-separate",
                                                   [&]
                                                   {
                                                       for (uint32_t leaf : {4u, 5u, 6u, 7u})
                                                       {
                                                           ShowLeaves({leaf});
                                                           m_pTerrain->Draw();
                                                       }
                                                   });
    EXPECT_EQ(merged, separate);
    EXPECT_GT(std::count(merged.begin(), merged.end(), merged.front()), 0);
    EXPECT_NE(std::count(merged.begin(), merged.end(), merged.front()), static_cast<std::ptrdiff_t>(merged.size()))
        << "the leaves are drawn";
}

// Leaves 0, 1 and 2 (indices from 0, 96 and 192) of one batch are one draw; with the middle one in another batch,
// the first batch draws twice and the second once.
TEST_F(V_TerrainDraw, AdjacentLeavesOfABatchMergeIntoOneDraw)
{
    ASSERT_TRUE(InitLit());
    ShowLeaves({2, 0, 1});
    for (uint32_t leaf : {0u, 1u, 2u})
        LightLeaf(leaf, {1});
    EXPECT_EQ(DrawAndCount(), 1u);
    EXPECT_EQ(m_pTerrain->GetDrawCallCounter(), 1u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{1}}));

    TheScript().activations.clear();
    LightLeaf(0, {1, 2, 3, 4, 5, 6, 7, 8});
    LightLeaf(1, {9});
    LightLeaf(2, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(DrawAndCount(), 3u);
    EXPECT_EQ(m_pTerrain->GetDrawCallCounter(), 3u);
    EXPECT_EQ(TheScript().activations,
              (std::vector<std::vector<uint16_t>>{{1, 2, 3, 4, 5, 6, 7, 8}, {9}}));
}

// The search record: the leaf's rectangle from its first tile's corner and its sphere from its sub-quad-tree.
TEST_F(V_TerrainDraw, SearchRecordDescribesTheLeaf)
{
    ASSERT_TRUE(InitLit());
    ShowLeaves({1});
    DrawAndCount();
    ASSERT_EQ(TheScript().searches.size(), 1u);
    const V_LeafNodeSearchStruct& search = TheScript().searches[0];
    const V_TerrainSubQuadTreeLeafNode* pLeaf = m_pSub->GetLeafNode(1);
    EXPECT_FLOAT_EQ(search.m_Left, -16.0f + static_cast<float>(pLeaf->GetTileX()));
    EXPECT_FLOAT_EQ(search.m_Bottom, 8.0f + static_cast<float>(pLeaf->GetTileY()));
    EXPECT_FLOAT_EQ(search.m_Right, search.m_Left + 4.0f);
    EXPECT_FLOAT_EQ(search.m_Top, search.m_Bottom + 4.0f);
    V_Vector centre;
    float radius = 0.0f;
    m_pSub->GetLeafBoundingSphere(pLeaf->m_TileOffsetX, pLeaf->m_TileOffsetY, centre, radius);
    EXPECT_EQ(search.m_SphereRadius, radius);
    EXPECT_EQ(search.m_SphereCenter.x, centre.x);
}

// Leaves without lights are drawn after the batches, with every light off (leaves 0 and 1 in one run); the rest of
// the scene's lights come back.
TEST_F(V_TerrainDraw, LeavesWithoutLightsDrawLastAndTheSceneLightsComeBack)
{
    const V_LightHandle hSceneLight = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    ASSERT_NE(hSceneLight, V_INVALID_HANDLE);
    ASSERT_TRUE(V_LightManager::ActivateLight(hSceneLight));
    ASSERT_TRUE(InitLit());
    ShowLeaves({0, 1, 2});
    LightLeaf(2, {4});
    EXPECT_EQ(DrawAndCount(), 2u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{4}}));
    // Once before the batch's lights, once before the unlit leaves.
    EXPECT_EQ(TheScript().deactivations, 2);
    V_LightHandleList active;
    active.Init(4, 4);
    V_LightManager::GetActiveLights(active);
    ASSERT_EQ(active.GetSize(), 1u);
    V_LightHandleList::Node* hNode = nullptr;
    EXPECT_EQ(*active.GetHead(hNode), hSceneLight);

    // Nothing visible: no light is touched.
    TheScript().deactivations = 0;
    ShowLeaves({});
    EXPECT_EQ(DrawAndCount(), 0u);
    EXPECT_EQ(TheScript().deactivations, 0);
    V_LightManager::DestroyLight(hSceneLight);
}

// Two passes: a leaf that draws only the first ends the second pass's run that reaches it.
TEST_F(V_TerrainDraw, ALeafOfFewerPassesEndsTheRun)
{
    m_pTerrain->SetNumDrawPasses(2);
    m_pTerrain->CreateBuffers();
    ASSERT_NE(m_pTerrain->GetDynamicTextureCoordinateBuffer(1), V_INVALID_HANDLE);
    ASSERT_TRUE(InitLit());
    m_pSub->GetLeafNode(1)->m_NumPassesToDraw = 1;
    m_pSub->GetLeafNode(0)->m_NumPassesToDraw = m_pSub->GetLeafNode(2)->m_NumPassesToDraw = 2;
    ShowLeaves({0, 1, 2});
    TheScript().everywhere = {1};
    EXPECT_EQ(DrawAndCount(), 3u) << "pass 0 in one run, pass 1 in two";
    // Unlit the same way.
    m_pTerrain->ShutdownLitLeafNodeDrawer();
    EXPECT_EQ(DrawAndCount(), 3u);
}

// Without batches each leaf node is drawn with exactly its own lights, switched once per leaf node.
TEST_F(V_TerrainDraw, UnbatchedLeavesSwitchTheirOwnLights)
{
    ASSERT_TRUE(InitLit());
    m_pTerrain->GetLitLeafNodeDrawer().SetUseBatches(false);
    ShowLeaves({0, 1, 2});
    LightLeaf(0, {1, 2});
    LightLeaf(1, {3});
    EXPECT_EQ(DrawAndCount(), 3u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{1, 2}, {3}}));
    EXPECT_EQ(TheScript().deactivations, 3);
}

// More lights than the device can have active is the callback's fault: reported, and the leaf keeps the first
// eight instead of a set no batch can hold.
TEST_F(V_TerrainDraw, AnOverlongLightListIsCutToTheDeviceMaximum)
{
    ASSERT_TRUE(InitLit());
    ShowLeaves({0});
    LightLeaf(0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    VorneTest::ExpectAssertion(u"m_MaxLightsPerLeafNode");
    VorneTest::ExpectAssertion(u"V_TERRAIN_MAX_LIGHTS_PER_COMBINATION");
    EXPECT_EQ(DrawAndCount(), 1u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{1, 2, 3, 4, 5, 6, 7, 8}}));
}

// A drawer that cannot start leaves the terrain unlit; a second terrain's shutdown leaves the shared light list
// usable for the first.
TEST_F(V_TerrainDraw, LitDrawingStartsOnlyWithItsCallbacks)
{
    VorneTest::ExpectAssertion(u"m_pActivateLightsFunc");
    EXPECT_FALSE(m_pTerrain->InitLitLeafNodeDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll, nullptr));
    EXPECT_FALSE(m_pTerrain->IsLitLeafNodeDrawerReady());

    V_Terrain* pOther = CreateTerrain(32.0f, 32.0f);
    ASSERT_NE(pOther, nullptr);
    ASSERT_TRUE(InitLit());
    ASSERT_TRUE(pOther->InitLitLeafNodeDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll,
                                              LitDrawTest::Activate));
    pOther->Kill();
    EXPECT_FALSE(pOther->IsLitLeafNodeDrawerReady());
    ShowLeaves({0});
    LightLeaf(0, {2});
    EXPECT_EQ(DrawAndCount(), 1u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{2}}));
}

// The first pass is the ground itself: drawn opaque even with the caller's blending on and an alpha of 0, so what
// was behind the terrain never shows through; the caller's blend state is back after the draw, on every path.
TEST_F(V_TerrainDraw, TheFirstPassCoversWhatIsBehindTheTerrainOnEveryPath)
{
    for (uint32_t row = 0; row < m_pTerrain->GetNumVertsDeep(); ++row)
        for (uint32_t column = 0; column < m_pTerrain->GetNumVertsAcross(); ++column)
            m_pTerrain->SetDiffuseColor(column, row, V_Color(0x00FF0000u));
    m_pTerrain->RebuildSurface();
    m_pTerrain->FillStaticBuffers();
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(0, -10, 30), V_Vector(0, 24, 0), V_Vector(0, 0, 1));
    V_Rasterizer::EnableLighting(false);
    V_Rasterizer::EnableAlphaTest(false);
    const struct
    {
        const char* name;
        uint32_t passes;
        bool lit;
        bool batched;
    } cases[] = {
        {"terrain-base-pass-unlit", 1, false, false},      {"terrain-base-pass-unlit-two", 2, false, false},
        {"terrain-base-pass-lit-batched", 2, true, true},  {"terrain-base-pass-lit-unbatched", 2, true, false},
        {"terrain-base-pass-lit-single", 1, true, false},
    };
    for (const auto& c : cases)
    {
        m_pTerrain->ShutdownLitLeafNodeDrawer();
        m_pTerrain->SetNumDrawPasses(c.passes);
        m_pTerrain->CreateBuffers();
        if (c.lit)
        {
            ASSERT_TRUE(InitLit());
            m_pTerrain->GetLitLeafNodeDrawer().SetUseBatches(c.batched);
        }
        for (uint32_t leaf = 0; leaf < 64; ++leaf)
            m_pSub->GetLeafNode(leaf)->m_NumPassesToDraw = c.passes;
        ShowLeaves({18, 19, 20, 21, 26, 27, 28, 29});
        V_Rasterizer::EnableAlphaBlend(true);
        const std::vector<DWORD> frame = DrawnFrame(c.name, [&] { m_pTerrain->Draw(); });
        EXPECT_TRUE(V_Rasterizer::EnableAlphaBlend(true)) << c.name << ": the caller's blending is back";
        const auto covered = std::count_if(frame.begin(), frame.end(), [](DWORD p) { return (p & 0xFFFFFFu) != 0; });
        const auto red = std::count_if(frame.begin(), frame.end(), [](DWORD p) { return (p & 0xFFFFFFu) == 0xFF0000u; });
        EXPECT_GT(red, 0) << c.name;
        EXPECT_EQ(red, covered) << c.name << ": the ground is drawn whole, not blended with the black behind it";
    }
}
