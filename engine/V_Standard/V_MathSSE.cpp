/*
 * Approximates trigonometric functions with short polynomials and the processor's reciprocal
 * estimates. The sine works on four lanes without branches, while the arctangent takes one float
 * and the arc cosine is built on it. Only the arc cosine consults the fast-math switches.
 */
#include "V_Standard/V_MathSSE.h"

#include <cmath>
#include <emmintrin.h>

__m128 V_MathSSE::Sin4SSE2(__m128 radians)
{
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 sign = _mm_and_ps(radians, signMask);
    // Scaling by 2/pi counts in quarter turns: 2.0 radians gives u = 1.273, so q = 1 and f =
    // 0.273, which the odd quarter turns into 0.727.
    const __m128 u = _mm_mul_ps(_mm_andnot_ps(signMask, radians), _mm_set1_ps(0.636619747f));
    const __m128i q = _mm_cvttps_epi32(u);
    __m128 f = _mm_min_ps(_mm_sub_ps(u, _mm_cvtepi32_ps(q)), _mm_set1_ps(1.0f));

    // Odd quarters run the curve backwards; quarters 2 and 3 flip the sign.
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(q, _mm_set1_epi32(1)), _mm_set1_epi32(1)));
    f = _mm_or_ps(_mm_and_ps(odd, _mm_sub_ps(_mm_set1_ps(1.0f), f)), _mm_andnot_ps(odd, f));
    const __m128 flip = _mm_castsi128_ps(_mm_slli_epi32(_mm_and_si128(q, _mm_set1_epi32(2)), 30));

    const __m128 y = _mm_mul_ps(f, f);
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(-0.00468175393f), y), _mm_set1_ps(0.0796926245f));
    p = _mm_sub_ps(_mm_mul_ps(p, y), _mm_set1_ps(0.645964086f));
    p = _mm_add_ps(_mm_mul_ps(p, y), _mm_set1_ps(1.57079637f));
    p = _mm_mul_ps(p, f);
    return _mm_xor_ps(p, _mm_xor_ps(sign, flip));
}

// On x86-64 every processor has SSE2: the MMX form of the original gives the same lanes.
__m128 V_MathSSE::Sin4(__m128 radians)
{
    return Sin4SSE2(radians);
}

namespace
{
float Reciprocal(float x)
{
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(x)));
}

float ContinuedFraction(float y)
{
    // For y = 0 the result is about 12.888, which cancels ArcTan's factor so that a small x comes
    // back nearly unchanged.
    float d = y + 1.27975643f;
    d = y + 2.19721699f - 0.09164612f * Reciprocal(d);
    d = y + 6.81930637f - 1.39569461f * Reciprocal(d);
    return y + 28.2052059f - 94.3939285f * Reciprocal(d);
}
} // namespace

float V_MathSSE::ArcTan(float x)
{
    if (std::fabs(x) <= 1.0f)
        return 12.8883829f * x * Reciprocal(ContinuedFraction(x * x));
    // Beyond 1 the identity atan(x) = ±pi/2 - atan(1/x) keeps the fraction's argument between 0
    // and 1.
    const float r = Reciprocal(x);
    const float halfPi = x < 0.0f ? -1.57079637f : 1.57079637f;
    return halfPi - 12.8883829f * r * Reciprocal(ContinuedFraction(r * r));
}

float V_MathSSE::ArcCosFast(float x)
{
    if (!IsFastMath())
        return static_cast<float>(std::acos(static_cast<double>(x)));
    if (x <= -1.0f)
        return 3.1415927f; // the ratio below has no finite value there
    const float ratio = (1.0f - x) * Reciprocal(1.0f + x);
    // The root is the ratio times its inverse root. Zero is kept apart because its inverse root is
    // infinite and the product would be NaN.
    const float root = ratio > 0.0f ? ratio * _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(ratio))) : 0.0f;
    return 2.0f * ArcTan(root);
}
