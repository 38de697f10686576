#include "ScriptedMessageBoxes.h"
#include "TerrainDeviceFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainTextureChannel.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using TerrainTest::TerrainDeviceFixture;

namespace
{
class V_TerrainBuffers : public TerrainDeviceFixture
{
protected:
    static void ExpectBuffersAsLaidOut(V_Terrain& terrain);
    // A terrain (32-tile sub-quad-trees, the last ones short when the size is not a multiple) with uneven ground,
    // colours, shadows and one hole at the tile given, its surface rebuilt; null when it could not be made.
    V_Terrain* CreateUnevenTerrain(uint32_t tilesAcross, uint32_t tilesDeep, uint32_t holeX, uint32_t holeY)
    {
        V_Terrain* pTerrain = CreateTerrain(static_cast<float>(tilesAcross), static_cast<float>(tilesDeep));
        if (!pTerrain || pTerrain->GetNumSubQuadTrees() != V_CeilDivide(tilesAcross, 32) * V_CeilDivide(tilesDeep, 32))
            return nullptr;
        const uint32_t across = pTerrain->GetNumVertsAcross();
        for (uint32_t i = 0; i < across * pTerrain->GetNumVertsDeep(); ++i)
        {
            pTerrain->SetVertexHeight(i, std::sin(static_cast<float>(i) * 0.37f) * 3.0f);
            pTerrain->SetDiffuseColor(i, V_Color(0xFF000000u | (i * 2654435761u >> 8)));
            pTerrain->SetShadowValue(i, static_cast<float>(i % 64));
        }
        pTerrain->SetVertexFlags(holeX, holeY, 1u);
        pTerrain->RebuildSurface();
        return pTerrain;
    }
};

float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

} // namespace

// The document's parameters: leaf nodes of 2, so 256 leaves of 9 vertices and 24 indices per sub-quad-tree.
TEST_F(V_TerrainBuffers, DefaultTerrainLayout)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    EXPECT_EQ(pTerrain->GetNumTilesAcross(), 64u);
    EXPECT_EQ(pTerrain->GetNumVertsPerSubQuadTree(), 2304u);
    EXPECT_EQ(pTerrain->GetNumIndicesPerSubQuadTree(), 6144u);
    EXPECT_EQ(pTerrain->GetNumSubQuadTrees(), 4u);
    EXPECT_EQ(pTerrain->GetNumDrawPasses(), 1u);
    EXPECT_EQ(pTerrain->GetNumStages(0), 1u);
    EXPECT_EQ(pTerrain->GetStageTextureChannel(0, 0), V_MAX_ULONG);
    for (uint32_t pass = 0; pass < V_TERRAIN_MAX_DRAW_PASSES; ++pass)
        EXPECT_NE(pTerrain->GetDrawPassRecord(pass).m_hMaterial, V_INVALID_HANDLE) << pass;
    EXPECT_EQ(pTerrain->GetTerrainSetID(), TerrainTest::TERRAIN_SET);
    EXPECT_EQ(pTerrain->GetCompositionTypeValueAt(-16.0f, 8.0f), 0u);
    EXPECT_GT(pTerrain->GetBufferMemory(), 0u);

    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(1, 1);
    const V_TerrainSubQuadTreeLeafNode* pLeaf = pSub->GetLeafNode(1);
    EXPECT_EQ(pLeaf->m_FirstVertex, 9u);
    EXPECT_EQ(pLeaf->m_FirstIndex, 24u);
    EXPECT_EQ(pLeaf->m_NumTriangles, 8u);
    const std::vector<uint16_t> indices = Indices(pSub->GetStaticIndexBuffer());
    ASSERT_EQ(indices.size(), 6144u);
    // The first tile of a leaf: (x0 y0, x1 y0, x0 y1) and (x1 y0, x1 y1, x0 y1) from vertex 0 of a 3-wide leaf.
    const uint16_t firstTile[6] = {0, 1, 3, 1, 4, 3};
    EXPECT_TRUE(std::equal(firstTile, firstTile + 6, indices.begin()));
    // Positions are relative to the origin; leaf 1 of sub-quad-tree (1, 1) starts at tile (34, 32).
    const std::vector<uint8_t> vertices = Contents(pSub->GetStaticVertexBuffer());
    const uint32_t stride = pTerrain->GetStaticVertexHelper()->m_Stride;
    EXPECT_EQ(FloatAt(vertices, 9 * stride), 34.0f);
    EXPECT_EQ(FloatAt(vertices, 9 * stride + 4), 32.0f);
    EXPECT_EQ(FloatAt(vertices, 9 * stride + 8), 0.0f);
}

