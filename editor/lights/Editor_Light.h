#pragma once
// A light of the level with its day cycle of key frames: a placed point light, or the sun of a layer's global
// light. The light edit mode gives it its model, engine light and place; the records need its key frames.

#include "V_Standard/V_Color.h"
#include "V_Standard/V_CopyList.h"

#include <cstdint>

// One key frame of a light: what it shines with from its time of day on.
struct Editor_LightKeyFrame
{
    float m_Time = 0.0f;
    V_Color m_Color = V_COLOR_WHITE;
    V_Color m_FurtherColor = V_COLOR_BLACK;
    float m_Intensity = 1.0f;
    float m_Radius = 8.0f;
    float m_ConstantAttenuation = 0.0f;
    float m_LinearAttenuation = 1.0f;
    float m_QuadraticAttenuation = 0.0f;
    uint8_t m_IsEnabled = 0;
    uint8_t m_KeyFrameFlag = 0;
    uint8_t m_SecondFlag = 0;
};

class Editor_Light
{
public:
    Editor_Light() { m_KeyFrames.Init(8, 8); }
    virtual ~Editor_Light() = default;

    // A fresh key frame at the time with the colour, at the end of the list.
    void AddKeyFrame(float time, V_Color color);
    // Ascending by time; key frames of equal time keep their order.
    void SortKeyFrames();
    V_CopyList<Editor_LightKeyFrame>& GetKeyFrameList() { return m_KeyFrames; }

private:
    V_CopyList<Editor_LightKeyFrame> m_KeyFrames;
};
