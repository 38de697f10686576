#pragma once
// The engine's pseudo-random generator, one instance per user so that each sequence is reproducible from its seed:
// the Mersenne twister MT19937 with the early reference seeding (a linear congruential fill, multiplier 69069).

#include <bit>
#include <cmath>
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
    // unless the value lies within its error bound of a point where the rounding changes, or a float is zero,
    // subnormal or not finite (the processor may treat those as zero in double arithmetic); only then is the
    // slower extended arithmetic done.
    static float ScaleDraw(uint32_t u, float min, float max)
    {
        if (!(max >= min))
            AssertOrdered(min, max);
        if (IsNormalOrZero(min) && IsNormalOrZero(max))
        {
            const double low = min;
            const double offset = (static_cast<double>(max) - low) * (static_cast<double>(u) * kInverseOfMaxDraw);
            const double value = low + offset;
            // Each of the five roundings above errs by at most 2^-53 of |low| + |offset|, the extended ones by at
            // most 2^-64 of it; 2^-50 of it leaves room for the rounding of the bounds themselves.
            const double slack = (std::fabs(low) + std::fabs(offset)) * 0x1p-50;
            const float below = static_cast<float>(value - slack);
            if (below == static_cast<float>(value + slack) && std::fabs(below) >= kLeastNormalFloat)
                return below;
        }
        return ScaleDrawInExtendedPrecision(u, min, max);
    }

private:
    static constexpr double kInverseOfMaxDraw = 1.0 / 4294967295.0;
    static constexpr float kLeastNormalFloat = 0x1p-126f;

    static bool IsNormalOrZero(float f)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(f);
        // The exponent field 1 to 254 (wrapping below 1), or all bits but the sign clear.
        return (bits & 0x7F800000u) - 0x00800000u < 0x7F000000u || (bits & 0x7FFFFFFFu) == 0;
    }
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
