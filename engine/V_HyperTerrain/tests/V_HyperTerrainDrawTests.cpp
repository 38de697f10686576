/*
 * Checks how the first-generation grid turns its vertex levels into buffers and pictures. A
 * typical test gets the terrain's visible leaf nodes, sets each texture tile's level of detail
 * from the eye, fills the vertex buffer for one level at a time, and reads the buffers or the
 * rendered frame back. Those steps depend on each other: visibility and tile levels are stored,
 * not worked out on demand, so they must be refreshed after the view changes. A leaf node covers
 * one texture tile of 2 × 2 terrain tiles, and a fill holds at most 1280 tiles.
 */
#include "HyperTerrainFixture.h"

#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using HyperTerrainTest::HyperTerrainFixture;

namespace
{
using LeafNodes = V_PointerList<V_TerrainSubQuadTreeLeafNode>;

// Walks from the head and gives null past the end, so a caller comparing it with a resume node
// should know the list is long enough.
V_TerrainSubQuadTreeLeafNode* LeafAt(LeafNodes& leaves, uint32_t index)
{
    LeafNodes::Node* hNode = leaves.GetHeadNode();
    for (uint32_t i = 0; hNode && i < index; ++i)
        hNode = hNode->next;
    return hNode ? hNode->element : nullptr;
}

// Adds up the strips of all the grid's textures. Each fill replaces the strips of the one before,
// so this counts the latest fill, not a whole draw.
uint32_t NumStrips(V_HyperTerrain& grid)
{
    uint32_t strips = 0;
    for (HVHYPERTERRAINTEXTURE hNode = grid.GetTextureList().GetHeadNode(); hNode; hNode = hNode->next)
        strips += hNode->element->m_Strips.GetSize();
    return strips;
}
} // namespace

// The helpers share m_pTerrain, which stays null until GridInView has run; ViewOnlyLeafAt needs
// it.
class V_HyperTerrainDraw : public HyperTerrainFixture
{
protected:
    // A 64 × 64 flat terrain with every leaf node in view from high above, and a grid of 7 vertices a tile edge.
    V_HyperTerrain* GridInView()
    {
        m_pTerrain = FlatTerrain();
        V_HyperTerrain* pGrid = NewGrid(m_pTerrain);
        if (!pGrid)
            return nullptr;
        // The terrain's visibility comes first because it fills the list of leaf nodes that the
        // fills walk through.
        m_pTerrain->UpdateVisibility();
        pGrid->UpdateTextureTileVisibility();
        return pGrid;
    }

    // Leaves only the leaf node of the given tile in view.
    void ViewOnlyLeafAt(uint32_t tileX, uint32_t tileY)
    {
        // This edits the terrain's own list, so a later UpdateVisibility would bring the other
        // leaf nodes back.
        LeafNodes& leaves = m_pTerrain->GetVisibleLeafNodes();
        V_TerrainSubQuadTreeLeafNode* pKeep = nullptr;
        for (LeafNodes::Node* hNode = leaves.GetHeadNode(); hNode; hNode = hNode->next)
            if (hNode->element->GetTileX() == tileX && hNode->element->GetTileY() == tileY)
                pKeep = hNode->element;
        // The node is looked up before the list is emptied. A failed assertion leaves only this
        // helper, and the calling test carries on with the full list.
        ASSERT_TRUE(pKeep);
        leaves.RemoveAll();
        leaves.AddTail(pKeep);
    }

    V_Terrain* m_pTerrain = nullptr;
};

