/*
 * Drives V_Decal through its setters and Update at hand-picked times, then compares alpha, size,
 * expiry and terrain coverage with numbers worked out beforehand. Update takes absolute
 * milliseconds, while the delays and the fade-out start count from m_StartTime. Randomness and the
 * water functions are static settings shared by the process, so the fixture switches the first off
 * before a test and sets both again after it. The coverage tests also need a terrain that lives as
 * long as the decal pointing at it.
 */
#include "TerrainTestBuilders.h"

#include "v_decal/V_Decal.h"
#include "V_Effects/V_EffectRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
class V_DecalUpdate : public ::testing::Test
{
protected:
    void SetUp() override { V_EffectRandom::SetRandomnessEnabled(false); }
    void TearDown() override
    {
        // Both settings outlive the fixture object; without this a later test in the same process
        // would run without spreads or over this test's water.
        V_EffectRandom::SetRandomnessEnabled(true);
        V_Decal::SetWaterFunctions(nullptr, nullptr);
    }
};

// Start 1,000 ms, alpha 0.8: fades in from 1,100 over 200 ms, out from 2,000 over 400 ms.
void Fading(V_Decal& decal)
{
    decal.m_StartTime = 1000;
    decal.SetAlpha(0.8f, 0.0f);
    decal.SetFadeInDelay(100, 0);
    decal.SetFadeInDuration(200, 0);
    decal.SetFadeOutStart(1000, 0);
    decal.SetFadeOutDuration(400, 0);
}

// Water to the west of x = 0.
bool WestIsWater(V_Decal*, float x, float)
{
    return x < 0.0f;
}

float NoDepth(V_Decal*, float, float)
{
    return 0.0f;
}
} // namespace

TEST_F(V_DecalUpdate, AlphaFadesInLivesAndFadesOut)
{
    struct Case
    {
        uint32_t time;
        float alpha;
        bool expired;
    };
    // Each case starts from a new decal, so no result depends on an earlier update. At 1,200 half
    // of the fade-in is done: 0.8 * 100 / 200 = 0.4. At 2,100 a quarter of the fade-out is done:
    // 0.8 * (1 - 100 / 400) = 0.6. At 2,400 the decal has expired and its alpha is not checked.
    for (const Case& c : {Case{1050, 0.0f, false}, Case{1100, 0.0f, false}, Case{1200, 0.4f, false},
                          Case{1300, 0.8f, false}, Case{1999, 0.8f, false}, Case{2000, 0.8f, false},
                          Case{2100, 0.6f, false}, Case{2399, 0.002f, false}, Case{2400, 0.0f, true}})
    {
        SCOPED_TRACE(c.time);
        V_Decal decal;
        Fading(decal);
        decal.Update(c.time);
        EXPECT_EQ(decal.m_IsExpired, c.expired);
        if (!c.expired)
            EXPECT_NEAR(decal.m_CurrentAlpha, c.alpha, 1e-5f);
    }
}

TEST_F(V_DecalUpdate, ZeroFadeInGivesFullAlphaOnceTheDelayHasPassed)
{
    V_Decal decal;
    decal.SetAlpha(0.5f, 0.0f);
    decal.SetFadeInDelay(30, 0);
    decal.Update(29);
    EXPECT_EQ(decal.m_CurrentAlpha, 0.0f);
    // Exactly at the end of the delay a fade-in of no length would be 0 / 0; full alpha is
    // expected instead.
    decal.Update(30);
    EXPECT_EQ(decal.m_CurrentAlpha, 0.5f);
}

