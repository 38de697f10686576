#pragma once
// Time helpers every running piece of the effect system shares.

#include <cstdint>

// A life computed as 0 would divide by zero wherever an elapsed fraction is taken: it counts as 1 ms.
inline uint32_t V_EffectClampLife(uint32_t life)
{
    return life != 0 ? life : 1;
}

// Milliseconds rounded to the nearest whole one; negative values give 0.
inline uint32_t V_EffectRoundMs(float value)
{
    return value <= 0.0f ? 0u : static_cast<uint32_t>(value + 0.5f);
}

// The fraction of a life that has passed at the time.
inline float V_EffectFraction(uint32_t time, uint32_t start, uint32_t life)
{
    return static_cast<float>(time - start) / static_cast<float>(V_EffectClampLife(life));
}
