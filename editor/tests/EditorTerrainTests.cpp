/*
 * Checks how an editor terrain layer records edits, accepts patches, names slope node sets, looks
 * up atlas coordinates, changes terrain set, and answers for clouds, lakes and lights. The tests
 * build a flat layer through the fixture, drive the terrain or its manager, and read the resulting
 * lists, bits or coordinates back. Reports of dirty sub-quad-trees and changed vertices pile up
 * until they are cleared, so cases that compare whole lists clear them first. An expected
 * assertion is announced just before the call that raises it. The light tests swap in their own
 * light source through a static setter and take it out again on teardown.
 */
#include "MarkupFixture.h"

#include "editor/document/BrushFootprintEntry.h"
#include "editor/lakes/ChangedVertexSets.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_decal/V_Decal.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// A top layer of ground made as New makes it, flat at height 0, with the document shown by a frame.
class TerrainLayer : public MarkupFixture
{
protected:
    // The default of 64 tiles gives 65 vertices along each side, which is why the tests below step
    // from row to row of vertex indices by 65. Call this before Layer(), which needs the editor
    // terrain it creates.
    Editor_Terrain& GiveFlatLayer(float tiles = 64.0f)
    {
        GiveGround(V_TERRAIN_LAYER_TOP, tiles, [](float, float) { return 0.0f; });
        return Layer();
    }

    // The layer must already have an editor terrain: the manager's lookup gives null for a layer
    // without one, and the result is dereferenced here.
    Editor_Terrain& Layer(uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        return *Doc().m_TerrainManager.GetEditorTerrain(layer);
    }

    // The dirty sub-quad-trees as (column, row) of the terrain's grid of them, in report order.
    std::vector<std::pair<uint32_t, uint32_t>> DirtyTrees(Editor_Terrain& terrain)
    {
        // A tree's grid position is its first tile divided by the tiles per tree, so with trees of
        // 32 tiles the one starting at tile 32 is column 32 / 32 = 1. The list order is kept, so
        // comparing two results also compares the order of reporting.
        V_Terrain& ground = *terrain.GetTerrain();
        std::vector<std::pair<uint32_t, uint32_t>> trees;
        for (auto* node = terrain.GetDirtySubQuadTrees().GetHeadNode(); node; node = node->next)
            trees.emplace_back(node->element->GetFirstTileX() / ground.GetNumTilesAcrossPerSubQuadTree(),
                               node->element->GetFirstTileY() / ground.GetNumTilesDeepPerSubQuadTree());
        return trees;
    }
};

// Returns a copy, so a list kept for a later comparison stays as it was when the terrain's own
// list is cleared or refilled.
std::vector<uint32_t> Elements(const std::vector<uint32_t>& list)
{
    return list;
}

using Trees = std::vector<std::pair<uint32_t, uint32_t>>;
} // namespace

TEST_F(TerrainLayer, AReportedVertexMarksTheSubQuadTreesHoldingItsTiles)
{
    // 64 tiles in sub-quad-trees of 32: a grid of 2 x 2 of them, vertices 0 to 64.
    Editor_Terrain& terrain = GiveFlatLayer();
    // A vertex belongs to the tiles on both sides of it: column 32 touches tiles 31 and 32, which
    // lie in trees 0 and 1, while column 64 touches tile 63 alone. Where several trees are
    // expected they are listed row by row, with the column running fastest.
    const struct
    {
        uint32_t x, y;
        Trees trees;
    } cases[] = {
        {5, 7, {{0, 0}}},                           // inside one tree
        {32, 32, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // an inner boundary of both axes
        {32, 7, {{0, 0}, {1, 0}}},                  // an inner boundary of one axis
        {0, 0, {{0, 0}}},                           // the first vertex
        {64, 64, {{1, 1}}},                         // the last vertex
        {64, 32, {{1, 0}, {1, 1}}},                 // the last column on an inner row boundary
    };
    for (const auto& c : cases)
    {
        // Reports accumulate, so without this the trees of the previous case would still be
        // listed.
        terrain.ClearDirtySubQuadTrees();
        terrain.UpdateVertex(c.x, c.y);
        EXPECT_EQ(DirtyTrees(terrain), c.trees) << c.x << ", " << c.y;
        // A second report of the vertex adds nothing.
        terrain.UpdateVertex(c.x, c.y);
        EXPECT_EQ(DirtyTrees(terrain), c.trees) << c.x << ", " << c.y;
    }
    // The last vertex column of 64 tiles is 64, so 65 is the first one out of range.
    VorneTest::ExpectAssertion(u"vertX < numVertsAcross");
    terrain.UpdateVertex(65, 0);
}

TEST_F(TerrainLayer, AHeightChangeMarksTheTilesRoundTheVertexAndItsTriangleNeighboursOnce)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    // Tile indices use the vertex stride of 65 too, not 64. That is why the last corner also lists
    // tile 64 * 65 + 64, whose column and row both lie one past the last drawn tile.
    const uint32_t w = 65;
    const struct
    {
        uint32_t x, y;
        // For vertex (5, 7), index 460, the tiles are 460, 459, 395 and 394. Its triangles join it
        // to six neighbours: the four beside it and the diagonals (4, 8) and (6, 6). The other two
        // diagonals share no triangle edge with it and must stay out.
        std::vector<uint32_t> tiles, vertices;
    } cases[] = {
        {0, 0, {0}, {0, 1, w}},
        {64, 64, {64 * w + 64, 64 * w + 63, 63 * w + 64, 63 * w + 63}, {64 * w + 64, 64 * w + 63, 63 * w + 64}},
        {5,
         7,
         {7 * w + 5, 7 * w + 4, 6 * w + 5, 6 * w + 4},
         {7 * w + 5, 7 * w + 4, 8 * w + 4, 7 * w + 6, 6 * w + 6, 8 * w + 5, 6 * w + 5}},
    };
    for (const auto& c : cases)
    {
        terrain.ClearChangedVertices();
        terrain.MarkVertexChanged(c.x, c.y);
        // Reported twice on purpose: the expected lists hold each index once, so a repeat that was
        // appended would show.
        terrain.MarkVertexChanged(c.x, c.y);
        EXPECT_EQ(Elements(terrain.GetChangedTiles()), c.tiles) << c.x << ", " << c.y;
        EXPECT_EQ(Elements(terrain.GetChangedVertices()), c.vertices) << c.x << ", " << c.y;
        // The bit set and the list must agree in size, because they describe the same set of
        // vertices.
        EXPECT_EQ(terrain.GetChangedVertexBits().GetNumSet(), c.vertices.size());
    }
    // A neighbour reported later adds only what it does not share.
    terrain.ClearChangedVertices();
    // Vertex 0 gives tile 0 and vertices 0, 1 and 65. Vertex 1 touches tiles 1 and 0 and vertices
    // 1, 0, 65, 2 and 66, so it adds just tile 1 and vertices 2 and 66, at the end of the lists.
    terrain.MarkVertexChanged(0, 0);
    terrain.MarkVertexChanged(1, 0);
    EXPECT_EQ(Elements(terrain.GetChangedTiles()), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Elements(terrain.GetChangedVertices()), (std::vector<uint32_t>{0, 1, w, 2, w + 1}));
}

