// The lake commands on a small ground with a 3D view: Paint Lakes making, merging and digging lakes and giving all
// of it back on undo, the three water translucency brushes writing the byte of each vertex under the brush, and
// the lake panel's commands: the water level, the bottom's colours and the lake's settings.

#include "LakeCommandFixture.h"

#include "editor/lakes/ChangeLakePropsCmd.h"
#include "editor/lakes/ColorLakeBottomCmd.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/PaintLakeAlphaCmd.h"
#include "editor/lakes/PaintLakeCmd.h"
#include "editor/lakes/RoughenLakeAlphaCmd.h"
#include "editor/lakes/SetWaterLevelCmd.h"
#include "editor/lakes/SmoothLakeAlphaCmd.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace MedTest;

// The lakes cover columns 2 to 6 and 10 to 14, 5 x 5 points each with an interior of 3 x 3 = 9
// vertices. The 7 x 7 brush over columns 5 to 11 reaches both and the dry gap between them, so a
// single tick has to join all of it under the ID touched first.
TEST_F(LakeCommands, PaintingAcrossTwoLakesMergesTheSecondIntoTheFirstAndUndoBringsItBackWhole)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    Editor_Water& first = MakeLake(3, 2, 4, 5);
    Editor_Water& second = MakeLake(5, 10, 4, 5);
    second.m_Name = u"Pond";
    second.SetReflectivity(0.8f);
    // Kept as an index because the merge frees the second lake, after which neither the reference
    // nor its lists may be read.
    const uint32_t secondInterior =
        static_cast<uint32_t>(second.m_InteriorList.GetHeadNode()->element - Ground().GetVertex(0));
    const std::vector<V_TerrainVertex> before = Vertices();
    CMedDoc::HistoryNode* pBefore = Doc().GetCurrentHistoryNode();

    BrushOver(5, 4, 7, 1.0f, 0.5f);
    Touch({3, 5});
    ASSERT_TRUE(Run<PaintLakeCmd>());
    EXPECT_EQ(Doc().m_WaterManager.FindLake(5), nullptr) << "merged and freed";
    EXPECT_EQ(Doc().m_WaterManager.GetUsedList().GetSize(), 1u);
    EXPECT_EQ(V_TERRAIN_GET_LAKE_ID(Ground().GetVertex(secondInterior)->m_ApplicationFlags), 3u);
    EXPECT_EQ(V_TERRAIN_GET_LAKE_ID(Vertex(8, 6).m_ApplicationFlags), 3u) << "the ground between them joined";
    EXPECT_GT(first.m_InteriorList.GetSize(), 9u + 9u);

    // The user moves on: other lakes touched, another brush.
    Touch({});
    Doc().m_CurrentBrush.m_Width = 2;
    Doc().m_NumBrushFootprint = 0;
    // The undo has to work from what the command kept: the touched list, the brush width and the
    // footprint have just been overwritten, and the checks below expect the stroke's own values,
    // with 7 * 7 = 49 footprint entries.
    Doc().Undo();
    EXPECT_EQ(Doc().GetCurrentHistoryNode(), pBefore);
    EXPECT_TRUE(SameVertices(before)) << "every vertex byte for byte";
    const Editor_Water* pBack = Doc().m_WaterManager.FindLake(5);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_Name, V_String(u"Pond"));
    EXPECT_FLOAT_EQ(pBack->m_Reflectivity, 0.8f);
    EXPECT_EQ(pBack->m_InteriorList.GetSize(), 9u);
    EXPECT_EQ(Doc().m_WaterManager.FindLake(3)->m_InteriorList.GetSize(), 9u);
    ASSERT_EQ(m_View.m_TouchedLakeIDs.GetSize(), 2u);
    EXPECT_EQ(m_View.m_TouchedLakeIDs.GetHeadNode()->element, 3u);
    EXPECT_EQ(Doc().m_CurrentBrush.m_Width, 7u);
    EXPECT_EQ(Doc().m_NumBrushFootprint, 49u);
}

