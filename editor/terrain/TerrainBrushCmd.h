#pragma once
// What the terrain brush commands share. Each step keeps a copy of the document's brush footprint, the terrain layer
// that was current when it was made and, where the step needs it, the vertex selection of that moment; Execute and
// UnExecute put them back into the document first, so that a redo works on exactly what the first run did, whatever
// the user has chosen since.

#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class Editor_Terrain;
class V_Terrain;
class V_TerrainVertex;

// Sizes of the 32-bit layouts that the history's memory rule counts.
inline constexpr uint32_t kBrushCmdListSize = 40;
inline constexpr uint32_t kBrushCmdListBlockSize = 12;
inline constexpr uint32_t kBrushCmdSelectionEntrySize = 20;

// Bytes a list reports: the list object, each block of nodes and each element.
template <typename List> uint32_t BrushCmdListSize(const List& list, uint32_t bytesPerElement)
{
    return kBrushCmdListSize + kBrushCmdListBlockSize * list.GetNumBlocks() + bytesPerElement * list.GetSize();
}

// The 32-bit words of a bit array.
uint32_t BrushCmdBitWords(const V_BitArray& bits);

// A copy of the document's terrain vertex selection.
struct TerrainSelectionSnapshot
{
    TerrainSelectionSnapshot() { m_SelectedVertices.Init(128, 128); }
    void Take(const CMedDoc& doc);
    // 20 per entry and 4 per word of the bits.
    uint32_t GetMemorySize() const;

    V_CopyList<BrushFootprintEntry> m_SelectedVertices;
    V_BitArray m_SelectedVertexBits;
};

// Makes a snapshot the document's selection for as long as it lives, or until Restore, and then gives the document
// its own selection back.
class ScopedTerrainSelection
{
public:
    ScopedTerrainSelection(CMedDoc& doc, const TerrainSelectionSnapshot& snapshot);
    ~ScopedTerrainSelection() { Restore(); }
    ScopedTerrainSelection(const ScopedTerrainSelection&) = delete;
    ScopedTerrainSelection& operator=(const ScopedTerrainSelection&) = delete;
    void Restore();

private:
    CMedDoc& m_Doc;
    TerrainSelectionSnapshot m_SetAside;
    bool m_Restored = false;
};

// Calls add(column, row, weight) for the vertex and its eight neighbours: the vertex with the centre weight, each
// neighbour with 1. A neighbour off the grid stands for the vertex itself, so an edge vertex keeps part of its own
// value. The smoothing tools of heights and colours share the kernel.
template <typename Add>
void ForEachSmoothingTap(uint32_t x, uint32_t y, uint32_t numVertsAcross, uint32_t numVertsDeep, float centreWeight,
                         Add add)
{
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
        {
            const int64_t column = static_cast<int64_t>(x) + dx;
            const int64_t row = static_cast<int64_t>(y) + dy;
            const bool inside = column >= 0 && row >= 0 && column < numVertsAcross && row < numVertsDeep;
            add(inside ? static_cast<uint32_t>(column) : x, inside ? static_cast<uint32_t>(row) : y,
                dx == 0 && dy == 0 ? centreWeight : 1.0f);
        }
}

// The footprint in runs, in order: run(i, n) for entries i to i + n - 1 when they lie on one row of a grid of that
// size at consecutive columns, each index naming its column and row; single(entry) for an entry that is not so
// named (off the grid, or an index that says otherwise). A brush's footprint is laid out row by row, so its steps
// work a row at a time.
template <typename Run, typename Single>
void ForEachFootprintRun(const BrushFootprintEntry* pEntries, uint32_t count, uint32_t across, uint32_t deep, Run run,
                         Single single)
{
    for (uint32_t i = 0; i < count;)
    {
        const BrushFootprintEntry& first = pEntries[i];
        if (first.m_Column >= across || first.m_Row >= deep ||
            first.m_VertexIndex != first.m_Row * across + first.m_Column)
        {
            single(first);
            ++i;
            continue;
        }
        uint32_t n = 1;
        for (; i + n < count && first.m_Column + n < across; ++n)
        {
            const BrushFootprintEntry& next = pEntries[i + n];
            if (next.m_Row != first.m_Row || next.m_Column != first.m_Column + n ||
                next.m_VertexIndex != first.m_VertexIndex + n)
                break;
        }
        run(i, n);
        i += n;
    }
}

