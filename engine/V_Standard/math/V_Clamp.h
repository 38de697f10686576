#pragma once
// Clamping of interpolation parameters, shared by the value types.

inline float V_Clamp(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}
inline float V_Clamp01(float t)
{
    return V_Clamp(t, 0.0f, 1.0f);
}
