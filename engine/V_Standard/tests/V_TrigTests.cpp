/*
 * Compares the table-driven sines, cosines and smooth step of V_Trig, and the SSE sine and arc
 * tangent of V_MathSSE, with the standard library or a formula in double precision. Angles reach
 * the tables as tenths of a degree, either interpolated from radians or as a whole index wrapped
 * into one turn. Inputs out of range must report an assertion and still return a usable value, so
 * ExpectAssertion comes before each such call.
 */
#include "V_Standard/math/V_Trig.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/math/V_MathSSE.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using VorneTest::ExpectAssertion;

namespace
{
constexpr float kPi = 3.14159265f;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Linear interpolation over tenths of a degree is off by at most (0.1°)² / 8 of the curve's bend.
constexpr float kTableAccuracy = 1e-6f;

float Lane(__m128 v, int lane)
{
    // _mm_store_ps needs an address that is a multiple of 16.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return lanes[lane];
}

double SmoothStepOf(double t)
{
    // This is 6t⁵ − 15t⁴ + 10t³ in nested form. At 0.5 it gives 0.125 × (0.5 × (3 − 15) + 10) =
    // 0.5.
    return t * t * t * (t * (t * 6 - 15) + 10);
}
} // namespace

TEST(V_Trig, TablesHoldSinesOfTenthsAndTheCosineViewFromNinetyDegrees)
{
    ASSERT_TRUE(V_Trig::IsInitialised());
    for (int32_t i = 0; i <= 4500; i += 7)
        EXPECT_NEAR(gpSinTable[i], std::sin(i * 0.1 * kDegree), 1e-6) << i;
    for (int32_t i = 0; i <= 3600; i += 11)
        EXPECT_NEAR(gpCosTable[i], std::cos(i * 0.1 * kDegree), 1e-6) << i;
    // Cosines are read from the sine table a quarter turn on, with no storage of their own. One
    // turn of cosines therefore needs sines up to 3600 + 900 = 4500, or 450°.
    EXPECT_EQ(gpCosTable, gpSinTable + 900);
}

TEST(V_Trig, InterpolatedSinesAndCosinesFollowTheTrueCurves)
{
    for (double degrees = -720.0; degrees <= 720.0; degrees += 0.37)
    {
        const float radians = static_cast<float>(degrees * kDegree);
        // The reference takes the same rounded float, so the error of converting degrees to float
        // does not count against the table.
        EXPECT_NEAR(V_Trig::Sin(radians), std::sin(static_cast<double>(radians)), 2e-6) << degrees;
        EXPECT_NEAR(V_Trig::Cos(radians), std::cos(static_cast<double>(radians)), 2e-6) << degrees;
    }
}

TEST(V_Trig, EdgeAnglesReadTheExpectedEntries)
{
    EXPECT_EQ(V_Trig::Cos(0.0f), 1.0f);
    EXPECT_NEAR(V_Trig::Cos(kPi / 2), gpCosTable[900], kTableAccuracy);
    EXPECT_NEAR(V_Trig::Sin(kPi / 2), gpSinTable[900], kTableAccuracy);
    // −0.5 tenths: halfway between the last entry of the turn and the next.
    EXPECT_NEAR(V_Trig::Cos(-0.05f * static_cast<float>(kDegree)), (gpCosTable[3599] + gpCosTable[3600]) / 2,
                kTableAccuracy);
    // 440° lies inside the sine table; 451° wraps to 91°.
    EXPECT_NEAR(V_Trig::Sin(440.0f * static_cast<float>(kDegree)), gpSinTable[4400], kTableAccuracy);
    // 4510 tenths lies past the last entry, 4500, so one turn is taken off: 910.
    EXPECT_NEAR(V_Trig::Sin(451.0f * static_cast<float>(kDegree)), gpSinTable[910], kTableAccuracy);
}

TEST(V_Trig, IndexFormsWrapIntoOneTurn)
{
    const struct
    {
        int32_t index;
        int32_t entry;
    } cases[] = {{-1, 3599}, {-3600, 0}, {-3601, 3599}, {7200, 0}, {3600, 0}, {3599, 3599}, {900, 900}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(V_Trig::SinByIndex(c.index), gpSinTable[c.entry]) << c.index;
        EXPECT_EQ(V_Trig::CosByIndex(c.index), gpCosTable[c.entry]) << c.index;
    }
    // The smallest integer has no positive counterpart, so the wrap must not negate it. 2147483647
    // % 3600 is 847, which gives entry 3599 − 847 = 2752.
    EXPECT_EQ(V_Trig::SinByIndex(std::numeric_limits<int32_t>::min()), gpSinTable[3599 - 2147483647 % 3600]);
    EXPECT_EQ(V_Trig::SinDegrees(90.0f), gpSinTable[900]);
    // −0.5 tenths becomes index 0 here, whereas the radian form above interpolates between two
    // entries.
    EXPECT_EQ(V_Trig::CosDegrees(-0.05f), gpCosTable[0]); // truncated toward zero
}