// A stroke that starts on dry ground makes a lake with its first tick; when a later tick reaches a lake that was
// there before, that older lake takes the stroke's lake in and keeps its name, however the footprint lists them.
TEST_F(LakeCommands, AStrokeFromDryGroundIntoALakeExtendsThatLake)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    Editor_Water& pond = MakeLake(3, 10, 4, 5);
    pond.m_Name = u"Still Pond";
    Editor_WaterManager& lakes = Doc().m_WaterManager;
    const std::vector<V_TerrainVertex> before = Vertices();
    for (const bool strokeLakeFirst : {true, false})
    {
        SCOPED_TRACE(strokeLakeFirst ? "the stroke's lake listed first" : "the pond listed first");
        CMedDoc::HistoryNode* pBefore = Doc().GetCurrentHistoryNode();
        BrushOver(3, 4, 5);
        Touch({});
        ASSERT_TRUE(Run<PaintLakeCmd>());
        ASSERT_EQ(lakes.GetUsedList().GetSize(), 2u);
        // The lake just made stands at the tail of the used list. Its ID is read from there
        // because the test did not choose it.
        const uint32_t strokeLake = lakes.GetUsedList().GetTailNode()->element->GetLakeID();
        ASSERT_NE(strokeLake, 3u);

        BrushOver(6, 4, 7);
        if (strokeLakeFirst)
            Touch({strokeLake, 3});
        else
            Touch({3, strokeLake});
        ASSERT_TRUE(Run<PaintLakeCmd>());
        ASSERT_EQ(lakes.GetUsedList().GetSize(), 1u);
        const Editor_Water* pKept = lakes.FindLake(3);
        ASSERT_NE(pKept, nullptr) << "the pond stays";
        EXPECT_EQ(pKept->m_Name, V_String(u"Still Pond"));
        EXPECT_EQ(lakes.FindLake(strokeLake), nullptr);
        // (3, 4) lies under the first tick, columns 3 to 7, but outside the second, columns 6 to
        // 12, so it carries ID 3 only if the whole of the stroke's lake was relabelled.
        EXPECT_EQ(V_TERRAIN_GET_LAKE_ID(Vertex(3, 4).m_ApplicationFlags), 3u) << "the stroke's first tick joined";

        // One Undo per tick: the first parts the two lakes again, the second removes the stroke's
        // lake.
        Doc().Undo();
        Doc().Undo();
        EXPECT_EQ(Doc().GetCurrentHistoryNode(), pBefore);
        EXPECT_TRUE(SameVertices(before));
        ASSERT_EQ(lakes.GetUsedList().GetSize(), 1u);
        EXPECT_EQ(lakes.FindLake(3)->m_Name, V_String(u"Still Pond"));
    }
}

TEST_F(LakeCommands, ATouchedLakeThatIsGoneFailsTheStepBeforeAnythingChanges)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    MakeLake(3, 2, 4, 5);
    // The missing lake 9 comes first in one case and second in the other. With {3, 9} the first
    // lake exists, so a command that painted it before looking up the next one would leave changed
    // vertices behind.
    const struct
    {
        std::initializer_list<uint32_t> touched;
        const char16_t* assertion;
    } cases[] = {{{9, 3}, u"pFirstLake"}, {{3, 9}, u"pNextLake"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.assertion));
        const std::vector<V_TerrainVertex> before = Vertices();
        CMedDoc::HistoryNode* pBefore = Doc().GetCurrentHistoryNode();
        BrushOver(5, 4, 7);
        Touch(c.touched);
        VorneTest::ExpectAssertion(c.assertion);
        EXPECT_FALSE(Run<PaintLakeCmd>());
        EXPECT_EQ(Doc().GetCurrentHistoryNode(), pBefore) << "not recorded";
        EXPECT_TRUE(SameVertices(before));
        EXPECT_EQ(Doc().m_WaterManager.FindLake(3)->m_InteriorList.GetSize(), 9u);
    }
}

