/*
 * Turns a map of 32-bit region IDs into one buffer of four-byte runs per row, and moves those
 * buffers to and from a file. Build sizes each buffer with CountRuns and then fills it with
 * EncodeLine, so the two must split a row at the same places; both compare IDs through RegionRunID
 * for that reason. Free depends on the tile height to release the rows, so the height and the row
 * arrays have to change together.
 */
#include "game/pathing/RegionLookup2.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// IDs from 65,535 up all become the no-region value, so adjacent tiles of regions 70,000 and
// 70,001 end up in one run.
uint16_t RegionRunID(uint32_t regionID)
{
    return regionID < REGION_LOOKUP_NO_REGION ? static_cast<uint16_t>(regionID) : REGION_LOOKUP_NO_REGION;
}

void WriteRegionRun(uint8_t*& out, uint16_t id, uint32_t count)
{
    V_WriteU16(out, id);
    V_WriteU16(out + 2, static_cast<uint16_t>(count));
    out += 4;
}
} // namespace

void RegionLookup2::Build(uint32_t TileWidth, uint32_t TileHeight, const uint32_t* pRegionMap)
{
    V_ASSERT(TileWidth);
    V_ASSERT(TileHeight);
    V_ASSERT(pRegionMap);
    Free();
    if (!TileWidth || !TileHeight || !pRegionMap)
        return;
    m_TileWidth = TileWidth;
    m_TileHeight = TileHeight;
    m_pLineLengths = new uint32_t[TileHeight]();
    m_ppData = new uint8_t*[TileHeight]();
    for (uint32_t y = 0; y < TileHeight; ++y)
    {
        m_pLineLengths[y] = 4 * CountRuns(y, pRegionMap);
        m_ppData[y] = new uint8_t[m_pLineLengths[y]];
        EncodeLine(y, pRegionMap, m_ppData[y]);
    }
}

uint32_t RegionLookup2::CountRuns(uint32_t row, const uint32_t* pRegionMap) const
{
    V_ASSERT(m_TileWidth);
    V_ASSERT(m_TileHeight);
    V_ASSERT(pRegionMap);
    if (!pRegionMap || m_TileWidth < 2 || row >= m_TileHeight)
        return 1;
    const uint32_t* line = pRegionMap + static_cast<size_t>(row) * m_TileWidth;
    uint32_t runs = 1;
    for (uint32_t x = 1; x < m_TileWidth; ++x)
        runs += RegionRunID(line[x]) != RegionRunID(line[x - 1]) ? 1 : 0;
    return runs;
}

void RegionLookup2::EncodeLine(uint32_t row, const uint32_t* pRegionMap, uint8_t* pLine) const
{
    V_ASSERT(m_TileWidth);
    V_ASSERT(m_TileHeight);
    V_ASSERT(pRegionMap);
    V_ASSERT(pLine);
    if (!pRegionMap || !pLine || !m_TileWidth || row >= m_TileHeight)
        return;
    const uint32_t* line = pRegionMap + static_cast<size_t>(row) * m_TileWidth;
    uint16_t current = RegionRunID(line[0]);
    // The tile that opens a run is not counted, so the row 7 7 7 9 is written as (7, 2) and (9,
    // 0).
    uint32_t count = 0;
    for (uint32_t x = 1; x < m_TileWidth; ++x)
    {
        if (RegionRunID(line[x]) == current)
        {
            ++count;
            continue;
        }
        WriteRegionRun(pLine, current, count);
        current = RegionRunID(line[x]);
        count = 0;
    }
    // No change of ID follows the last run to close it, so it is written here.
    WriteRegionRun(pLine, current, count);
}

void RegionLookup2::Free()
{
    delete[] m_pLineLengths;
    if (m_ppData)
    {
        // Rows that were not reached yet are null, because the pointer array starts zeroed, and
        // deleting null does nothing. This lets a load that stopped halfway be freed.
        for (uint32_t y = 0; y < m_TileHeight; ++y)
            delete[] m_ppData[y];
        delete[] m_ppData;
    }
    m_pLineLengths = nullptr;
    m_ppData = nullptr;
    m_TileWidth = m_TileHeight = 0;
}

void RegionLookup2::ShiftRegionIDs(uint32_t shift)
{
    for (uint32_t y = 0; y < m_TileHeight; ++y)
        for (uint32_t at = 0; at + 4 <= m_pLineLengths[y]; at += 4)
        {
            uint8_t* pRun = m_ppData[y] + at;
            const uint16_t id = V_ReadU16(pRun);
            // The sum wraps, so a shift downwards works too: moving by -3 arrives as 2^32 - 3, and
            // ID 10 becomes 7.
            if (id != REGION_LOOKUP_NO_REGION)
                V_WriteU16(pRun, static_cast<uint16_t>(id + shift));
        }
}

bool RegionLookup2::Save(V_File& file) const
{
    V_ASSERT(m_TileWidth);
    V_ASSERT(m_TileHeight);
    V_ASSERT(m_pLineLengths);
    V_ASSERT(m_ppData);
    if (!V_WriteU32(file, m_TileWidth) || !V_WriteU32(file, m_TileHeight))
        return false;
    for (uint32_t y = 0; y < m_TileHeight; ++y)
        if (!V_WriteU32(file, m_pLineLengths[y]))
            return false;
    for (uint32_t y = 0; y < m_TileHeight; ++y)
        if (m_pLineLengths[y] && !file.Write(m_ppData[y], 1, m_pLineLengths[y]))
            return false;
    return true;
}

bool RegionLookup2::Load(V_File& file)
{
    Free();
    uint32_t width = 0, height = 0;
    if (!V_ReadU32(file, width) || !V_ReadCount(file, 4, height))
        return false;
    m_TileWidth = width;
    m_TileHeight = height;
    m_pLineLengths = new uint32_t[height]();
    m_ppData = new uint8_t*[height]();
    // Summed in 64 bits so that many large row lengths cannot wrap to a small total and pass the
    // check below, which comes before a row buffer is allocated.
    uint64_t total = 0;
    for (uint32_t y = 0; y < height; ++y)
    {
        if (!V_ReadU32(file, m_pLineLengths[y]) || m_pLineLengths[y] % 4 != 0)
            return false;
        total += m_pLineLengths[y];
    }
    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(file, remaining) || total > remaining)
        return false;
    for (uint32_t y = 0; y < height; ++y)
    {
        m_ppData[y] = new uint8_t[m_pLineLengths[y]];
        if (m_pLineLengths[y] && !file.Read(m_ppData[y], 1, m_pLineLengths[y]))
            return false;
    }
    return true;
}
