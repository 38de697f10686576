/*
 * Compares sets of light identifiers and builds, for one set, the lists of sets it contains and of
 * sets that overlap it. Ordering and equality go by the stored order of the identifiers, while the
 * subset test behind the parent and child checks ignores it. Both lists hold plain pointers, so
 * they are good only while the combinations they were built from exist. Reads of the identifier
 * array are bounded by its size, so a larger count cannot lead past its end.
 */
#include "V_Terrain/lit/V_LightCombination.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
constexpr uint32_t LIST_SIZE = 16;

// Every identifier of the first set occurs in the second; neither need be sorted.
bool IsSubset(const V_LightCombinationData& subset, const V_LightCombinationData& set)
{
    // {7, 3} is a subset of {3, 7, 9}; an empty set is a subset of every set, because the loop
    // below then never runs.
    const uint16_t* pSetEnd = set.m_LightIDs + std::min(set.m_NumberOfLights, V_MAX_LIGHTS_PER_COMBINATION);
    const uint32_t count = std::min(subset.m_NumberOfLights, V_MAX_LIGHTS_PER_COMBINATION);
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(set.m_LightIDs, pSetEnd, subset.m_LightIDs[i]) == pSetEnd)
            return false;
    return true;
}

// The other list's elements, keeping this list's blocks.
void CopyElements(V_PointerList<V_LightCombination>& target, const V_PointerList<V_LightCombination>& source)
{
    target.RemoveAll();
    auto& from = const_cast<V_PointerList<V_LightCombination>&>(source);
    V_PointerList<V_LightCombination>::Node* hNode = nullptr;
    for (V_LightCombination* pCombination = from.GetHead(hNode); pCombination;
         pCombination = from.GetNextNode(hNode, hNode))
        target.AddTail(pCombination);
}
} // namespace

// {9} sorts before {1, 2} on the count alone, and {1, 5} before {1, 7} on the second identifier.
// Equal keys give false, as std::lower_bound needs from a strict ordering.
bool V_LightCombinationData::operator<(const V_LightCombinationData& other) const
{
    if (m_NumberOfLights != other.m_NumberOfLights)
        return m_NumberOfLights < other.m_NumberOfLights;
    const uint32_t count = std::min(m_NumberOfLights, V_MAX_LIGHTS_PER_COMBINATION);
    for (uint32_t i = 0; i < count; ++i)
        if (m_LightIDs[i] != other.m_LightIDs[i])
            return m_LightIDs[i] < other.m_LightIDs[i];
    return false;
}

// Position matters here: {1, 2} and {2, 1} differ, although each is a subset of the other. Two
// keys are equal exactly when neither is less by operator<.
bool V_LightCombinationData::operator==(const V_LightCombinationData& other) const
{
    return m_NumberOfLights == other.m_NumberOfLights &&
           std::equal(m_LightIDs, m_LightIDs + std::min(m_NumberOfLights, V_MAX_LIGHTS_PER_COMBINATION),
                      other.m_LightIDs);
}

V_LightCombination::V_LightCombination()
{
    m_ChildCombinations.Init(LIST_SIZE, LIST_SIZE);
    m_OverlappingCombinations.Init(LIST_SIZE, LIST_SIZE);
    Clear();
}

V_LightCombination& V_LightCombination::operator=(const V_LightCombination& other)
{
    // CopyElements empties its target first, so copying an object onto itself would lose both
    // lists.
    if (&other == this)
        return *this;
    m_LightCombinationData = other.m_LightCombinationData;
    m_NumReferences = other.m_NumReferences;
    m_DoesNotFit = other.m_DoesNotFit;
    CopyElements(m_ChildCombinations, other.m_ChildCombinations);
    CopyElements(m_OverlappingCombinations, other.m_OverlappingCombinations);
    return *this;
}

void V_LightCombination::Clear()
{
    m_LightCombinationData = V_LightCombinationData();
    m_NumReferences = 0;
    m_DoesNotFit = 0;
    m_ChildCombinations.RemoveAll();
    m_OverlappingCombinations.RemoveAll();
}

bool V_LightCombination::Init(const V_LightCombinationData& data)
{
    // This also resets the reference count, so a caller sets its own count after Init.
    Clear();
    m_LightCombinationData = data;
    return true;
}

uint16_t V_LightCombination::GetLightID(uint32_t lightIndex) const
{
    V_ASSERT(lightIndex < m_LightCombinationData.m_NumberOfLights);
    // The second bound covers counts above the array size: index 16 with a count of 20 passes the
    // assertion and still gives 0xFFFF.
    if (lightIndex >= m_LightCombinationData.m_NumberOfLights || lightIndex >= V_MAX_LIGHTS_PER_COMBINATION)
        return 0xFFFF;
    return m_LightCombinationData.m_LightIDs[lightIndex];
}

bool V_LightCombination::IsParentCombination(const V_LightCombination* pPossibleParentCombination) const
{
    V_ASSERT(pPossibleParentCombination);
    return pPossibleParentCombination &&
           IsSubset(m_LightCombinationData, pPossibleParentCombination->m_LightCombinationData);
}

bool V_LightCombination::IsChildCombination(const V_LightCombination* pPossibleChildCombination) const
{
    V_ASSERT(pPossibleChildCombination);
    return pPossibleChildCombination &&
           IsSubset(pPossibleChildCombination->m_LightCombinationData, m_LightCombinationData);
}

void V_LightCombination::BuildChildList(V_PointerList<V_LightCombination>* pActiveList)
{
    V_ASSERT(pActiveList);
    m_ChildCombinations.RemoveAll();
    if (!pActiveList)
        return;
    V_PointerList<V_LightCombination>::Node* hNode = nullptr;
    // Only the object itself is skipped, by address; a different object with the same lights
    // counts as a child.
    for (V_LightCombination* pOther = pActiveList->GetHead(hNode); pOther;
         pOther = pActiveList->GetNextNode(hNode, hNode))
        if (pOther != this && IsChildCombination(pOther))
            m_ChildCombinations.InsertSorted(pOther, true);
}

void V_LightCombination::BuildOverlapList(V_PointerList<V_LightCombination>* pActiveList)
{
    V_ASSERT(pActiveList);
    m_OverlappingCombinations.RemoveAll();
    if (!pActiveList)
        return;
    V_PointerList<V_LightCombination>::Node* hNode = nullptr;
    for (V_LightCombination* pOther = pActiveList->GetHead(hNode); pOther;
         pOther = pActiveList->GetNextNode(hNode, hNode))
    {
        if (pOther == this)
            continue;
        V_PointerList<V_LightCombination>::Node* hChild = nullptr;
        for (V_LightCombination* pChild = m_ChildCombinations.GetHead(hChild); pChild;
             pChild = m_ChildCombinations.GetNextNode(hChild, hChild))
        {
            // With {1, 2, 3} here and {2} as its only child, {2, 5} overlaps because it holds the
            // child's light, while {3, 5} does not. A child holds its own lights, so it lands in
            // this list too.
            if (pChild->IsParentCombination(pOther))
            {
                m_OverlappingCombinations.InsertSorted(pOther, true);
                break;
            }
        }
    }
}
