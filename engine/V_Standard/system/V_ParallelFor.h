#pragma once
// Runs work(i) once for every i below count, spread over a few threads, this one among them. The work must keep
// to what belongs to its index: the memory manager's records, the device and the engine's managers serve one
// thread only.

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

// The threads worth starting for work of so many units when each thread should have at least minUnitsPerThread:
// starting a thread costs about what a small grid's whole pass does, so small work stays on the caller's thread.
inline uint32_t V_ParallelThreadsFor(uint64_t units, uint64_t minUnitsPerThread, uint32_t maxThreads = 4)
{
    return static_cast<uint32_t>(std::clamp<uint64_t>(units / std::max<uint64_t>(minUnitsPerThread, 1), 1, maxThreads));
}

// The processors the calling thread may run on: a process held to fewer than the machine has (a container, a pinned
// run) gains nothing from more threads than that, only their start and the switching between them.
inline uint32_t V_UsableProcessorCount()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        return static_cast<uint32_t>(std::max(CPU_COUNT(&allowed), 1));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The most threads any V_ParallelFor of the process starts, the caller's among them (0: no limit). A fuzz target
// sets 1: its inputs are small, a thread started per loop costs more than the loop, and all of an input's work then
// runs on the thread the fuzzer measures.
inline std::atomic<uint32_t>& V_ParallelForThreadLimit()
{
    static std::atomic<uint32_t> s_Limit{0};
    return s_Limit;
}

template <typename Work> void V_ParallelFor(uint32_t count, const Work& work, uint32_t maxThreads = 4)
{
    if (const uint32_t limit = V_ParallelForThreadLimit().load(std::memory_order_relaxed); limit > 0)
        maxThreads = std::min(maxThreads, limit);
    std::atomic<uint32_t> next{0};
    const auto run = [&]
    {
        for (uint32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    const uint32_t threadsWanted = std::min({maxThreads, V_UsableProcessorCount(), count});
    std::vector<std::thread> helpers;
    for (uint32_t t = 1; t < threadsWanted; ++t)
    {
        try
        {
            helpers.emplace_back(run);
        }
        catch (const std::system_error&)
        {
            break; // no more threads to be had: those running share the work
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
}
