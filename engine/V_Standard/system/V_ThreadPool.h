#pragma once
// The process's worker threads, started as work first asks for them and kept until the process ends, so that
// spreading work over several threads costs a wake-up, not a thread's start. Whoever posts a job also runs its items
// when it finishes it, so a job completes even when every worker is busy, a job posted from a worker's item
// included; workers only help. Items are taken a chunk at a time from a shared counter, so that a poster whose helper
// was put aside by the system waits for that helper's one chunk at most, not for a share of the job.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>

class V_ThreadPoolJob
{
public:
    using RunItem = void (*)(const void* pWork, uint32_t index);

    // Items 0 to count - 1 of the work, each run once by run(pWork, index), taken chunk items at a time; at most
    // helpers workers join in. An item that throws ends the job: items not yet begun are left, and Finish throws
    // what the first one threw once every thread is out of the job.
    V_ThreadPoolJob(RunItem run, const void* pWork, uint32_t count, uint32_t helpers, uint32_t chunk = 1)
        : m_Run(run), m_pWork(pWork), m_Count(count), m_Chunk(chunk > 0 ? chunk : 1), m_HelpersWanted(helpers)
    {
    }
    V_ThreadPoolJob(const V_ThreadPoolJob&) = delete;
    V_ThreadPoolJob& operator=(const V_ThreadPoolJob&) = delete;

private:
    friend class V_ThreadPool;
    void RunItems();

    RunItem m_Run;
    const void* m_pWork;
    uint32_t m_Count;
    uint32_t m_Chunk;
    // Wider than the count: every thread takes once more past the end.
    std::atomic<uint64_t> m_Next{0};
    // Set by the thread whose item threw first; read by the poster once no helper is left in the job.
    std::atomic<bool> m_HasFailed{false};
    std::exception_ptr m_pFailure;
    // Only the poster's thread reads it.
    bool m_WasPosted = false;
    // Kept under the pool's lock.
    uint32_t m_HelpersWanted;
    // Changed under the lock; the poster may read it without.
    std::atomic<uint32_t> m_HelpersIn{0};
    bool m_IsQueued = false;
    V_ThreadPoolJob* m_pNextQueued = nullptr;
};

class V_ThreadPool
{
public:
    // Offers the job to the workers; it must stay alive until Finish returns.
    static void Post(V_ThreadPoolJob& job);
    // Runs the items no worker has taken, withdraws the offer and waits for the workers that joined; then throws
    // what an item threw, if one did.
    static void Finish(V_ThreadPoolJob& job);
    // Post and Finish together.
    static void Run(V_ThreadPoolJob& job);
    // The workers started so far.
    static uint32_t GetNumWorkers();

private:
    static void Unqueue(V_ThreadPoolJob& job);
    static void Work();
};

// One piece of work a worker runs while its starter goes on; if no worker has taken it by the time the starter waits,
// the starter runs it then. A task is waited for however it ends, also when it is dropped.
class V_BackgroundTask
{
public:
    V_BackgroundTask() = default;
    // A task dropped unwaited has nobody to tell of its failure.
    ~V_BackgroundTask();
    V_BackgroundTask(const V_BackgroundTask&) = delete;
    V_BackgroundTask& operator=(const V_BackgroundTask&) = delete;

    // Waits for the work started before (throwing what it threw).
    void Start(std::function<void()> work);
    // Returns once the work has run, throwing what it threw; at once when none was started.
    void Wait();

private:
    std::function<void()> m_Work;
    std::optional<V_ThreadPoolJob> m_Job;
};

// The processors the calling process may run on: a process held to fewer than the machine has (a container, a pinned
// run) gains nothing from more threads than that, only their wake-up and the switching between them.
uint32_t V_UsableProcessorCount();
