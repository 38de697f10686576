#include "V_Standard/system/V_ThreadPool.h"

#include "win32/Win32Process.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// A worker that ran out of work, and a poster whose helpers are finishing their last items, look again for this
// long before they sleep: the parallel passes of one edit or load follow each other within microseconds, and waking a
// sleeping thread costs tens of them. They yield between looks rather than spin in place: on a busy machine the
// helper being waited for may be the one that needs this processor.
constexpr std::chrono::microseconds kSpinTime(100);

template <typename Done> bool SpinUntil(Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
    for (uint32_t i = 0;; ++i)
    {
        if (done())
            return true;
        std::this_thread::yield();
        if (i % 8 == 7 && std::chrono::steady_clock::now() > deadline)
            return false;
    }
}

// Never destroyed: work may be spread from the destructors of other static objects, and its threads wait for jobs
// until the process ends.
struct PoolState
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::vector<std::thread> workers;
    V_ThreadPoolJob* pHead = nullptr;
    V_ThreadPoolJob* pTail = nullptr;
    // The jobs queued, for workers that look without the lock.
    std::atomic<uint32_t> numQueued{0};
    uint32_t numIdle = 0;
    // Never more workers than the machine has processors besides the poster's.
    uint32_t maxWorkers = std::max(std::thread::hardware_concurrency(), 2u) - 1;
};

PoolState& Pool()
{
    static PoolState* s_pPool = new PoolState;
    return *s_pPool;
}
} // namespace

void V_ThreadPool::Post(V_ThreadPoolJob& job)
{
    const uint32_t helpers = job.m_HelpersWanted;
    if (helpers == 0)
        return;
    job.m_WasPosted = true;
    PoolState& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    job.m_IsQueued = true;
    job.m_pNextQueued = nullptr;
    (pool.pTail != nullptr ? pool.pTail->m_pNextQueued : pool.pHead) = &job;
    pool.pTail = &job;
    pool.numQueued.fetch_add(1, std::memory_order_relaxed);
    // Workers are started as jobs first want them.
    while (pool.numIdle < helpers && pool.workers.size() < pool.maxWorkers)
    {
        try
        {
            pool.workers.emplace_back(&V_ThreadPool::Work);
            ++pool.numIdle; // counted idle until it takes its first job
        }
        catch (const std::system_error&)
        {
            pool.maxWorkers = static_cast<uint32_t>(pool.workers.size()); // no more threads to be had
        }
    }
    lock.unlock();
    if (helpers == 1)
        pool.wake.notify_one();
    else
        pool.wake.notify_all();
}

void V_ThreadPool::Finish(V_ThreadPoolJob& job)
{
    job.RunItems();
    if (job.m_WasPosted) // else never offered: no worker can be in it
    {
        PoolState& pool = Pool();
        std::unique_lock<std::mutex> lock(pool.mutex);
        if (job.m_IsQueued)
            Unqueue(job);
        lock.unlock();
        if (!SpinUntil([&] { return job.m_HelpersIn.load(std::memory_order_acquire) == 0; }))
        {
            lock.lock();
            pool.done.wait(lock, [&] { return job.m_HelpersIn.load(std::memory_order_acquire) == 0; });
        }
    }
    if (job.m_HasFailed.load(std::memory_order_acquire))
        std::rethrow_exception(job.m_pFailure);
}

void V_ThreadPool::Run(V_ThreadPoolJob& job)
{
    Post(job);
    Finish(job);
}

uint32_t V_ThreadPool::GetNumWorkers()
{
    PoolState& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.mutex);
    return static_cast<uint32_t>(pool.workers.size());
}

void V_ThreadPool::Unqueue(V_ThreadPoolJob& job)
{
    PoolState& pool = Pool();
    V_ThreadPoolJob* pPrevious = nullptr;
    for (V_ThreadPoolJob* pJob = pool.pHead; pJob != &job; pJob = pJob->m_pNextQueued)
        pPrevious = pJob;
    (pPrevious != nullptr ? pPrevious->m_pNextQueued : pool.pHead) = job.m_pNextQueued;
    if (pool.pTail == &job)
        pool.pTail = pPrevious;
    job.m_IsQueued = false;
    pool.numQueued.fetch_sub(1, std::memory_order_relaxed);
}

void V_ThreadPool::Work()
{
    PoolState& pool = Pool();
    std::unique_lock<std::mutex> lock(pool.mutex);
    for (;;)
    {
        if (pool.pHead == nullptr)
        {
            lock.unlock();
            SpinUntil([&] { return pool.numQueued.load(std::memory_order_relaxed) != 0; });
            lock.lock();
            pool.wake.wait(lock, [&] { return pool.pHead != nullptr; });
        }
        V_ThreadPoolJob& job = *pool.pHead;
        --pool.numIdle;
        job.m_HelpersIn.fetch_add(1, std::memory_order_relaxed);
        if (--job.m_HelpersWanted == 0)
            Unqueue(job);
        lock.unlock();
        job.RunItems();
        lock.lock();
        ++pool.numIdle;
        // The job may end as soon as its poster sees no helper left in it: nothing of it is read after this.
        if (job.m_HelpersIn.fetch_sub(1, std::memory_order_release) == 1)
            pool.done.notify_all();
    }
}

void V_ThreadPoolJob::RunItems()
{
    try
    {
        for (uint64_t first = m_Next.fetch_add(m_Chunk, std::memory_order_relaxed); first < m_Count;
             first = m_Next.fetch_add(m_Chunk, std::memory_order_relaxed))
        {
            const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(first + m_Chunk, m_Count));
            for (uint32_t i = static_cast<uint32_t>(first); i < end; ++i)
                m_Run(m_pWork, i);
        }
    }
    catch (...)
    {
        // Past the end, so that no thread begins another item; the exchange keeps the first failure alone.
        m_Next.store(m_Count, std::memory_order_relaxed);
        // The poster reads the failure only once every helper is out of the job.
        if (!m_HasFailed.exchange(true, std::memory_order_relaxed))
            m_pFailure = std::current_exception();
    }
}

void V_BackgroundTask::Start(std::function<void()> work)
{
    Wait();
    m_Work = std::move(work);
    m_Job.emplace([](const void* pWork, uint32_t) { (*static_cast<const std::function<void()>*>(pWork))(); }, &m_Work,
                  1, 1);
    V_ThreadPool::Post(*m_Job);
}

void V_BackgroundTask::Wait()
{
    if (!m_Job)
        return;
    std::exception_ptr pFailure;
    try
    {
        V_ThreadPool::Finish(*m_Job);
    }
    catch (...)
    {
        pFailure = std::current_exception();
    }
    m_Job.reset();
    m_Work = nullptr;
    if (pFailure)
        std::rethrow_exception(pFailure);
}

V_BackgroundTask::~V_BackgroundTask()
{
    try
    {
        Wait();
    }
    catch (...)
    {
    }
}

uint32_t V_UsableProcessorCount()
{
    DWORD_PTR processMask = 0, systemMask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0)
        return static_cast<uint32_t>(std::popcount(processMask));
    return std::max(1u, std::thread::hardware_concurrency());
}
