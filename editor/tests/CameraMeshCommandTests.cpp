/*
 * Checks the editor commands that raise, lower, flatten, smooth and slope the camera mesh, along
 * with their undo, redo and reported size. A test gives the mesh known heights, lays a footprint
 * of weighted vertices in the document and runs ticks that change the heights under it. The
 * document holds the state they share, so footprint and brush or slope settings must be in place
 * before a tick. Ticks that join a stroke are taken back together by one undo. The last test
 * compares the partial rebuild of the normals with a full one.
 */
#include "ViewedGround.h"

#include "editor/cameras/FlattenCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshHeightCommand.h"
#include "editor/cameras/PaintCameraMeshSlopeCommand.h"
#include "editor/cameras/SmoothCameraMeshHeightCommand.h"

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// A level of 64 × 64 tiles whose camera mesh (33 × 33 vertices) holds the heights a test gives.
class CameraMeshCommands : public ViewedGround
{
protected:
    void SetUp() override
    {
        ViewedGround::SetUp();
        GiveViewedGround(64.0f);
        // The ground has to exist first, because the mesh takes its size and starting heights from
        // it.
        Doc().InitCameraMesh(kTop);
        Doc().BuildCameraMesh(kTop);
        // The mesh has every second ground vertex, 64 / 2 + 1 = 33 each way. Tests below use 32 as
        // the last index and 33 * 33 as the vertex count, so a fatal failure here keeps their
        // bodies from running.
        ASSERT_EQ(Across(), 33u);
    }

    uint32_t Across() { return Doc().m_CameraMeshVertsAcross[kTop]; }
    uint32_t Deep() { return Doc().m_CameraMeshVertsDeep[kTop]; }
    // Vertices lie row by row, so (10, 10) is entry 10 * 33 + 10 = 340. The reference lets
    // SetHeights write through it; x and y are not checked against the mesh.
    float& Height(uint32_t x, uint32_t y) { return Doc().m_pCameraMeshVertexData[kTop][y * Across() + x].m_Height; }
    std::vector<float> Heights()
    {
        const CameraMeshVertex* pMesh = Doc().m_pCameraMeshVertexData[kTop];
        std::vector<float> heights;
        for (uint32_t i = 0; i < Across() * Deep(); ++i)
            heights.push_back(pMesh[i].m_Height);
        return heights;
    }
    void SetHeights(const std::function<float(uint32_t, uint32_t)>& height)
    {
        for (uint32_t y = 0; y < Deep(); ++y)
            for (uint32_t x = 0; x < Across(); ++x)
                Height(x, y) = height(x, y);
        // Brings the planes and normals in step with the new heights. The tests count on this
        // build leaving the heights themselves as they were written.
        Doc().BuildCameraMesh(kTop);
    }

    // The footprint: the mesh vertices of the square of side 2 × half + 1 round (x, y) on the mesh, each with the
    // weight the function gives its offset.
    void Stamp(int32_t x, int32_t y, int32_t half, const std::function<float(int32_t, int32_t)>& weight)
    {
        CMedDoc& doc = Doc();
        doc.m_NumBrushFootprint = 0;
        // Squares that reach over the border are cut, so a footprint can hold fewer than (2 * half
        // + 1) squared entries. The weight function still gets offsets from the uncut centre.
        for (int32_t row = y - half; row <= y + half; ++row)
            for (int32_t column = x - half; column <= x + half; ++column)
                if (column >= 0 && row >= 0 && column < static_cast<int32_t>(Across()) &&
                    row < static_cast<int32_t>(Deep()))
                    doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {
                        weight(column - x, row - y), static_cast<uint32_t>(row) * Across() + column,
                        static_cast<uint32_t>(column), static_cast<uint32_t>(row), 0};
    }

    // One tick as the view's tool handler makes it, the first of a stroke or one joining it.
    template <typename Command, typename... Args>
    bool Tick(bool joinsStroke, const std::function<void(Command&)>& set, Args... args)
    {
        Command* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), args...);
        // Runs between Init and Execute, so that values such as the flatten height or the slope
        // origin are there when the heights are changed.
        if (set)
            set(*pCmd);
        const bool done = pCmd->Execute();
        // Only records the command, which has already run: a second run here would take the first
        // raise case to 4 instead of 2. The command is added whatever Execute returned, so the
        // test for an empty footprint goes through ExecuteCommand instead.
        Doc().AddCommand(pCmd, joinsStroke);
        return done;
    }
};
} // namespace