TEST_F(LakeCommands, AnEmptyFootprintChangesNothingAndTheBedStopsAtTheDeepestALakeMayBe)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.5f; });
    const std::vector<V_TerrainVertex> before = Vertices();
    Doc().m_NumBrushFootprint = 0;
    // An empty footprint counts as success: the command runs, but it digs nothing and makes no
    // lake.
    EXPECT_TRUE(Run<PaintLakeCmd>());
    EXPECT_TRUE(SameVertices(before));
    EXPECT_TRUE(Doc().m_WaterManager.GetUsedList().IsEmpty());

    // A new lake at level 10 dug with the depth 32: nothing ends below 10 + 0.5 - 32, and what lay lower is raised.
    Vertex(8, 8).m_Height = -30.0f;
    Doc().m_MaxLakeDepth = 32.0f;
    // At rate 40 a single tick would take the ground to 10.5 - 40 = -29.5, past the limit of
    // -21.5, so every interior vertex ends on the limit itself, the one set to -30 included.
    BrushOver(6, 6, 5, 1.0f, 40.0f);
    Touch({});
    ASSERT_TRUE(Run<PaintLakeCmd>());
    const Editor_Water& lake = *Doc().m_WaterManager.GetUsedList().GetHeadNode()->element;
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 10.0f);
    for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        EXPECT_FLOAT_EQ(hNode->element->m_Height, -21.5f);
}

TEST_F(LakeCommands, PaintingTranslucencyMovesTheByteTowardTheTargetOrToTheFixedValue)
{
    GiveViewedGround();
    // The byte runs from 0, clear, to 255, opaque, and fractions are cut: 0.25 * 255 = 63.75 gives
    // 63, 0.4 * 255 gives 102, and the lower stop, 0.01 * 255 = 2.55, gives 2. A fixed value is
    // written outright, so the weight of 0.1 makes no difference.
    const struct
    {
        const char* name;
        uint32_t byte;
        float weight;
        bool decrease;
        bool fixed;
        float fixedValue;
        uint32_t expected;
    } cases[] = {
        {"toward opaque", 0, 1.0f, false, false, 0.0f, 255},
        {"toward clear stops at 0.01", 255, 1.0f, true, false, 0.0f, 2},
        {"a quarter of the way", 0, 0.25f, false, false, 0.0f, 63},
        {"fixed 0.4 whatever the weight", 17, 0.1f, false, true, 0.4f, 102},
        {"fixed 0 stops at 0.01", 200, 1.0f, false, true, 0.0f, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BrushOver(4, 4, 3, c.weight);
        // The start bytes go to the vertices the footprint names, so BrushOver has to come first.
        // It also sets rate 1, which leaves the weight alone to scale the step.
        for (uint32_t i = 0; i < Doc().m_NumBrushFootprint; ++i)
            SetByte(*Ground().GetVertex(Doc().m_BrushFootprint[i].m_VertexIndex), c.byte);
        Doc().m_UseFixedLakeAlpha = c.fixed;
        Doc().m_FixedLakeAlpha = c.fixedValue;
        ASSERT_TRUE(Run<PaintLakeAlphaCmd>(c.decrease));
        for (uint32_t i = 0; i < Doc().m_NumBrushFootprint; ++i)
            EXPECT_EQ(Byte(*Ground().GetVertex(Doc().m_BrushFootprint[i].m_VertexIndex)), c.expected);
    }
}

// The argument 100 is the centre's weight, and the other 24 positions add 32. With a single byte
// of 255 on a ground of zeros, the result is the centre's share: 100 * 255 / 132 = 193. At the
// corner only 9 of the 25 positions are on the grid, and the centre's share grows to 121 * 255 /
// 132 = 233.
TEST_F(LakeCommands, SmoothingTranslucencyWeighsTheFiveByFiveRoundAndOffTheGridTakesTheCentre)
{
    GiveViewedGround();
    const struct
    {
        const char* name;
        uint32_t column, row;
        uint32_t expected;
    } cases[] = {
        // 100 / 132 of 255.
        {"inside", 10, 10, 193},
        // The 16 positions off the grid weigh 21 and take the corner's own value: 121 / 132 of 255.
        {"at the corner", 0, 0, 233},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < Ground().GetNumVertsAcross() * Ground().GetNumVertsDeep(); ++i)
            SetByte(*Ground().GetVertex(i), 0);
        SetByte(Vertex(c.column, c.row), 255);
        BrushOver(c.column, c.row, 1);
        ASSERT_TRUE(Run<SmoothLakeAlphaCmd>(100));
        EXPECT_EQ(Byte(Vertex(c.column, c.row)), c.expected);
    }
    // A footprint in order reads what earlier entries wrote.
    for (uint32_t i = 0; i < Ground().GetNumVertsAcross() * Ground().GetNumVertsDeep(); ++i)
        SetByte(*Ground().GetVertex(i), 0);
    SetByte(Vertex(10, 10), 255);
    // (10, 10) has already dropped from 255 to 193 when its neighbour (11, 10) is averaged.
    // Smoothing from a copy of the ground, or in another order, would give other bytes.
    BrushOver(10, 10, 2);
    ASSERT_TRUE(Run<SmoothLakeAlphaCmd>(100));
    // Twice the smoothed 193 over 132 is 2; the old 255 would have given 3.
    EXPECT_EQ(Byte(Vertex(11, 10)), 2u);
}