TEST_F(TerrainLayer, SnapshotsGiveTheReportsOfTheirLayerBack)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    Editor_TerrainManager& manager = Doc().m_TerrainManager;
    manager.ClearDirtySubQuadTrees();
    manager.ClearChangedVertices();
    // Column 32 lies on a tree boundary, so the snapshot holds two trees, (0, 0) and (1, 0), and
    // the restore has an order to get right as well.
    terrain.UpdateVertex(32, 5);
    terrain.MarkVertexChanged(32, 5);
    ChangedVertexSet dirty;
    ChangedVertexSets changed;
    manager.SaveDirtySubQuadTrees(dirty, V_TERRAIN_LAYER_TOP);
    manager.SaveChangedVertices(V_TERRAIN_LAYER_TOP, changed);
    // The expected lists are copied now, before the next edit overwrites the terrain's own.
    const Trees trees = DirtyTrees(terrain);
    const std::vector<uint32_t> tiles = Elements(terrain.GetChangedTiles());
    const std::vector<uint32_t> vertices = Elements(terrain.GetChangedVertices());

    // Another edit replaces the reports; the restore brings back the first.
    manager.ClearDirtySubQuadTrees();
    manager.ClearChangedVertices();
    // Vertex (60, 60) lies in tree (1, 1), which the first edit did not touch. Nothing is cleared
    // before the restore, so anything of this edit that survived would make the comparisons fail:
    // a restore replaces the reports and does not merge into them.
    terrain.UpdateVertex(60, 60);
    terrain.MarkVertexChanged(60, 60);
    manager.RestoreDirtySubQuadTrees(dirty, V_TERRAIN_LAYER_TOP);
    manager.RestoreChangedVertices(changed, V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(DirtyTrees(terrain), trees);
    EXPECT_EQ(Elements(terrain.GetChangedTiles()), tiles);
    EXPECT_EQ(Elements(terrain.GetChangedVertices()), vertices);
    // The bits came back with them: reporting the same vertex again adds nothing.
    terrain.UpdateVertex(32, 5);
    terrain.MarkVertexChanged(32, 5);
    EXPECT_EQ(DirtyTrees(terrain), trees);
    EXPECT_EQ(Elements(terrain.GetChangedVertices()), vertices);

    // A snapshot of nothing restores nothing and keeps the reports working.
    manager.ClearDirtySubQuadTrees();
    // Saved straight after the clear, so the snapshot is of an empty list, and restoring it must
    // leave the tracking able to take the report that follows.
    ChangedVertexSet empty;
    manager.SaveDirtySubQuadTrees(empty, V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(empty.m_List.GetSize(), 0u);
    manager.RestoreDirtySubQuadTrees(empty, V_TERRAIN_LAYER_TOP);
    terrain.UpdateVertex(5, 5);
    EXPECT_EQ(DirtyTrees(terrain), (Trees{{0, 0}}));
    VorneTest::ExpectAssertion(u"pCurrentTerrain");
    // Ground was given to the top layer alone, so there is no bottom terrain to restore into, even
    // though the snapshot itself has content.
    manager.RestoreChangedVertices(changed, V_TERRAIN_LAYER_BOTTOM);
}

// The slow path, one UpdateVertex and one MarkVertexChanged for each entry, serves as the
// reference for the batch call. Trees must match in order as well, while tiles and vertices are
// sorted first, so the batch may find those in another order.
TEST_F(TerrainLayer, AFootprintReportsWhatItsVerticesReportOneByOne)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    const uint32_t w = 65;
    // Footprints as (column, row) lists: blocks inside, across tree boundaries, on the terrain's corners and edges,
    // a ring with a hole, and a scattered set whose rectangle is mostly empty.
    const auto block = [](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
    {
        std::vector<std::pair<uint32_t, uint32_t>> cells;
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                cells.emplace_back(x, y);
        return cells;
    };
    std::vector<std::pair<uint32_t, uint32_t>> ring = block(20, 20, 28, 28);
    // Of the 9 x 9 block's 81 vertices the 25 in columns and rows 22 to 26 go, which leaves a ring
    // two vertices wide with 56 entries. Code that filled in the rectangle round a footprint would
    // report the hole as well.
    std::erase_if(ring, [](const auto& c) { return c.first > 21 && c.first < 27 && c.second > 21 && c.second < 27; });
    const std::vector<std::vector<std::pair<uint32_t, uint32_t>>> footprints = {
        block(5, 7, 5, 7),
        block(10, 12, 19, 15),
        block(28, 29, 36, 35),
        block(0, 0, 3, 2),
        block(60, 61, 64, 64),
        block(0, 40, 64, 41),
        ring,
        {{1, 1}, {63, 2}, {30, 60}, {2, 62}, {33, 33}},
    };
    // Takes its argument by value, so the sort works on a copy and leaves the terrain's list in
    // its own order.
    const auto sorted = [](std::vector<uint32_t> offsets)
    {
        std::sort(offsets.begin(), offsets.end());
        return offsets;
    };
    for (size_t f = 0; f < footprints.size(); ++f)
    {
        // Each entry carries the vertex index beside its column and row. Here they agree, the
        // index being row * 65 + column; the stray entry further down makes them disagree.
        std::vector<BrushFootprintEntry> entries;
        for (const auto& [x, y] : footprints[f])
            entries.push_back({1.0f, y * w + x, x, y, 0});
        terrain.ClearDirtySubQuadTrees();
        terrain.ClearChangedVertices();
        for (const BrushFootprintEntry& entry : entries)
        {
            terrain.UpdateVertex(entry.m_Column, entry.m_Row);
            terrain.MarkVertexChanged(entry.m_Column, entry.m_Row);
        }
        const Trees trees = DirtyTrees(terrain);
        const std::vector<uint32_t> tiles = sorted(terrain.GetChangedTiles());
        const std::vector<uint32_t> vertices = sorted(terrain.GetChangedVertices());

        // Both kinds of report are cleared again so that what is compared next comes from the
        // batch call alone.
        terrain.ClearDirtySubQuadTrees();
        terrain.ClearChangedVertices();
        terrain.MarkFootprintChanged(entries.data(), static_cast<uint32_t>(entries.size()));
        EXPECT_EQ(DirtyTrees(terrain), trees) << "footprint " << f;
        EXPECT_EQ(sorted(terrain.GetChangedTiles()), tiles) << "footprint " << f;
        EXPECT_EQ(sorted(terrain.GetChangedVertices()), vertices) << "footprint " << f;
        EXPECT_EQ(terrain.GetChangedVertexBits().GetNumSet(), vertices.size()) << "footprint " << f;
        // Reported again, nothing is added.
        terrain.MarkFootprintChanged(entries.data(), static_cast<uint32_t>(entries.size()));
        EXPECT_EQ(terrain.GetChangedVertices().size(), vertices.size()) << "footprint " << f;
        EXPECT_EQ(terrain.GetChangedTiles().size(), tiles.size()) << "footprint " << f;

        // An entry whose index lies past the grid is left out, whatever its column and row say: here the middle of
        // the ring's hole, which the other footprints lack too.
        std::vector<BrushFootprintEntry> withStray = entries;
        // The index 65 * 65 + 7 = 4232 lies past the last vertex, 4224, while column and row 24
        // would be valid. Placing it halfway means the entries after it must still be handled;
        // with a single entry, size / 2 is 0 and the stray comes first.
        withStray.insert(withStray.begin() + static_cast<std::ptrdiff_t>(withStray.size() / 2),
                         {1.0f, w * w + 7, 24, 24, 0});
        terrain.ClearDirtySubQuadTrees();
        terrain.ClearChangedVertices();
        terrain.MarkFootprintChanged(withStray.data(), static_cast<uint32_t>(withStray.size()));
        EXPECT_EQ(DirtyTrees(terrain), trees) << "footprint " << f << " with a stray entry";
        EXPECT_EQ(sorted(terrain.GetChangedTiles()), tiles) << "footprint " << f << " with a stray entry";
        EXPECT_EQ(sorted(terrain.GetChangedVertices()), vertices) << "footprint " << f << " with a stray entry";
    }
}

TEST_F(TerrainLayer, APatchAsWideAsTheLayerFitsOnlyAtItsOrigin)
{
    Editor_Terrain& terrain = GiveFlatLayer(32.0f);
    CMedDoc& doc = Doc();
    // The refusals come while the layer is still empty, so they can be due to the bounds alone and
    // not to another patch. A patch of 32 starting at 1 would end at 33 on a layer 32 wide, and
    // the third one starts before the origin although its size would fit.
    EXPECT_FALSE(terrain.PlaceHyperTerrainPatch(&doc, 1.0f, 0.0f, 32, -0.001f, 0));
    EXPECT_FALSE(terrain.PlaceHyperTerrainPatch(&doc, 0.0f, 1.0f, 32, -0.001f, 0));
    EXPECT_FALSE(terrain.PlaceHyperTerrainPatch(&doc, -1.0f, 0.0f, 8, -0.001f, 0));
    EXPECT_TRUE(terrain.PlaceHyperTerrainPatch(&doc, 0.0f, 0.0f, 32, -0.001f, 0));
    // A count of one also shows that the refused attempts left no patch behind.
    EXPECT_EQ(terrain.GetHyperTerrainLayer()->GetNumPatches(), 1u);
}

TEST_F(TerrainLayer, PatchesMayShareAnEdgeButNotOverlap)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    CMedDoc& doc = Doc();
    V_HyperTerrain2Layer& patches = *terrain.GetHyperTerrainLayer();
    ASSERT_TRUE(terrain.PlaceHyperTerrainPatch(&doc, 0.0f, 0.0f, 32, -0.001f, 0));
    // This patch would span 31 to 63 and cover one column of the first, which ends at 32. Starting
    // at 32 the two merely touch, and the placement goes through.
    EXPECT_FALSE(terrain.PlaceHyperTerrainPatch(&doc, 31.0f, 0.0f, 32, -0.001f, 0));
    EXPECT_TRUE(terrain.PlaceHyperTerrainPatch(&doc, 32.0f, 0.0f, 32, -0.001f, 0));
    EXPECT_EQ(patches.GetNumPatches(), 2u);

    // The rectangle test counts equal edges as overlap; the excepted patch is left out.
    V_HyperTerrain2* pFirst = patches.GetPatchAt(1.0f, 1.0f);
    ASSERT_NE(pFirst, nullptr);
    // Both patches end at y = 32, so a rectangle from 32 touches them and one from 33 is clear.
    EXPECT_TRUE(terrain.PatchOverlapsAny(V_RectT<float>(10.0f, 32.0f, 40.0f, 50.0f)));
    EXPECT_FALSE(terrain.PatchOverlapsAny(V_RectT<float>(10.0f, 33.0f, 40.0f, 50.0f)));
    EXPECT_TRUE(terrain.PatchOverlapsOthers(V_RectT<float>(1.0f, 1.0f, 31.0f, 31.0f), nullptr));
    // The rectangle from 1 to 31 lies wholly inside the first patch, so once that patch is
    // excepted nothing is left to overlap.
    EXPECT_FALSE(terrain.PatchOverlapsOthers(V_RectT<float>(1.0f, 1.0f, 31.0f, 31.0f), pFirst));

    // Found again by corner, size and type: moved, and removed.
    terrain.MoveHyperTerrainPatch(0.0f, 0.0f, 32, 0, 0.0f, 32.0f);
    // The point (1, 1) is empty after the move, and the same object is found one patch depth
    // further on, so the patch was moved and not made anew.
    EXPECT_EQ(patches.GetPatchAt(1.0f, 1.0f), nullptr);
    EXPECT_EQ(patches.GetPatchAt(1.0f, 33.0f), pFirst);
    // Corner and size match but the patch was placed with type 0, so asking for type 1 removes
    // nothing.
    terrain.DeleteHyperTerrainPatchAt(0.0f, 32.0f, 32, 1);
    EXPECT_EQ(patches.GetNumPatches(), 2u);
    terrain.DeleteHyperTerrainPatchAt(0.0f, 32.0f, 32, 0);
    EXPECT_EQ(patches.GetNumPatches(), 1u);
}

