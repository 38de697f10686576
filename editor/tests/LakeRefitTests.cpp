// The lake re-fit after the ground moved under or beside lakes: vertices leave and join their lake, the water
// spreads over a small basin or drops instead of flooding a large one, lakes that touch merge, a lake cut in two
// becomes two, and a height brush step that raised ground out of a lake gives all of it back on undo.

#include "LakeCommandFixture.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/PaintHeightCmd.h"

#include <vector>

using namespace MedTest;

namespace
{
class LakeRefit : public LakeCommands
{
protected:
    void Flat() { GiveViewedGround(32.0f, [](float, float) { return 10.0f; }); }

    // The re-fit as a height step runs it, over the footprint of the vertices given.
    void Refit(std::initializer_list<std::pair<uint32_t, uint32_t>> vertices, uint32_t footprintSize = 0)
    {
        std::vector<BrushFootprintEntry> footprint;
        const uint32_t across = Ground().GetNumVertsAcross();
        for (const auto& [column, row] : vertices)
            footprint.push_back({1.0f, row * across + column, column, row, 0});
        // A footprint counted larger than the vertices it names gives the spread more room.
        const uint32_t count = std::max(footprintSize, static_cast<uint32_t>(footprint.size()));
        footprint.resize(count, footprint.back());
        m_Undo.Clear();
        EXPECT_TRUE(CRasterView::SmoothLakes(V_TERRAIN_LAYER_TOP, &Doc(), &m_View, false, false, &m_Undo,
                                             footprint.data(), count));
    }

    uint32_t LakeOf(uint32_t column, uint32_t row) { return V_TERRAIN_GET_LAKE_ID(Vertex(column, row).m_ApplicationFlags); }
    uint32_t StateOf(uint32_t column, uint32_t row) { return Vertex(column, row).m_ApplicationFlags & LAKE_STATE_MASK; }

    LakeVertexUndo m_Undo;
};
} // namespace

