#include "V_Standard/math/V_Math.h"

#include "V_Standard/math/V_MathSSE.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CPU.h"

#include <cmath>

uint32_t V_Math::NextPowerOfTwo(uint32_t n)
{
    uint32_t power = 1;
    while (power < n && power < 0x80000000u)
        power <<= 1;
    return power;
}

float V_Math::GetTurnRadius(float turnRate, float speed)
{
    V_ASSERT(turnRate > 0.0f);
    V_ASSERT(speed > 0.0f);
    return speed / turnRate;
}

float V_Math::GetTurnRate(float turnRadius, float speed)
{
    V_ASSERT(turnRadius > 0.0f);
    V_ASSERT(speed > 0.0f);
    return speed / turnRadius;
}

void V_Math::Divide(int32_t numerator, int32_t denominator, int32_t& quotient, int32_t& remainder)
{
    V_ASSERT(denominator != 0);
    if (denominator == 0)
    {
        quotient = remainder = 0;
        return;
    }
    // The one quotient that does not fit: its remainder is 0 and the quotient wraps, as the hardware's would.
    if (numerator == INT32_MIN && denominator == -1)
    {
        quotient = INT32_MIN;
        remainder = 0;
        return;
    }
    quotient = numerator / denominator;
    remainder = numerator % denominator;
}

uint32_t V_Math::GreatestCommonDivisor(uint32_t a, uint32_t b)
{
    if (a == 0 || b == 0)
        return 0;
    // Euclid's remainders reach the same divisor as repeated subtraction without billions of steps.
    while (b != 0)
    {
        const uint32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

uint32_t V_Math::LeastCommonMultiple(uint32_t a, uint32_t b)
{
    if (a == 0 || b == 0)
        return 0;
    return a * b / GreatestCommonDivisor(a, b);
}

float V_Floor(float x)
{
    return std::floor(x);
}

float V_Sin(float radians)
{
    return std::sin(radians);
}

float V_ACos(float x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

float V_ACosFast(float x)
{
    if (!V_CPU::IsFastMathSSEEnabled() && !V_CPU::IsFastMathSSE2Enabled())
        return V_ACos(x);
    if (x <= -1.0f)
        return 3.1415927f; // the ratio has no finite value there
    const __m128 v = _mm_set_ss(x);
    const __m128 one = _mm_set_ss(1.0f);
    const __m128 ratio = _mm_mul_ss(_mm_sub_ss(one, v), _mm_rcp_ss(_mm_add_ss(one, v)));
    // sqrt(r) as r / sqrt(r) with the reciprocal square root estimate; 0 stays 0.
    const __m128 root = _mm_cvtss_f32(ratio) > 0.0f ? _mm_mul_ss(ratio, _mm_rsqrt_ss(ratio)) : _mm_setzero_ps();
    return 2.0f * _mm_cvtss_f32(V_MathSSE::ArcTan(root));
}