// The footprint as ForEachFootprintRun gives it, for steps that write each vertex of a run once: up to kRows runs
// on consecutive rows are taken together, begin(i, n) for each of them first (it returns a mark, such as where the
// run's records start), then visit(i + k, mark + k) for their entries, then end(i, n) for each in footprint order.
// With more than one row each row goes two columns behind the row before it. A vertex that reads its eight
// neighbours as the step has left them then reads what it reads in footprint order (the row above is done past its
// right neighbour, the row below not yet begun at its left one), while the rows' chains of left neighbours run side
// by side.
template <uint32_t kRows, typename Begin, typename Visit, typename End, typename Single>
void ForEachFootprintRunInWaves(const BrushFootprintEntry* pEntries, uint32_t count, uint32_t across, uint32_t deep,
                                Begin begin, Visit visit, End end, Single single)
{
    static_assert(kRows >= 1);
    struct Run
    {
        uint32_t m_First, m_Count, m_Column;
        decltype(begin(0u, 0u)) m_Mark;
    };
    Run runs[kRows];
    uint32_t numRuns = 0;
    const auto flush = [&]()
    {
        if (numRuns == 0)
            return;
        if constexpr (kRows == 1)
        {
            for (uint32_t k = 0; k < runs[0].m_Count; ++k)
                visit(runs[0].m_First + k, runs[0].m_Mark + k);
        }
        else
        {
            // Step s takes column s - 2r of run r.
            uint32_t firstStep = std::numeric_limits<uint32_t>::max(), lastStep = 0;
            for (uint32_t r = 0; r < numRuns; ++r)
            {
                firstStep = std::min(firstStep, runs[r].m_Column + 2 * r);
                lastStep = std::max(lastStep, runs[r].m_Column + runs[r].m_Count - 1 + 2 * r);
            }
            for (uint32_t step = firstStep; step <= lastStep; ++step)
                for (uint32_t r = 0; r < numRuns; ++r)
                {
                    // Before the run's first column the difference wraps past its count.
                    const uint32_t k = step - 2 * r - runs[r].m_Column;
                    if (k < runs[r].m_Count)
                        visit(runs[r].m_First + k, runs[r].m_Mark + k);
                }
        }
        for (uint32_t r = 0; r < numRuns; ++r)
            end(runs[r].m_First, runs[r].m_Count);
        numRuns = 0;
    };
    uint32_t lastRow = 0;
    ForEachFootprintRun(
        pEntries, count, across, deep,
        [&](uint32_t i, uint32_t n)
        {
            const BrushFootprintEntry& first = pEntries[i];
            if (numRuns == kRows || (numRuns > 0 && first.m_Row != lastRow + 1))
                flush();
            lastRow = first.m_Row;
            runs[numRuns] = {i, n, first.m_Column, begin(i, n)};
            ++numRuns;
        },
        [&](const BrushFootprintEntry& entry)
        {
            flush();
            single(entry);
        });
    flush();
}

// The taps of ForEachSmoothingTap as records of the terrain, with their weights, in its order; a neighbour the
// terrain has no record for is left out. The count of taps kept, at most 9. Out of line: only vertices at the
// grid's edges take this path.
uint32_t GatherTerrainSmoothingTaps(const V_Terrain& terrain, const BrushFootprintEntry& entry, float centreWeight,
                                    const V_TerrainVertex* pTaps[9], float weights[9]);

