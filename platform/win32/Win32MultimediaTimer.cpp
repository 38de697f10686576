/*
 * Gives each timer event its own thread and keeps the live events in one table by identifier.
 * timeSetEvent fills an event, starts RunEvent and registers it; timeKillEvent unregisters it,
 * flags it as stopping and waits for its thread. The table lock guards the map and the next
 * identifier, and an event's lock guards its stopping and finished flags. Where both are held, the
 * table lock is taken first.
 */
#include "win32/Win32MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
constexpr UINT kPeriodMin = 1;
constexpr UINT kPeriodMax = 1000000;
constexpr UINT kCallbackKindMask = 0x00F0;

struct TimerEvent
{
    UINT id = 0;
    UINT delay = 0;
    bool periodic = false;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
    bool finished = false;
    std::thread thread;
};

struct TimerTable
{
    std::mutex lock;
    UINT nextId = 1;
    std::map<UINT, std::shared_ptr<TimerEvent>> events;
};

std::atomic<bool> s_TimersHeld{false};

// Never destroyed, so a timer still running at exit finds it.
TimerTable& Timers()
{
    static TimerTable* table = new TimerTable;
    return *table;
}

// The shared pointer is taken by value, which keeps the event alive after timeKillEvent drops it
// from the table, even when the thread was detached.
void RunEvent(std::shared_ptr<TimerEvent> event)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(event->delay);
    Clock::time_point due = Clock::now() + period;
    std::unique_lock<std::mutex> guard(event->lock);
    for (;;)
    {
        // True means the event was stopped; false means the due time came.
        if (event->wake.wait_until(guard, due, [&] { return event->stopping; }))
            break;
        // Unlocked so that a kill, even one from the callback itself, can set stopping.
        guard.unlock();
        // A held tick still counts: a one-shot event then finishes without its callback.
        if (!s_TimersHeld.load())
            event->callback(event->id, 0, event->user, 0, 0);
        guard.lock();
        if (!event->periodic || event->stopping)
            break;
        // Counted from the last due time, so time spent in the callback adds no drift. With a
        // period of 10, a tick due at 100 whose callback returns at 104 is followed by one at 110;
        // if it returns at 125, the next ticks are due at 125 and 135.
        due += period;
        const Clock::time_point now = Clock::now();
        if (due < now)
            due = now; // late: the next tick comes at once, the missed ones are dropped
    }
    event->finished = true;
}

// Joins the threads of one-shot events that fired and were never killed. Caller holds the table lock.
void ReapFinished(TimerTable& table)
{
    for (auto it = table.events.begin(); it != table.events.end();)
    {
        bool finished;
        {
            std::lock_guard<std::mutex> guard(it->second->lock);
            finished = it->second->finished && !it->second->periodic;
        }
        if (finished)
        {
            // finished is set after the last callback, so this join is short and cannot wait on
            // the table lock held here.
            it->second->thread.join();
            it = table.events.erase(it);
        }
        else
            ++it;
    }
}
} // namespace

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT capsBytes)
{
    if (caps == nullptr || capsBytes < sizeof(TIMECAPS))
        return MMSYSERR_INVALPARAM;
    caps->wPeriodMin = kPeriodMin;
    caps->wPeriodMax = kPeriodMax;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period)
{
    return period < kPeriodMin || period > kPeriodMax ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period)
{
    // Shares the range check; no count of open periods is kept.
    return timeBeginPeriod(period);
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    // Only the callback kind bits are compared, so TIME_KILL_SYNCHRONOUS passes.
    if (callback == nullptr || delay < kPeriodMin || delay > kPeriodMax ||
        (flags & kCallbackKindMask) != TIME_CALLBACK_FUNCTION)
        return 0;
    TimerTable& table = Timers();
    std::lock_guard<std::mutex> guard(table.lock);
    // One-shot events that nobody kills stay in the table until a later timeSetEvent gets here.
    ReapFinished(table);
    auto event = std::make_shared<TimerEvent>();
    // Once the counter wraps, 0 and identifiers still in use are skipped.
    do
        event->id = table.nextId++;
    while (event->id == 0 || table.events.count(event->id) != 0);
    event->delay = delay;
    event->periodic = (flags & TIME_PERIODIC) != 0;
    event->callback = callback;
    event->user = user;
    // The thread starts under the event's lock so it cannot run before the table knows its identifier.
    std::lock_guard<std::mutex> eventGuard(event->lock);
    event->thread = std::thread(RunEvent, event);
    table.events[event->id] = event;
    return event->id;
}

MMRESULT timeKillEvent(UINT timerId)
{
    std::shared_ptr<TimerEvent> event;
    {
        TimerTable& table = Timers();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.events.find(timerId);
        if (it == table.events.end())
            return MMSYSERR_INVALPARAM;
        event = it->second;
        // Taken out before the join, so a second kill finds nothing and only one caller joins. The
        // table lock is free by then, so a running callback can still set or kill events.
        table.events.erase(it);
    }
    {
        // Set under the event's lock, so the change cannot fall between the thread's check of
        // stopping and its sleep.
        std::lock_guard<std::mutex> guard(event->lock);
        event->stopping = true;
    }
    event->wake.notify_all();
    if (event->thread.get_id() == std::this_thread::get_id())
        event->thread.detach(); // killed from its own callback: the thread ends when the callback returns
    else
        event->thread.join();
    return TIMERR_NOERROR;
}

void Win32SetTestTimersHeld(bool held)
{
    s_TimersHeld.store(held);
}

void Win32RunTestTimers()
{
    // Working on a copy lets callbacks set and kill events, and the shared pointers keep each
    // event alive meanwhile.
    std::map<UINT, std::shared_ptr<TimerEvent>> events;
    {
        TimerTable& table = Timers();
        std::lock_guard<std::mutex> guard(table.lock);
        events = table.events;
    }
    for (const auto& entry : events)
    {
        const std::shared_ptr<TimerEvent>& event = entry.second;
        {
            std::lock_guard<std::mutex> guard(event->lock);
            // Also skips an event that an earlier callback in this loop has killed.
            if (event->stopping || (event->finished && !event->periodic))
                continue;
        }
        event->callback(event->id, 0, event->user, 0, 0);
    }
}
