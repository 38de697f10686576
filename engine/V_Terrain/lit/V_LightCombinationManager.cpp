/*
 * Keeps one reference-counted entry for each distinct set of lights, then packs the sets greedily
 * into batches limited by the number of lights active at once. FindOrCreateCombination collects
 * the sets; BuildBatches then indexes them and calls BuildBatch until no set is left or a round
 * assigns none. A round picks a large set that fits and has few overlaps, adds the sets it
 * contains, and goes on from its overlaps. The indices used in the search are positions in
 * m_LightCombinations at the last IndexCombinations, so a change to that list needs a new
 * BuildBatches.
 */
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

    // Must stay declared ahead of m_pEnd: members are initialised in declaration order, and the
    // end is computed from this pointer.
    const uint16_t* m_pBegin;
    const uint16_t* m_pEnd;
};
} // namespace

V_LightCombinationManager::V_LightCombinationManager()
{
    m_LightCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
    m_UnassignedCombinations.Init(MANAGER_LIST_SIZE, MANAGER_LIST_SIZE);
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
    return true;
}

void V_LightCombinationManager::Shutdown()
{
    Clear();
    m_LightCombinations.FreeAll();
    m_UnassignedCombinations.FreeAll();
    m_MaxLights = m_MaxLightsPerLeafNode = 0;
}

void V_LightCombinationManager::Clear()
{
    // m_SortedCombinations stores nodes of this list, so the two are emptied together.
    m_LightCombinations.Clear();
    m_SortedCombinations.clear();
    m_UnassignedCombinations.RemoveAll();
    m_CandidateCombinations.clear();
}

V_LightCombinationHandle V_LightCombinationManager::FindOrCreateCombination(const V_LightCombinationData& data)
{
    // Every lit item of a frame asks, so the sorted list is searched through its handles rather than walked.
    const auto at = std::lower_bound(m_SortedCombinations.begin(), m_SortedCombinations.end(), data,
                                     [](V_LightCombinationHandle hCombination, const V_LightCombinationData& key)
                                     { return hCombination->element.m_LightCombinationData < key; });
    if (at != m_SortedCombinations.end() && (*at)->element.m_LightCombinationData == data)
    {
        ++(*at)->element.m_NumReferences;
        return *at;
    }
    V_LightCombination temporary;
    const bool success = temporary.Init(data);
    V_ASSERT(success);
    if (!success)
        return V_INVALID_HANDLE;
    temporary.m_NumReferences = 1;
    // One position serves both containers, which keeps the list and the vector in the same order:
    // with {3} and {1, 2} stored, {5} goes before {1, 2}, and {1, 4} goes to the tail.
    // IndexCombinations numbers the sets in this order.
    const V_LightCombinationHandle hNew = at != m_SortedCombinations.end()
                                              ? m_LightCombinations.InsertBefore(temporary, *at)
                                              : m_LightCombinations.AddTail(temporary);
    if (hNew)
        m_SortedCombinations.insert(at, hNew);
    return hNew;
}

V_LightCombination* V_LightCombinationManager::GetCombination(V_LightCombinationHandle hLightCombination) const
{
    V_ASSERT(hLightCombination != V_INVALID_HANDLE);
    return m_LightCombinations.GetElement(hLightCombination);
}

// Counts the lights of this set that the current batch still lacks: 5 lights with 3 in the batch
// give 2. The minimum keeps the unsigned difference from wrapping.
uint32_t V_LightCombinationManager::NumNewLights(uint32_t index) const
{
    return m_Entries[index].m_NumLights - std::min(m_Entries[index].m_NumLights, m_Entries[index].m_NumInBatch);
}

// The result is a set's total size, while the fit is judged by its new lights: with a capacity of
// 2, a set of 6 lights with 5 in the batch fits and gives 6.
uint32_t V_LightCombinationManager::GetMaxFittingLightCount(uint32_t capacity) const
{
    uint32_t max = 0;
    for (uint32_t index : m_CandidateCombinations)
        if (NumNewLights(index) <= capacity)
            max = std::max<uint32_t>(max, m_Entries[index].m_NumLights);
    return max;
}

