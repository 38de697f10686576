#include "V_Terrain/lit/V_LightCombinationManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <algorithm>

namespace
{
constexpr uint32_t MANAGER_LIST_SIZE = 32;

// The combination's light IDs, read in place: the batch searches look at them far too often for a checked call.
struct LightIDs
{
    explicit LightIDs(const V_LightCombination* pCombination)
        : m_pBegin(pCombination->m_LightCombinationData.m_LightIDs),
          m_pEnd(m_pBegin + std::min(pCombination->GetNumLights(), V_MAX_LIGHTS_PER_COMBINATION))
    {
    }
    const uint16_t* begin() const { return m_pBegin; }
    const uint16_t* end() const { return m_pEnd; }

    const uint16_t* m_pBegin;
    const uint16_t* m_pEnd;
};
} // namespace

V_LightCombinationManager::V_LightCombinationManager()
{
    m_LightCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    m_UnassignedCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    m_CandidateCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
}

bool V_LightCombinationManager::Init(uint32_t maxLights)
{
    Clear();
    V_ASSERT(maxLights > 0);
    if (maxLights == 0)
        return false;
    m_MaxLights = maxLights;
    m_MaxLightsPerLeafNode = std::min(maxLights, static_cast<uint32_t>(V_Rasterizer::GetMaxActiveLightsSupported()));
    V_ASSERT(m_MaxLightsPerLeafNode > 0);
    if (m_MaxLightsPerLeafNode == 0)
        return false;
    m_LightCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    m_UnassignedCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    m_CandidateCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    return true;
}

void V_LightCombinationManager::Shutdown()
{
    Clear();
    m_LightCombinations.FreeAll();
    m_UnassignedCombinations.FreeAll();
    m_CandidateCombinations.FreeAll();
    m_MaxLights = m_MaxLightsPerLeafNode = 0;
}

void V_LightCombinationManager::Clear()
{
    m_LightCombinations.Clear();
    m_UnassignedCombinations.RemoveAll();
    m_CandidateCombinations.RemoveAll();
}

V_LightCombinationHandle V_LightCombinationManager::FindOrCreateCombination(const V_LightCombinationData& data)
{
    V_LightCombination temporary;
    temporary.m_LightCombinationData = data;
    V_LightCombinationHandle hFound = V_INVALID_HANDLE;
    if (m_LightCombinations.FindSorted(temporary, true, hFound))
    {
        V_LightCombination* pFoundCombo = m_LightCombinations.GetElement(hFound);
        V_ASSERT(pFoundCombo);
        if (pFoundCombo)
            ++pFoundCombo->m_NumReferences;
        return hFound;
    }
    const bool success = temporary.Init(data);
    V_ASSERT(success);
    if (!success)
        return V_INVALID_HANDLE;
    temporary.m_NumReferences = 1;
    return m_LightCombinations.InsertSorted(temporary, true);
}

V_LightCombination* V_LightCombinationManager::GetCombination(V_LightCombinationHandle hLightCombination) const
{
    V_ASSERT(hLightCombination != V_INVALID_HANDLE);
    return m_LightCombinations.GetElement(hLightCombination);
}

uint32_t V_LightCombinationManager::GetMaxFittingLightCount(V_LitLeafNodeBatch* pBatch,
                                                            V_PointerList<V_LightCombination>* pSearchList,
                                                            uint32_t capacity)
{
    V_ASSERT(pBatch);
    V_ASSERT(pSearchList);
    if (!pBatch || !pSearchList)
        return 0;
    uint32_t max = 0;
    SearchNode hNode = nullptr;
    for (V_LightCombination* pCombination = pSearchList->GetHead(hNode); pCombination;
         pCombination = pSearchList->GetNextNode(hNode, hNode))
    {
        uint32_t newLights = 0;
        for (uint16_t lightID : LightIDs(pCombination))
            if (!InBatch(lightID))
                ++newLights;
        pCombination->m_DoesNotFit = newLights > capacity ? 1 : 0;
        if (!pCombination->m_DoesNotFit && pCombination->GetNumLights() >= max)
            max = pCombination->GetNumLights();
    }
    return max;
}

