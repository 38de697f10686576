#include "editor/lights/Editor_LightManager.h"

#include "game/GameConstants.h"

void Editor_GlobalLight::Init()
{
    m_DawnTime = 0.25f;
    m_DuskTime = 0.75f;
    m_DayDuration = 3600.0f;
    m_InitialTime = 0.5f;
    m_TimeOfDayFlag = 0;
    m_NoonSunHeight = 1.0f;
    m_Color = V_Color(DEFAULT_AMBIENT_COLOR);
    m_Intensity = 1.0f;
    m_Position = V_Vector(64.0f, 0.0f, 128.0f);
    m_SecondVector = V_Vector();
    m_RimColor = V_Color(DEFAULT_RIM_COLOR);
    m_RimIntensity = 1.0f;
    m_ExtraColor = V_Color(0x88000000u);
    m_SunColor = V_Color(DEFAULT_SUN_COLOR);
    m_SunIntensity = 1.0f;
    m_Sun.GetKeyFrameList().Clear();
    m_Sun.AddKeyFrame(0.0f, V_COLOR_WHITE);
}

void Editor_LightManager::Init()
{
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
        globalLight.Init();
    m_IsInitialised = true;
}

Editor_GlobalLight* Editor_LightManager::GetGlobalLight(uint32_t terrainLayer)
{
    return terrainLayer < 2 ? &m_GlobalLights[terrainLayer] : nullptr;
}