TEST_F(V_TerrainBuffers, HoleDropsOnlyItsOwnTile)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    // Vertex (1, 0) makes its own tile a hole; the tile to its left, whose corner it also is, stays.
    pTerrain->SetVertexFlags(1u, 0u, 1u);
    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(0, 0);
    pSub->FillStaticBuffers();
    const V_TerrainSubQuadTreeLeafNode* pLeaf = pSub->GetLeafNode(0);
    EXPECT_EQ(pLeaf->m_NumTriangles, 6u);
    EXPECT_EQ(pSub->GetLeafNode(1)->m_FirstIndex, 18u);
    const std::vector<uint16_t> indices = Indices(pSub->GetStaticIndexBuffer());
    // Tiles (0, 0), (0, 1) and (1, 1) of the leaf remain.
    const uint16_t expected[18] = {0, 1, 3, 1, 4, 3, 3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7};
    EXPECT_TRUE(std::equal(expected, expected + 18, indices.begin()));

    // A leaf of holes keeps its vertices and draws nothing.
    for (uint32_t y = 2; y < 4; ++y)
        for (uint32_t x = 2; x < 4; ++x)
            pTerrain->SetVertexFlags(x, y, 1u);
    pSub->FillStaticBuffers();
    const uint32_t leaf = pSub->GetLeafNodeIndex(2, 2);
    EXPECT_EQ(pSub->GetLeafNode(leaf)->m_NumTriangles, 0u);
    EXPECT_EQ(pSub->GetLeafNode(leaf + 1)->m_FirstIndex, pSub->GetLeafNode(leaf)->m_FirstIndex);
}

TEST_F(V_TerrainBuffers, ColourStreamsCarryShadowsAndSpecular)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    pTerrain->SetDiffuseColor(0u, 0u, V_Color(0xFF808080u));
    pTerrain->SetShadowValue(1u, 0u, 63.0f);
    pTerrain->SetSpecularColor(1u, 0u, V_Color(0x20304050u));
    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(0, 0);
    pSub->UpdateStaticDiffuseBuffer();
    pSub->UpdateStaticSpecularBuffer();
    const std::vector<uint8_t> diffuse = Contents(pSub->GetStaticDiffuseBuffer());
    const std::vector<uint8_t> specular = Contents(pSub->GetStaticSpecularBuffer());
    EXPECT_EQ(V_ReadU32(diffuse.data()), 0xFF808080u);
    // White modulated by the full-shadow colour.
    EXPECT_EQ(V_ReadU32(diffuse.data() + 4), 0xFF404040u);
    EXPECT_EQ(V_ReadU32(specular.data() + 4), 0x20304050u);
}

// The list forms over the sub-quad-trees a brush touched leave the buffers exactly as a full rebuild does.
TEST_F(V_TerrainBuffers, ListFormsMatchAFullRebuild)
{
    V_Terrain* pListed = CreateTerrain(96.0f, 64.0f);
    V_Terrain* pFull = CreateTerrain(96.0f, 64.0f);
    ASSERT_NE(pListed, nullptr);
    ASSERT_NE(pFull, nullptr);
    V_CopyList<uint32_t> planes, normals;
    V_PointerList<V_TerrainSubQuadTree> touched;
    const uint32_t across = pListed->GetNumVertsAcross();
    // A brush over vertices 28 to 40 across and 20 to 36 deep: across the border of four sub-quad-trees.
    for (uint32_t row = 20; row <= 36; ++row)
        for (uint32_t column = 28; column <= 40; ++column)
        {
            const float height = std::sin(static_cast<float>(column * 7 + row)) * 4.0f;
            pListed->SetVertexHeight(column, row, height);
            pFull->SetVertexHeight(column, row, height);
        }
    for (uint32_t row = 19; row <= 37; ++row)
        for (uint32_t column = 27; column <= 41; ++column)
        {
            normals.AddTail(row * across + column);
            if (row <= 36 && column <= 40)
                planes.AddTail(row * across + column);
        }
    for (uint32_t j = 0; j < 2; ++j)
        for (uint32_t i = 0; i < 2; ++i)
            touched.AddTail(pListed->GetSubQuadTree(i, j));
    pListed->RebuildSurface(planes, normals);
    pListed->FillStaticBuffers(touched);
    pFull->RebuildSurface();
    pFull->FillStaticBuffers();

    for (uint32_t j = 0; j < 2; ++j)
        for (uint32_t i = 0; i < 3; ++i)
        {
            V_TerrainSubQuadTree* pA = pListed->GetSubQuadTree(i, j);
            V_TerrainSubQuadTree* pB = pFull->GetSubQuadTree(i, j);
            EXPECT_EQ(Contents(pA->GetStaticVertexBuffer()), Contents(pB->GetStaticVertexBuffer())) << i << j;
            EXPECT_EQ(Contents(pA->GetStaticDiffuseBuffer()), Contents(pB->GetStaticDiffuseBuffer())) << i << j;
            EXPECT_EQ(Contents(pA->GetStaticSpecularBuffer()), Contents(pB->GetStaticSpecularBuffer())) << i << j;
            EXPECT_EQ(Indices(pA->GetStaticIndexBuffer()), Indices(pB->GetStaticIndexBuffer())) << i << j;
        }
}