TEST_F(TerrainLayer, SlopeNodeSetsAreNamedOnceAndExactly)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    const struct
    {
        const char16_t* name;
        // 0 refuses an empty name, 1 means the name is already there, and 2 means a set was added.
        // Names compare exactly, so a change of case or a trailing space makes a new set, and the
        // five calls leave three sets.
        uint32_t result;
    } adds[] = {{u"", 0}, {u"Ridge", 2}, {u"Ridge", 1}, {u"ridge", 2}, {u"Ridge ", 2}};
    for (const auto& add : adds)
        EXPECT_EQ(terrain.AddSlopeNodeSet(V_String(add.name)), add.result) << VorneTest::ToUtf8(add.name);
    Editor_SlopeNodeManager& sets = terrain.GetSlopeNodeManager();
    EXPECT_EQ(sets.GetSlopeNodeSets().GetSize(), 3u);
    EXPECT_EQ(sets.FindSlopeNodeSet(V_String(u"Ridge"))->m_TerrainLayer, V_TERRAIN_LAYER_TOP);

    // The new name comes first and the present name second. An empty new name is refused, and so
    // is one that another set already has.
    EXPECT_FALSE(terrain.RenameSlopeNodeSet(V_String(u""), V_String(u"Ridge")));
    EXPECT_FALSE(terrain.RenameSlopeNodeSet(V_String(u"ridge"), V_String(u"Ridge")));
    EXPECT_TRUE(terrain.RenameSlopeNodeSet(V_String(u"Crest"), V_String(u"Ridge")));
    EXPECT_EQ(sets.FindSlopeNodeSet(V_String(u"Ridge")), nullptr);
    VorneTest::ExpectAssertion(u"pSlopeNodeSetToRename");
    EXPECT_FALSE(terrain.RenameSlopeNodeSet(V_String(u"Peak"), V_String(u"Missing")));

    // Removing unlinks the set; its delete command keeps it.
    SlopeNodeSet* pCrest = sets.FindSlopeNodeSet(V_String(u"Crest"));
    EXPECT_TRUE(terrain.RemoveSlopeNodeSet(V_String(u"Crest")));
    EXPECT_FALSE(terrain.RemoveSlopeNodeSet(V_String(u"Crest")));
    EXPECT_EQ(sets.GetSlopeNodeSets().GetSize(), 2u);
    V_DeleteObject(pCrest);
}

