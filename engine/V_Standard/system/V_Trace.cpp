#include "V_Standard/system/V_Trace.h"

#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_DateTime.h"
#include "V_Standard/system/V_System.h"
#include "V_Standard/text/V_StringFixed.h"
#include "V_Standard/text/V_WideChar.h"
#include "win32/Win32.h"
#include "win32/Win32DebugWindow.h"

#include <atomic>
#include <mutex>

namespace
{
constexpr uint32_t kPrefixChars = 128;

std::atomic<bool> g_TraceInitialised{false};
std::atomic<bool> g_TimeStamp{false};
std::atomic<bool> g_FullFormat{true};
std::atomic<bool> g_DebuggerOutput{true};
std::atomic<bool> g_DebugWindow{true};
std::atomic<bool> g_LogFile{false};

// The sound system traces from its timer thread while the user interface traces too: each thread formats into
// buffers of its own, so two lines never mix.
thread_local char16_t t_Prefix[kPrefixChars];
thread_local char16_t t_Line[V_TRACE_LINE_CHARS];

// Guards the opening of the trace log and its handle; never destroyed, so late lines at exit still find it.
std::mutex& TraceLogLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

V_LogHandle g_TraceLog = nullptr;
} // namespace

void V_Trace::Init()
{
    if (g_TraceInitialised)
        return;
    g_TimeStamp = false;
    g_FullFormat = true;
    g_DebuggerOutput = true;
    g_DebugWindow = true;
    g_LogFile = false;
    g_TraceInitialised = true;
}

void V_Trace::Shutdown()
{
    g_TraceInitialised = false;
    std::lock_guard<std::mutex> guard(TraceLogLock());
    V_LogFile::CloseLog(g_TraceLog);
    g_TraceLog = nullptr;
}

bool V_Trace::IsInitialised()
{
    return g_TraceInitialised;
}

void V_Trace::Write(const char16_t* message, const char16_t* function, const char16_t* file, int32_t line)
{
    if (!g_TraceInitialised)
        return;
    const char16_t* fileName = file ? V_System::GetFilePart(file) : nullptr;
    if (line != 0 && file && !IsSystemEnabled(V_System::GetSystemIDFromFile(fileName)))
        return;

    t_Prefix[0] = 0;
    if (g_TimeStamp)
    {
        V_String time;
        V_DateTime::FormatCurrentTime(time, V_TIME_MODE_24_MILLISECONDS);
        V_snwprintf(t_Prefix, kPrefixChars, u"[%s] ", time.GetBuffer());
    }
    if (g_FullFormat && line != 0)
        V_snwprintf(t_Line, V_TRACE_LINE_CHARS, u"%s%s\n\t%s [%d] %s ( %s )\n", t_Prefix, message, function, line,
                    fileName, file);
    else
        V_snwprintf(t_Line, V_TRACE_LINE_CHARS, u"%s%s\n", t_Prefix, message);

    if (g_DebuggerOutput)
        OutputDebugStringW(t_Line);
    // Both sinks end on stderr here; a line the debugger output has written there is not written twice.
    if (g_DebugWindow && !(g_DebuggerOutput && IsDebugOutputToStderr()))
        WriteToDebugWindow();
    if (g_LogFile)
        WriteToLogFile();
}

void V_Trace::WriteString(const V_String& message, const char16_t* function, const char16_t* file, int32_t line)
{
    Write(message.GetBuffer(), function, file, line);
}

void V_Trace::SetTimeStamp(bool timeStamp)
{
    if (g_TraceInitialised)
        g_TimeStamp = timeStamp;
}

void V_Trace::SetSystemEnabled(uint32_t systemID, bool enabled)
{
    if (g_TraceInitialised)
        V_System::SetSystemEnabled(systemID, enabled);
}

bool V_Trace::IsSystemEnabled(uint32_t systemID)
{
    return g_TraceInitialised && V_System::IsSystemEnabled(systemID);
}

uint32_t V_Trace::GetMemoryUsage()
{
    return static_cast<uint32_t>(6 * sizeof(bool) + sizeof(g_TraceLog) + sizeof(t_Prefix) + sizeof(t_Line));
}

void V_Trace::WriteToDebugWindow()
{
    Win32SendToDebugWindow(t_Line);
}

void V_Trace::WriteToLogFile()
{
    std::lock_guard<std::mutex> guard(TraceLogLock());
    if (!g_TraceLog)
    {
        // Beside the program file, named after it and the moment it was opened.
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        int64_t seconds = 0;
        uint32_t nanoseconds = 0;
        Win32FileTimeToUnix(now, &seconds, &nanoseconds);
        V_PathName path;
        path.SetToProgramPath();
        path.RemoveExtension();
        path.Append(V_String16(u"%08x", static_cast<uint32_t>(seconds)));
        V_String extension;
        extension = u"log";
        path.AddExtension(extension);
        g_TraceLog = V_LogFile::OpenLog(path.GetBuffer(), V_LOG_LEVEL_ALL, true, true);
        if (!g_TraceLog)
            return; // tried again on the next line
    }
    V_String text;
    text = t_Line;
    V_LogFile::WriteToLog(g_TraceLog, text, 0);
}

const char16_t* V_Trace::GetLineText()
{
    return t_Line;
}
