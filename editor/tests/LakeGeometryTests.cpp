// Which terrain vertices a lake takes from the brush: a new lake, more of one, two merged, the bed dug and the shore
// closed across diagonals, each change kept whole in the undo record so that writing the record back gives every
// vertex back bit for bit, and the ground drawn after a restored snapshot is the ground drawn before the edit.

#include "BareGround.h"
#include "LakeFootprint.h"

#include "editor/document/BrushFootprintEntry.h"
#include "editor/document/MedBrush.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakeEditSnapshot.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "TestFrame.h"
#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace MedTest;

namespace
{
// Copies the whole vertex array in row order, index row * across + column, by reading on from the
// address of vertex 0. The result is a copy, so later edits to the ground don't reach it and it
// can be compared byte for byte with the ground afterwards.
std::vector<V_TerrainVertex> AllVertices(const V_Terrain& ground)
{
    const uint32_t count = ground.GetNumVertsAcross() * ground.GetNumVertsDeep();
    return std::vector<V_TerrainVertex>(ground.GetVertex(0), ground.GetVertex(0) + count);
}

class LakeGeometry : public GroundFixture
{
protected:
    // Gives the top layer one height everywhere, so that every level and depth a test expects
    // follows by plain arithmetic from that height.
    V_Terrain& Flat(float height)
    {
        return GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [height](float, float) { return height; });
    }

    // The document's water manager owns the lake, so the reference holds only until FreeLake or
    // FreeAllLakes. The lake has its layer but no vertices yet: they come from Paint, or by hand
    // in the diagonal test.
    Editor_Water& NewLake()
    {
        Editor_Water* pLake = Doc().m_WaterManager.CreateLake();
        EXPECT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        return *pLake;
    }

    // Makes a lake from one full-weight square stroke and adds the vertices it changes to pUndo.
    // Passing the same record to later edits gathers them all into one undo step.
    Editor_Water& Paint(V_Terrain& ground, uint32_t column, uint32_t row, uint32_t side, LakeVertexUndo* pUndo)
    {
        Editor_Water& lake = NewLake();
        const std::vector<BrushFootprintEntry> footprint = SquareFootprint(ground, column, row, side);
        lake.CreateFromBrush(footprint.data(), &Doc(), pUndo, static_cast<uint32_t>(footprint.size()));
        return lake;
    }

    // Returns the whole flag word: the lake ID from LAKE_ID_SHIFT up, the bits under 0xFF00 and
    // the lake state. Callers mask off what they don't compare.
    uint32_t Flags(const V_Terrain& ground, uint32_t column, uint32_t row) const
    {
        return ground.GetVertex(row * ground.GetNumVertsAcross() + column)->m_ApplicationFlags;
    }
    float Height(const V_Terrain& ground, uint32_t column, uint32_t row) const
    {
        return ground.GetVertex(row * ground.GetNumVertsAcross() + column)->m_Height;
    }

    // The lakes go first, while the document that owns them is still there, and the base fixture's
    // teardown runs last.
    void TearDown() override
    {
        if (m_Doc)
            m_Doc->m_WaterManager.FreeAllLakes();
        GroundFixture::TearDown();
    }
};
} // namespace

TEST_F(LakeGeometry, ANewLakeTakesTheOutlineAsShoreAndSinksItsBedHalfAUnitBelowIt)
{
    V_Terrain& ground = Flat(10.0f);
    // Read before painting, because a lake edit must leave these bits as they were; the flags
    // expected below are built from them.
    const uint32_t translucency = Flags(ground, 8, 8) & 0xFF00u;
    LakeVertexUndo undo;
    Editor_Water& lake = Paint(ground, 8, 8, 4, &undo);
    const uint32_t id = lake.GetLakeID() << LAKE_ID_SHIFT;
    // A 4 by 4 square has 16 vertices: 12 on its outline become shore and the 4 in the middle
    // become interior.
    EXPECT_EQ(lake.m_EdgeList.GetSize(), 12u);
    EXPECT_EQ(lake.m_InteriorList.GetSize(), 4u);
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 9.5f);
    EXPECT_FALSE(lake.HasBuildExtent());
    for (uint32_t row = 8; row < 12; ++row)
        for (uint32_t column = 8; column < 12; ++column)
        {
            SCOPED_TRACE(testing::Message() << column << ", " << row);
            const bool inside = column > 8 && column < 11 && row > 8 && row < 11;
            EXPECT_EQ(Flags(ground, column, row), id | translucency | (inside ? LAKE_STATE_INTERIOR : LAKE_STATE_EDGE));
            EXPECT_FLOAT_EQ(Height(ground, column, row), inside ? 9.5f : 10.0f);
        }
    EXPECT_EQ(Flags(ground, 7, 8) & ~0xFF00u, 0u) << "outside the footprint";
    // The four interior vertices change in both flags and height and still count once. The old
    // height of 10 in every entry shows that the copy was taken before the bed sank to 9.5.
    EXPECT_EQ(undo.GetSize(), 16u) << "every vertex kept once, before its first change";
    undo.ForEach([](uint32_t, const V_TerrainVertex& old) { EXPECT_EQ(old.m_Height, 10.0f); });
}

