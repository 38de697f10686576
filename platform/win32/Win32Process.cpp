/*
 * Answers affinity queries from the scheduler's CPU set; the outputs are written only after that
 * call succeeds, and the process mask is merged into the system mask so it stays a subset of it.
 */
#include "win32/Win32Process.h"

#include "win32/Win32Error.h"

#include <sched.h>
#include <unistd.h>

namespace
{
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
constexpr int kMaskBits = static_cast<int>(sizeof(DWORD_PTR) * 8);
} // namespace

HANDLE GetCurrentProcess()
{
    return kCurrentProcess;
}

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask)
{
    if (process != kCurrentProcess || processMask == nullptr || systemMask == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // Pid 0 means the calling thread; the call fails if the kernel's mask does not fit the set.
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *processMask = 0;
    for (int cpu = 0; cpu < kMaskBits && cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            *processMask |= DWORD_PTR{1} << cpu;
    // Counting the configured processors reads a folder of the system's; they do not change while the process runs.
    static const DWORD_PTR s_SystemMask = []
    {
        const long configured = sysconf(_SC_NPROCESSORS_CONF);
        // An unknown count (-1) becomes 1.
        const int count = configured > 0 ? (configured < kMaskBits ? static_cast<int>(configured) : kMaskBits) : 1;
        // Shifting by the full width is undefined, hence the separate case; 8 processors give (1
        // << 8) - 1 = 0xFF.
        return count == kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << count) - 1;
    }();
    *systemMask = s_SystemMask | *processMask;
    return TRUE;
}
