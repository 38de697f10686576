#pragma once
// Four sines at once and one arctangent on the SSE unit, by polynomial and continued-fraction approximations; the
// fast quaternion interpolation and the fast arc cosine use them when the fast-math switches are on.

#include <xmmintrin.h>

class V_MathSSE
{
public:
    // Sines of the four lanes. Sin4 is the form for processors without SSE2 integer conversion.
    static __m128 Sin4(__m128 radians);
    static __m128 Sin4SSE2(__m128 radians);
    // Arctangent of the low lane, to about 12 bits (every division is the approximate reciprocal); the upper
    // lanes of the result are those of the argument.
    static __m128 ArcTan(__m128 x);
};