TEST_F(LakeCommands, RougheningRedoesTheSameBytesAndUndoGivesBackWholeFlagWords)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    Editor_Water& lake = MakeLake(4, 4, 4, 6);
    // The 8 x 8 brush over columns 3 to 10 overhangs the 6 x 6 lake by a ring of dry vertices. In
    // the loop below, every fourth entry gets byte 0 or 1 in turn (i = 0 gives 0, i = 4 gives 1),
    // both under the floor of 2, and the others get 100 + i, at most 163.
    BrushOver(3, 3, 8);
    // Range 0 keeps every byte, but none below 0.01.
    for (uint32_t i = 0; i < Doc().m_NumBrushFootprint; ++i)
        SetByte(*Ground().GetVertex(Doc().m_BrushFootprint[i].m_VertexIndex), i % 4 == 0 ? i % 8 / 4 : 100 + i);
    const std::vector<V_TerrainVertex> before = Vertices();
    ASSERT_TRUE(Run<RoughenLakeAlphaCmd>(0.0f));
    for (uint32_t i = 0; i < Doc().m_NumBrushFootprint; ++i)
        EXPECT_EQ(Byte(*Ground().GetVertex(Doc().m_BrushFootprint[i].m_VertexIndex)), i % 4 == 0 ? 2u : 100 + i);
    Doc().Undo();
    EXPECT_TRUE(SameVertices(before));

    ASSERT_TRUE(Run<RoughenLakeAlphaCmd>(0.2f));
    const auto* pCmd = static_cast<const RoughenLakeAlphaCmd*>(Doc().GetCurrentHistoryNode()->element);
    ASSERT_EQ(pCmd->m_TouchedLakeIDs.GetSize(), 1u) << "only the lake, not the dry ground round it";
    EXPECT_EQ(pCmd->m_TouchedLakeIDs.GetHeadNode()->element, lake.GetLakeID());
    const std::vector<V_TerrainVertex> roughened = Vertices();
    EXPECT_FALSE(SameVertices(before));
    // The whole word goes back, the lake's ID and state bits with it.
    for (uint32_t i = 0; i < Doc().m_NumBrushFootprint; ++i)
        Ground().GetVertex(Doc().m_BrushFootprint[i].m_VertexIndex)->m_ApplicationFlags = 0;
    Doc().Undo();
    EXPECT_TRUE(SameVertices(before));
    Doc().Redo();
    EXPECT_TRUE(SameVertices(roughened)) << "the kept seed draws the same values";
}

TEST_F(LakeCommands, RaisingTheWaterLevelRaisesTheShoreBelowItAndUndoPutsBothBack)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.5f; });
    StartWater();
    Editor_Water& lake = MakeLake(2, 4, 4, 6);
    ASSERT_FLOAT_EQ(lake.m_WaterLevel, 10.0f);
    // One stretch of shore already stands high enough.
    Ground().SetVertexHeight(4 * Ground().GetNumVertsAcross() + 6, 13.0f);
    Ground().RebuildSurface();
    const std::vector<V_TerrainVertex> before = Vertices();
    // The command brings the shore to at least 0.5 above the water: for level 12, the vertices at
    // 10.5 go up to 12.5. For level 8, further down, 8.5 would be enough, so 10.5 stays and the
    // vertices still match the snapshot.
    ASSERT_TRUE(Run<SetWaterLevelCmd>(2u, 12.0f));
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 12.0f);
    EXPECT_NE(lake.GetWaterObject(), nullptr) << "the surface is built at the new level";
    for (auto* hNode = lake.m_EdgeList.GetHeadNode(); hNode; hNode = hNode->next)
        EXPECT_FLOAT_EQ(hNode->element->m_Height, hNode->element == &Vertex(6, 4) ? 13.0f : 12.5f);
    for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
        EXPECT_FLOAT_EQ(hNode->element->m_Height, 10.0f) << "the ground under the water stays";
    Doc().Undo();
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 10.0f);
    EXPECT_TRUE(SameVertices(before));

    // Lower, nothing of the shore changes, but the surface is built again.
    ASSERT_TRUE(Run<SetWaterLevelCmd>(2u, 8.0f));
    EXPECT_TRUE(SameVertices(before));
    EXPECT_FLOAT_EQ(lake.m_WaterLevel, 8.0f);
    EXPECT_NE(lake.GetWaterObject(), nullptr);

    // A lake that is gone fails the command, which is not kept.
    CMedDoc::HistoryNode* pBefore = Doc().GetCurrentHistoryNode();
    VorneTest::ExpectAssertion(u"pLake");
    EXPECT_FALSE(Run<SetWaterLevelCmd>(9u, 12.0f));
    EXPECT_EQ(Doc().GetCurrentHistoryNode(), pBefore);
}

