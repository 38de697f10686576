#include "game/pathing/RegionsEx.h"

#include "game/pathing/PassabilityMap.h"

#include "V_Terrain/V_Terrain.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"

#include <algorithm>

void RegionsEx::SetMaxRegionSize(uint32_t maxRegionSize)
{
    // A limit of 0 would cut every candidate to nothing and the search would never use up the free tiles.
    m_LimitRegionSize = maxRegionSize != 0 && maxRegionSize < 0x80000000u;
    m_MaxRegionSize = m_LimitRegionSize ? maxRegionSize : 0;
}

void RegionsEx::Free()
{
    m_Regions.clear();
    m_RegionsByID.clear();
    m_MetaRegions.clear();
    m_pRegionTileMap.reset();
    m_pCurrentMetaLinks.reset();
    m_pMasterMetaLinks.reset();
    m_Runs.clear();
    m_Columns.clear();
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_pTerrain = nullptr;
    m_pPassMap = nullptr;
    m_pRoadblockMap = nullptr;
    m_FirstRegionID = m_FirstMetaRegionID = 0;
    m_HasSearched = false;
}

bool RegionsEx::Build(const V_Terrain* pTerrain, const PassabilityMap* pPassMap, const V_BitArray* pRoadblockMap,
                      uint32_t& nextRegionID, uint32_t& nextMetaRegionID)
{
    return Search(pTerrain, pPassMap, pRoadblockMap) && Finish(nextRegionID, nextMetaRegionID);
}

// The rectangles take IDs from 0 in the order found; only whether a tile is taken matters until Finish renumbers
// them.
bool RegionsEx::Search(const V_Terrain* pTerrain, const PassabilityMap* pPassMap, const V_BitArray* pRoadblockMap)
{
    V_ASSERT(pTerrain);
    V_ASSERT(pPassMap);
    V_ASSERT(pRoadblockMap);
    Free();
    if (!pTerrain || !pPassMap || !pRoadblockMap)
        return false;
    m_pTerrain = pTerrain;
    m_pPassMap = pPassMap;
    m_pRoadblockMap = pRoadblockMap;
    m_NumTilesAcross = pTerrain->GetNumTilesAcross();
    m_NumTilesDeep = pTerrain->GetNumTilesDeep();

    const size_t numTiles = static_cast<size_t>(m_NumTilesAcross) * m_NumTilesDeep;
    m_pRegionTileMap = std::make_unique<uint32_t[]>(numTiles);
    std::fill_n(m_pRegionTileMap.get(), numTiles, INVALID_REGION_ID);
    m_SeedStack.clear();
    m_SeedStack.reserve(100);

    uint32_t regionID = 0;
    for (Pass pass : {Pass::Roadblock, Pass::Open})
    {
        MarkFreeTiles(pass);
        RegionSeed seed;
        while (FindBestSeed(seed))
        {
            CreateRegion(seed, regionID++, pass);
            TakeTiles(seed);
        }
    }
    m_Runs.clear();
    m_Columns.clear();
    m_HasSearched = true;
    return true;
}

bool RegionsEx::Finish(uint32_t& nextRegionID, uint32_t& nextMetaRegionID)
{
    if (!m_HasSearched || uint64_t{nextRegionID} + m_Regions.size() > INVALID_REGION_ID)
    {
        Free();
        return false;
    }
    m_FirstRegionID = nextRegionID;
    m_FirstMetaRegionID = nextMetaRegionID;
    nextRegionID += static_cast<uint32_t>(m_Regions.size());
    VerifyTiles();
    RenumberRegions();
    FindAllNeighbors();
    VerifyNeighbors();
    CreateMetaRegions();
    nextMetaRegionID += static_cast<uint32_t>(m_MetaRegions.size());
    FindAllMetaNeighbors();
    BuildMetaLinks();
    ComputeRegionBounds();
    AssignRegionColors();
    return true;
}

