#pragma once
// Approximate sines and arctangents with SSE, for the fast arc cosine and the fast quaternion interpolation. Both
// fast-math switches are off until the start-up's processor detection turns them on (SetFastMathSSE/SSE2).

#include <xmmintrin.h>

class V_MathSSE
{
public:
    // Four sines at once (quarter-turn reduction and an odd polynomial); about 1e-5 absolute error.
    static __m128 Sin4(__m128 radians);
    static __m128 Sin4SSE2(__m128 radians);
    // Arctangent of the low float, with the processor's approximate reciprocal (about 12 bits).
    static float ArcTan(float x);
    // acos(x) as 2 atan(sqrt((1 - x) / (1 + x))) when a fast-math switch is on, else the exact arc cosine.
    static float ArcCosFast(float x);

    static void SetFastMathSSE(bool on) { s_FastMathSSE = on; }
    static void SetFastMathSSE2(bool on) { s_FastMathSSE2 = on; }
    static bool IsFastMathSSE() { return s_FastMathSSE; }
    static bool IsFastMathSSE2() { return s_FastMathSSE2; }
    static bool IsFastMath() { return s_FastMathSSE || s_FastMathSSE2; }

private:
    static inline bool s_FastMathSSE = false;
    static inline bool s_FastMathSSE2 = false;
};
