/*
 * Turns UTC system times into local text, and reads the local clock and the user's locale
 * settings. Both formatters work the same way: convert to local time, pick a format by mode
 * number, and write the result to the output string once at the end. The forms for the current
 * time pass in the UTC clock, because the formatters do the conversion themselves. Apart from the
 * constant name tables, the only shared state is the cached epoch.
 */
#include "V_Standard/system/V_DateTime.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_StringFixed.h"
#include "V_Standard/text/V_WideChar.h"
#include "win32/Win32Locale.h"
#include "win32/Win32Time.h"

#include <atomic>

namespace
{
const char16_t* const kWeekdayNames[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                         u"Thursday", u"Friday", u"Saturday"};
const char16_t* const kMonthNames[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};
const char16_t* const kHalfDayNames[] = {u"AM", u"PM"};

// The file time of 1 January 1970, 0 until first used. Two threads computing it at once store the same value.
std::atomic<uint64_t> s_EpochFileTime{0};

// Locale numbers arrive as text and are parsed as decimal. Failure gives 0xFFFFFFFF, since 0 is a
// valid answer for the settings read here.
uint32_t LocaleNumber(LCTYPE item)
{
    char16_t text[16] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 16) == 0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(V_wcstol(text, nullptr, 10));
}

SYSTEMTIME CurrentLocalTime()
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return now;
}

uint32_t TwelveHour(uint32_t hour)
{
    // Hours 0 and 12 both show as 12, and 15 becomes 3.
    return hour % 12 == 0 ? 12 : hour % 12;
}

const char16_t* HalfDay(uint32_t hour)
{
    // Midnight to 11 is AM; noon, hour 12, is already PM.
    return kHalfDayNames[hour < 12 ? 0 : 1];
}
} // namespace

bool V_DateTime::ToLocalTime(const SYSTEMTIME& utc, SYSTEMTIME& local)
{
    // The steps write to temporaries, so a failure in any of the three leaves the caller's local
    // time unchanged.
    FILETIME utcFile{}, localFile{};
    SYSTEMTIME result{};
    if (!SystemTimeToFileTime(&utc, &utcFile) || !FileTimeToLocalFileTime(&utcFile, &localFile) ||
        !FileTimeToSystemTime(&localFile, &result))
        return false;
    local = result;
    return true;
}

void V_DateTime::FormatTime(V_String& out, uint32_t mode, const SYSTEMTIME& utc)
{
    SYSTEMTIME local{};
    // Stays the result both for an invalid time and for an unknown mode.
    V_String256 text(u"Unknown");
    // A time that is no valid date has no text, rather than one made of whatever the fields held.
    if (!ToLocalTime(utc, local))
    {
        out = text;
        return;
    }
    const uint32_t hour = local.wHour, minute = local.wMinute, second = local.wSecond, ms = local.wMilliseconds;
    // For 15:04:05.007 local time, mode 1 gives "3:04 PM", mode 3 "3:04:05.007 PM" and mode 6
    // "15:04:05.007". The hour has no leading zero in any mode.
    switch (mode)
    {
    case 1:
        text.Format(u"%d:%.02d %s", TwelveHour(hour), minute, HalfDay(hour));
        break;
    case 2:
        text.Format(u"%d:%.02d:%.02d %s", TwelveHour(hour), minute, second, HalfDay(hour));
        break;
    case 3:
        text.Format(u"%d:%.02d:%.02d.%.03d %s", TwelveHour(hour), minute, second, ms, HalfDay(hour));
        break;
    case 4:
        text.Format(u"%d:%.02d", hour, minute);
        break;
    case 5:
        text.Format(u"%d:%.02d:%.02d", hour, minute, second);
        break;
    case 6:
        text.Format(u"%d:%.02d:%.02d.%0.3d", hour, minute, second, ms);
        break;
    default:
        V_Assert::RaiseAndBreak(u"Invalid time mode", u"V_DateTime", 354, u"");
        break;
    }
    out = text;
}

