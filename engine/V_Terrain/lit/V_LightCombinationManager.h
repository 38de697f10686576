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

private:
    // The scratch of one BuildBatches, per combination in list order.
    struct Entry
    {
        V_LightCombination* m_pCombination;
        V_LightCombinationHandle m_hCombination;
        uint32_t m_CachedOverlaps;
        uint32_t m_SearchMark;
        uint8_t m_NumLights;
        // How many of its lights the batch being built has.
        uint8_t m_NumInBatch;
        uint8_t m_Assigned;
        uint8_t m_OverlapsDirty;
        V_PointerList<V_LightCombination>::Node* m_UnassignedNode;
    };

    uint32_t NumNewLights(uint32_t index) const;
    // The most lights of a candidate that still fits the free slots; 0 when none does.
    uint32_t GetMaxFittingLightCount(uint32_t capacity) const;
    // The combination with the most lights among those that still fit, and of those the one that overlaps the
    // fewest unassigned combinations (the first in list order on a tie): among the candidates, else among the
    // unassigned.
    bool FindBestCombination(bool fromCandidates, uint32_t capacity, uint32_t& found);
    // Keeps the overlap count of the combination current; an unchanged count is not counted again.
    uint32_t GetOverlaps(uint32_t index);
    void AddCombinationToBatch(V_LitLeafNodeBatch* pBatch, uint32_t index);
    // Adds the combination to the batch and takes it off the unassigned and candidate lists.
    void AssignToBatch(V_LitLeafNodeBatch* pBatch, uint32_t index);
    void AddLightToBatch(V_LitLeafNodeBatch* pBatch, uint16_t lightID);
    void BuildBatch(V_LitLeafNodeBatchManager* pBatchManager);
    // Finds, for every combination, the others whose lights it holds and those that hold all of its lights.
    void IndexCombinations();
    // The unassigned combinations the given one's child and overlap lists would hold (BuildChildList and
    // BuildOverlapList over the unassigned list); the lists are filled only when asked, since a search asks for
    // the counts of many combinations and the lists of one.
    uint32_t CountOverlaps(uint32_t index, bool fillLists);

    // The handles of m_LightCombinations in its order.
    std::vector<V_LightCombinationHandle> m_SortedCombinations;
    std::vector<Entry> m_Entries;
    // Per light ID, the combinations that have it.
    std::vector<std::vector<uint32_t>> m_CombinationsByLight;
    // Per combination, the others whose lights it holds, and the others that hold all of its lights, in list order.
    std::vector<std::vector<uint32_t>> m_Children;
    std::vector<std::vector<uint32_t>> m_Parents;
    // Per light count, the unassigned combinations in list order; assigned ones are dropped as a search meets them.
    std::vector<uint32_t> m_ByLightCount[V_MAX_LIGHTS_PER_COMBINATION + 1];
    // The overlaps of the combinations taken into the batch being built, repeats included, in the order they came.
    std::vector<uint32_t> m_CandidateCombinations;
    std::vector<uint32_t> m_FoundChildren;
    std::vector<uint32_t> m_FoundOverlaps;
    // The lights of the batch being built, by light ID, so that fitting a combination costs no list search.
    std::vector<uint8_t> m_LightInBatch;
    std::vector<uint16_t> m_BatchLights;
    uint32_t m_SearchMark = 0;
};

using V_TerrainLightCombinationManager = V_LightCombinationManager;
using V_WaterLightCombinationManager = V_LightCombinationManager;
