#include "editor/lights/Editor_Light.h"

#include <algorithm>
#include <vector>

void Editor_Light::AddKeyFrame(float time, V_Color color)
{
    Editor_LightKeyFrame keyFrame;
    keyFrame.m_Time = time;
    keyFrame.m_Color = color;
    m_KeyFrames.AddTail(keyFrame);
}

void Editor_Light::SortKeyFrames()
{
    std::vector<Editor_LightKeyFrame> keyFrames;
    for (const Editor_LightKeyFrame* pKeyFrame = m_KeyFrames.GetFirst(); pKeyFrame; pKeyFrame = m_KeyFrames.GetNext())
        keyFrames.push_back(*pKeyFrame);
    std::stable_sort(keyFrames.begin(), keyFrames.end(),
                     [](const Editor_LightKeyFrame& a, const Editor_LightKeyFrame& b) { return a.m_Time < b.m_Time; });
    m_KeyFrames.Clear();
    for (const Editor_LightKeyFrame& keyFrame : keyFrames)
        m_KeyFrames.AddTail(keyFrame);
}
