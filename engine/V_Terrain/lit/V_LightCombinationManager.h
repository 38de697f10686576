#pragma once
// The light combinations of one drawer for one frame (or one sub-quad-tree), kept sorted so that each leaf node
// finds its combination by binary search, and their partition into batches of lights the device can have active
// at once, so that lights change once per batch instead of once per leaf node.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LightCombination.h"

#include <cstdint>

class V_LitLeafNodeBatch;
class V_LitLeafNodeBatchManager;

class V_LightCombinationManager
{
public:
    V_LightCombinationManager();
    V_LightCombinationManager(const V_LightCombinationManager&) = delete;
    V_LightCombinationManager& operator=(const V_LightCombinationManager&) = delete;

    // False (after the assertion) for no lights, or a device that has none.
    bool Init(uint32_t maxLights);
    void Shutdown();
    // Empties the lists; their blocks stay for the next frame.
    void Clear();
    // The combination of the data, made on first request; every request counts a reference.
    V_LightCombinationHandle FindOrCreateCombination(const V_LightCombinationData& data);
    V_LightCombination* GetCombination(V_LightCombinationHandle hLightCombination) const;
    // Every combination into exactly one batch: the batch manager is cleared first.
    void BuildBatches(V_LitLeafNodeBatchManager* pBatchManager);

    uint32_t GetMaxLights() const { return m_MaxLights; }
    uint32_t GetMaxLightsPerLeafNode() const { return m_MaxLightsPerLeafNode; }
    uint32_t GetNumCombinations() const { return m_LightCombinations.GetSize(); }

    uint32_t m_MaxLights = 0;
    // The lights one batch may have on: the device's limit, never above the lights there are.
    uint32_t m_MaxLightsPerLeafNode = 0;
    V_CopyList<V_LightCombination> m_LightCombinations;
    V_PointerList<V_LightCombination> m_UnassignedCombinations;
    V_PointerList<V_LightCombination> m_CandidateCombinations;

private:
    using SearchNode = V_PointerList<V_LightCombination>::Node*;

    uint32_t GetMaxFittingLightCount(V_LitLeafNodeBatch* pBatch, V_PointerList<V_LightCombination>* pSearchList,
                                     uint32_t capacity);
    bool FindBestCombination(V_LitLeafNodeBatch* pBatch, V_PointerList<V_LightCombination>* pSearchList,
                             uint32_t capacity, SearchNode& hFoundCombo);
    void AddCombinationToBatch(V_LitLeafNodeBatch* pBatch, V_LightCombination* pLightCombination);
    // Adds the combination's node to the batch and takes it off the unassigned and candidate lists.
    void AssignToBatch(V_LitLeafNodeBatch* pBatch, V_LightCombination* pLightCombination);
    void BuildBatch(V_LitLeafNodeBatchManager* pBatchManager);
};

using V_TerrainLightCombinationManager = V_LightCombinationManager;
using V_WaterLightCombinationManager = V_LightCombinationManager;
