#pragma once
// One key frame of a light's day cycle or of a placed light: its colour, reach and attenuation at a time.

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Color.h"

#include <cstdint>

struct LightKeyFrameData
{
    float m_Time = 0.0f;
    V_Color m_Color = V_Color(0xFFFFFFFFu);
    float m_Intensity = 1.0f;
    float m_Radius = 8.0f;
    uint8_t m_IsEnabled = 1;
    float m_ConstantAttenuation = 0.0f;
    float m_LinearAttenuation = 1.0f;
    float m_QuadraticAttenuation = 0.0f;
    uint8_t m_KeyFrameFlag = 0;

    // The file form: time, colour, radius, intensity, enabled, three attenuations, then the flag byte only where
    // the record carries it.
    bool Write(V_File& file, bool withFlag) const;
    bool Read(V_File& file, bool withFlag);
    static constexpr uint32_t FileSize(bool withFlag) { return withFlag ? 30 : 29; }
};