// Every buffer of every sub-quad-tree as the layout says a whole fill leaves it, from the vertex records: leaf after
// leaf, row after row, the vertex at (tile + offset) clamped to the terrain; position relative to the origin,
// normal, shadowed diffuse, specular; six indices for each tile whose first vertex is not a hole.
void V_TerrainBuffers::ExpectBuffersAsLaidOut(V_Terrain& terrain)
{
    const V_Terrain& records = terrain;
    const uint32_t stride = terrain.GetStaticVertexHelper()->m_Stride;
    const uint32_t normalOffset = terrain.GetStaticVertexHelper()->m_NormalOffsets[0];
    const uint32_t across = terrain.GetNumVertsAcross(), deep = terrain.GetNumVertsDeep();
    const uint32_t leafAcross = terrain.GetNumTilesAcrossPerLeafNode(), leafDeep = terrain.GetNumTilesDeepPerLeafNode();
    for (uint32_t tree = 0; tree < terrain.GetNumSubQuadTrees(); ++tree)
    {
        V_TerrainSubQuadTree* pSub = terrain.GetSubQuadTree(tree % terrain.GetNumSubQuadTreesAcross(),
                                                            tree / terrain.GetNumSubQuadTreesAcross());
        ASSERT_NE(pSub, nullptr);
        std::vector<uint8_t> vertices = Contents(pSub->GetStaticVertexBuffer());
        std::vector<uint8_t> diffuse = Contents(pSub->GetStaticDiffuseBuffer());
        std::vector<uint8_t> specular = Contents(pSub->GetStaticSpecularBuffer());
        const std::vector<uint16_t> indices = Indices(pSub->GetStaticIndexBuffer());
        std::vector<uint8_t> expectedVertices = vertices, expectedDiffuse = diffuse, expectedSpecular = specular;
        std::vector<uint16_t> expectedIndices = indices;
        uint32_t k = 0, n = 0;
        for (uint32_t leafIndex = 0; leafIndex < pSub->GetNumLeafNodesAssigned(); ++leafIndex)
        {
            const V_TerrainSubQuadTreeLeafNode& leaf = *pSub->GetLeafNode(leafIndex);
            EXPECT_EQ(leaf.m_FirstVertex, k);
            EXPECT_EQ(leaf.m_FirstIndex, n);
            for (uint32_t r = 0; r <= leafDeep; ++r)
                for (uint32_t c = 0; c <= leafAcross; ++c, ++k)
                {
                    const uint32_t column = std::min(leaf.GetTileX() + c, across - 1);
                    const uint32_t row = std::min(leaf.GetTileY() + r, deep - 1);
                    const V_TerrainVertex& vertex = *records.GetVertex(row * across + column);
                    const float position[3] = {static_cast<float>(column), static_cast<float>(row), vertex.m_Height};
                    std::memcpy(&expectedVertices[k * stride], position, 12);
                    std::memcpy(&expectedVertices[k * stride + normalOffset], &vertex.m_Normal.x, 12);
                    V_Color color = vertex.m_DiffuseColor;
                    if (terrain.GetUseShadowColorMap() && vertex.GetShadowValue() != 0)
                        color.Modulate(terrain.GetShadowColorMap()[vertex.GetShadowValue()]);
                    const uint32_t packed = color.GetPacked(), packedSpecular = vertex.m_SpecularColor.GetPacked();
                    std::memcpy(&expectedDiffuse[k * 4], &packed, 4);
                    std::memcpy(&expectedSpecular[k * 4], &packedSpecular, 4);
                    if (r == 0 || c == 0 || (records.GetVertex((row - 1) * across + column - 1)->m_Flags & 1) != 0)
                        continue;
                    for (const uint32_t index :
                         {k - leafAcross - 2, k - leafAcross - 1, k - 1, k - leafAcross - 1, k, k - 1})
                        expectedIndices[n++] = static_cast<uint16_t>(index);
                }
        }
        EXPECT_EQ(vertices, expectedVertices) << tree;
        EXPECT_EQ(diffuse, expectedDiffuse) << tree;
        EXPECT_EQ(specular, expectedSpecular) << tree;
        EXPECT_EQ(indices, expectedIndices) << tree;
    }
}

