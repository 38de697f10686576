#pragma once
// Debugger presence, breaking into it, the debugger output channel and the floating-point exception handler.

#include <cstdint>

class V_Debug
{
public:
    static bool IsDebuggerAttached();
    // Breaks into an attached debugger. Without one there is nothing to break into: the request is written to
    // stderr with its reason and the program goes on.
    static void Break(const char16_t* reason = u"");
    static void OutputString(const char16_t* text);
    static void OutputString(const char* text);

    // The floating-point exception signal reports an assertion, resets the unit and lets the program go on.
    // Installing it is the first step of the library's start-up; the process ends with code 3 when it fails.
    static void InstallFloatingPointHandler();
    static void HandleFloatingPointException(int signalNumber);
};
