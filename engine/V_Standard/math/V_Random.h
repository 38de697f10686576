#pragma once
// The engine's pseudo-random generator, one instance per user so that each sequence is reproducible from its seed:
// the Mersenne twister MT19937 with the early reference seeding (a linear congruential fill, multiplier 69069).

#include "V_Standard/math/V_Math.h"

#include <cstdint>

class V_Random
{
public:
    static constexpr uint32_t kStateSize = 624;

    V_Random();

    void Seed(uint32_t seed);
    // Inline, as GetFloat: the brush tools draw once for each of up to 8,100 vertices a step.
    uint32_t GetUnsigned()
    {
        ++m_CallCount;
        if (--m_Left < 0)
            return Reload();
        return Temper(m_State[m_Next++]);
    }
    // count draws at once, the same as that many calls of GetUnsigned give, in a loop with no call between them.
    void GetUnsignedRun(uint32_t* pDraws, uint32_t count);
    // min + (max - min) * u / 4294967295: both ends are reachable.
    float GetFloat(float min, float max) { return ScaleDraw(GetUnsigned(), min, max); }
    uint32_t GetInteger(uint32_t range);
    uint32_t GetIntegerInRange(uint32_t min, uint32_t max);

    uint32_t GetCallCount() const { return m_CallCount; }

    // The float GetFloat gives for the draw u: the value worked out in 80-bit extended precision, rounded once to
    // a float. Levels and undo keep these bits, so they may never change. Double precision gives the same float
    // unless the value lies within its error bound of a point where the rounding changes; only then, and for a
    // float result below the least normal one, is the slower extended arithmetic done.
    static float ScaleDraw(uint32_t u, float min, float max)
    {
        if (!(max >= min))
            AssertOrdered(min, max);
        const double low = min;
        const double offset = (static_cast<double>(max) - low) * (static_cast<double>(u) * kInverseOfMaxDraw);
        const double value = low + offset;
        // Each of the five roundings above errs by at most 2^-53 of |low| + |offset|, the extended ones by at most
        // 2^-64 of it; 2^-50 of it leaves room for the rounding of the bounds themselves. The engine has the
        // processor read subnormal floats as zero in double arithmetic (not in extended), which moves the value by
        // less than 2^-126. An infinite or NaN end makes the bounds NaN.
        const double slack = (V_Abs(low) + V_Abs(offset)) * 0x1p-50 + kLeastNormalFloat;
        const float below = static_cast<float>(value - slack);
        if (below == static_cast<float>(value + slack) && V_Abs(below) >= kLeastNormalFloat)
            return below;
        return ScaleDrawInExtendedPrecision(u, min, max);
    }

    // ScaleDraw of count draws, each with its own ends, into pValues: two at a time in double precision, the extended
    // arithmetic only where ScaleDraw would take it.
    static void ScaleDrawRun(const uint32_t* pDraws, const float* pMins, const float* pMaxes, float* pValues,
                             uint32_t count);

private:
    static constexpr double kInverseOfMaxDraw = 1.0 / 4294967295.0;
    // 2^-126; results below it may be flushed to zero in double-to-float conversion.
    static constexpr float kLeastNormalFloat = 0x1p-126f;

    static float ScaleDrawInExtendedPrecision(uint32_t u, float min, float max);
    static void AssertOrdered(float min, float max);

    uint32_t Reload();
    static uint32_t Temper(uint32_t y)
    {
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }

    uint32_t m_State[kStateSize];
    uint32_t m_Next;
    int32_t m_Left;
    uint32_t m_CallCount;
};
