#pragma once
// The engine's pseudo-random generator, one instance per user so that each sequence is reproducible from its seed:
// the Mersenne twister MT19937 with the early reference seeding (a linear congruential fill, multiplier 69069).

#include <cstdint>

class V_Random
{
public:
    static constexpr uint32_t kStateSize = 624;

    V_Random();

    void Seed(uint32_t seed);
    uint32_t GetUnsigned();
    // min + (max - min) * u / 4294967295: both ends are reachable.
    float GetFloat(float min, float max);
    uint32_t GetInteger(uint32_t range);
    uint32_t GetIntegerInRange(uint32_t min, uint32_t max);

    uint32_t GetCallCount() const { return m_CallCount; }

private:
    uint32_t Reload();
    static uint32_t Temper(uint32_t y);

    uint32_t m_State[kStateSize];
    uint32_t m_Next;
    int32_t m_Left;
    uint32_t m_CallCount;
};