// A fill after an edit rewrites only the leaves whose vertices the terrain noted as changed, or everything when holes
// or the device changed: whatever the edit, the buffers end as the layout says. The terrain is 80 × 48 tiles, so
// its last sub-quad-trees are short and their leaves read the clamped last row and column.
TEST_F(V_TerrainBuffers, EveryEditLeavesTheBuffersAsAWholeFill)
{
    struct Edit
    {
        const char* name;
        std::function<void(V_Terrain&)> apply;
    };
    V_CopyList<uint32_t> noPlanes;
    const std::vector<Edit> edits = {
        {"nothing", [](V_Terrain&) {}},
        {"height on a corner of four trees", [](V_Terrain& t) { t.SetVertexHeight(32u, 32u, 2.5f); }},
        {"height by index", [](V_Terrain& t) { t.SetVertexHeight(40u * t.GetNumVertsAcross() + 64u, -1.0f); }},
        {"height on the last column and row", [](V_Terrain& t) { t.SetVertexHeight(80u, 48u, 4.0f); }},
        {"diffuse colour", [](V_Terrain& t) { t.SetDiffuseColor(31u, 5u, V_Color(0xFF102030u)); }},
        {"diffuse colour by index", [](V_Terrain& t) { t.SetDiffuseColor(81u * 3u + 64u, V_Color(0x80405060u)); }},
        {"diffuse alpha", [](V_Terrain& t) { t.SetDiffuseAlpha(64u, 47u, 0.25f); }},
        {"specular colour", [](V_Terrain& t) { t.SetSpecularColor(0u, 48u, V_Color(0x11223344u)); }},
        {"shadow value", [](V_Terrain& t) { t.SetShadowValue(33u, 31u, 40.0f); }},
        {"shadow value by index", [](V_Terrain& t) { t.SetShadowValue(81u * 32u + 79u, 63.0f); }},
        {"shadow colour", [](V_Terrain& t) { t.SetShadowColor(V_Color(0xFF204080u)); }},
        {"cleared shadows", [](V_Terrain& t) { t.ClearShadowValues(); }},
        {"a hole", [](V_Terrain& t) { t.SetVertexFlags(64u, 16u, 1u); }},
        {"a whole vertex",
         [](V_Terrain& t)
         {
             V_TerrainVertex vertex = *static_cast<const V_Terrain&>(t).GetVertex(0);
             vertex.m_Height = 9.0f;
             vertex.m_Flags = 1;
             t.SetVertex(81u * 20u + 32u, &vertex);
         }},
        {"a write through a vertex pointer", [](V_Terrain& t) { t.GetVertex(81u * 2u + 3u)->m_Flags = 1; }},
        // The terrain's copy of heights and normals is made good by the whole fill such a write brings, so a later
        // partial fill of the same leaf writes the new height and normal, not the old.
        {"height and normal through a vertex pointer",
         [](V_Terrain& t)
         {
             V_TerrainVertex* pVertex = t.GetVertex(81u * 10u + 10u);
             pVertex->m_Height = 7.0f;
             pVertex->m_Normal.Set(0.6f, 0.0f, 0.8f);
         }},
        {"a height beside it", [](V_Terrain& t) { t.SetVertexHeight(11u, 10u, 1.5f); }},
        // A brush's row of heights is noted as one change: every leaf the run reaches is filled again.
        {"a run of heights across a tree border",
         [](V_Terrain& t)
         {
             const float heights[] = {1.0f, -2.0f, 3.0f, -4.0f, 5.0f, -6.0f, 7.0f, -8.0f, 9.0f};
             t.SetVertexHeightRun(28u, 17u, 9u, heights);
         }},
        {"a run of heights to the last column",
         [](V_Terrain& t)
         {
             const float heights[] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f};
             t.SetVertexHeightRun(76u, 48u, 5u, heights);
         }},
        {"normals of a brush",
         [](V_Terrain& t)
         {
             V_CopyList<uint32_t> planes, normals;
             for (uint32_t row = 28; row <= 36; ++row)
                 for (uint32_t column = 60; column <= 68; ++column)
                 {
                     t.SetVertexHeight(column, row, static_cast<float>(column % 3) - 1.0f);
                     planes.AddTail(row * t.GetNumVertsAcross() + column);
                     normals.AddTail(row * t.GetNumVertsAcross() + column);
                 }
             t.RebuildSurface(planes, normals);
         }},
        {"a brush's heights with the normals one vertex further",
         [](V_Terrain& t)
         {
             V_CopyList<uint32_t> planes, normals;
             for (uint32_t row = 13; row <= 35; ++row)
                 for (uint32_t column = 13; column <= 35; ++column)
                 {
                     normals.AddTail(row * t.GetNumVertsAcross() + column);
                     if (row == 13 || column == 13 || row == 35 || column == 35)
                         continue;
                     t.SetVertexHeight(column, row, static_cast<float>((column + row) % 7) * 0.1f + 2.0f);
                     planes.AddTail(row * t.GetNumVertsAcross() + column);
                 }
             t.RebuildSurface(planes, normals);
         }},
        // Heights go to the position stream and colours to the colour streams: one fill with both, apart.
        {"heights and a colour in one fill",
         [](V_Terrain& t)
         {
             t.SetVertexHeight(5u, 40u, -2.0f);
             t.SetDiffuseColor(70u, 3u, V_Color(0xFF0A0B0Cu));
             t.SetShadowValue(71u, 4u, 12.0f);
         }},
        {"whole surface",
         [](V_Terrain& t)
         {
             t.SetVertexHeight(10u, 10u, 3.0f);
             t.RebuildSurface();
         }},
        {"a device reset",
         [](V_Terrain& t)
         {
             t.SetVertexHeight(50u, 20u, 1.0f);
             ASSERT_TRUE(V_Rasterizer::ResetDevice(2, D3DFMT_X8R8G8B8));
         }},
    };
    V_Terrain* pTerrain = CreateUnevenTerrain(80, 48, 3, 3);
    ASSERT_NE(pTerrain, nullptr);
    pTerrain->FillStaticBuffers();
    ExpectBuffersAsLaidOut(*pTerrain);
    for (const Edit& edit : edits)
    {
        SCOPED_TRACE(edit.name);
        edit.apply(*pTerrain);
        pTerrain->FillStaticBuffers();
        ExpectBuffersAsLaidOut(*pTerrain);
        // The list form over one tree leaves the others to their own next fill, which still sees the change.
        pTerrain->SetSpecularColor(32u, 16u, V_Color(0x01020304u + static_cast<uint32_t>(edit.name[0])));
        V_PointerList<V_TerrainSubQuadTree> first;
        first.AddTail(pTerrain->GetSubQuadTree(0u, 0u));
        pTerrain->FillStaticBuffers(first);
        pTerrain->FillStaticBuffers();
        ExpectBuffersAsLaidOut(*pTerrain);
    }
}