void V_DateTime::FormatDate(V_String& out, uint32_t mode, const SYSTEMTIME& utc)
{
    SYSTEMTIME local{};
    V_String256 text(u"Unknown");
    if (!ToLocalTime(utc, local))
    {
        out = text;
        return;
    }
    // The weekday comes from the conversion, not from the caller's field. The remainder keeps the
    // index inside the table.
    const char16_t* weekday = kWeekdayNames[local.wDayOfWeek % 7];
    // Months count from 1 and the table from 0: March gives (3 + 11) % 12 = 2. Adding 11 rather
    // than subtracting 1 keeps the value from going negative.
    const char16_t* month = kMonthNames[(local.wMonth + 11) % 12];
    const uint32_t day = local.wDay, monthNumber = local.wMonth, year = local.wYear;
    switch (mode)
    {
    case 1:
        text.Format(u"%s, %s %d, %d", weekday, month, day, year);
        break;
    case 2:
        // The precision of 3 cuts the full names down to their short forms, so no second table is
        // needed.
        text.Format(u"%.3s, %.3s %d, %d", weekday, month, day, year);
        break;
    case 3:
        text.Format(u"%s %d, %d", month, day, year);
        break;
    case 4:
        text.Format(u"%.3s %d, %d", month, day, year);
        break;
    case 5:
        text.Format(u"%d %s %d", day, month, year);
        break;
    case 6:
        text.Format(u"%d %.3s %d", day, month, year);
        break;
    case 7:
        text.Format(u"%02d/%02d/%04d", monthNumber, day, year);
        break;
    case 8:
        text.Format(u"%02d.%02d.%04d", day, monthNumber, year);
        break;
    case 9:
        text.Format(u"%04d-%02d-%02d", year, monthNumber, day);
        break;
    default:
        V_Assert::RaiseAndBreak(u"Invalid date mode", u"V_DateTime", 283, u"");
        break;
    }
    out = text;
}

void V_DateTime::FormatCurrentTime(V_String& out, uint32_t mode)
{
    SYSTEMTIME now{};
    // Must be UTC: a local time here would be shifted by the time zone twice.
    GetSystemTime(&now);
    FormatTime(out, mode, now);
}

void V_DateTime::FormatCurrentDate(V_String& out, uint32_t mode)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FormatDate(out, mode, now);
}

uint32_t V_DateTime::GetLocaleDateMode()
{
    // A failed locale query ends in the default case. The 0 returned there is no date mode, and
    // FormatDate would raise an assertion on it, so callers must test for it first.
    switch (LocaleNumber(LOCALE_IDATE))
    {
    case 0:
        return V_DATE_MODE_MM_DD_YYYY;
    case 1:
        return V_DATE_MODE_DD_MM_YYYY;
    case 2:
        return V_DATE_MODE_YYYY_MM_DD;
    default:
        return 0;
    }
}

bool V_DateTime::IsLocale24Hour()
{
    // A failed query counts as a 12-hour locale.
    const uint32_t value = LocaleNumber(LOCALE_ITIME);
    return value != 0 && value != 0xFFFFFFFFu;
}

// This getter and those below each read the clock anew. Parts fetched one by one can straddle a
// change: at 10:59 turning 11:00, the hour may read 10 and the minute 0.
uint32_t V_DateTime::GetYear()
{
    return CurrentLocalTime().wYear;
}

uint32_t V_DateTime::GetMonth()
{
    return CurrentLocalTime().wMonth;
}

uint32_t V_DateTime::GetDay()
{
    return CurrentLocalTime().wDay;
}

uint32_t V_DateTime::GetHour()
{
    return CurrentLocalTime().wHour;
}

uint32_t V_DateTime::GetMinute()
{
    return CurrentLocalTime().wMinute;
}

uint32_t V_DateTime::GetSecond()
{
    return CurrentLocalTime().wSecond;
}

uint32_t V_DateTime::GetMilliseconds()
{
    return CurrentLocalTime().wMilliseconds;
}

uint64_t V_DateTime::SecondsToFileTime(int64_t seconds)
{
    // Relaxed order is enough, because no other data depends on this value being visible.
    uint64_t epoch = s_EpochFileTime.load(std::memory_order_relaxed);
    if (epoch == 0)
    {
        SYSTEMTIME start{};
        start.wYear = 1970;
        start.wMonth = 1;
        start.wDay = 1;
        FILETIME file{};
        SystemTimeToFileTime(&start, &file);
        epoch = Win32FileTimeToU64(file);
        s_EpochFileTime.store(epoch, std::memory_order_relaxed);
    }
    // One second is 10,000,000 units of 100 nanoseconds. Negative seconds work through unsigned
    // wrap-around: -1 gives the epoch less 10,000,000.
    return static_cast<uint64_t>(seconds) * 10'000'000ull + epoch;
}

uint32_t V_DateTime::GetMemoryUsage()
{
    // Counts the pointer tables, not the characters: 7 + 12 + 2 = 21 pointers, or 168 bytes at 8
    // bytes each.
    return sizeof(kWeekdayNames) + sizeof(kMonthNames) + sizeof(kHalfDayNames);
}
