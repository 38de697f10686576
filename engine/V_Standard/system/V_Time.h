#pragma once
// An interval timer over the performance counter that accumulates elapsed time in a chosen unit (milliseconds by
// default). Updates take the timer's own lock, so one timer may be read from several threads.

#include "V_Standard/system/V_CriticalSection.h"

#include <cstdint>

class V_Time
{
public:
    V_Time();
    explicit V_Time(uint32_t intervalsPerSecond);
    ~V_Time();
    V_Time(const V_Time&) = delete;
    V_Time& operator=(const V_Time&) = delete;

    void Init(uint32_t intervalsPerSecond);
    void Restart();
    int64_t Update();
    int64_t GetTime() { return Update(); }
    int64_t GetTimeSince(int64_t earlierTotal);
    uint32_t GetTimeSince(uint32_t earlierTotal);
    void SetTime(uint32_t total);
    int64_t GetCurrentIntervals() const;

    // Counter readings later minus earlier. The performance counter counts up from 0 through the non-negative
    // 64-bit range, so a later reading below the earlier one has passed the wrap once; 32-bit readings wrap at 2^32.
    static int64_t Difference(int64_t earlier, int64_t later);
    static uint32_t Difference(uint32_t earlier, uint32_t later);
    static void SplitMilliseconds(uint32_t milliseconds, uint32_t& hours, uint32_t& minutes, uint32_t& seconds);

private:
    int64_t m_TicksPerInterval = 0;
    int64_t m_Last = 0;
    int64_t m_Total = 0;
    V_CriticalSection m_Lock;
};
