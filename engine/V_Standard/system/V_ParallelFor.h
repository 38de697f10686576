#pragma once
// Runs work(i) once for every i below count, spread over a few threads, this one among them (the process's worker
// threads help, see V_ThreadPool). The work must keep to what belongs to its index: the memory manager's records, the
// device and the engine's managers serve one thread only. Which thread runs an index, and in what order, varies
// from call to call: work that sums must sum per index and join the sums in index order. What an index throws
// is thrown to the caller once every thread is out of the work.

#include "V_Standard/system/V_ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

// The threads worth waking for work of so many units when each thread should have at least minUnitsPerThread:
// handing work to another thread costs about what a small grid's whole pass does, so small work stays on the
// caller's thread.
inline uint32_t V_ParallelThreadsFor(uint64_t units, uint64_t minUnitsPerThread, uint32_t maxThreads = 4)
{
    return static_cast<uint32_t>(std::clamp<uint64_t>(units / std::max<uint64_t>(minUnitsPerThread, 1), 1, maxThreads));
}

// The most threads any V_ParallelFor of the process uses, the caller's among them (0: no limit). A fuzz target sets
// 1: its inputs are small, and all of an input's work then runs on the thread the fuzzer measures.
inline std::atomic<uint32_t>& V_ParallelForThreadLimit()
{
    static std::atomic<uint32_t> s_Limit{0};
    return s_Limit;
}

// The chunks each thread of a V_ParallelFor takes on average: enough that a thread the system puts aside holds up
// the others by one small chunk only, few enough that taking them costs nothing next to the work.
constexpr uint32_t V_PARALLEL_CHUNKS_PER_THREAD = 8;

template <typename Work> void V_ParallelFor(uint32_t count, const Work& work, uint32_t maxThreads = 4)
{
    if (const uint32_t limit = V_ParallelForThreadLimit().load(std::memory_order_relaxed); limit > 0)
        maxThreads = std::min(maxThreads, limit);
    const uint32_t threads = std::min({maxThreads, count, count > 1 && maxThreads > 1 ? V_UsableProcessorCount() : 1u});
    if (threads <= 1)
    {
        for (uint32_t i = 0; i < count; ++i)
            work(i);
        return;
    }
    const uint32_t chunk = std::max(1u, count / (threads * V_PARALLEL_CHUNKS_PER_THREAD));
    V_ThreadPoolJob job([](const void* pWork, uint32_t i) { (*static_cast<const Work*>(pWork))(i); }, &work, count,
                        threads - 1, chunk);
    V_ThreadPool::Run(job);
}

// Runs theirs() on a worker while the calling thread runs mine(), and returns once both have run; one after the other
// on this thread when the process may use one thread only (or no worker takes theirs before mine is done). theirs()
// must keep off what serves one thread only, as V_ParallelFor's work must. What either throws is thrown once both are
// done with (mine's first).
template <typename Theirs, typename Mine> void V_ParallelPair(const Theirs& theirs, const Mine& mine)
{
    const uint32_t limit = V_ParallelForThreadLimit().load(std::memory_order_relaxed);
    if (limit == 1 || V_UsableProcessorCount() < 2)
    {
        theirs();
        mine();
        return;
    }
    V_ThreadPoolJob job([](const void* pWork, uint32_t) { (*static_cast<const Theirs*>(pWork))(); }, &theirs, 1, 1);
    V_ThreadPool::Post(job);
    try
    {
        mine();
    }
    catch (...)
    {
        // theirs may be under way on a worker, over what this frame holds.
        try
        {
            V_ThreadPool::Finish(job);
        }
        catch (...)
        {
        }
        throw;
    }
    V_ThreadPool::Finish(job);
}
