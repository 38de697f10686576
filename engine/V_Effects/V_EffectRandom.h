#pragma once
// The random draws that effects and decals share: lives, intervals, spreads, phases, jitter and start frames all
// come from one process-wide generator, so the whole effect system follows one sequence from one seed.

#include <cstdint>

class V_Random;

class V_EffectRandom
{
public:
    // Uniform in [-range / 2, range / 2).
    static float GetSpread(float range);
    // Uniform in [0, range).
    static float GetRandom(float range);
    // Uniform in [0, 1); drawn even while randomness is off.
    static float GetRandomUnit();
    // A whole number in [0, n], both ends included.
    static uint32_t GetRandomInt(uint32_t n);
    // GetRandomInt(n) less a quarter of n, in unsigned arithmetic.
    static uint32_t GetSpreadInt(uint32_t n);
    // Uniform in [0, range) from any generator; the switch is not consulted.
    static float Draw(V_Random& generator, float range);

    // While off, every draw but GetRandomUnit gives 0 (tests use it to make trajectories exact).
    static void SetRandomnessEnabled(bool isEnabled);
    static bool IsRandomnessEnabled();
    static void Seed(uint32_t seed);
    static V_Random& GetGenerator();
};
