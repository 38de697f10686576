#include "editor/lights/Editor_LightManager.h"

Editor_GlobalLight* Editor_LightManager::GetGlobalLight(uint32_t terrainLayer)
{
    return terrainLayer < 2 ? &m_GlobalLights[terrainLayer] : nullptr;
}
