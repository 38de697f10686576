/*
 * Keeps a list of shutdown functions, runs them when the program fails, shows the fatal message
 * box and ends the process. Init allocates the message buffer and all the list entries ahead, and
 * entries then move between a free list and the chain. One nesting counter guards the work:
 * whoever raises it from -1 to 0 owns the report, and anyone arriving meanwhile is turned away.
 * RunExitChainAndExit is the full path, while FatalExit shows the box and exits without running
 * the chain.
 */
#include "V_Standard/system/V_Fatal.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Debug.h"
#include "win32/Win32.h"

#include <cstdlib>

namespace
{
constexpr uint32_t kMessageChars = 1024;
constexpr UINT kFatalBoxFlags = MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND;

struct ExitChainEntry
{
    V_FatalFunction function;
    uintptr_t userData;
};

// Kept in fixed arrays: the fatal report must work when the heap is what failed.
struct FatalState
{
    bool initialised = false;
    char16_t* message = nullptr;
    ExitChainEntry* entries = nullptr;
    ExitChainEntry* chain[V_MAX_FATAL_FUNCTIONS] = {};
    uint32_t chainCount = 0;
    // Used as a queue: AddEntry takes from the front and RemoveFromExitChain puts back at the end.
    ExitChainEntry* freeEntries[V_MAX_FATAL_FUNCTIONS] = {};
    uint32_t freeCount = 0;
};

FatalState s_State;
// -1 means that no report is running. The counter is shared by all threads, so a report on one
// thread also turns away callers on another.
volatile int32_t s_Nesting = -1;
// Before Init and after Shutdown there is no message buffer: a report then formats into this one.
char16_t s_FallbackMessage[kMessageChars];

void TraceWarning(const char16_t* text)
{
    V_Debug::OutputString(text);
    V_Debug::OutputString(u"\n");
}

class Report
{
public:
    // The first report gets 0 from the increment, and a nested or concurrent one gets 1 or more.
    Report() : m_Running(V_Fatal::EnterReport() >= 1) {}
    // Leaves even when the report was turned away, because entering raised the counter in either
    // case.
    ~Report() { V_Fatal::LeaveReport(); }
    bool OtherReportRunning() const { return m_Running; }

private:
    bool m_Running;
};
} // namespace

volatile int32_t& V_Fatal::GetNestingCounter()
{
    return s_Nesting;
}

int32_t V_Fatal::EnterReport()
{
    return InterlockedIncrement(&s_Nesting);
}

void V_Fatal::LeaveReport()
{
    InterlockedDecrement(&s_Nesting);
}

void V_Fatal::Init()
{
    if (s_State.initialised)
        return;
    s_State.message = new char16_t[kMessageChars];
    s_State.entries = new ExitChainEntry[V_MAX_FATAL_FUNCTIONS];
    s_State.chainCount = 0;
    s_State.freeCount = V_MAX_FATAL_FUNCTIONS;
    for (uint32_t i = 0; i < V_MAX_FATAL_FUNCTIONS; ++i)
        s_State.freeEntries[i] = &s_State.entries[i];
    s_State.initialised = true;
}

void V_Fatal::Shutdown()
{
    if (!s_State.initialised)
        return;
    s_State.initialised = false;
    delete[] s_State.message;
    delete[] s_State.entries;
    // Resets the pointers to null, so a later report picks the fallback buffer instead of the
    // freed one.
    s_State = FatalState{};
}

bool V_Fatal::IsInitialised()
{
    return s_State.initialised;
}

void V_Fatal::AddToExitChain(V_FatalFunction function, uintptr_t userData)
{
    if (!s_State.initialised)
        return;
    {
        Report report;
        // A function added while a report is running is dropped without a message.
        if (report.OtherReportRunning())
            return;
        if (s_State.freeCount > 0)
        {
            AddEntry(function, userData);
            return;
        }
    }
    // Raised once this report has ended: inside it the assertion would count as nested and never be shown.
    V_Assert::RaiseAndBreak(u"No more space for fatal functions. Increase V_MAX_FATAL_FUNCTIONS.", u"V_Fatal", 46, u"");
}