TEST(V_Trig, AngleBeyondTheIntegerRangeIsReportedAndStillAnswers)
{
    // 1e10 radians is about 5.7e12 tenths of a degree, far beyond 32 bits.
    ExpectAssertion(u"longValue > -V_MAX_LONG && longValue < V_MAX_LONG");
    const float sine = V_Trig::Sin(1e10f);
    EXPECT_TRUE(std::isfinite(sine));
    EXPECT_LE(std::fabs(sine), 1.0f);
    // A comparison with NaN is false, so NaN fails the same range check.
    ExpectAssertion(u"longValue > -V_MAX_LONG && longValue < V_MAX_LONG");
    EXPECT_TRUE(std::isfinite(V_Trig::Cos(std::numeric_limits<float>::quiet_NaN())));
    // An infinity has no remainder to reduce to: it answers as NaN does, without converting NaN to an index.
    for (const float infinity : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    {
        ExpectAssertion(u"longValue > -V_MAX_LONG && longValue < V_MAX_LONG");
        EXPECT_TRUE(std::isfinite(V_Trig::Sin(infinity)));
    }
}

TEST(V_Trig, SmoothStepFollowsTheQuinticCurve)
{
    // The curve itself is about 1.25e-9 here; the answer is exactly 0.
    EXPECT_EQ(V_Trig::SmoothStep(0.0005f), 0.0f);
    EXPECT_EQ(V_Trig::SmoothStep(1.0f), 1.0f);
    EXPECT_NEAR(V_Trig::SmoothStep(0.5f), 0.5f, 1e-6f);
    for (double t = 0.0; t <= 1.0; t += 0.00123)
        EXPECT_NEAR(V_Trig::SmoothStep(static_cast<float>(t)), SmoothStepOf(t), 2e-6) << t;
    for (int32_t i = 0; i <= 1000; i += 50)
        EXPECT_NEAR(V_Trig::SmoothStepMilli(i), SmoothStepOf(i * 0.001), 1e-6) << i;
}

TEST(V_Trig, SmoothStepOutsideItsRangeIsReportedAndHeldAtTheEnd)
{
    ExpectAssertion(u"milliunits <= 1000");
    EXPECT_EQ(V_Trig::SmoothStepMilli(1001), 1.0f);
    ExpectAssertion(u"milliunits >= 0");
    EXPECT_EQ(V_Trig::SmoothStepMilli(-1), 0.0f);
    ExpectAssertion(u"alpha >= 0 && alpha <= 1.0f");
    EXPECT_EQ(V_Trig::SmoothStep(1.5f), 1.0f);
    // NaN fails both comparisons, so it is reported like 1.5 above but answered with the lower
    // end.
    ExpectAssertion(u"alpha >= 0 && alpha <= 1.0f");
    EXPECT_EQ(V_Trig::SmoothStep(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(V_MathSSE, FourSinesAtOnceInBothForms)
{
    // _mm_setr_ps takes lane 0 first, so the expected values below follow the order of the
    // arguments.
    const __m128 quarterTurns = _mm_setr_ps(0.0f, kPi / 2, kPi, -kPi / 2);
    for (__m128 result : {V_MathSSE::Sin4(quarterTurns), V_MathSSE::Sin4SSE2(quarterTurns)})
    {
        EXPECT_NEAR(Lane(result, 0), 0.0f, 2e-4f);
        EXPECT_NEAR(Lane(result, 1), 1.0f, 2e-4f);
        EXPECT_NEAR(Lane(result, 2), 0.0f, 2e-4f);
        EXPECT_NEAR(Lane(result, 3), -1.0f, 2e-4f);
    }
    for (float x = -20.0f; x <= 20.0f; x += 0.173f)
    {
        // Four different angles per call, so lanes that were swapped or shared would show. The
        // range covers about three turns either way, which also tests the reduction to one turn.
        const __m128 in = _mm_setr_ps(x, -x, x * 0.5f, x + 1.0f);
        const __m128 a = V_MathSSE::Sin4(in);
        const __m128 b = V_MathSSE::Sin4SSE2(in);
        for (int lane = 0; lane < 4; ++lane)
        {
            EXPECT_NEAR(Lane(a, lane), std::sin(Lane(in, lane)), 2e-4f) << x << " lane " << lane;
            // The two forms must agree exactly, not just to within the tolerance, so either can
            // stand in for the other.
            EXPECT_EQ(Lane(a, lane), Lane(b, lane)) << x << " lane " << lane;
        }
    }
}

TEST(V_MathSSE, ArcTanToTheReciprocalsAccuracy)
{
    EXPECT_NEAR(Lane(V_MathSSE::ArcTan(_mm_set_ss(1.0f)), 0), kPi / 4, 2e-3f);
    EXPECT_NEAR(Lane(V_MathSSE::ArcTan(_mm_set_ss(-10.0f)), 0), -1.4711f, 2e-3f);
    for (float x = -50.0f; x <= 50.0f; x += 0.31f)
        EXPECT_NEAR(Lane(V_MathSSE::ArcTan(_mm_set_ss(x)), 0), std::atan(x), 2e-3f) << x;
    // The arc tangent is taken in lane 0; lanes 1 and 3 must come through unchanged.
    const __m128 result = V_MathSSE::ArcTan(_mm_setr_ps(0.5f, 7.0f, 8.0f, 9.0f));
    EXPECT_EQ(Lane(result, 1), 7.0f);
    EXPECT_EQ(Lane(result, 3), 9.0f);
}
