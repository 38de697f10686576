#include "V_Standard/math/V_Random.h"

#include "V_Standard/system/V_Assert.h"

#include <emmintrin.h>

#include <limits>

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

void V_Random::ScaleDrawRun(const uint32_t* pDraws, const float* pMins, const float* pMaxes, float* pValues,
                            uint32_t count)
{
    // ScaleDraw's double path four lanes at a time, each lane the same roundings; a lane it would not settle goes to
    // ScaleDraw itself.
    const __m128d inverseOfMaxDraw = _mm_set1_pd(kInverseOfMaxDraw);
    const __m128d halfRange = _mm_set1_pd(2147483648.0);
    const __m128i signBit = _mm_set1_epi32(std::numeric_limits<int32_t>::min());
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(std::numeric_limits<int64_t>::max()));
    const __m128 floatMagnitude = _mm_castsi128_ps(_mm_set1_epi32(std::numeric_limits<int32_t>::max()));
    const __m128d boundScale = _mm_set1_pd(0x1p-50);
    const __m128d leastNormal = _mm_set1_pd(kLeastNormalFloat);
    const __m128 leastNormalFloat = _mm_set1_ps(kLeastNormalFloat);
    // Two lanes: the draws less 2^31 as signed words, which convert exactly, and the ends in the low half.
    const auto twoLanes = [&](__m128i draws, __m128 mins, __m128 maxes, __m128& below, __m128& above)
    {
        const __m128d u = _mm_add_pd(_mm_cvtepi32_pd(draws), halfRange);
        const __m128d low = _mm_cvtps_pd(mins);
        const __m128d offset = _mm_mul_pd(_mm_sub_pd(_mm_cvtps_pd(maxes), low), _mm_mul_pd(u, inverseOfMaxDraw));
        const __m128d value = _mm_add_pd(low, offset);
        const __m128d slack = _mm_add_pd(
            _mm_mul_pd(_mm_add_pd(_mm_and_pd(low, magnitude), _mm_and_pd(offset, magnitude)), boundScale), leastNormal);
        below = _mm_cvtpd_ps(_mm_sub_pd(value, slack));
        above = _mm_cvtpd_ps(_mm_add_pd(value, slack));
    };
    uint32_t k = 0;
    for (; k + 4 <= count; k += 4)
    {
        const __m128 mins = _mm_loadu_ps(pMins + k);
        const __m128 maxes = _mm_loadu_ps(pMaxes + k);
        const __m128i draws = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pDraws + k)), signBit);
        __m128 belowLow, aboveLow, belowHigh, aboveHigh;
        twoLanes(draws, mins, maxes, belowLow, aboveLow);
        twoLanes(_mm_srli_si128(draws, 8), _mm_movehl_ps(mins, mins), _mm_movehl_ps(maxes, maxes), belowHigh,
                 aboveHigh);
        const __m128 below = _mm_movelh_ps(belowLow, belowHigh);
        const __m128 above = _mm_movelh_ps(aboveLow, aboveHigh);
        const __m128 settled = _mm_and_ps(_mm_and_ps(_mm_cmpeq_ps(below, above), _mm_cmpge_ps(maxes, mins)),
                                          _mm_cmpge_ps(_mm_and_ps(below, floatMagnitude), leastNormalFloat));
        _mm_storeu_ps(pValues + k, below);
        const int lanes = _mm_movemask_ps(settled);
        if (lanes != 0xF)
            for (uint32_t lane = 0; lane < 4; ++lane)
                if ((lanes & (1 << lane)) == 0)
                    pValues[k + lane] = ScaleDraw(pDraws[k + lane], pMins[k + lane], pMaxes[k + lane]);
    }
    for (; k < count; ++k)
        pValues[k] = ScaleDraw(pDraws[k], pMins[k], pMaxes[k]);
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