// A tile is free when no region holds it and it is passable; in the roadblock pass it must also carry a roadblock
// (a clear roadblock bit). A roadblock map of another size than the terrain marks nothing beyond its bits.
void RegionsEx::MarkFreeTiles(Pass pass)
{
    const uint32_t across = m_NumTilesAcross, deep = m_NumTilesDeep;
    m_Runs.assign(static_cast<size_t>(across) * deep, 0);
    const uint32_t* tileMap = m_pRegionTileMap.get();
    for (uint32_t y = 0; y < deep; ++y)
    {
        uint32_t run = 0;
        for (uint32_t x = across; x-- > 0;)
        {
            const uint32_t i = y * across + x;
            const bool free = tileMap[i] == INVALID_REGION_ID && m_pPassMap->IsPassable(i) &&
                              (pass == Pass::Open || !IsMapBitSet(m_pRoadblockMap, i, true));
            run = free ? run + 1 : 0;
            m_Runs[i] = run;
        }
    }
    m_Columns.assign(across, ColumnSeeds{});
    for (uint32_t x = 0; x < across; ++x)
        ScanColumn(x, 0, deep);
}

// Runs of the taken rows end before the region now; the columns whose runs changed are swept again.
void RegionsEx::TakeTiles(const RegionSeed& seed)
{
    const uint32_t across = m_NumTilesAcross;
    uint32_t first = seed.m_TileX1;
    for (uint32_t y = seed.m_TileY1; y <= seed.m_TileY2; ++y)
    {
        uint32_t* row = m_Runs.data() + static_cast<size_t>(y) * across;
        std::fill(row + seed.m_TileX1, row + seed.m_TileX2 + 1, 0u);
        for (uint32_t x = seed.m_TileX1; x-- > 0 && row[x] != 0;)
        {
            row[x] = row[x + 1] + 1;
            first = std::min(first, x);
        }
    }
    for (uint32_t x = first; x <= seed.m_TileX2; ++x)
        MarkColumnChanged(x, seed.m_TileY1, seed.m_TileY2);
}

uint64_t RegionsEx::ScoreRectangle(uint32_t width, uint32_t height)
{
    V_ASSERT(width > 0);
    V_ASSERT(height > 0);
    if (width == 0 || height == 0)
        return 1;
    const float area = static_cast<float>(uint64_t{width} * height);
    const float squareness = (static_cast<float>(width) + static_cast<float>(height) - 1.0f) / area;
    V_ASSERT((squareness >= 0.0f) && (squareness <= 1.0f));
    // Kept in 64 bits: the square of an area past 65,535 tiles does not fit 32.
    const float score = area * area * (1.0f - squareness * 0.5f);
    return score < 1.0f ? 1 : static_cast<uint64_t>(score);
}

// Answers true when the candidate is cut to the limit on both sides, which ends the search with it.
bool RegionsEx::ConsiderCandidate(SeedPick& pick, uint32_t x, uint32_t width, uint32_t y0, uint32_t y) const
{
    RegionSeed candidate{x, x + width - 1, y0, y - 1};
    const uint64_t score = ScoreRectangle(width, y - y0);
    bool cutWidth = false, cutHeight = false;
    if (m_LimitRegionSize && width > m_MaxRegionSize)
    {
        candidate.m_TileX1 = candidate.m_TileX2 - m_MaxRegionSize + 1;
        cutWidth = true;
    }
    if (m_LimitRegionSize && y - y0 > m_MaxRegionSize)
    {
        candidate.m_TileY2 = candidate.m_TileY1 + m_MaxRegionSize - 1;
        cutHeight = true;
    }
    if (cutWidth && cutHeight)
    {
        pick.m_HasCut = true;
        pick.m_Cut = candidate;
        return true;
    }
    // A cut candidate keeps the score of its uncut rectangle.
    if (score > pick.m_BestScore)
    {
        pick.m_BestScore = score;
        pick.m_Best = candidate;
    }
    return false;
}