TEST_F(CameraMeshCommands, RaiseAndLowerMoveByWeightTimesRate)
{
    struct Case
    {
        bool m_Raise;
        float m_Weight;
        float m_Rate;
        float m_Start;
        // The start plus or minus 2 * weight * rate: from -1 with weight 0.5 and rate 0.5, two
        // raises of 0.25 end at -0.5.
        float m_AfterTwoTicks;
    };
    const Case cases[] = {
        {true, 1.0f, 1.0f, 0.0f, 2.0f},   {false, 1.0f, 1.0f, 0.0f, -2.0f}, {true, 0.0f, 1.0f, 3.0f, 3.0f},
        {true, 0.5f, 0.5f, -1.0f, -0.5f}, {false, 1.0f, 0.25f, 10.0f, 9.5f},
    };
    for (const Case& c : cases)
    {
        SetHeights([&](uint32_t, uint32_t) { return c.m_Start; });
        Doc().m_CurrentBrush.m_Rate = c.m_Rate;
        Stamp(10, 10, 0, [&](int32_t, int32_t) { return c.m_Weight; });
        // The second tick joins the first, which is why the single undo below must bring back the
        // starting height.
        for (int tick = 0; tick < 2; ++tick)
            EXPECT_TRUE(Tick<PaintCameraMeshHeightCommand>(tick > 0, nullptr, c.m_Raise));
        EXPECT_FLOAT_EQ(Height(10, 10), c.m_AfterTwoTicks) << c.m_Raise << " " << c.m_Weight << " " << c.m_Rate;
        EXPECT_EQ(Height(11, 10), c.m_Start);
        Doc().Undo();
        EXPECT_EQ(Height(10, 10), c.m_Start);
    }
}

TEST_F(CameraMeshCommands, FlattenSetsEveryVertexUnderTheBrushFromTheFirstTick)
{
    // Whole-numbered heights from 6 to 14 under the brush, so no vertex is at 7.5 beforehand.
    SetHeights([](uint32_t x, uint32_t y) { return static_cast<float>(x + y); });
    // Only the centre column has full weight. If flattening scaled by weight, the columns beside
    // it would stop short of 7.5 after one tick.
    Stamp(5, 5, 2, [](int32_t dx, int32_t) { return dx == 0 ? 1.0f : 0.1f; });
    EXPECT_TRUE(Tick<FlattenCameraMeshHeightCommand>(
        false, [](FlattenCameraMeshHeightCommand& cmd) { cmd.m_FlattenHeight = 7.5f; }));
    for (uint32_t y = 3; y <= 7; ++y)
        for (uint32_t x = 3; x <= 7; ++x)
            EXPECT_EQ(Height(x, y), 7.5f) << x << ", " << y;
    // The first vertex to the right of the square keeps its 8 + 5.
    EXPECT_EQ(Height(8, 5), 13.0f);
    EXPECT_EQ(Doc().GetCurrentHistoryNode()->element->m_Name, V_String(u"Flatten Camera Mesh"));
}

TEST_F(CameraMeshCommands, SmoothingAtACornerCountsMissingNeighboursAsTheVertex)
{
    // The corner at 9, its three neighbours on the mesh at 0: five missing neighbours stand at 9.
    struct Case
    {
        // How often the vertex's own height counts in the mean beside its eight neighbours, so the
        // divisor is 8 plus this weight.
        int32_t m_CentreWeight;
        float m_Expected;
    };
    const Case cases[] = {
        {0, (5.0f * 9.0f) / 8.0f},
        {1, (6.0f * 9.0f) / 9.0f},
        {100, (105.0f * 9.0f) / 108.0f},
    };
    for (const Case& c : cases)
    {
        SetHeights([](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? 9.0f : 0.0f; });
        Stamp(0, 0, 0, [](int32_t, int32_t) { return 1.0f; });
        EXPECT_TRUE(Tick<SmoothCameraMeshHeightCommand>(false, nullptr, c.m_CentreWeight));
        EXPECT_FLOAT_EQ(Height(0, 0), c.m_Expected) << c.m_CentreWeight;
        // A centre weight of 100 moves the vertex by at most 8/108 of its difference from the neighbours.
        if (c.m_CentreWeight == 100)
            EXPECT_LE(9.0f - Height(0, 0), 9.0f * 8.0f / 108.0f + 1e-5f);
        Doc().Undo();
        EXPECT_EQ(Height(0, 0), 9.0f);
    }

    // In the open, with centre 0: the mean of the eight neighbours.
    SetHeights([](uint32_t x, uint32_t y) { return static_cast<float>(x * 3 + y); });
    Stamp(10, 10, 0, [](int32_t, int32_t) { return 0.0f; });
    EXPECT_TRUE(Tick<SmoothCameraMeshHeightCommand>(false, nullptr, 0));
    // On an even ramp the neighbours' mean is the vertex's own height, 3 * 10 + 10 = 40.
    EXPECT_FLOAT_EQ(Height(10, 10), 40.0f);
}