TEST_F(LakeRefit, AVertexOutOfTheWaterGoesDryOrBackToTheShoreAndAShoreUnderItGoesInside)
{
    Flat();
    // A lake of one interior vertex, raised out: dry, white, and its whole shore with it, so the lake is freed.
    MakeLake(1, 2, 2, 3);
    Vertex(3, 3).m_DiffuseColor = V_Color(0xFF102030u);
    Vertex(3, 3).m_Height = 12.0f;
    Touch({1});
    Refit({{3, 3}});
    EXPECT_EQ(Vertex(3, 3).m_ApplicationFlags & 0xFFFF0003u, 0u);
    EXPECT_EQ(Vertex(3, 3).m_DiffuseColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(LakeOf(2, 2), 0u) << "the shore went with it";
    EXPECT_EQ(Doc().m_WaterManager.FindLake(1), nullptr);
    EXPECT_TRUE(m_View.m_TouchedLakeIDs.IsEmpty());

    // The middle of a wider lake, raised: it still touches water of its lake and becomes shore.
    Editor_Water& lake = MakeLake(2, 10, 10, 7);
    Vertex(13, 13).m_Height = 12.0f;
    Touch({2});
    Refit({{13, 13}});
    EXPECT_EQ(StateOf(13, 13), LAKE_STATE_EDGE);
    EXPECT_EQ(LakeOf(13, 13), 2u);
    EXPECT_NE(lake.m_EdgeList.FindPtr(&Vertex(13, 13)), nullptr);
    EXPECT_EQ(lake.m_InteriorList.FindPtr(&Vertex(13, 13)), nullptr);

    // A shore vertex lowered to the level goes inside; the dry ground beside it, above the level, is the new shore.
    Vertex(10, 13).m_Height = lake.m_WaterLevel;
    Refit({{10, 13}});
    EXPECT_EQ(StateOf(10, 13), LAKE_STATE_INTERIOR);
    EXPECT_NE(lake.m_InteriorList.FindPtr(&Vertex(10, 13)), nullptr);
    for (uint32_t row = 12; row <= 14; ++row)
    {
        EXPECT_EQ(StateOf(9, row), LAKE_STATE_EDGE) << "row " << row;
        EXPECT_EQ(LakeOf(9, row), 2u);
    }
    EXPECT_TRUE(lake.m_ShoreCandidateList.IsEmpty());
    EXPECT_TRUE(lake.m_EdgeCheckList.IsEmpty());
}

TEST_F(LakeRefit, ABasinUpToTwiceTheFootprintFillsAndALargerOneLowersTheWaterInstead)
{
    const struct
    {
        const char* name;
        uint32_t footprint;
        bool fills;
    } cases[] = {{"3 below the level, footprint 2", 2, true}, {"3 below the level, footprint 1", 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Flat();
        Editor_Water& lake = MakeLake(4, 10, 10, 7);
        ASSERT_FLOAT_EQ(lake.m_WaterLevel, 9.5f);
        // The shore at (10, 13) opens onto a channel of three vertices at 9 to the west.
        Vertex(10, 13).m_Height = 9.5f;
        for (uint32_t column = 7; column <= 9; ++column)
            Vertex(column, 13).m_Height = 9.0f;
        Touch({4});
        Refit({{10, 13}}, c.footprint);
        if (c.fills)
        {
            for (uint32_t column = 7; column <= 9; ++column)
                EXPECT_EQ(StateOf(column, 13), LAKE_STATE_INTERIOR) << column;
            EXPECT_EQ(StateOf(6, 13), LAKE_STATE_EDGE);
            EXPECT_FLOAT_EQ(lake.m_WaterLevel, 9.5f);
        }
        else
        {
            EXPECT_EQ(LakeOf(9, 13), 0u) << "nothing of the channel is taken";
            EXPECT_EQ(StateOf(10, 13), LAKE_STATE_EDGE) << "the opened shore closes";
            EXPECT_FLOAT_EQ(lake.m_WaterLevel, 9.0f) << "half a unit below the lowest shore";
            for (auto* hNode = lake.m_InteriorList.GetHeadNode(); hNode; hNode = hNode->next)
                EXPECT_LE(hNode->element->m_Height, 9.0f);
        }
        ReleaseGround();
        Doc().m_WaterManager.FreeAllLakes();
    }
}

TEST_F(LakeRefit, LakesThatNowTouchBecomeTheFirst)
{
    Flat();
    MakeLake(1, 2, 4, 5);
    Editor_Water& second = MakeLake(2, 8, 4, 5);
    second.m_WaterLevel = 9.4f;
    // The ground between them drops below the second lake's level, and its shore toward it too.
    Vertex(8, 6).m_Height = 9.0f;
    Vertex(7, 6).m_Height = 9.0f;
    Touch({2, 1});
    Refit({{8, 6}}, 4);
    EXPECT_EQ(Doc().m_WaterManager.FindLake(1), nullptr);
    EXPECT_EQ(LakeOf(4, 6), 2u);
    EXPECT_EQ(LakeOf(7, 6), 2u);
    EXPECT_FLOAT_EQ(second.m_WaterLevel, 9.4f);
    ASSERT_EQ(m_View.m_TouchedLakeIDs.GetSize(), 1u);
    EXPECT_EQ(m_View.m_TouchedLakeIDs.GetHeadNode()->element, 2u);
}

TEST_F(LakeRefit, ALakeCutInTwoBecomesTwoUnlessOneShoreVertexStillJoinsThem)
{
    const struct
    {
        const char* name;
        std::initializer_list<uint32_t> ridgeRows;
        bool splits;
    } cases[] = {{"a ridge two vertices wide", {8, 9}, true}, {"a ridge one vertex wide", {8}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Flat();
        Editor_Water& lake = MakeLake(6, 4, 4, 9);
        lake.SetReflectivity(0.66f);
        std::vector<BrushFootprintEntry> ridge;
        for (uint32_t row : c.ridgeRows)
            for (uint32_t column = 5; column <= 11; ++column)
                Vertex(column, row).m_Height = 12.0f;
        Touch({6});
        m_Undo.Clear();
        const uint32_t across = Ground().GetNumVertsAcross();
        for (uint32_t row : c.ridgeRows)
            for (uint32_t column = 5; column <= 11; ++column)
                ridge.push_back({1.0f, row * across + column, column, row, 0});
        EXPECT_TRUE(CRasterView::SmoothLakes(V_TERRAIN_LAYER_TOP, &Doc(), &m_View, false, false, &m_Undo,
                                             ridge.data(), static_cast<uint32_t>(ridge.size())));
        const uint32_t used = Doc().m_WaterManager.GetUsedList().GetSize();
        if (!c.splits)
        {
            EXPECT_EQ(used, 1u);
            EXPECT_EQ(LakeOf(5, 5), 6u);
            EXPECT_EQ(LakeOf(5, 11), 6u);
        }
        else
        {
            ASSERT_EQ(used, 2u);
            // The part round the first interior vertex moves to the new lake; the old keeps the rest.
            const uint32_t newID = LakeOf(5, 5);
            EXPECT_NE(newID, 6u);
            EXPECT_EQ(LakeOf(5, 11), 6u);
            const Editor_Water* pNew = Doc().m_WaterManager.FindLake(newID);
            ASSERT_NE(pNew, nullptr);
            V_String name;
            name.Format(u"Lake %u", newID);
            EXPECT_EQ(pNew->m_Name, name);
            EXPECT_FLOAT_EQ(pNew->m_Reflectivity, 0.66f);
            EXPECT_FLOAT_EQ(pNew->m_WaterLevel, lake.m_WaterLevel);
            EXPECT_EQ(pNew->m_InteriorList.GetSize(), 7u * 3u);
            EXPECT_EQ(lake.m_InteriorList.GetSize(), 7u * 2u);
            EXPECT_EQ(StateOf(5, 8), LAKE_STATE_EDGE);
            EXPECT_EQ(LakeOf(5, 8), newID);
            EXPECT_EQ(LakeOf(5, 9), 6u);
        }
        ReleaseGround();
        Doc().m_WaterManager.FreeAllLakes();
    }
}

TEST_F(LakeRefit, ARaiseStepOutOfALakeIsUndoneWithItsLakesAndEveryVertex)
{
    Flat();
    Doc().m_CurrentBrush.m_Width = Doc().m_CurrentBrush.m_Height = 3;
    Doc().m_CurrentBrush.BuildWeights();
    MakeLake(3, 4, 4, 3);
    const std::vector<V_TerrainVertex> before = Vertices();
    BrushOver(5, 5, 1, 1.0f, 5.0f);
    Touch({3});
    CMedDoc::HistoryNode* pBefore = Doc().GetCurrentHistoryNode();
    ASSERT_TRUE(Run<PaintHeightCmd>(true));
    EXPECT_EQ(Doc().m_WaterManager.FindLake(3), nullptr) << "raised away";
    Doc().Undo();
    EXPECT_EQ(Doc().GetCurrentHistoryNode(), pBefore);
    EXPECT_TRUE(SameVertices(before));
    const Editor_Water* pBack = Doc().m_WaterManager.FindLake(3);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->m_InteriorList.GetSize(), 1u);
    EXPECT_EQ(pBack->m_EdgeList.GetSize(), 8u);
}

TEST_F(LakeRefit, ARaiseStepRedoneWhileTheOtherLayerIsCurrentRefitsTheLakesOfItsOwnLayer)
{
    Flat();
    GiveGround(V_TERRAIN_LAYER_BOTTOM, 32.0f, [](float, float) { return 0.0f; }, V_Vector(0.0f, 0.0f, -30.0f));
    Doc().m_CurrentBrush.m_Width = Doc().m_CurrentBrush.m_Height = 3;
    Doc().m_CurrentBrush.BuildWeights();
    MakeLake(3, 4, 4, 3);
    BrushOver(5, 5, 1, 1.0f, 5.0f);
    Touch({3});
    ASSERT_TRUE(Run<PaintHeightCmd>(true));
    const std::vector<V_TerrainVertex> raised = Vertices();
    Doc().Undo();
    ASSERT_NE(Doc().m_WaterManager.FindLake(3), nullptr);

    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    Doc().Redo();
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    EXPECT_EQ(Doc().m_WaterManager.FindLake(3), nullptr) << "raised away again";
    EXPECT_TRUE(SameVertices(raised));
}