TEST_F(TerrainLayer, TextureCoordinatesPickTheSlotsCellsOfTheAtlases)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    TerrainSet& set = *terrain.GetTerrainSet();
    set.m_Tiles[5].m_IsUsed = 1;
    set.m_Tiles[0].m_ExtraValue = 1;
    const float w = 256.0f, h = 256.0f;
    float u = 0.0f, v = 0.0f;
    terrain.GetBaseTextureCoords(5, 3, 10, u, v);
    // Slot 5 is cell column 1 and row 1 of a 4 x 4 atlas, hence the offset of 0.25. The cell is
    // drawn in by one texel of 256 on each side, which leaves 0.25 - 2/256, and tile column 3
    // starts 3/8 of the way across that.
    EXPECT_FLOAT_EQ(u, 1.0f / w + (0.25f - 2.0f / w) * 3.0f / 8.0f + 0.25f);
    // Row 10 wraps to row 2 of the 8, and v runs against the rows, which gives 1 - 2/8.
    EXPECT_FLOAT_EQ(v, 1.0f / h + (0.25f - 2.0f / h) * (1.0f - 2.0f / 8.0f) + 0.25f - 0.0625f);
    // The slot texture repeats every 8 tiles.
    float u8 = 0.0f, v8 = 0.0f;
    // Column 11 and row 18 are 3 + 8 and 10 + 8, so they must give exactly the same coordinates.
    terrain.GetBaseTextureCoords(5, 11, 18, u8, v8);
    EXPECT_EQ(u8, u);
    EXPECT_EQ(v8, v);

    terrain.GetAlphaTextureCoords(0, 15, 2, u, v);
    // Cells of the alpha atlas are 1/16 wide: type 15 starts at 15 * 0.0625 = 0.9375, and variant
    // 2 lies at 0.5 + 2 * 0.0625 = 0.625.
    EXPECT_FLOAT_EQ(u, 0.9375f);
    EXPECT_FLOAT_EQ(v, 0.625f);
    // A random variant comes from the document's generator.
    V_Random generator = Doc().m_Random;
    // The generator was copied, so this draw foretells the document's next number without using it
    // up. The copy has to be made before the call that draws from the original, and the range has
    // to be the one that call uses.
    const uint32_t drawn = generator.GetIntegerInRange(0, 3);
    terrain.GetAlphaTextureCoords(0, 3, V_MAX_ULONG, u, v);
    EXPECT_FLOAT_EQ(u, 3.0f * 0.0625f);
    EXPECT_FLOAT_EQ(v, 0.5f + static_cast<float>(drawn) * 0.0625f);

    // Each of the three calls goes one past a limit: variants end at 3, and alpha types and
    // texture slots at 15.
    VorneTest::ExpectAssertion(u"overrideVariant == V_MAX_ULONG || overrideVariant < ");
    terrain.GetAlphaTextureCoords(0, 15, 4, u, v);
    VorneTest::ExpectAssertion(u"alphaSlotType < V_TERRAIN_ALPHA_TEXTURE_NUM_CELLS_ACROSS");
    terrain.GetAlphaTextureCoords(0, 16, 0, u, v);
    VorneTest::ExpectAssertion(u"textureSlotIndex < MAX_TEXTURES");
    terrain.GetBaseTextureCoords(16, 0, 0, u, v);
}