void RegionsEx::MarkColumnChanged(uint32_t x, uint32_t firstRow, uint32_t lastRow)
{
    ColumnSeeds& column = m_Columns[x];
    column.m_FirstChanged = std::min(column.m_FirstChanged, firstRow);
    column.m_LastChanged = std::max(column.m_LastChanged, lastRow);
}

// One stretch of the maximal-rectangle search over per-row run lengths: candidates come in the order their rows are
// closed, and the first of the highest score is kept, until the first cut on both sides.
RegionsEx::ColumnStretch RegionsEx::SweepStretch(uint32_t x, uint32_t top)
{
    ColumnStretch stretch;
    stretch.m_Top = top;
    m_SeedStack.clear();
    const uint32_t across = m_NumTilesAcross, deep = m_NumTilesDeep;
    const uint32_t* runs = m_Runs.data() + x;
    uint32_t w = 0;
    for (uint32_t y = top; y <= deep; ++y)
    {
        const uint32_t c = y < deep ? runs[static_cast<size_t>(y) * across] : 0;
        if (c > w)
        {
            m_SeedStack.emplace_back(w, y);
            w = c;
        }
        else if (c < w)
        {
            std::pair<uint32_t, uint32_t> popped{0, 0};
            do
            {
                const bool goodPop = !m_SeedStack.empty();
                V_ASSERT(goodPop);
                if (!goodPop)
                    break;
                popped = m_SeedStack.back();
                m_SeedStack.pop_back();
                if (ConsiderCandidate(stretch.m_Pick, x, w, popped.second, y))
                {
                    stretch.m_Bottom = y;
                    return stretch;
                }
                w = popped.first;
            } while (c < w);
            w = c;
            if (c != 0)
                m_SeedStack.push_back(popped);
        }
        if (w == 0)
        {
            stretch.m_Bottom = y;
            return stretch;
        }
    }
    stretch.m_Bottom = deep;
    return stretch;
}

// Rows from firstChangedRow to lastChangedRow hold other runs than when the column was last swept. A cut closed above
// them stands; otherwise the stretches that hold them are swept again, and those below, whose rows and start did not
// change, are kept as they were found. The column's pick is then what one sweep from the top gives.
void RegionsEx::ScanColumn(uint32_t x, uint32_t firstChangedRow, uint32_t lastChangedRow)
{
    ColumnSeeds& column = m_Columns[x];
    if (column.m_Pick.m_HasCut && column.m_CutRow < firstChangedRow)
        return;
    std::vector<ColumnStretch>& stretches = column.m_Stretches;
    const auto reached = std::lower_bound(stretches.begin(), stretches.end(), firstChangedRow,
                                          [](const ColumnStretch& s, uint32_t row) { return s.m_Bottom < row; });
    const size_t first = static_cast<size_t>(reached - stretches.begin());
    // Rows past the stretches of a column swept to its end hold no free tile, before the change or after it.
    uint32_t y = firstChangedRow;
    if (first < stretches.size())
        y = std::min(y, stretches[first].m_Top);
    else if (!stretches.empty() && !stretches.back().m_Pick.m_HasCut)
        return;
    const uint32_t across = m_NumTilesAcross, deep = m_NumTilesDeep;
    const uint32_t* runs = m_Runs.data() + x;
    std::vector<ColumnStretch>& swept = m_SweptStretches;
    swept.clear();
    size_t kept = first;
    for (;;)
    {
        while (y < deep && runs[static_cast<size_t>(y) * across] == 0)
            ++y;
        if (y >= deep)
        {
            kept = stretches.size();
            break;
        }
        // Below the change, a stretch that started on this row before holds the same runs and is what it was.
        if (y > lastChangedRow)
        {
            while (kept < stretches.size() && stretches[kept].m_Top < y)
                ++kept;
            if (kept < stretches.size() && stretches[kept].m_Top == y)
                break;
        }
        swept.push_back(SweepStretch(x, y));
        if (swept.back().m_Pick.m_HasCut)
        {
            kept = stretches.size();
            break;
        }
        y = swept.back().m_Bottom;
    }
    stretches.erase(stretches.begin() + static_cast<std::ptrdiff_t>(first),
                    stretches.begin() + static_cast<std::ptrdiff_t>(std::max(kept, first)));
    stretches.insert(stretches.begin() + static_cast<std::ptrdiff_t>(first), swept.begin(), swept.end());

    column.m_HasFree = !stretches.empty();
    column.m_Pick = SeedPick{};
    column.m_CutRow = 0;
    for (const ColumnStretch& stretch : stretches)
    {
        if (stretch.m_Pick.m_BestScore > column.m_Pick.m_BestScore)
        {
            column.m_Pick.m_BestScore = stretch.m_Pick.m_BestScore;
            column.m_Pick.m_Best = stretch.m_Pick.m_Best;
        }
        if (stretch.m_Pick.m_HasCut)
        {
            column.m_Pick.m_HasCut = true;
            column.m_Pick.m_Cut = stretch.m_Pick.m_Cut;
            column.m_CutRow = stretch.m_Bottom;
            break;
        }
    }
}

