#pragma once
// Cheap sines and cosines from a table of one value per tenth of a degree, interpolated linearly between entries.
// The table is built on first use (or by an explicit Init from the start-up), never by a global constructor.

#include <cstdint>

class V_Trig
{
public:
    static constexpr int32_t SIN_TABLE_SIZE = 4501; // 0 to 450 degrees, so the cosine view reaches 360
    static constexpr int32_t COS_OFFSET = 900;

    static void Init();
    static bool IsInitialized();

    static float Sin(float radians);
    static float Cos(float radians);
    // Entry of the index in tenths of a degree, wrapped into 0 to 3,599.
    static float SinByIndex(int32_t tenths);
    static float CosByIndex(int32_t tenths);

private:
    static const float* Table();
};
