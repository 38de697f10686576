#include "editor/terrain/SmoothTerrainCmd.h"

#include "V_Terrain/V_Terrain.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
constexpr uint32_t kSmoothTerrainFixedSize = 162076;

// Rows of the window smoothed together: four registers of four lanes.
constexpr uint32_t kRegisters = 4;
constexpr uint32_t kWindowRows = 4 * kRegisters;
// Floats per step: lane l at l + 3, so that the rows of lanes 1 to kWindowRows fill aligned registers, with the row
// above them (lane 0) and the row below the last (lane kWindowRows + 1) beside.
constexpr uint32_t kStride = kWindowRows + 8;

struct WindowRun
{
    uint32_t m_First, m_Count, m_Column, m_Row;
};

// The heights round up to kWindowRows runs on consecutive rows away from the grid's edges, each row shifted two
// steps past the row above: lane 0 holds the row above the first run, lane l the row of run l - 1, and column c of
// lane l lies at step c - base + 2l. A vertex at step s then reads its row above at steps s - 3 to s - 1, already
// smoothed, its own row at s - 1, smoothed, and s and s + 1, and its row below at s + 1 to s + 3, not yet begun, as
// it would in footprint order; the lanes of one step do not read each other, so they are smoothed side by side.
class SmoothingWindow
{
public:
    // The heights the terrain holds now from column base to column last on the runs' rows and the rows round them.
    void Fill(const V_TerrainVertex* pAboveFirst, uint32_t across, const WindowRun* pRuns, uint32_t numRuns,
              uint32_t base, uint32_t last)
    {
        m_pRuns = pRuns;
        m_NumRuns = numRuns;
        m_Base = base;
        m_NumSteps = last - base + 2 * numRuns + 3;
        m_Heights.assign(static_cast<size_t>(m_NumSteps) * kStride + 4, 0.0f);
        // 16-byte alignment for the lanes' registers.
        m_pSteps = m_Heights.data() + (4 - reinterpret_cast<uintptr_t>(m_Heights.data()) / sizeof(float) % 4) % 4;
        for (uint32_t lane = 0; lane < numRuns + 2; ++lane)
        {
            const V_TerrainVertex* pRow = pAboveFirst + static_cast<size_t>(lane) * across;
            float* pCell = At(lane, base);
            for (uint32_t column = 0; column <= last - base; ++column, pCell += kStride)
                *pCell = pRow[column].m_Height;
        }
    }

    // Every run's vertices, in the order the window's comment gives.
    void Smooth(float centreWeight, float total);

    // The cell of a column of a lane.
    float* At(uint32_t lane, uint32_t column) { return m_pSteps + (column - m_Base + 2 * lane) * kStride + 3 + lane; }

private:
    const WindowRun* m_pRuns = nullptr;
    uint32_t m_NumRuns = 0;
    uint32_t m_Base = 0;
    uint32_t m_NumSteps = 0;
    std::vector<float> m_Heights;
    float* m_pSteps = nullptr;
};