TEST_F(LakeGeometry, MorePaintLowersTheWaterOnlyToANewShoreBelowIt)
{
    struct Case
    {
        const char* name;
        float shoreHeight; // of one vertex of the new stroke's outline
        float level;       // afterwards
    };
    const Case cases[] = {
        {"onto higher ground", 12.0f, 9.5f},
        {"onto ground at the old shore", 10.0f, 9.5f},
        {"onto a shore 1 below the water", 8.5f, 8.5f},
    };
    V_Terrain& ground = Flat(10.0f);
    const uint32_t across = ground.GetNumVertsAcross();
    uint32_t row = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LakeVertexUndo undo;
        // Columns 8 to 11 become the lake with its water at 9.5. The odd vertex gets its height
        // only after this stroke, so it can act on the level through the second stroke alone.
        Editor_Water& lake = Paint(ground, 8, row, 4, &undo);
        // The second stroke overlaps the first by two columns: the first's shore at column 11 is inside its outline.
        ground.SetVertexHeight((row + 1) * across + 13, c.shoreHeight);
        // Covers columns 10 to 13, so the vertex at column 13 lies on its right outline and counts
        // as new shore.
        const std::vector<BrushFootprintEntry> more = SquareFootprint(ground, 10, row, 4);
        lake.AddBrushVertices(&Doc(), &undo, more.data(), static_cast<uint32_t>(more.size()));
        // A new shore at 12 or 10 is above the water at 9.5 and changes nothing. One at 8.5 is
        // below it, and the level becomes 8.5 itself, with no further half unit taken off.
        EXPECT_FLOAT_EQ(lake.m_WaterLevel, c.level);
        // Together the strokes cover 6 columns by 4 rows, 24 vertices: 16 around the outside and 4
        // by 2 within.
        EXPECT_EQ(lake.m_EdgeList.GetSize(), 16u);
        EXPECT_EQ(lake.m_InteriorList.GetSize(), 8u);
        EXPECT_EQ(Flags(ground, 11, row + 1) & LAKE_STATE_MASK, LAKE_STATE_INTERIOR);
        // Column 10 is interior to the first stroke but outline in the second. Being interior
        // wins, or a line of shore would run through the middle of the lake.
        EXPECT_EQ(Flags(ground, 10, row + 1) & LAKE_STATE_MASK, LAKE_STATE_INTERIOR) << "inside stays inside";
        EXPECT_FLOAT_EQ(Height(ground, 11, row + 1), c.level) << "the old shore sank to the water";
        // Column 9 is outside the second stroke, so this holds only if a lower level is carried to
        // the whole bed and not just to the vertices under the brush.
        EXPECT_FLOAT_EQ(Height(ground, 9, row + 1), c.level) << "the old interior follows the water down";
        EXPECT_FALSE(lake.HasBuildExtent());
        Doc().m_WaterManager.FreeLake(&lake);
        // Heights are not reset between cases, so each one moves to untouched rows: 2 to 5, then
        // 12 to 15, then 22 to 25.
        row += 10;
    }
}