TEST_F(V_HyperTerrainDraw, LevelsOfDetailStepAcrossTheTile)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    struct Case
    {
        uint32_t level, verts, indices;
    };
    // Level n keeps every (n + 1)th vertex of the six steps along an edge: 7, 4, 3 and 2 vertices
    // for levels 0, 1, 2 and 5. With v vertices an edge a tile takes v × (2v - 1) indices, such as
    // 7 × 13 = 91, which includes the repeats that join rows and tiles.
    for (const Case c : {Case{0, 7, 91}, Case{1, 4, 28}, Case{2, 3, 15}, Case{5, 2, 6}})
    {
        pGrid->SetLOD(c.level);
        EXPECT_EQ(pGrid->GetLODVertsPerTileEdge(), c.verts) << c.level;
        EXPECT_EQ(pGrid->GetIndicesPerTile(), c.indices) << c.level;
    }
    // Creation leaves the coarsest level.
    EXPECT_EQ(NewGrid(FlatTerrain(32.0f, 32.0f))->GetLOD(), V_HYPER_TERRAIN_COARSEST_LOD);

    // One strip of tiles joined by repeated indices.
    const std::vector<uint16_t> coarse = Indices(pGrid->GetIndexBuffer(3));
    ASSERT_EQ(coarse.size(), 6u * V_HYPER_TERRAIN_TILES_PER_FILL);
    // The first and the last index of each tile are doubled. The triangles this makes have no
    // area, so one strip can jump from vertex 3 to vertex 4 without drawing anything between the
    // tiles.
    EXPECT_EQ(std::vector<uint16_t>(coarse.begin(), coarse.begin() + 12),
              (std::vector<uint16_t>{0, 0, 2, 1, 3, 3, 4, 4, 6, 5, 7, 7}));
    const std::vector<uint16_t> fine = Indices(pGrid->GetIndexBuffer(0));
    ASSERT_EQ(fine.size(), 91u * V_HYPER_TERRAIN_TILES_PER_FILL);
    EXPECT_EQ(std::vector<uint16_t>(fine.begin(), fine.begin() + 4), (std::vector<uint16_t>{0, 0, 7, 1}));
    // After the doubled start, the first row of quads takes 14 indices, which alternate between
    // vertex rows 0 and 1 and end at vertex 13.
    EXPECT_EQ(fine[14], 13);
    EXPECT_EQ(fine[15], 13) << "the turn to the next row";
    EXPECT_EQ(fine[90], 42) << "an odd row count ends at the last row's first vertex";
    EXPECT_EQ(fine[91], 49) << "the next tile";
    // The last tile starts at vertex 1279 × 49 = 62671 and ends at 62713, so a full fill at the
    // finest level still fits 16-bit indices.
    EXPECT_EQ(fine.back(), 1280 * 49 - 49 + 42);

    // One texture spans 4 × 4 texture tiles; v runs against y.
    const std::vector<uint8_t> uv = Contents(pGrid->GetUVVertexBuffer(0, 0));
    float first[2], last[2];
    std::memcpy(first, uv.data(), sizeof(first));
    // Skips three tiles of 49 vertices and then 48 more, to the far corner of the fourth tile, at
    // 8 bytes a vertex. That corner ends the texture tile, a quarter of the texture from the start
    // in both directions.
    std::memcpy(last, uv.data() + (3 * 49 + 48) * 8, sizeof(last));
    EXPECT_FLOAT_EQ(first[0], 0.0f);
    EXPECT_FLOAT_EQ(first[1], 0.25f);
    EXPECT_FLOAT_EQ(last[0], 0.25f);
    EXPECT_FLOAT_EQ(last[1], 0.0f);
}

TEST_F(V_HyperTerrainDraw, TextureTileLevelsFollowTheDistanceToTheEye)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    struct Case
    {
        float height;
        uint32_t firstLevel, level;
    };
    // The eye looks straight down on flat ground at height 0, so its height is the distance. A
    // limit belongs to the coarser side: 29.9 gives level 0 and 30.0 gives level 1. From 70 on the
    // coarsest level, 5, applies, and the last case shows that the first level is a lower bound.
    const Case cases[] = {{10.0f, 0, 0}, {29.9f, 0, 0}, {30.0f, 0, 1}, {69.9f, 0, 2}, {70.0f, 0, 5}, {10.0f, 1, 1}};
    for (const Case& c : cases)
    {
        LookFrom(V_Vector(10.0f, 10.0f, c.height), V_Vector(10.0f, 10.0f, 0.0f));
        pGrid->SetFirstLODLevel(c.firstLevel);
        // The level is stored for the tile, so it has to be updated after both the view and the
        // first level are set.
        pGrid->UpdateTextureTileLOD(10.0f, 10.0f);
        EXPECT_EQ(pGrid->GetTextureTileLOD(10.0f, 10.0f), c.level) << c.height;
    }
}

