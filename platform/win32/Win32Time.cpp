/*
 * Supplies clocks and calendar conversions on top of clock_gettime and localtime_r. FILETIME
 * values are handled as one 64-bit count, split into whole days and a second of the day, and the
 * days pass through a pair of civil calendar functions. Wall-clock readers and local offsets first
 * consult a mutex-guarded test clock, while the 32-bit tick counters consult separate atomics.
 * Local conversions add or subtract an offset looked up for an instant and refuse results outside
 * the supported range.
 */
#include "win32/Win32Time.h"

#include "win32/Win32Error.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace
{
constexpr uint64_t kUnitsPerSecond = 10'000'000;
constexpr int64_t kSecondsFrom1601To1970 = 11'644'473'600;
// Must agree with the seconds above: 134,774 * 86,400 = 11,644,473,600.
constexpr int64_t kDaysFrom1601To1970 = 134'774;
// The largest count that still fits a signed 64-bit integer; conversions refuse anything above it.
constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

struct TestClock
{
    std::mutex lock;
    bool active = false;
    FILETIME utcNow{};
    LONG localMinusUtcMinutes = 0;
};

TestClock& GetTestClock()
{
    // Allocated once and not deleted, so code running during static destruction can still take the
    // lock.
    static TestClock* clock = new TestClock;
    return *clock;
}

std::atomic<DWORD> s_TickOffset{0};
std::atomic<bool> s_TicksFrozen{false};
std::atomic<DWORD> s_FrozenTicks{0};

// Days since 1970-01-01 of a proleptic Gregorian date, and back (the usual era-based civil calendar algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135,080,
    // and 4 * 146,097 + 135,080 - 719,468 = 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down and
    // keep yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t* year, unsigned* month, unsigned* day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Taking out the leap days passed so far leaves years of exactly 365 days, so the division
    // cannot run over at the end of a leap year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, which move on to
    // the next calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    *day = doy - (153 * mp + 2) / 5 + 1;
    *month = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int64_t>(yoe) + era * 400 + (*month <= 2);
}

bool IsLeapYear(unsigned year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned DaysInMonth(unsigned year, unsigned month)
{
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

uint64_t MonotonicNanoseconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Local time minus UTC, in seconds, at the given instant (Linux seconds).
int64_t LocalOffsetAt(int64_t unixSeconds)
{
    {
        // The inner block releases the lock before localtime_r runs. An active test clock gives
        // the same offset for every instant.
        TestClock& clock = GetTestClock();
        std::lock_guard<std::mutex> guard(clock.lock);
        if (clock.active)
            return static_cast<int64_t>(clock.localMinusUtcMinutes) * 60;
    }
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

int64_t UnixSecondsOf(uint64_t fileTime)
{
    // Dividing before subtracting rounds down for times before 1970 too: half a second before that
    // date gives -1, not 0.
    return static_cast<int64_t>(fileTime / kUnitsPerSecond) - kSecondsFrom1601To1970;
}

// Adds an offset in seconds; false when the result leaves the FILETIME range.
bool AddSeconds(uint64_t fileTime, int64_t seconds, uint64_t* result)
{
    const int64_t units = seconds * static_cast<int64_t>(kUnitsPerSecond);
    // Checked first because a negative offset is added below as a wrapped unsigned number, which
    // subtracts correctly only while the result stays at or above zero.
    if (units < 0 && fileTime < static_cast<uint64_t>(-units))
        return false;
    const uint64_t sum = fileTime + static_cast<uint64_t>(units);
    if (sum > kMaxFileTime)
        return false;
    *result = sum;
    return true;
}
} // namespace

uint64_t Win32FileTimeToU64(const FILETIME& fileTime)
{
    return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}

FILETIME Win32FileTimeFromU64(uint64_t value)
{
    return FILETIME{static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32)};
}

FILETIME Win32FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds)
{
    const int64_t since1601 = seconds + kSecondsFrom1601To1970;
    // Instants before 1601 have no FILETIME and become zero.
    if (since1601 < 0)
        return FILETIME{0, 0};
    return Win32FileTimeFromU64(static_cast<uint64_t>(since1601) * kUnitsPerSecond + nanoseconds / 100);
}

void Win32FileTimeToUnix(const FILETIME& fileTime, int64_t* seconds, uint32_t* nanoseconds)
{
    // The fraction is non-negative even before 1970: half a second earlier gives seconds -1 and
    // nanoseconds 500,000,000.
    const uint64_t value = Win32FileTimeToU64(fileTime);
    *seconds = UnixSecondsOf(value);
    *nanoseconds = static_cast<uint32_t>(value % kUnitsPerSecond) * 100;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (count == nullptr)
        return FALSE;
    count->QuadPart = static_cast<int64_t>(MonotonicNanoseconds() / 100);
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (frequency == nullptr)
        return FALSE;
    frequency->QuadPart = static_cast<int64_t>(kUnitsPerSecond);
    return TRUE;
}

ULONGLONG GetTickCount64()
{
    return MonotonicNanoseconds() / 1'000'000;
}

DWORD GetTickCount()
{
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days. GetTickCount64
    // ignores both the freeze and the offset.
    const DWORD ticks = s_TicksFrozen.load() ? s_FrozenTicks.load() : static_cast<DWORD>(GetTickCount64());
    return ticks + s_TickOffset.load();
}

DWORD timeGetTime()
{
    return GetTickCount();
}

void Win32SetTestTickOffset(DWORD offset)
{
    s_TickOffset.store(offset);
}

