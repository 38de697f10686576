#pragma once
// A connected group of regions of one roadblock group while the region builder works on it, with the meta regions it
// touches, and the walks that fill the reachability matrices from it.

#include "game/pathing/PassabilityMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class V_BitArray;

class MetaRegionEx
{
public:
    using List = std::vector<std::unique_ptr<MetaRegionEx>>;

    // Nothing for no meta region or this one; each neighbour once, in the order found.
    void AddNeighbor(uint32_t ID);

    // Marks, for the origin, every meta region reached from this one (both directions). The current links pass only
    // through open meta regions.
    void FillMasterLinks(const List* pMetaRegionList, const MetaRegionEx* pOriginalMetaRegion, V_BitArray* pMasterLinks,
                         uint32_t firstMetaRegionID) const;
    void FillCurrentLinks(const List* pMetaRegionList, const MetaRegionEx* pOriginalMetaRegion,
                          V_BitArray* pCurrentLinks, uint32_t firstMetaRegionID) const;

    uint32_t m_MetaRegionID = INVALID_REGION_ID;
    int32_t m_RoadblockGroupID = -1;
    uint8_t m_Open = 1;
    std::vector<uint32_t> m_Neighbors;

private:
    void FillLinks(const List* pMetaRegionList, const MetaRegionEx* pOrigin, V_BitArray* pLinks, uint32_t first,
                   bool openOnly) const;
};
