#pragma once
// A small stopwatch over the performance counter, with the tick and counter differences other subsystems use.

#include <cstdint>

class V_Timer
{
public:
    bool Init();
    void Clear();
    void Start();
    // Milliseconds since Start; 0 when Init has not found a counter frequency.
    int64_t GetElapsedMilliseconds() const;
    int64_t UpdateElapsedMilliseconds();

    static int64_t GetCount();
    static double GetSecondsBetween(int64_t startCount, int64_t endCount);
    static double GetSecondsSince(int64_t startCount);
    // Milliseconds between two 32-bit tick readings, across the wrap at 2^32.
    static uint32_t GetElapsedTicks(uint32_t start, uint32_t end);

private:
    int64_t m_Frequency = 0;
    int64_t m_StartCount = 0;
    int64_t m_LastCount = 0;
};
