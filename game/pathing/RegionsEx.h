#pragma once
// The region builder of one terrain layer and pathing category: covers every passable tile with rectangles found
// greedily by score (roadblock tiles first, then the rest), numbers them largest first from the caller's counter,
// finds which touch, groups touching regions of one roadblock group into meta regions and fills the meta regions'
// reachability matrices. The regions container copies the result.

#include "game/pathing/MetaRegionEx.h"
#include "game/pathing/RegionEx.h"

#include "V_Standard/containers/V_BitArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class PassabilityMap;
class V_Terrain;

class RegionsEx
{
public:
    using RegionList = std::vector<std::unique_ptr<RegionEx>>;

    RegionsEx() = default;
    RegionsEx(const RegionsEx&) = delete;
    RegionsEx& operator=(const RegionsEx&) = delete;
    ~RegionsEx() { Free(); }

    // The two IDs are counters that grow by the regions and meta regions given; false (nothing built) without a
    // terrain, pass map or roadblock map. Past 65,535 meta regions the two link matrices (N x N bits) would not fit
    // a bit array: they are left out, as a stored block may leave them out.
    bool Build(const V_Terrain* pTerrain, const PassabilityMap* pPassMap, const V_BitArray* pRoadblockMap,
               uint32_t& nextRegionID, uint32_t& nextMetaRegionID);
    // The build in its two steps. Search finds the rectangles, which needs no ID and touches nothing but the
    // builder (several builders may search side by side; it reads the terrain, the maps and nothing else); Finish
    // numbers them from the counters and works out the rest. Each answers false for a refused build, as Build.
    bool Search(const V_Terrain* pTerrain, const PassabilityMap* pPassMap, const V_BitArray* pRoadblockMap);
    bool Finish(uint32_t& nextRegionID, uint32_t& nextMetaRegionID);
    RegionEx* FindRegion(uint32_t ID) const;
    void Free();

    // Largest side of a region in tiles; 0 (and values past the signed range) mean no limit.
    void SetMaxRegionSize(uint32_t maxRegionSize);

    static uint64_t ScoreRectangle(uint32_t width, uint32_t height);

    // What the regions container reads.
    const V_Terrain* GetTerrain() const { return m_pTerrain; }
    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    const uint32_t* GetRegionTileMap() const { return m_pRegionTileMap.get(); }
    const RegionList& GetRegions() const { return m_Regions; }
    const MetaRegionEx::List& GetMetaRegions() const { return m_MetaRegions; }
    const V_BitArray* GetMasterMetaLinks() const { return m_pMasterMetaLinks.get(); }
    const V_BitArray* GetCurrentMetaLinks() const { return m_pCurrentMetaLinks.get(); }
    uint32_t GetFirstRegionID() const { return m_FirstRegionID; }
    uint32_t GetFirstMetaRegionID() const { return m_FirstMetaRegionID; }

private:
    enum class Pass
    {
        Roadblock,
        Open
    };

    static constexpr uint32_t kUnchanged = UINT32_MAX;
    // What a sweep found: the first candidate of the highest score, and the first candidate cut on both sides, which
    // ends a search.
    struct SeedPick
    {
        bool m_HasCut = false;
        uint64_t m_BestScore = 0;
        RegionSeed m_Best;
        RegionSeed m_Cut;
    };
    // One stretch of free tiles down a column, rows m_Top to m_Bottom - 1. The sweep's stack is empty at both ends,
    // so a stretch is swept on its own, and a change of runs sweeps again only the stretches it reaches. A stretch
    // with a cut ends at the row that closed it: the column's sweep stops there.
    struct ColumnStretch
    {
        uint32_t m_Top = 0;
        uint32_t m_Bottom = 0;
        SeedPick m_Pick;
    };
    // A column's stretches from the top down to the end of the column or to the first cut, and what they found
    // together as one sweep of the column would have. Rows changed since the column was swept wait in m_FirstChanged
    // to m_LastChanged until the search needs the column.
    struct ColumnSeeds
    {
        bool m_HasFree = false;
        uint32_t m_CutRow = 0;
        SeedPick m_Pick;
        std::vector<ColumnStretch> m_Stretches;
        uint32_t m_FirstChanged = kUnchanged;
        uint32_t m_LastChanged = 0;
    };
    void MarkFreeTiles(Pass pass);
    void MarkColumnChanged(uint32_t x, uint32_t firstRow, uint32_t lastRow);
    void ScanColumn(uint32_t x, uint32_t firstChangedRow, uint32_t lastChangedRow);
    ColumnStretch SweepStretch(uint32_t x, uint32_t top);
    bool ConsiderCandidate(SeedPick& pick, uint32_t x, uint32_t width, uint32_t y0, uint32_t y) const;
    bool FindBestSeed(RegionSeed& seed);
    void TakeTiles(const RegionSeed& seed);
    void CreateRegion(const RegionSeed& regionSeed, uint32_t ID, Pass pass);
    void VerifyTiles() const;
    void RenumberRegions();
    void FindAllNeighbors();
    void FindNeighbors(RegionEx* pRegion);
    void VerifyNeighbors() const;
    void CreateMetaRegions();
    void FloodMetaRegion(RegionEx* pRegion, uint32_t ID);
    void FindAllMetaNeighbors();
    void BuildMetaLinks();
    void ComputeRegionBounds();
    void AssignRegionColors();

    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    std::unique_ptr<uint32_t[]> m_pRegionTileMap;
    const V_Terrain* m_pTerrain = nullptr;
    const PassabilityMap* m_pPassMap = nullptr;
    const V_BitArray* m_pRoadblockMap = nullptr;
    RegionList m_Regions;
    // Regions by ID - m_FirstRegionID once the IDs are final.
    std::vector<RegionEx*> m_RegionsByID;
    std::vector<std::pair<uint32_t, uint32_t>> m_SeedStack; // (width, row)
    std::vector<ColumnStretch> m_SweptStretches;
    // The seed search keeps, per tile, the run of free tiles from it rightwards in the pass under way, and per
    // column what that column's sweep found. Taking a region changes the runs of its rows from its last column
    // leftwards to the first tile that is not free, so only those columns are swept again, and in each only the
    // stretch that holds those rows, when a search comes to the column: each search then combines the columns,
    // highest first, and finds what a sweep of the whole map would.
    std::vector<uint32_t> m_Runs;
    std::vector<ColumnSeeds> m_Columns;
    MetaRegionEx::List m_MetaRegions;
    std::unique_ptr<V_BitArray> m_pCurrentMetaLinks;
    std::unique_ptr<V_BitArray> m_pMasterMetaLinks;
    bool m_LimitRegionSize = false;
    uint32_t m_MaxRegionSize = 0;
    bool m_HasSearched = false;
    uint32_t m_FirstRegionID = 0;
    uint32_t m_FirstMetaRegionID = 0;
};