// New buffers of a large terrain are filled tree beside tree on several threads: they hold what whole fills one tree
// after another give, and the terrain's copies of heights and normals come out good for every vertex, the vertices
// on the borders the trees share and on the short last trees among them (a later partial fill writes from those
// copies). 304 × 128 tiles are enough vertices for two threads; the trees are short across and whole deep.
TEST_F(V_TerrainBuffers, TreesFilledSideBySideHoldWhatFillsOneByOneGive)
{
    V_Terrain* pTerrain = CreateUnevenTerrain(304, 128, 40, 20);
    ASSERT_NE(pTerrain, nullptr);
    const uint32_t across = pTerrain->GetNumVertsAcross();
    ASSERT_GE(V_ParallelThreadsFor(uint64_t(across) * pTerrain->GetNumVertsDeep(), V_GRID_VERTS_PER_THREAD), 2u);
    // Heights and normals written past the terrain's copies: on both sides of a tree border, a corner of four trees,
    // the last column and row.
    struct Cell
    {
        uint32_t column, row;
    };
    const Cell written[] = {{31, 10}, {32, 10}, {10, 32}, {32, 32}, {288, 96}, {304, 20}, {50, 128}, {304, 128}};
    for (const Cell& cell : written)
    {
        V_TerrainVertex* pVertex = pTerrain->GetVertex(cell.row * across + cell.column);
        pVertex->m_Height = 5.0f + static_cast<float>(cell.column);
        pVertex->m_Normal.Set(0.0f, 0.6f, 0.8f);
    }
    pTerrain->CreateBuffers();
    ExpectBuffersAsLaidOut(*pTerrain);
    // A height beside each written vertex refills its leaves in part, the written vertex's position from the copies.
    for (const Cell& cell : written)
        pTerrain->SetVertexHeight(cell.column - 1, cell.row, -1.0f);
    pTerrain->FillStaticBuffers();
    ExpectBuffersAsLaidOut(*pTerrain);

    struct Filled
    {
        std::vector<uint8_t> vertices, diffuse, specular;
        std::vector<uint16_t> indices;
        bool operator==(const Filled&) const = default;
    };
    const auto filled = [&]
    {
        std::vector<Filled> trees;
        for (uint32_t tree = 0; tree < pTerrain->GetNumSubQuadTrees(); ++tree)
        {
            V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(tree % 10, tree / 10);
            trees.push_back({Contents(pSub->GetStaticVertexBuffer()), Contents(pSub->GetStaticDiffuseBuffer()),
                             Contents(pSub->GetStaticSpecularBuffer()), Indices(pSub->GetStaticIndexBuffer())});
        }
        return trees;
    };
    pTerrain->CreateBuffers();
    const std::vector<Filled> sideBySide = filled();
    for (uint32_t tree = 0; tree < pTerrain->GetNumSubQuadTrees(); ++tree)
    {
        V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(tree % 10, tree / 10);
        pSub->NoteBuffersStale();
        pSub->FillStaticBuffers();
    }
    EXPECT_TRUE(filled() == sideBySide);
}

// A brush step's listed trees have their changed leaves rewritten side by side on several threads, while a listed
// tree that also has a colour change, and one whose buffers are stale, fill on their own: all end as the layout says.
// The heights cover enough leaves for two threads.
TEST_F(V_TerrainBuffers, ListedTreesRewrittenSideBySideEndAsTheLayoutSays)
{
    V_Terrain* pTerrain = CreateUnevenTerrain(304, 128, 40, 20);
    ASSERT_NE(pTerrain, nullptr);
    pTerrain->CreateBuffers();
    // Columns 20 to 180 and rows 10 to 100: across trees 0 to 5 and 0 to 3, their borders among them.
    std::vector<float> heights(161);
    for (uint32_t row = 10; row <= 100; ++row)
    {
        for (uint32_t k = 0; k < heights.size(); ++k)
            heights[k] = static_cast<float>((row * 3 + k) % 11) * 0.5f - 2.0f;
        pTerrain->SetVertexHeightRun(20, row, static_cast<uint32_t>(heights.size()), heights.data());
    }
    ASSERT_GE(V_ParallelThreadsFor(161ull * 91 * 9 / 4, V_SHAPE_VERTS_PER_THREAD), 2u);
    pTerrain->SetDiffuseColor(70u, 40u, V_Color(0xFF0A0B0Cu));
    pTerrain->GetSubQuadTree(1, 1)->NoteBuffersStale();
    V_PointerList<V_TerrainSubQuadTree> listed;
    for (uint32_t j = 0; j < 4; ++j)
        for (uint32_t i = 0; i < 6; ++i)
            listed.AddTail(pTerrain->GetSubQuadTree(i, j));
    pTerrain->FillStaticBuffers(listed);
    ExpectBuffersAsLaidOut(*pTerrain);
}

