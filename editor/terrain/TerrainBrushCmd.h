#pragma once
// What the terrain brush commands share. Each step keeps a copy of the document's brush footprint, the terrain layer
// that was current when it was made and, where the step needs it, the vertex selection of that moment; Execute and
// UnExecute put them back into the document first, so that a redo works on exactly what the first run did, whatever
// the user has chosen since.

#include "editor/document/CMedDoc.h"
#include "editor/document/UndoableCmd.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_CopyList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Editor_Terrain;
class V_Terrain;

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

// The taps of ForEachSmoothingTap, in the same order and with the same weights, for a vertex whose eight neighbours
// all lie on the grid of records that starts at pFirst: add(record, weight), straight from the records. False,
// with nothing called, for any other vertex. A smoothing step of the largest brush takes 73,000 taps.
template <typename Vertex, typename Add>
bool ForEachInnerSmoothingTap(Vertex* pFirst, uint32_t x, uint32_t y, uint32_t numVertsAcross, uint32_t numVertsDeep,
                              float centreWeight, Add add)
{
    if (pFirst == nullptr || x == 0 || y == 0 || x + 1 >= numVertsAcross || y + 1 >= numVertsDeep)
        return false;
    Vertex* p = pFirst + static_cast<size_t>(y) * numVertsAcross + x;
    const std::ptrdiff_t up = numVertsAcross;
    add(p[-up - 1], 1.0f);
    add(p[-up], 1.0f);
    add(p[-up + 1], 1.0f);
    add(p[-1], 1.0f);
    add(p[0], centreWeight);
    add(p[1], 1.0f);
    add(p[up - 1], 1.0f);
    add(p[up], 1.0f);
    add(p[up + 1], 1.0f);
    return true;
}

// Every tap of a terrain vertex, in ForEachSmoothingTap's order: straight from the records inside the grid, looked up
// at its edges, where a neighbour off the grid is left out.
template <typename Terrain, typename Add>
void ForEachTerrainSmoothingTap(const Terrain& terrain, const BrushFootprintEntry& entry, float centreWeight, Add add)
{
    const uint32_t across = terrain.GetNumVertsAcross(), deep = terrain.GetNumVertsDeep();
    if (ForEachInnerSmoothingTap(terrain.GetVertex(0), entry.m_Column, entry.m_Row, across, deep, centreWeight, add))
        return;
    ForEachSmoothingTap(entry.m_Column, entry.m_Row, across, deep, centreWeight,
                        [&](uint32_t column, uint32_t row, float weight)
                        {
                            if (const auto* pOtherVertex = terrain.GetVertex(row * across + column))
                                add(*pOtherVertex, weight);
                        });
}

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
    std::vector<BrushFootprintEntry> m_Footprint;
    uint32_t m_NumFootprintEntries = 0;
    int32_t m_TerrainLayer = -1;
};
