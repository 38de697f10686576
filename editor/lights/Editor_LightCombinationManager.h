#pragma once
// The light combinations of the lit objects of one drawing pass, and their grouping into batches whose lights the
// device can have on at once, so that the lights change once per batch instead of once per object. The editor's
// lit objects share the engine's combinations and batches with the lit ground.

#include "V_Terrain/lit/V_LightCombinationManager.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <cstdint>

// A set of light IDs the lit objects share, with the combinations it holds and those that overlap it while batches
// are formed: the engine's, which the lit ground uses too.
using Editor_LightCombinationData = V_LightCombinationData;
using Editor_LightCombination = V_LightCombination;

class Editor_LightCombinationManager : public V_LightCombinationManager
{
public:
    // Sized for the table of engine lights and the device's lights; false when the device has none.
    bool Init();
    void Kill() { Shutdown(); }
    // The handle of the equal combination, made on first request; each request counts one more lit object.
    V_LightCombinationHandle AddLightCombination(const V_LightCombinationData& data)
    {
        return FindOrCreateCombination(data);
    }
    // Null, after the assertion, for the empty handle.
    V_LightCombination* GetLightCombination(V_LightCombinationHandle hLightCombination) const
    {
        return GetCombination(hLightCombination);
    }
    // The switches a batch uses: every device light off; every device light off, then the listed lights on (a
    // light no longer in use is skipped).
    static void DeactivateLights();
    static void ActivateLights(V_LightIDList* pLightIDs);
    static void ActivateLights(const V_LightIDList& lightIDs);
};