void SmoothingWindow::Smooth(float centreWeight, float total)
{
    // The steps at which each lane's run lies; lanes without a run never do.
    alignas(16) int32_t firstSteps[kWindowRows], lastSteps[kWindowRows];
    int32_t first = std::numeric_limits<int32_t>::max(), last = 0;
    for (uint32_t r = 0; r < kWindowRows; ++r)
    {
        firstSteps[r] = std::numeric_limits<int32_t>::max();
        lastSteps[r] = -1;
        if (r >= m_NumRuns)
            continue;
        firstSteps[r] = static_cast<int32_t>(m_pRuns[r].m_Column - m_Base + 2 * (r + 1));
        lastSteps[r] = firstSteps[r] + static_cast<int32_t>(m_pRuns[r].m_Count) - 1;
        first = std::min(first, firstSteps[r]);
        last = std::max(last, lastSteps[r]);
    }
    // Each register's row above at the last three steps (the lanes before its own) and its own row at the last.
    __m128i firstStep[kRegisters], lastStep[kRegisters];
    __m128 above1[kRegisters], above2[kRegisters], above3[kRegisters], left[kRegisters];
    for (uint32_t k = 0; k < kRegisters; ++k)
    {
        firstStep[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(firstSteps + 4 * k));
        lastStep[k] = _mm_load_si128(reinterpret_cast<const __m128i*>(lastSteps + 4 * k));
        const float* pLanes = m_pSteps + 3 + 4 * k;
        above1[k] = _mm_loadu_ps(pLanes + (first - 1) * kStride);
        above2[k] = _mm_loadu_ps(pLanes + (first - 2) * kStride);
        above3[k] = _mm_loadu_ps(pLanes + (first - 3) * kStride);
        left[k] = _mm_load_ps(pLanes + 1 + (first - 1) * kStride);
    }
    const __m128 zero = _mm_setzero_ps();
    const __m128 centre = _mm_set1_ps(centreWeight);
    const __m128 divisor = _mm_set1_ps(total);
    const __m128 lowest = _mm_set1_ps(-kTerrainHeightLimit);
    const __m128 highest = _mm_set1_ps(kTerrainHeightLimit);
    for (int32_t s = first; s <= last; ++s)
    {
        float* const pStep = m_pSteps + s * kStride;
        const __m128i step = _mm_set1_epi32(s);
        __m128 done[kRegisters];
        for (uint32_t k = 0; k < kRegisters; ++k)
        {
            float* const pLanes = pStep + 4 + 4 * k;
            const __m128 height = _mm_load_ps(pLanes);
            // The taps in SumTerrainSmoothingTaps's order from zero, each sum rounded as it is there.
            __m128 sum = _mm_add_ps(zero, above3[k]);
            sum = _mm_add_ps(sum, above2[k]);
            sum = _mm_add_ps(sum, above1[k]);
            sum = _mm_add_ps(sum, left[k]);
            sum = _mm_add_ps(sum, _mm_mul_ps(centre, height));
            sum = _mm_add_ps(sum, _mm_load_ps(pLanes + kStride));
            sum = _mm_add_ps(sum, _mm_loadu_ps(pLanes + kStride + 1));
            sum = _mm_add_ps(sum, _mm_loadu_ps(pLanes + 2 * kStride + 1));
            sum = _mm_add_ps(sum, _mm_loadu_ps(pLanes + 3 * kStride + 1));
            // LimitStoredHeight: max and min give their first operand only when it wins, so a NaN passes.
            const __m128 mean = _mm_min_ps(highest, _mm_max_ps(lowest, _mm_div_ps(sum, divisor)));
            const __m128 idle =
                _mm_castsi128_ps(_mm_or_si128(_mm_cmpgt_epi32(firstStep[k], step), _mm_cmpgt_epi32(step, lastStep[k])));
            done[k] = _mm_or_ps(_mm_and_ps(idle, height), _mm_andnot_ps(idle, mean));
            _mm_store_ps(pLanes, done[k]);
            left[k] = done[k];
        }
        // The lanes one before each register's: the last of the register before, or the row above the window.
        __m128 before = _mm_load1_ps(pStep + 3);
        for (uint32_t k = 0; k < kRegisters; ++k)
        {
            const __m128 joined = _mm_shuffle_ps(before, done[k], _MM_SHUFFLE(0, 0, 3, 3));
            above3[k] = above2[k];
            above2[k] = above1[k];
            above1[k] = _mm_shuffle_ps(joined, done[k], _MM_SHUFFLE(2, 1, 2, 0));
            before = done[k];
        }
    }
}
} // namespace

SmoothTerrainCmd::SmoothTerrainCmd() : TerrainHeightCmd(u"Smooth Terrain", 3) {}

void SmoothTerrainCmd::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    if (InitHeight(pDoc, true))
        m_CentreWeight = centreWeight;
}

uint32_t SmoothTerrainCmd::GetMemorySize() const
{
    return kSmoothTerrainFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + 4 * m_LakeIDs.GetSize() +
           m_Selection.GetMemorySize() + 4 * m_Brush.GetNumWeights();
}