// The per-frame coordinates of a visible leaf come from its lookup bytes: U grows along the columns, V falls along
// the rows.
// Passes set up after the terrain was built get their own coordinate buffers; the static buffers are kept and take
// only the changes noted since they were filled.
TEST_F(V_TerrainBuffers, PassBuffersKeepTheStaticBuffers)
{
    V_Terrain* pTerrain = CreateUnevenTerrain(64, 64, 5, 7);
    ASSERT_NE(pTerrain, nullptr);
    ASSERT_EQ(pTerrain->GetDynamicTextureCoordinateBuffer(2), V_INVALID_HANDLE);
    std::vector<HVVERTEXBUFFER> staticBuffers;
    for (uint32_t tree = 0; tree < pTerrain->GetNumSubQuadTrees(); ++tree)
        staticBuffers.push_back(pTerrain->GetSubQuadTree(tree % 2, tree / 2)->GetStaticVertexBuffer());
    const uint32_t memoryBefore = pTerrain->GetBufferMemory();

    pTerrain->SetNumDrawPasses(3);
    for (uint32_t pass = 0; pass < 3; ++pass)
    {
        pTerrain->SetNumStages(pass, 1);
        pTerrain->SetStageTexCoordSet(pass, 0, 0);
    }
    pTerrain->SetVertexHeight(40, 33, 12.0f);
    pTerrain->CreatePassBuffers();

    for (uint32_t pass = 0; pass < 3; ++pass)
        EXPECT_NE(pTerrain->GetDynamicTextureCoordinateBuffer(pass), V_INVALID_HANDLE) << pass;
    for (uint32_t tree = 0; tree < pTerrain->GetNumSubQuadTrees(); ++tree)
        EXPECT_EQ(pTerrain->GetSubQuadTree(tree % 2, tree / 2)->GetStaticVertexBuffer(), staticBuffers[tree]) << tree;
    ExpectBuffersAsLaidOut(*pTerrain);
    EXPECT_GT(pTerrain->GetBufferMemory(), memoryBefore);
}

TEST_F(V_TerrainBuffers, DynamicCoordinatesOfVisibleLeaves)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    StreamSetsEightToTen(*pTerrain);
    pTerrain->UpdateVisibility(TerrainTest::BoxFrustum(-1000, -1000, 1000, 1000));
    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(1, 0);
    ASSERT_GT(pSub->GetVisibleLeafNodes().GetSize(), 0u);
    pSub->UpdateDynamicTextureCoordinates();

    const V_TerrainSubQuadTreeLeafNode* pLeaf = pSub->GetLeafNode(pSub->GetLeafNodeIndex(2, 4));
    // Tile (34, 4) of a set spanning 64 tiles: U index 34, V index 64 − 4.
    EXPECT_EQ(pLeaf->m_BaseLookupU[0][1], 34);
    EXPECT_EQ(pLeaf->m_BaseLookupV[0][1], 60);
    const std::vector<uint8_t> coordinates = Contents(pTerrain->GetDynamicTextureCoordinateBuffer(0));
    const size_t vertex = size_t(pLeaf->m_FirstVertex) + 1 * 3 + 2;
    EXPECT_FLOAT_EQ(FloatAt(coordinates, vertex * 24 + 8), 36.0f / 64.0f);
    EXPECT_FLOAT_EQ(FloatAt(coordinates, vertex * 24 + 12), 59.0f / 64.0f);
}

// A coordinate at the end of its set's table (a damaged level's) puts the leaf's further columns past the table: they
// take its last entry, without a report.
TEST_F(V_TerrainBuffers, DynamicCoordinatesPastTheEndOfTheirTableTakeItsLastEntry)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    StreamSetsEightToTen(*pTerrain);
    pTerrain->SetTextureCoordinateU(9, 34, 4, 1.0f);
    pTerrain->UpdateTextureCoordinateLookups();
    pTerrain->UpdateVisibility(TerrainTest::BoxFrustum(-1000, -1000, 1000, 1000));
    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(1, 0);
    pSub->UpdateDynamicTextureCoordinates();

    const V_TerrainSubQuadTreeLeafNode* pLeaf = pSub->GetLeafNode(pSub->GetLeafNodeIndex(2, 4));
    EXPECT_EQ(pLeaf->m_BaseLookupU[0][1], 64);
    const std::vector<uint8_t> coordinates = Contents(pTerrain->GetDynamicTextureCoordinateBuffer(0));
    for (size_t column = 0; column < 3; ++column)
        EXPECT_FLOAT_EQ(FloatAt(coordinates, (size_t(pLeaf->m_FirstVertex) + column) * 24 + 8), 1.0f) << column;
}

