/*
 * Turns performance-counter readings into elapsed milliseconds or seconds; the stopwatch members
 * need Init for the frequency, then Start for the origin, while the static helpers need neither.
 */
#include "V_Standard/system/V_Timer.h"

#include "V_Standard/system/V_Time.h"
#include "win32/Win32Time.h"

namespace
{
int64_t CountsToMilliseconds(int64_t counts, int64_t frequency)
{
    // Multiplying first keeps the part below a second: 15,000 counts at 10,000,000 per second give
    // 1 ms, where dividing first would give 0.
    return frequency > 0 ? counts * 1000 / frequency : 0;
}
} // namespace

bool V_Timer::Init()
{
    LARGE_INTEGER frequency{};
    const bool ok = QueryPerformanceFrequency(&frequency) != FALSE;
    m_Frequency = frequency.QuadPart;
    return ok;
}

void V_Timer::Clear()
{
    // The frequency is kept, so Start can follow without another Init.
    m_StartCount = 0;
    m_LastCount = 0;
}

void V_Timer::Start()
{
    m_StartCount = GetCount();
}

int64_t V_Timer::GetElapsedMilliseconds() const
{
    return CountsToMilliseconds(GetCount() - m_StartCount, m_Frequency);
}

int64_t V_Timer::UpdateElapsedMilliseconds()
{
    m_LastCount = GetCount();
    return CountsToMilliseconds(m_LastCount - m_StartCount, m_Frequency);
}

int64_t V_Timer::GetCount()
{
    LARGE_INTEGER count{};
    return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

double V_Timer::GetSecondsBetween(int64_t startCount, int64_t endCount)
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return 0.0;
    // An end below the start is taken as one wrap of the counter, so the result is not negative.
    return static_cast<double>(V_Time::Difference(startCount, endCount)) / static_cast<double>(frequency.QuadPart);
}

double V_Timer::GetSecondsSince(int64_t startCount)
{
    return GetSecondsBetween(startCount, GetCount());
}

// Across the wrap the distance is that of unsigned subtraction: 0xFFFFFFF0 to 0x10 is 0x20 ticks.
uint32_t V_Timer::GetElapsedTicks(uint32_t start, uint32_t end)
{
    return V_Time::Difference(start, end);
}
