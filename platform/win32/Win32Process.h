#pragma once
// The processors the process may run on, in the shape of GetProcessAffinityMask.

#include "win32/Win32Types.h"

// The pseudo handle of the calling process; it needs no closing.
HANDLE GetCurrentProcess();

// One bit per processor the process may run on (of the first 64), and one per processor the system has. Only the
// current process's pseudo handle is known here; any other handle fails.
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);