TEST_F(TerrainLayer, ANewLayerDrawsFourPassesOfThreeStagesOverTheDefaultSlot)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    const V_Terrain& ground = *terrain.GetTerrain();
    ASSERT_EQ(ground.GetNumDrawPasses(), 4u);
    for (uint32_t pass = 0; pass < 4; ++pass)
    {
        // Coordinate sets are grouped by purpose and then by pass: 0 to 3 for the base atlas, 4 to
        // 7 for the alpha atlas and 8 to 11 for the clouds. The cloud stage sits between the other
        // two, so pass 2 uses sets 2, 10 and 6 in that order.
        ASSERT_EQ(ground.GetNumStages(pass), 3u);
        EXPECT_EQ(ground.GetStageTextureChannel(pass, 0), 0u);
        EXPECT_EQ(ground.GetStageTexCoordSet(pass, 0), pass);
        EXPECT_EQ(ground.GetStageTextureChannel(pass, 1), 1u);
        EXPECT_EQ(ground.GetStageTexCoordSet(pass, 1), 8 + pass);
        EXPECT_EQ(ground.GetStageTextureChannel(pass, 2), 2u);
        EXPECT_EQ(ground.GetStageTexCoordSet(pass, 2), 4 + pass);
    }
    V_Terrain& writable = *terrain.GetTerrain();
    for (uint32_t row = 0; row <= 64; row += 2)
        for (uint32_t column = 0; column <= 64; column += 2)
            ASSERT_EQ(writable.GetCompositionChannel().GetCompositionAtTile(column, row), 0) << column << ", " << row;
    // Leaves of 2 x 2 tiles: 75 of them fill one batch of the passability overlay.
    EXPECT_EQ(terrain.GetNumPassabilityVerts(), 1200u);
    EXPECT_EQ(terrain.GetNumPassabilityIndices(), 1800u);
    EXPECT_NE(terrain.GetPassabilityVertexBuffer(), V_INVALID_HANDLE);
    EXPECT_NE(terrain.GetPassabilityIndexBuffer(), V_INVALID_HANDLE);

    const EnvironmentObjectStruct& sky = Doc().m_LevelSystem.m_EnvironmentObjects[V_TERRAIN_LAYER_TOP];
    EXPECT_EQ(sky.m_SkyID, 0u);
    EXPECT_EQ(sky.m_UseSkyBox, 1);
    EXPECT_EQ(sky.m_SkyDomeWrapU, 16.0f);
    // The mask drops the top byte, so just the three colour bytes are compared.
    EXPECT_EQ(sky.m_FogOfWarColor.GetPacked() & 0xFFFFFFu, 0x232830u);
    EXPECT_NE(terrain.GetHyperTerrainLayer(), nullptr);
    // Each vertex's second application byte is 127, the rest of the word untouched.
    EXPECT_EQ(ground.GetVertex(0)->m_ApplicationFlags & 0xFF00u, 127u << 8);
    // One bit for each vertex, 65 in each direction.
    EXPECT_EQ(terrain.GetSplitVertexBits().GetNumBits(), 65u * 65u);
}

