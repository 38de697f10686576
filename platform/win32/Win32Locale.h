#pragma once
// The user's locale conventions as GetLocaleInfoW reports them, read from the environment's time locale (LC_ALL,
// LC_TIME, LANG) through its date and time formats: the order of day, month and year in the short date, its
// separator, the time separator and whether the clock runs to 24 hours. The POSIX locale ("C") gives month, day,
// year with '/' and a 24-hour clock. The ANSI code page of the user's and system's defaults is 1252 (see
// Win32CodePage.h); a given language (a keyboard layout's, say) reports its own.

#include "win32/Win32Types.h"

using LCID = DWORD;
using LCTYPE = DWORD;

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_SDATE = 0x0000001D;
constexpr LCTYPE LOCALE_STIME = 0x0000001E;
constexpr LCTYPE LOCALE_IDATE = 0x00000021;
constexpr LCTYPE LOCALE_ITIME = 0x00000023;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;

// LOCALE_IDATE: "0" month-day-year, "1" day-month-year, "2" year-month-day. LOCALE_ITIME: "0" 12-hour, "1" 24-hour.
// A buffer size of 0 asks for the size needed (with the zero). Returns the characters written with the zero, or 0
// (ERROR_INSUFFICIENT_BUFFER, or ERROR_INVALID_FLAGS for an item not offered).
int GetLocaleInfoW(LCID locale, LCTYPE item, LPWSTR buffer, int bufferChars);

// Test seam: the strftime date and time formats to read the conventions from instead of the environment's locale
// (such as "%d.%m.%Y" and "%H:%M:%S"). Null returns to the environment.
void Win32SetTestLocaleFormats(const char* dateFormat, const char* timeFormat);
