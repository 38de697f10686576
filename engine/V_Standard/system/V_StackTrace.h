#pragma once
// The calling thread's stack as text, for assertion reports.

#include "V_Standard/text/V_String.h"
#include "win32/Win32Types.h"

#include <cstdint>

class V_StackTrace
{
public:
    // Replaces output with up to maxFrames frames of the caller's stack, innermost first; frames of the assertion
    // machinery itself are left out.
    static void GetStackTrace(V_String& output, uint32_t maxFrames, bool compact);
    static void FormatFrame(HANDLE process, uint64_t address, V_String& output, bool compact);
    static void OutputStackTrace(uint32_t frameCount);
};