void SmoothTerrainCmd::EditFootprint(V_Terrain& terrain, float)
{
    const V_Terrain& ground = terrain;
    const uint32_t across = ground.GetNumVertsAcross(), deep = ground.GetNumVertsDeep();
    const float centreWeight = static_cast<float>(m_CentreWeight);
    const float total = centreWeight + 8.0f;
    const BrushFootprintEntry* pEntries = m_Footprint.GetData();
    WindowRun runs[kWindowRows];
    uint32_t numRuns = 0;
    SmoothingWindow window;
    std::vector<float> newHeights(across);
    const auto flush = [&]()
    {
        if (numRuns == 0)
            return;
        uint32_t first = std::numeric_limits<uint32_t>::max(), last = 0;
        for (uint32_t r = 0; r < numRuns; ++r)
        {
            first = std::min(first, runs[r].m_Column);
            last = std::max(last, runs[r].m_Column + runs[r].m_Count);
        }
        const WindowRun& top = runs[0];
        const WindowRun& bottom = runs[numRuns - 1];
        // A neighbour off the grid stands for the vertex itself, which a window of fixed cells cannot say.
        const V_TerrainVertex* pAboveFirst =
            first > 0 && top.m_Row > 0 ? ground.GetVertex((top.m_Row - 1) * across + first - 1) : nullptr;
        if (pAboveFirst == nullptr || last >= across || bottom.m_Row + 1 >= deep || total == 0.0f)
        {
            EditOnTerrain(terrain, top.m_First, bottom.m_First + bottom.m_Count - top.m_First);
            numRuns = 0;
            return;
        }
        window.Fill(pAboveFirst, across, runs, numRuns, first - 1, last);
        for (uint32_t r = 0; r < numRuns; ++r)
        {
            const WindowRun& run = runs[r];
            float* pOldHeights = m_HeightUndo.AddRun(pEntries[run.m_First].m_VertexIndex, run.m_Count);
            const float* pCell = window.At(r + 1, run.m_Column);
            for (uint32_t k = 0; k < run.m_Count; ++k, pCell += kStride)
                pOldHeights[k] = *pCell;
        }
        window.Smooth(centreWeight, total);
        for (uint32_t r = 0; r < numRuns; ++r)
        {
            const WindowRun& run = runs[r];
            const float* pCell = window.At(r + 1, run.m_Column);
            for (uint32_t k = 0; k < run.m_Count; ++k, pCell += kStride)
                newHeights[k] = *pCell;
            terrain.SetVertexHeightRun(run.m_Column, run.m_Row, run.m_Count, newHeights.data());
        }
        numRuns = 0;
    };
    ForEachFootprintRun(
        pEntries, m_NumFootprintEntries, across, deep,
        [&](uint32_t i, uint32_t n)
        {
            const BrushFootprintEntry& first = pEntries[i];
            if (numRuns == kWindowRows || (numRuns > 0 && first.m_Row != runs[numRuns - 1].m_Row + 1))
                flush();
            runs[numRuns++] = {i, n, first.m_Column, first.m_Row};
        },
        [&](const BrushFootprintEntry& entry)
        {
            flush();
            EditOnTerrain(terrain, static_cast<uint32_t>(&entry - pEntries), 1);
        });
    flush();
}

void SmoothTerrainCmd::EditOnTerrain(V_Terrain& terrain, uint32_t first, uint32_t count)
{
    const V_Terrain& ground = terrain;
    const BrushFootprintEntry* pEntries = m_Footprint.GetData() + first;
    // Each vertex reads its smoothed left neighbour: rows side by side keep several such chains going.
    ForEachFootprintRunInWaves<4>(
        pEntries, count, ground.GetNumVertsAcross(), ground.GetNumVertsDeep(),
        [&](uint32_t i, uint32_t n)
        {
            const V_TerrainVertex* pVertices = ground.GetVertex(pEntries[i].m_VertexIndex);
            float* pOldHeights = m_HeightUndo.AddRun(pEntries[i].m_VertexIndex, n);
            for (uint32_t k = 0; k < n; ++k)
                pOldHeights[k] = pVertices[k].m_Height;
            return 0u;
        },
        [&](uint32_t i, uint32_t)
        {
            const BrushFootprintEntry& entry = pEntries[i];
            terrain.SetVertexHeight(entry.m_Column, entry.m_Row, LimitStoredHeight(SmoothedHeight(ground, entry)));
        },
        [](uint32_t, uint32_t) {},
        [&](const BrushFootprintEntry& entry)
        {
            if (const V_TerrainVertex* pVertex = ground.GetVertex(entry.m_VertexIndex))
            {
                m_HeightUndo.Add(entry.m_VertexIndex, pVertex->m_Height);
                terrain.SetVertexHeight(entry.m_VertexIndex, LimitStoredHeight(SmoothedHeight(ground, entry)));
            }
        });
}
