#include "TerrainTestBuilders.h"

#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_QuadTreeLayout.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Terrain/V_TerrainSuperQuadTree.h"
#include "V_Terrain/V_TerrainTextureChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

using TerrainTest::BoxFrustum;
using TerrainTest::MakeQuadTreeTerrain;
using TerrainTest::Near;

namespace
{
std::vector<std::pair<uint32_t, uint32_t>> VisibleTiles(V_Terrain& terrain)
{
    std::vector<std::pair<uint32_t, uint32_t>> tiles;
    V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hNode = nullptr;
    V_PointerList<V_TerrainSubQuadTreeLeafNode>& visible = terrain.GetVisibleLeafNodes();
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = visible.GetHead(hNode); pLeaf; pLeaf = visible.GetNextNode(hNode, hNode))
        tiles.emplace_back(pLeaf->GetTileX(), pLeaf->GetTileY());
    return tiles;
}

// Everything a visibility pass leaves for the drawing: the terrain's sorted leaves, its visible trees with their own
// sorted leaves, and the tile bounds.
struct VisibleState
{
    std::vector<std::pair<uint32_t, uint32_t>> m_Leaves;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> m_TreeLeaves;
    uint32_t m_Bounds[4] = {};

    explicit VisibleState(V_Terrain& terrain)
        : m_Leaves(VisibleTiles(terrain)), m_Bounds{terrain.GetMinVisibleTileX(), terrain.GetMinVisibleTileY(),
                                                    terrain.GetMaxVisibleTileX(), terrain.GetMaxVisibleTileY()}
    {
        for (auto* hTree = terrain.GetVisibleSubQuadTrees().GetHeadNode(); hTree; hTree = hTree->next)
        {
            m_TreeLeaves.emplace_back();
            for (auto* hLeaf = hTree->element->GetVisibleLeafNodes().GetHeadNode(); hLeaf; hLeaf = hLeaf->next)
                m_TreeLeaves.back().emplace_back(hLeaf->element->GetTileX(), hLeaf->element->GetTileY());
        }
    }
    bool operator==(const VisibleState& other) const
    {
        return m_Leaves == other.m_Leaves && m_TreeLeaves == other.m_TreeLeaves &&
               std::equal(std::begin(m_Bounds), std::end(m_Bounds), std::begin(other.m_Bounds));
    }
};
} // namespace

// 96 × 64 tiles in sub-quad-trees of 32 with leaf nodes of 2.
TEST(V_TerrainQuadTree, LayoutOfA96By64Terrain)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 96, 64, 32, 2));
    EXPECT_EQ(terrain.GetNumTilesAcrossPerLeafNode(), 2u);
    EXPECT_EQ(terrain.GetNumVertsPerLeafNode(), 9u);
    EXPECT_EQ(terrain.GetNumIndicesPerLeafNode(), 24u);
    EXPECT_EQ(terrain.GetNumVertsPerSubQuadTree(), 2304u);
    EXPECT_EQ(terrain.GetNumIndicesPerSubQuadTree(), 6144u);

    V_TerrainSuperQuadTree& super = terrain.GetSuperQuadTree();
    EXPECT_EQ(terrain.GetNumSubQuadTreesAcross(), 3u);
    EXPECT_EQ(terrain.GetNumSubQuadTreesDeep(), 2u);
    EXPECT_EQ(terrain.GetNumSubQuadTrees(), 6u);
    EXPECT_EQ(super.GetNumTotalNodes(), 20u);
    EXPECT_EQ(super.GetNumLeafLevelNodes(), 16u);
    EXPECT_EQ(super.GetFirstLeafLevelNode(), 4u);
    uint32_t empty = 0;
    for (uint32_t node = 4; node < 20; ++node)
        if (super.GetNode(node).m_NodeFlags == V_TERRAIN_SUBQUADTREE_EMPTY_NODE)
            ++empty;
        else
            EXPECT_LT(super.GetNode(node).m_ItemIndex, 6u);
    EXPECT_EQ(empty, 10u);
    // Bottom nodes in depth-first order: the four of root 0 hold sub-quad-trees 0, 1, 3 and 4.
    EXPECT_EQ(super.GetNode(4).m_ItemIndex, 0u);
    EXPECT_EQ(super.GetNode(5).m_ItemIndex, 1u);
    EXPECT_EQ(super.GetNode(6).m_ItemIndex, 3u);
    EXPECT_EQ(super.GetNode(7).m_ItemIndex, 4u);

    V_TerrainSubQuadTree* pSub = terrain.GetSubQuadTree(2, 1);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub, super.GetSubQuadTree(5));
    EXPECT_EQ(pSub->GetFirstTileX(), 64u);
    EXPECT_EQ(pSub->GetFirstTileY(), 32u);
    EXPECT_EQ(pSub->GetNumTotalNodes(), 340u);
    EXPECT_EQ(pSub->GetFirstLeafLevelNode(), 84u);
    EXPECT_EQ(pSub->GetNumLeafNodes(), 256u);
    EXPECT_EQ(pSub->GetNumLeafNodesAssigned(), 256u);
    EXPECT_EQ(terrain.GetNumLeafNodes(), 6u * 256u);

    EXPECT_EQ(pSub->GetLeafNodeIndex(30, 30), 255u);
    EXPECT_EQ(pSub->GetLeafNodeIndex(31, 31), 255u);
    EXPECT_EQ(pSub->GetLeafNodeIndex(0, 0), 0u);
    EXPECT_EQ(pSub->GetLeafNodeIndex(2, 0), 1u);
    EXPECT_EQ(pSub->GetLeafNodeIndex(0, 2), 2u);
    V_TerrainSubQuadTreeLeafNode* pLast = pSub->GetLeafNode(255);
    EXPECT_EQ(pLast->m_TileOffsetX, 30u);
    EXPECT_EQ(pLast->m_TileOffsetY, 30u);
    EXPECT_EQ(pLast->GetTileX(), 94u);
    EXPECT_EQ(pLast->GetTileY(), 62u);
    EXPECT_EQ(terrain.GetLeafNodeAt(95, 63), pLast);

    // A flat leaf of 2 × 2 tiles: centre in the middle, radius the half diagonal.
    V_Vector centre;
    float radius = 0;
    pSub->GetLeafBoundingSphere(31, 30, centre, radius);
    EXPECT_TRUE(Near(centre, V_Vector(95, 63, 0)));
    EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-5f);
}

