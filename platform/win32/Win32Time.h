#pragma once
// Clocks and calendar time. The performance counter runs on CLOCK_MONOTONIC in 100-nanosecond units (a frequency
// of 10,000,000, as current Windows reports), so counter differences multiplied by 1000 stay far from overflow.
// GetTickCount and timeGetTime are the same monotonic clock in milliseconds, wrapping as unsigned 32-bit values.
// FILETIME counts 100 ns since 1601-01-01 UTC. Local time follows the process's time zone (TZ), with the offset
// in force at the converted instant.

#include "win32/Win32Types.h"

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

DWORD GetTickCount();
ULONGLONG GetTickCount64();
DWORD timeGetTime();

// Sleep(0) gives up the rest of the time slice.
void Sleep(DWORD milliseconds);

void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
// -1, 0 or 1 as the first time is earlier, equal or later.
LONG CompareFileTime(const FILETIME* first, const FILETIME* second);

// Test seam: with a time given, GetSystemTime, GetLocalTime and GetSystemTimeAsFileTime report that fixed UTC
// time, and local time is UTC plus the given offset in minutes at every instant. Null returns to the real clock.
void Win32SetTestClock(const SYSTEMTIME* utcNow, LONG localMinusUtcMinutes = 0);

// Test seam: added to GetTickCount and timeGetTime, so a test can bring the 32-bit wrap close.
void Win32SetTestTickOffset(DWORD offset);
// Test seam: while frozen, GetTickCount and timeGetTime stand still at the moment of freezing (plus the offset above),
// so a test moves time only through the offset.
void Win32SetTestTicksFrozen(bool frozen);

// FILETIME from and to Linux time (seconds and nanoseconds since 1970-01-01 UTC).
FILETIME Win32FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds);
void Win32FileTimeToUnix(const FILETIME& fileTime, int64_t* seconds, uint32_t* nanoseconds);
uint64_t Win32FileTimeToU64(const FILETIME& fileTime);
FILETIME Win32FileTimeFromU64(uint64_t value);
