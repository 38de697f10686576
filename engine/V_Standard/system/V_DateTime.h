#pragma once
// The current local date and time, its parts, the user's locale conventions, and the text forms of dates and times
// in numbered modes for log headers, trace prefixes, file times and reports.

#include "win32/Win32Types.h"

#include <cstdint>

class V_String;

// Time modes: 1 to 3 on the 12-hour clock (minutes, seconds, milliseconds), 4 to 6 the same on the 24-hour clock.
constexpr uint32_t V_TIME_MODE_12_MINUTES = 1;
constexpr uint32_t V_TIME_MODE_12_SECONDS = 2;
constexpr uint32_t V_TIME_MODE_12_MILLISECONDS = 3;
constexpr uint32_t V_TIME_MODE_24_MINUTES = 4;
constexpr uint32_t V_TIME_MODE_24_SECONDS = 5;
constexpr uint32_t V_TIME_MODE_24_MILLISECONDS = 6;

// Date modes.
constexpr uint32_t V_DATE_MODE_WEEKDAY_MONTH_DAY_YEAR = 1;       // Thursday, March 10, 2005
constexpr uint32_t V_DATE_MODE_SHORT_WEEKDAY_MONTH_DAY_YEAR = 2; // Thu, Mar 10, 2005
constexpr uint32_t V_DATE_MODE_MONTH_DAY_YEAR = 3;               // March 10, 2005
constexpr uint32_t V_DATE_MODE_SHORT_MONTH_DAY_YEAR = 4;         // Mar 10, 2005
constexpr uint32_t V_DATE_MODE_DAY_MONTH_YEAR = 5;               // 10 March 2005
constexpr uint32_t V_DATE_MODE_DAY_SHORT_MONTH_YEAR = 6;         // 10 Mar 2005
constexpr uint32_t V_DATE_MODE_MM_DD_YYYY = 7;                   // 03/10/2005
constexpr uint32_t V_DATE_MODE_DD_MM_YYYY = 8;                   // 10.03.2005
constexpr uint32_t V_DATE_MODE_YYYY_MM_DD = 9;                   // 2005-03-10

class V_DateTime
{
public:
    // False when the UTC time is no valid date; local is then left as it was.
    static bool ToLocalTime(const SYSTEMTIME& utc, SYSTEMTIME& local);
    static void FormatTime(V_String& out, uint32_t mode, const SYSTEMTIME& utc);
    static void FormatDate(V_String& out, uint32_t mode, const SYSTEMTIME& utc);
    static void FormatCurrentTime(V_String& out, uint32_t mode);
    static void FormatCurrentDate(V_String& out, uint32_t mode);

    static uint32_t GetLocaleDateMode();
    static bool IsLocale24Hour();

    static uint32_t GetYear();
    static uint32_t GetMonth();
    static uint32_t GetDay();
    static uint32_t GetHour();
    static uint32_t GetMinute();
    static uint32_t GetSecond();
    static uint32_t GetMilliseconds();

    // Seconds since 1 January 1970 UTC as a file time (100-nanosecond units since 1601).
    static uint64_t SecondsToFileTime(int64_t seconds);

    static uint32_t GetMemoryUsage();
};
