/*
 * Pins the random generator's output bit for bit: the raw 32-bit sequence, the integer and float
 * ranges built on it, and the bulk forms that must equal repeated single draws. The raw sequence
 * is compared with std::mt19937 loaded with the same 624-word state, and the float scaling with a
 * long double formula. Several tests run two generators from one seed side by side, which only
 * works while both consume the same number of draws, so the call count is checked as well.
 */
#include "V_Standard/math/V_Random.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/system/V_CPU.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <utility>
#include <vector>
#include <xmmintrin.h>

namespace
{
std::vector<uint32_t> Draw(V_Random& random, size_t count)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < count; ++i)
        out.push_back(random.GetUnsigned());
    return out;
}

// The same seeding, written out independently: x := seed | 1, then x *= 69069 for each following word.
std::vector<uint32_t> SeedState(uint32_t seed)
{
    std::vector<uint32_t> state(624);
    uint32_t x = seed | 1u;
    for (uint32_t& word : state)
    {
        word = x;
        x *= 69069u;
    }
    return state;
}
} // namespace

TEST(V_Random, Seed4357GivesTheReferenceSequence)
{
    V_Random random;
    random.Seed(4357);
    EXPECT_EQ(Draw(random, 5), (std::vector<uint32_t>{3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u}));
}

