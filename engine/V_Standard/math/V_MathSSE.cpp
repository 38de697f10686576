/*
 * Approximates sine for four floats at once and arctangent for one, without table lookups. Both
 * sine routines count the quarter turns in |x| by truncation, differ only in how they convert them
 * to integers, and share SinFromQuarterTurns for folding, polynomial and sign. ArcTan evaluates a
 * continued fraction with reciprocal estimates, trading accuracy for speed.
 */
#include "V_Standard/math/V_MathSSE.h"

#include <emmintrin.h>

namespace
{
// Constant data in aligned memory, built without running code, so the routines work from any initialiser.
struct alignas(16) Lanes
{
    float value[4];
    // The aligned load faults on an address that is not a multiple of 16, so the alignas on the
    // struct must stay.
    __m128 Load() const { return _mm_load_ps(value); }
};
constexpr Lanes Splat(float value)
{
    return Lanes{{value, value, value, value}};
}
// Negative zero has only its sign bit set: and-not with it gives |x|, and gives the sign alone.
constexpr Lanes kSignMaskLanes = Splat(-0.0f);
constexpr Lanes kTwoOverPi = Splat(0.636619747f);
constexpr Lanes kOneLanes = Splat(1.0f);
constexpr Lanes kC0 = Splat(-0.00468175393f);
constexpr Lanes kC1 = Splat(0.0796926245f);
constexpr Lanes kC2 = Splat(-0.645964086f);
constexpr Lanes kC3 = Splat(1.57079637f);

// Shared by both forms once the quarter turns q of |x| × 2/π are known as integers.
__m128 SinFromQuarterTurns(__m128 radians, __m128 quarterTurns, __m128i q)
{
    const __m128 signMask = kSignMaskLanes.Load();
    const __m128 one = kOneLanes.Load();
    const __m128 absolute = _mm_andnot_ps(signMask, radians);
    const __m128 u = _mm_mul_ps(absolute, kTwoOverPi.Load());
    // The fraction of the current quarter turn. Inputs too large for an int convert to 0x80000000
    // and would leave a huge difference here; the cap keeps the polynomial within its range.
    __m128 f = _mm_min_ps(_mm_sub_ps(u, quarterTurns), one);

    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    // In odd quarters the sine runs backwards, so f is mirrored. For x = 2, u is 1.273, q is 1,
    // and f goes from 0.273 to 0.727, whose sine is 0.909.
    f = _mm_or_ps(_mm_and_ps(odd, _mm_sub_ps(one, f)), _mm_andnot_ps(odd, f));

    // Bit 1 of q marks the negative half of the turn; shifting it by 30 puts it in the float's
    // sign bit. x = 4 gives q = 2, hence a negative result.
    const __m128 halfTurn = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));
    const __m128 sign = _mm_xor_ps(_mm_and_ps(radians, signMask), halfTurn);

    const __m128 y = _mm_mul_ps(f, f);
    // Horner steps in f², then a final factor f, approximate sin(f × π/2); at f = 1 the sum is
    // about 0.9998.
    __m128 p = _mm_add_ps(_mm_mul_ps(kC0.Load(), y), kC1.Load());
    p = _mm_add_ps(_mm_mul_ps(p, y), kC2.Load());
    p = _mm_add_ps(_mm_mul_ps(p, y), kC3.Load());
    return _mm_xor_ps(_mm_mul_ps(f, p), sign);
}

// D(y) = y + 28.2052059 − 94.3939285 / (y + 6.81930637 − 1.39569461 / (y + 2.19721699 − 0.09164612 / (y + 1.27975643)))
__m128 ContinuedFraction(__m128 y)
{
    // Worked from the innermost fraction outwards, in the lowest lane only. Each division is a
    // multiplication by an estimate good to about 12 bits.
    __m128 d = _mm_add_ss(y, _mm_set_ss(1.27975643f));
    d = _mm_sub_ss(_mm_add_ss(y, _mm_set_ss(2.19721699f)), _mm_mul_ss(_mm_set_ss(0.09164612f), _mm_rcp_ss(d)));
    d = _mm_sub_ss(_mm_add_ss(y, _mm_set_ss(6.81930637f)), _mm_mul_ss(_mm_set_ss(1.39569461f), _mm_rcp_ss(d)));
    return _mm_sub_ss(_mm_add_ss(y, _mm_set_ss(28.2052059f)), _mm_mul_ss(_mm_set_ss(94.3939285f), _mm_rcp_ss(d)));
}
} // namespace

__m128 V_MathSSE::Sin4(__m128 radians)
{
    // Without SSE2 the lanes are converted one by one.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, _mm_mul_ps(_mm_andnot_ps(kSignMaskLanes.Load(), radians), kTwoOverPi.Load()));
    alignas(16) int quarters[4];
    for (int i = 0; i < 4; ++i)
        quarters[i] = _mm_cvtt_ss2si(_mm_set_ss(lanes[i]));
    const __m128i q = _mm_load_si128(reinterpret_cast<const __m128i*>(quarters));
    // _mm_set_ps takes the highest lane first, hence the reversed indices.
    const __m128 quarterTurns = _mm_set_ps(static_cast<float>(quarters[3]), static_cast<float>(quarters[2]),
                                           static_cast<float>(quarters[1]), static_cast<float>(quarters[0]));
    return SinFromQuarterTurns(radians, quarterTurns, q);
}

__m128 V_MathSSE::Sin4SSE2(__m128 radians)
{
    // Truncation equals floor here because the sign was removed first, which keeps the fraction
    // from going negative.
    const __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_andnot_ps(kSignMaskLanes.Load(), radians), kTwoOverPi.Load()));
    return SinFromQuarterTurns(radians, _mm_cvtepi32_ps(q), q);
}

__m128 V_MathSSE::ArcTan(__m128 x)
{
    const __m128 signMask = kSignMaskLanes.Load();
    const __m128 absolute = _mm_andnot_ps(signMask, x);
    if (_mm_comile_ss(absolute, _mm_set_ss(1.0f)))
    {
        const __m128 y = _mm_mul_ss(x, x);
        // The lowest lane holds the result and the other three are copied from x. Near 0 the
        // fraction is about 12.888, so the result is close to x itself.
        return _mm_move_ss(x, _mm_mul_ss(_mm_mul_ss(_mm_set_ss(12.8883829f), x), _mm_rcp_ss(ContinuedFraction(y))));
    }
    // Beyond 1 it uses atan(x) = ±π/2 − atan(1/x), keeping the fraction's argument at about 1 or
    // less. For x = -2: -1.5708 + 0.4636 = -1.1071.
    const __m128 r = _mm_rcp_ss(x);
    const __m128 y = _mm_mul_ss(r, r);
    const __m128 halfPi = _mm_or_ps(_mm_set_ss(1.57079637f), _mm_and_ps(x, signMask));
    const __m128 atanR = _mm_mul_ss(_mm_mul_ss(_mm_set_ss(12.8883829f), r), _mm_rcp_ss(ContinuedFraction(y)));
    return _mm_move_ss(x, _mm_sub_ss(halfPi, atanR));
}