void Win32SetTestTicksFrozen(bool frozen)
{
    // Stored before the flag, so a reader that sees the freeze also finds its tick value. The
    // offset is left out here because GetTickCount adds it on every read.
    s_FrozenTicks.store(static_cast<DWORD>(GetTickCount64()));
    s_TicksFrozen.store(frozen);
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void Win32SetTestClock(const SYSTEMTIME* utcNow, LONG localMinusUtcMinutes)
{
    TestClock& clock = GetTestClock();
    std::lock_guard<std::mutex> guard(clock.lock);
    // A null or invalid time turns the test clock off, and the offset stored next is then ignored.
    // SystemTimeToFileTime may run under this lock because it does not take it.
    clock.active = utcNow != nullptr && SystemTimeToFileTime(utcNow, &clock.utcNow);
    clock.localMinusUtcMinutes = localMinusUtcMinutes;
}

void GetSystemTimeAsFileTime(FILETIME* time)
{
    if (time == nullptr)
        return;
    {
        TestClock& clock = GetTestClock();
        std::lock_guard<std::mutex> guard(clock.lock);
        if (clock.active)
        {
            *time = clock.utcNow;
            return;
        }
    }
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    *time = Win32FileTimeFromUnix(now.tv_sec, static_cast<uint32_t>(now.tv_nsec));
}

void GetSystemTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    FILETIME now;
    // Going through this function makes the test clock apply here as well.
    GetSystemTimeAsFileTime(&now);
    FileTimeToSystemTime(&now, time);
}

void GetLocalTime(SYSTEMTIME* time)
{
    if (time == nullptr)
        return;
    FILETIME now, local;
    GetSystemTimeAsFileTime(&now);
    // When the shifted time would leave the range, the UTC time is reported instead.
    if (!FileTimeToLocalFileTime(&now, &local))
        local = now;
    FileTimeToSystemTime(&local, time);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime)
{
    if (fileTime == nullptr || systemTime == nullptr || Win32FileTimeToU64(*fileTime) > kMaxFileTime)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t units = Win32FileTimeToU64(*fileTime);
    const uint64_t seconds = units / kUnitsPerSecond;
    const int64_t days = static_cast<int64_t>(seconds / 86400);
    const uint64_t secondOfDay = seconds % 86400;
    int64_t year;
    unsigned month, day;
    // days counts from 1601 but the calendar function expects 1970, so a FILETIME of zero passes
    // -134,774 and comes back as 1601-01-01.
    CivilFromDays(days - kDaysFrom1601To1970, &year, &month, &day);
    systemTime->wYear = static_cast<uint16_t>(year);
    systemTime->wMonth = static_cast<uint16_t>(month);
    systemTime->wDay = static_cast<uint16_t>(day);
    systemTime->wDayOfWeek = static_cast<uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday
    systemTime->wHour = static_cast<uint16_t>(secondOfDay / 3600);
    systemTime->wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    systemTime->wSecond = static_cast<uint16_t>(secondOfDay % 60);
    // Units below a millisecond are dropped, so converting back may give a slightly earlier time.
    systemTime->wMilliseconds = static_cast<uint16_t>(units / 10000 % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime)
{
    // The month is checked before DaysInMonth uses it as an index. wDayOfWeek is not looked at,
    // and a leap second of 60 is refused.
    if (systemTime == nullptr || fileTime == nullptr || systemTime->wYear < 1601 || systemTime->wYear > 30827 ||
        systemTime->wMonth < 1 || systemTime->wMonth > 12 || systemTime->wDay < 1 ||
        systemTime->wDay > DaysInMonth(systemTime->wYear, systemTime->wMonth) || systemTime->wHour > 23 ||
        systemTime->wMinute > 59 || systemTime->wSecond > 59 || systemTime->wMilliseconds > 999)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int64_t days = DaysFromCivil(systemTime->wYear, systemTime->wMonth, systemTime->wDay) + kDaysFrom1601To1970;
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400 + systemTime->wHour * 3600u +
                             systemTime->wMinute * 60u + systemTime->wSecond;
    *fileTime = Win32FileTimeFromU64(seconds * kUnitsPerSecond + systemTime->wMilliseconds * 10000ull);
    return TRUE;
}

// Windows applies today's offset to every time; the offset in force at the converted instant is used here, so a
// file written in winter keeps its hour when shown in summer.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime)
{
    uint64_t local;
    // The null tests come first so that nothing is dereferenced too early; on failure the output
    // stays untouched.
    if (fileTime == nullptr || localFileTime == nullptr ||
        !AddSeconds(Win32FileTimeToU64(*fileTime), LocalOffsetAt(UnixSecondsOf(Win32FileTimeToU64(*fileTime))), &local))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *localFileTime = Win32FileTimeFromU64(local);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime)
{
    if (localFileTime == nullptr || fileTime == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t local = Win32FileTimeToU64(*localFileTime);
    // The offset belongs to the UTC instant, which is not known yet: guess with the offset at the local reading,
    // then take the offset at the guess.
    uint64_t guess, utc;
    // Say the offset goes from +1 to +2 hours at 01:00 UTC. Local 01:30 read as UTC gets +2, so
    // the guess is 23:30 the day before; the offset there is +1, which gives the right answer,
    // 00:30 UTC.
    if (!AddSeconds(local, -LocalOffsetAt(UnixSecondsOf(local)), &guess) ||
        !AddSeconds(local, -LocalOffsetAt(UnixSecondsOf(guess)), &utc))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *fileTime = Win32FileTimeFromU64(utc);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* first, const FILETIME* second)
{
    const uint64_t a = Win32FileTimeToU64(*first);
    const uint64_t b = Win32FileTimeToU64(*second);
    // Compared rather than subtracted, since a 64-bit difference need not fit in a LONG.
    return a < b ? -1 : (a > b ? 1 : 0);
}
