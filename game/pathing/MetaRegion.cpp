/*
 * Copies a MetaRegionEx into a compact record with a fixed neighbour array, and writes that record
 * to a file or reads it back. Creating and loading both start from Free, so nothing of an earlier
 * use survives them. The neighbour count and the array belong together, because Save walks the
 * array by the count alone.
 */
#include "game/pathing/MetaRegion.h"

#include "game/pathing/MetaRegionEx.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kMetaRegionRecordVersion = 100;
}

void MetaRegion::CreateFromMetaRegionEx(const MetaRegionEx* pMetaRegionEx)
{
    V_ASSERT(pMetaRegionEx);
    Free();
    if (!pMetaRegionEx)
        return;
    m_MetaRegionID = pMetaRegionEx->m_MetaRegionID;
    m_RoadblockGroupID = pMetaRegionEx->m_RoadblockGroupID;
    // The record starts open whatever the source's own flag says.
    m_Open = 1;
    m_NumNeighbors = static_cast<uint32_t>(pMetaRegionEx->m_Neighbors.size());
    if (m_NumNeighbors)
    {
        m_pNeighbors = std::make_unique<uint32_t[]>(m_NumNeighbors);
        for (uint32_t i = 0; i < m_NumNeighbors; ++i)
            m_pNeighbors[i] = pMetaRegionEx->m_Neighbors[i];
    }
}

void MetaRegion::Free()
{
    m_MetaRegionID = INVALID_REGION_ID;
    m_RoadblockGroupID = -1;
    m_Open = 1;
    m_NumNeighbors = 0;
    m_pNeighbors.reset();
}

bool MetaRegion::Save(V_File& file) const
{
    if (!V_WriteU32(file, kMetaRegionRecordVersion) || !V_WriteU32(file, m_MetaRegionID) ||
        !V_WriteU32(file, m_NumNeighbors) || !V_WriteI32(file, m_RoadblockGroupID))
        return false;
    for (uint32_t i = 0; i < m_NumNeighbors; ++i)
        if (!V_WriteU32(file, m_pNeighbors[i]))
            return false;
    return true;
}

// A record of another version fails the read: its layout is unknown.
bool MetaRegion::Load(V_File& file)
{
    Free();
    uint32_t count = 0;
    // The fields come in the order Save writes them. The count waits in a local, so m_NumNeighbors
    // stays 0 until the array is there to match it.
    if (!V_ReadExpectedU32(file, kMetaRegionRecordVersion) || !V_ReadU32(file, m_MetaRegionID) ||
        !V_ReadCount(file, 4, count) || !V_ReadI32(file, m_RoadblockGroupID))
        return false;
    if (count == 0)
        return true;
    m_pNeighbors = std::make_unique<uint32_t[]>(count);
    m_NumNeighbors = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!V_ReadU32(file, m_pNeighbors[i]))
            return false;
    return true;
}