TEST_F(LakeGeometry, AMergedLakeTakesEveryVertexOfTheOtherAtTheLowerLevel)
{
    V_Terrain& ground = Flat(10.0f);
    LakeVertexUndo undo;
    Editor_Water& high = Paint(ground, 4, 4, 4, &undo);
    Editor_Water& low = Paint(ground, 12, 4, 4, &undo);
    // Only the levels are set here; both beds still lie at 9.5. The merge itself has to bring the
    // vertices down to the lower level, 5.
    high.m_WaterLevel = 7.0f;
    low.m_WaterLevel = 5.0f;
    high.m_Name = u"Upper Mere";
    // Read now, because the lake is freed before its ID is looked up.
    const uint32_t lowID = low.GetLakeID();
    // The merge takes over the vertices but leaves the emptied lake in the manager; the caller
    // frees it.
    high.Merge(Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP), &Doc(), &low, &undo);
    Doc().m_WaterManager.FreeLake(&low);

    EXPECT_EQ(Doc().m_WaterManager.GetUsedList().GetSize(), 1u);
    EXPECT_EQ(Doc().m_WaterManager.FindLake(lowID), nullptr);
    EXPECT_FLOAT_EQ(high.m_WaterLevel, 5.0f);
    EXPECT_EQ(high.m_Name, V_String(u"Upper Mere"));
    // The squares don't touch, so their counts simply add up: twice 12 shore and twice 4 interior
    // vertices.
    EXPECT_EQ(high.m_EdgeList.GetSize(), 24u);
    EXPECT_EQ(high.m_InteriorList.GetSize(), 8u);
    // One interior vertex from each of the former lakes.
    for (uint32_t column : {5u, 13u})
    {
        EXPECT_EQ(V_TERRAIN_GET_LAKE_ID(Flags(ground, column, 5)), high.GetLakeID()) << column;
        EXPECT_EQ(Flags(ground, column, 5) & LAKE_STATE_MASK, LAKE_STATE_INTERIOR) << column;
        EXPECT_LE(Height(ground, column, 5), 5.0f) << column;
    }
    // The two strokes keep 16 vertices each. The merge changes vertices that are already in the
    // record, so it adds none and the oldest values stay.
    EXPECT_EQ(undo.GetSize(), 32u) << "each vertex kept once over the three edits";
}

TEST_F(LakeGeometry, DiggingLowersOnlyInteriorVerticesAndStopsAtTheDeepestAllowed)
{
    V_Terrain& ground = Flat(10.0f);
    LakeVertexUndo undo;
    Editor_Water& lake = Paint(ground, 8, 8, 4, &undo);
    MedBrush brush;
    brush.m_Rate = 1.0f;
    // Weight 0.5 at a rate of 1 digs half a unit each time. The bed starts at 9.5 and goes to 9,
    // 8.5 and 8; a fourth dig would reach 7.5 but is held at the floor.
    const std::vector<BrushFootprintEntry> footprint = SquareFootprint(ground, 8, 8, 4, 0.5f);
    LakeDigParams params;
    params.m_pDoc = &Doc();
    params.m_pVertexUpdateStruct = &undo;
    params.m_pHoverArray = footprint.data();
    params.m_NumHoverEntries = static_cast<uint32_t>(footprint.size());
    params.m_pCurrentBrush = &brush;
    params.m_MaxDepth = 2.0f;
    // The floor is the level + 0.5 - the maximum depth: 8.
    for (float expected : {9.0f, 8.5f, 8.0f, 8.0f})
    {
        lake.DigLakeBed(params);
        EXPECT_FLOAT_EQ(Height(ground, 9, 9), expected);
        EXPECT_FLOAT_EQ(Height(ground, 10, 10), expected);
        EXPECT_FLOAT_EQ(Height(ground, 8, 8), 10.0f) << "the shore is not dug";
    }
    // Painting had already kept all 16 vertices, so the four digs add no entries to the shared
    // record.
    EXPECT_EQ(undo.GetSize(), 16u);
}

