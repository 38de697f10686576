/*
 * Checks the order in which fixed-size elements are handed out, the memory reported for them and
 * the handling of zero sizes.
 */
#include "V_Standard/containers/V_BlockList.h"

#include "ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

using VorneTest::ExpectAssertion;

TEST(V_BlockList, FreshBlockHandsOutElementsInAddressOrderAndAFreedOneFirst)
{
    V_BlockList list(16);
    ASSERT_TRUE(list.Init(4, 2));
    auto* a = static_cast<uint8_t*>(list.Allocate());
    auto* b = static_cast<uint8_t*>(list.Allocate());
    auto* c = static_cast<uint8_t*>(list.Allocate());
    EXPECT_EQ(b, a + 16);
    EXPECT_EQ(c, b + 16);
    list.Free(b);
    EXPECT_EQ(list.Allocate(), b);
    // 148 bytes fixed, 8 per block and 16 per element: 220 now, 260 after the second block of two.
    EXPECT_EQ(list.GetMemoryUsage(), 148u + 8 + 16 * 4);
    list.Allocate();
    EXPECT_NE(list.Allocate(), nullptr) << "the fifth element comes from a second block";
    EXPECT_EQ(list.GetMemoryUsage(), 148u + 2 * 8 + 16 * 6);
}

TEST(V_BlockList, ZeroSizesAreReported)
{
    V_BlockList list(16);
    ExpectAssertion(u"initialSize != 0");
    ExpectAssertion(u"Cannot grow with a size of 0.");
    EXPECT_FALSE(list.Init(0, 4));

    // Zero growth is accepted here and fails only once the single element is taken.
    ASSERT_TRUE(list.Init(1, 0));
    EXPECT_NE(list.Allocate(), nullptr);
    ExpectAssertion(u"Cannot grow with a size of 0.");
    EXPECT_EQ(list.Allocate(), nullptr);
}