// The sum over a terrain vertex's taps of weight × value(record), added in ForEachSmoothingTap's order from a
// zero Sum. Inside the grid the taps are read straight from the records, three rows of three, in a body small
// enough to inline with the sum kept in registers: a smoothing step of the largest brush takes 73,000 taps.
template <typename Sum, typename Terrain, typename Value>
Sum SumTerrainSmoothingTaps(const Terrain& terrain, const BrushFootprintEntry& entry, float centreWeight, Value value)
{
    const uint32_t across = terrain.GetNumVertsAcross();
    const uint32_t x = entry.m_Column, y = entry.m_Row;
    if (x > 0 && y > 0 && x + 1 < across && y + 1 < terrain.GetNumVertsDeep())
        if (const auto* pAbove = terrain.GetVertex((y - 1) * across + x - 1))
        {
            const auto* pRow = pAbove + across;
            const auto* pBelow = pRow + across;
            Sum sum{};
            sum += 1.0f * value(pAbove[0]);
            sum += 1.0f * value(pAbove[1]);
            sum += 1.0f * value(pAbove[2]);
            sum += 1.0f * value(pRow[0]);
            sum += centreWeight * value(pRow[1]);
            sum += 1.0f * value(pRow[2]);
            sum += 1.0f * value(pBelow[0]);
            sum += 1.0f * value(pBelow[1]);
            sum += 1.0f * value(pBelow[2]);
            return sum;
        }
    const V_TerrainVertex* pTaps[9];
    float weights[9];
    const uint32_t numTaps = GatherTerrainSmoothingTaps(terrain, entry, centreWeight, pTaps, weights);
    Sum sum{};
    for (uint32_t tap = 0; tap < numTaps; ++tap)
        sum += weights[tap] * value(*pTaps[tap]);
    return sum;
}

// A step's copy of the document's footprint, read only once taken. A stroke makes a step at every input tick, and
// while the cursor stays over one grid point the footprint stays the same: steps that take equal footprints share
// one array.
class BrushStepFootprint
{
public:
    void Take(const BrushFootprintEntry* pEntries, uint32_t count);
    void Clear() { m_pEntries.reset(); }
    const BrushFootprintEntry* GetData() const { return m_pEntries != nullptr ? m_pEntries->data() : nullptr; }
    uint32_t GetSize() const { return m_pEntries != nullptr ? static_cast<uint32_t>(m_pEntries->size()) : 0; }
    const BrushFootprintEntry& operator[](size_t i) const { return (*m_pEntries)[i]; }

private:
    std::shared_ptr<const std::vector<BrushFootprintEntry>> m_pEntries;
};

class TerrainBrushCmd : public UndoableCmd
{
public:
    static constexpr uint32_t kFootprintCapacity = CMedDoc::kMaxBrushFootprint;
    // The fixed part of every brush command's reported size: the base and the whole footprint array.
    static constexpr uint32_t kFootprintBytes = 162000;

    int32_t GetTerrainLayer() const { return m_TerrainLayer; }
    uint32_t GetNumFootprintEntries() const { return m_NumFootprintEntries; }
    const BrushFootprintEntry& GetFootprintEntry(uint32_t i) const { return m_Footprint[i]; }

protected:
    TerrainBrushCmd(const char16_t* name, int32_t iconIndex);

    // The common part of Init: the document, its footprint and its current terrain layer; with needsView, the
    // document must have its 3D view. False, after the assertion, when it cannot be.
    bool InitFrame(CMedDoc* pDoc, bool needsView);
    // The step's footprint becomes the document's, so that whatever runs during the step sees it.
    void PutFootprintBack() const;
    // The same at the start of Execute, where the first run after Init finds the footprint there already: Init
    // copied it from the document, and a stroke's step is run as soon as it is made.
    void PutFootprintBackForRun() const;
    // The editor terrain and engine terrain of the command's layer; false, after the assertion that names the
    // missing one, when either is.
    bool FindTerrains(Editor_Terrain*& pEditorTerrain, V_Terrain*& pTerrain,
                      const char16_t* editorTerrainAssertion = u"pCurrentEditorTerrain") const;
    // The command's layer as the terrain manager takes it.
    uint32_t Layer() const { return static_cast<uint32_t>(m_TerrainLayer); }
    // The lake list the lake tools act on, from the 3D view and back into it.
    void CopyViewLakeList(V_CopyList<uint32_t>& lakeIDs) const;
    void PutViewLakeListBack(const V_CopyList<uint32_t>& lakeIDs) const;

    // The entries in use only; the reported size still counts the whole array the document holds.
    BrushStepFootprint m_Footprint;
    uint32_t m_NumFootprintEntries = 0;
    int32_t m_TerrainLayer = -1;

private:
    // Set by InitFrame until the footprint is first put back or the first run begins.
    mutable bool m_FootprintInDocument = false;
};
