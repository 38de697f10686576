#include "win32/Win32Process.h"

#include "win32/Win32Error.h"

#include <gtest/gtest.h>

#include <bit>

#include <sched.h>

// The mask follows the processors the process is held to, and the system mask holds them; a handle other than the
// current process's is refused.
TEST(Win32Process, AffinityMaskFollowsTheProcessorsTheProcessIsHeldTo)
{
    cpu_set_t before;
    CPU_ZERO(&before);
    ASSERT_EQ(sched_getaffinity(0, sizeof(before), &before), 0);
    int last = CPU_SETSIZE - 1;
    while (last > 0 && !CPU_ISSET(last, &before))
        --last;
    ASSERT_TRUE(CPU_ISSET(last, &before));

    DWORD_PTR process = 0, system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    EXPECT_EQ(std::popcount(process), std::min(CPU_COUNT(&before), 64));
    EXPECT_EQ(process & system, process);

    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const BOOL pinned = GetProcessAffinityMask(GetCurrentProcess(), &process, &system);
    ASSERT_EQ(sched_setaffinity(0, sizeof(before), &before), 0);
    ASSERT_TRUE(pinned);
    if (last < 64)
    {
        EXPECT_EQ(process, DWORD_PTR{1} << last);
    }

    EXPECT_FALSE(GetProcessAffinityMask(nullptr, &process, &system));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