TEST_F(LakeGeometry, AnInteriorVertexBetweenTwoShoreVerticesClosesTheFreeCornerBetweenThem)
{
    V_Terrain& ground = Flat(10.0f);
    Editor_Water& lake = NewLake();
    const uint32_t across = ground.GetNumVertsAcross();
    const uint32_t id = lake.GetLakeID() << LAKE_ID_SHIFT;
    // Interior (5, 5); its right and upper neighbours are shore; its upper-right neighbour is free and 2 lower.
    auto mark = [&](uint32_t column, uint32_t row, uint32_t state, V_PointerList<V_TerrainVertex>& list)
    {
        // Marks a vertex as painting would, in both places that must agree: the flags on the
        // ground, with the 0xFF00 bits kept, and the lake's own list, which points at the ground's
        // vertex.
        V_TerrainVertex* pVertex = ground.GetVertex(row * across + column);
        pVertex->m_ApplicationFlags = (pVertex->m_ApplicationFlags & 0xFF00u) | id | state;
        list.AddTail(pVertex);
    };
    mark(5, 5, LAKE_STATE_INTERIOR, lake.m_InteriorList);
    mark(6, 5, LAKE_STATE_EDGE, lake.m_EdgeList);
    mark(5, 6, LAKE_STATE_EDGE, lake.m_EdgeList);
    ground.SetVertexHeight(6 * across + 6, 8.0f);
    LakeVertexUndo undo;
    // The closed corner becomes shore at height 8, below the level of 9 passed in, so the call
    // returns 8 as the level the water must drop to.
    EXPECT_FLOAT_EQ(lake.CloseDiagonalGaps(&Doc(), 9.0f, &undo), 8.0f);
    EXPECT_EQ(Flags(ground, 6, 6) & ~0xFF00u, id | LAKE_STATE_EDGE);
    EXPECT_EQ(lake.m_EdgeList.GetSize(), 3u);
    // The three vertices marked by hand never went through the record, so the closed corner is its
    // only entry. The check is fatal because the next line reads that entry.
    ASSERT_EQ(undo.GetSize(), 1u);
    EXPECT_EQ(undo.m_VertexIndices[0], 6 * across + 6);
    // The other three diagonals have no shore on both sides and stay free.
    for (auto [column, row] : {std::pair{4u, 4u}, std::pair{4u, 6u}, std::pair{6u, 4u}})
        EXPECT_EQ(Flags(ground, column, row) & ~0xFF00u, 0u) << column << ", " << row;
}

TEST_F(LakeGeometry, WritingTheUndoRecordsBackGivesEveryVertexBackBitForBitStepByStep)
{
    V_Terrain& ground = Flat(10.0f);
    const uint32_t across = ground.GetNumVertsAcross();
    // A low shore vertex in the second stroke's outline takes the whole lake's water, and its old bed, down.
    ground.SetVertexHeight(9 * across + 15, 7.0f);
    // Taken after the low vertex is set, so that vertex belongs to the starting state and is not
    // something to undo.
    const std::vector<V_TerrainVertex> before = AllVertices(ground);
    LakeVertexUndo firstStep;
    Editor_Water& lake = Paint(ground, 8, 8, 4, &firstStep);
    const std::vector<V_TerrainVertex> afterFirst = AllVertices(ground);

    // Each step needs its own record: this one must hold the vertices as the first step left them,
    // not as they were before the lake.
    LakeVertexUndo secondStep;
    const std::vector<BrushFootprintEntry> more = SquareFootprint(ground, 11, 8, 5);
    lake.AddBrushVertices(&Doc(), &secondStep, more.data(), static_cast<uint32_t>(more.size()));
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 7.0f);
    // This vertex is in the first stroke only. It sinks from 9.5 to 7 through the level alone, so
    // the second record has to hold vertices the second brush never covered.
    EXPECT_FLOAT_EQ(Height(ground, 9, 9), 7.0f);
    MedBrush brush;
    const LakeDigParams params{&Doc(), &secondStep, more.data(), static_cast<uint32_t>(more.size()), &brush, 3.0f};
    lake.DigLakeBed(params);
    const size_t bytes = before.size() * sizeof(V_TerrainVertex);
    // Without a real change here, the comparisons after writing back would pass while proving
    // nothing.
    ASSERT_NE(std::memcmp(afterFirst.data(), ground.GetVertex(0), bytes), 0);

    const auto writeBack = [&](const LakeVertexUndo& undo)
    { undo.ForEach([&](uint32_t index, const V_TerrainVertex& old) { ground.SetVertex(index, &old); }); };
    // The newest step goes back first. Vertex (9, 9) is in both records, at 9.5 in the second and
    // 10 in the first; in the other order it would end at 9.5.
    writeBack(secondStep);
    EXPECT_EQ(std::memcmp(afterFirst.data(), ground.GetVertex(0), bytes), 0) << "the first step's bed included";
    writeBack(firstStep);
    EXPECT_EQ(std::memcmp(before.data(), ground.GetVertex(0), bytes), 0);
}

