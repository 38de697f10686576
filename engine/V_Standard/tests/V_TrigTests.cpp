#include "V_Standard/V_MathSSE.h"
#include "V_Standard/V_Trig.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(V_Trig, TableLookupsHitTheirEntries)
{
    EXPECT_EQ(V_Trig::Cos(0.0f), 1.0f);
    EXPECT_EQ(V_Trig::Sin(1.5707964f), V_Trig::SinByIndex(900));
    EXPECT_NEAR(V_Trig::Cos(1.5707964f), 0.0f, 1e-6f);
    // -0.5 tenths of a degree lies halfway between entries 3,599 and 3,600 of the cosine view.
    const float halfway = 0.5f * (V_Trig::CosByIndex(3599) + 1.0f);
    EXPECT_NEAR(V_Trig::Cos(-0.5f / 572.9578f), halfway, 1e-7f);

    struct Case
    {
        int32_t index;
        int32_t expected;
    };
    for (const Case& c : {Case{-1, 3599}, Case{-3600, 0}, Case{7200, 0}, Case{3601, 1}, Case{-7199, 1}})
        EXPECT_EQ(V_Trig::SinByIndex(c.index), V_Trig::SinByIndex(c.expected)) << c.index;
}

TEST(V_Trig, InterpolatedValuesFollowTheExactFunctions)
{
    for (float a = -20.0f; a < 20.0f; a += 0.0137f)
    {
        ASSERT_NEAR(V_Trig::Sin(a), std::sin(a), 1e-5f) << a;
        ASSERT_NEAR(V_Trig::Cos(a), std::cos(a), 1e-5f) << a;
    }
    // 440 degrees reads the table's tail without wrapping, 451 wraps.
    EXPECT_NEAR(V_Trig::Sin(440.0f * 0.017453292f), std::sin(80.0f * 0.017453292f), 2e-6f);
    EXPECT_NEAR(V_Trig::Sin(451.0f * 0.017453292f), std::sin(91.0f * 0.017453292f), 2e-6f);
}

TEST(V_MathSSE, ApproximationsStayCloseToTheExactFunctions)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, V_MathSSE::Sin4SSE2(_mm_set_ps(-1.5707964f, 3.1415927f, 1.5707964f, 0.0f)));
    // The polynomial is good to about 2e-4 at the quarter turns.
    EXPECT_NEAR(lanes[0], 0.0f, 2e-4f);
    EXPECT_NEAR(lanes[1], 1.0f, 2e-4f);
    EXPECT_NEAR(lanes[2], 0.0f, 2e-4f);
    EXPECT_NEAR(lanes[3], -1.0f, 2e-4f);
    for (float a = -10.0f; a < 10.0f; a += 0.031f)
    {
        _mm_store_ps(lanes, V_MathSSE::Sin4(_mm_set1_ps(a)));
        ASSERT_NEAR(lanes[0], std::sin(a), 2e-4f) << a;
    }

    EXPECT_NEAR(V_MathSSE::ArcTan(1.0f), 0.7853982f, 1e-3f);
    EXPECT_NEAR(V_MathSSE::ArcTan(-10.0f), -1.4711f, 1e-3f);

    V_MathSSE::SetFastMathSSE2(true);
    for (float c = -0.999f; c <= 1.0f; c += 0.0173f)
        ASSERT_NEAR(V_MathSSE::ArcCosFast(c), std::acos(c), 2e-3f) << c;
    V_MathSSE::SetFastMathSSE2(false);
    EXPECT_EQ(V_MathSSE::ArcCosFast(0.3f), static_cast<float>(std::acos(0.3)));
}
