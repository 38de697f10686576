/*
 * Collects the neighbours of a meta region and walks them to fill square link matrices. The two
 * public fills share one walk and differ only in whether closed meta regions stop it. An ID less
 * the first ID is a position in the list, so the list must be in ID order without gaps.
 */
#include "game/pathing/MetaRegionEx.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

void MetaRegionEx::AddNeighbor(uint32_t ID)
{
    if (ID == INVALID_REGION_ID || ID == m_MetaRegionID)
        return;
    if (std::find(m_Neighbors.begin(), m_Neighbors.end(), ID) == m_Neighbors.end())
        m_Neighbors.push_back(ID);
}

void MetaRegionEx::FillMasterLinks(const List* pMetaRegionList, const MetaRegionEx* pOriginalMetaRegion,
                                   V_BitArray* pMasterLinks, uint32_t firstMetaRegionID) const
{
    V_ASSERT(pMetaRegionList);
    V_ASSERT(pOriginalMetaRegion);
    V_ASSERT(pMasterLinks);
    FillLinks(pMetaRegionList, pOriginalMetaRegion, pMasterLinks, firstMetaRegionID, false);
}

void MetaRegionEx::FillCurrentLinks(const List* pMetaRegionList, const MetaRegionEx* pOriginalMetaRegion,
                                    V_BitArray* pCurrentLinks, uint32_t firstMetaRegionID) const
{
    V_ASSERT(pMetaRegionList);
    V_ASSERT(pOriginalMetaRegion);
    V_ASSERT(pCurrentLinks);
    FillLinks(pMetaRegionList, pOriginalMetaRegion, pCurrentLinks, firstMetaRegionID, true);
}

// A walk with its own stack: the depth would otherwise reach the meta-region count. Only the set reached matters,
// and a meta region whose bit is already set is neither marked nor passed through, as in a recursive walk.
void MetaRegionEx::FillLinks(const List* pList, const MetaRegionEx* pOrigin, V_BitArray* pLinks, uint32_t first,
                             bool openOnly) const
{
    if (!pList || !pOrigin || !pLinks)
        return;
    const uint64_t n = pList->size();
    const auto at = [&](uint32_t ID) -> const MetaRegionEx*
    {
        const uint64_t index = uint64_t{ID} - first;
        return ID >= first && index < n ? (*pList)[static_cast<size_t>(index)].get() : nullptr;
    };
    // An ID below first wraps to a huge 64-bit number, so the one test rejects both sides of the
    // range.
    const uint64_t origin = uint64_t{pOrigin->m_MetaRegionID} - first;
    if (origin >= n)
        return;
    std::vector<const MetaRegionEx*> stack{this};
    while (!stack.empty())
    {
        const MetaRegionEx* m = stack.back();
        stack.pop_back();
        const uint64_t self = uint64_t{m->m_MetaRegionID} - first;
        if (self >= n)
            continue;
        // Row origin, column self: with n = 4, first = 10, origin 12 and self 13, the bit is 2 * 4
        // + 3 = 11 and its mirror 3 * 4 + 2 = 14. The bit is also the visited mark that ends the
        // walk on cycles.
        const uint64_t bit = origin * n + self;
        if (bit >= pLinks->GetNumBits() || pLinks->IsBitSet(static_cast<uint32_t>(bit)))
            continue;
        pLinks->SetBit(static_cast<uint32_t>(bit), true);
        pLinks->SetBit(static_cast<uint32_t>(self * n + origin), true);
        // Closed neighbours are not pushed in an open-only walk, so this stops only a closed
        // starting meta region, which is marked but leads nowhere.
        if (openOnly && !(m->m_Open & 1))
            continue;
        // Pushed in reverse, so that the first neighbour is popped first.
        for (auto it = m->m_Neighbors.rbegin(); it != m->m_Neighbors.rend(); ++it)
            if (const MetaRegionEx* next = at(*it); next && (!openOnly || (next->m_Open & 1)))
                stack.push_back(next);
    }
}