TEST_F(V_HyperTerrainDraw, AFillHoldsWholeTextureTilesAndTheNextStartsWhereItStopped)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    LeafNodes& leaves = m_pTerrain->GetVisibleLeafNodes();
    // 64 × 64 tiles in leaf nodes of 2 × 2 make 1024.
    ASSERT_EQ(leaves.GetSize(), 1024u);
    pGrid->UpdateTextureTileLODs(); // all coarse from 600 units
    pGrid->SetLOD(V_HYPER_TERRAIN_COARSEST_LOD);

    // 1280 tiles are 320 texture tiles of four.
    EXPECT_FALSE(pGrid->FillVertexBuffer());
    EXPECT_EQ(pGrid->GetResumeLeafNode(), LeafAt(leaves, 320));
    EXPECT_EQ(NumStrips(*pGrid), 320u);
    EXPECT_FALSE(pGrid->IsDirty());
    const V_HyperTerrainStrip& second =
        *pGrid->GetTextureList().GetHeadNode()->element->m_Strips.GetHeadNode()->next->element;
    // A strip covers one texture tile, so the second starts after four tiles of six indices, at
    // 24.
    EXPECT_EQ(second.m_FirstIndex, 4u * 6u);

    const std::vector<uint8_t> positions = Contents(pGrid->GetPositionVertexBuffer());
    V_HyperTerrainPositionVertex vertex;
    // At the coarsest level a tile has four vertices, so index 3 is the corner one unit on in both
    // x and y.
    std::memcpy(&vertex, positions.data() + 3 * sizeof(vertex), sizeof(vertex)); // first tile's far corner
    V_Vector corner;
    m_pTerrain->GetVertexPosition(LeafAt(leaves, 0)->GetTileX(), LeafAt(leaves, 0)->GetTileY(), corner);
    EXPECT_FLOAT_EQ(vertex.x, corner.x + 1.0f);
    EXPECT_FLOAT_EQ(vertex.y, corner.y + 1.0f);
    // Terrain height and level are both zero, so what remains is the 0.01 by which the grid is
    // drawn above the ground.
    EXPECT_FLOAT_EQ(vertex.z, 0.01f);
    EXPECT_NEAR(vertex.nz, 1.0f, 0.01f);

    pGrid->FillVertexBuffer();
    EXPECT_EQ(pGrid->GetResumeLeafNode(), LeafAt(leaves, 640));
    pGrid->FillVertexBuffer();
    EXPECT_EQ(pGrid->GetResumeLeafNode(), LeafAt(leaves, 960));
    pGrid->FillVertexBuffer();
    // 1024 = 3 × 320 + 64: the fourth fill takes the last 64 leaf nodes and leaves nothing to
    // resume from.
    EXPECT_EQ(pGrid->GetResumeLeafNode(), nullptr);
    EXPECT_EQ(NumStrips(*pGrid), 64u);

    // At a finer level every texture tile wants a coarser one.
    pGrid->SetLOD(0);
    EXPECT_TRUE(pGrid->FillVertexBuffer());
    EXPECT_EQ(NumStrips(*pGrid), 0u);
    EXPECT_TRUE(pGrid->IsDirty());
}

TEST_F(V_HyperTerrainDraw, SeamsCloseTheEdgeToACoarserNeighbour)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    ViewOnlyLeafAt(10, 10);
    // West of the texture tile at (10, 10), 29.8 units away: its right neighbour, two tiles on, is 30.1 units away.
    LookFrom(V_Vector(6.0f, 10.0f, 29.5f), V_Vector(10.0f, 10.0f, 0.0f));
    // Both tiles are updated by hand because a seam compares their stored levels, and only one of
    // the two has its leaf node in view.
    pGrid->UpdateTextureTileLOD(10.0f, 10.0f);
    pGrid->UpdateTextureTileLOD(12.0f, 10.0f);
    ASSERT_EQ(pGrid->GetTextureTileLOD(10.0f, 10.0f), 0u);
    ASSERT_EQ(pGrid->GetTextureTileLOD(12.0f, 10.0f), 1u);
    // Along a tile edge the finer side has six steps and the coarser three. One triangle closes
    // each coarse step, over two fine ones, which is why its third corner lies 2/6 further along
    // y.
    EXPECT_EQ(pGrid->BuildSeams(), 6u) << "three triangles for each of the two edge tiles";
    const std::vector<uint8_t> seams = Contents(pGrid->GetSeamVertexBuffer());
    V_HyperTerrain2MeshVertex triangle[3];
    std::memcpy(triangle, seams.data(), sizeof(triangle));
    EXPECT_FLOAT_EQ(triangle[0].x, 12.0f);
    EXPECT_FLOAT_EQ(triangle[0].y, 10.0f);
    EXPECT_FLOAT_EQ(triangle[2].x, 12.0f);
    EXPECT_NEAR(triangle[2].y, 10.0f + 2.0f / 6.0f, 1e-5f);
    EXPECT_EQ(triangle[0].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(triangle[0].specular, 0xFF000000u);

    // The neighbour at the same level: no seam.
    LookFrom(V_Vector(10.0f, 10.0f, 20.0f), V_Vector(10.0f, 10.0f, 0.0f));
    // Just the neighbour is updated. The tile at (10, 10) still holds level 0, and from about 20
    // units away the neighbour now gets 0 as well.
    pGrid->UpdateTextureTileLOD(12.0f, 10.0f);
    EXPECT_EQ(pGrid->BuildSeams(), 0u);
}