TEST(V_TerrainQuadTree, OneSubQuadTreeLeavesThreeEmptySuperNodes)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 8, 8, 8, 2));
    V_TerrainSuperQuadTree& super = terrain.GetSuperQuadTree();
    EXPECT_EQ(super.GetNumTotalNodes(), 4u);
    EXPECT_EQ(super.GetNode(0).m_ItemIndex, 0u);
    for (uint32_t node = 1; node < 4; ++node)
    {
        EXPECT_EQ(super.GetNode(node).m_NodeFlags, V_TERRAIN_SUBQUADTREE_EMPTY_NODE);
        EXPECT_EQ(super.GetNodeSphereRadius(node), 0.0f);
    }
    // Spheres merge pairwise up the tree: leaf √2, then √2 + 2, √2 + 4 and √2 + 6 for the whole tree. The empty
    // roots take part as points at the world origin, which here lies inside it.
    V_TerrainSubQuadTree* pSub = super.GetSubQuadTree(0u);
    EXPECT_TRUE(Near(pSub->GetBoundingSphereCenter(), V_Vector(4, 4, 0)));
    EXPECT_NEAR(pSub->GetBoundingSphereRadius(), std::sqrt(2.0f) + 6.0f, 1e-4f);
    EXPECT_EQ(super.GetBoundingSphereRadius(), pSub->GetBoundingSphereRadius());
}

TEST(V_TerrainQuadTree, EmptyQuadrantsPullSpheresTowardsTheOrigin)
{
    // 6 × 2 tiles in one sub-quad-tree of 8: the high-y roots hold no tile.
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 6, 2, 8, 2));
    V_TerrainSubQuadTree* pSub = terrain.GetSubQuadTree(0, 0);
    ASSERT_NE(pSub, nullptr);
    EXPECT_EQ(pSub->GetNumLeafNodesAssigned(), 3u);
    // Root 2 holds no tile at all: its sphere is the zero sphere and the visibility pass never enters it.
    EXPECT_EQ(pSub->GetNodeSphereRadius(2), 0.0f);
    // Root 1 covers tiles 4 to 7 across, of which only 4 and 5 exist: its empty children count as the origin.
    EXPECT_LE(pSub->GetNodeSphereCenter(1).Distance(V_Vector(0, 0, 0)) - pSub->GetNodeSphereRadius(1), 1e-4f);
}

