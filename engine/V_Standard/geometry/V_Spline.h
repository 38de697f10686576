#pragma once
// What the vector and quaternion splines share: the type numbers, the Hermite basis and the tangent weights.

#include "V_Standard/math/V_Clamp.h"

#include <cstdint>

constexpr int32_t V_SPLINE_TYPE_INVALID = -1;
constexpr int32_t V_SPLINE_TYPE_KOCHANEK_BARTELS = 2;
constexpr int32_t V_SPLINE_TYPE_TOTAL = 3;

namespace V_Spline
{
// h1 to h4 at s: the weights of the start, the end, the start's tangent and the end's tangent.
inline void HermiteBasis(float s, float h[4])
{
    const float s2 = s * s, s3 = s2 * s;
    h[0] = 2.0f * s3 - 3.0f * s2 + 1.0f;
    h[1] = 3.0f * s2 - 2.0f * s3;
    h[2] = s3 - 2.0f * s2 + s;
    h[3] = s3 - s2;
}

// Weights of (P − A) and (B − P) in the cardinal, incoming and outgoing tangents of a key with tension t,
// continuity c and bias b.
struct TangentWeights
{
    float cardinal;
    float inBefore, inAfter;
    float outBefore, outAfter;
};

inline TangentWeights GetTangentWeights(float t, float c, float b)
{
    const float k = 1.0f - t;
    return {k * 0.5f, k * (1.0f - c) * (1.0f + b) * 0.5f, k * (1.0f + c) * (1.0f - b) * 0.5f,
            k * (1.0f + c) * (1.0f + b) * 0.5f, k * (1.0f - c) * (1.0f - b) * 0.5f};
}

// Splits a parameter u of a curve through n ≥ 2 keys into the segment i and the position s inside it.
inline void Locate(float u, uint32_t n, uint32_t& i, float& s)
{
    const float last = static_cast<float>(n - 1);
    // Written so that a parameter that is not a number lands on 0 too: converted, it would be undefined.
    u = u > 0.0f ? (u < last ? u : last) : 0.0f;
    i = static_cast<uint32_t>(u);
    if (i + 1 >= n)
        i = n - 2;
    s = u - static_cast<float>(i);
    s = V_Clamp01(s);
}
} // namespace V_Spline