TEST_F(V_HyperTerrainDraw, CornerColoursBlendAcrossATile)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    const V_Color same[4] = {V_Color(0x80402010u), V_Color(0x80402010u), V_Color(0x80402010u), V_Color(0x80402010u)};
    // Blending four equal colours must return that colour exactly, with no channel drifting
    // through rounding.
    EXPECT_EQ(pGrid->BlendCornerColors(3, 2, same).GetPacked(), 0x80402010u);
    // Corner 0 belongs to column 0, row 0 and corner 3 to column 6, row 6, the far vertex of a
    // tile with seven vertices an edge; both must come out unblended.
    const V_Color corners[4] = {V_Color(0xFFFF0000u), V_Color(0xFF00FF00u), V_Color(0xFF0000FFu), V_Color(0xFFFFFFFFu)};
    EXPECT_EQ(pGrid->BlendCornerColors(0, 0, corners).GetPacked(), 0xFFFF0000u);
    EXPECT_EQ(pGrid->BlendCornerColors(6, 6, corners).GetPacked(), 0xFFFFFFFFu);
    // Half way along the bottom edge: half red, half green, blended with the left edge's red.
    const V_Color middle = pGrid->BlendCornerColors(3, 0, corners);
    EXPECT_GT(middle.GetRed(), middle.GetGreen());
    EXPECT_GT(middle.GetGreen(), 0u);
}

TEST_F(V_HyperTerrainDraw, AHiddenGridDrawsNothing)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    // Level 1 serves as a marker. A completed draw sets the level back to 0, so finding 1
    // afterwards shows that the hidden grid returned before doing anything.
    pGrid->SetLOD(1);
    pGrid->Show(false);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    pGrid->Draw();
    EXPECT_EQ(pGrid->GetLOD(), 1u) << "not even the level reset at the end";
    EXPECT_EQ(NumStrips(*pGrid), 0u);
    pGrid->Show(true);
    pGrid->Draw();
    V_Rasterizer::EndScene();
    EXPECT_EQ(pGrid->GetLOD(), 0u);
    EXPECT_EQ(NumStrips(*pGrid), 64u) << "the last of four fills";
}

// A raised mound of rock on the grid, seen from the south just above the ground, so that it stands against the sky:
// its target heights drawn, then the flat base.
TEST_F(V_HyperTerrainDraw, AMoundDrawsAboveTheBase)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    const HVHYPERTERRAINTEXTURE hRock = pGrid->AddTextureByID(TerrainTest::ROCK_TEXTURE);
    pGrid->SetTexture(hRock);
    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    for (uint32_t i = 0; i < pGrid->GetNumVertices(); ++i)
    {
        V_Vector p;
        pGrid->GetVertexPosition(i, p);
        const float d2 = (p.x - 28.0f) * (p.x - 28.0f) + (p.y - 28.0f) * (p.y - 28.0f);
        // The level falls from 30 at (28, 28) to 0 four units away. One level is 25.5 / 255 = 0.1
        // units, so the mound is 3 units high.
        pVertices[i].m_TargetLevel = pVertices[i].m_CurrentLevel =
            static_cast<uint8_t>(std::max(0.0f, 30.0f * (1.0f - d2 / 16.0f)));
    }
    // The levels were written straight into the vertex array, past the grid's own methods, so tile
    // visibility is worked out again here.
    pGrid->UpdateTextureTileVisibility();
    V_Rasterizer::SetAmbientLightColor(V_COLOR_WHITE);
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    LookFrom(V_Vector(28.0f, 12.0f, 1.5f), V_Vector(28.0f, 28.0f, 1.0f));
    // The camera has moved since GridInView, and the leaf nodes in view must match the new one
    // before drawing.
    m_pTerrain->UpdateVisibility();

    const auto drawn = [&](const char* name, void (V_HyperTerrain::*draw)())
    {
        return DrawnFrame(name,
                          [&]
                          {
                              // Marks the grid dirty inside each draw, so that the base is not
                              // drawn from the buffers the mound left behind.
                              pGrid->SetDirty();
                              (pGrid->*draw)();
                          });
    };
    const std::vector<DWORD> mound = drawn("hyper-terrain-grid", &V_HyperTerrain::Draw);
    EXPECT_GT(Lit(mound), static_cast<std::ptrdiff_t>(mound.size() / 4));
    EXPECT_GT(NumStrips(*pGrid), 0u);
    const std::vector<DWORD> base = drawn("hyper-terrain-grid-base", &V_HyperTerrain::DrawBase);
    EXPECT_GT(Lit(base), static_cast<std::ptrdiff_t>(base.size() / 4));
    EXPECT_GT(Lit(mound), Lit(base) + 2000) << "the mound rises above the horizon";
}

