/*
 * Fills a sine table and a smooth-step table once, then answers angle and easing queries by
 * reading them. The cosine table is the sine table seen from 90 degrees on, so both share one
 * array. Sin and Cos blend two neighbouring entries through Interpolate; the index, degree and
 * Nearest forms go through ReadByIndex and return one entry as it stands. Init has to run first:
 * of the two readers, only ReadByIndex tests the table pointer.
 */
#include "V_Standard/math/V_Trig.h"

#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

const float* gpSinTable = nullptr;
const float* gpCosTable = nullptr;

namespace
{
// 1800 / pi: a quarter turn of 1.5708 radians becomes 900 tenths of a degree.
constexpr float kRadiansToTenths = 572.9578f;

float s_SinTable[V_TRIG_SIN_TABLE_SIZE];
float s_SmoothStepTable[V_TRIG_SMOOTH_STEP_TABLE_SIZE];
bool s_Initialised = false;

// The % operator keeps the sign of the dividend, so -1 % 3600 is -1; adding the modulus turns it
// into 3599. The modulus must be positive.
int32_t PositiveModulo(int32_t value, int32_t modulus)
{
    const int32_t remainder = value % modulus;
    return remainder < 0 ? remainder + modulus : remainder;
}
} // namespace

void V_Trig::Init()
{
    if (s_Initialised)
        return;
    for (uint32_t i = 0; i < V_TRIG_SIN_TABLE_SIZE; ++i)
        s_SinTable[i] = std::sin(static_cast<float>(i) * V_DEGREES_TO_RADIANS * 0.1f);
    // cos(a) = sin(a + 90 degrees). Entry 3600 of this view is entry 4500 of the array, its last,
    // so a whole turn plus the neighbour needed for blending fits.
    gpCosTable = &s_SinTable[V_TRIG_COS_OFFSET];
    gpSinTable = &s_SinTable[0];
    for (uint32_t i = 0; i < V_TRIG_SMOOTH_STEP_TABLE_SIZE; ++i)
    {
        const float t = static_cast<float>(i) * 0.001f;
        const float t3 = t * t * t;
        // 6t^5 - 15t^4 + 10t^3, which is flat at both ends and gives 0.5 at t = 0.5.
        s_SmoothStepTable[i] = (t3 * t) * t * 6.0f - (t3 * t) * 15.0f + t3 * 10.0f;
    }
    s_Initialised = true;
}

bool V_Trig::IsInitialised()
{
    return s_Initialised;
}

// The table reaches lastUnwrappedIndex + 1, so a non-negative index up to lastUnwrappedIndex needs no wrap.
float V_Trig::Interpolate(const float* table, float radians, int32_t lastUnwrappedIndex, int32_t assertLine)
{
    float tenths = radians * kRadiansToTenths;
    // Out of the integer range the conversion has no value to give; such an angle (or NaN) is reduced first rather
    // than read through an index from nowhere.
    if (!(tenths > -2147483646.0f && tenths < 2147483646.0f))
    {
        V_Assert::RaiseAndBreak(u"longValue > -V_MAX_LONG && longValue < V_MAX_LONG", u"V_Trig", assertLine, u"");
        // An infinity has no remainder either (fmod gives NaN): like NaN it reads the first entry.
        tenths = std::isfinite(tenths) ? std::fmod(tenths, static_cast<float>(V_TRIG_TENTHS_PER_TURN)) : 0.0f;
    }
    int32_t index = static_cast<int32_t>(tenths);
    float fraction = tenths - static_cast<float>(index);
    if (tenths < 0.0f)
    {
        // The cast rounded toward zero, but the blend needs the entry below. For -0.25 tenths,
        // index 0 and fraction -0.25 become -1 and 0.75, then index 3599: three quarters of the
        // way from entry 3599 to 3600.
        index -= 1;
        fraction += 1.0f;
        index = PositiveModulo(index, static_cast<int32_t>(V_TRIG_TENTHS_PER_TURN));
    }
    else if (index > lastUnwrappedIndex)
        index %= static_cast<int32_t>(V_TRIG_TENTHS_PER_TURN);
    return table[index] + fraction * (table[index + 1] - table[index]);
}