TEST_F(CameraMeshCommands, ASlopeIgnoresTheWeightsAndUndoesExactly)
{
    // Uneven fractional heights, which adding and subtracting a difference might not give back bit
    // for bit; the comparison after each undo is exact.
    SetHeights([](uint32_t x, uint32_t y) { return std::sin(static_cast<float>(x)) * 3.0f + 0.1f * y; });
    const std::vector<float> before = Heights();
    // A chequerboard of full and slight weights: a slope that heeded them would leave every other
    // vertex far from the plane.
    Stamp(8, 8, 3, [](int32_t dx, int32_t dy) { return (dx + dy) % 2 == 0 ? 1.0f : 0.05f; });
    struct Case
    {
        float m_Angle;
        float m_Direction;
        // The height at mesh vertex (x, y), the origin at world (16, 16) height 5.
        std::function<float(float, float)> m_Plane;
    };
    // Mesh cells are 2 world units wide, hence the 2 * x. At 45 degrees the height rises 1 per
    // unit, so along x the plane runs from 5 + (10 - 16) = -1 at column 5 to 5 + (22 - 16) = 11 at
    // column 11.
    const Case cases[] = {
        {0.7853982f, 0.0f, [](float x, float) { return 5.0f + (2.0f * x - 16.0f); }},
        {0.7853982f, 1.5707964f, [](float, float y) { return 5.0f + (2.0f * y - 16.0f); }},
        {0.0f, 0.5f, [](float, float) { return 5.0f; }},
        // Straight up spans no plane over the ground: the level plane through the origin.
        {1.5707964f, 0.0f, [](float, float) { return 5.0f; }},
    };
    for (const Case& c : cases)
    {
        Doc().m_CameraSlopeAngle = c.m_Angle;
        Doc().m_CameraSlopeDirection = c.m_Direction;
        EXPECT_TRUE(Tick<PaintCameraMeshSlopeCommand>(
            false, [](PaintCameraMeshSlopeCommand& cmd) { cmd.m_SlopeOrigin = V_Vector(16.0f, 16.0f, 5.0f); }));
        for (uint32_t y = 5; y <= 11; ++y)
            for (uint32_t x = 5; x <= 11; ++x)
                EXPECT_NEAR(Height(x, y), c.m_Plane(static_cast<float>(x), static_cast<float>(y)), 1e-4f)
                    << c.m_Angle << ": " << x << ", " << y;
        Doc().Undo();
        EXPECT_EQ(Heights(), before);
    }
}

TEST_F(CameraMeshCommands, AStrokeIsOneStepAndItsUndoBringsBackItsBrush)
{
    SetHeights([](uint32_t, uint32_t) { return 1.0f; });
    const std::vector<float> before = Heights();
    // A reference to the document's own brush, so the checks after the undo see what the undo put
    // back.
    MedBrush& brush = Doc().m_CurrentBrush;
    brush.m_Width = brush.m_Height = 3;
    brush.m_Rate = 1.0f;
    brush.BuildWeights();
    Stamp(12, 12, 1, [](int32_t, int32_t) { return 1.0f; });
    UndoableCmd* pBefore = Doc().GetCurrentHistoryNode()->element;
    EXPECT_TRUE(Tick<PaintCameraMeshHeightCommand>(false, nullptr, true));
    // The designer picks another brush mid-stroke.
    brush.m_Width = brush.m_Height = 5;
    brush.m_Rate = 0.5f;
    brush.BuildWeights();
    // The moved, wider square covers columns 11 to 15 and rows 10 to 14, so vertex (12, 12) is
    // under both brushes.
    Stamp(13, 12, 2, [](int32_t, int32_t) { return 1.0f; });
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(Tick<PaintCameraMeshHeightCommand>(true, nullptr, true));
    // 1 at the start, plus 1 from the first tick, plus three times 0.5 with the second brush.
    EXPECT_FLOAT_EQ(Height(12, 12), 3.5f);
    // The first tick's command stands for the stroke in the history and holds the three later ones
    // as children.
    EXPECT_EQ(Doc().GetCurrentHistoryNode()->element->m_ChildCmds.GetSize(), 3u);

    Doc().Undo();
    EXPECT_EQ(Doc().GetCurrentHistoryNode()->element, pBefore);
    EXPECT_EQ(Heights(), before);
    EXPECT_EQ(brush.m_Width, 3u);
    EXPECT_EQ(brush.m_Rate, 1.0f);
    // The footprint is the first tick's again.
    EXPECT_EQ(Doc().m_NumBrushFootprint, 9u);
    Doc().Redo();
    // Each tick has to come back with its own brush: four ticks at the restored rate of 1 would
    // end at 5.
    EXPECT_FLOAT_EQ(Height(12, 12), 3.5f);
}