void V_Fatal::AddEntry(V_FatalFunction function, uintptr_t userData)
{
    // The entry is filled before the duplicate check but leaves the free list only further down,
    // so a rejected function uses up no entry.
    ExitChainEntry* entry = s_State.freeEntries[0];
    entry->function = function;
    entry->userData = userData;
    // Only the function is compared. Adding it again with other user data is refused, and the
    // first user data stays in force.
    if (FindInExitChain(function))
    {
        TraceWarning(u"WARNING: This function has already been added to the exit chain. Cannot add again.");
        return;
    }
    s_State.chain[s_State.chainCount++] = entry;
    // Closes the gap at the front: free entries A, B, C become B, C once A is in use.
    for (uint32_t i = 1; i < s_State.freeCount; ++i)
        s_State.freeEntries[i - 1] = s_State.freeEntries[i];
    --s_State.freeCount;
}

void V_Fatal::RemoveFromExitChain(V_FatalFunction function)
{
    if (!s_State.initialised)
        return;
    Report report;
    if (report.OtherReportRunning())
        return;
    for (uint32_t i = 0; i < s_State.chainCount; ++i)
    {
        if (s_State.chain[i]->function == function)
        {
            ExitChainEntry* entry = s_State.chain[i];
            // Shifts the later entries down rather than moving the last one into the gap, because
            // RunExitChain relies on the order in which they were added.
            for (uint32_t k = i + 1; k < s_State.chainCount; ++k)
                s_State.chain[k - 1] = s_State.chain[k];
            --s_State.chainCount;
            s_State.freeEntries[s_State.freeCount++] = entry;
            return;
        }
    }
    TraceWarning(u"WARNING: Could not find the function in the fatalStack.");
}

bool V_Fatal::FindInExitChain(V_FatalFunction function)
{
    for (uint32_t i = 0; i < s_State.chainCount; ++i)
        if (s_State.chain[i]->function == function)
            return true;
    return false;
}

void V_Fatal::RunExitChain()
{
    if (!s_State.initialised)
        return;
    // Held while the functions run, so one that tries to add, remove, run the chain again or show
    // a fatal box is turned away.
    Report report;
    if (report.OtherReportRunning())
        return;
    // Entries taken off do not return to the free list: the 64 serve the process's whole life.
    while (s_State.chainCount > 0)
    {
        // Takes the newest entry first, so functions added as A, B, C run as C, B, A. The count
        // drops before the call, so the entry is already off the chain when its function runs.
        ExitChainEntry* entry = s_State.chain[--s_State.chainCount];
        entry->function(entry->userData);
    }
}

void V_Fatal::ShowMessageBox(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                             int32_t line)
{
    Report report;
    if (report.OtherReportRunning())
    {
        // A nested report shows no second box; with a debugger attached it stops there instead.
        if (V_Debug::IsDebuggerAttached())
            DebugBreak();
        return;
    }
    char16_t* buffer = s_State.message ? s_State.message : s_FallbackMessage;
    // Null texts are replaced by empty ones, and the buffer size is passed to bound the output at
    // 1024 characters.
    V_SafeFormat(buffer, kMessageChars, u"%s\n\nIn Function: %s\nFile: %s\nLine: %d\n", message ? message : u"",
                 functionName ? functionName : u"", sourceFile ? sourceFile : u"", line);
    MessageBoxW(nullptr, buffer, u"Vorne Fatal", kFatalBoxFlags);
}

void V_Fatal::FatalExit(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                        int32_t line)
{
    ShowMessageBox(message, functionName, sourceFile, line);
    if (V_Debug::IsDebuggerAttached())
    {
        DebugBreak();
        // With a debugger attached this returns to the caller, so code after a fatal exit can
        // still run.
        return;
    }
    std::exit(1);
}

void V_Fatal::RunExitChainAndExit(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                                  int32_t line)
{
    // The chain's report has ended before the box opens its own; if it were still held, the box
    // would count as nested and not appear. The shutdown functions have therefore already run when
    // the user sees the message.
    RunExitChain();
    FatalExit(message, functionName, sourceFile, line);
}

void V_Fatal::FatalExitString(const V_String& message, const char16_t* functionName, const char16_t* sourceFile,
                              int32_t line)
{
    FatalExit(message.GetBuffer(), functionName, sourceFile, line);
}