// The sweep of the whole map from the highest column down: a later candidate replaces the seed only with a strictly
// greater score, so among equal scores the first found wins; a candidate cut on both sides ends the search.
bool RegionsEx::FindBestSeed(RegionSeed& seed)
{
    seed = RegionSeed{};
    uint64_t bestScore = 0;
    bool found = false;
    for (uint32_t x = m_NumTilesAcross; x-- > 0;)
    {
        ColumnSeeds& column = m_Columns[x];
        if (column.m_FirstChanged != kUnchanged)
        {
            ScanColumn(x, column.m_FirstChanged, column.m_LastChanged);
            column.m_FirstChanged = kUnchanged;
            column.m_LastChanged = 0;
        }
        found = found || column.m_HasFree;
        if (column.m_Pick.m_BestScore > bestScore)
        {
            bestScore = column.m_Pick.m_BestScore;
            seed = column.m_Pick.m_Best;
        }
        if (column.m_Pick.m_HasCut)
        {
            seed = column.m_Pick.m_Cut;
            return true;
        }
    }
    return found;
}

void RegionsEx::CreateRegion(const RegionSeed& regionSeed, uint32_t ID, Pass pass)
{
    V_ASSERT(m_pRegionTileMap);
    V_ASSERT(m_pRoadblockMap);
    V_ASSERT(regionSeed.m_TileX1 < m_NumTilesAcross);
    V_ASSERT(regionSeed.m_TileX2 < m_NumTilesAcross);
    V_ASSERT(regionSeed.m_TileY1 < m_NumTilesDeep);
    V_ASSERT(regionSeed.m_TileY2 < m_NumTilesDeep);
    auto pNewRegion = std::make_unique<RegionEx>();
    pNewRegion->m_RegionID = ID;
    if (pass == Pass::Roadblock)
        pNewRegion->m_RoadblockGroupID = 0;
    pNewRegion->m_Tiles.reserve(static_cast<size_t>(regionSeed.m_TileX2 - regionSeed.m_TileX1 + 1) *
                                (regionSeed.m_TileY2 - regionSeed.m_TileY1 + 1));
    uint32_t* tileMap = m_pRegionTileMap.get();
    for (uint32_t y = regionSeed.m_TileY1; y <= regionSeed.m_TileY2; ++y)
        for (uint32_t x = regionSeed.m_TileX1; x <= regionSeed.m_TileX2; ++x)
        {
            pNewRegion->m_Tiles.push_back(RegionTile{x, y});
            tileMap[static_cast<size_t>(y) * m_NumTilesAcross + x] = ID;
        }
    m_Regions.push_back(std::move(pNewRegion));
}

