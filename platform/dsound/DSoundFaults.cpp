/*
 * Keeps one slot per kind of call, holding a result and a countdown that each matching call lowers
 * until it reaches zero.
 */
#include "dsound/DSoundFaults.h"

#include <mutex>

namespace
{
struct ForcedFailure
{
    HRESULT result = S_OK;
    uint32_t times = 0;
};

std::mutex g_Lock;
ForcedFailure g_Failures[static_cast<int>(DSoundCall::Count)];
} // namespace

HRESULT DSoundTakeForcedFailure(DSoundCall call)
{
    std::lock_guard<std::mutex> guard(g_Lock);
    ForcedFailure& failure = g_Failures[static_cast<int>(call)];
    if (failure.times == 0)
        return S_OK;
    --failure.times;
    return failure.result;
}

void DSoundTestFailNextCall(DSoundCall call, HRESULT result, uint32_t times)
{
    std::lock_guard<std::mutex> guard(g_Lock);
    // Replaces what was armed before: a count of 2 fails the next two calls, 0 disarms the slot.
    g_Failures[static_cast<int>(call)] = {result, times};
}

void DSoundTestClearFailures()
{
    std::lock_guard<std::mutex> guard(g_Lock);
    for (ForcedFailure& failure : g_Failures)
        failure = {};
}