TEST_F(V_TerrainBuffers, LayoutsTheTreesCannotHoldAreRefused)
{
    struct Case
    {
        float width;
        uint32_t subQuadTree, leafLimit;
    };
    // Sides not the leaf size times a power of two (at least 2), terrains not whole leaves, too many vertices.
    for (const Case& k : {Case{64, 24, 2}, Case{64, 2, 2}, Case{63, 32, 2}, Case{512, 256, 2}, Case{64, 32, 3}})
    {
        V_TerrainInitParams params;
        DefaultParams(params, 64.0f, 64.0f);
        params.m_WorldWidth = k.width;
        params.m_NumTilesAcrossPerSubQuadTree = params.m_NumTilesDeepPerSubQuadTree = k.subQuadTree;
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = k.leafLimit;
        const uint32_t before = V_TerrainManager::GetNumTerrains();
        EXPECT_EQ(V_TerrainManager::CreateTerrain(params), V_INVALID_HANDLE) << k.width << " " << k.subQuadTree;
        EXPECT_EQ(V_TerrainManager::GetNumTerrains(), before);
    }
}

// Non-common channels of 4 and 6 tiles give leaves of 2; one of 8 with limits of 4 gives 4; only common channels
// with sub-quad-trees of 32 × 16 give 32.
TEST(V_TerrainLeafSize, FromChannelsAndLimits)
{
    struct Case
    {
        std::initializer_list<TerrainTest::ChannelInfo> channels;
        uint32_t subAcross, subDeep, limit, leafSize;
    };
    for (const Case& k :
         {Case{{{4, 4, false}, {6, 6, false}}, 32, 32, V_MAX_ULONG, 2},
          Case{{{8, 8, false}, {64, 16, true}}, 32, 32, 4, 4}, Case{{{2, 2, true}}, 32, 16, V_MAX_ULONG, 32}})
    {
        V_Terrain terrain;
        ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 64, 64));
        V_TerrainInitParams params;
        TerrainTest::FillParams(params, k.channels, {{2, 2, false}});
        ASSERT_TRUE(terrain.InitTextureChannels(params));
        terrain.InitQuadTrees(k.subAcross, k.subDeep, k.limit, k.limit);
        EXPECT_EQ(terrain.GetNumTilesAcrossPerLeafNode(), k.leafSize);
        EXPECT_EQ(terrain.GetNumVertsPerLeafNode(), (k.leafSize + 1) * (k.leafSize + 1));
        EXPECT_EQ(terrain.GetNumIndicesPerLeafNode(), 6 * k.leafSize * k.leafSize);
    }
}

// A level file can name sub-quad-trees of no tiles while its channels still give a leaf size.
TEST(V_TerrainLeafSize, SubQuadTreesOfNoTilesAreRefused)
{
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 64, 64));
    V_TerrainInitParams params;
    TerrainTest::FillParams(params, {{4, 4, false}}, {{2, 2, false}});
    ASSERT_TRUE(terrain.InitTextureChannels(params));
    EXPECT_FALSE(terrain.InitQuadTrees(0, 0, V_MAX_ULONG, V_MAX_ULONG));
}

TEST_F(V_TerrainBuffers, ManagerRefreshesBuffersOfVisibleTerrains)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    pTerrain->SetVertexHeight(5u, 5u, 9.0f);
    pTerrain->SetDiffuseColor(5u, 5u, V_Color(0xFF102030u));
    V_TerrainSubQuadTree* pSub = pTerrain->GetSubQuadTree(0, 0);
    const uint32_t leaf = pSub->GetLeafNodeIndex(4, 4);
    const size_t vertex = size_t(pSub->GetLeafNode(leaf)->m_FirstVertex) + 1 * 3 + 1;
    pTerrain->SetVisible(false);
    V_TerrainManager::UpdateStaticBuffers(false);
    V_TerrainManager::UpdateStaticDiffuseBuffers(false);
    EXPECT_EQ(FloatAt(Contents(pSub->GetStaticVertexBuffer()), vertex * 24 + 8), 0.0f);
    V_TerrainManager::UpdateStaticDiffuseBuffers(true);
    EXPECT_EQ(V_ReadU32(Contents(pSub->GetStaticDiffuseBuffer()).data() + vertex * 4), 0xFF102030u);
    V_TerrainManager::UpdateStaticBuffers(true);
    EXPECT_EQ(FloatAt(Contents(pSub->GetStaticVertexBuffer()), vertex * 24 + 8), 9.0f);
}

// The manager's pass runs each visible terrain against the view: from high above, every leaf; looking away, none.
TEST_F(V_TerrainBuffers, ManagerVisibilityFollowsTheView)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(16, 40, 300), V_Vector(16, 40, 0), V_Vector(0, 1, 0));
    V_TerrainManager::UpdateVisibility();
    EXPECT_EQ(pTerrain->GetVisibleLeafNodes().GetSize(), 4u * 256u);
    EXPECT_EQ(pTerrain->GetVisibleSubQuadTrees().GetSize(), 4u);

    V_Rasterizer::SetViewMatrix(V_Vector(16, 40, 300), V_Vector(16, 40, 600), V_Vector(0, 1, 0));
    pTerrain->SetVisible(false);
    V_TerrainManager::UpdateVisibility();
    EXPECT_EQ(pTerrain->GetVisibleLeafNodes().GetSize(), 4u * 256u);
    pTerrain->SetVisible(true);
    V_TerrainManager::UpdateVisibility();
    EXPECT_EQ(pTerrain->GetVisibleLeafNodes().GetSize(), 0u);
}