// Size comes first and overlaps second: among the fitting sets with the most lights, the one with
// the fewest overlaps wins, and the earliest on a tie. The output index is written only when the
// result is true.
bool V_LightCombinationManager::FindBestCombination(bool fromCandidates, uint32_t capacity, uint32_t& found)
{
    if (capacity == 0)
        return false;
    uint32_t best = V_MAX_ULONG;
    // Nothing beats a combination without overlaps: the first one found wins.
    const auto consider = [&](uint32_t index)
    {
        const uint32_t overlaps = GetOverlaps(index);
        if (overlaps < best)
        {
            best = overlaps;
            found = index;
        }
        return best == 0;
    };
    if (fromCandidates)
    {
        const uint32_t max = GetMaxFittingLightCount(capacity);
        if (max == 0)
            return false;
        for (uint32_t index : m_CandidateCombinations)
            if (m_Entries[index].m_NumLights == max && NumNewLights(index) <= capacity && consider(index))
                break;
        return best != V_MAX_ULONG;
    }
    // The unassigned by light count: the first count with one that fits is the most that fit.
    for (uint32_t count = V_MAX_LIGHTS_PER_COMBINATION; count > 0 && best == V_MAX_ULONG; --count)
    {
        std::vector<uint32_t>& unassigned = m_ByLightCount[count];
        // A set no larger than the capacity fits whatever the batch holds. A larger one can still
        // fit through shared lights: 5 lights with 2 in the batch need a capacity of 3.
        const bool allFit = count <= capacity;
        size_t kept = 0;
        size_t at = 0;
        for (; at < unassigned.size(); ++at)
        {
            const uint32_t index = unassigned[at];
            if (m_Entries[index].m_Assigned)
                continue;
            // Assigned sets drop out as the scan passes them, so later scans are shorter. With [2,
            // 4, 9, 12], where 2 is assigned and 4 has no overlaps, the scan stops with kept at 1
            // and at at 2; the tail 9, 12 then moves down to give [4, 9, 12].
            unassigned[kept++] = index;
            if ((allFit || NumNewLights(index) <= capacity) && consider(index))
            {
                ++at;
                break;
            }
        }
        unassigned.erase(std::copy(unassigned.begin() + static_cast<std::ptrdiff_t>(at), unassigned.end(),
                                   unassigned.begin() + static_cast<std::ptrdiff_t>(kept)),
                         unassigned.end());
    }
    return best != V_MAX_ULONG;
}

uint32_t V_LightCombinationManager::GetOverlaps(uint32_t index)
{
    Entry& entry = m_Entries[index];
    if (entry.m_OverlapsDirty)
    {
        entry.m_CachedOverlaps = CountOverlaps(index, false);
        entry.m_OverlapsDirty = 0;
    }
    return entry.m_CachedOverlaps;
}

