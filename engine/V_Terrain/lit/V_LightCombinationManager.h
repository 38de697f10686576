#pragma once
// The light combinations of one drawer for one frame (or one sub-quad-tree), kept sorted so that each leaf node
// finds its combination by binary search, and their partition into batches of lights the device can have active
// at once, so that lights change once per batch instead of once per leaf node.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LightCombination.h"

#include <cstdint>
#include <vector>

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
    bool InBatch(uint16_t lightID) const { return lightID < m_LightInBatch.size() && m_LightInBatch[lightID] != 0; }
    // Lists every combination under each of its lights.
    void IndexCombinations();
    // The unassigned combinations the given one's child and overlap lists would hold (BuildChildList and
    // BuildOverlapList over the unassigned list), found through the lights they share; the lists are filled
    // only when asked, since a search asks for the counts of many combinations and the lists of one.
    uint32_t CountOverlaps(V_LightCombination* pCombination, bool fillLists);
    uint32_t LightsVersion(const V_LightCombination* pCombination) const;

    // Per light ID, the combinations that have it (with their masks, read without touching the combination).
    struct LightEntry
    {
        uint64_t m_Mask;
        V_LightCombination* m_pCombination;
    };
    std::vector<std::vector<LightEntry>> m_CombinationsByLight;
    // Per light ID, how many combinations having it were assigned in this build.
    std::vector<uint32_t> m_LightVersions;
    // Per combination index, its handle in the sorted list.
    std::vector<V_LightCombinationHandle> m_Handles;
    std::vector<V_LightCombination*> m_Children;
    // The lights of the batch being built, by light ID, so that fitting a combination costs no list search.
    std::vector<uint8_t> m_LightInBatch;
    std::vector<uint16_t> m_BatchLights;
    uint32_t m_SearchMark = 0;
};

using V_TerrainLightCombinationManager = V_LightCombinationManager;
using V_WaterLightCombinationManager = V_LightCombinationManager;
