#pragma once
// The per-layer surroundings a level keeps inside itself rather than in storage arrays: the environment (sky,
// humidity and precipitation, wind, fog of war, environment map, audio), the grass settings and the day cycle.

#include "game/LightKeyFrameData.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

struct EnvironmentObjectStruct
{
    EnvironmentObjectStruct();
    // The values of a fresh layer.
    void Reset();

    uint8_t m_UseSkyBox = 1; // 1 sky box, 0 sky dome
    V_Color m_SkyColor;
    float m_SkyDomeWrapU = 0.0f, m_SkyDomeWrapV = 0.0f;
    float m_SkyBoxWrapU = 0.0f, m_SkyBoxWrapV = 0.0f;
    float m_SkyBoxOffsetU = 0.0f, m_SkyBoxOffsetV = 0.0f;
    V_Vector m_SkyBoxOffsetPercent;
    V_Vector m_SkyBoxScale;
    V_Quat m_SkyBoxRotation;
    uint32_t m_SkyID = V_MAX_ULONG;
    float m_MinHumidity = 0.0f, m_MaxHumidity = 0.0f, m_Humidity = 0.0f;
    uint32_t m_PrecipitationType = 0;
    float m_CurrentWindSpeed = 0.0f;
    uint32_t m_LastUpdateTime = 0, m_UpdateInterval = 0;
    V_Vector m_WindDirection, m_CurrentWindDirection;
    float m_MinWindSpeed = 0.0f, m_MaxWindSpeed = 0.0f, m_WindSpeed = 0.0f;
    uint32_t m_WindType = 0;
    float m_WindVariance = 0.0f;
    V_Color m_FogOfWarColor;
    float m_FogOfWarValue = 0.0f;
    uint32_t m_EnvironmentMapID = V_MAX_ULONG, m_AudioPresetID = V_MAX_ULONG;
    // Carried for the game.
    V_CopyList<uint32_t> m_EnvironmentIDList;
    uint32_t m_EnvironmentValue = 1;
};

struct GrassSettingsStruct
{
    uint32_t m_UVAnimationID = 547;
    uint32_t m_Density = 4;
    float m_Springiness = 1.0f;
    float m_MotionResistance = 1.0f;
    float m_WindResponse = 1.0f;
    float m_ObjectResponse = 1.0f;
    float m_Height = 1.0f;
    V_Color m_Tint = V_Color(0xFF00FF00u);
    uint8_t m_UseGrass = 1;
};

struct TimeOfDayData
{
    TimeOfDayData();

    float m_DawnTimeAlpha = 0.25f;
    float m_DuskTimeAlpha = 0.75f;
    float m_DayDuration = 3600.0f; // seconds
    float m_InitialDayTimeAlpha = 0.5f;
    uint8_t m_TimeOfDayFlag = 0;
    float m_NoonSunHeightAlpha = 1.0f;
    V_Color m_Color;
    float m_Intensity = 1.0f;
    uint32_t m_NumberOfKeyFrames = 0;
    V_Vector m_PositionVector;
    V_Vector m_SecondVector;
    V_Color m_ExtraColor1; // the rim light's colour
    float m_ExtraValue = 1.0f; // the rim light's intensity
    V_Color m_ExtraColor2;
    V_CopyList<LightKeyFrameData> m_KeyFrameList;
};
