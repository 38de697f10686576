#include "V_Standard/system/V_Time.h"

#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Time.h"

V_Time::V_Time() : V_Time(1000) {}

V_Time::V_Time(uint32_t intervalsPerSecond)
{
    Init(intervalsPerSecond);
}

V_Time::~V_Time()
{
    m_TicksPerInterval = 0;
    m_Last = 0;
    m_Total = 0;
}

void V_Time::Init(uint32_t intervalsPerSecond)
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    const int64_t m_HighPerformanceFrequency = frequency.QuadPart;
    if (m_HighPerformanceFrequency == 0)
        V_Assert::RaiseAndBreak(u"m_HighPerformanceFrequency != 0", u"V_Time", 114, u"");
    if (intervalsPerSecond == 0)
    {
        V_Assert::RaiseAndBreak(u"intervalsPerSecond != 0", u"V_Time", 117, u"");
        intervalsPerSecond = 1000;
    }
    // At least one tick per interval: a unit finer than the counter must not leave a divisor of 0.
    m_TicksPerInterval = m_HighPerformanceFrequency / static_cast<int64_t>(intervalsPerSecond);
    if (m_TicksPerInterval < 1)
        m_TicksPerInterval = 1;
    m_Last = GetCurrentIntervals();
    m_Total = 0;
}

void V_Time::Restart()
{
    m_Last = GetCurrentIntervals();
    m_Total = 0;
}

int64_t V_Time::Update()
{
    V_CriticalSectionLock lock(m_Lock);
    const int64_t now = GetCurrentIntervals();
    m_Total += now - m_Last;
    m_Last = now;
    return m_Total;
}

int64_t V_Time::GetTimeSince(int64_t earlierTotal)
{
    return Difference(earlierTotal, Update());
}

uint32_t V_Time::GetTimeSince(uint32_t earlierTotal)
{
    return Difference(earlierTotal, static_cast<uint32_t>(Update()));
}

void V_Time::SetTime(uint32_t total)
{
    Restart();
    m_Total = total;
}

int64_t V_Time::GetCurrentIntervals() const
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return m_TicksPerInterval > 0 ? count.QuadPart / m_TicksPerInterval : 0;
}

int64_t V_Time::Difference(int64_t earlier, int64_t later)
{
    if (later >= earlier)
        return later - earlier;
    // The readings live in 0 to 2^63 - 1; after the wrap the distance is later - earlier + 2^63, which unsigned
    // arithmetic gives without overflowing.
    return static_cast<int64_t>(static_cast<uint64_t>(later) - static_cast<uint64_t>(earlier) + 0x8000000000000000ull);
}

uint32_t V_Time::Difference(uint32_t earlier, uint32_t later)
{
    return later - earlier;
}

// Whole hours, minutes and seconds in integers: in single precision the remainders lose their last millisecond
// (3,661,000 ms came out as 1:01:00), and counts beyond 2^24 ms are not even held exactly.
void V_Time::SplitMilliseconds(uint32_t milliseconds, uint32_t& hours, uint32_t& minutes, uint32_t& seconds)
{
    hours = milliseconds / 3600000;
    minutes = milliseconds % 3600000 / 60000;
    seconds = milliseconds % 60000 / 1000;
}