TEST_F(TerrainLayer, SwitchingTheTerrainSetRemapsEveryCellAndAnUnnamedSlotBecomesZero)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    V_Terrain& ground = *terrain.GetTerrain();
    const struct
    {
        uint32_t painted;
        std::vector<TileTypeMapping> mapping;
        // In the second case the pairs lead to slot 3 and none of them names the painted slot 1,
        // so a result of 0 cannot have come from a pair. The third case gets there with no pairs
        // at all.
        uint8_t expected;
    } cases[] = {
        {2, {{2, 1}}, 1},
        {1, {{0, 3}, {2, 3}}, 0},
        {3, {}, 0},
    };
    for (const auto& c : cases)
    {
        // The switch before left its own slots in the cells, so the whole layer is painted again
        // to give each case a known start.
        terrain.FillWithTexture(c.painted);
        V_CopyList<TileTypeMapping> mapping;
        mapping.Init(4, 4);
        for (const TileTypeMapping& pair : c.mapping)
            mapping.AddTail(pair);
        // From the second case on the layer already uses set 1, so this also shows that the
        // mapping is applied when the set stays the same.
        ASSERT_TRUE(terrain.SwitchTerrainSet(1, mapping));
        EXPECT_TRUE(ground.GetTerrainSetName().IsEqual(V_String(u"Cavern")));
        EXPECT_TRUE(terrain.GetTerrainSet()->m_Name.IsEqual(V_String(u"Cavern")));
        for (uint32_t row = 0; row <= 64; row += 2)
            for (uint32_t column = 0; column <= 64; column += 2)
                ASSERT_EQ(ground.GetCompositionChannel().GetCompositionAtTile(column, row), c.expected)
                    << c.painted << " at " << column << ", " << row;
        // Every tile was laid again with the new slot over its whole area.
        float u = 0.0f, v = 0.0f, expectedU = 0.0f, expectedV = 0.0f;
        // Tile (6, 10) of pass 0 is compared with what the new slot gives for the same tile, which
        // shows that the stored coordinates were rewritten along with the composition.
        ground.GetTextureOffsets(0, 6, 10, u, v);
        terrain.GetBaseTextureCoords(c.expected, 6, 10, expectedU, expectedV);
        EXPECT_FLOAT_EQ(u, expectedU);
        EXPECT_FLOAT_EQ(v, expectedV);
    }

    // A set whose file does not read leaves the layer on the set it had.
    *Doc().m_TerrainSetFileNames.GetFirst() = u"Missing.tst";
    // Kept from before the failing switch. The same handle must still be on the terrain afterwards
    // and must still lead to a texture, so a failed switch may neither replace nor release what
    // the layer draws with.
    const HVTEXTURE hBaseTexture = ground.GetChannelTextureAt(0, 0, 0);
    VorneTest::ExpectAssertion(u"success");
    V_CopyList<TileTypeMapping> none;
    EXPECT_FALSE(terrain.SwitchTerrainSet(0, none));
    EXPECT_TRUE(terrain.GetTerrainSet()->m_Name.IsEqual(V_String(u"Cavern")));
    EXPECT_EQ(ground.GetTerrainSetID(), 1u);
    EXPECT_EQ(ground.GetChannelTextureAt(0, 0, 0), hBaseTexture);
    EXPECT_NE(V_TextureManager::GetTexture(hBaseTexture), nullptr);
}

