#include "V_Standard/V_Standard.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_System.h"
#include "V_Standard/system/V_Trace.h"

#include <array>
#include <cstdlib>

namespace
{
constexpr uint32_t kStepCount = static_cast<uint32_t>(V_StartupStep::Count);

struct Step
{
    V_StartupFunction init = nullptr;
    V_StartupFunction shutdown = nullptr;
    bool done = false; // init has run and shutdown has not
};

void PrintExitNotice()
{
    V_Debug::OutputString(u"Exiting...\n");
}

// The notice is written once at process exit, after the library has been shut down, however often it restarts.
void RegisterExitNotice()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    std::atexit(&PrintExitNotice);
}

constexpr void Set(std::array<Step, kStepCount>& steps, V_StartupStep step, V_StartupFunction init,
                   V_StartupFunction shutdown)
{
    steps[static_cast<uint32_t>(step)] = Step{init, shutdown, false};
}

// The library's own services.
constexpr std::array<Step, kStepCount> MakeSteps()
{
    std::array<Step, kStepCount> steps{};
    // The table of open archives outlives the services; what is left open in it is destroyed at shut-down.
    Set(steps, V_StartupStep::OpenArchives, nullptr, &V_File::ShutdownArchives);
    Set(steps, V_StartupStep::FloatingPointHandler, &V_Debug::InstallFloatingPointHandler, nullptr);
    Set(steps, V_StartupStep::ModuleRegistry, &V_System::Init, &V_System::Shutdown);
    // The logs start with the first one opened; they are closed after the trace output has stopped.
    Set(steps, V_StartupStep::LogFiles, nullptr, &V_LogFile::ShutdownLogs);
    Set(steps, V_StartupStep::TraceOutput, &V_Trace::Init, &V_Trace::Shutdown);
    Set(steps, V_StartupStep::FatalExitChain, &V_Fatal::Init, &V_Fatal::Shutdown);
    Set(steps, V_StartupStep::AllocationTracker, &V_MemoryManager::InitTracker, &V_MemoryManager::ShutdownTracker);
    Set(steps, V_StartupStep::Processor, &V_CPU::Init, &V_CPU::Shutdown);
    // The tables stay valid after shut-down.
    Set(steps, V_StartupStep::TrigTables, &V_Trig::Init, nullptr);
    Set(steps, V_StartupStep::ExitNotice, &RegisterExitNotice, nullptr);
    return steps;
}

constinit std::array<Step, kStepCount> s_Steps = MakeSteps();
// Plain counters: start-up and shut-down run on one thread, before and after all others.
constinit int32_t s_StartCount = 0;
constinit bool s_Started = false;

constexpr V_StartupStep kFirstLaterObjects = V_StartupStep::LogSlots;

uint32_t Index(V_StartupStep step)
{
    return static_cast<uint32_t>(step);
}
} // namespace

void V_Standard::Init()
{
    ++s_StartCount;
    if (static_cast<uint32_t>(s_StartCount) > 1 || s_Started)
        return;
    RunSteps(V_StartupStep{}, kFirstLaterObjects);
    s_Started = true;
    RunSteps(kFirstLaterObjects, V_StartupStep::Count);
}

// A shut-down without a start-up does not count below zero: a stray call must not leave the next start-up
// unbalanced, never to be stopped.
void V_Standard::Shutdown()
{
    if (s_StartCount > 0)
        --s_StartCount;
    if (s_StartCount != 0 || !s_Started)
        return;
    UndoSteps(kFirstLaterObjects, V_StartupStep::Count);
    s_Started = false;
    UndoSteps(V_StartupStep{}, kFirstLaterObjects);
}

bool V_Standard::IsStarted()
{
    return s_Started;
}

int32_t V_Standard::GetStartCount()
{
    return s_StartCount;
}

void V_Standard::RegisterStep(V_StartupStep step, V_StartupFunction init, V_StartupFunction shutdown)
{
    if (Index(step) >= kStepCount)
        return;
    Step& entry = s_Steps[Index(step)];
    if (entry.done && entry.shutdown)
        entry.shutdown();
    entry = Step{init, shutdown, false};
    if (s_Started)
        RunSteps(step, static_cast<V_StartupStep>(Index(step) + 1));
}

void V_Standard::RunSteps(V_StartupStep first, V_StartupStep end)
{
    for (uint32_t i = Index(first); i < Index(end); ++i)
    {
        Step& step = s_Steps[i];
        if (step.done)
            continue;
        step.done = true;
        if (step.init)
            step.init();
    }
}

void V_Standard::UndoSteps(V_StartupStep first, V_StartupStep end)
{
    for (uint32_t i = Index(end); i-- > Index(first);)
    {
        Step& step = s_Steps[i];
        if (!step.done)
            continue;
        step.done = false;
        if (step.shutdown)
            step.shutdown();
    }
}