TEST_F(LakeCommands, ColouringTheBottomRedoneAndUndoneEndsWithTheFirstColoursAndKeepsItsSize)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    Editor_Water& lake = MakeLake(7, 4, 4, 8);
    lake.m_BottomStartColor = V_Color(0xFF2040A0u);
    // A bed deepening across the lake, each depth its own colour.
    float depth = 0.5f;
    // The 6 x 6 = 36 interior vertices get depths of 0.5, 0.6 and so on up to 4.0, measured from
    // the lake's own level, so it does not matter at which height the painting put the water.
    for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next, depth += 0.1f)
        hNode->element->m_Height = lake.m_WaterLevel - depth;
    const std::vector<V_TerrainVertex> before = Vertices();
    ASSERT_TRUE(Run<ColorLakeBottomCmd>(7u));
    const std::vector<V_TerrainVertex> coloured = Vertices();
    EXPECT_FALSE(SameVertices(before));
    const UndoableCmd& cmd = *Doc().GetCurrentHistoryNode()->element;
    const uint32_t size = cmd.GetMemorySize();
    // 12 bytes plus two 4-byte colours per vertex: 12 + 8 * 36 = 300. A redo that added its pairs
    // to the old ones would report 588.
    EXPECT_EQ(size, 12u + 4u * 2u * lake.m_InteriorList.GetSize());
    Doc().Undo();
    EXPECT_TRUE(SameVertices(before));
    Doc().Redo();
    EXPECT_TRUE(SameVertices(coloured));
    EXPECT_EQ(cmd.GetMemorySize(), size) << "a redo keeps one pair per vertex";
    // A redo that saved the painted colours as the old ones would pass the first Undo and fail at
    // this one.
    Doc().Undo();
    EXPECT_TRUE(SameVertices(before));
}

TEST_F(LakeCommands, ChangingALakesPropertiesGivesItTheNewSettingsAndNameUntilUndone)
{
    GiveViewedGround(32.0f, [](float, float) { return 10.0f; });
    Editor_Water& lake = MakeLake(3, 4, 4, 5);
    // The command is handed a full copy of the lake with three settings changed. It must take over
    // the settings but leave the vertex lists alone, which the count of 9 checks. The new name
    // differs from the old only in the case of its first letter.
    Editor_Water changed = lake;
    changed.m_Name = u"lake 3";
    changed.m_Reflectivity = 0.2f;
    changed.m_BottomEndRange = 9.0f;
    ASSERT_TRUE(Run<ChangeLakePropsCmd>(3u, &changed));
    EXPECT_EQ(lake.m_Name, V_String(u"lake 3"));
    EXPECT_FLOAT_EQ(lake.m_Reflectivity, 0.2f);
    EXPECT_FLOAT_EQ(lake.m_BottomEndRange, 9.0f);
    EXPECT_EQ(lake.m_InteriorList.GetSize(), 9u) << "its vertices stay";
    Doc().Undo();
    // These are the values the lake was made with. The test sets none of them, so a change of
    // those starting values has to be followed here.
    EXPECT_EQ(lake.m_Name, V_String(u"Lake 3"));
    EXPECT_FLOAT_EQ(lake.m_Reflectivity, 0.37f);
    EXPECT_FLOAT_EQ(lake.m_BottomEndRange, 4.0f);
    Doc().Redo();
    EXPECT_EQ(lake.m_Name, V_String(u"lake 3"));
}