void RegionsEx::VerifyTiles() const
{
    size_t numPassableTiles = 0, numTilesInRegions = 0;
    const uint32_t* tileMap = m_pRegionTileMap.get();
    for (uint32_t i = 0; i < m_NumTilesAcross * m_NumTilesDeep; ++i)
    {
        if (m_pPassMap->IsPassable(i))
        {
            ++numPassableTiles;
            V_ASSERT(tileMap[i] != INVALID_REGION_ID);
        }
        else
            V_ASSERT(tileMap[i] == INVALID_REGION_ID);
    }
    for (const auto& region : m_Regions)
        numTilesInRegions += region->m_Tiles.size();
    V_ASSERT(numTilesInRegions == numPassableTiles);
}

void RegionsEx::RenumberRegions()
{
    for (const auto& region : m_Regions)
        region->m_SortKey = static_cast<uint32_t>(region->m_Tiles.size());
    std::stable_sort(m_Regions.begin(), m_Regions.end(),
                     [](const auto& a, const auto& b) { return a->m_SortKey > b->m_SortKey; });
    m_RegionsByID.clear();
    uint32_t ID = m_FirstRegionID;
    for (const auto& region : m_Regions)
    {
        region->m_RegionID = ID++;
        m_RegionsByID.push_back(region.get());
        for (const RegionTile& tile : region->m_Tiles)
            m_pRegionTileMap[static_cast<size_t>(tile.m_TileY) * m_NumTilesAcross + tile.m_TileX] =
                region->m_RegionID;
    }
}

RegionEx* RegionsEx::FindRegion(uint32_t ID) const
{
    if (ID >= m_FirstRegionID && ID - m_FirstRegionID < m_RegionsByID.size())
        return m_RegionsByID[ID - m_FirstRegionID];
    return nullptr;
}

// Each region lists its own neighbours from the finished tile map, so the regions are gone through side by side.
void RegionsEx::FindAllNeighbors()
{
    V_ParallelFor(static_cast<uint32_t>(m_Regions.size()), [this](uint32_t i) { FindNeighbors(m_Regions[i].get()); });
}

// Regions touch along an edge, or at a corner when one of the two tiles beside the corner is in a region.
void RegionsEx::FindNeighbors(RegionEx* pRegion)
{
    V_ASSERT(pRegion);
    if (!pRegion)
        return;
    pRegion->m_Neighbors.clear();
    const uint32_t* tileMap = m_pRegionTileMap.get();
    const uint32_t across = m_NumTilesAcross;
    const auto idAt = [tileMap, across](uint32_t x, uint32_t y) { return tileMap[static_cast<size_t>(y) * across + x]; };
    for (const RegionTile& tile : pRegion->m_Tiles)
    {
        // Inner tiles have only their own region around them.
        const uint32_t x = tile.m_TileX, y = tile.m_TileY;
        if (x > pRegion->m_Tiles.front().m_TileX && x < pRegion->m_Tiles.back().m_TileX &&
            y > pRegion->m_Tiles.front().m_TileY && y < pRegion->m_Tiles.back().m_TileY)
            continue;
        for (int dy = -1; dy <= 1; ++dy)
        {
            if ((dy < 0 && y == 0) || (dy > 0 && y + 1 >= m_NumTilesDeep))
                continue;
            const uint32_t ny = y + static_cast<uint32_t>(dy);
            for (int dx = -1; dx <= 1; ++dx)
            {
                if ((dx < 0 && x == 0) || (dx > 0 && x + 1 >= m_NumTilesAcross))
                    continue;
                const uint32_t nx = x + static_cast<uint32_t>(dx);
                if (dx != 0 && dy != 0 && idAt(x, ny) == INVALID_REGION_ID && idAt(nx, y) == INVALID_REGION_ID)
                    continue;
                pRegion->AddNeighborTile(nx, ny, idAt(nx, ny));
            }
        }
    }
}