TEST(V_TerrainQuadTree, VisibilityUnderAnInjectedFrustum)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 96, 64, 32, 2));

    // A box over x 10 to 20, y 4 to 8: a leaf is seen when its sphere (radius √2 about the leaf's middle) reaches in.
    terrain.UpdateVisibility(BoxFrustum(10, 4, 20, 8));
    std::set<std::pair<uint32_t, uint32_t>> expected;
    for (uint32_t y = 2; y <= 8; y += 2)
        for (uint32_t x = 8; x <= 20; x += 2)
            expected.emplace(x, y);
    const std::vector<std::pair<uint32_t, uint32_t>> seen = VisibleTiles(terrain);
    const std::set<std::pair<uint32_t, uint32_t>> seenSet(seen.begin(), seen.end());
    EXPECT_EQ(seenSet, expected);
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(terrain.GetMinVisibleTileX(), 8u);
    EXPECT_EQ(terrain.GetMinVisibleTileY(), 2u);
    EXPECT_EQ(terrain.GetMaxVisibleTileX(), 22u);
    EXPECT_EQ(terrain.GetMaxVisibleTileY(), 10u);
    ASSERT_EQ(terrain.GetVisibleSubQuadTrees().GetSize(), 1u);
    EXPECT_EQ(terrain.GetVisibleSubQuadTrees().GetFirst(), terrain.GetSubQuadTree(0, 0));
    EXPECT_EQ(terrain.GetSubQuadTree(0, 0)->GetVisibleLeafNodes().GetSize(), expected.size());

    // Everything in view: every leaf, sub-quad-tree by sub-quad-tree in the super tree's depth-first order.
    terrain.UpdateVisibility(BoxFrustum(-100, -100, 200, 200));
    const std::vector<std::pair<uint32_t, uint32_t>> all = VisibleTiles(terrain);
    ASSERT_EQ(all.size(), 6u * 256u);
    const std::pair<uint32_t, uint32_t> firstOfEach[6] = {{0, 0}, {32, 0}, {0, 32}, {32, 32}, {64, 0}, {64, 32}};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(all[i * 256], firstOfEach[i]) << i;
    EXPECT_EQ(all[1], (std::pair<uint32_t, uint32_t>(2, 0)));
    EXPECT_EQ(terrain.GetVisibleSubQuadTrees().GetSize(), 6u);
    EXPECT_EQ(terrain.GetMaxVisibleTileX(), 96u);
    EXPECT_EQ(terrain.GetMaxVisibleTileY(), 64u);

    // Nothing in view: the lists and bounds start afresh.
    terrain.UpdateVisibility(BoxFrustum(500, 500, 600, 600));
    EXPECT_EQ(terrain.GetVisibleLeafNodes().GetSize(), 0u);
    EXPECT_EQ(terrain.GetVisibleSubQuadTrees().GetSize(), 0u);
    EXPECT_EQ(terrain.GetMinVisibleTileX(), V_MAX_ULONG);
    EXPECT_EQ(terrain.GetMaxVisibleTileX(), 0u);
}

// The visited trees list their leaves side by side: every list, order and bound is what one thread makes, for a
// view of part of the terrain, of all of it and of none. 128 × 128 tiles in sub-quad-trees of 32, leaves of 2.
TEST(V_TerrainQuadTree, TreesListedSideBySideListWhatOneThreadLists)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 128, 128, 32, 2));
    for (uint32_t row = 0; row <= 128; row += 3)
        for (uint32_t column = 0; column <= 128; column += 5)
            terrain.SetVertexHeight(column, row, static_cast<float>((row * 7 + column * 3) % 11));
    terrain.RebuildSurface();
    terrain.UpdateSuperQuadTreeBounds();

    const auto walked = [&]
    {
        std::vector<std::vector<const V_TerrainSubQuadTreeLeafNode*>> trees;
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
            {
                const std::vector<V_TerrainSubQuadTreeLeafNode*>& leaves = terrain.GetSubQuadTree(x, y)->GetWalkedLeafNodes();
                trees.emplace_back(leaves.begin(), leaves.end());
            }
        return trees;
    };
    const uint32_t limitBefore = V_ParallelForThreadLimit().load();
    const struct
    {
        const char* name;
        V_Frustum frustum;
        size_t minLeaves, maxLeaves;
    } cases[] = {
        {"part", BoxFrustum(10, 4, 90, 70), 100, 64 * 64 - 1},
        {"all", BoxFrustum(-100, -100, 300, 300), 64 * 64, 64 * 64},
        {"none", BoxFrustum(500, 500, 600, 600), 0, 0},
    };
    for (const auto& c : cases)
    {
        V_ParallelForThreadLimit() = 1;
        terrain.UpdateVisibility(c.frustum);
        const VisibleState one(terrain);
        const auto oneWalked = walked();
        V_ParallelForThreadLimit() = 0;
        terrain.UpdateVisibility(c.frustum);
        EXPECT_TRUE(VisibleState(terrain) == one) << c.name;
        EXPECT_EQ(walked(), oneWalked) << c.name;
        EXPECT_GE(one.m_Leaves.size(), c.minLeaves) << c.name;
        EXPECT_LE(one.m_Leaves.size(), c.maxLeaves) << c.name;
    }
    V_ParallelForThreadLimit() = limitBefore;
}

