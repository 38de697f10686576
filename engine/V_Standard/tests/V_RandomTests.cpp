#include "V_Standard/math/V_Random.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <vector>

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
        text << 624;
        std::mt19937 reference;
        text >> reference;
        ASSERT_FALSE(text.fail());

        V_Random random;
        random.Seed(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(random.GetUnsigned(), reference()) << "draw " << i;
        EXPECT_EQ(random.GetCallCount(), 2000u);
    }
}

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
    Draw(random, 650);
    V_Random copy = random;
    EXPECT_EQ(Draw(copy, 1000), Draw(random, 1000));
}

TEST(V_Random, RangesAndTheirEdges)
{
    V_Random random;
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
    EXPECT_EQ(random.GetInteger(1), 0u);
    EXPECT_EQ(random.GetCallCount(), before + 1);

    VorneTest::ExpectAssertion(u"range");
    EXPECT_EQ(random.GetIntegerInRange(0, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(random.GetCallCount(), before + 1);
}

TEST(V_Random, GetIntegerIsTheDrawModuloTheRange)
{
    V_Random a, b;
    for (uint32_t range : {2u, 7u, 1000u, 0x80000001u})
        EXPECT_EQ(a.GetInteger(range), b.GetUnsigned() % range);
}