void RegionsEx::VerifyNeighbors() const
{
    // One bit per region of this build, by ID - first: the IDs may run past any fixed size. Each region clears the
    // bits it set, so that the check stays in step with the neighbours rather than the square of the regions.
    V_BitArray bits;
    bits.Create(static_cast<uint32_t>(m_Regions.size()));
    for (const auto& region : m_Regions)
    {
        for (const RegionNeighborTiles& neighbor : region->m_Neighbors)
        {
            const RegionEx* pNeighborRegion = FindRegion(neighbor.m_RegionID);
            V_ASSERT(pNeighborRegion);
            if (!pNeighborRegion)
                continue;
            const uint32_t bit = neighbor.m_RegionID - m_FirstRegionID;
            V_ASSERT(!bits.IsBitSet(bit));
            bits.SetBit(bit, true);
            V_ASSERT(pNeighborRegion->m_RegionID == neighbor.m_RegionID);
            const RegionNeighborTiles* pNeighbor2 = pNeighborRegion->FindNeighbor(region->m_RegionID);
            V_ASSERT(pNeighbor2);
        }
        for (const RegionNeighborTiles& neighbor : region->m_Neighbors)
            if (FindRegion(neighbor.m_RegionID) != nullptr)
                bits.SetBit(neighbor.m_RegionID - m_FirstRegionID, false);
    }
}

void RegionsEx::CreateMetaRegions()
{
    uint32_t ID = m_FirstMetaRegionID;
    for (const auto& region : m_Regions)
    {
        if (region->m_MetaRegionID != INVALID_REGION_ID)
            continue;
        auto pNewMetaRegion = std::make_unique<MetaRegionEx>();
        pNewMetaRegion->m_MetaRegionID = ID;
        pNewMetaRegion->m_RoadblockGroupID = region->m_RoadblockGroupID;
        m_MetaRegions.push_back(std::move(pNewMetaRegion));
        FloodMetaRegion(region.get(), ID);
        ++ID;
    }
}

// With its own stack: the depth would otherwise reach the region count. Only the set reached matters.
void RegionsEx::FloodMetaRegion(RegionEx* pRegion, uint32_t ID)
{
    std::vector<RegionEx*> stack{pRegion};
    while (!stack.empty())
    {
        RegionEx* region = stack.back();
        stack.pop_back();
        if (region->m_MetaRegionID != INVALID_REGION_ID)
            continue;
        region->m_MetaRegionID = ID;
        for (const RegionNeighborTiles& neighbor : region->m_Neighbors)
        {
            RegionEx* pNeighborRegion = FindRegion(neighbor.m_RegionID);
            V_ASSERT(pNeighborRegion);
            if (pNeighborRegion && pNeighborRegion->m_RoadblockGroupID == region->m_RoadblockGroupID)
                stack.push_back(pNeighborRegion);
        }
    }
}

void RegionsEx::FindAllMetaNeighbors()
{
    // The regions of each meta region in list order, gathered once rather than per meta region.
    std::vector<std::vector<const RegionEx*>> members(m_MetaRegions.size());
    for (const auto& region : m_Regions)
    {
        const uint32_t index = region->m_MetaRegionID - m_FirstMetaRegionID;
        if (index < members.size())
            members[index].push_back(region.get());
    }
    for (size_t m = 0; m < m_MetaRegions.size(); ++m)
    {
        MetaRegionEx* pMetaRegion = m_MetaRegions[m].get();
        pMetaRegion->m_Neighbors.clear();
        for (const RegionEx* region : members[m])
            for (const RegionNeighborTiles& neighbor : region->m_Neighbors)
                if (const RegionEx* pNeighborRegion = FindRegion(neighbor.m_RegionID))
                    pMetaRegion->AddNeighbor(pNeighborRegion->m_MetaRegionID);
    }
}

