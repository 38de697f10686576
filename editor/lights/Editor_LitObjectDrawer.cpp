#include "editor/lights/Editor_LitObjectDrawer.h"

#include "editor/lights/Editor_ActualLightManager.h"

bool Editor_LitObjectDrawer::Init()
{
    if (!Editor_LightCombinationManager::Init())
        return false;
    m_BatchSwitches.m_pDeactivateAllLightsFunc = Editor_LightCombinationManager::DeactivateLights;
    m_BatchSwitches.m_pActivateLightsFunc = Editor_LightCombinationManager::ActivateLights;
    return m_BatchManager.Init(&m_BatchSwitches);
}

void Editor_LitObjectDrawer::Kill()
{
    m_BatchManager.Shutdown();
    Editor_LightCombinationManager::Kill();
}

V_Light* Editor_LitObjectDrawer::GetLight(uint16_t lightID)
{
    if (!Editor_ActualLightManager::IsInitialized() || lightID >= Editor_ActualLightManager::GetMaxLights())
        return nullptr;
    return Editor_ActualLightManager::GetLight(lightID);
}

uint32_t Editor_LitObjectDrawer::GetMaxActiveLights()
{
    // Before the drawer is started the device says.
    return m_MaxLightsPerLeafNode != 0 ? m_MaxLightsPerLeafNode : Editor_LitPlaceableLights::GetMaxActiveLights();
}

void Editor_LitObjectDrawer::GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs)
{
    lightIDs.Clear();
    for (auto* hNode = Editor_ActualLightManager::m_DirectionalLights.GetHeadNode(); hNode != nullptr;
         hNode = hNode->next)
        lightIDs.AddTail(hNode->element->GetLightID());
}
