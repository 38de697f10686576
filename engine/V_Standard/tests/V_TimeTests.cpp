/*
 * Checks differences of wrapping clock readings, the splitting of milliseconds into hours, minutes
 * and seconds, and the running totals of V_Time and V_Timer. The arithmetic tests walk tables of
 * fixed inputs and answers. The others read the live clock, so they assert bounds and order
 * instead of exact values. Where a call is meant to report an assertion, ExpectAssertion announces
 * its text beforehand.
 */
#include "V_Standard/system/V_Time.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/system/V_Timer.h"
#include "win32/Win32Time.h"

#include <gtest/gtest.h>

using VorneTest::ExpectAssertion;

TEST(V_Time, CounterDifferencesCountAcrossTheWrap)
{
    const struct
    {
        int64_t earlier, later, difference;
    } cases[] = {
        {4, 10, 6},
        {10, 10, 0},
        // Readings run from 0 to 2^63 − 1; 10 to 4 passes the wrap once.
        {10, 4, 0x7FFFFFFFFFFFFFFA},
        {0x7FFFFFFFFFFFFFFF, 0, 1},
        {0x7FFFFFFFFFFFFFF0, 0x10, 0x20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V_Time::Difference(c.earlier, c.later), c.difference) << c.earlier << " to " << c.later;
}

// Unsigned 32-bit subtraction carries across the wrap: from 0xFFFFFFF0 to 0x10 is 0x20 ticks, and
// from 1 back to 0 is nearly a full turn, 0xFFFFFFFF.
TEST(V_Time, TickDifferencesCountAcrossTheWrap)
{
    const struct
    {
        uint32_t start, end, elapsed;
    } cases[] = {{10, 25, 15}, {7, 7, 0}, {0xFFFFFFF0u, 0x10, 0x20}, {0xFFFFFFFFu, 0, 1}, {1, 0, 0xFFFFFFFFu}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(V_Timer::GetElapsedTicks(c.start, c.end), c.elapsed) << c.start << " to " << c.end;
        EXPECT_EQ(V_Time::Difference(c.start, c.end), c.elapsed) << c.start << " to " << c.end;
    }
}

// Hours are not folded into days: 0xFFFFFFFF ms is 4294967 whole seconds, which is 1193 hours with
// 167 seconds over, so 2 minutes 47. Fractions of a second are cut, not rounded.
TEST(V_Time, MillisecondsSplitIntoWholeHoursMinutesAndSeconds)
{
    const struct
    {
        uint32_t milliseconds, hours, minutes, seconds;
    } cases[] = {
        {7200000, 2, 0, 0}, {59999, 0, 0, 59},          {3661000, 1, 1, 1}, {3599999, 0, 59, 59},
        {999, 0, 0, 0},     {0xFFFFFFFFu, 1193, 2, 47}, {0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        // No case expects 99, so an output left unwritten fails.
        uint32_t hours = 99, minutes = 99, seconds = 99;
        V_Time::SplitMilliseconds(c.milliseconds, hours, minutes, seconds);
        EXPECT_EQ(hours, c.hours) << c.milliseconds;
        EXPECT_EQ(minutes, c.minutes) << c.milliseconds;
        EXPECT_EQ(seconds, c.seconds) << c.milliseconds;
    }
}

TEST(V_Time, TotalStartsFromTheValueSetAndNeverRunsBackwards)
{
    V_Time time;
    time.SetTime(500);
    int64_t previous = time.Update();
    EXPECT_GE(previous, 500);
    for (int i = 0; i < 100; ++i)
    {
        const int64_t now = time.GetTime();
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_GE(time.GetTimeSince(int64_t{500}), 0);
    EXPECT_LT(time.GetTimeSince(uint32_t{500}), 60000u);
    // Restart discards the 500 set above, so the next total starts below it.
    time.Restart();
    EXPECT_LT(time.Update(), 500);
}

TEST(V_Time, UnitsFinerThanTheCounterAndZeroUnitsStillCount)
{
    V_Time fine(4000000000u);
    EXPECT_GE(fine.GetCurrentIntervals(), 0);
    EXPECT_GE(fine.Update(), 0);

    // Zero units per second is reported, then counted as the default unit, so both readings agree
    // to within 1000.
    ExpectAssertion(u"intervalsPerSecond != 0");
    V_Time none(0u);
    V_Time milliseconds;
    EXPECT_NEAR(static_cast<double>(none.GetCurrentIntervals()),
                static_cast<double>(milliseconds.GetCurrentIntervals()), 1000.0);
}

TEST(V_Timer, StopwatchWithoutFrequencyAnswersZero)
{
    V_Timer idle;
    idle.Start();
    EXPECT_EQ(idle.GetElapsedMilliseconds(), 0);
    EXPECT_EQ(idle.UpdateElapsedMilliseconds(), 0);

    V_Timer timer;
    ASSERT_TRUE(timer.Init());
    timer.Start();
    EXPECT_GE(timer.UpdateElapsedMilliseconds(), 0);
    // Clear resets the start count but keeps the frequency, or the answer would be 0 as for the
    // idle timer.
    timer.Clear();
    EXPECT_GT(timer.GetElapsedMilliseconds(), 0); // from a start count of 0
}

TEST(V_Timer, SecondsBetweenCounterReadings)
{
    LARGE_INTEGER frequency{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(V_Timer::GetSecondsBetween(12345, 12345), 0.0);
    EXPECT_DOUBLE_EQ(V_Timer::GetSecondsBetween(0, frequency.QuadPart * 3), 3.0);
    // The later reading lies past the wrap: one count reaches 0 and frequency − 1 more follow, one
    // second in all.
    EXPECT_DOUBLE_EQ(V_Timer::GetSecondsBetween(0x7FFFFFFFFFFFFFFF, frequency.QuadPart - 1), 1.0);
    const int64_t start = V_Timer::GetCount();
    EXPECT_GE(V_Timer::GetSecondsSince(start), 0.0);
}
