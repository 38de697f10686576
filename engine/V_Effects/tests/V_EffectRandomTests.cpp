/*
 * Checks the ranges of the effect random draws and the cases that must give zero. The seed makes
 * the range test repeat the same numbers, and the generator's call count shows whether a call
 * really drew. The on/off switch is shared by the whole program, so a test that turns it off has
 * to turn it on again.
 */
#include "V_Effects/V_EffectRandom.h"

#include "V_Standard/math/V_Random.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Turns the switch back on when the scope ends, even if a failed assertion leaves the test early.
struct RandomnessOn
{
    ~RandomnessOn() { V_EffectRandom::SetRandomnessEnabled(true); }
};
} // namespace

TEST(V_EffectRandom, DrawsStayInsideTheirRangesAndReachTheirEnds)
{
    V_EffectRandom::Seed(7);
    std::set<int32_t> spreadInts;
    float lowest = 1.0f;
    float highest = -1.0f;
    for (int i = 0; i < 4000; ++i)
    {
        // The result is unsigned, so a negative draw arrives wrapped: -2 comes as 0xFFFFFFFE and
        // the cast brings it back.
        spreadInts.insert(static_cast<int32_t>(V_EffectRandom::GetSpreadInt(8)));
        const float spread = V_EffectRandom::GetSpread(2.0f);
        ASSERT_GE(spread, -1.0f);
        ASSERT_LT(spread, 1.0f);
        lowest = std::min(lowest, spread);
        highest = std::max(highest, spread);
        const float unit = V_EffectRandom::GetRandomUnit();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LT(unit, 1.0f);
        ASSERT_LE(V_EffectRandom::GetRandomInt(3), 3u);
    }
    // A quarter of n is taken off, not a half: 8 gives -2 to 6.
    EXPECT_EQ(spreadInts, (std::set<int32_t>{-2, -1, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_LT(lowest, -0.99f);
    EXPECT_GT(highest, 0.99f);
    // The whole 32-bit range has no n + 1.
    V_EffectRandom::GetRandomInt(UINT32_MAX);
}

TEST(V_EffectRandom, ZeroArgumentsAndTheSwitchGiveZeroWithoutDrawing)
{
    RandomnessOn restore;
    V_Random& generator = V_EffectRandom::GetGenerator();
    const uint32_t calls = generator.GetCallCount();
    EXPECT_EQ(V_EffectRandom::GetRandomInt(0), 0u);
    EXPECT_EQ(V_EffectRandom::GetSpreadInt(0), 0u);
    EXPECT_EQ(V_EffectRandom::GetSpread(0.0f), 0.0f);
    EXPECT_EQ(V_EffectRandom::GetRandom(0.0f), 0.0f);
    EXPECT_EQ(generator.GetCallCount(), calls);

    V_EffectRandom::SetRandomnessEnabled(false);
    EXPECT_EQ(V_EffectRandom::GetRandomInt(100), 0u);
    EXPECT_EQ(V_EffectRandom::GetSpreadInt(100), 0u);
    EXPECT_EQ(V_EffectRandom::GetSpread(5.0f), 0.0f);
    EXPECT_EQ(V_EffectRandom::GetRandom(5.0f), 0.0f);
    EXPECT_EQ(generator.GetCallCount(), calls);
    // The unit draw has no off state.
    V_EffectRandom::GetRandomUnit();
    EXPECT_EQ(generator.GetCallCount(), calls + 1);
}