TEST_F(TerrainLayer, CloudsFollowTheLayersHumidityOnlyWhileShown)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    CMedDoc& doc = Doc();
    // Humidity of 80 out of a maximum of 100 gives the cloud cover of 0.8 expected below.
    doc.m_LevelSystem.SetMaxHumidity(V_TERRAIN_LAYER_TOP, 100.0f);
    doc.m_LevelSystem.SetHumidity(V_TERRAIN_LAYER_TOP, 80.0f);
    CloudMap& clouds = terrain.GetCloudMap();
    const auto greyAt = [&clouds](float humidity)
    {
        // Asking for a grey changes the cloud map's humidity, so whatever UpdateClouds left there
        // has to be read before this is called.
        clouds.SetHumidity(humidity);
        return clouds.GreyOf(200);
    };
    for (const bool shown : {true, false})
    {
        doc.m_ShowClouds = shown;
        terrain.UpdateClouds(&doc, false);
        // The cover follows the humidity whether or not clouds are shown; hiding them makes the
        // cloud map itself work with 0.
        EXPECT_FLOAT_EQ(terrain.GetCloudCover(), 0.8f);
        const uint8_t grey = clouds.GreyOf(200);
        EXPECT_EQ(grey, greyAt(shown ? 0.8f : 0.0f)) << shown;
    }
    // Were the two greys equal, the comparisons in the loop could not tell shown clouds from
    // hidden ones.
    EXPECT_NE(greyAt(0.8f), greyAt(0.0f));
}

TEST_F(TerrainLayer, DecalsFindTheLakeOfTheNearestVertexAndItsDepth)
{
    Editor_Terrain& terrain = GiveFlatLayer();
    CMedDoc& doc = Doc();
    V_Terrain& ground = *terrain.GetTerrain();
    ground.SetVertexHeight(10 * 65 + 10, -2.0f);
    ground.RebuildSurface();
    // The lake's ID sits in the flags from bit 16 upwards, so this ties vertex (10, 10) to lake 7.
    // The plain assignment also clears the lower bytes of the word.
    ground.GetVertex(10 * 65 + 10)->m_ApplicationFlags = 7u << 16;
    Editor_Water* pLake = doc.m_WaterManager.CreateLakeWithID(7);
    ASSERT_NE(pLake, nullptr);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pLake->m_WaterLevel = 1.0f;

    V_Decal decal;
    // A decal without a terrain gets false, and the same question is asked again once the terrain
    // is set.
    EXPECT_FALSE(Editor_Terrain::IsDecalPointInLake(&decal, 10.0f, 10.0f));
    decal.m_pTerrain = &ground;
    // (10.2, 9.9) rounds to vertex (10, 10), which names the lake, whereas (11, 10) is a vertex of
    // its own that names none.
    EXPECT_TRUE(Editor_Terrain::IsDecalPointInLake(&decal, 10.2f, 9.9f));
    EXPECT_FALSE(Editor_Terrain::IsDecalPointInLake(&decal, 11.0f, 10.0f));
    // Depth is the water level less the ground height: 1 - (-2) = 3. A point whose vertex names no
    // lake gives 0.
    EXPECT_FLOAT_EQ(Editor_Terrain::GetDecalWaterDepth(&decal, 10.0f, 10.0f), 3.0f);
    EXPECT_EQ(Editor_Terrain::GetDecalWaterDepth(&decal, 30.0f, 30.0f), 0.0f);
    // A vertex naming a lake that is not in use has no water to measure.
    ground.GetVertex(20 * 65 + 20)->m_ApplicationFlags = 9u << 16;
    VorneTest::ExpectAssertion(u"m_pWaterDepthFoundLakeData");
    EXPECT_EQ(Editor_Terrain::GetDecalWaterDepth(&decal, 20.0f, 20.0f), 0.0f);
    // Releases the lake this test created in the document.
    doc.m_WaterManager.FreeAllLakes();
}

namespace
{
// Lights of the light mode as the terrain's callbacks ask for them: directional ones, listed first, and point lights.
class TestLights : public Editor_LitPlaceableLights
{
public:
    // Null stands for an unknown ID. The pointer leads into the map, where it stays valid while
    // further lights are added.
    V_Light* GetLight(uint16_t lightID) override
    {
        auto found = m_Lights.find(lightID);
        return found != m_Lights.end() ? &found->second : nullptr;
    }
    V_LightCombinationHandle AddLightCombination(const V_LightCombinationData&) override { return V_INVALID_HANDLE; }
    void GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs) override
    {
        // Emptied first so that the caller gets this answer alone. Disabled lights are listed as
        // well, which leaves it to the caller to pass over them.
        lightIDs.Clear();
        for (const auto& [id, light] : m_Lights)
            if (light.m_Type == V_LIGHT_TYPE_DIRECTIONAL)
                lightIDs.AddTail(id);
    }
    // An ID used before is overwritten instead of added twice. The returned reference lets a test
    // change the light further, for example to disable it.
    V_Light& Add(uint16_t lightID, V_LIGHT_TYPE type, uint32_t sortKey, const V_Vector& position = V_Vector(),
                 float range = 10.0f)
    {
        V_Light& light = m_Lights[lightID];
        light.m_Type = type;
        light.m_IsEnabled = true;
        light.m_SortKey = sortKey;
        light.m_Position = position;
        light.m_Range = range;
        return light;
    }

    // The map is ordered by ID, so directional lights are handed out in ascending order.
    std::map<uint16_t, V_Light> m_Lights;
};

// Prepares a search sphere of radius 2 round (10, 10, 0) and has the terrain's light callbacks ask
// m_Lights for their lights.
class TerrainLights : public TerrainLayer
{
protected:
    void SetUp() override
    {
        TerrainLayer::SetUp();
        m_LightIDs.Init(16, 16);
        // The search holds a pointer to the fixture's list, so what the callbacks collect is what
        // Listed() reads.
        m_Search.m_pLightIDList = &m_LightIDs;
        m_Search.m_SphereCenter.Set(10.0f, 10.0f, 0.0f);
        m_Search.m_SphereRadius = 2.0f;
        Editor_LitPlaceable::SetLights(&m_Lights);
    }
    void TearDown() override
    {
        // The setter was given the address of a member, so it is reset before the fixture and its
        // lights go away.
        Editor_LitPlaceable::SetLights(nullptr);
        TerrainLayer::TearDown();
    }

