#pragma once
// The lighting panel's rules that need no window: the sun's heading and pitch as the panel shows and sets them, the
// point-light trackbars' scales, the radius AutoSize gives, and how its edits read numbers.

#include "editor/lights/Editor_Light.h"

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class LightPanelRules
{
public:
    static constexpr int32_t kMinPitch = 4;
    static constexpr int32_t kMaxPitch = 90;
    static constexpr int32_t kMaxHeading = 360;
    static constexpr int32_t kMaxShadowLength = 10;

    // Degrees, truncated: the heading (0 to 359) and the sun's angle from the zenith of the sunlight's direction.
    static void GetHeadingAndPitch(const V_Vector& sunDirection, int32_t& heading, int32_t& pitch);
    // The sun vector that gives the sunlight the pitch (held within 4..90) or heading (held within 0..360), the
    // other angle kept.
    static V_Vector SetPitch(const V_Vector& sunDirection, int32_t pitch);
    static V_Vector SetHeading(const V_Vector& sunDirection, float heading);

    // A point-light trackbar: its range and the key-frame field it shows, scaled.
    struct Trackbar
    {
        UINT m_ID;
        int32_t m_Min;
        int32_t m_Max;
        float m_ToField;    // field = position x this
        float m_ToPosition; // position = field x this, truncated
        float Editor_LightKeyFrame::*m_pField;
    };
    static constexpr int kNumTrackbars = 5;
    static const Trackbar kTrackbars[kNumTrackbars];
    // Null for another control.
    static const Trackbar* FindTrackbar(UINT id);
    static float ToField(const Trackbar& trackbar, int32_t position);
    // Truncated toward zero.
    static int32_t ToPosition(const Trackbar& trackbar, float value);

    // The distance, within 0..64, at which the attenuation factor 1 / (c + d (l + q d)) falls to a tenth; the radius
    // unchanged when all three are 0.
    static float ComputeAutoSizeRadius(float constant, float linear, float quadratic, float radius);
    // The visible-radius trackbar after AutoSize: ten times the whole part of the radius.
    static int32_t AutoSizePosition(float radius);

    // An edit's number: 0 for an empty text, else the decimal number it starts with.
    static float ReadNumber(const char16_t* text);
    // The same, held within 0..1.
    static float ReadUnit(const char16_t* text);
    // Base 10; anything above 10, negative numbers included, becomes 10.
    static uint32_t ReadShadowLength(const char16_t* text);
    // Five decimals, trailing zeros dropped down to one: 1 shows as 1.0, 0.25 as 0.25.
    static V_String FormatNumber(float value);
};
