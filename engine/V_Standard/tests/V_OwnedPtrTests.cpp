#include "V_Standard/containers/V_OwnedPtr.h"

#include <gtest/gtest.h>
#include <utility>

namespace
{
// Counts the objects of its kind that were destroyed.
struct OwnedProbe
{
    static inline int destroyed = 0;
    ~OwnedProbe() { ++destroyed; }
    int value = 0;
};

class V_OwnedPtrTest : public testing::Test
{
protected:
    void SetUp() override { OwnedProbe::destroyed = 0; }
};
} // namespace

TEST_F(V_OwnedPtrTest, EachObjectIsDeletedOnceByWhicheverOwnerHoldsItLast)
{
    {
        V_OwnedPtr<OwnedProbe> first(new OwnedProbe());
        first->value = 1;
        EXPECT_TRUE(first);

        // A reset deletes the old object, not the new one.
        first.Reset(new OwnedProbe());
        EXPECT_EQ(OwnedProbe::destroyed, 1);

        // A move leaves the source empty; the target's old object goes.
        V_OwnedPtr<OwnedProbe> second(new OwnedProbe());
        second = std::move(first);
        EXPECT_EQ(OwnedProbe::destroyed, 2);
        EXPECT_TRUE(first == nullptr);
        EXPECT_FALSE(second == nullptr);

        // A released object is the caller's.
        OwnedProbe* const pReleased = second.Release();
        EXPECT_TRUE(second == nullptr);
        EXPECT_EQ(OwnedProbe::destroyed, 2);
        delete pReleased;
        EXPECT_EQ(OwnedProbe::destroyed, 3);

        V_OwnedPtr<OwnedProbe> moved(new OwnedProbe());
        V_OwnedPtr<OwnedProbe> taker(std::move(moved));
        EXPECT_EQ(OwnedProbe::destroyed, 3);
    }
    // Only the taker held an object when the scope ended.
    EXPECT_EQ(OwnedProbe::destroyed, 4);
}

TEST_F(V_OwnedPtrTest, AnArrayLosesEveryElementOnResetAndAtTheEnd)
{
    {
        V_OwnedPtr<OwnedProbe[]> array(new OwnedProbe[3]);
        array[2].value = 5;
        EXPECT_EQ(array.Get()[2].value, 5);
        array.Reset(new OwnedProbe[2]);
        EXPECT_EQ(OwnedProbe::destroyed, 3);
    }
    EXPECT_EQ(OwnedProbe::destroyed, 5);
}