// Visible leaves are sorted so that drawing meets equal textures together. A leaf is below another only when each
// of its twelve pass and stage textures is, so here every pass and stage draws the one channel.
TEST(V_TerrainQuadTree, VisibleLeavesAreSortedByTexture)
{
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 8, 8));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{2, 2, false}}, {{2, 2, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    terrain.SetNumDrawPasses(V_TERRAIN_DRAW_PASSES);
    for (uint32_t pass = 0; pass < V_TERRAIN_DRAW_PASSES; ++pass)
    {
        terrain.SetNumStages(pass, V_TERRAIN_DRAW_STAGES_PER_PASS);
        for (uint32_t stage = 0; stage < V_TERRAIN_DRAW_STAGES_PER_PASS; ++stage)
            terrain.SetStageTextureChannel(pass, stage, 0);
    }
    ASSERT_TRUE(terrain.InitQuadTrees(8, 8, V_MAX_ULONG, V_MAX_ULONG));
    ASSERT_EQ(terrain.GetNumTilesAcrossPerLeafNode(), 2u);

    V_ListNode<V_Texture*> textures[2];
    const HVTEXTURE low = &textures[0], high = &textures[1];
    // Cells alternate by column: high textures on even cells, low on odd.
    for (uint32_t y = 0; y < 8; y += 2)
        for (uint32_t x = 0; x < 8; x += 2)
            terrain.SetChannelTextureAt(0, x, y, (x / 2) % 2 == 0 ? high : low);
    EXPECT_EQ(terrain.GetLeafNodeAt(0, 0)->GetTexture(0, 0), high);
    EXPECT_EQ(terrain.GetLeafNodeAt(3, 0)->GetTexture(0, 0), low);

    terrain.UpdateVisibility(BoxFrustum(-100, -100, 100, 100));
    V_PointerList<V_TerrainSubQuadTreeLeafNode>& visible = terrain.GetVisibleLeafNodes();
    ASSERT_EQ(visible.GetSize(), 16u);
    uint32_t index = 0;
    V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = visible.GetHead(hNode); pLeaf; pLeaf = visible.GetNextNode(hNode, hNode))
        EXPECT_EQ(pLeaf->GetTexture(0, 0), index++ < 8 ? low : high) << index;
}

// A sub-quad-tree's refresh updates only its own spheres; the super tree keeps its copy until its own refresh.
TEST(V_TerrainQuadTree, SphereRefreshesAfterAHeightEdit)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 16, 8, 8, 2));
    V_TerrainSuperQuadTree& super = terrain.GetSuperQuadTree();
    V_TerrainSubQuadTree* pSub = terrain.GetSubQuadTree(1, 0);
    const float before = pSub->GetBoundingSphereRadius();
    const float superBefore = super.GetNodeSphereRadius(1);
    terrain.SetVertexHeight(12u, 4u, 40.0f);
    terrain.RebuildSurface();

    V_PointerList<V_TerrainSubQuadTree> touched;
    touched.AddTail(pSub);
    terrain.UpdateBoundingSpheres(touched);
    EXPECT_GT(pSub->GetBoundingSphereRadius(), before);
    EXPECT_EQ(super.GetNodeSphereRadius(1), superBefore);
    terrain.UpdateSuperQuadTreeBounds();
    EXPECT_EQ(super.GetNodeSphereRadius(1), pSub->GetBoundingSphereRadius());
}