// Unlit ground (specular alpha below 254) keeps showing the previous level; lit ground the current one, which then
// becomes the previous.
TEST_F(V_HyperTerrainDraw, TheAnimatedFillShowsThePreviousLevelWhereTheGroundIsUnlit)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    ViewOnlyLeafAt(10, 10);
    // Rows 10 and 11 go dark while row 12 keeps its light, so the one leaf node in view has unlit
    // corners and a lit far edge.
    for (uint32_t column = 10; column <= 12; ++column)
        for (uint32_t row = 10; row <= 11; ++row)
            m_pTerrain->SetSpecularColor(column, row, V_Color(0x00000000u));
    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    for (uint32_t i = 0; i < pGrid->GetNumVertices(); ++i)
    {
        // Current level 10 and previous level 0 are one unit of height apart, which shows in the
        // buffer which of the two a vertex used.
        pVertices[i].m_TargetLevel = pVertices[i].m_CurrentLevel = 10;
        pVertices[i].m_PreviousLevel = 0;
    }
    pGrid->UpdateTextureTileLODs();
    pGrid->SetLOD(V_HYPER_TERRAIN_COARSEST_LOD);
    pGrid->FillVertexBufferAnimated();
    const std::vector<uint8_t> positions = Contents(pGrid->GetPositionVertexBuffer());
    V_HyperTerrainPositionVertex unlit, lit;
    std::memcpy(&unlit, positions.data(), sizeof(unlit));                // tile (10, 10), its corner
    // The fourth tile's fourth vertex: 3 × 4 + 3 = 15.
    std::memcpy(&lit, positions.data() + 15 * sizeof(lit), sizeof(lit)); // tile (11, 11), far corner (12, 12)
    EXPECT_FLOAT_EQ(unlit.z, 0.01f);
    EXPECT_EQ(pVertices[pGrid->GetVertexIndexAt(10.0f, 10.0f)].m_PreviousLevel, 0);
    // Level 10 is 1.0 units, plus the 0.01 offset.
    EXPECT_NEAR(lit.z, 1.01f, 1e-4f);
    EXPECT_EQ(pVertices[pGrid->GetVertexIndexAt(12.0f, 12.0f)].m_PreviousLevel, 10);

    // The animated draw steps the levels first: step time 100, two steps 250 ms on.
    pVertices[0].m_TargetLevel = 20;
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    // The time is given relative to the grid's last animation time. 250 holds two whole steps of
    // 100, and each moves the current level by one towards the target of 20: 10, 11, 12.
    pGrid->DrawAnimated(pGrid->GetLastAnimationTime() + 250);
    V_Rasterizer::EndScene();
    EXPECT_EQ(pVertices[0].m_CurrentLevel, 12);
    EXPECT_EQ(pGrid->GetLOD(), 0u);
}

TEST_F(V_HyperTerrainDraw, LeafNodesResampleTheirBaseHeights)
{
    V_HyperTerrain* pGrid = GridInView();
    ASSERT_TRUE(pGrid);
    // A base height of 99 marks every vertex, so whatever still reads 99 later was not resampled.
    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    for (uint32_t i = 0; i < pGrid->GetNumVertices(); ++i)
        pVertices[i].m_BaseHeight = 99.0f;
    ViewOnlyLeafAt(10, 10);
    pGrid->ResampleLeafNode(m_pTerrain->GetVisibleLeafNodes().GetHeadNode()->element);
    EXPECT_FLOAT_EQ(pGrid->GetBaseHeightAt(10.0f, 10.0f), 0.0f);
    EXPECT_FLOAT_EQ(pGrid->GetBaseHeightAt(11.9f, 11.9f), 0.0f);
    // The leaf node spans 10 to 12 in x, so a point at 12.5 keeps its mark.
    EXPECT_FLOAT_EQ(pGrid->GetBaseHeightAt(12.5f, 10.0f), 99.0f);
    // ViewOnlyLeafAt cut down the leaf nodes only. The list of visible sub-quadtrees is still
    // complete and reaches (40.5, 60.5).
    pGrid->ResampleSubQuadTrees(&m_pTerrain->GetVisibleSubQuadTrees());
    EXPECT_FLOAT_EQ(pGrid->GetBaseHeightAt(40.5f, 60.5f), 0.0f);
    // Both calls must accept null and simply return.
    pGrid->ResampleLeafNode(nullptr);
    pGrid->ResampleSubQuadTrees(nullptr);
}
