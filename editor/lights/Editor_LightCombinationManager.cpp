/*
 * Sizes the shared combinations by the engine light count and switches the device lights for a
 * batch, each time from a state with every light off, so nothing of the previous batch stays on.
 */
#include "editor/lights/Editor_LightCombinationManager.h"

#include "editor/lights/Editor_ActualLightManager.h"

#include "V_Rasterizer/scene/V_LightManager.h"

bool Editor_LightCombinationManager::Init()
{
    return V_LightCombinationManager::Init(Editor_ActualLightManager::GetMaxLights());
}

void Editor_LightCombinationManager::DeactivateLights()
{
    V_LightManager::DeactivateAllLights();
}

void Editor_LightCombinationManager::ActivateLights(V_LightIDList* pLightIDs)
{
    if (pLightIDs != nullptr)
        ActivateLights(*pLightIDs);
    else
        V_LightManager::DeactivateAllLights();
}

void Editor_LightCombinationManager::ActivateLights(const V_LightIDList& lightIDs)
{
    V_LightManager::DeactivateAllLights();
    for (auto* hNode = lightIDs.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        // The ID is looked up on each activation, so the list never holds a handle that could go
        // stale.
        if (const V_LightHandle hLight = Editor_ActualLightManager::GetLightHandle(hNode->element))
            V_LightManager::ActivateLight(hLight);
    }
}
