/*
 * Checks time conversion, the tick count and the locale items against known values. FILETIME
 * values are turned into plain 64-bit numbers for comparison, and SYSTEMTIME values are compared
 * field by field. Several tests replace process-wide settings: the test clock, the tick offset,
 * frozen ticks, the locale formats and LC_ALL. They put these back before they end, some through
 * TestClockGuard, so that later tests see the real ones.
 */
#include "win32/Win32Time.h"

#include "win32/Win32Error.h"
#include "win32/Win32Locale.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Restores the real clock and tick count however a test ends.
struct TestClockGuard
{
    ~TestClockGuard()
    {
        Win32SetTestClock(nullptr);
        Win32SetTestTickOffset(0);
    }
};

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}
} // namespace

TEST(Win32Time, FileTimesAndSystemTimesRoundTripForKnownDates)
{
    struct Case
    {
        SYSTEMTIME time; // year, month, day of week, day, hour, minute, second, milliseconds
        uint64_t fileTime;
    };
    // A FILETIME counts 100 ns steps from the start of 1601, so that date is 0 and 1970 is
    // 11644473600 seconds times 10000000. The weekday counts from Sunday as 0: 4 is a Thursday.
    const Case cases[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ull},
        {{2000, 2, 2, 29, 23, 59, 59, 999}, 125963423999990000ull},
        {{2005, 3, 4, 10, 13, 5, 9, 42}, 127549335090420000ull},
        {{2038, 1, 2, 19, 3, 14, 8, 0}, 137919572480000000ull},
        {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000ull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.time.wYear);
        FILETIME fileTime;
        ASSERT_TRUE(SystemTimeToFileTime(&c.time, &fileTime));
        EXPECT_EQ(Win32FileTimeToU64(fileTime), c.fileTime);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&fileTime, &back));
        EXPECT_TRUE(SameTime(back, c.time))
            << back.wYear << "-" << back.wMonth << "-" << back.wDay << " dow " << back.wDayOfWeek;
    }

    // Each breaks one limit: a year before 1601, 29 February in a common year, month 13, day 0,
    // hour 24 and 1000 milliseconds.
    const SYSTEMTIME invalid[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2001, 2, 0, 29, 0, 0, 0, 0}, {2000, 13, 0, 1, 0, 0, 0, 0},
        {2000, 1, 0, 0, 0, 0, 0, 0},   {2000, 1, 0, 1, 24, 0, 0, 0}, {2000, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME& t : invalid)
    {
        FILETIME fileTime;
        EXPECT_FALSE(SystemTimeToFileTime(&t, &fileTime)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // The last FILETIME still converts; one beyond it does not.
    const FILETIME last = Win32FileTimeFromU64(0x7FFFFFFFFFFFFFFFull);
    SYSTEMTIME out;
    ASSERT_TRUE(FileTimeToSystemTime(&last, &out));
    EXPECT_TRUE(SameTime(out, SYSTEMTIME{30828, 9, 4, 14, 2, 48, 5, 477}));
    const FILETIME tooLate = Win32FileTimeFromU64(0x8000000000000000ull);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &out));

    const FILETIME epoch = Win32FileTimeFromUnix(0, 0);
    EXPECT_EQ(Win32FileTimeToU64(epoch), 116444736000000000ull);
    int64_t seconds;
    uint32_t nanoseconds;
    // The nanoseconds are a multiple of 100, the FILETIME step; finer digits could not come back.
    Win32FileTimeToUnix(Win32FileTimeFromUnix(1234567890, 123456700), &seconds, &nanoseconds);
    EXPECT_EQ(seconds, 1234567890);
    EXPECT_EQ(nanoseconds, 123456700u);
}

TEST(Win32Time, TestClockFixesSystemAndLocalTime)
{
    TestClockGuard guard;
    const SYSTEMTIME utc = {2005, 3, 4, 10, 23, 30, 0, 500};
    // Local time is set 90 minutes ahead of UTC, so 23:30 on the 10th reads as 01:00 on the 11th.
    Win32SetTestClock(&utc, 90);

    SYSTEMTIME now, local;
    GetSystemTime(&now);
    EXPECT_TRUE(SameTime(now, utc));
    GetLocalTime(&local);
    const SYSTEMTIME expectedLocal = {2005, 3, 5, 11, 1, 0, 0, 500}; // past midnight into Friday
    EXPECT_TRUE(SameTime(local, expectedLocal)) << local.wDay << " " << local.wHour << ":" << local.wMinute;

    FILETIME utcFile, localFile, back;
    GetSystemTimeAsFileTime(&utcFile);
    ASSERT_TRUE(FileTimeToLocalFileTime(&utcFile, &localFile));
    // Local file time is the UTC value shifted by the offset: 90 minutes are 54000000000 steps of
    // 100 ns.
    EXPECT_EQ(Win32FileTimeToU64(localFile) - Win32FileTimeToU64(utcFile), 90ull * 60 * 10000000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&localFile, &back));
    EXPECT_EQ(Win32FileTimeToU64(back), Win32FileTimeToU64(utcFile));

    Win32SetTestClock(nullptr);
    GetSystemTime(&now);
    EXPECT_GE(now.wYear, 2024);
}

