#pragma once
// The finished regions of one terrain layer and pathing category: the regions by ID, the meta regions by ID, the
// master and current meta-link matrices and the run-length region lookup. Filled from a region build or from the
// regions block of the level file, and writes that block.

#include "game/pathing/MetaRegion.h"
#include "game/pathing/Region.h"
#include "game/pathing/RegionLookup2.h"

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>
#include <memory>

class RegionsEx;
class V_File;
class V_Terrain;

class Regions
{
public:
    Regions() = default;
    Regions(const Regions&) = delete;
    Regions& operator=(const Regions&) = delete;
    ~Regions();

    void SetTerrain(const V_Terrain* pTerrain);
    const V_Terrain* GetTerrain() const { return m_pTerrain; }
    uint32_t GetNumRegions() const { return m_pRegions ? m_NumRegions : 0; }
    uint32_t GetNumMetaRegions() const { return m_pMetaRegions ? m_NumMetaRegions : 0; }
    Region* GetRegion(uint32_t index) const { return index < GetNumRegions() ? &m_pRegions[index] : nullptr; }
    const MetaRegion* GetMetaRegion(uint32_t index) const
    {
        return index < GetNumMetaRegions() ? &m_pMetaRegions[index] : nullptr;
    }
    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    const V_BitArray* GetMasterMetaLinks() const { return m_pMasterMetaLinks.get(); }
    const V_BitArray* GetCurrentMetaLinks() const { return m_pCurrentMetaLinks.get(); }
    const RegionLookup2& GetRegionLookup() const { return m_RegionLookup; }

    void Free();
    void CreateFromRegionsEx(const RegionsEx* pRegionsEx);
    void ComputeNeighborDistances(uint32_t firstRegionID);
    // The regions came of a build here, not of a file (whose records may hold less than a build makes).
    bool WasBuilt() const { return m_WasBuilt; }
    // Gives built regions the IDs a build that numbers them from these would, and their centres the heights of the
    // ground now, as a build does: a build of the same maps needs no new search. False, with nothing changed, for
    // regions read from a file or IDs that would run past what the region lookup or a build can number.
    bool Renumber(uint32_t firstRegionID, uint32_t firstMetaRegionID);

    // A container that was never filled writes the empty block (no tiles, regions, links or lookup rows).
    bool Save(V_File& file) const;
    // Counts and sizes are checked against the bytes present and the tables they index: regions lie inside the
    // tiles, the matrices hold M x M bits and the lookup covers the tiles; no tiles only in the empty block. An unknown
    // version fails.
    bool Load(V_File& file);

private:
    const V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint32_t m_NumRegions = 0;
    uint32_t m_NumMetaRegions = 0;
    std::unique_ptr<Region[]> m_pRegions;
    RegionNeighborStore m_NeighborStore;
    std::unique_ptr<MetaRegion[]> m_pMetaRegions;
    RegionLookup2 m_RegionLookup;
    std::unique_ptr<V_BitArray> m_pMasterMetaLinks;
    std::unique_ptr<V_BitArray> m_pCurrentMetaLinks;
    bool m_WasBuilt = false;
};