// The debug drawings: a red wire sphere around each visible leaf, and the quad trees' node spheres coloured by
// depth. Both frames are kept as pictures when VORNE_TEST_PNG_DIR names a folder.
TEST_F(V_TerrainBuffers, DebugSpheresDrawAroundTheLeavesAndNodes)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    ASSERT_TRUE(V_RUT::CreateBuffers());
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(-8, 16, 24), V_Vector(-8, 16, 3), V_Vector(0, 1, 0));
    pTerrain->UpdateVisibility();
    ASSERT_GT(pTerrain->GetVisibleLeafNodes().GetSize(), 0u);
    const auto count = [](const std::vector<DWORD>& frame, DWORD colour)
    { return std::count_if(frame.begin(), frame.end(), [colour](DWORD pixel) { return (pixel | 0xFF000000u) == colour; }); };

    // Nothing while the switch is off.
    const std::vector<DWORD> empty = DrawnFrame("terrain-no-spheres", [&] { pTerrain->DrawLeafNodeSpheres(); });
    EXPECT_EQ(count(empty, 0xFF000000u), static_cast<std::ptrdiff_t>(empty.size()));
    pTerrain->SetShowLeafNodeSpheres(true);
    const std::vector<DWORD> leaves = DrawnFrame("terrain-leaf-spheres", [&] { V_TerrainManager::DrawLeafNodeSpheres(); });
    EXPECT_GT(count(leaves, 0xFFFF0000u), 1000);
    const std::vector<DWORD> nodes = DrawnFrame("terrain-quadtree-spheres", [&] { pTerrain->GetSuperQuadTree().DrawBoundingSpheres(); });
    EXPECT_GT(count(nodes, 0xFF00FFFFu), 0) << "the roots, cyan";
    EXPECT_GT(count(nodes, 0xFFFFFF00u), 0) << "depth 2, yellow";
}

// What a brush's list refresh leaves in the buffers draws the very frame a whole rebuild draws. The frames before the
// brush, after it and after the whole rebuild are kept as pictures when VORNE_TEST_PNG_DIR names a folder.
TEST_F(V_TerrainBuffers, ABrushDrawsTheFrameOfAWholeRebuild)
{
    V_Terrain* pTerrain = CreateTerrain();
    ASSERT_NE(pTerrain, nullptr);
    const uint32_t across = pTerrain->GetNumVertsAcross(), deep = pTerrain->GetNumVertsDeep();
    for (uint32_t row = 0; row < deep; ++row)
        for (uint32_t column = 0; column < across; ++column)
        {
            pTerrain->SetVertexHeight(column, row,
                                      std::sin(static_cast<float>(column) * 0.2f) *
                                          std::cos(static_cast<float>(row) * 0.15f) * 4.0f);
            pTerrain->SetDiffuseColor(column, row, V_Color(0xFF000000u | (column * 4u) << 16 | 0x8000u | row * 4u));
        }
    pTerrain->RebuildSurface();
    pTerrain->FillStaticBuffers();
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(16, -12, 30), V_Vector(16, 40, 0), V_Vector(0, 0, 1));
    pTerrain->UpdateVisibility();
    ASSERT_GT(pTerrain->GetVisibleLeafNodes().GetSize(), 0u);
    const auto drawn = [&](const char* name) { return DrawnFrame(name, [&] { pTerrain->Draw(); }); };
    const std::vector<DWORD> before = drawn("terrain-brush-before");

    // A mound of 20 × 20 vertices across the four trees' corner, as the editor's brush rebuilds it.
    V_CopyList<uint32_t> planes, normals;
    for (uint32_t row = 21; row <= 42; ++row)
        for (uint32_t column = 21; column <= 42; ++column)
        {
            normals.AddTail(row * across + column);
            if (row == 21 || column == 21 || row == 42 || column == 42)
                continue;
            const float dx = static_cast<float>(column) - 31.5f, dy = static_cast<float>(row) - 31.5f;
            pTerrain->SetVertexHeight(column, row, 16.0f - (dx * dx + dy * dy) * 0.15f);
            planes.AddTail(row * across + column);
        }
    pTerrain->RebuildSurface(planes, normals);
    V_PointerList<V_TerrainSubQuadTree> touched;
    for (uint32_t j = 0; j < 2; ++j)
        for (uint32_t i = 0; i < 2; ++i)
            touched.AddTail(pTerrain->GetSubQuadTree(i, j));
    pTerrain->FillStaticBuffers(touched);
    const std::vector<DWORD> after = drawn("terrain-brush-after");
    EXPECT_NE(after, before);

    pTerrain->RebuildSurface();
    pTerrain->FillStaticBuffers();
    EXPECT_EQ(drawn("terrain-brush-whole"), after);
}