// A decal that never fades out lives on; the request starts its fade-out at the next update.
TEST_F(V_DecalUpdate, TheFadeOutRequestStartsTheFadeOutOfADecalThatNeverExpires)
{
    V_Decal decal;
    decal.m_StartTime = 500;
    decal.SetAlpha(1.0f, 0.0f);
    decal.SetFadeOutDuration(300, 0);
    ASSERT_EQ(decal.m_FadeOutStart, V_DECAL_NEVER);
    // Close to the top of the 32-bit clock the decal must still be alive.
    decal.Update(0xFFFFFF00u);
    EXPECT_FALSE(decal.m_IsExpired);
    EXPECT_EQ(decal.m_CurrentAlpha, 1.0f);

    decal.m_FadeOutNow = true;
    // The request becomes a fade-out start relative to the decal's own start, 10500 - 500 = 10000,
    // and the flag is cleared so that the next update does not start it again. Half of the 300 ms
    // is over at 10,650, all of it at 10,800.
    decal.Update(10500);
    EXPECT_FALSE(decal.m_FadeOutNow);
    EXPECT_EQ(decal.m_FadeOutStart, 10000u);
    EXPECT_EQ(decal.m_CurrentAlpha, 1.0f);
    decal.Update(10650);
    EXPECT_NEAR(decal.m_CurrentAlpha, 0.5f, 1e-6f);
    decal.Update(10800);
    EXPECT_TRUE(decal.m_IsExpired);
}

// Times add up in 64 bits: a fade-out that starts near the end of the clock does not wrap round to the start.
TEST_F(V_DecalUpdate, ALateFadeOutDoesNotWrapRound)
{
    V_Decal decal;
    decal.m_StartTime = 0x100;
    decal.SetAlpha(1.0f, 0.0f);
    // The sum is 0x1000000F0. Cut to 32 bits it would be 0xF0, and the update at 0x200 would find
    // the decal already fading out.
    decal.SetFadeOutStart(0xFFFFFFF0u, 0);
    decal.SetFadeOutDuration(0x200, 0);
    decal.Update(0x200);
    EXPECT_FALSE(decal.m_IsExpired);
    EXPECT_EQ(decal.m_CurrentAlpha, 1.0f);
}

TEST_F(V_DecalUpdate, SizeChangesBetweenItsStartAndEnd)
{
    V_Decal decal;
    decal.m_StartTime = 1000;
    decal.SetStartWidth(2.0f, 0.0f);
    decal.SetStartHeight(4.0f, 0.0f);
    decal.SetEndWidth(6.0f, 0.0f);
    decal.SetEndHeight(8.0f, 0.0f);
    decal.SetSizeChangeDelay(100, 0);
    decal.SetSizeChangeDuration(200, 0);
    struct Case
    {
        uint32_t time;
        float width, height;
    };
    // The change runs from 1,100 to 1,300, so 1,200 is halfway: width 2 + (6 - 2) / 2 = 4, height
    // 4 + (8 - 4) / 2 = 6. Before and after, the size stays at its start or end.
    for (const Case& c : {Case{1099, 2, 4}, Case{1100, 2, 4}, Case{1200, 4, 6}, Case{1300, 6, 8}, Case{9000, 6, 8}})
    {
        decal.Update(c.time);
        EXPECT_EQ(decal.m_Size[0], c.width) << c.time;
        EXPECT_EQ(decal.m_Size[1], c.height) << c.time;
    }
}

TEST_F(V_DecalUpdate, SettersClampAndSpread)
{
    V_Decal decal;
    decal.SetAlpha(1.5f, 0.0f);
    EXPECT_EQ(decal.m_Alpha, 1.0f);
    decal.SetAlpha(-0.5f, 0.0f);
    EXPECT_EQ(decal.m_Alpha, 0.0f);
    decal.SetStartWidth(-2.0f, 0.0f);
    EXPECT_EQ(decal.m_StartSize[0], 0.0f);
    decal.SetFadeOutStart(V_DECAL_NEVER, 500);
    EXPECT_EQ(decal.m_FadeOutStart, V_DECAL_NEVER);

    // With randomness on, a spread below the base gives 0, never a wrapped time.
    V_EffectRandom::SetRandomnessEnabled(true);
    // The fixed seed makes the 400 draws repeatable. A delay that wrapped below zero would be
    // close to 2^32 and break the upper bound of 760.
    V_EffectRandom::Seed(7);
    uint32_t lowest = V_DECAL_NEVER;
    uint32_t highest = 0;
    for (int i = 0; i < 400; ++i)
    {
        decal.SetFadeInDelay(10, 1000);
        lowest = std::min(lowest, decal.m_FadeInDelay);
        highest = std::max(highest, decal.m_FadeInDelay);
    }
    EXPECT_EQ(lowest, 0u);
    EXPECT_LE(highest, 760u);
    EXPECT_GT(highest, 500u);
    decal.SetFadeOutStart(V_DECAL_NEVER, 500);
    EXPECT_EQ(decal.m_FadeOutStart, V_DECAL_NEVER);
}

