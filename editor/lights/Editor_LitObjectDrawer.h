#pragma once
// The document's lit-object drawer: the light combinations and batches of the lit objects in view, and the lights
// the lit objects and the lit ground ask for, which the 3D view installs when it starts.

#include "editor/lights/Editor_LightCombinationManager.h"
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include <cstdint>

class Editor_LitObjectDrawer : public Editor_LightCombinationManager, public Editor_LitPlaceableLights
{
public:
    // The combinations, then the batches when the device has lights to batch.
    bool Init();
    void Kill();
    Editor_LitObjectBatchManager& GetBatchManager() { return m_BatchManager; }

    V_Light* GetLight(uint16_t lightID) override;
    V_LightCombinationHandle AddLightCombination(const V_LightCombinationData& data) override
    {
        return Editor_LightCombinationManager::AddLightCombination(data);
    }
    uint32_t GetMaxActiveLights() override;
    void GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs) override;

private:
    // What the batches switch their lights through.
    V_LitLeafNodeDrawer m_BatchSwitches;
    Editor_LitObjectBatchManager m_BatchManager;
};