// The combination with the most lights among those that still fit, and of those the one that overlaps the fewest
// unassigned combinations (the first in list order on a tie).
bool V_LightCombinationManager::FindBestCombination(V_LitLeafNodeBatch* pBatch,
                                                    V_PointerList<V_LightCombination>* pSearchList, uint32_t capacity,
                                                    SearchNode& hFoundCombo)
{
    V_ASSERT(pBatch);
    V_ASSERT(pSearchList);
    hFoundCombo = nullptr;
    if (!pBatch || !pSearchList || pSearchList->IsEmpty() || capacity == 0)
        return false;
    const uint32_t max = GetMaxFittingLightCount(pBatch, pSearchList, capacity);
    if (max == 0)
        return false;
    uint32_t best = V_MAX_ULONG;
    V_LightCombination* pBest = nullptr;
    SearchNode hNode = nullptr;
    for (V_LightCombination* pCombination = pSearchList->GetHead(hNode); pCombination;
         pCombination = pSearchList->GetNextNode(hNode, hNode))
    {
        if (pCombination->m_DoesNotFit || pCombination->GetNumLights() != max)
            continue;
        const uint32_t version = LightsVersion(pCombination);
        if (pCombination->m_CachedVersion != version)
        {
            pCombination->m_CachedOverlaps = CountOverlaps(pCombination, false);
            pCombination->m_CachedVersion = version;
        }
        const uint32_t overlaps = pCombination->m_CachedOverlaps;
        if (overlaps < best)
        {
            best = overlaps;
            hFoundCombo = hNode;
            pBest = pCombination;
        }
    }
    if (pBest)
        CountOverlaps(pBest, true);
    return hFoundCombo != nullptr;
}

uint32_t V_LightCombinationManager::LightsVersion(const V_LightCombination* pCombination) const
{
    uint32_t version = 0;
    for (uint16_t lightID : LightIDs(pCombination))
        version += m_LightVersions[lightID];
    return version;
}

void V_LightCombinationManager::IndexCombinations()
{
    for (auto& combinations : m_CombinationsByLight)
        combinations.clear();
    std::fill(m_LightVersions.begin(), m_LightVersions.end(), 0u);
    m_Handles.clear();
    V_LightCombinationHandle hNode = nullptr;
    for (V_LightCombination* pCombination = m_LightCombinations.GetHead(hNode); pCombination;
         pCombination = m_LightCombinations.GetNextNode(hNode))
    {
        pCombination->m_Index = static_cast<uint32_t>(m_Handles.size());
        m_Handles.push_back(hNode);
        pCombination->m_LightMask = 0;
        pCombination->m_ChildMark = pCombination->m_OverlapMark = 0;
        // Versions start at 0, so a count is never taken from an earlier build.
        pCombination->m_CachedVersion = V_MAX_ULONG;
        for (uint16_t lightID : LightIDs(pCombination))
        {
            pCombination->m_LightMask |= uint64_t{1} << (lightID % 64);
            if (lightID >= m_CombinationsByLight.size())
            {
                m_CombinationsByLight.resize(lightID + 1u);
                m_LightInBatch.resize(lightID + 1u, 0);
                m_LightVersions.resize(lightID + 1u, 0);
            }
            m_CombinationsByLight[lightID].push_back({0, pCombination});
        }
    }
    for (auto& entries : m_CombinationsByLight)
        for (LightEntry& entry : entries)
            entry.m_Mask = entry.m_pCombination->m_LightMask;
    m_SearchMark = 0;
}

