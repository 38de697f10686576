#pragma once
// Cheap sines and cosines from a table of one value per tenth of a degree, interpolated between entries, and the
// table of the quintic smooth-step curve for eased blending. Filled once during the library's start-up.

#include <cstdint>

constexpr uint32_t V_TRIG_SIN_TABLE_SIZE = 4501; // 0 to 450 degrees in tenths
constexpr uint32_t V_TRIG_COS_OFFSET = 900;      // the cosine view starts at 90 degrees
constexpr uint32_t V_TRIG_TENTHS_PER_TURN = 3600;
constexpr uint32_t V_TRIG_SMOOTH_STEP_TABLE_SIZE = 1001; // alpha 0 to 1 in thousandths

extern const float* gpSinTable;
extern const float* gpCosTable;

class V_Trig
{
public:
    static void Init();
    static bool IsInitialised();

    static float Sin(float radians);
    static float Cos(float radians);
    static float SinByIndex(int32_t tenthsOfDegree);
    static float CosByIndex(int32_t tenthsOfDegree);
    static float SinDegrees(float degrees);
    static float CosDegrees(float degrees);
    static float SinNearest(float radians);
    static float CosNearest(float radians);
    static float SmoothStep(float alpha);
    static float SmoothStepMilli(int32_t milliunits);

    static uint32_t GetMemoryUsage();

private:
    static float Interpolate(const float* table, float radians, int32_t lastUnwrappedIndex, int32_t assertLine);
    static float ReadByIndex(const float* table, const char16_t* tableName, int32_t assertLine, int32_t tenthsOfDegree);
};
