#include "V_Terrain/lit/V_LightCombinationManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <algorithm>

namespace
{
constexpr uint32_t MANAGER_LIST_SIZE = 32;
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
        for (uint32_t i = 0; i < pCombination->GetNumLights(); ++i)
            if (!pBatch->HasLight(pCombination->GetLightID(i)))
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
    SearchNode hNode = nullptr;
    for (V_LightCombination* pCombination = pSearchList->GetHead(hNode); pCombination;
         pCombination = pSearchList->GetNextNode(hNode, hNode))
    {
        if (pCombination->m_DoesNotFit || pCombination->GetNumLights() != max)
            continue;
        pCombination->BuildChildList(&m_UnassignedCombinations);
        pCombination->BuildOverlapList(&m_UnassignedCombinations);
        if (pCombination->m_OverlappingCombinations.GetSize() < best)
        {
            best = pCombination->m_OverlappingCombinations.GetSize();
            hFoundCombo = hNode;
        }
    }
    return hFoundCombo != nullptr;
}

void V_LightCombinationManager::AssignToBatch(V_LitLeafNodeBatch* pBatch, V_LightCombination* pLightCombination)
{
    V_LightCombinationHandle hFoundHandle = V_INVALID_HANDLE;
    const bool success = m_LightCombinations.FindSorted(*pLightCombination, true, hFoundHandle);
    V_ASSERT(success);
    V_ASSERT(hFoundHandle != V_INVALID_HANDLE);
    if (hFoundHandle != V_INVALID_HANDLE)
        pBatch->AddLightCombination(hFoundHandle);
    SearchNode hUnassigned = nullptr;
    if (m_UnassignedCombinations.FindSorted(pLightCombination, true, hUnassigned))
        m_UnassignedCombinations.RemoveAt(hUnassigned);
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
        pBatch->AddLight(pLightCombination->GetLightID(i));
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
        m_UnassignedCombinations.AddTail(pCombination);
    while (!m_UnassignedCombinations.IsEmpty())
    {
        // A combination with more lights than the device can have active would never fit: stop rather than loop.
        const uint32_t before = m_UnassignedCombinations.GetSize();
        BuildBatch(pBatchManager);
        if (m_UnassignedCombinations.GetSize() == before)
            break;
    }
}