uint32_t V_LightCombinationManager::CountOverlaps(V_LightCombination* pCombination, bool fillLists)
{
    const uint32_t mark = ++m_SearchMark;
    const uint64_t mask = pCombination->m_LightMask;
    // A child has only this combination's lights, so it is listed under each of them.
    m_Children.clear();
    for (uint16_t lightID : LightIDs(pCombination))
    {
        std::vector<LightEntry>& entries = m_CombinationsByLight[lightID];
        for (size_t e = 0; e < entries.size(); ++e)
        {
            if ((entries[e].m_Mask & ~mask) != 0)
                continue;
            V_LightCombination* pChild = entries[e].m_pCombination;
            if (!pChild->m_UnassignedNode)
            {
                // Assigned for good in this build: later searches need not see it.
                entries[e--] = entries.back();
                entries.pop_back();
                continue;
            }
            if (pChild == pCombination || pChild->m_ChildMark == mark)
                continue;
            pChild->m_ChildMark = mark;
            // A single light listed under one of ours needs no further test.
            if (pChild->GetNumLights() == 1 || pChild->IsParentCombination(pCombination))
                m_Children.push_back(pChild);
        }
    }
    if (fillLists)
    {
        pCombination->m_ChildCombinations.RemoveAll();
        pCombination->m_OverlappingCombinations.RemoveAll();
        for (V_LightCombination* pChild : m_Children)
            pCombination->m_ChildCombinations.InsertSorted(pChild, true);
    }
    // An overlap holds a whole child, so it is listed under the child's least shared light.
    uint32_t count = 0;
    for (V_LightCombination* pChild : m_Children)
    {
        std::vector<LightEntry>* pFewest = nullptr;
        for (uint16_t lightID : LightIDs(pChild))
        {
            std::vector<LightEntry>& entries = m_CombinationsByLight[lightID];
            if (!pFewest || entries.size() < pFewest->size())
                pFewest = &entries;
        }
        if (!pFewest)
            continue;
        const uint64_t childMask = pChild->m_LightMask;
        const bool single = pChild->GetNumLights() == 1;
        for (const LightEntry& entry : *pFewest)
        {
            if ((childMask & ~entry.m_Mask) != 0)
                continue;
            V_LightCombination* pOther = entry.m_pCombination;
            if (!pOther->m_UnassignedNode || pOther == pCombination || pOther->m_OverlapMark == mark ||
                (!single && !pChild->IsParentCombination(pOther)))
                continue;
            pOther->m_OverlapMark = mark;
            ++count;
            if (fillLists)
                pCombination->m_OverlappingCombinations.InsertSorted(pOther, true);
        }
    }
    return count;
}

void V_LightCombinationManager::AssignToBatch(V_LitLeafNodeBatch* pBatch, V_LightCombination* pLightCombination)
{
    V_ASSERT(pLightCombination->m_Index < m_Handles.size());
    if (pLightCombination->m_Index < m_Handles.size())
        pBatch->AddLightCombination(m_Handles[pLightCombination->m_Index]);
    if (pLightCombination->m_UnassignedNode)
    {
        m_UnassignedCombinations.RemoveAt(pLightCombination->m_UnassignedNode);
        for (uint16_t lightID : LightIDs(pLightCombination))
            ++m_LightVersions[lightID];
    }
    pLightCombination->m_UnassignedNode = nullptr;
    if (SearchNode hCandidate = m_CandidateCombinations.FindPtr(pLightCombination))
        m_CandidateCombinations.RemoveAt(hCandidate);
}

