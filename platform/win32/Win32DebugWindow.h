#pragma once
// The debug-message window that receives trace lines on Windows has no counterpart on Linux. Its lines go to stderr
// when the debugger output goes there (VORNE_DEBUG_OUTPUT, SetDebugOutputToStderr), and the sender never waits: a
// line that stderr cannot take at once (a full pipe) is dropped.

#include "win32/Win32Types.h"

// True when the line was written.
BOOL Win32SendToDebugWindow(LPCWSTR text);
