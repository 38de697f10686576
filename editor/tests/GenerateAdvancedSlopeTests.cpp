// Generating ramps from a slope node set: the ramp of each node rises at its angle toward the next node within
// half its width, the next node lands on the ramp's end, a bend's outer wedge is filled level, heights stop at the
// layer's limit, and undo gives back every vertex and node height exactly.

#include "SlopeNodeLevel.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
struct NodeAt
{
    V_Vector position;
    float width;
    float angle;
};

class GenerateAdvancedSlope : public SlopeNodeLevel
{
protected:
    // A set of the nodes on the top layer, generated as the panel's Generate button does it.
    void Generate(const std::vector<NodeAt>& nodes, const V_String& setName = V_String(u"Ramp"))
    {
        CMedDoc& doc = Doc();
        ASSERT_EQ(Top().AddSlopeNodeSet(setName), 2u);
        for (const NodeAt& node : nodes)
        {
            doc.m_SlopeWidth = node.width;
            doc.m_SlopeAngle = node.angle;
            ASSERT_TRUE(Place(setName, node.position));
        }
        doc.m_CurrentSlopeNodeSetName = setName;
        Top().GenerateAdvancedSlope(&doc);
    }

    float Height(uint32_t x, uint32_t y)
    {
        const V_Terrain& terrain = *Top().GetTerrain();
        return terrain.GetVertex(y * terrain.GetNumVertsAcross() + x)->m_Height;
    }

    std::vector<float> Heights()
    {
        const V_Terrain& terrain = *Top().GetTerrain();
        std::vector<float> heights;
        for (uint32_t i = 0; i < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep(); ++i)
            heights.push_back(terrain.GetVertex(i)->m_Height);
        return heights;
    }

    std::vector<float> NodeHeights(const V_String& setName = V_String(u"Ramp"))
    {
        std::vector<float> heights;
        for (auto* hNode = Nodes().FindSlopeNodeSet(setName)->m_Nodes.GetHeadNode(); hNode; hNode = hNode->next)
            heights.push_back(hNode->element->GetPosition().z);
        return heights;
    }
};

constexpr float kTolerance = 1e-3f;
} // namespace

TEST_F(GenerateAdvancedSlope, RampsRiseAtTheirNodesAngleAndTheNextNodeLandsOnTheirEnd)
{
    const float rise = 20.0f * std::tan(0.2f); // about 4.05
    const struct
    {
        const char* name;
        std::vector<NodeAt> nodes;
        // Heights expected at vertices after generation.
        std::vector<std::pair<std::pair<uint32_t, uint32_t>, float>> heights;
        std::vector<float> nodeHeights;
    } cases[] = {
        {"a rising ramp within half its width",
         {{V_Vector(20, 30, 0), 8, 0.2f}, {V_Vector(40, 30, 0), 8, 0.2f}},
         {{{20, 30}, 0.0f},
          {{30, 30}, rise / 2},
          {{40, 30}, rise},
          {{30, 34}, rise / 2},
          {{30, 26}, rise / 2},
          {{30, 35}, 0.0f},
          {{41, 30}, 0.0f},
          {{19, 30}, 0.0f}},
         {0.0f, rise}},
        {"a negative angle lowers",
         {{V_Vector(20, 30, 0), 8, -0.2f}, {V_Vector(40, 30, 0), 8, -0.2f}},
         {{{40, 30}, -rise}, {{30, 30}, -rise / 2}},
         {0.0f, -rise}},
        {"a straight chain goes on where the last ramp ended",
         {{V_Vector(10, 30, 0), 4, 0.2f}, {V_Vector(30, 30, 0), 4, 0.2f}, {V_Vector(50, 30, 0), 4, 0.2f}},
         {{{30, 30}, rise}, {{40, 30}, rise * 1.5f}, {{50, 30}, 2 * rise}, {{30, 33}, 0.0f}},
         {0.0f, rise, 2 * rise}},
        {"a bend fills its outer wedge level at the bend's node",
         {{V_Vector(20, 30, 2), 8, 0.0f}, {V_Vector(30, 30, 2), 8, 0.0f}, {V_Vector(30, 40, 2), 8, 0.0f}},
         // (31, 29) lies in neither rectangle, only in the outer wedge; (33, 27) outside it too; (27, 33) on the
         // inner side is covered by both rectangles.
         {{{31, 29}, 2.0f}, {{32, 28}, 2.0f}, {{33, 27}, 0.0f}, {{27, 33}, 2.0f}},
         {2.0f, 2.0f, 2.0f}},
        {"each node's own width",
         {{V_Vector(20, 30, 0), 2, 0.2f}, {V_Vector(40, 30, 0), 10, 0.2f}},
         {{{40, 31}, rise}, {{40, 32}, 0.0f}},
         {0.0f, rise}},
        {"a steep ramp stops at the limit",
         {{V_Vector(20, 30, 0), 4, 1.4f}, {V_Vector(40, 30, 0), 4, 1.4f}},
         {{{40, 30}, 60.0f}, {{25, 30}, 5.0f * std::tan(1.4f)}},
         {0.0f, 60.0f}},
        {"an upright ramp is refused",
         {{V_Vector(20, 30, 0), 4, 1.5707964f}, {V_Vector(40, 30, 0), 4, 0.2f}},
         {{{30, 30}, 0.0f}, {{40, 30}, 0.0f}},
         {0.0f, 0.0f}},
    };
    StartSlopeLevel();
    const std::vector<float> ground = Heights();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case on the flat ground again, through a set of its own.
        V_String setName;
        setName.Format(u"Ramp %d", static_cast<int>(&c - cases));
        Generate(c.nodes, setName);
        for (const auto& [vertex, height] : c.heights)
            EXPECT_NEAR(Height(vertex.first, vertex.second), height, kTolerance)
                << vertex.first << ", " << vertex.second;
        const std::vector<float> nodes = NodeHeights(setName);
        ASSERT_EQ(nodes.size(), c.nodeHeights.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_NEAR(nodes[i], c.nodeHeights[i], kTolerance) << i;
        Doc().Undo();
        ASSERT_EQ(Heights(), ground);
    }
}

