#include "editor/lights/Editor_LightManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "game/GameConstants.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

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
    m_Sun.SetSun(true);
    m_Sun.GetKeyFrameList().Clear();
    m_Sun.AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
}

void Editor_LightManager::Init()
{
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
        globalLight.Init();
    m_IsInitialised = true;
}

void Editor_LightManager::Free()
{
    RemoveAll();
    m_IsInitialised = false;
}

Editor_Placeable* Editor_LightManager::CreateItem(uint32_t, uint32_t)
{
    V_Assert::RaiseAndBreak(u"This should not be used!", V_THIS_FILE, __LINE__, u"");
    return nullptr;
}

void Editor_LightManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    DeleteNamedItem(pItem);
}

void Editor_LightManager::DeleteLayerLights(uint32_t terrainLayer)
{
    DeleteAllOnLayer(terrainLayer);
    if (Editor_GlobalLight* pGlobalLight = GetGlobalLight(terrainLayer))
        pGlobalLight->Init();
}

void Editor_LightManager::RemoveAll()
{
    Editor_PlaceableManager::RemoveAll();
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
    {
        globalLight.GetSun()->GetKeyFrameList().Clear();
        globalLight.GetSun()->AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
    }
    m_pChosenLitObject = nullptr;
    m_pHoveredLitObject = nullptr;
}

Editor_Light* Editor_LightManager::CreatePointLight(uint32_t guid, uint32_t terrainLayer)
{
    V_ASSERT(m_pDoc);
    if (m_pDoc == nullptr)
        return nullptr;
    Editor_Light* pLight = V_NewObject<Editor_Light>(V_THIS_FILE, __LINE__);
    pLight->SetGUID(guid);
    pLight->SetTerrainLayer(terrainLayer);
    if (!Editor_MarkerModel::Give(*m_pDoc, *pLight, LIGHT_MARKER_MODEL_ID))
    {
        V_DeleteObject(pLight);
        return nullptr;
    }
    V_String base;
    base = u"Point Light";
    pLight->SetName(m_pDoc->MakeUniqueName(base));
    AddItem(pLight);
    m_pLastCreatedItem = pLight;
    return pLight;
}

Editor_GlobalLight* Editor_LightManager::GetGlobalLight(uint32_t terrainLayer)
{
    return terrainLayer < 2 ? &m_GlobalLights[terrainLayer] : nullptr;
}
