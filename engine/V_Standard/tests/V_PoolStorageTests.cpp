/*
 * Exercises raw storage whose slots are constructed on demand. Allocate reserves a block without
 * building objects, Build constructs a slot the first time it is passed in and returns it as it
 * stands afterwards, and Free destroys the built slots and drops the block. PoolRecord logs its
 * constructions and destructions in a static list so that tests can check their order.
 */
#include "V_Standard/containers/V_PoolStorage.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
// Notes every build and teardown by the value it was built with.
struct PoolRecord
{
    // Shared by all records and kept between tests, so the fixture clears the log and the serial
    // before each one.
    static inline std::vector<std::string> events;
    static inline int nextSerial = 0;

    PoolRecord() : serial(++nextSerial) { events.push_back("built " + std::to_string(serial)); }
    ~PoolRecord() { events.push_back("destroyed " + std::to_string(serial)); }

    int serial;
    int payload = 7;
};

struct alignas(64) WideAligned
{
    float lanes[16] = {};
};

class V_PoolStorageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PoolRecord::events.clear();
        PoolRecord::nextSerial = 0;
    }
    // One test switches on allocation tracking, which must not carry over into the next.
    void TearDown() override { V_MemoryManager::Shutdown(); }
};
} // namespace

TEST_F(V_PoolStorageTest, ASlotIsBuiltOnceWhenFirstLentAndOnlyBuiltOnesAreDestroyedLastFirst)
{
    V_PoolStorage<PoolRecord> pool;
    pool.Allocate(4, u"V_PoolStorageTests.cpp", __LINE__);
    EXPECT_TRUE(PoolRecord::events.empty()) << "allocating builds nothing";
    ASSERT_EQ(pool.GetCount(), 4u);

    PoolRecord* third = pool.Build(pool.GetSlot(2));
    ASSERT_EQ(third, pool.GetSlot(2));
    EXPECT_EQ(third->payload, 7);
    third->payload = 9;
    // A second construction would have reset the payload to 7 and added another event.
    EXPECT_EQ(pool.Build(pool.GetSlot(2))->payload, 9) << "a slot lent again keeps what its user left";
    pool.Build(pool.GetSlot(0));
    EXPECT_TRUE(pool.IsBuilt(pool.GetSlot(0)));
    EXPECT_FALSE(pool.IsBuilt(pool.GetSlot(1)));

    pool.Free();
    // Slot 2 holds the first built, slot 0 the second; the higher slot goes first.
    EXPECT_EQ(PoolRecord::events, (std::vector<std::string>{"built 1", "built 2", "destroyed 1", "destroyed 2"}));
    EXPECT_EQ(pool.GetData(), nullptr);
    EXPECT_EQ(pool.GetCount(), 0u);
}

TEST_F(V_PoolStorageTest, PointersNotOfItsSlotsComeBackUntouched)
{
    V_PoolStorage<PoolRecord> pool;
    EXPECT_EQ(pool.Build(nullptr), nullptr) << "an empty free list";
    // This construction logs an event of its own, hence the clear that follows; from then on, any
    // entry would mean the pool had built or destroyed something.
    PoolRecord callersOwn;
    PoolRecord::events.clear();
    EXPECT_EQ(pool.Build(&callersOwn), &callersOwn) << "before any block";
    pool.Allocate(2, u"V_PoolStorageTests.cpp", __LINE__);
    EXPECT_EQ(pool.Build(&callersOwn), &callersOwn);
    // The end of the block is exclusive: with two slots, slot 0 plus 2 is already outside and must
    // not be constructed. The address is only compared, not read.
    EXPECT_EQ(pool.Build(pool.GetSlot(0) + 2), pool.GetSlot(0) + 2) << "one past the last slot";
    EXPECT_FALSE(pool.IsBuilt(&callersOwn));
    EXPECT_TRUE(PoolRecord::events.empty());
    pool.Free();
    EXPECT_TRUE(PoolRecord::events.empty());
}

TEST_F(V_PoolStorageTest, TheBlockIsRegisteredAsAnArrayOfItsObjectsAndKeepsTheirAlignment)
{
    // Tracking has to be on before the allocation, or there would be no record to inspect.
    V_MemoryManager::Init(true);
    V_PoolStorage<WideAligned> pool;
    pool.Allocate(3, u"Pools.cpp", 12);
    ASSERT_EQ(V_MemoryManager::GetCounters().currentAllocations, 1u);
    const V_MemoryAllocationRecord* record = V_MemoryManager::GetFirstUsedRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_pPointer, pool.GetData());
    // The recorded size covers the three objects alone, without any extra for alignment or
    // bookkeeping.
    EXPECT_EQ(record->m_Size, 3 * sizeof(WideAligned));
    EXPECT_TRUE(record->m_IsArray);
    EXPECT_EQ(record->m_Line, 12);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.GetSlot(i)) % alignof(WideAligned), 0u);
    EXPECT_EQ(pool.Build(pool.GetSlot(1))->lanes[15], 0.0f) << "built as T() is: value-initialised";
    pool.Free();
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 0u);
}