float V_Trig::Sin(float radians)
{
    return Interpolate(gpSinTable, radians, V_TRIG_SIN_TABLE_SIZE - 3, 171);
}

float V_Trig::Cos(float radians)
{
    return Interpolate(gpCosTable, radians, V_TRIG_TENTHS_PER_TURN - 1, 208);
}

// Before start-up there is no table to read: the lookup is reported and answers 0.
float V_Trig::ReadByIndex(const float* table, const char16_t* tableName, int32_t assertLine, int32_t tenthsOfDegree)
{
    if (!table)
    {
        V_Assert::RaiseAndBreak(tableName, u"V_Trig", assertLine, u"");
        return 0.0f;
    }
    // Counts back from the last entry: -1 reads 3599 and -3600 reads 0. Adding one before negating
    // keeps the most negative integer from overflowing.
    if (tenthsOfDegree < 0)
        return table[V_TRIG_TENTHS_PER_TURN - 1 -
                     static_cast<uint32_t>(-(tenthsOfDegree + 1)) % V_TRIG_TENTHS_PER_TURN];
    return table[tenthsOfDegree % static_cast<int32_t>(V_TRIG_TENTHS_PER_TURN)];
}

float V_Trig::SinByIndex(int32_t tenthsOfDegree)
{
    return ReadByIndex(gpSinTable, u"gpSinTable", 86, tenthsOfDegree);
}

float V_Trig::CosByIndex(int32_t tenthsOfDegree)
{
    return ReadByIndex(gpCosTable, u"gpCosTable", 108, tenthsOfDegree);
}

float V_Trig::SinDegrees(float degrees)
{
    // Rounded toward zero, not blended: 12.39 degrees reads entry 123.
    return SinByIndex(static_cast<int32_t>(degrees * 10.0f));
}

float V_Trig::CosDegrees(float degrees)
{
    return CosByIndex(static_cast<int32_t>(degrees * 10.0f));
}

float V_Trig::SinNearest(float radians)
{
    // The cast drops the fraction here too: 0.01 radians is 5.73 tenths and reads entry 5.
    return SinByIndex(static_cast<int32_t>(radians * V_RADIANS_TO_DEGREES * 10.0f));
}

float V_Trig::CosNearest(float radians)
{
    return CosByIndex(static_cast<int32_t>(radians * V_RADIANS_TO_DEGREES * 10.0f));
}

float V_Trig::SmoothStep(float alpha)
{
    // An alpha outside 0 to 1 is reported, then held at the nearer end instead of reading outside the table.
    if (!(alpha >= 0.0f && alpha <= 1.0f))
    {
        V_Assert::RaiseAndBreak(u"alpha >= 0 && alpha <= 1.0f", u"V_Trig", 252, u"");
        alpha = alpha > 1.0f ? 1.0f : 0.0f;
    }
    const float thousandths = alpha * 1000.0f;
    const int32_t index = static_cast<int32_t>(thousandths);
    if (index < 1)
        return s_SmoothStepTable[0];
    // At alpha 1 the index is 1000, and the blend below would read entry 1001, past the end.
    if (index > 999)
        return s_SmoothStepTable[1000];
    return s_SmoothStepTable[index] +
           (s_SmoothStepTable[index + 1] - s_SmoothStepTable[index]) * (thousandths - static_cast<float>(index));
}

float V_Trig::SmoothStepMilli(int32_t milliunits)
{
    if (milliunits < 0)
    {
        V_Assert::RaiseAndBreak(u"milliunits >= 0", u"V_Trig", 239, u"");
        milliunits = 0;
    }
    if (milliunits > 1000)
    {
        V_Assert::RaiseAndBreak(u"milliunits <= 1000", u"V_Trig", 240, u"");
        milliunits = 1000;
    }
    return s_SmoothStepTable[milliunits];
}

uint32_t V_Trig::GetMemoryUsage()
{
    return sizeof(s_SinTable) + sizeof(gpSinTable) + sizeof(gpCosTable);
}
