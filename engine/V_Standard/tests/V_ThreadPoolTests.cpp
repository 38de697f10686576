#include "V_Standard/system/V_ParallelFor.h"
#include "V_Standard/system/V_ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Items that each wait until the test opens the gate, holding whatever thread runs them.
struct Gate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool isOpen = false;
    std::atomic<uint32_t> waiting{0};

    void Pass()
    {
        ++waiting;
        std::unique_lock<std::mutex> lock(mutex);
        opened.wait(lock, [&] { return isOpen; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isOpen = true;
        }
        opened.notify_all();
    }
};
} // namespace

// Spreading work again and again wakes the same workers: threads are started once, not per call. (A thread's id
// may be reused after it ends; its thread-local storage starts afresh.)
TEST(V_ThreadPool, RepeatedWorkReusesTheSameWorkers)
{
    if (V_UsableProcessorCount() < 2)
        GTEST_SKIP() << "one processor: the caller does all the work";
    static thread_local bool s_HasWorked = false;
    std::atomic<uint32_t> threadsSeen{0};
    std::vector<std::atomic<int>> done(256);
    for (int round = 0; round < 50; ++round)
        V_ParallelFor(
            256,
            [&](uint32_t i)
            {
                if (!s_HasWorked)
                {
                    s_HasWorked = true;
                    ++threadsSeen;
                }
                ++done[i];
            },
            4);
    for (const std::atomic<int>& count : done)
        ASSERT_EQ(count.load(), 50);
    // The caller and at most the workers that exist: fifty calls of four threads each would have made 150 threads.
    EXPECT_LE(threadsSeen.load(), V_ThreadPool::GetNumWorkers() + 1);
    EXPECT_LT(V_ThreadPool::GetNumWorkers(), std::max(std::thread::hardware_concurrency(), 2u));
}

// A job finishes even when no worker is free to help, and work spread from inside an item finishes too: the thread
// that posts a job runs what no worker took.
TEST(V_ThreadPool, PosterFinishesItsJobWhenEveryWorkerIsBusy)
{
    const uint32_t busyWorkers = std::max(std::thread::hardware_concurrency(), 2u) - 1;
    Gate gate;
    V_BackgroundTask holders;
    holders.Start(
        [&]
        {
            V_ParallelFor(
                busyWorkers, [&](uint32_t) { gate.Pass(); }, busyWorkers);
        });
    // Wait until the holding job has as many threads as it can get.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gate.waiting < std::min(busyWorkers, V_UsableProcessorCount()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<int> done(64, 0);
    std::vector<int> innerDone(64 * 8, 0);
    V_ParallelFor(
        64,
        [&](uint32_t i)
        {
            ++done[i];
            V_ParallelFor(
                8, [&](uint32_t j) { ++innerDone[i * 8 + j]; }, 4);
        },
        4);
    EXPECT_EQ(done, std::vector<int>(64, 1));
    EXPECT_EQ(innerDone, std::vector<int>(64 * 8, 1));
    gate.Open();
    holders.Wait();
    EXPECT_EQ(gate.waiting.load(), busyWorkers);
}

// A background task runs once, whoever runs it, before Wait returns; a dropped task is waited for, and a task
// started again waits for the one before.
TEST(V_ThreadPool, BackgroundTaskRunsOnceBeforeItsWaitReturns)
{
    std::atomic<int> runs{0};
    {
        V_BackgroundTask task;
        task.Wait(); // nothing started: returns at once
        task.Start([&] { ++runs; });
        task.Wait();
        EXPECT_EQ(runs.load(), 1);
        task.Wait();
        EXPECT_EQ(runs.load(), 1);
        task.Start(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++runs;
            });
        task.Start([&] { runs += 10; });
        EXPECT_GE(runs.load(), 2);
        task.Start(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                runs += 100;
            });
    }
    EXPECT_EQ(runs.load(), 112);
}

// What an item throws reaches the caller once every thread is out of the work, whichever thread ran the item, and
// items not yet begun are left; the pool serves the next call as before. A pair's work and a background task throw
// to their waiter the same way, a pair's own work only once the other is done with the frame both read.
TEST(V_ThreadPool, WhatTheWorkThrowsReachesTheCallerOnceTheWorkIsDone)
{
    struct Thrown
    {
        uint32_t index;
    };
    for (const uint32_t throwing : {0u, 37u, 255u})
    {
        std::vector<std::atomic<int>> done(256);
        std::atomic<uint32_t> running{0};
        bool caught = false;
        try
        {
            V_ParallelFor(
                256,
                [&](uint32_t i)
                {
                    ++running;
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    ++done[i];
                    --running;
                    if (i == throwing)
                        throw Thrown{i};
                },
                4);
        }
        catch (const Thrown& thrown)
        {
            caught = true;
            EXPECT_EQ(thrown.index, throwing);
            // No item is still under way on a helper.
            EXPECT_EQ(running.load(), 0u);
        }
        EXPECT_TRUE(caught) << throwing;
        for (const std::atomic<int>& count : done)
            ASSERT_LE(count.load(), 1);
    }
    std::vector<int> after(64, 0);
    V_ParallelFor(
        64, [&](uint32_t i) { ++after[i]; }, 4);
    EXPECT_EQ(after, std::vector<int>(64, 1));

    if (V_UsableProcessorCount() >= 2)
    {
        std::atomic<bool> theirsDone{false};
        std::vector<int> frame(1000, 0);
        EXPECT_THROW(V_ParallelPair(
                         [&]
                         {
                             std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             frame.assign(frame.size(), 1);
                             theirsDone = true;
                         },
                         [&] { throw Thrown{1}; }),
                     Thrown);
        EXPECT_TRUE(theirsDone.load());
        EXPECT_THROW(V_ParallelPair([&] { throw Thrown{2}; }, [] {}), Thrown);
    }

    V_BackgroundTask task;
    task.Start([] { throw Thrown{3}; });
    EXPECT_THROW(task.Wait(), Thrown);
    task.Wait(); // told once
    int runs = 0;
    task.Start([&] { ++runs; });
    task.Wait();
    EXPECT_EQ(runs, 1);
    {
        V_BackgroundTask dropped;
        dropped.Start([] { throw Thrown{4}; });
    } // dropped unwaited: the failure has nobody to reach
}