    std::vector<uint16_t> Listed() const
    {
        std::vector<uint16_t> ids;
        for (auto* node = m_LightIDs.GetHeadNode(); node; node = node->next)
            ids.push_back(node->element);
        return ids;
    }

    TestLights m_Lights;
    V_LightIDList m_LightIDs;
    V_LeafNodeSearchStruct m_Search;
};
} // namespace

TEST_F(TerrainLights, DirectionalLightsComeFirstAndAFullListIsNeverOutgrown)
{
    const uint32_t maxLights = V_Rasterizer::GetMaxActiveLightsSupported();
    ASSERT_GE(maxLights, 2u);
    // One directional light more than the device lights at once, and a disabled one.
    for (uint16_t id = 0; id <= maxLights; ++id)
        m_Lights.Add(static_cast<uint16_t>(100 - id), V_LIGHT_TYPE_DIRECTIONAL, id);
    // Its ID is higher than those of the lights added above, and being disabled it must not appear
    // among the collected ones.
    m_Lights.Add(200, V_LIGHT_TYPE_DIRECTIONAL, 50).m_IsEnabled = false;
    VorneTest::ExpectAssertion(u"Too many directional lights!");
    // The surplus light raises the assertion, yet the call still succeeds, with the list filled
    // exactly to the device's limit.
    EXPECT_TRUE(Editor_TerrainManager::CollectLights(&m_Search));
    ASSERT_EQ(m_LightIDs.GetSize(), maxLights);
    // Ascending by light ID.
    const std::vector<uint16_t> listed = Listed();
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 200), 0);

    // No point light, however important, takes a directional light's place.
    m_Lights.Add(3, V_LIGHT_TYPE_POINT, 1000, V_Vector(10.0f, 10.0f, 0.0f));
    // The light stands at the centre of the sphere with a sort key of 1000, so neither distance
    // nor rank can be what keeps it out.
    Editor_TerrainManager::AddPointLight(3, &m_Search);
    EXPECT_EQ(Listed(), listed);
}

TEST_F(TerrainLights, AFullListTakesAPointLightOnlyInPlaceOfALesserOne)
{
    const uint32_t maxLights = V_Rasterizer::GetMaxActiveLightsSupported();
    // Takes one place with sort key 0, lower than that of any point light added here. The last
    // check relies on this: were room made by sort key alone, this light would be the first to go.
    m_Lights.Add(90, V_LIGHT_TYPE_DIRECTIONAL, 0);
    ASSERT_TRUE(Editor_TerrainManager::CollectLights(&m_Search));
    for (uint16_t id = 1; id < maxLights; ++id)
    {
        // Point lights 1 to maxLights - 1 fill the remaining places with sort keys 10, 20 and so
        // on. At x = 12 they are 2 away from the centre, well within reach.
        m_Lights.Add(id, V_LIGHT_TYPE_POINT, 10 * id, V_Vector(12.0f, 10.0f, 0.0f));
        Editor_TerrainManager::AddPointLight(id, &m_Search);
    }
    ASSERT_EQ(m_LightIDs.GetSize(), maxLights);
    // The refused lights come before the accepted one, so each of them meets the same full list.
    // The first has sort key 5, below the lowest listed key of 10; the next three have key 500 and
    // fail for one other reason each.
    const struct
    {
        uint16_t id;
        uint32_t sortKey;
        V_Vector position;
        V_LIGHT_TYPE type;
        bool enabled;
        bool taken;
    } cases[] = {
        {200, 5, {10.0f, 10.0f, 0.0f}, V_LIGHT_TYPE_POINT, true, false},   // below every listed point light
        {201, 500, {30.0f, 10.0f, 0.0f}, V_LIGHT_TYPE_POINT, true, false}, // out of reach: 20 > 10 + 2
        {202, 500, {10.0f, 10.0f, 0.0f}, V_LIGHT_TYPE_SPOT, true, false},  // not a point light
        {203, 500, {10.0f, 10.0f, 0.0f}, V_LIGHT_TYPE_POINT, false, false},
        {204, 500, {21.0f, 10.0f, 0.0f}, V_LIGHT_TYPE_POINT, true, true}, // 11 away: within 10 + 2
    };
    for (const auto& c : cases)
    {
        m_Lights.Add(c.id, c.type, c.sortKey, c.position).m_IsEnabled = c.enabled;
        const std::vector<uint16_t> before = Listed();
        Editor_TerrainManager::AddPointLight(c.id, &m_Search);
        const std::vector<uint16_t> after = Listed();
        // An accepted light replaces another, so the size stays at the limit whichever way the
        // case goes.
        EXPECT_EQ(after.size(), maxLights) << c.id;
        EXPECT_EQ(std::count(after.begin(), after.end(), c.id), c.taken ? 1 : 0) << c.id;
        // What made room was the point light of the smallest sort key, 1.
        if (c.taken)
            EXPECT_EQ(std::count(after.begin(), after.end(), 1), 0);
        else
            EXPECT_EQ(after, before);
    }
    const std::vector<uint16_t> listed = Listed();
    EXPECT_EQ(std::count(listed.begin(), listed.end(), 90), 1);
}