void V_LightCombinationManager::AddCombinationToBatch(V_LitLeafNodeBatch* pBatch,
                                                      V_LightCombination* pLightCombination)
{
    V_ASSERT(pBatch);
    V_ASSERT(pLightCombination);
    if (!pBatch || !pLightCombination)
        return;
    for (uint32_t i = 0; i < pLightCombination->GetNumLights(); ++i)
    {
        const uint16_t lightID = pLightCombination->GetLightID(i);
        pBatch->AddLight(lightID);
        if (lightID < m_LightInBatch.size() && !m_LightInBatch[lightID])
        {
            m_LightInBatch[lightID] = 1;
            m_BatchLights.push_back(lightID);
        }
    }
    AssignToBatch(pBatch, pLightCombination);
    // Children's lights are already in the batch.
    SearchNode hNode = nullptr;
    for (V_LightCombination* pChild = pLightCombination->m_ChildCombinations.GetHead(hNode); pChild;
         pChild = pLightCombination->m_ChildCombinations.GetNextNode(hNode, hNode))
        AssignToBatch(pBatch, pChild);
    for (V_LightCombination* pOverlap = pLightCombination->m_OverlappingCombinations.GetHead(hNode); pOverlap;
         pOverlap = pLightCombination->m_OverlappingCombinations.GetNextNode(hNode, hNode))
        m_CandidateCombinations.AddTail(pOverlap);
}

void V_LightCombinationManager::BuildBatch(V_LitLeafNodeBatchManager* pBatchManager)
{
    V_ASSERT(pBatchManager);
    if (!pBatchManager)
        return;
    const V_LitLeafNodeBatchHandle hNewBatch = pBatchManager->AddBatch();
    V_ASSERT(hNewBatch != V_INVALID_HANDLE);
    V_LitLeafNodeBatch* pNewBatch = hNewBatch ? pBatchManager->GetBatch(hNewBatch) : nullptr;
    V_ASSERT(pNewBatch);
    if (!pNewBatch)
        return;
    m_CandidateCombinations.RemoveAll();
    for (uint16_t lightID : m_BatchLights)
        m_LightInBatch[lightID] = 0;
    m_BatchLights.clear();
    const uint32_t deviceMaximum = m_MaxLightsPerLeafNode;
    uint32_t capacity = deviceMaximum;
    for (;;)
    {
        SearchNode hFoundCombo = nullptr;
        V_PointerList<V_LightCombination>* pFoundIn = nullptr;
        if (!m_CandidateCombinations.IsEmpty() &&
            FindBestCombination(pNewBatch, &m_CandidateCombinations, capacity, hFoundCombo))
            pFoundIn = &m_CandidateCombinations;
        else if (FindBestCombination(pNewBatch, &m_UnassignedCombinations, capacity, hFoundCombo))
            pFoundIn = &m_UnassignedCombinations;
        else
            break;
        V_ASSERT(hFoundCombo != NULL);
        V_LightCombination* pFoundCombo = hFoundCombo ? pFoundIn->GetElement(hFoundCombo) : nullptr;
        V_ASSERT(pFoundCombo);
        if (!pFoundCombo)
            break;
        AddCombinationToBatch(pNewBatch, pFoundCombo);
        const uint32_t used = pNewBatch->m_LightIDs.GetSize();
        capacity = used < deviceMaximum ? deviceMaximum - used : 0;
        if (capacity == 0)
            break;
    }
}

void V_LightCombinationManager::BuildBatches(V_LitLeafNodeBatchManager* pBatchManager)
{
    V_ASSERT(pBatchManager);
    if (!pBatchManager)
        return;
    pBatchManager->Clear();
    m_UnassignedCombinations.RemoveAll();
    m_CandidateCombinations.RemoveAll();
    V_LightCombinationHandle hNode = nullptr;
    for (V_LightCombination* pCombination = m_LightCombinations.GetHead(hNode); pCombination;
         pCombination = m_LightCombinations.GetNextNode(hNode))
        pCombination->m_UnassignedNode = m_UnassignedCombinations.AddTail(pCombination);
    IndexCombinations();
    while (!m_UnassignedCombinations.IsEmpty())
    {
        // A combination with more lights than the device can have active would never fit: stop rather than loop.
        const uint32_t before = m_UnassignedCombinations.GetSize();
        BuildBatch(pBatchManager);
        if (m_UnassignedCombinations.GetSize() == before)
            break;
    }
}
