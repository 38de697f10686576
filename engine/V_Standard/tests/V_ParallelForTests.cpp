#include "V_Standard/system/V_ParallelFor.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <sched.h>

namespace
{
// The threads that ran the work of V_ParallelFor over count items, each item done once.
std::set<std::thread::id> ThreadsThatRan(uint32_t count, std::vector<int>& done)
{
    std::mutex mutex;
    std::set<std::thread::id> threads;
    done.assign(count, 0);
    V_ParallelFor(
        count,
        [&](uint32_t i)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
            ++done[i];
        },
        4);
    return threads;
}
} // namespace

// A process held to one processor (a pinned run, a small container) gains nothing from helper threads: the caller
// does all the work. With more processors every item is still done exactly once.
TEST(V_ParallelFor, HeldToOneProcessorTheCallerDoesAllTheWork)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &before))
        ++first;
    ASSERT_LT(first, CPU_SETSIZE);

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(V_UsableProcessorCount(), 1u);
    std::vector<int> done;
    const std::set<std::thread::id> pinned = ThreadsThatRan(64, done);
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    EXPECT_EQ(pinned, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(done, std::vector<int>(64, 1));

    EXPECT_EQ(V_UsableProcessorCount(), static_cast<uint32_t>(CPU_COUNT(&before)));
    ThreadsThatRan(64, done);
    EXPECT_EQ(done, std::vector<int>(64, 1));

    // A process that limits its loops to one thread (a fuzz target) does the work on the caller's alone.
    V_ParallelForThreadLimit() = 1;
    const std::set<std::thread::id> limited = ThreadsThatRan(64, done);
    V_ParallelForThreadLimit() = 0;
    EXPECT_EQ(limited, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(done, std::vector<int>(64, 1));
}
