#pragma once
// Integer helpers, turning rates, and the thin float functions the splines and angles use outside the tables.

#include <cstdint>

// The engine's single-precision unit conversions: degree forms multiply by the first before anything else, and
// forms that return degrees multiply the radian result by the second.
constexpr float V_DEGREES_TO_RADIANS = 0.017453292f;
constexpr float V_RADIANS_TO_DEGREES = 57.29578f;
constexpr float V_PI = 3.1415927f;
constexpr float V_TWO_PI = 6.2831855f;

class V_Math
{
public:
    // Smallest power of two at or above n; 1 for 0 and 1. Defined for n up to 2^31.
    static uint32_t NextPowerOfTwo(uint32_t n);
    static float GetTurnRadius(float turnRate, float speed);
    static float GetTurnRate(float turnRadius, float speed);
    // Quotient truncated toward zero, remainder with the numerator's sign.
    static void Divide(int32_t numerator, int32_t denominator, int32_t& quotient, int32_t& remainder);
    static uint32_t GreatestCommonDivisor(uint32_t a, uint32_t b);
    // 0 when either is 0; the product is taken in 32 bits.
    static uint32_t LeastCommonMultiple(uint32_t a, uint32_t b);
};

// |x| and the remainder of x / y with x's sign, exactly as <cmath> gives them, for inline code in headers that
// hundreds of files include and that would otherwise make each of them read <cmath>.
constexpr float V_Abs(float x)
{
    return __builtin_fabsf(x);
}
constexpr double V_Abs(double x)
{
    return __builtin_fabs(x);
}
inline float V_FMod(float x, float y)
{
    return __builtin_fmodf(x, y);
}

float V_Floor(float x);
float V_Sin(float radians);
float V_ACos(float x);
// acos(x) as 2 atan(sqrt((1 − x) / (1 + x))) on the SSE unit when a fast-math switch is on, else V_ACos.
float V_ACosFast(float x);