TEST(Win32Time, LocalConversionRoundTripsUnderTheRealTimeZone)
{
    // One date in January and one in July, so that a zone with daylight saving is tried with both
    // offsets. The weekday is left at 0, which the conversion accepts although neither day is a
    // Sunday.
    const SYSTEMTIME times[] = {{2005, 1, 0, 15, 12, 0, 0, 0}, {2005, 7, 0, 15, 12, 0, 0, 0}};
    for (const SYSTEMTIME& t : times)
    {
        FILETIME utc, local, back;
        ASSERT_TRUE(SystemTimeToFileTime(&t, &utc));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(Win32FileTimeToU64(back), Win32FileTimeToU64(utc));
    }
}

TEST(Win32Time, TickCountsWrapAsUnsigned32Bits)
{
    TestClockGuard guard;
    const DWORD now = GetTickCount();
    // The count now stands near 0xFFFFFF37; 300 ms later it has passed zero and stands near 99.
    Win32SetTestTickOffset(0xFFFFFFFFu - now - 200); // about 200 ms before the wrap
    const DWORD before = GetTickCount();
    Sleep(300);
    const DWORD after = timeGetTime();
    EXPECT_GT(before, 0xFFFF0000u);
    EXPECT_LT(after, 0x10000u); // wrapped
    // Unsigned subtraction carries across the wrap: 99 - 0xFFFFFF37 is 300 in 32 bits.
    const DWORD elapsed = after - before;
    EXPECT_GE(elapsed, 300u);
    EXPECT_LT(elapsed, 5000u);
}

TEST(Win32Time, FrozenTicksMoveOnlyByTheOffset)
{
    TestClockGuard guard;
    Win32SetTestTicksFrozen(true);
    const DWORD frozen = GetTickCount();
    Sleep(20);
    EXPECT_EQ(GetTickCount(), frozen);
    Win32SetTestTickOffset(1500);
    // The offset still applies while ticks are frozen, and both tick functions read the same
    // count.
    EXPECT_EQ(timeGetTime(), frozen + 1500);
    // TestClockGuard leaves freezing alone, so the test has to thaw the ticks itself.
    Win32SetTestTicksFrozen(false);
    Win32SetTestTickOffset(0);
    Sleep(20);
    EXPECT_GE(GetTickCount() - frozen, 20u);
}

TEST(Win32Time, PerformanceCounterRunsAtTenMegahertz)
{
    LARGE_INTEGER frequency, first, second;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    ASSERT_TRUE(QueryPerformanceCounter(&first));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&second));
    // Multiplying first keeps the milliseconds: 200000 counts * 1000 / 10000000 is 20.
    const int64_t elapsedMs = (second.QuadPart - first.QuadPart) * 1000 / frequency.QuadPart;
    EXPECT_GE(elapsedMs, 20);
    EXPECT_LT(elapsedMs, 5000);
}

TEST(Win32Locale, PosixLocaleGivesMonthDayYearAnd24Hours)
{
    const char* old = std::getenv("LC_ALL");
    // Copied because setenv can invalidate the string that getenv returned; old is later only
    // compared with null.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("LC_ALL", "C", 1);
    char16_t text[8];
    struct Case
    {
        LCTYPE item;
        std::u16string value;
    };
    const Case cases[] = {
        {LOCALE_IDATE, u"0"},
        {LOCALE_ITIME, u"1"},
        {LOCALE_SDATE, u"/"},
        {LOCALE_STIME, u":"},
        {LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
    };
    for (const Case& c : cases)
    {
        // The returned length includes the closing zero, so 1252 gives 5.
        EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.item, text, 8), static_cast<int>(c.value.size() + 1));
        EXPECT_EQ(std::u16string(text), c.value) << c.item;
    }
    // A null buffer of size 0 asks for the length needed; a buffer of 4 has no room for the zero
    // and fails.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 5);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, text, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x7777, text, 8), 0);
    // Unset and empty are kept apart: a variable that did not exist is removed again.
    if (old != nullptr)
        ::setenv("LC_ALL", saved.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

TEST(Win32Locale, ConventionsFollowTheDateAndTimeFormats)
{
    struct Case
    {
        const char* dateFormat;
        const char* timeFormat;
        std::u16string date, time, dateSeparator, timeSeparator;
    };
    const Case cases[] = {
        {"%m/%d/%Y", "%r", u"0", u"0", u"/", u":"},
        {"%d.%m.%Y", "%H:%M:%S", u"1", u"1", u".", u":"},
        {"%Y-%m-%d", "%H.%M.%S", u"2", u"1", u"-", u"."},
        {"%e/%m/%y", "%I:%M:%S %p", u"1", u"0", u"/", u":"},
        {"%x", "%X", u"0", u"1", u"/", u":"}, // nothing to read: the defaults
    };
    char16_t text[8];
    auto item = [&](LCTYPE type)
    { return GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 8) > 0 ? std::u16string(text) : u"failed"; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dateFormat);
        Win32SetTestLocaleFormats(c.dateFormat, c.timeFormat);
        EXPECT_EQ(item(LOCALE_IDATE), c.date);
        EXPECT_EQ(item(LOCALE_ITIME), c.time);
        EXPECT_EQ(item(LOCALE_SDATE), c.dateSeparator);
        EXPECT_EQ(item(LOCALE_STIME), c.timeSeparator);
    }
    // Nulls drop the test formats, which would otherwise reach later tests.
    Win32SetTestLocaleFormats(nullptr, nullptr);
}
