#pragma once
// The fatal report: an exit chain of up to 64 functions run (last added first) before any report, and the
// "Vorne Fatal" box that ends the process. Shares one nesting counter with the assertion, so a report raised while
// another is shown or while the chain runs opens no second box.

#include "V_Standard/text/V_String.h"

#include <cstdint>

constexpr uint32_t V_MAX_FATAL_FUNCTIONS = 64;

using V_FatalFunction = void (*)(uintptr_t userData);

class V_Fatal
{
public:
    static void Init();
    static void Shutdown();
    static bool IsInitialised();

    static void AddToExitChain(V_FatalFunction function, uintptr_t userData);
    static void RemoveFromExitChain(V_FatalFunction function);
    static bool FindInExitChain(V_FatalFunction function);
    static void RunExitChain();

    static void ShowMessageBox(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                               int32_t line);
    static void FatalExit(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                          int32_t line);
    static void RunExitChainAndExit(const char16_t* message, const char16_t* functionName, const char16_t* sourceFile,
                                    int32_t line);
    static void FatalExitString(const V_String& message, const char16_t* functionName, const char16_t* sourceFile,
                                int32_t line);

    // The process-wide report nesting counter: -1 when no report runs. Guarded operations increment it on entry
    // and work only when the incremented value is below 1.
    static volatile int32_t& GetNestingCounter();
    static int32_t EnterReport();
    static void LeaveReport();

private:
    static void AddEntry(V_FatalFunction function, uintptr_t userData);
};

// The fatal report at a call site: runs the exit chain, then the fatal box; function is "Class::Method".
#define V_FATAL(message, function) V_Fatal::RunExitChainAndExit((message), (function), u"" __FILE__, __LINE__)
