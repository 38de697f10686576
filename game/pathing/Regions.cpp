/*
 * Holds finished regions in arrays indexed by ID less the first ID, fills them from a build or
 * from a file, and writes them out. CreateFromRegionsEx puts the regions in place before it
 * measures the distances between neighbours, since that step looks from one region to another.
 * Save and Load share one field order, so a change in either needs its match in the other.
 * Renumber reuses a built container under new IDs and depends on m_WasBuilt, which a load leaves
 * false.
 */
#include "game/pathing/Regions.h"

#include "game/pathing/RegionsEx.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kRegionsBlockVersion = 101;
// Least bytes of a region record (version 100) and of a meta-region record.
constexpr uint32_t kRegionsLeastRegionBytes = 60;
constexpr uint32_t kRegionsLeastMetaRegionBytes = 16;

// Regions never built (a new level's records, a category its file had no record for) are the empty block: no tiles,
// no regions or meta regions, no links and a lookup of width and height 0. It reads back as the same empty container.
bool WriteUnbuiltRegions(V_File& file)
{
    // In the order Load reads them: version, tiles across, tiles deep, number of regions, number
    // of meta regions.
    for (const uint32_t value : {kRegionsBlockVersion, 0u, 0u, 0u, 0u})
        if (!V_WriteU32(file, value))
            return false;
    return V_WriteU8(file, 0) && V_WriteU32(file, 0) && V_WriteU32(file, 0);
}

// The rest of the empty block, after its counts.
bool ReadUnbuiltRegionsTail(V_File& file)
{
    uint8_t hasLinks = 1;
    uint32_t lookupWidth = 1, lookupHeight = 1;
    return V_ReadU8(file, hasLinks) && hasLinks == 0 && V_ReadU32(file, lookupWidth) && lookupWidth == 0 &&
           V_ReadU32(file, lookupHeight) && lookupHeight == 0;
}
} // namespace

Regions::~Regions()
{
    m_pTerrain = nullptr;
    Free();
}

void Regions::SetTerrain(const V_Terrain* pTerrain)
{
    V_ASSERT(pTerrain);
    m_pTerrain = pTerrain;
}

// Leaves m_pTerrain alone, so a terrain given through SetTerrain survives a Load, which starts by
// calling this.
void Regions::Free()
{
    m_pRegions.reset();
    // The regions' neighbour arrays lie in this store, so the regions go first and none is left
    // pointing into released chunks.
    m_NeighborStore.Free();
    m_pMetaRegions.reset();
    m_pMasterMetaLinks.reset();
    m_pCurrentMetaLinks.reset();
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumRegions = m_NumMetaRegions = 0;
    m_RegionLookup.Free();
    m_WasBuilt = false;
}

void Regions::CreateFromRegionsEx(const RegionsEx* pRegionsEx)
{
    Free();
    V_ASSERT(pRegionsEx);
    if (!pRegionsEx)
        return;
    m_pTerrain = pRegionsEx->GetTerrain();
    V_ASSERT(m_pTerrain);
    m_NumTilesAcross = pRegionsEx->GetNumTilesAcross();
    m_NumTilesDeep = pRegionsEx->GetNumTilesDeep();
    V_ASSERT(m_NumTilesAcross > 0);
    V_ASSERT(m_NumTilesDeep > 0);
    // Leaving here keeps m_pRegions null, which makes Save write the empty block.
    if (!m_pTerrain || !m_NumTilesAcross || !m_NumTilesDeep)
        return;

    const RegionsEx::RegionList& regions = pRegionsEx->GetRegions();
    m_NumRegions = static_cast<uint32_t>(regions.size());
    m_pRegions = std::make_unique<Region[]>(m_NumRegions);
    for (const auto& region : regions)
    {
        // The build's list was last sorted by neighbour count, so the slot comes from the ID, not
        // from the position: with a first ID of 100, region 103 goes to slot 3. An ID below the
        // first would wrap to a huge index and fail the test that follows.
        const uint32_t index = region->m_RegionID - pRegionsEx->GetFirstRegionID();
        if (index < m_NumRegions)
            m_pRegions[index].CreateFromRegionEx(m_pTerrain, region.get(), m_NumTilesAcross, m_NeighborStore);
    }
    const MetaRegionEx::List& metaRegions = pRegionsEx->GetMetaRegions();
    m_NumMetaRegions = static_cast<uint32_t>(metaRegions.size());
    m_pMetaRegions = std::make_unique<MetaRegion[]>(m_NumMetaRegions);
    for (const auto& metaRegion : metaRegions)
    {
        const uint32_t index = metaRegion->m_MetaRegionID - pRegionsEx->GetFirstMetaRegionID();
        if (index < m_NumMetaRegions)
            m_pMetaRegions[index].CreateFromMetaRegionEx(metaRegion.get());
    }
    // A build of too many meta regions for the matrices has none, and the block says so.
    if (pRegionsEx->GetMasterMetaLinks() && pRegionsEx->GetCurrentMetaLinks())
    {
        m_pMasterMetaLinks = std::make_unique<V_BitArray>(*pRegionsEx->GetMasterMetaLinks());
        m_pCurrentMetaLinks = std::make_unique<V_BitArray>(*pRegionsEx->GetCurrentMetaLinks());
    }
    ComputeNeighborDistances(pRegionsEx->GetFirstRegionID());
    m_RegionLookup.Build(m_NumTilesAcross, m_NumTilesDeep, pRegionsEx->GetRegionTileMap());
    m_WasBuilt = true;
}

