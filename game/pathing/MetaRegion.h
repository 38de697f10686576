#pragma once
// A finished meta region of the regions container: its ID, roadblock group and the meta regions it touches.

#include "game/pathing/PassabilityMap.h"

#include <cstdint>
#include <memory>

class MetaRegionEx;
class V_File;

class MetaRegion
{
public:
    void CreateFromMetaRegionEx(const MetaRegionEx* pMetaRegionEx);
    void Free();

    bool Save(V_File& file) const;
    bool Load(V_File& file);

    uint32_t m_MetaRegionID = INVALID_REGION_ID;
    int32_t m_RoadblockGroupID = -1;
    uint8_t m_Open = 1; // not stored
    uint32_t m_NumNeighbors = 0;
    std::unique_ptr<uint32_t[]> m_pNeighbors;
};
