/*
 * Runs real timers with short delays and counts their callbacks, to check ticking, one-shot
 * firing, killing and refused arguments. Each running timer gets a Counter's address as its user
 * value; CountCall updates it while the test polls it through WaitForCalls. The Counter must
 * therefore live until no callback can touch it.
 */
#include "win32/Win32MultimediaTimer.h"

#include "win32/Win32Time.h"

#include <atomic>
#include <gtest/gtest.h>

namespace
{
struct Counter
{
    std::atomic<int> calls{0};
    std::atomic<UINT> lastId{0};
    std::atomic<bool> killFromCallback{false};
};

void CountCall(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    Counter* counter = reinterpret_cast<Counter*>(user);
    counter->lastId = id;
    ++counter->calls;
    if (counter->killFromCallback)
        timeKillEvent(id);
}

// Polls up to 400 times with 5 ms sleeps, about two seconds, and returns the count even when it
// falls short, so a dead timer fails the test instead of hanging it.
int WaitForCalls(const Counter& counter, int wanted)
{
    for (int i = 0; i < 400 && counter.calls < wanted; ++i)
        Sleep(5);
    return counter.calls;
}
} // namespace

TEST(Win32MultimediaTimer, PeriodicEventTicksUntilKilled)
{
    Counter counter;
    const MMRESULT id =
        timeSetEvent(5, 1, CountCall, reinterpret_cast<DWORD_PTR>(&counter), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    ASSERT_NE(id, 0u);
    EXPECT_GE(WaitForCalls(counter, 3), 3);
    EXPECT_EQ(counter.lastId.load(), id);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    const int atKill = counter.calls;
    Sleep(30);
    EXPECT_EQ(counter.calls.load(), atKill); // nothing after the kill returned
    // The first kill freed the id, so a second one is refused.
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(Win32MultimediaTimer, OneShotFiresOnceAndAKillFromTheCallbackStops)
{
    Counter once;
    const MMRESULT oneShot = timeSetEvent(5, 0, CountCall, reinterpret_cast<DWORD_PTR>(&once), TIME_ONESHOT);
    ASSERT_NE(oneShot, 0u);
    EXPECT_EQ(WaitForCalls(once, 1), 1);
    Sleep(30);
    EXPECT_EQ(once.calls.load(), 1);
    // A one-shot's id stays valid after it fires, until it is killed.
    EXPECT_EQ(timeKillEvent(oneShot), TIMERR_NOERROR);

    // A timer killed from its own callback is not waited for, so what the callback reads must outlive the test.
    static Counter self;
    // Set before the timer starts, or the first tick could miss it.
    self.killFromCallback = true;
    ASSERT_NE(timeSetEvent(2, 0, CountCall, reinterpret_cast<DWORD_PTR>(&self), TIME_PERIODIC), 0u);
    EXPECT_EQ(WaitForCalls(self, 1), 1);
    Sleep(30);
    EXPECT_EQ(self.calls.load(), 1);
}

TEST(Win32MultimediaTimer, DeviceRangeAndBadArguments)
{
    TIMECAPS caps;
    ASSERT_EQ(timeGetDevCaps(&caps, sizeof(caps)), TIMERR_NOERROR);
    EXPECT_EQ(caps.wPeriodMin, 1u);
    EXPECT_EQ(timeBeginPeriod(40), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(40), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    // A zero delay, a null callback and the extra 0x0010 flag each yield id 0, meaning no timer.
    EXPECT_EQ(timeSetEvent(0, 0, CountCall, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, nullptr, 0, TIME_PERIODIC), 0u);
    EXPECT_EQ(timeSetEvent(10, 0, CountCall, 0, TIME_PERIODIC | 0x0010), 0u);
}