void Regions::ComputeNeighborDistances(uint32_t firstRegionID)
{
    V_ASSERT(m_pRegions);
    for (uint32_t i = 0; i < GetNumRegions(); ++i)
        m_pRegions[i].ComputeNeighborDistances(m_pRegions.get(), m_NumRegions, firstRegionID);
}

bool Regions::Renumber(uint32_t firstRegionID, uint32_t firstMetaRegionID)
{
    if (!m_WasBuilt || !m_pTerrain || !m_pRegions)
        return false;
    const uint64_t numRegions = m_NumRegions;
    // Without regions there is no old first ID to read; taking the new one makes the shift 0.
    const uint32_t oldFirst = numRegions ? m_pRegions[0].m_RegionID : firstRegionID;
    const uint32_t oldMetaFirst = GetNumMetaRegions() ? m_pMetaRegions[0].m_MetaRegionID : firstMetaRegionID;
    // The sums are in 64 bits, and the tests come before the first write. Both the old and the new
    // range must fit the lookup, because larger IDs have already merged into its no-region value
    // and cannot be shifted back. With 1,000 regions the highest first ID accepted is 64,535,
    // whose last region is 65,534.
    if (firstRegionID + numRegions > INVALID_REGION_ID ||
        std::max(oldFirst, firstRegionID) + numRegions > REGION_LOOKUP_NO_REGION)
        return false;
    // Unsigned differences wrap, so going from first ID 500 to 200 gives 2^32 - 300, and adding
    // that to 510 gives 210.
    const uint32_t shift = firstRegionID - oldFirst, metaShift = firstMetaRegionID - oldMetaFirst;
    const auto move = [](uint32_t& ID, uint32_t by)
    {
        // The invalid ID means no region and has to stay recognisable, so it is not moved.
        if (ID != INVALID_REGION_ID)
            ID += by;
    };
    const V_Vector& origin = m_pTerrain->GetOrigin();
    for (uint32_t i = 0; i < m_NumRegions; ++i)
    {
        Region& region = m_pRegions[i];
        move(region.m_RegionID, shift);
        move(region.m_MetaRegionID, metaShift);
        for (uint32_t k = 0; k < region.m_NumNeighbors; ++k)
        {
            move(region.m_pNeighbors[k].m_RegionID, shift);
            move(region.m_pNeighbors2[k].m_RegionID, shift);
        }
        // Centres are stored from the tile (0, 0) corner, so the origin is added only to ask for
        // the height; x and y stay as they are.
        region.m_Center.z =
            m_pTerrain->GetHeightAt(origin.x + region.m_Center.x, origin.y + region.m_Center.y) + kRegionCentreLift;
    }
    for (uint32_t i = 0; i < GetNumMetaRegions(); ++i)
    {
        MetaRegion& metaRegion = m_pMetaRegions[i];
        move(metaRegion.m_MetaRegionID, metaShift);
        for (uint32_t k = 0; k < metaRegion.m_NumNeighbors; ++k)
            move(metaRegion.m_pNeighbors[k], metaShift);
    }
    m_RegionLookup.ShiftRegionIDs(shift);
    // Runs after the loop because the centre heights may have changed, and because neighbour IDs
    // are turned into array positions with the new first ID.
    ComputeNeighborDistances(firstRegionID);
    return true;
}

