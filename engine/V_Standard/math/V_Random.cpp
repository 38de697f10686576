#include "V_Standard/math/V_Random.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kPeriod = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

// One word of the reload from the word, the word after it and the word kPeriod on.
uint32_t Twist(uint32_t word, uint32_t following, uint32_t away)
{
    const uint32_t y = (word & kUpperMask) | (following & kLowerMask);
    return away ^ (y >> 1) ^ ((0u - (following & 1u)) & kMatrixA);
}
} // namespace

V_Random::V_Random() : m_State{}, m_Next(0), m_Left(-1), m_CallCount(0)
{
    Seed(12345);
}

void V_Random::Seed(uint32_t seed)
{
    // The low bit is forced on: an even seed gives the sequence of the odd seed above it.
    uint32_t x = seed | 1u;
    m_State[0] = x;
    for (uint32_t i = 1; i < kStateSize; ++i)
    {
        x *= 69069u;
        m_State[i] = x;
    }
    m_Left = 0;
    m_CallCount = 0;
}

uint32_t V_Random::Reload()
{
    if (m_Left < -1)
        Seed(4357);
    m_Left = kStateSize - 1;
    m_Next = 1;
    // In three spans, so that no index wraps: the words kPeriod on, then those already reloaded, then the last
    // word with the reloaded first one.
    uint32_t k = 0;
    for (; k < kStateSize - kPeriod; ++k)
        m_State[k] = Twist(m_State[k], m_State[k + 1], m_State[k + kPeriod]);
    for (; k < kStateSize - 1; ++k)
        m_State[k] = Twist(m_State[k], m_State[k + 1], m_State[k + kPeriod - kStateSize]);
    m_State[k] = Twist(m_State[k], m_State[0], m_State[kPeriod - 1]);
    return Temper(m_State[0]);
}

void V_Random::GetUnsignedRun(uint32_t* pDraws, uint32_t count)
{
    while (count > 0)
    {
        if (m_Left <= 0)
        {
            // The reload, or the seeding before it.
            *pDraws++ = GetUnsigned();
            --count;
            continue;
        }
        const uint32_t n = count < static_cast<uint32_t>(m_Left) ? count : static_cast<uint32_t>(m_Left);
        const uint32_t* pWords = m_State + m_Next;
        for (uint32_t k = 0; k < n; ++k)
            pDraws[k] = Temper(pWords[k]);
        m_Next += n;
        m_Left -= static_cast<int32_t>(n);
        m_CallCount += n;
        pDraws += n;
        count -= n;
    }
}

float V_Random::ScaleDrawInExtendedPrecision(uint32_t u, float min, float max)
{
    const long double span = static_cast<long double>(max) - static_cast<long double>(min);
    return static_cast<float>(static_cast<long double>(min) + span * u / 4294967295.0L);
}

void V_Random::AssertOrdered(float min, float max)
{
    V_ASSERT(max >= min);
}

uint32_t V_Random::GetInteger(uint32_t range)
{
    V_ASSERT(range);
    if (range == 0)
        return 0;
    return GetUnsigned() % range;
}

uint32_t V_Random::GetIntegerInRange(uint32_t min, uint32_t max)
{
    V_ASSERT(max >= min);
    if (max == min)
        return min;
    return min + GetInteger(max - min + 1);
}
