/*
 * Checks the weight grid of a MedBrush: its state before a grid is built, the weights BuildWeights
 * gives for a size, softness and falloff, and what assignment does to the grid. Size and shape are
 * plain fields, so they are set first and BuildWeights is called after them; GetWeight then
 * answers by column and row. The expected weights follow from a cell's distance to the centre,
 * taken as a share of the ellipse's radius in that direction.
 */
#include "editor/document/MedBrush.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(MedBrush, AFreshBrushIsOneCellWithoutAGrid)
{
    const MedBrush brush;
    EXPECT_EQ(brush.m_ID, 0u);
    EXPECT_EQ(brush.m_Width, 1u);
    EXPECT_EQ(brush.m_Height, 1u);
    EXPECT_EQ(brush.m_Rate, 1.0f);
    EXPECT_TRUE(brush.m_Name.IsEqual(V_String(u"Size 1x1")));
    EXPECT_FALSE(brush.HasWeights());
    EXPECT_EQ(brush.GetNumWeights(), 0u);
}

TEST(MedBrush, WeightsFallFromTheCentreCellToTheEllipsesEdge)
{
    struct Case
    {
        const char* m_Name;
        uint32_t m_Width, m_Height;
        float m_Softness, m_Falloff;
        uint32_t m_Column, m_Row;
        float m_Expected;
    };
    // Cell (3, 3) of a 4 x 4 brush lies one cell from the centre on both axes, with a radius of 2:
    // sqrt(0.25 + 0.25) = 0.707 of the way out, which leaves 0.293.
    const float diagonal = 1.0f - std::sqrt(2.0f) / 2.0f;
    // The centre lies at half the width and height, so on an odd side it falls between two column
    // indices. For width 3 it is 1.5: column 1 is 0.5 / 1.5 = 1/3 of the way out and weighs 2/3.
    // With falloff 0.25 the expected loss is the square of that share, 1/9.
    const std::vector<Case> cases = {
        {"the centre weighs 1", 4, 4, 1.0f, 0.5f, 2, 2, 1.0f},
        {"falloff 0.5 falls in a straight line", 4, 4, 1.0f, 0.5f, 3, 2, 0.5f},
        {"on the diagonal the ellipse's radius is measured along it", 4, 4, 1.0f, 0.5f, 3, 3, diagonal},
        {"column 0 lies on the edge and weighs nothing", 4, 4, 1.0f, 0.5f, 0, 2, 0.0f},
        {"softness 0 weighs 1 everywhere inside", 4, 4, 0.0f, 0.5f, 3, 3, 1.0f},
        {"falloff 1 is flat at 1 - softness inside", 8, 8, 0.25f, 1.0f, 6, 5, 0.75f},
        {"a narrow brush is an ellipse", 16, 4, 1.0f, 0.5f, 12, 2, 0.5f},
        {"a 2 x 2 brush weighs its one centre cell", 2, 2, 1.0f, 0.5f, 1, 1, 1.0f},
        {"a 2 x 2 brush: the cell beside lies on the edge", 2, 2, 1.0f, 0.5f, 0, 1, 0.0f},
        {"a 2 x 2 brush: the cell above lies on the edge", 2, 2, 1.0f, 0.5f, 1, 0, 0.0f},
        {"a 2 x 2 brush: the corner lies outside", 2, 2, 1.0f, 0.5f, 0, 0, 0.0f},
        {"3 x 16: half a cell from the centre on the short axis", 3, 16, 1.0f, 0.5f, 1, 8, 2.0f / 3.0f},
        {"3 x 16: column 0 lies on the edge", 3, 16, 1.0f, 0.5f, 0, 8, 0.0f},
        {"3 x 16: a harder edge falls less near the centre", 3, 16, 1.0f, 0.25f, 1, 8, 1.0f - 1.0f / 9.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_Name);
        MedBrush brush;
        brush.m_Width = c.m_Width;
        brush.m_Height = c.m_Height;
        brush.m_Softness = c.m_Softness;
        brush.m_Falloff = c.m_Falloff;
        brush.BuildWeights();
        ASSERT_EQ(brush.GetNumWeights(), c.m_Width * c.m_Height);
        EXPECT_NEAR(brush.GetWeight(c.m_Column, c.m_Row), c.m_Expected, 1e-6f);
    }
}

TEST(MedBrush, ACopyKeepsItsGridWhenTheSourceIsRebuilt)
{
    MedBrush source(4);
    source.m_Width = 3;
    source.m_Height = 2;
    source.m_Rate = 0.25f;
    source.m_Name = u"3x2";
    source.BuildWeights();
    const float weight = source.GetWeight(1, 1);
    MedBrush copy;
    copy = source;
    // The user reshapes the brush after a step kept its copy.
    source.m_Width = source.m_Height = 5;
    source.m_Falloff = 0.9f;
    source.BuildWeights();
    // The rebuilt source must weigh this cell differently, or the comparison with the copy below
    // could not tell a copied grid from a shared one.
    ASSERT_NE(source.GetWeight(1, 1), weight);
    EXPECT_EQ(copy.m_ID, 4u);
    EXPECT_EQ(copy.m_Rate, 0.25f);
    EXPECT_TRUE(copy.m_Name.IsEqual(V_String(u"3x2")));
    ASSERT_EQ(copy.GetNumWeights(), 6u);
    EXPECT_EQ(copy.GetWeight(1, 1), weight);

    // A brush without a grid leaves its copy without one.
    copy = MedBrush(9);
    EXPECT_FALSE(copy.HasWeights());
    // Reading a cell of a brush without a grid is allowed and gives 0.
    EXPECT_EQ(copy.GetWeight(1, 1), 0.0f);
}