TEST_F(GenerateAdvancedSlope, UndoGivesBackEveryHeightAndRedoRepeatsTheRunExactly)
{
    StartSlopeLevel();
    // Overlapping ramps and a bend: vertices are written more than once.
    const std::vector<float> ground = Heights();
    Generate({{V_Vector(20, 20, 1), 8, 0.3f},
              {V_Vector(36, 24, 0), 6, -0.1f},
              {V_Vector(30, 40, 0), 10, 0.25f},
              {V_Vector(22, 30, 0), 6, 0.1f}});
    const std::vector<float> generated = Heights();
    const std::vector<float> generatedNodes = NodeHeights();
    EXPECT_NE(generated, ground);
    EXPECT_EQ(Doc().GetCurrentHistoryNode()->element->m_Name, V_String(u"Generate Advanced Slope"));
    Doc().Undo();
    EXPECT_EQ(Heights(), ground);
    EXPECT_EQ(NodeHeights(), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    Doc().Redo();
    EXPECT_EQ(Heights(), generated);
    EXPECT_EQ(NodeHeights(), generatedNodes);
}

TEST_F(GenerateAdvancedSlope, AFrameAfterARampAndItsUndoIsTheFrameBefore)
{
    StartSlopeLevel();
    LookAt(V_Vector(32.0f, 0.0f, 30.0f), V_Vector(32.0f, 32.0f, 0.0f));
    ASSERT_EQ(Top().AddSlopeNodeSet(V_String(u"Ramp")), 2u);
    Doc().m_SlopeWidth = 10.0f;
    Doc().m_SlopeAngle = 0.3f;
    // Above the ground, so that the chain's lines show before the ramp.
    ASSERT_TRUE(Place(V_String(u"Ramp"), V_Vector(20, 20, 3)));
    ASSERT_TRUE(Place(V_String(u"Ramp"), V_Vector(40, 28, 3)));
    ASSERT_TRUE(Place(V_String(u"Ramp"), V_Vector(32, 44, 3)));
    const std::vector<DWORD> before = DrawFrame("generate-slope-before.png");
    Doc().m_CurrentSlopeNodeSetName = u"Ramp";
    Top().GenerateAdvancedSlope(&Doc());
    const std::vector<DWORD> ramp = DrawFrame("generate-slope-ramp.png");
    EXPECT_NE(ramp, before);
    Doc().Undo();
    EXPECT_EQ(DrawFrame("generate-slope-undone.png"), before);
}