TEST_F(LakeGeometry, AFrameDrawnAfterTheSnapshotIsRestoredIsTheFrameBeforeTheLakeEdit)
{
    V_Terrain& ground =
        GiveGround(V_TERRAIN_LAYER_TOP, 32.0f,
                   [](float x, float y) { return 10.0f + 0.5f * std::sin(x * 0.4f) * std::cos(y * 0.3f); });
    // The leaves' texture lookups, as New and Open give them.
    Doc().m_LevelSystem.InitTerrainLookupData();
    Editor_TerrainManager& terrains = Doc().m_TerrainManager;
    // The clouds drawn once and then held still, so that frames compare.
    terrains.UpdateClouds(false);
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(16.0f, -6.0f, 30.0f), V_Vector(16.0f, 14.0f, 8.0f), V_Vector(0, 0, 1));
    // Draws and reads back one frame. Camera and projection are set once outside, so all three
    // frames share the same view and differ only by what happened to the ground.
    const auto draw = [&](const char* name)
    {
        V_Rasterizer::SetClearColor(V_COLOR_BLACK);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        // The call hands back the previous lighting state, which is restored after the terrain is
        // drawn.
        const bool lighting = V_Rasterizer::EnableLighting(false);
        terrains.UpdateMaterials();
        ground.UpdateVisibility();
        terrains.DrawTerrain();
        V_Rasterizer::EnableLighting(lighting);
        V_Rasterizer::EndScene();
        UINT width = 0;
        UINT height = 0;
        std::vector<DWORD> pixels = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
        // The picture is saved for looking at; the test compares the returned pixels. Each pixel
        // takes 4 bytes, hence the row length of width * 4.
        VorneTest::SaveFramePng(name, width, height, reinterpret_cast<const uint8_t*>(pixels.data()), width * 4);
        return pixels;
    };
    const std::vector<DWORD> before = draw("lake-edit-before");
    const std::vector<V_TerrainVertex> vertices = AllVertices(ground);

    // One step of a stroke: a new lake and its bed dug deep under the brush.
    LakeEditSnapshot snapshot;
    // Begin comes before the first change and End after the last. In between, painting and digging
    // write their old vertices straight into the snapshot's own record.
    snapshot.Begin(Doc());
    Editor_Water& lake = Paint(ground, 10, 10, 8, &snapshot.m_VertexUndo);
    MedBrush brush;
    const std::vector<BrushFootprintEntry> footprint = SquareFootprint(ground, 10, 10, 8);
    const LakeDigParams params{
        &Doc(), &snapshot.m_VertexUndo, footprint.data(), static_cast<uint32_t>(footprint.size()), &brush, 6.0f};
    for (int i = 0; i < 4; ++i)
        lake.DigLakeBed(params);
    snapshot.End(Doc(), V_TERRAIN_LAYER_TOP);
    const std::vector<DWORD> edited = draw("lake-edit-dug");
    // Shows that the edit is visible from this camera; otherwise an unchanged frame after the
    // restore would say nothing.
    EXPECT_NE(edited, before) << "the dug bed shows";

    snapshot.Restore(Doc(), V_TERRAIN_LAYER_TOP);
    // Checks the vertex data by itself. The frame drawn next checks that what is rendered from it
    // has gone back as well.
    EXPECT_EQ(std::memcmp(vertices.data(), ground.GetVertex(0), vertices.size() * sizeof(V_TerrainVertex)), 0);
    const std::vector<DWORD> restored = draw("lake-edit-restored");
    // Fatal on a mismatch, because the loop below indexes both frames by the size of the first.
    ASSERT_EQ(restored.size(), before.size());
    size_t differing = 0;
    // Compares the three low bytes of each pixel and leaves out the top one. Counting the
    // differences makes a failure report how much of the frame is off.
    for (size_t i = 0; i < before.size(); ++i)
        differing += (before[i] & 0xFFFFFFu) != (restored[i] & 0xFFFFFFu) ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}
