#pragma once
// The application's side of lit drawing in tests: which lights each leaf node gets (by the tile of its first
// corner), and a record of every light switch the drawers ask for. With engine lights registered, the activations
// also switch those lights on, as the editor's callbacks do.

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <map>
#include <utility>
#include <vector>

namespace LitDrawTest
{
struct Script
{
    float originX = 0.0f;
    float originY = 0.0f;
    float resolution = 1.0f;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<uint16_t>> lightsAtTile;
    std::vector<uint16_t> everywhere;
    std::map<uint16_t, V_LightHandle> engineLights;
    std::vector<std::vector<uint16_t>> activations;
    std::vector<V_LeafNodeSearchStruct> searches;
    int deactivations = 0;
};

inline Script& TheScript()
{
    static Script script;
    return script;
}

inline std::vector<uint16_t> Elements(V_LightIDList& list)
{
    std::vector<uint16_t> values;
    V_LightIDList::Node* hNode = nullptr;
    for (uint16_t* pValue = list.GetHead(hNode); pValue; pValue = list.GetNextNode(hNode))
        values.push_back(*pValue);
    return values;
}

inline bool FindLights(V_LeafNodeSearchStruct* pSearch)
{
    Script& script = TheScript();
    script.searches.push_back(*pSearch);
    pSearch->m_pLightIDList->Clear();
    const auto tile = std::make_pair(static_cast<uint32_t>((pSearch->m_Left - script.originX) / script.resolution),
                                     static_cast<uint32_t>((pSearch->m_Bottom - script.originY) / script.resolution));
    const auto found = script.lightsAtTile.find(tile);
    for (uint16_t light : found != script.lightsAtTile.end() ? found->second : script.everywhere)
        pSearch->m_pLightIDList->AddTail(light);
    return true;
}

inline void DeactivateAll()
{
    ++TheScript().deactivations;
    V_LightManager::DeactivateAllLights();
}

inline void Activate(V_LightIDList* pLights)
{
    Script& script = TheScript();
    script.activations.push_back(Elements(*pLights));
    V_LightManager::DeactivateAllLights();
    for (uint16_t light : script.activations.back())
        if (const auto found = script.engineLights.find(light); found != script.engineLights.end())
            V_LightManager::ActivateLight(found->second);
}

inline void Reset(float originX, float originY, float resolution = 1.0f)
{
    TheScript() = Script();
    TheScript().originX = originX;
    TheScript().originY = originY;
    TheScript().resolution = resolution;
}
} // namespace LitDrawTest