bool Regions::Save(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    // A build that found no regions still has a non-null array of length 0, so it takes the full
    // path below and keeps its tile counts and lookup.
    if (!m_pRegions)
        return WriteUnbuiltRegions(file);
    if (!V_WriteU32(file, kRegionsBlockVersion) || !V_WriteU32(file, m_NumTilesAcross) ||
        !V_WriteU32(file, m_NumTilesDeep) || !V_WriteU32(file, GetNumRegions()) ||
        !V_WriteU32(file, GetNumMetaRegions()))
        return false;
    for (uint32_t i = 0; i < GetNumRegions(); ++i)
        if (!m_pRegions[i].Save(file))
            return false;
    for (uint32_t i = 0; i < GetNumMetaRegions(); ++i)
        if (!m_pMetaRegions[i].Save(file))
            return false;
    // Load reads the matrices only when this byte is not zero, the current one before the master
    // one.
    const bool hasLinks = m_pMasterMetaLinks && m_pCurrentMetaLinks;
    if (!V_WriteU8(file, hasLinks ? 1 : 0))
        return false;
    if (hasLinks && (!m_pCurrentMetaLinks->WriteToFile(file) || !m_pMasterMetaLinks->WriteToFile(file)))
        return false;
    return m_RegionLookup.Save(file);
}

// A failure partway leaves what was read so far in the container until the next Free or Load.
bool Regions::Load(V_File& file)
{
    Free();
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version != kRegionsBlockVersion)
        return false; // 100 carries nothing this reader can use; any other version has an unknown layout
    uint32_t across = 0, deep = 0, numRegions = 0, numMetaRegions = 0;
    if (!V_ReadU32(file, across) || !V_ReadU32(file, deep) ||
        !V_ReadCount(file, kRegionsLeastRegionBytes, numRegions) ||
        !V_ReadCount(file, kRegionsLeastMetaRegionBytes, numMetaRegions))
        return false;
    // Zero in just one dimension fails. The empty block returns with m_pRegions still null, so it
    // is saved again as the same empty block.
    if (across == 0 || deep == 0)
        return across == 0 && deep == 0 && numRegions == 0 && numMetaRegions == 0 && ReadUnbuiltRegionsTail(file);
    m_NumTilesAcross = across;
    m_NumTilesDeep = deep;
    m_pRegions = std::make_unique<Region[]>(numRegions);
    m_NumRegions = numRegions;
    std::vector<uint32_t> room;
    for (uint32_t i = 0; i < numRegions; ++i)
    {
        // Bound before the record is read, but its fields are looked at only after Load has
        // succeeded, as the conditions run from left to right.
        const Region& region = m_pRegions[i];
        // Lookups by ID find a region at its ID less the first one's, so the IDs must run on without a gap.
        if (!m_pRegions[i].Load(file, room, m_NeighborStore) || region.m_MinTileX > region.m_MaxTileX ||
            region.m_MaxTileX >= across || region.m_MinTileY > region.m_MaxTileY || region.m_MaxTileY >= deep ||
            region.m_RegionID != m_pRegions[0].m_RegionID + i)
            return false;
    }
    m_pMetaRegions = std::make_unique<MetaRegion[]>(numMetaRegions);
    m_NumMetaRegions = numMetaRegions;
    for (uint32_t i = 0; i < numMetaRegions; ++i)
        if (!m_pMetaRegions[i].Load(file))
            return false;
    uint8_t hasLinks = 0;
    if (!V_ReadU8(file, hasLinks))
        return false;
    if (hasLinks)
    {
        // Multiplied in 64 bits: 70,000 meta regions would need 4.9 billion bits, more than 32
        // bits can count.
        const uint64_t numBits = uint64_t{numMetaRegions} * numMetaRegions;
        m_pCurrentMetaLinks = std::make_unique<V_BitArray>();
        m_pMasterMetaLinks = std::make_unique<V_BitArray>();
        if (!m_pCurrentMetaLinks->ReadFromFile(file) || m_pCurrentMetaLinks->GetNumBits() != numBits ||
            !m_pMasterMetaLinks->ReadFromFile(file) || m_pMasterMetaLinks->GetNumBits() != numBits)
            return false;
    }
    // The lookup carries its own width and height, which must agree with the block's, or its rows
    // would not match the tiles of the regions.
    return m_RegionLookup.Load(file) && m_RegionLookup.GetTileWidth() == across &&
           m_RegionLookup.GetTileHeight() == deep;
}