// Two thousand draws use up three full states of 624 words and enter a fourth, so the reload is
// tested as well as the first block.
TEST(V_Random, SequenceMatchesTheStandardTwisterStartedFromTheSameState)
{
    for (uint32_t seed : {1u, 12345u, 4357u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(seed);
        // A standard engine read from a stream takes the 624 words as its state and reloads before its first draw,
        // as ours does after seeding.
        std::stringstream text;
        for (uint32_t word : SeedState(seed))
            text << word << ' ';
        // The last number is the read position. At 624 all words count as used, so the first draw
        // regenerates the state.
        text << 624;
        std::mt19937 reference;
        text >> reference;
        // A stream that failed to parse would leave the reference engine in an unrelated state, so
        // the test stops here.
        ASSERT_FALSE(text.fail());

        V_Random random;
        random.Seed(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(random.GetUnsigned(), reference()) << "draw " << i;
        EXPECT_EQ(random.GetCallCount(), 2000u);
    }
}

// 12344 | 1 is 12345, so the even seed must give the same numbers. Drawing 700 goes past the first
// reload at 624, which compares the whole state.
TEST(V_Random, DefaultSeedIs12345AndTheSeedsLowBitIsForcedOn)
{
    V_Random constructed;
    V_Random seeded;
    seeded.Seed(12345);
    V_Random even;
    even.Seed(12344);
    const std::vector<uint32_t> expected = Draw(seeded, 700);
    EXPECT_EQ(Draw(constructed, 700), expected);
    EXPECT_EQ(Draw(even, 700), expected);
}

TEST(V_Random, ACopyContinuesTheSameSequence)
{
    V_Random random;
    random.Seed(99);
    // After 650 draws the generator is 26 words into its second state, so the copy has to carry
    // the read position as well as the words. The copy then draws first, which would shift the
    // original if the two shared any state.
    Draw(random, 650);
    V_Random copy = random;
    EXPECT_EQ(Draw(copy, 1000), Draw(random, 1000));
}

TEST(V_Random, RangesAndTheirEdges)
{
    V_Random random;
    // A float range with equal ends must return that end exactly.
    EXPECT_EQ(random.GetFloat(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = random.GetFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        const uint32_t n = random.GetIntegerInRange(10, 12);
        ASSERT_GE(n, 10u);
        ASSERT_LE(n, 12u);
    }

    const uint32_t before = random.GetCallCount();
    EXPECT_EQ(random.GetIntegerInRange(5, 5), 5u);
    EXPECT_EQ(random.GetCallCount(), before) << "an empty range draws nothing";
    // A range of 1 can only give 0 but still consumes a draw, unlike the empty range above.
    // Sequences that must be repeatable depend on this difference.
    EXPECT_EQ(random.GetInteger(1), 0u);
    EXPECT_EQ(random.GetCallCount(), before + 1);

    // From 0 to 0xFFFFFFFF there are 2^32 values, a count that wraps to 0 in 32 bits and cannot
    // serve as a modulus. The call asserts, returns 0 and leaves the sequence where it was.
    VorneTest::ExpectAssertion(u"range");
    EXPECT_EQ(random.GetIntegerInRange(0, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(random.GetCallCount(), before + 1);
}

TEST(V_Random, GetIntegerIsTheDrawModuloTheRange)
{
    // Both start from the default seed and take one draw per range, so they stay in step. The
    // range 0x80000001 lies above the signed maximum and would expose signed arithmetic.
    V_Random a, b;
    for (uint32_t range : {2u, 7u, 1000u, 0x80000001u})
        EXPECT_EQ(a.GetInteger(range), b.GetUnsigned() % range);
}

TEST(V_Random, ARunOfDrawsIsTheSequenceOfSingleDrawsAcrossReloads)
{
    V_Random singles, runs;
    singles.Seed(77);
    runs.Seed(77);
    // Runs that begin on a reload, end just before and just after one, and span more than a whole state.
    std::vector<uint32_t> drawn;
    // The running totals are 1, 623, 624, 625, 630, 1930, 1930, 2554 and 2591. The second run
    // stops one short of the reload at 624, the third ends on it and the fourth begins with it;
    // the run of 1300 crosses the reloads at 1248 and 1872.
    for (const uint32_t count : {1u, 622u, 1u, 1u, 5u, 1300u, 0u, 624u, 37u})
    {
        const size_t first = drawn.size();
        // Growing may move the storage, so the pointer for the run is taken only afterwards.
        drawn.resize(first + count);
        runs.GetUnsignedRun(drawn.data() + first, count);
        EXPECT_EQ(runs.GetCallCount(), drawn.size());
    }
    EXPECT_EQ(drawn, Draw(singles, drawn.size()));
    EXPECT_EQ(runs.GetUnsigned(), singles.GetUnsigned()) << "the run leaves the generator where the singles do";
}

TEST(V_Random, GetFloatGivesTheBitsItAlwaysHas)
{
    // Levels and undo records keep these values.
    struct Case
    {
        float m_Min, m_Max;
        uint32_t m_Bits;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0x3E1941A5u},    {59.5f, 60.5f, 0x426E4A7Eu},   {0.0f, 1.0f, 0x3F5FC3F8u},
        {-30.25f, -29.75f, 0xC1F1E6F4u}, {0.001f, 300000.0f, 0x48532FB1u}, {-7.0f, 7.0f, 0x3CA17B33u},
        {-1.0f, 1.0f, 0xBDF55521u},    {59.5f, 60.5f, 0x4271C2A8u},   {0.0f, 1.0f, 0x3EA2A939u},
        {-30.25f, -29.75f, 0xC1F08934u}, {0.001f, 300000.0f, 0x478DBCD3u}, {-7.0f, 7.0f, 0x40CED7B7u},
    };
    // One generator serves all the cases in turn, so each expected value depends on its place in
    // the table. Inserting or reordering rows changes what the later ones receive.
    V_Random random;
    random.Seed(20261216);
    for (const Case& c : cases)
        EXPECT_EQ(std::bit_cast<uint32_t>(random.GetFloat(c.m_Min, c.m_Max)), c.m_Bits) << c.m_Min << " " << c.m_Max;
}

TEST(V_Random, ScaleDrawAndItsRunsAreTheExtendedPrecisionValueRoundedOnce)
{
    // Maps 0 to min and 0xFFFFFFFF to max for ordinary ends, rounding to float only at the end.
    // For 0 to 1, a draw of 0x80000000 gives slightly more than 0.5, and the nearest float is 0.5.
    const auto reference = [](uint32_t u, float min, float max)
    {
        const long double span = static_cast<long double>(max) - static_cast<long double>(min);
        return static_cast<float>(static_cast<long double>(min) + span * u / 4294967295.0L);
    };
    uint32_t numChecked = 0, numDiffering = 0;
    const auto compare = [&](float got, uint32_t u, float min, float max)
    {
        const float expected = reference(u, min, max);
        // Comparing bits tells -0 from +0 and lets a NaN match an identical NaN. Every mismatch is
        // counted, but only the first five are printed.
        if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(expected) && numDiffering++ < 5)
            ADD_FAILURE() << std::hexfloat << "u " << u << " in [" << min << ", " << max << "]: " << got << " for "
                          << expected;
    };
    // Each case singly, and kept for the runs.
    std::vector<uint32_t> draws;
    std::vector<float> mins, maxes;
    const auto check = [&](uint32_t u, float min, float max)
    {
        ++numChecked;
        compare(V_Random::ScaleDraw(u, min, max), u, min, max);
        draws.push_back(u);
        mins.push_back(min);
        maxes.push_back(max);
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // The control register belongs to the thread, so its value is kept here and put back after the
    // loop for the tests that follow.
    const uint32_t saved = _mm_getcsr();
    // Also as the engine runs, with denormals flushed and read as zero in SSE arithmetic but not in 80-bit.
    for (const uint32_t mode : {saved & ~(V_MXCSR_FTZ | V_MXCSR_DAZ), saved | V_MXCSR_FTZ | V_MXCSR_DAZ})
    {
        _mm_setcsr(mode);
        // Seeded again for each mode, so both start from the same random numbers.
        std::mt19937_64 source(2026);
        const auto draw = [&] { return static_cast<uint32_t>(source()); };
        std::uniform_real_distribution<float> height(-70.0f, 70.0f), amount(0.0f, 2.0f);
        // Ranges round terrain heights, as the roughen tool draws them.
        for (int i = 0; i < 100000; ++i)
        {
            const float h = height(source), a = amount(source);
            check(draw(), h - a, h + a);
        }
        // Any two ordered floats, infinities and subnormals among them.
        for (int i = 0; i < 100000; ++i)
        {
            float min = std::bit_cast<float>(draw()), max = std::bit_cast<float>(draw());
            if (max < min)
                std::swap(min, max);
            // A NaN makes both comparisons false, so such pairs are dropped here without a
            // separate test.
            if (max >= min)
                check(draw(), min, max);
        }
        // Draws whose value lies next to the midpoint of two neighbouring floats, where the rounding turns.
        for (int i = 0; i < 20000; ++i)
        {
            const float min = height(source), max = min + amount(source) + 0.001f;
            const float f = min + (max - min) * static_cast<float>(draw() % 1000000u) / 1e6f;
            // Two neighbouring floats have a midpoint that a double holds exactly. Solving the
            // scaling formula for u gives the draw that lands there, and two draws on either side
            // of it cover both directions of rounding. The 0.001 added to the range keeps the
            // divisor above zero.
            const double midpoint = (static_cast<double>(f) + std::nextafter(f, infinity)) / 2.0;
            const double u = std::floor((midpoint - min) / (static_cast<double>(max) - min) * 4294967295.0);
            for (double near = u - 2.0; near <= u + 2.0; ++near)
                if (near >= 0.0 && near <= 4294967295.0)
                    check(static_cast<uint32_t>(near), min, max);
        }
        for (const uint32_t u : {0u, 1u, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
            for (const float min : {-infinity, -3.0e38f, -1.0f, -1e-45f, -0.0f, 0.0f, 1e-45f, 1e-40f, 0x1p-126f})
                for (const float max : {-0.0f, 0.0f, 1e-45f, 0x1p-126f, 1.0f, 60.5f, 3.0e38f, infinity})
                    if (max >= min)
                        check(u, min, max);
        // The same cases in runs of every length up to nine, so that each lands in every place of a run.
        std::vector<float> values(draws.size());
        // The start advances by the old length before the length changes, so the runs neither
        // overlap nor leave gaps. Lengths go 1 to 9 and back to 1, and the last run is cut to what
        // is left.
        for (size_t first = 0, length = 1; first < draws.size(); first += length, length = length % 9 + 1)
        {
            const uint32_t count = static_cast<uint32_t>(std::min(length, draws.size() - first));
            V_Random::ScaleDrawRun(draws.data() + first, mins.data() + first, maxes.data() + first,
                                   values.data() + first, count);
        }
        for (size_t i = 0; i < draws.size(); ++i)
            compare(values[i], draws[i], mins[i], maxes[i]);
        // Emptied so that the next mode checks only cases calculated under its own settings.
        draws.clear();
        mins.clear();
        maxes.clear();
    }
    _mm_setcsr(saved);
    EXPECT_EQ(numDiffering, 0u) << "of " << numChecked;
}
