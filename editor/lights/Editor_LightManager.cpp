#include "editor/lights/Editor_LightManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/placeables/Editor_MarkerModel.h"

#include "game/GameConstants.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

Editor_LightManager::Editor_LightManager()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        m_GlobalLights[layer].SetTerrainLayer(layer);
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
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
        globalLight.Release();
    m_IsInitialised = false;
}

void Editor_LightManager::ApplyGlobalLights()
{
    const uint32_t currentLayer = m_pDoc != nullptr ? m_pDoc->m_CurrentTerrainLayer : 0;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        m_GlobalLights[layer].Apply(layer == currentLayer);
}

void Editor_LightManager::RefreshAllLights()
{
    V_LightManager::DeactivateAllLights();
    ApplyGlobalLights();
    const uint32_t currentLayer = m_pDoc != nullptr ? m_pDoc->m_CurrentTerrainLayer : 0;
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pLight = static_cast<Editor_Light*>(node->element);
        // Lights read while the engine's lights were not there get theirs now.
        if (pLight->GetActualLight() == V_INVALID_HANDLE && !GiveEngineLight(*pLight))
            continue;
        if (V_Light* pEngineLight = V_LightManager::GetLight(pLight->GetActualLight()))
            pEngineLight->m_IsEnabled = pLight->GetTerrainLayer() == currentLayer;
    }
    SortEngineLights();
    Editor_ActualLightManager::ActivateLights();
}

bool Editor_LightManager::GiveEngineLight(Editor_Light& light)
{
    if (light.GetActualLight() != V_INVALID_HANDLE)
        return true;
    const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_POINT);
    if (hLight == V_INVALID_HANDLE)
        return false;
    light.SetActualLight(hLight);
    // The engine light joins the light sort of the light's layer where the light stands.
    light.SetTerrainLayer(light.GetTerrainLayer());
    hLight->element->SetPosition(light.GetPosition());
    hLight->element->m_IsEnabled = m_pDoc == nullptr || light.GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer;
    const Editor_GlobalLight* pGlobalLight = GetGlobalLight(light.GetTerrainLayer());
    light.UpdateEngineLight(pGlobalLight != nullptr ? pGlobalLight->m_InitialTime : 0.0f);
    return true;
}

void Editor_LightManager::UpdateLayerLights(uint32_t terrainLayer, float time)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        if (node->element->GetTerrainLayer() == terrainLayer)
            static_cast<Editor_Light*>(node->element)->UpdateEngineLight(time);
    }
}

void Editor_LightManager::SortEngineLights()
{
    V_LightManager::SortLights(CompareLightPriority, false);
}

int32_t Editor_LightManager::CompareLightPriority(const V_Light* pLightA, const V_Light* pLightB)
{
    if (pLightA->m_SortKey == pLightB->m_SortKey)
        return 0;
    return pLightB->m_SortKey < pLightA->m_SortKey ? 1 : -1;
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
    {
        pGlobalLight->Release();
        pGlobalLight->Init();
    }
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
    GiveEngineLight(*pLight);
    SortEngineLights();
    return pLight;
}

Editor_GlobalLight* Editor_LightManager::GetGlobalLight(uint32_t terrainLayer)
{
    return terrainLayer < 2 ? &m_GlobalLights[terrainLayer] : nullptr;
}
