#pragma once
// Debugger presence, breaking into it, and the debugger output channel. Linux has no debugger output channel:
// the lines go to stderr when that is switched on (it is off by default, so tests stay quiet).

#include "win32/Win32Types.h"

BOOL IsDebuggerPresent();
void DebugBreak();
void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

void SetDebugOutputToStderr(bool enabled);
bool IsDebugOutputToStderr();