// The refresh after an edit recomputes only the leaves that hold a written vertex, yet leaves every sphere as a
// whole computation makes it, wherever the vertex lies and whichever setter wrote it: the edited trees' refresh, and
// the whole terrain's bounds update, which refreshes too.
TEST(V_TerrainQuadTree, SphereRefreshEqualsAWholeComputation)
{
    enum class Writer
    {
        HeightSetter,
        WholeVertex,
        VertexPointer,
        // Four heights along the row from the vertex, as a brush writes them.
        HeightRun
    };
    struct Case
    {
        const char* m_Name;
        uint32_t m_Column, m_Row;
        Writer m_Writer;
    };
    // A leaf corner makes four leaves of one tree stale, which are computed together.
    const Case cases[] = {
        {"inside a leaf", 5, 3, Writer::HeightSetter},
        {"on a leaf border", 6, 4, Writer::HeightSetter},
        {"on a sub-quad-tree border", 8, 4, Writer::HeightSetter},
        {"the terrain's last vertex", 16, 8, Writer::HeightSetter},
        {"a whole vertex written", 9, 1, Writer::WholeVertex},
        {"a height written through a vertex pointer, on a leaf corner", 6, 4, Writer::VertexPointer},
        {"a run across a leaf and a sub-quad-tree border", 5, 4, Writer::HeightRun},
        {"a run to the terrain's last vertex", 13, 8, Writer::HeightRun},
    };
    struct Sphere
    {
        float x, y, z, radius;
        bool operator==(const Sphere&) const = default;
    };
    const auto spheres = [](V_Terrain& terrain)
    {
        std::vector<Sphere> all;
        for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
            for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
            {
                V_TerrainSubQuadTree& tree = *terrain.GetSubQuadTree(i, j);
                const V_Vector& centre = tree.GetBoundingSphereCenter();
                all.push_back({centre.x, centre.y, centre.z, tree.GetBoundingSphereRadius()});
                for (uint32_t y = 0; y < tree.GetNumTilesDeep(); ++y)
                    for (uint32_t x = 0; x < tree.GetNumTilesAcross(); ++x)
                    {
                        V_Vector leafCentre;
                        float radius = 0.0f;
                        tree.GetLeafBoundingSphere(x, y, leafCentre, radius);
                        all.push_back({leafCentre.x, leafCentre.y, leafCentre.z, radius});
                    }
            }
        return all;
    };
    for (const Case& c : cases)
        for (const bool wholeTerrain : {false, true})
        {
            SCOPED_TRACE(c.m_Name);
            SCOPED_TRACE(wholeTerrain ? "the terrain's bounds update" : "the edited trees' refresh");
            V_Terrain terrain;
            ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 16, 8, 8, 2));
            const std::vector<Sphere> before = spheres(terrain);
            const uint32_t index = c.m_Row * terrain.GetNumVertsAcross() + c.m_Column;
            if (c.m_Writer == Writer::WholeVertex)
            {
                V_TerrainVertex vertex = *static_cast<const V_Terrain&>(terrain).GetVertex(index);
                vertex.m_Height = 30.0f;
                terrain.SetVertex(index, &vertex);
            }
            else if (c.m_Writer == Writer::VertexPointer)
            {
                terrain.GetVertex(index)->m_Height = 30.0f;
            }
            else if (c.m_Writer == Writer::HeightRun)
            {
                const float heights[] = {30.0f, 31.0f, 32.0f, 33.0f};
                terrain.SetVertexHeightRun(c.m_Column, c.m_Row, 4, heights);
            }
            else
            {
                terrain.SetVertexHeight(index, 30.0f);
            }
            V_PointerList<V_TerrainSubQuadTree> touched;
            for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
                for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
                    touched.AddTail(terrain.GetSubQuadTree(i, j));
            if (wholeTerrain)
                terrain.UpdateSuperQuadTreeBounds();
            else
                terrain.UpdateBoundingSpheres(touched, BoxFrustum(0, 0, 16, 8));
            const std::vector<Sphere> refreshed = spheres(terrain);
            EXPECT_NE(refreshed, before);
            for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
                for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
                    terrain.GetSubQuadTree(i, j)->UpdateBoundingSpheres();
            EXPECT_EQ(refreshed, spheres(terrain));
        }
}