TEST_F(CameraMeshCommands, ATickWithoutVerticesChangesNothingAndIsNotRecorded)
{
    const std::vector<float> before = Heights();
    Doc().m_NumBrushFootprint = 0;
    auto* pCmd = V_NewObject<PaintCameraMeshHeightCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(&Doc(), true);
    UndoableCmd* pBefore = Doc().GetCurrentHistoryNode()->element;
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(Doc().GetCurrentHistoryNode()->element, pBefore);
    EXPECT_EQ(Heights(), before);

    // An entry the view laid past the mesh is left alone; the others still move.
    Stamp(32, 32, 0, [](int32_t, int32_t) { return 1.0f; });
    // The last vertex is entry 32 * 33 + 32 = 1088, so this index lies past the array, and column
    // and row lie outside 0 to 32.
    Doc().m_BrushFootprint[Doc().m_NumBrushFootprint++] = {1.0f, 33 * 33 + 5, 38, 33, 0};
    Doc().m_CurrentBrush.m_Rate = 1.0f;
    EXPECT_TRUE(Tick<PaintCameraMeshHeightCommand>(false, nullptr, true));
    EXPECT_FLOAT_EQ(Height(32, 32), before.back() + 1.0f);
    Doc().Undo();
    EXPECT_EQ(Heights(), before);
}

TEST_F(CameraMeshCommands, TheReportedSizeCountsTheWholeFootprintArray)
{
    // Gives the 4 * 4 = 16 brush cells in the paint command's sum. The flatten command's sum has
    // no brush terms.
    Doc().m_CurrentBrush.m_Width = Doc().m_CurrentBrush.m_Height = 4;
    Stamp(10, 10, 1, [](int32_t, int32_t) { return 1.0f; });
    PaintCameraMeshHeightCommand paint;
    // Init alone is enough for the size, which already counts the nine vertices to be kept;
    // neither command is executed or enters the history.
    paint.Init(&Doc(), true);
    FlattenCameraMeshHeightCommand flatten;
    flatten.Init(&Doc());
    // Footprint array and count, raise flag, brush, the two arrays' pointers and the layer; 4 per brush cell and 8
    // per vertex kept.
    EXPECT_EQ(paint.GetMemorySize(), 162004u + 4u + 48u + 12u + 4u * 16u + 8u * 9u);
    EXPECT_EQ(flatten.GetMemorySize(), 162004u + 12u + 4u + 8u * 9u);
}

// The ticks leave the planes and normals to the next drawing of the mesh, which makes them again round the vertices
// that changed.
TEST_F(CameraMeshCommands, TheChangedAreaIsMadeAgainAsAWholeRebuildWouldMakeIt)
{
    SetHeights([](uint32_t x, uint32_t y) { return std::cos(0.3f * static_cast<float>(x)) + 0.2f * y; });
    // Copies the three normals of every vertex, nine floats each, so that two states of the mesh
    // can be compared exactly.
    const auto meshRecords = [&]
    {
        std::vector<float> values;
        const CameraMeshVertex* pMesh = Doc().m_pCameraMeshVertexData[kTop];
        for (uint32_t i = 0; i < Across() * Deep(); ++i)
            for (const V_Vector& v : {pMesh[i].m_Normal, pMesh[i].m_PlaneNormals[0], pMesh[i].m_PlaneNormals[1]})
                values.insert(values.end(), {v.x, v.y, v.z});
        return values;
    };
    Doc().m_CurrentBrush.m_Rate = 1.0f;
    // In the open, and against the last column and row.
    for (const auto& [x, y] : {std::pair<int32_t, int32_t>{12, 9}, {31, 32}})
    {
        // Weights from 0 to 4 bend the surface, so the normals differ from vertex to vertex. Round
        // (31, 32) the square is cut to columns 29 to 32 and rows 30 to 32, twelve vertices.
        Stamp(x, y, 2, [](int32_t dx, int32_t dy) { return 1.0f + 0.5f * static_cast<float>(dx * dx + dy); });
        EXPECT_TRUE(Tick<PaintCameraMeshHeightCommand>(false, nullptr, true));
        // Must come before the full build, which would otherwise cover up normals the partial one
        // had missed.
        Doc().BuildChangedCameraMesh(kTop);
        const std::vector<float> afterTick = meshRecords();
        Doc().BuildCameraMesh(kTop);
        EXPECT_EQ(afterTick, meshRecords()) << x << ", " << y;
        Doc().Undo();
        // The full build above left the normals of the raised shape, so this matches only if the
        // undo also marks its vertices as changed.
        Doc().BuildChangedCameraMesh(kTop);
        const std::vector<float> afterUndo = meshRecords();
        Doc().BuildCameraMesh(kTop);
        EXPECT_EQ(afterUndo, meshRecords()) << x << ", " << y;
    }
}
