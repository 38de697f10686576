#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

// The day cycle of each terrain layer between its global light and the level's time-of-day records. The record
// keeps the sun's key frames in the reverse of the sun's order; the import sorts them by time again. The initial
// time of day, the second vector and each key frame's enabled flag come back too: a save must not lose them.

namespace
{
// The sun's pale yellow when a stored day has no key frame at all.
constexpr float kTimeOfDayFallbackSun[4] = {1.0f, 1.0f, 0.8353f, 1.0f};

// The sun of a layer's global light; null (with its assertion) when either is missing.
Editor_Light* TimeOfDaySun(Editor_GlobalLight* pGlobalLight)
{
    Editor_Light* pLightSource = pGlobalLight ? pGlobalLight->GetSun() : nullptr;
    if (pGlobalLight == nullptr)
        V_Assert::RaiseAndBreak(u"pGlobalLight", V_THIS_FILE, __LINE__, u"");
    else if (pLightSource == nullptr)
        V_Assert::RaiseAndBreak(u"pLightSource", V_THIS_FILE, __LINE__, u"");
    return pLightSource;
}

void CheckTimeOfDayRecord(const TimeOfDayData& record)
{
    const struct
    {
        bool holds;
        const char16_t* text;
    } checks[] = {
        {record.m_DawnTimeAlpha > 0.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_DawnTimeAlpha > 0.0f"},
        {record.m_DawnTimeAlpha < 1.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_DawnTimeAlpha < 1.0f"},
        {record.m_DuskTimeAlpha > 0.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_DuskTimeAlpha > 0.0f"},
        {record.m_DuskTimeAlpha < 1.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_DuskTimeAlpha < 1.0f"},
        {record.m_DawnTimeAlpha <= record.m_DuskTimeAlpha,
         u"pTimeOfDayData[ currentTimeOfDayData ].m_DawnTimeAlpha <= pTimeOfDayData[ currentTimeOfDayData ]"
         u".m_DuskTimeAlpha"},
        {record.m_DayDuration >= 60.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_DayDuration >= 60.0f"},
        {record.m_InitialDayTimeAlpha >= 0.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_InitialDayTimeAlpha >= 0.0f"},
        {record.m_InitialDayTimeAlpha <= 1.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_InitialDayTimeAlpha <= 1.0f"},
        {record.m_KeyFrameList.GetSize() > 0, u"pTimeOfDayData[ currentTimeOfDayData ].m_KeyFrameList.GetSize() > 0"},
        {record.m_NoonSunHeightAlpha >= 0.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_NoonSunHeightAlpha >= 0.0f"},
        {record.m_NoonSunHeightAlpha <= 1.0f, u"pTimeOfDayData[ currentTimeOfDayData ].m_NoonSunHeightAlpha <= 1.0f"},
        {record.m_NumberOfKeyFrames > 0, u"pTimeOfDayData[ currentTimeOfDayData ].m_NumberOfKeyFrames > 0"},
    };
    for (const auto& check : checks)
        if (!check.holds)
            V_Assert::RaiseAndBreak(check.text, V_THIS_FILE, __LINE__, u"");
}
} // namespace

void CMedDoc::FillTimeOfDayData()
{
    const uint32_t numLayers = m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM) != nullptr ? 2 : 1;
    for (uint32_t layer = 0; layer < numLayers; ++layer)
    {
        Editor_GlobalLight* pGlobalLight = m_LightManager.GetGlobalLight(layer);
        Editor_Light* pLightSource = TimeOfDaySun(pGlobalLight);
        if (pLightSource == nullptr)
            continue;
        TimeOfDayData& record = m_LevelSystem.m_TimeOfDayData[layer];
        record.m_DawnTimeAlpha = pGlobalLight->m_DawnTime;
        record.m_DuskTimeAlpha = pGlobalLight->m_DuskTime;
        record.m_DayDuration = pGlobalLight->m_DayDuration;
        record.m_InitialDayTimeAlpha = pGlobalLight->m_InitialTime;
        record.m_TimeOfDayFlag = pGlobalLight->m_TimeOfDayFlag;
        record.m_NoonSunHeightAlpha = pGlobalLight->m_NoonSunHeight;
        record.m_Color = pGlobalLight->m_Color;
        record.m_Intensity = pGlobalLight->m_Intensity;
        record.m_PositionVector = pGlobalLight->m_Position;
        record.m_SecondVector = pGlobalLight->m_SecondVector;
        record.m_ExtraColor1 = pGlobalLight->m_RimColor;
        record.m_ExtraValue = pGlobalLight->m_RimIntensity;
        record.m_ExtraColor2 = pGlobalLight->m_ExtraColor;

        V_CopyList<Editor_LightKeyFrame>& keyFrames = pLightSource->GetKeyFrameList();
        record.m_KeyFrameList.FreeAll();
        record.m_NumberOfKeyFrames = keyFrames.GetSize();
        for (const Editor_LightKeyFrame* pKeyFrame = keyFrames.GetFirst(); pKeyFrame; pKeyFrame = keyFrames.GetNext())
            record.m_KeyFrameList.AddHead(pKeyFrame->ToRecord());
        CheckTimeOfDayRecord(record);
    }
    m_LevelSystem.m_NumTimeOfDayDatas = numLayers;
}

void CMedDoc::ImportTimeOfDayData()
{
    const uint32_t count = std::min(m_LevelSystem.m_NumTimeOfDayDatas, MAX_TERRAIN_LEVELS_PER_MAP);
    for (uint32_t layer = 0; layer < count; ++layer)
    {
        Editor_GlobalLight* pGlobalLight = m_LightManager.GetGlobalLight(layer);
        Editor_Light* pLightSource = TimeOfDaySun(pGlobalLight);
        if (pLightSource == nullptr)
            continue;
        TimeOfDayData& record = m_LevelSystem.m_TimeOfDayData[layer];
        pGlobalLight->SetDawnTime(record.m_DawnTimeAlpha);
        pGlobalLight->SetDuskTime(record.m_DuskTimeAlpha);
        pGlobalLight->m_DayDuration = record.m_DayDuration;
        pGlobalLight->m_InitialTime = record.m_InitialDayTimeAlpha;
        pGlobalLight->m_TimeOfDayFlag = record.m_TimeOfDayFlag;
        pGlobalLight->m_NoonSunHeight = record.m_NoonSunHeightAlpha;
        pGlobalLight->SetColor(record.m_Color);
        pGlobalLight->SetIntensity(record.m_Intensity);
        pGlobalLight->SetPositionVector(record.m_PositionVector);
        pGlobalLight->m_SecondVector = record.m_SecondVector;
        pGlobalLight->SetRimColor(record.m_ExtraColor1);
        pGlobalLight->SetRimIntensity(record.m_ExtraValue);
        pGlobalLight->m_ExtraColor = record.m_ExtraColor2;

        V_CopyList<Editor_LightKeyFrame>& keyFrames = pLightSource->GetKeyFrameList();
        keyFrames.Clear();
        for (const LightKeyFrameData* pEntry = record.m_KeyFrameList.GetFirst(); pEntry;
             pEntry = record.m_KeyFrameList.GetNext())
        {
            // Only the time, colour, intensity and enabled flag are the sun's own; the rest is a fresh key frame's.
            Editor_LightKeyFrame keyFrame;
            keyFrame.m_Time = pEntry->m_Time;
            keyFrame.m_Color = pEntry->m_Color;
            keyFrame.m_Intensity = pEntry->m_Intensity;
            keyFrame.m_IsEnabled = pEntry->m_IsEnabled;
            keyFrame.m_KeyFrameFlag = 100;
            keyFrames.AddHead(keyFrame);
        }
        pLightSource->SortKeyFrames();
        if (keyFrames.GetSize() == 0)
        {
            const V_Color pale(kTimeOfDayFallbackSun[0], kTimeOfDayFallbackSun[1], kTimeOfDayFallbackSun[2],
                               kTimeOfDayFallbackSun[3]);
            pLightSource->AddKeyFrame(0.0f, pale, pale);
        }
        // The sun shows its frame nearest time 0, as the sun setters leave it; setting each stored frame through
        // them would write it into whichever frame was nearest time 0 so far.
        pGlobalLight->ShowSunKeyFrame();
        pGlobalLight->UpdateSunMarker();
    }
}