void V_LightCombinationManager::IndexCombinations()
{
    for (auto& combinations : m_CombinationsByLight)
        combinations.clear();
    for (auto& unassigned : m_ByLightCount)
        unassigned.clear();
    const uint32_t numCombinations = m_LightCombinations.GetSize();
    m_Entries.clear();
    m_Entries.reserve(numCombinations);
    // Each light's bit, modulo 64: a set's mask has every bit of its subsets' masks.
    std::vector<uint64_t> masks;
    masks.reserve(numCombinations);
    V_LightCombinationHandle hNode = nullptr;
    for (V_LightCombination* pCombination = m_LightCombinations.GetHead(hNode); pCombination;
         pCombination = m_LightCombinations.GetNextNode(hNode))
    {
        const uint32_t index = static_cast<uint32_t>(m_Entries.size());
        const LightIDs lights(pCombination);
        const auto numLights = static_cast<uint8_t>(lights.end() - lights.begin());
        uint64_t mask = 0;
        for (uint16_t lightID : lights)
        {
            mask |= uint64_t{1} << (lightID % 64);
            // Both vectors grow together, so AddLightToBatch can check the size of one and index
            // both.
            if (lightID >= m_CombinationsByLight.size())
            {
                m_CombinationsByLight.resize(lightID + 1u);
                m_LightInBatch.resize(lightID + 1u, 0);
            }
            m_CombinationsByLight[lightID].push_back(index);
        }
        masks.push_back(mask);
        m_Entries.push_back({pCombination, hNode, 0, 0, numLights, 0, 0, 1, nullptr});
        // This list is only appended to here, so BuildBatches empties it beforehand. The stored
        // node lets AssignToBatch remove the set without a search.
        m_Entries.back().m_UnassignedNode = m_UnassignedCombinations.AddTail(pCombination);
        m_ByLightCount[numLights].push_back(index);
    }
    // Lights that are gone (their IDs are not reused soon) keep no list, so the lists do not pile up over edits.
    for (auto& combinations : m_CombinationsByLight)
        if (combinations.empty() && combinations.capacity() != 0)
            std::vector<uint32_t>().swap(combinations);
    // These only grow, so their inner vectors keep their memory from one build to the next. Slots
    // past the current number of sets may hold old indices, but no current index reaches them.
    if (m_Children.size() < numCombinations)
    {
        m_Children.resize(numCombinations);
        m_Parents.resize(numCombinations);
    }
    for (uint32_t i = 0; i < numCombinations; ++i)
    {
        m_Children[i].clear();
        m_Parents[i].clear();
    }
    // A parent has all of a child's lights, so it is listed under the child's least shared one.
    for (uint32_t child = 0; child < numCombinations; ++child)
    {
        const V_LightCombination* pChild = m_Entries[child].m_pCombination;
        // If light 2 is in 40 sets and light 7 in 3, the child {2, 7} is checked against those 3
        // only.
        const std::vector<uint32_t>* pFewest = nullptr;
        for (uint16_t lightID : LightIDs(pChild))
            if (!pFewest || m_CombinationsByLight[lightID].size() < pFewest->size())
                pFewest = &m_CombinationsByLight[lightID];
        if (!pFewest)
            continue;
        uint32_t previous = V_MAX_ULONG;
        for (uint32_t parent : *pFewest)
        {
            // A light given twice lists its combination twice.
            if (parent == child || parent == previous || (masks[child] & ~masks[parent]) != 0)
                continue;
            previous = parent;
            // Identifiers equal modulo 64 share a bit, so the mask can only rule sets out: {3, 69}
            // passes it for the child {3, 5}, and this exact test refuses it.
            if (pChild->IsParentCombination(m_Entries[parent].m_pCombination))
            {
                m_Parents[child].push_back(parent);
                m_Children[parent].push_back(child);
            }
        }
    }
    m_SearchMark = 0;
}

uint32_t V_LightCombinationManager::CountOverlaps(uint32_t index, bool fillLists)
{
    // A new number for each search makes earlier marks stale without a pass to reset them, so a
    // set reached through several children counts once.
    const uint32_t mark = ++m_SearchMark;
    if (fillLists)
    {
        m_FoundChildren.clear();
        m_FoundOverlaps.clear();
    }
    uint32_t count = 0;
    const auto reach = [&](uint32_t other)
    {
        Entry& entry = m_Entries[other];
        if (entry.m_Assigned || other == index || entry.m_SearchMark == mark)
            return;
        entry.m_SearchMark = mark;
        ++count;
        if (fillLists)
            m_FoundOverlaps.push_back(other);
    };
    // An overlap holds all lights of an unassigned child; a child overlaps too.
    for (uint32_t child : m_Children[index])
    {
        if (m_Entries[child].m_Assigned)
            continue;
        if (fillLists)
            m_FoundChildren.push_back(child);
        // A set is not among its own parents, so the child is reached separately. For {1, 2, 3}
        // with the child {2} and a third set {2, 5}, the count is 2: {2} here and {2, 5} through
        // the parents.
        reach(child);
        for (uint32_t parent : m_Parents[child])
            reach(parent);
    }
    if (fillLists)
    {
        // Index order is the order of m_LightCombinations, which the AddTail calls below keep. The
        // children need no sort, as IndexCombinations lists them in rising order.
        std::sort(m_FoundOverlaps.begin(), m_FoundOverlaps.end());
        V_LightCombination* pCombination = m_Entries[index].m_pCombination;
        pCombination->m_ChildCombinations.RemoveAll();
        pCombination->m_OverlappingCombinations.RemoveAll();
        for (uint32_t child : m_FoundChildren)
            pCombination->m_ChildCombinations.AddTail(m_Entries[child].m_pCombination);
        for (uint32_t overlap : m_FoundOverlaps)
            pCombination->m_OverlappingCombinations.AddTail(m_Entries[overlap].m_pCombination);
    }
    return count;
}

