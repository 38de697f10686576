/*
 * Exercises an indexed pool that copies values in, returns the index of an equal element when
 * duplicates are not allowed, and closes the gap when one is removed. Indices are therefore good
 * only until an earlier element goes.
 */
#include "V_Standard/containers/V_Pool.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/text/V_String.h"

#include <gtest/gtest.h>

namespace
{
V_String PoolName(const char16_t* text)
{
    V_String s;
    s = text;
    return s;
}
} // namespace

TEST(V_Pool, DuplicatesAreFoundUnlessAllowedAndAFullPoolGrowsByItsGrowSize)
{
    V_Pool<V_String> pool(4, 4);
    const char16_t* names[] = {u"grass", u"rock", u"sand", u"snow"};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(pool.Add(PoolName(names[i]), false), i);
    EXPECT_EQ(pool.GetCapacity(), 4u);
    EXPECT_EQ(pool.Add(PoolName(u"rock"), false), 1u);
    // The fifth element exceeds the capacity of 4, which grows by 4 to 8. Allowing duplicates then
    // skips the lookup, so a second "rock" gets index 5.
    EXPECT_EQ(pool.Add(PoolName(u"Rock"), false), 4u) << "equality is case-sensitive";
    EXPECT_EQ(pool.GetCapacity(), 8u);
    EXPECT_EQ(pool.Add(PoolName(u"rock"), true), 5u);
    EXPECT_EQ(pool.GetSize(), 6u);
    EXPECT_EQ(pool[3], PoolName(u"snow"));
}

TEST(V_Pool, RemovingMovesLaterElementsDown)
{
    V_Pool<V_String> pool;
    // Even with both sizes set to zero, the pool must still accept the three adds below.
    pool.Resize(0, 0);
    pool.Add(PoolName(u"a"), false);
    pool.Add(PoolName(u"b"), false);
    pool.Add(PoolName(u"c"), false);
    EXPECT_TRUE(pool.Remove(PoolName(u"a")));
    EXPECT_FALSE(pool.Remove(PoolName(u"a")));
    ASSERT_EQ(pool.GetSize(), 2u);
    EXPECT_EQ(pool.GetAt(0), PoolName(u"b"));
    EXPECT_EQ(pool.GetAt(1), PoolName(u"c"));
    uint32_t index = 0;
    EXPECT_TRUE(pool.Find(PoolName(u"c"), index));
    EXPECT_EQ(index, 1u);
}

TEST(V_Pool, IndexPastTheEndIsReported)
{
    V_Pool<int32_t> pool(2, 2);
    pool.Add(7, false);
    VorneTest::ExpectAssertion(u"index < m_CurSize");
    pool.GetAt(1);
}
