#pragma once
// Debugger presence, breaking into it, and the debugger output channel.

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
};
