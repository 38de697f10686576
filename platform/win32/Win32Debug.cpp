/*
 * Detects a tracing process through the kernel's status file, raises breakpoints, and sends debug
 * text to stderr as UTF-8 while a process-wide switch is on.
 */
#include "win32/Win32Debug.h"

#include "win32/Win32CodePage.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Only the presence of the variable counts; its value is not looked at.
std::atomic<bool> g_DebugToStderr{std::getenv("VORNE_DEBUG_OUTPUT") != nullptr};
}

BOOL IsDebuggerPresent()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return FALSE;
    char line[256];
    BOOL traced = FALSE;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            // The number after the ten-character label is the tracer's process id, 0 when there is
            // none.
            traced = std::atoi(line + 10) != 0 ? TRUE : FALSE;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void DebugBreak()
{
    std::raise(SIGTRAP);
}

void SetDebugOutputToStderr(bool enabled)
{
    g_DebugToStderr = enabled;
}

bool IsDebugOutputToStderr()
{
    return g_DebugToStderr;
}

void OutputDebugStringW(LPCWSTR text)
{
    if (g_DebugToStderr && text)
        std::fputs(Win32Utf16ToUtf8(text).c_str(), stderr);
}

void OutputDebugStringA(LPCSTR text)
{
    // Goes through UTF-16 because the terminal side expects UTF-8, not Windows-1252.
    if (g_DebugToStderr && text)
        std::fputs(Win32Utf16ToUtf8(Win32AnsiToUtf16(text)).c_str(), stderr);
}
