/*
 * Splits an angle into a table index and a fraction, then blends the two neighbouring entries;
 * cosines read the same sine table 900 entries further on. The table is built once, by whichever
 * call needs it first, so Init is optional and just moves that cost to start-up.
 */
#include "V_Standard/V_Trig.h"

#include "V_Standard/V_Assert.h"

#include <atomic>
#include <cmath>

namespace
{
constexpr int32_t V_MAX_LONG = 2147483647;
std::atomic<bool> g_Initialized{false};

struct SinTable
{
    float entries[V_Trig::SIN_TABLE_SIZE];
    SinTable()
    {
        for (int32_t i = 0; i < V_Trig::SIN_TABLE_SIZE; ++i)
            entries[i] = std::sin(static_cast<float>(i) * 0.017453292f * 0.1f);
        g_Initialized = true;
    }
};

int32_t WrapIndex(int32_t i)
{
    // Maps -1 to 3599 and -3600 to 0. Adding 1 before negating keeps the most negative integer
    // from overflowing.
    if (i < 0)
        return 3599 - ((-(i + 1)) % 3600);
    return i % 3600;
}

// Splits radians into a table index (floor of tenths of a degree, reduced to the table) and the fraction beyond it.
void Split(float radians, int32_t reduceAbove, int32_t& index, float& fraction)
{
    const float a = radians * 572.9578f;
    const float limit = static_cast<float>(V_MAX_LONG - 1);
    if (!(a > -limit && a < limit))
    {
        V_ASSERT(a > -limit && a < limit);
        index = 0;
        fraction = 0.0f;
        return;
    }
    int32_t i = static_cast<int32_t>(a);
    float f = a - static_cast<float>(i);
    if (a < 0.0f)
    {
        // The cast truncates towards zero, so negatives are lowered to the floor: -0.25 becomes
        // index -1 with fraction 0.75, and the index then wraps to 3599.
        if (f < 0.0f)
        {
            i -= 1;
            f += 1.0f;
        }
        i = WrapIndex(i);
    }
    else if (i > reduceAbove)
    {
        i %= 3600;
    }
    index = i;
    fraction = f;
}
} // namespace

const float* V_Trig::Table()
{
    static const SinTable table;
    return table.entries;
}

void V_Trig::Init()
{
    Table();
}

bool V_Trig::IsInitialized()
{
    return g_Initialized;
}

float V_Trig::Sin(float radians)
{
    const float* s = Table();
    int32_t i;
    float f;
    Split(radians, 4498, i, f);
    return s[i] + f * (s[i + 1] - s[i]);
}

float V_Trig::Cos(float radians)
{
    const float* c = Table() + COS_OFFSET;
    int32_t i;
    float f;
    // With the index held to 3599, the highest entry read is 900 + 3599 + 1 = 4500, the last in
    // the table.
    Split(radians, 3599, i, f);
    return c[i] + f * (c[i + 1] - c[i]);
}

float V_Trig::SinByIndex(int32_t tenths)
{
    return Table()[WrapIndex(tenths)];
}

float V_Trig::CosByIndex(int32_t tenths)
{
    return Table()[COS_OFFSET + WrapIndex(tenths)];
}