// Moving, turning, growing or rescaling marks the decal changed; over water it is not drawn until it changes again.
TEST_F(V_DecalUpdate, ADecalOverWaterStaysHiddenUntilItChanges)
{
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 16, 16));
    V_Decal::SetWaterFunctions(WestIsWater, NoDepth);
    V_Decal decal;
    decal.m_pTerrain = &terrain;
    for (float size : {2.0f})
    {
        decal.SetStartWidth(size, 0.0f);
        decal.SetStartHeight(size, 0.0f);
        decal.SetEndWidth(size, 0.0f);
        decal.SetEndHeight(size, 0.0f);
    }
    decal.SetPosition(V_Vector(-1.0f, 4.0f, 0.0f));
    decal.Update(0);
    EXPECT_FALSE(decal.m_IsValid);
    decal.Update(10);
    EXPECT_FALSE(decal.m_IsValid);

    decal.SetPosition(V_Vector(4.0f, 4.0f, 0.0f));
    decal.Update(20);
    EXPECT_TRUE(decal.m_IsValid);
    EXPECT_FALSE(decal.m_IsChanged);
    EXPECT_EQ(decal.m_TileCountAcross, 2u);

    // Allowed over water, the same place covers tiles again, cut at the terrain's west edge.
    decal.m_MayLieOverWater = true;
    // Two units wide about -0.5, the decal reaches from -1.5 to 0.5 and touches three tiles; the
    // two west of the edge are clipped, which leaves tile 0.
    decal.SetPosition(V_Vector(-0.5f, 4.0f, 0.0f));
    decal.Update(30);
    EXPECT_TRUE(decal.m_IsValid);
    EXPECT_EQ(decal.m_TileStartX, 0u);
    EXPECT_EQ(decal.m_ClipOffsetX, 2u);
    EXPECT_EQ(decal.m_TileCountAcross, 1u);
}

// Each kind of change is seen and recomputes the coverage; nothing happens while the decal is not updating.
TEST_F(V_DecalUpdate, TurningScalingAndGrowingRecomputeTheCoverage)
{
    V_Terrain terrain;
    ASSERT_TRUE(TerrainTest::MakeGrid(terrain, 32, 32));
    V_Decal decal;
    decal.m_pTerrain = &terrain;
    decal.SetStartWidth(2.0f, 0.0f);
    decal.SetStartHeight(2.0f, 0.0f);
    decal.SetEndWidth(2.0f, 0.0f);
    decal.SetEndHeight(2.0f, 0.0f);
    decal.SetPosition(V_Vector(16.0f, 16.0f, 0.0f));
    decal.Update(0);
    ASSERT_EQ(decal.m_TileCountAcross, 2u);
    struct Case
    {
        const char* name;
        std::function<void()> change;
        uint32_t across;
    };
    // The changes add up, so the order of the cases matters: the scale case is still turned by
    // 0.5. A square of half side 1 then reaches cos 0.5 + sin 0.5 = 1.36 each way from 16,
    // touching tiles 14 to 17, which makes 4.
    const Case cases[] = {
        {"turn", [&] { decal.SetRotation(0.5f); }, 4},
        {"scale", [&] { decal.SetScale(V_Vector(3.0f, 1.0f, 1.0f)); }, 10},
        {"grow", [&] { decal.SetEndWidth(4.0f, 0.0f); }, 18},
    };
    uint32_t time = 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        // The first update must leave the old count alone, which shows because each case expects a
        // count different from the one before it (2, 4, 10, 18).
        decal.m_IsUpdating = false;
        decal.Update(time++);
        EXPECT_NE(decal.m_TileCountAcross, c.across);
        decal.m_IsUpdating = true;
        decal.Update(time++);
        EXPECT_FALSE(decal.m_IsChanged);
        EXPECT_EQ(decal.m_TileCountAcross, c.across);
        EXPECT_EQ(decal.m_TileCountUp, c.across);
    }
}