// A brush writes hundreds of uneven heights at once, and the refresh computes their leaves' spheres several at a time,
// the trees of a large edit side by side: they are still those each leaf's own computation gives, to the bit, also in
// trees cut short by the terrain's far edges (14 × 6 tiles in trees of 8, 100 × 70 in trees of 32) over an origin
// and spacing that round.
TEST(V_TerrainQuadTree, ARefreshOfManyUnevenLeavesEqualsAWholeComputationToTheBit)
{
    struct Grid
    {
        uint32_t across, deep, treeTiles;
    };
    for (const Grid& size : {Grid{14, 6, 8}, Grid{100, 70, 32}})
    {
        SCOPED_TRACE(size.across);
        V_Terrain terrain;
        ASSERT_TRUE(TerrainTest::MakeGrid(terrain, size.across, size.deep, 0.7f, V_Vector(3.3f, -2.1f, 1.9f)));
        terrain.SetNumDrawPasses(1);
        ASSERT_TRUE(terrain.InitQuadTrees(size.treeTiles, size.treeTiles, 2, 2));
        uint32_t seed = 12345;
        const auto nextHeight = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / 16777216.0f * 120.0f - 60.0f;
        };
        const auto leafSpheres = [&terrain]
        {
            std::vector<float> all;
            for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
                for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
                {
                    V_TerrainSubQuadTree& tree = *terrain.GetSubQuadTree(i, j);
                    for (uint32_t node = 0; node < tree.GetNumTotalNodes(); ++node)
                    {
                        const V_Vector& centre = tree.GetNodeSphereCenter(node);
                        all.insert(all.end(), {centre.x, centre.y, centre.z, centre.w, tree.GetNodeSphereRadius(node)});
                    }
                }
            return all;
        };
        V_PointerList<V_TerrainSubQuadTree> touched;
        for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
            for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
                touched.AddTail(terrain.GetSubQuadTree(i, j));
        // The whole grid, then a block reaching the far corner.
        for (const uint32_t firstColumn : {0u, 9u})
        {
            for (uint32_t row = firstColumn / 3; row < terrain.GetNumVertsDeep(); ++row)
                for (uint32_t column = firstColumn; column < terrain.GetNumVertsAcross(); ++column)
                    terrain.SetVertexHeight(column, row, nextHeight());
            terrain.UpdateBoundingSpheres(touched, BoxFrustum(0, 0, 16, 8));
            const std::vector<float> refreshed = leafSpheres();
            const auto computeWhole = [&]
            {
                for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
                    for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
                        terrain.GetSubQuadTree(i, j)->UpdateBoundingSpheres();
                return leafSpheres();
            };
            // A whole computation takes the leaves four and eight at a time from the compact copy of the heights
            // while it is good, and one by one from the records once a writer may have moved a height past it.
            const std::vector<float> inLanes = computeWhole();
            terrain.GetVertex(0);
            const std::vector<float> oneByOne = computeWhole();
            ASSERT_EQ(refreshed.size(), oneByOne.size());
            ASSERT_EQ(inLanes.size(), oneByOne.size());
            EXPECT_EQ(std::memcmp(refreshed.data(), oneByOne.data(), oneByOne.size() * sizeof(float)), 0);
            EXPECT_EQ(std::memcmp(inLanes.data(), oneByOne.data(), oneByOne.size() * sizeof(float)), 0);
        }
    }
}

