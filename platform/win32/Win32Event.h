#pragma once
// Event objects: manual- or auto-reset, signalled and waited on by HANDLE. Names are kept but not shared: every
// CreateEventW makes a new event of this process.

#include "win32/Win32Types.h"

constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD INFINITE = 0xFFFFFFFF;

HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// WAIT_OBJECT_0 when signalled (an auto-reset event is cleared by it), WAIT_TIMEOUT, or WAIT_FAILED for a handle
// that is not an event.
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);
