/*
 * Scales raw 32-bit numbers to floats and integers. The spread draws build on GetRandom and
 * GetRandomInt, and unless a caller hands Draw another generator the numbers come from the static
 * one in GetGenerator, so the order of calls decides which value each caller gets.
 */
#include "V_Effects/V_EffectRandom.h"

#include "V_Standard/math/V_Random.h"

#include <cmath>

namespace
{
bool s_IsRandomnessEnabled = true;
} // namespace

// u / 2^32 lies in [0, 1); a product that float rounding carries up to the range itself is kept below it.
float V_EffectRandom::Draw(V_Random& generator, float range)
{
    const uint32_t u = generator.GetUnsigned();
    const float value = static_cast<float>(static_cast<double>(range) * (static_cast<double>(u) / 4294967296.0));
    // For range 1 and u = 4294967295 the double is just below 1 but narrows to 1.0f, so the float
    // next below 1 is returned.
    return std::fabs(value) < std::fabs(range) ? value : std::nextafter(range, 0.0f);
}

V_Random& V_EffectRandom::GetGenerator()
{
    static V_Random s_Generator;
    return s_Generator;
}

void V_EffectRandom::Seed(uint32_t seed)
{
    GetGenerator().Seed(seed);
}

void V_EffectRandom::SetRandomnessEnabled(bool isEnabled)
{
    s_IsRandomnessEnabled = isEnabled;
}

bool V_EffectRandom::IsRandomnessEnabled()
{
    return s_IsRandomnessEnabled;
}

float V_EffectRandom::GetRandom(float range)
{
    // Returning here leaves the generator untouched, so the sequence does not move on.
    if (!s_IsRandomnessEnabled || range == 0.0f)
        return 0.0f;
    return Draw(GetGenerator(), range);
}

float V_EffectRandom::GetSpread(float range)
{
    if (!s_IsRandomnessEnabled || range == 0.0f)
        return 0.0f;
    return GetRandom(range) - range * 0.5f;
}

float V_EffectRandom::GetRandomUnit()
{
    return Draw(GetGenerator(), 1.0f);
}

uint32_t V_EffectRandom::GetRandomInt(uint32_t n)
{
    if (!s_IsRandomnessEnabled || n == 0)
        return 0;
    // n + 1 values; the whole 32-bit range when n is the largest.
    return n == UINT32_MAX ? GetGenerator().GetUnsigned() : GetGenerator().GetInteger(n + 1);
}

uint32_t V_EffectRandom::GetSpreadInt(uint32_t n)
{
    if (!s_IsRandomnessEnabled || n == 0)
        return 0;
    // For n = 8 a draw of 0 wraps to 2^32 - 2; added to 100 in 32-bit arithmetic it gives 98.
    return GetRandomInt(n) - n / 4;
}