// Node spheres merged several at a time are those V_MergeQuadSpheres gives one node at a time, to the bit (w
// included), in each of MergeSpheres' cases: apart, one holding another (either way, and equal spheres), coincident
// centres, empty children (points at the origin) and a taken centre's w; for lists of one to seven nodes.
TEST(V_TerrainQuadTree, NodeSpheresMergedFourAtATimeAreThoseMergedOneByOne)
{
    struct Sphere
    {
        V_Vector centre;
        float radius;
    };
    // Sets of four siblings.
    using Siblings = std::vector<Sphere>;
    const std::vector<Siblings> siblings = {
        Siblings{{{1.0f, 2.0f, 3.0f}, 1.5f},
                 {{7.3f, -2.0f, 0.5f}, 2.25f},
                 {{-4.0f, 9.1f, 2.0f}, 0.7f},
                 {{3.3f, 3.3f, -8.0f}, 4.0f}},
        Siblings{{{0.0f, 0.0f, 0.0f}, 10.0f},
                 {{1.0f, 1.0f, 1.0f}, 1.0f},
                 {{2.0f, 0.0f, 0.0f}, 1.0f},
                 {{0.0f, 0.0f, 0.0f}, 30.0f}},
        // Equal spheres: the second of each pair stands, which only w tells.
        Siblings{{{5.0f, 5.0f, 5.0f, 1.0f}, 2.0f},
                 {{5.0f, 5.0f, 5.0f, 2.0f}, 2.0f},
                 {{5.0f, 5.0f, 5.0f, 3.0f}, 2.0f},
                 {{5.0f, 5.0f, 5.0f, 4.0f}, 2.0f}},
        Siblings{{{0.0f, 0.0f, 0.0f}, 0.0f},
                 {{12.5f, 3.0f, -1.0f}, 2.0f},
                 {{0.0f, 0.0f, 0.0f}, 0.0f},
                 {{0.0f, 0.0f, 0.0f}, 0.0f}},
        Siblings{{{1.0f, 0.0f, 0.0f, 7.0f}, 1.0f},
                 {{1.0f, 0.0f, 0.0f, 9.0f}, 0.5f},
                 {{3.0f, 0.0f, 0.0f, 5.0f}, 0.25f},
                 {{3.0f, 0.0f, 0.0f, 4.0f}, 0.75f}},
        Siblings{{{0.1f, 0.2f, 0.3f}, 1e-3f},
                 {{0.1f, 0.2f, 0.3f + 1e-4f}, 1e-3f},
                 {{-3.7f, 8.8f, 1.9f}, 60.0f},
                 {{2.2f, -6.1f, 0.4f}, 0.0f}},
        Siblings{{{-100.0f, 40.0f, 3.0f}, 6.0f},
                 {{-91.0f, 40.0f, 3.0f}, 3.0f},
                 {{-95.5f, 43.0f, 3.0f}, 1.0f},
                 {{-95.5f, 37.0f, -3.0f}, 8.0f}},
    };
    // Three levels: the listed nodes are of the middle one, their children at the bottom.
    constexpr uint32_t kNumNodes = 84;
    for (uint32_t count = 1; count <= siblings.size(); ++count)
    {
        std::vector<V_Vector> centres(kNumNodes);
        std::vector<float> radii(kNumNodes, 0.0f);
        std::vector<uint32_t> nodes;
        for (uint32_t i = 0; i < count; ++i)
        {
            // Middle nodes, some with gaps between them, so that lanes read children apart.
            const uint32_t node = 4 + 2 * i + (i % 2);
            nodes.push_back(node);
            for (uint32_t child = 0; child < 4; ++child)
            {
                centres[4 * node + 4 + child] = siblings[i][child].centre;
                radii[4 * node + 4 + child] = siblings[i][child].radius;
            }
        }
        std::vector<V_Vector> expectedCentres = centres;
        std::vector<float> expectedRadii = radii;
        for (const uint32_t node : nodes)
            V_MergeQuadSpheres(&centres[4 * node + 4], &radii[4 * node + 4], expectedCentres[node],
                               expectedRadii[node]);
        V_MergeChildSpheres(nodes.data(), count, centres.data(), radii.data());
        EXPECT_EQ(std::memcmp(centres.data(), expectedCentres.data(), kNumNodes * sizeof(V_Vector)), 0) << count;
        EXPECT_EQ(std::memcmp(radii.data(), expectedRadii.data(), kNumNodes * sizeof(float)), 0) << count;
    }
}

