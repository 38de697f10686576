#pragma once
// One distinct set of light identifiers that lights leaf nodes of a terrain or water in the current frame, shared by
// every leaf node lit by that set; and the lists the batch search builds on it (the combinations it contains and
// those that overlap it).

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

inline constexpr uint32_t V_MAX_LIGHTS_PER_COMBINATION = 16;
inline constexpr uint32_t V_TERRAIN_MAX_LIGHTS_PER_COMBINATION = V_MAX_LIGHTS_PER_COMBINATION;
inline constexpr uint32_t V_WATER_MAX_LIGHTS_PER_COMBINATION = V_MAX_LIGHTS_PER_COMBINATION;

// The key of a combination: its identifiers in the order the find-lights callback gave them (ascending).
class V_LightCombinationData
{
public:
    // Fewer lights first; at equal counts the first differing identifier decides.
    bool operator<(const V_LightCombinationData& other) const;
    bool operator==(const V_LightCombinationData& other) const;

    uint32_t m_NumberOfLights = 0;
    uint16_t m_LightIDs[V_MAX_LIGHTS_PER_COMBINATION] = {};
};

class V_LightCombination
{
public:
    V_LightCombination();
    V_LightCombination(const V_LightCombination&) = delete;
    // Copies the data, the count, the flag and both lists; the lists keep their own blocks.
    V_LightCombination& operator=(const V_LightCombination& other);

    void Clear();
    bool Init(const V_LightCombinationData& data);
    // 0xFFFF, after the assertion, for an index at or past the count.
    uint16_t GetLightID(uint32_t lightIndex) const;
    uint32_t GetNumLights() const { return m_LightCombinationData.m_NumberOfLights; }
    // Every light of this combination is one of the other's.
    bool IsParentCombination(const V_LightCombination* pPossibleParentCombination) const;
    // Every light of the other is one of this combination's.
    bool IsChildCombination(const V_LightCombination* pPossibleChildCombination) const;
    // The other combinations of the list whose lights this one holds, in ascending order.
    void BuildChildList(V_PointerList<V_LightCombination>* pActiveList);
    // The other combinations of the list that hold all lights of one of the children; BuildChildList runs first.
    void BuildOverlapList(V_PointerList<V_LightCombination>* pActiveList);

    bool operator<(const V_LightCombination& other) const { return m_LightCombinationData < other.m_LightCombinationData; }
    bool operator>(const V_LightCombination& other) const { return other.m_LightCombinationData < m_LightCombinationData; }
    bool operator==(const V_LightCombination& other) const
    {
        return m_LightCombinationData == other.m_LightCombinationData;
    }

    V_LightCombinationData m_LightCombinationData;
    int32_t m_NumReferences = 0;
    uint8_t m_DoesNotFit = 0;
    V_PointerList<V_LightCombination> m_ChildCombinations;
    V_PointerList<V_LightCombination> m_OverlappingCombinations;
};

// A combination is handed out as its node on the manager's list; V_INVALID_HANDLE is none.
using V_LightCombinationHandle = V_CopyList<V_LightCombination>::Node*;

// The terrain and the water share one family of classes; these are the names each side uses.
using V_TerrainLightCombinationData = V_LightCombinationData;
using V_TerrainLightCombination = V_LightCombination;
using V_WaterLightCombinationData = V_LightCombinationData;
using V_WaterLightCombination = V_LightCombination;