void RegionsEx::BuildMetaLinks()
{
    if (!m_pMasterMetaLinks)
        m_pMasterMetaLinks = std::make_unique<V_BitArray>();
    if (!m_pCurrentMetaLinks)
        m_pCurrentMetaLinks = std::make_unique<V_BitArray>();
    const uint64_t n = m_MetaRegions.size();
    if (n * n > UINT32_MAX)
    {
        m_pMasterMetaLinks.reset();
        m_pCurrentMetaLinks.reset();
        return;
    }
    const uint32_t numBits = static_cast<uint32_t>(n * n);
    for (V_BitArray* links : {m_pMasterMetaLinks.get(), m_pCurrentMetaLinks.get()})
    {
        links->Create(numBits);
        links->ClearAll();
    }
    for (const auto& pMetaRegion : m_MetaRegions)
    {
        pMetaRegion->FillMasterLinks(&m_MetaRegions, pMetaRegion.get(), m_pMasterMetaLinks.get(), m_FirstMetaRegionID);
        pMetaRegion->FillCurrentLinks(&m_MetaRegions, pMetaRegion.get(), m_pCurrentMetaLinks.get(),
                                      m_FirstMetaRegionID);
    }
}

void RegionsEx::ComputeRegionBounds()
{
    V_ASSERT(m_pTerrain);
    const float r = m_pTerrain->GetGridResolution();
    const V_Vector& origin = m_pTerrain->GetOrigin();
    for (const auto& region : m_Regions)
    {
        const uint32_t n = static_cast<uint32_t>(region->m_Tiles.size());
        if (n == 0)
            continue;
        uint64_t sumX = 0, sumY = 0;
        uint32_t minX = region->m_Tiles.front().m_TileX, maxX = minX;
        uint32_t minY = region->m_Tiles.front().m_TileY, maxY = minY;
        for (const RegionTile& tile : region->m_Tiles)
        {
            sumX += tile.m_TileX;
            sumY += tile.m_TileY;
            minX = std::min(minX, tile.m_TileX);
            maxX = std::max(maxX, tile.m_TileX);
            minY = std::min(minY, tile.m_TileY);
            maxY = std::max(maxY, tile.m_TileY);
        }
        region->m_NumTiles = n;
        region->m_MinTileX = minX;
        region->m_MaxTileX = maxX;
        region->m_MinTileY = minY;
        region->m_MaxTileY = maxY;
        const float count = static_cast<float>(n);
        const float cx = (static_cast<float>(sumX) + count * 0.5f) * r / count;
        const float cy = (static_cast<float>(sumY) + count * 0.5f) * r / count;
        // Centres are kept from the tile (0, 0) corner; the height is asked at the world position.
        region->m_Center = V_Vector(cx, cy, m_pTerrain->GetHeightAt(origin.x + cx, origin.y + cy) + kRegionCentreLift, 0.0f);
    }
}

void RegionsEx::AssignRegionColors()
{
    V_Color palette[9] = {V_COLOR_ORANGE, V_COLOR_GREEN, V_COLOR_BLUE, V_COLOR_CYAN, V_COLOR_MAGENTA,
                          V_COLOR_YELLOW, V_COLOR_WHITE, V_COLOR_GREY, V_COLOR_BLACK};
    for (V_Color& color : palette)
        color.SetAlpha(0.5f);
    for (const auto& region : m_Regions)
        region->m_SortKey = static_cast<uint32_t>(region->m_Neighbors.size());
    std::stable_sort(m_Regions.begin(), m_Regions.end(),
                     [](const auto& a, const auto& b) { return a->m_SortKey > b->m_SortKey; });
    uint32_t rotating = 0;
    for (const auto& region : m_Regions)
    {
        bool used[8] = {};
        for (const RegionNeighborTiles& neighbor : region->m_Neighbors)
        {
            const RegionEx* pNeighborRegion = FindRegion(neighbor.m_RegionID);
            V_ASSERT(pNeighborRegion);
            if (!pNeighborRegion)
                continue;
            for (uint32_t c = 0; c < 8; ++c)
                if (pNeighborRegion->m_Color.GetPacked() == palette[c].GetPacked())
                    used[c] = true;
        }
        if (std::all_of(std::begin(used), std::end(used), [](bool u) { return u; }))
        {
            region->m_Color = palette[8];
            continue;
        }
        uint32_t entry = rotating;
        rotating = (rotating + 1) % 8;
        while (used[entry])
            entry = (entry + 1) % 8;
        region->m_Color = palette[entry];
    }
}
