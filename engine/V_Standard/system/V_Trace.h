#pragma once
// Trace output, the engine's developer log: a line of text with the function, line and source file that wrote it,
// dropped when the module registry has the system of its source file disabled, else sent to the debugger output, the debug-message
// window and (when switched on) a trace log beside the program file. Any thread may trace; each formats its lines
// in a buffer of its own.

#include "V_Standard/text/V_String.h"

#include <cstdint>

constexpr uint32_t V_TRACE_LINE_CHARS = 1024;

class V_Trace
{
public:
    // Every system enabled, the full line format, debugger output and debug window on, trace log off, no time.
    static void Init();
    // Lines are dropped from here on; the trace log is closed.
    static void Shutdown();
    static bool IsInitialised();

    static void Write(const char16_t* message, const char16_t* function, const char16_t* file, int32_t line);
    static void WriteString(const V_String& message, const char16_t* function, const char16_t* file, int32_t line);
    static void SetTimeStamp(bool timeStamp);
    // The switches are the module registry's; these reach them while the trace runs.
    static void SetSystemEnabled(uint32_t systemID, bool enabled);
    static bool IsSystemEnabled(uint32_t systemID);
    static uint32_t GetMemoryUsage();

    // The sinks beside the debugger output; they send the calling thread's last line.
    static void WriteToDebugWindow();
    static void WriteToLogFile();
    // The calling thread's last formatted line, at most 1,023 characters.
    static const char16_t* GetLineText();
};

// A trace line from the calling place; function is "Class::Method".
#define V_TRACE(message, function) V_Trace::Write((message), (function), u"" __FILE__, __LINE__)