void V_LightCombinationManager::AssignToBatch(V_LitLeafNodeBatch* pBatch, uint32_t index)
{
    Entry& entry = m_Entries[index];
    pBatch->AddLightCombination(entry.m_hCombination);
    if (!entry.m_Assigned)
    {
        // The counts that change are those of the parents of an unassigned child of this combination, itself
        // included: they lose it as an overlap, or as a child with its overlaps.
        const auto dirty = [this](uint32_t child)
        {
            for (uint32_t parent : m_Parents[child])
                m_Entries[parent].m_OverlapsDirty = 1;
        };
        // Take {1}, {1, 2} and {1, 3}: assigning {1, 2} marks the parents of {1}, and the count of
        // {1, 3} falls from 2 to 1 when it is next asked for.
        dirty(index);
        for (uint32_t child : m_Children[index])
            if (!m_Entries[child].m_Assigned)
                dirty(child);
        entry.m_Assigned = 1;
        m_UnassignedCombinations.RemoveAt(entry.m_UnassignedNode);
        entry.m_UnassignedNode = nullptr;
    }
    const auto at = std::find(m_CandidateCombinations.begin(), m_CandidateCombinations.end(), index);
    if (at != m_CandidateCombinations.end())
        m_CandidateCombinations.erase(at);
}

void V_LightCombinationManager::AddLightToBatch(V_LitLeafNodeBatch* pBatch, uint16_t lightID)
{
    pBatch->AddLight(lightID);
    // The tally below must rise once per light and batch, or NumNewLights would report too few new
    // lights.
    if (lightID >= m_LightInBatch.size() || m_LightInBatch[lightID])
        return;
    m_LightInBatch[lightID] = 1;
    m_BatchLights.push_back(lightID);
    for (uint32_t index : m_CombinationsByLight[lightID])
        ++m_Entries[index].m_NumInBatch;
}

void V_LightCombinationManager::AddCombinationToBatch(V_LitLeafNodeBatch* pBatch, uint32_t index)
{
    V_ASSERT(pBatch);
    if (!pBatch)
        return;
    // Runs while the set's children can still be unassigned: once AssignToBatch has marked them,
    // the search skips them and they would be missing from m_FoundChildren.
    CountOverlaps(index, true);
    for (uint16_t lightID : LightIDs(m_Entries[index].m_pCombination))
        AddLightToBatch(pBatch, lightID);
    AssignToBatch(pBatch, index);
    // Children's lights are already in the batch.
    for (uint32_t child : m_FoundChildren)
        AssignToBatch(pBatch, child);
    m_CandidateCombinations.insert(m_CandidateCombinations.end(), m_FoundOverlaps.begin(), m_FoundOverlaps.end());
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
    // Returning here assigns nothing; BuildBatches then sees an unchanged list size and stops.
    if (!pNewBatch)
        return;
    m_CandidateCombinations.clear();
    for (uint16_t lightID : m_BatchLights)
    {
        m_LightInBatch[lightID] = 0;
        for (uint32_t index : m_CombinationsByLight[lightID])
            m_Entries[index].m_NumInBatch = 0;
    }
    m_BatchLights.clear();
    const uint32_t deviceMaximum = m_MaxLightsPerLeafNode;
    uint32_t capacity = deviceMaximum;
    for (;;)
    {
        uint32_t found = 0;
        // The unassigned sets are searched only when no candidate fits, so related sets are
        // gathered before unrelated ones take the remaining room.
        if (!(!m_CandidateCombinations.empty() && FindBestCombination(true, capacity, found)) &&
            !FindBestCombination(false, capacity, found))
            break;
        AddCombinationToBatch(pNewBatch, found);
        const uint32_t used = pNewBatch->m_LightIDs.GetSize();
        // With a limit of 8 and 5 lights used, 3 remain; a batch at or over the limit gives 0
        // instead of wrapping.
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
    m_CandidateCombinations.clear();
    // These flags outlive the entries, so one left from the last build would make AddLightToBatch
    // skip the tally for that light.
    for (uint16_t lightID : m_BatchLights)
        m_LightInBatch[lightID] = 0;
    m_BatchLights.clear();
    IndexCombinations();
    while (!m_UnassignedCombinations.IsEmpty())
    {
        // A combination with more lights than the device can have active would never fit: stop rather than loop.
        const uint32_t before = m_UnassignedCombinations.GetSize();
        BuildBatch(pBatchManager);
        // Sets without lights end the loop here as well, because FindBestCombination searches
        // light counts down to 1 only.
        if (m_UnassignedCombinations.GetSize() == before)
            break;
    }
}