// A refresh that names some bottom items stale asks only for their spheres and leaves every node's sphere as a whole
// computation over the new spheres gives it, wherever the stale items sit under the four roots. 5 × 3 items lay out
// three levels with empty bottom nodes beside the items.
TEST(V_TerrainQuadTree, LayoutRefreshAsksOnlyForStaleItemsAndMergesAsAWholeComputation)
{
    constexpr uint32_t kAcross = 5, kDeep = 3;
    const auto sphereOf = [](uint32_t item, bool moved, V_Vector& centre, float& radius)
    {
        const float lift = moved ? 40.0f : 0.0f;
        centre.Set(static_cast<float>(item) * 4.0f, static_cast<float>(item % 3) * 6.0f, lift);
        radius = 1.0f + static_cast<float>(item % 4) + lift / 8.0f;
    };
    struct Case
    {
        const char* m_Name;
        std::set<uint32_t> m_Stale;
    };
    const Case cases[] = {
        {"none", {}},
        {"one item", {7}},
        {"items under different roots", {0, 14}},
        {"every item", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        const auto isStale = [&](uint32_t item) { return c.m_Stale.count(item) != 0; };
        V_QuadTreeLayout refreshed;
        refreshed.LayOutGrid(kAcross, kDeep, u"" __FILE__);
        V_Vector centre;
        float radius = 0.0f;
        refreshed.ComputeSpheres([&](uint32_t, uint32_t item, V_Vector& itemCentre, float& itemRadius)
                                 { sphereOf(item, false, itemCentre, itemRadius); },
                                 centre, radius);
        std::set<uint32_t> asked;
        refreshed.RefreshSpheres(
            isStale,
            [&](uint32_t, uint32_t item, V_Vector& itemCentre, float& itemRadius)
            {
                asked.insert(item);
                sphereOf(item, true, itemCentre, itemRadius);
            },
            centre, radius);
        EXPECT_EQ(asked, c.m_Stale);

        V_QuadTreeLayout whole;
        whole.LayOutGrid(kAcross, kDeep, u"" __FILE__);
        V_Vector wholeCentre;
        float wholeRadius = 0.0f;
        whole.ComputeSpheres([&](uint32_t, uint32_t item, V_Vector& itemCentre, float& itemRadius)
                             { sphereOf(item, isStale(item), itemCentre, itemRadius); },
                             wholeCentre, wholeRadius);
        ASSERT_EQ(refreshed.GetNumTotalNodes(), whole.GetNumTotalNodes());
        for (uint32_t node = 0; node < whole.GetNumTotalNodes(); ++node)
        {
            SCOPED_TRACE(node);
            const V_Vector& a = refreshed.GetSphereCenter(node);
            const V_Vector& b = whole.GetSphereCenter(node);
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
            EXPECT_EQ(refreshed.GetSphereRadius(node), whole.GetSphereRadius(node));
        }
        EXPECT_EQ(centre.x, wholeCentre.x);
        EXPECT_EQ(centre.y, wholeCentre.y);
        EXPECT_EQ(centre.z, wholeCentre.z);
        EXPECT_EQ(radius, wholeRadius);
    }
}

// After an edit's sphere refresh the visible leaves are those a whole walk would list, whether the refresh kept the
// lists of the last walk or made them again: a leaf whose sphere reaches into view is listed, one that leaves it is
// dropped, and a moved view or a terrain laid out again is walked afresh.
TEST(V_TerrainQuadTree, VisibilityAfterASphereRefreshIsWhatAWholeWalkGives)
{
    struct Case
    {
        const char* m_Name;
        uint32_t m_Column;    // of the vertex edited, in row 3: 7 in the first tree, 15 in the second
        float m_HeightBefore; // of the vertex at the last walk
        float m_HeightAfter;  // at the refresh
        float m_WalkBoxX1;    // the box's right edge at the walk
        float m_RefreshBoxX1; // and at the refresh
        bool m_LayOutAgain;   // the quad trees laid out again between walk and refresh
        bool m_ShowsLeaf;     // the leaf of the vertex's two columns to the left is listed after the refresh
    };
    const Case cases[] = {
        {"an edit that changes no leaf's visibility", 7, 0.0f, 0.5f, 4.0f, 4.0f, false, false},
        {"a raised leaf reaches into view", 7, 0.0f, 40.0f, 4.0f, 4.0f, false, true},
        {"a lowered leaf leaves the view", 7, 40.0f, 0.0f, 4.0f, 4.0f, false, false},
        {"the view has moved", 7, 0.0f, 0.0f, 4.0f, 8.0f, false, true},
        {"the trees were laid out again", 7, 0.0f, 0.0f, 4.0f, 4.0f, true, false},
        // The first tree is in view too and keeps its leaves while the second lists others.
        {"a raised leaf reaches into view beside another tree", 15, 0.0f, 40.0f, 11.0f, 11.0f, false, true},
        {"a lowered leaf leaves the view beside another tree", 15, 40.0f, 0.0f, 11.0f, 11.0f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        V_Terrain terrain;
        ASSERT_TRUE(MakeQuadTreeTerrain(terrain, 16, 8, 8, 2));
        terrain.SetVertexHeight(c.m_Column, 3u, c.m_HeightBefore);
        terrain.RebuildSurface();
        terrain.UpdateSuperQuadTreeBounds();
        terrain.UpdateVisibility(BoxFrustum(0, 0, c.m_WalkBoxX1, 8));
        V_PointerList<V_TerrainSubQuadTree> touched;
        touched.AddTail(terrain.GetSubQuadTree(c.m_Column / 8, 0));
        if (c.m_LayOutAgain)
        {
            ASSERT_TRUE(terrain.InitQuadTrees(8, 8, 2, 2));
            touched.RemoveAll();
            touched.AddTail(terrain.GetSubQuadTree(c.m_Column / 8, 0));
        }

        terrain.SetVertexHeight(c.m_Column, 3u, c.m_HeightAfter);
        terrain.RebuildSurface();
        const V_Frustum refreshBox = BoxFrustum(0, 0, c.m_RefreshBoxX1, 8);
        terrain.UpdateBoundingSpheres(touched, refreshBox);
        const VisibleState refreshed(terrain);
        const std::vector<std::pair<uint32_t, uint32_t>>& leaves = refreshed.m_Leaves;
        EXPECT_EQ(std::find(leaves.begin(), leaves.end(), std::make_pair(c.m_Column - 1, 2u)) != leaves.end(),
                  c.m_ShowsLeaf);
        terrain.UpdateVisibility(refreshBox);
        EXPECT_TRUE(refreshed == VisibleState(terrain));
        EXPECT_FALSE(leaves.empty());
    }
}
