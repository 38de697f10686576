#include "V_Standard/system/V_ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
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

// The pair's own work runs on the caller, the other once, on a worker while the caller's runs when the process may use
// more than one thread (the caller's waits here until the other has begun), and on the caller first when it may not.
TEST(V_ParallelFor, APairRunsTheOtherWorkBesideTheCallersOwn)
{
    if (V_UsableProcessorCount() >= 2)
    {
        std::atomic<bool> begun{false};
        std::thread::id theirs, mine;
        int theirRuns = 0;
        V_ParallelPair(
            [&]
            {
                theirs = std::this_thread::get_id();
                ++theirRuns;
                begun = true;
            },
            [&]
            {
                mine = std::this_thread::get_id();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!begun && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            });
        EXPECT_EQ(theirRuns, 1);
        EXPECT_EQ(mine, std::this_thread::get_id());
        EXPECT_NE(theirs, std::this_thread::get_id());
    }
    V_ParallelForThreadLimit() = 1;
    std::vector<std::pair<int, std::thread::id>> runs;
    V_ParallelPair([&] { runs.emplace_back(1, std::this_thread::get_id()); },
                   [&] { runs.emplace_back(2, std::this_thread::get_id()); });
    V_ParallelForThreadLimit() = 0;
    const std::vector<std::pair<int, std::thread::id>> here = {{1, std::this_thread::get_id()},
                                                               {2, std::this_thread::get_id()}};
    EXPECT_EQ(runs, here);
}

// Every index runs once whatever the count, chunks that do not divide it included. A helper the system puts aside in
// the middle of an item holds up the caller by that item's chunk at most: the caller takes on all the rest.
TEST(V_ParallelFor, AHeldHelperHoldsUpOneChunkAtMost)
{
    for (const uint32_t count : {2u, 31u, 257u, 1000u})
    {
        std::vector<int> done;
        ThreadsThatRan(count, done);
        EXPECT_EQ(done, std::vector<int>(count, 1)) << count;
    }
    if (V_UsableProcessorCount() < 2)
        GTEST_SKIP() << "one processor: the caller does all the work";
    constexpr uint32_t kCount = 64;
    const uint32_t chunk = std::max(1u, kCount / (2 * V_PARALLEL_CHUNKS_PER_THREAD));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<uint32_t> finished{0};
    std::atomic<bool> held{false};
    uint32_t finishedWhileHeld = 0;
    V_ParallelFor(
        kCount,
        [&](uint32_t)
        {
            if (std::this_thread::get_id() != caller && !held.exchange(true))
            {
                // Held until the others have done all they can, or long past any fair wait.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (finished < kCount - chunk && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                finishedWhileHeld = finished;
            }
            ++finished;
        },
        2);
    EXPECT_EQ(finished.load(), kCount);
    if (held)
    {
        EXPECT_GE(finishedWhileHeld, kCount - chunk);
    }
}
