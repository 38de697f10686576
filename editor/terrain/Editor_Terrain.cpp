// The editor terrain's bookkeeping of edits and its refreshes, clouds, water queries, passability maps, hyper-terrain
// patches and slope node sets. Creation and textures are in Editor_TerrainCreate.cpp.
#include "editor/terrain/Editor_Terrain.h"

#include "editor/document/BrushFootprintEntry.h"
#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/GenerateAdvancedSlopeCmd.h"
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_decal/V_Decal.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

Editor_Terrain::Editor_Terrain() : m_CloudTimer(1000)
{
    m_DirtySubQuadTrees.Init(1, 0);
    Reset();
}

Editor_Terrain::~Editor_Terrain()
{
    Reset();
}

void Editor_Terrain::Reset()
{
    m_pTerrain = nullptr;
    m_pHyperTerrainLayer = nullptr;
    m_pDoc = nullptr;
    m_TerrainLayer = -1;
    m_TerrainSet.Reset();
    m_TerrainSet.m_Name.Clear();
    m_DirtySubQuadTrees.FreeAll();
    m_DirtySubQuadTreeBits.Release();
    m_ChangedTileBits.Release();
    m_ChangedVertexBits.Release();
    m_ChangedTiles = {};
    m_ChangedVertices = {};
    m_SplitVertexBits.Release();
    if (m_pStrictPassMap != nullptr)
        V_DeleteArray(m_pStrictPassMap);
    m_pStrictPassMap = nullptr;
    m_TotalStrictPassMaps = 0;
    ReleaseBaseTextures();
    m_hCloudTexture = V_INVALID_HANDLE;
    m_CloudMap.Free();
    m_CloudCover = 0.0f;
    ReleasePassabilityBuffers();
    m_SlopeNodeManager.Shutdown();
}

void Editor_Terrain::ReleaseBaseTextures()
{
    V_TextureManager::ReleaseTexture(m_hTerrainBaseTexture);
    V_TextureManager::ReleaseTexture(m_hTerrainAlphaTexture);
    m_hTerrainBaseTexture = m_hTerrainAlphaTexture = V_INVALID_HANDLE;
}

void Editor_Terrain::ReleasePassabilityBuffers()
{
    V_VertexBufferManager::DestroyVertexBuffer(m_hPassabilityVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hPassabilityIndexBuffer);
    m_hPassabilityVertexBuffer = V_INVALID_HANDLE;
    m_hPassabilityIndexBuffer = V_INVALID_HANDLE;
    m_NumPassabilityVerts = m_NumPassabilityIndices = 0;
}

// --- Vertex bookkeeping -------------------------------------------------------------------------------------------

namespace
{
void AddNewChangedOffset(V_BitArray& bits, std::vector<uint32_t>& list, uint32_t offset)
{
    if (offset >= bits.GetNumBits())
    {
        V_Assert::RaiseAndBreak(u"offset < numVerts", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bits.SetBit(offset, true);
    list.push_back(offset);
}
} // namespace

// Appends offsets to one report unless its bit says they are there already. A brush step asks eleven times per
// vertex, mostly for offsets already there, so the bits' words are read directly.
class Editor_Terrain::ChangedOffsetReport
{
public:
    ChangedOffsetReport(V_BitArray& bits, std::vector<uint32_t>& list)
        : m_Bits(bits), m_List(list), m_pWords(bits.GetWords()), m_NumBits(m_pWords != nullptr ? bits.GetNumBits() : 0)
    {
    }
    void Add(uint32_t offset)
    {
        if (offset >= m_NumBits)
        {
            AddNewChangedOffset(m_Bits, m_List, offset);
            return;
        }
        if (((m_pWords[offset / 32] >> (offset % 32)) & 1u) != 0)
            return;
        m_Bits.SetBit(offset, true);
        m_List.push_back(offset);
    }
    // Add of first, first + 1, ... first + count - 1, written straight into the list a word of bits at a time.
    void AddRun(uint32_t first, uint32_t count)
    {
        if (first >= m_NumBits || count > m_NumBits - first)
        {
            for (uint32_t offset = first; offset - first < count; ++offset)
                Add(offset);
            return;
        }
        const size_t size = m_List.size();
        m_List.resize(size + count);
        uint32_t* pOut = m_List.data() + size;
        for (uint32_t offset = first, end = first + count; offset < end;)
        {
            const uint32_t wordIndex = offset / 32, bit = offset % 32;
            const uint32_t n = std::min(32 - bit, end - offset);
            const uint32_t mask = (n == 32 ? ~0u : (1u << n) - 1) << bit;
            const uint32_t word = m_pWords[wordIndex];
            uint32_t fresh = mask & ~word;
            if (fresh == mask)
                for (uint32_t k = 0; k < n; ++k)
                    *pOut++ = offset + k;
            else
                for (; fresh != 0; fresh &= fresh - 1)
                    *pOut++ = wordIndex * 32 + static_cast<uint32_t>(std::countr_zero(fresh));
            if ((mask & ~word) != 0)
                m_Bits.SetWord(wordIndex, word | mask);
            offset += n;
        }
        m_List.resize(static_cast<size_t>(pOut - m_List.data()));
    }

private:
    V_BitArray& m_Bits;
    std::vector<uint32_t>& m_List;
    const uint32_t* m_pWords;
    uint32_t m_NumBits;
};

bool Editor_Terrain::IsVertexInGrid(uint32_t vertX, uint32_t vertY) const
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (vertX >= m_pTerrain->GetNumVertsAcross())
        V_Assert::RaiseAndBreak(u"vertX < numVertsAcross", V_THIS_FILE, __LINE__, u"");
    if (vertY >= m_pTerrain->GetNumVertsDeep())
        V_Assert::RaiseAndBreak(u"vertY < numVertsDeep", V_THIS_FILE, __LINE__, u"");
    return vertX < m_pTerrain->GetNumVertsAcross() && vertY < m_pTerrain->GetNumVertsDeep();
}

void Editor_Terrain::UpdateVertex(uint32_t vertX, uint32_t vertY)
{
    if (IsVertexInGrid(vertX, vertY))
        MarkTreesOfVertex(vertX, vertY);
}

namespace
{
// The sub-quad-trees of one axis that hold a tile touching a vertex: one inside a tree, both trees on an inner
// boundary, and only the first or last tree on the terrain's own edges.
struct TreeSpan
{
    uint32_t first, count;
    bool operator==(const TreeSpan&) const = default;
};

TreeSpan TreeSpanOfVertex(uint32_t vert, uint32_t tilesPerSubQuadTree, uint32_t lastVert, const char16_t* assertion)
{
    // Trees are a power of two tiles wide, which shifts and masks divide without a division per vertex.
    const bool powerOfTwo = (tilesPerSubQuadTree & (tilesPerSubQuadTree - 1)) == 0;
    const uint32_t subQuadTree = tilesPerSubQuadTree == 0 ? 0
                                 : powerOfTwo             ? vert >> std::countr_zero(tilesPerSubQuadTree)
                                                          : vert / tilesPerSubQuadTree;
    const uint32_t within = tilesPerSubQuadTree == 0 ? 0
                            : powerOfTwo             ? vert & (tilesPerSubQuadTree - 1)
                                                     : vert % tilesPerSubQuadTree;
    if (tilesPerSubQuadTree == 0 || within != 0 || vert == 0 || vert == lastVert)
        return {subQuadTree, 1};
    if (subQuadTree == 0)
    {
        V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
        return {0, 1};
    }
    return {subQuadTree - 1, 2};
}

// Bytes that may be read past the end of a row of ones and zeros that ForEachRunOfOnes searches.
constexpr uint32_t kRunSearchSlack = 8;

// run(first, count) for each run of ones among the n bytes of p, all 0 or 1, eight at a time; the kRunSearchSlack
// bytes after them are read but not taken.
template <typename Run> void ForEachRunOfOnes(const uint8_t* p, uint32_t n, Run run)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const auto load = [p](uint32_t i)
    {
        uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        return word;
    };
    for (uint32_t i = 0; i < n;)
    {
        const uint64_t ones = load(i);
        if (ones == 0)
        {
            i += 8;
            continue;
        }
        i += static_cast<uint32_t>(std::countr_zero(ones)) / 8;
        if (i >= n)
            return;
        const uint32_t first = i;
        for (uint64_t zeros = load(i) ^ kOnes;; zeros = load(i) ^ kOnes)
        {
            if (zeros != 0)
            {
                i += static_cast<uint32_t>(std::countr_zero(zeros)) / 8;
                break;
            }
            i += 8;
            if (i >= n)
                break;
        }
        i = std::min(i, n);
        run(first, i - first);
    }
}

using FootprintBounds = Editor_Terrain::FootprintBounds;

// A brush step's footprint holds thousands of entries: their index, column and row are compared as one vector, in
// two interleaved halves so that the chains of comparisons overlap. SSE2 compares signed words, so the sign bits are
// flipped on the way in and out.
FootprintBounds FindFootprintBounds(const BrushFootprintEntry* pEntries, uint32_t count)
{
    static_assert(offsetof(BrushFootprintEntry, m_Column) == offsetof(BrushFootprintEntry, m_VertexIndex) + 4 &&
                  offsetof(BrushFootprintEntry, m_Row) == offsetof(BrushFootprintEntry, m_VertexIndex) + 8 &&
                  offsetof(BrushFootprintEntry, m_Edge) == offsetof(BrushFootprintEntry, m_VertexIndex) + 12);
    const __m128i sign = _mm_set1_epi32(INT32_MIN);
    const auto load = [&](uint32_t i)
    {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&pEntries[i].m_VertexIndex)), sign);
    };
    const auto lower = [](__m128i a, __m128i b)
    {
        const __m128i aAbove = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(aAbove, b), _mm_andnot_si128(aAbove, a));
    };
    const auto higher = [](__m128i a, __m128i b)
    {
        const __m128i aAbove = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(aAbove, a), _mm_andnot_si128(aAbove, b));
    };
    __m128i lowest[2] = {_mm_set1_epi32(INT32_MAX), _mm_set1_epi32(INT32_MAX)};
    __m128i highest[2] = {sign, sign};
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2)
        for (uint32_t half = 0; half < 2; ++half)
        {
            const __m128i entry = load(i + half);
            lowest[half] = lower(lowest[half], entry);
            highest[half] = higher(highest[half], entry);
        }
    if (i < count)
    {
        lowest[0] = lower(lowest[0], load(i));
        highest[0] = higher(highest[0], load(i));
    }
    FootprintBounds bounds;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bounds.m_Lowest), _mm_xor_si128(lower(lowest[0], lowest[1]), sign));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bounds.m_Highest), _mm_xor_si128(higher(highest[0], highest[1]), sign));
    return bounds;
}

TreeSpan TreeColumnsOfVertex(const V_Terrain& terrain, uint32_t vertX)
{
    return TreeSpanOfVertex(vertX, terrain.GetNumTilesAcrossPerSubQuadTree(), terrain.GetNumVertsAcross() - 1,
                            u"subQuadTreeX > 0");
}

TreeSpan TreeRowsOfVertex(const V_Terrain& terrain, uint32_t vertY)
{
    return TreeSpanOfVertex(vertY, terrain.GetNumTilesDeepPerSubQuadTree(), terrain.GetNumVertsDeep() - 1,
                            u"subQuadTreeY > 0");
}
} // namespace

void Editor_Terrain::MarkTreesOfVertex(uint32_t vertX, uint32_t vertY)
{
    const TreeSpan columns = TreeColumnsOfVertex(*m_pTerrain, vertX), rows = TreeRowsOfVertex(*m_pTerrain, vertY);
    MarkTreesOfSpans(columns.first, columns.count, rows.first, rows.count);
}

void Editor_Terrain::MarkTreesOfSpans(uint32_t firstColumn, uint32_t numColumns, uint32_t firstRow, uint32_t numRows)
{
    // A brush step asks for every vertex of its footprint, almost always of trees it has marked already: that answer
    // is found here without the marking's checks.
    for (uint32_t row = firstRow; row < firstRow + numRows; ++row)
        for (uint32_t column = firstColumn; column < firstColumn + numColumns; ++column)
        {
            const uint32_t bit = SubQuadTreeBit(column, row);
            if (bit < m_DirtySubQuadTreeBits.GetNumBits() && !m_DirtySubQuadTreeBits.IsBitSet(bit))
                MarkSubQuadTreeDirty(column, row);
        }
}

void Editor_Terrain::UpdateVertexRun(uint32_t firstX, uint32_t lastX, uint32_t vertY)
{
    if (firstX > lastX)
        return;
    if (m_pTerrain == nullptr || lastX >= m_pTerrain->GetNumVertsAcross() || vertY >= m_pTerrain->GetNumVertsDeep())
    {
        for (uint32_t x = firstX; x <= lastX; ++x)
            UpdateVertex(x, vertY);
        return;
    }
    // Between two tree boundaries every vertex has the same trees: only the first of them is asked.
    const uint32_t tilesAcross = m_pTerrain->GetNumTilesAcrossPerSubQuadTree();
    for (uint32_t x = firstX; x <= lastX;)
    {
        MarkTreesOfVertex(x, vertY);
        if (tilesAcross == 0)
            break;
        x = x % tilesAcross == 0 ? x + 1 : (x / tilesAcross + 1) * tilesAcross;
    }
}

uint32_t Editor_Terrain::SubQuadTreeBit(uint32_t subQuadTreeX, uint32_t subQuadTreeY) const
{
    const uint32_t across = m_pTerrain->GetNumSubQuadTreesAcross();
    const uint32_t deep = m_pTerrain->GetNumSubQuadTreesDeep();
    if (across == 0 || deep == 0)
        return V_MAX_ULONG;
    return std::min(subQuadTreeX, across - 1) + std::min(subQuadTreeY, deep - 1) * across;
}

void Editor_Terrain::MarkVertexChanged(uint32_t vertX, uint32_t vertY)
{
    if (!IsVertexInGrid(vertX, vertY))
        return;
    ChangedOffsetReport tiles(m_ChangedTileBits, m_ChangedTiles), vertices(m_ChangedVertexBits, m_ChangedVertices);
    MarkRoundVertex(tiles, vertices, vertX, vertY);
}

void Editor_Terrain::MarkFootprintChanged(const BrushFootprintEntry* pEntries, uint32_t count)
{
    MarkFootprint(pEntries, count, FindFootprintBounds(pEntries, count));
}

void Editor_Terrain::MarkFootprintChangedBeside(const BrushFootprintEntry* pEntries, uint32_t count,
                                                const std::function<void()>& edit)
{
    const FootprintBounds bounds = FindFootprintBounds(pEntries, count);
    const auto mark = [&] { MarkFootprint(pEntries, count, bounds); };
    const uint32_t w = m_pTerrain ? m_pTerrain->GetNumVertsAcross() : 0;
    const uint32_t d = m_pTerrain ? m_pTerrain->GetNumVertsDeep() : 0;
    // This thread edits, the longer of the two, so that a worker woken late still saves time. The marks' dirty list
    // must have its nodes by then: its first mark makes them through the memory manager, which serves one thread.
    if (count > 0 && bounds.m_Highest[0] < w * d && bounds.m_Highest[1] < w && bounds.m_Highest[2] < d &&
        m_DirtySubQuadTrees.GetNumBlocks() > 0)
        V_ParallelPair(mark, edit);
    else
    {
        edit();
        mark();
    }
}

void Editor_Terrain::MarkFootprint(const BrushFootprintEntry* pEntries, uint32_t count, const FootprintBounds& bounds)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t w = m_pTerrain->GetNumVertsAcross();
    const uint32_t d = m_pTerrain->GetNumVertsDeep();
    const uint32_t numVerts = w * d;
    // IsVertexInGrid asserts for the entries outside.
    const auto isMarked = [&](const BrushFootprintEntry& entry)
    {
        return entry.m_VertexIndex < numVerts &&
               ((entry.m_Column < w && entry.m_Row < d) || IsVertexInGrid(entry.m_Column, entry.m_Row));
    };
    // Footprints lie in the grid but at its edges: the first pass over them takes no branches, and one that finds
    // an entry outside is made again entry by entry.
    uint32_t numMarked = count, x0 = w, y0 = d, x1 = 0, y1 = 0;
    if (count > 0)
    {
        x0 = std::min(x0, bounds.m_Lowest[1]);
        y0 = std::min(y0, bounds.m_Lowest[2]);
        x1 = bounds.m_Highest[1];
        y1 = bounds.m_Highest[2];
    }
    // Every entry lies in the grid when the largest index, column and row do.
    const bool allInGrid = count == 0 || (bounds.m_Highest[0] < numVerts && x1 < w && y1 < d);
    if (!allInGrid)
    {
        numMarked = 0, x0 = w, y0 = d, x1 = 0, y1 = 0;
        for (uint32_t i = 0; i < count; ++i)
        {
            const BrushFootprintEntry& entry = pEntries[i];
            if (!isMarked(entry))
                continue;
            ++numMarked;
            x0 = std::min(x0, entry.m_Column);
            y0 = std::min(y0, entry.m_Row);
            x1 = std::max(x1, entry.m_Column);
            y1 = std::max(y1, entry.m_Row);
        }
    }
    if (numMarked == 0)
        return;
    // The trees of the footprint's columns and rows, worked out once: neighbouring entries mostly share theirs, and
    // marking the same trees again changes nothing.
    std::vector<TreeSpan> columnSpans(x1 - x0 + 1), rowSpans(y1 - y0 + 1);
    for (uint32_t x = x0; x <= x1; ++x)
        columnSpans[x - x0] = TreeColumnsOfVertex(*m_pTerrain, x);
    for (uint32_t y = y0; y <= y1; ++y)
        rowSpans[y - y0] = TreeRowsOfVertex(*m_pTerrain, y);
    const TreeSpan* pLastColumns = nullptr;
    const TreeSpan* pLastRows = nullptr;
    const auto markTrees = [&](uint32_t x, uint32_t y)
    {
        const TreeSpan& columns = columnSpans[x - x0];
        const TreeSpan& rows = rowSpans[y - y0];
        if (pLastColumns != nullptr && columns == *pLastColumns && rows == *pLastRows)
            return;
        MarkTreesOfSpans(columns.first, columns.count, rows.first, rows.count);
        pLastColumns = &columns;
        pLastRows = &rows;
    };
    ChangedOffsetReport tiles(m_ChangedTileBits, m_ChangedTiles), vertices(m_ChangedVertexBits, m_ChangedVertices);
    // What the footprint reaches lies within its rectangle and one vertex round it. A scattered footprint, whose
    // rectangle holds mostly vertices it lacks, reports vertex by vertex instead.
    const uint32_t gx0 = x0 > 0 ? x0 - 1 : 0, gy0 = y0 > 0 ? y0 - 1 : 0;
    const uint32_t gx1 = std::min(x1 + 1, w - 1), gy1 = std::min(y1 + 1, d - 1);
    const uint32_t across = gx1 - gx0 + 1, deep = gy1 - gy0 + 1;
    if (static_cast<uint64_t>(across) * deep > 4 * static_cast<uint64_t>(numMarked) + 64)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (isMarked(pEntries[i]))
            {
                markTrees(pEntries[i].m_Column, pEntries[i].m_Row);
                MarkRoundVertex(tiles, vertices, pEntries[i].m_Column, pEntries[i].m_Row);
            }
        return;
    }
    // The footprint's vertices on a grid of the rectangle with a border of one cell, so that every neighbour read
    // below is on it (the border stands for vertices the footprint lacks, or past the terrain's edges), and the
    // slack the run search reads past a row.
    const uint32_t stride = across + 2;
    m_FootprintCells.assign(static_cast<size_t>(stride) * (deep + 2) + kRunSearchSlack, 0);
    const auto cell = [&](uint32_t x, uint32_t y) { return (y - gy0 + 1) * stride + (x - gx0 + 1); };
    // Byte stores may alias anything, so what the loop reads is held in locals.
    uint8_t* const pCells = m_FootprintCells.data();
    const uint32_t cellBase = stride + 1 - gy0 * stride - gx0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const BrushFootprintEntry entry = pEntries[i];
        if (allInGrid || isMarked(entry))
            pCells[cellBase + entry.m_Row * stride + entry.m_Column] = 1;
    }
    // The trees of each row's runs of vertices, in the order the entries of a block footprint name them. After a
    // vertex the next that can name other trees is the next whose columns' trees differ: those between are passed.
    std::vector<uint32_t> nextColumnTrees(x1 - x0 + 1);
    for (uint32_t i = x1 - x0 + 1; i-- > 0;)
        nextColumnTrees[i] = i == x1 - x0 || !(columnSpans[i + 1] == columnSpans[i]) ? i + 1 : nextColumnTrees[i + 1];
    for (uint32_t y = y0; y <= y1; ++y)
        ForEachRunOfOnes(m_FootprintCells.data() + cell(x0, y), x1 - x0 + 1,
                         [&](uint32_t first, uint32_t n)
                         {
                             for (uint32_t i = first; i < first + n; i = nextColumnTrees[i])
                                 markTrees(x0 + i, y);
                         });
    // In row order, the same reports as MarkVertexChanged of each vertex gives: a tile (named by its lower-left
    // corner) when one of its corners is in the footprint, a vertex when it or one of the six sharing a triangle
    // with it (the tiles split from (c + 1, r) to (c, r + 1)) is. Each row's reach is worked out in a row of
    // bytes, and reported in runs.
    m_FootprintReach.assign(across + kRunSearchSlack, 0);
    uint8_t* pReach = m_FootprintReach.data();
    for (uint32_t y = gy0; y <= gy1; ++y)
    {
        const uint8_t* p = m_FootprintCells.data() + cell(gx0, y);
        const uint8_t* pUp = p + stride;
        const uint8_t* pDown = p - stride;
        for (uint32_t i = 0; i < across; ++i)
            pReach[i] = p[i] | p[i + 1] | pUp[i] | pUp[i + 1];
        ForEachRunOfOnes(pReach, across, [&](uint32_t first, uint32_t n) { tiles.AddRun(y * w + gx0 + first, n); });
        const uint8_t* pLeft = p - 1;
        const uint8_t* pUpLeft = pUp - 1;
        for (uint32_t i = 0; i < across; ++i)
            pReach[i] = p[i] | p[i + 1] | pLeft[i] | pDown[i + 1] | pUpLeft[i] | pDown[i] | pUp[i];
        ForEachRunOfOnes(pReach, across, [&](uint32_t first, uint32_t n) { vertices.AddRun(y * w + gx0 + first, n); });
    }
}

void Editor_Terrain::MarkRoundVertex(ChangedOffsetReport& tiles, ChangedOffsetReport& vertices, uint32_t vertX,
                                     uint32_t vertY) const
{
    const uint32_t w = m_pTerrain->GetNumVertsAcross();
    const uint32_t d = m_pTerrain->GetNumVertsDeep();
    const uint32_t e = vertY * w + vertX;
    // The tiles whose corners include the vertex, each named by its lower-left corner.
    tiles.Add(e);
    if (vertX > 0)
        tiles.Add(e - 1);
    if (vertY > 0)
        tiles.Add(e - w);
    if (vertX > 0 && vertY > 0)
        tiles.Add(e - w - 1);
    // The vertex and those sharing a triangle with it (the tiles split from (c + 1, r) to (c, r + 1)).
    vertices.Add(e);
    if (vertX > 0)
    {
        vertices.Add(e - 1);
        if (vertY < d - 1)
            vertices.Add(e + w - 1);
    }
    if (vertX < w - 1)
    {
        vertices.Add(e + 1);
        if (vertY > 0)
            vertices.Add(e - w + 1);
    }
    if (vertY < d - 1)
        vertices.Add(e + w);
    if (vertY > 0)
        vertices.Add(e - w);
}

void Editor_Terrain::MarkSubQuadTreeDirty(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t bit = SubQuadTreeBit(subQuadTreeX, subQuadTreeY);
    if (bit >= m_DirtySubQuadTreeBits.GetNumBits() || m_DirtySubQuadTreeBits.IsBitSet(bit))
        return;
    subQuadTreeX = std::min(subQuadTreeX, m_pTerrain->GetNumSubQuadTreesAcross() - 1);
    subQuadTreeY = std::min(subQuadTreeY, m_pTerrain->GetNumSubQuadTreesDeep() - 1);
    V_TerrainSubQuadTree* pSubQuadTree = m_pTerrain->GetSubQuadTree(subQuadTreeX, subQuadTreeY);
    if (pSubQuadTree == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSubQuadTree", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_DirtySubQuadTrees.AddTail(pSubQuadTree);
    m_DirtySubQuadTreeBits.SetBit(bit, true);
}

void Editor_Terrain::AddChangedTile(uint32_t offset)
{
    ChangedOffsetReport(m_ChangedTileBits, m_ChangedTiles).Add(offset);
}

void Editor_Terrain::AddChangedVertex(uint32_t offset)
{
    ChangedOffsetReport(m_ChangedVertexBits, m_ChangedVertices).Add(offset);
}

void Editor_Terrain::ClearDirtySubQuadTrees()
{
    if (m_DirtySubQuadTreeBits.GetNumBits() == 0)
        V_Assert::RaiseAndBreak(u"numSubQuadTrees > 0", V_THIS_FILE, __LINE__, u"");
    m_DirtySubQuadTrees.RemoveAll();
    m_DirtySubQuadTreeBits.ClearAll();
}

void Editor_Terrain::ClearChangedVertices()
{
    m_ChangedTiles.clear();
    m_ChangedVertices.clear();
    m_ChangedTileBits.ClearAll();
    m_ChangedVertexBits.ClearAll();
}

// --- Refresh ------------------------------------------------------------------------------------------------------

void Editor_Terrain::UpdateDirtyBounds()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->UpdateBoundingSpheres(m_DirtySubQuadTrees);
}

void Editor_Terrain::UpdateChangedNormals()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->RebuildSurface(m_ChangedTiles, m_ChangedVertices);
}

void Editor_Terrain::RebuildDirtyBuffers()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->FillStaticBuffers(m_DirtySubQuadTrees);
}

void Editor_Terrain::RebuildDirtyTexturePasses()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->RefreshTextureCoordinateLookups(m_DirtySubQuadTrees);
}

void Editor_Terrain::RebuildAllBuffers()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->FillStaticBuffers();
}

// --- Clouds -------------------------------------------------------------------------------------------------------

void Editor_Terrain::UpdateClouds(CMedDoc* pDoc, bool extra)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // With the world's animation off the clouds stand still once they have been placed: a picture made again (the
    // mini-map's, the menu's) shows them where they were, and the wind moves them on from there when the animation
    // starts again.
    if (pDoc->m_AnimateWorld || m_CloudTime == 0)
        m_CloudTime = static_cast<uint32_t>(m_CloudTimer.GetTime());
    else
        m_CloudTimer.SetTime(m_CloudTime);
    const uint32_t elapsed = m_CloudTime;
    // A level may hold humidities outside 0 to 100; the cloud map takes covers of 0 to 1 only.
    m_CloudCover =
        std::clamp(pDoc->m_LevelSystem.GetHumidity(static_cast<uint32_t>(m_TerrainLayer)) * 0.01f, 0.0f, 1.0f);
    if (pDoc->m_ShowClouds)
    {
        m_CloudMap.SetHumidity(m_CloudCover);
        m_CloudMap.Update(elapsed, m_CloudCover, extra);
        pDoc->m_LevelSystem.UpdateEnvironment(static_cast<uint32_t>(m_TerrainLayer), elapsed);
    }
    else
    {
        m_CloudMap.SetHumidity(0.0f);
        m_CloudMap.Update(elapsed, 0.0f, extra);
    }
}

// --- Water queries ------------------------------------------------------------------------------------------------

namespace
{
// The application word of the decal's terrain vertex nearest the point; 0 (no lake) without a terrain.
uint32_t DecalVertexFlags(const V_Decal* pDecal, float x, float y)
{
    const V_Terrain* pTerrain = pDecal->m_pTerrain;
    if (pTerrain == nullptr || pTerrain->IsEmpty())
        return 0;
    uint32_t index = 0;
    pTerrain->GetClosestVertexIndex(x, y, index);
    const V_TerrainVertex* pVertex = pTerrain->GetVertex(index);
    return pVertex != nullptr ? pVertex->m_ApplicationFlags : 0;
}
} // namespace

bool Editor_Terrain::IsDecalPointInLake(V_Decal* pDecal, float x, float y)
{
    if (pDecal == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return DecalVertexFlags(pDecal, x, y) > 0xFFFFu;
}

float Editor_Terrain::GetDecalWaterDepth(V_Decal* pDecal, float x, float y)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDecal == nullptr)
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
    if (pDoc == nullptr || pDecal == nullptr)
        return 0.0f;
    const uint32_t flags = DecalVertexFlags(pDecal, x, y);
    if (flags <= 0xFFFFu)
        return 0.0f;
    const Editor_Water* pWaterDepthFoundLakeData = pDoc->m_WaterManager.FindLake(V_TERRAIN_GET_LAKE_ID(flags));
    if (pWaterDepthFoundLakeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pWaterDepthFoundLakeData", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    const float h = pDecal->m_pTerrain->GetHeightAt(x, y);
    const float w = pWaterDepthFoundLakeData->GetWaterHeight(pDoc);
    return h < w ? w - h : 0.0f;
}

// --- Passability --------------------------------------------------------------------------------------------------

V_BitArray* Editor_Terrain::GetStrictPassabilityMap(uint32_t pathingCategoryIndex)
{
    if (pathingCategoryIndex >= m_TotalStrictPassMaps)
    {
        V_Assert::RaiseAndBreak(u"pathingCategoryIndex < m_TotalStrictPassMaps", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pStrictPassMap[pathingCategoryIndex];
}

// --- Hyper-terrain patches ----------------------------------------------------------------------------------------

V_HyperTerrain2* Editor_Terrain::GetPatchInSlot(uint32_t slot) const
{
    if (m_pHyperTerrainLayer == nullptr)
        return nullptr;
    const HVHYPERTERRAIN hPatch = m_pHyperTerrainLayer->GetSortHandle(slot);
    return hPatch != nullptr ? hPatch->element : nullptr;
}

V_HyperTerrain2* Editor_Terrain::FindPatch(float x, float y, uint32_t size, int32_t typeIndex) const
{
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
    {
        V_HyperTerrain2* pPatch = GetPatchInSlot(slot);
        if (pPatch != nullptr && pPatch->GetX() == x && pPatch->GetY() == y &&
            static_cast<uint32_t>(pPatch->GetSize()) == size && pPatch->GetType() == typeIndex)
            return pPatch;
    }
    return nullptr;
}

bool Editor_Terrain::PlaceHyperTerrainPatch(CMedDoc* pDoc, float x, float y, uint32_t size, float startValue,
                                            int32_t typeIndex)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (m_pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const float extent = static_cast<float>(size);
    if (x < 0.0f || y < 0.0f || x + extent > pDoc->m_LevelSystem.GetTopLayerWidth() ||
        y + extent > pDoc->m_LevelSystem.GetTopLayerDepth())
        return false;
    // One unit inside the patch on every side, so that a patch may share an edge with another.
    if (PatchOverlapsAny(V_RectT<float>(x + 1.0f, y + 1.0f, x + extent - 1.0f, y + extent - 1.0f)))
        return false;
    if (typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= pDoc->m_NumEditorHyperTerrainTypeDatas ||
        pDoc->m_pEditorHyperTerrainTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"typeIndex < m_NumEditorHyperTerrainTypeDatas", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const EditorHyperTerrainTypeData& type = pDoc->m_pEditorHyperTerrainTypeData[typeIndex];
    // The layer refuses a patch past its 256: then nothing was placed.
    if (m_pHyperTerrainLayer->CreatePatch(x, y, static_cast<int32_t>(size), startValue, typeIndex, type.m_ReGrowRate,
                                          type.m_TextureVariants[0]) == V_INVALID_HANDLE)
        return false;
    m_pHyperTerrainLayer->ShowPatches();
    return true;
}

void Editor_Terrain::DeleteHyperTerrainPatch(V_HyperTerrain2* pPatch)
{
    if (m_pHyperTerrainLayer == nullptr || pPatch == nullptr)
        return;
    // The terrain mode's selection and drag must not outlive the patch they point at.
    if (m_pDoc != nullptr)
    {
        if (m_pDoc->m_pSelectedPatch == pPatch)
            m_pDoc->m_pSelectedPatch = nullptr;
        if (m_pDoc->m_pDraggedPatch == pPatch)
            m_pDoc->m_pDraggedPatch = nullptr;
    }
    m_pHyperTerrainLayer->RemovePatch(pPatch);
}

void Editor_Terrain::DeleteHyperTerrainPatchAt(float x, float y, uint32_t size, int32_t typeIndex)
{
    DeleteHyperTerrainPatch(FindPatch(x, y, size, typeIndex));
}

void Editor_Terrain::MoveHyperTerrainPatch(float x, float y, uint32_t size, int32_t typeIndex, float newX, float newY)
{
    if (V_HyperTerrain2* pPatch = FindPatch(x, y, size, typeIndex))
    {
        pPatch->MoveTo(newX, newY);
        m_pHyperTerrainLayer->RebuildPatchGrid();
    }
}

bool Editor_Terrain::PatchOverlapsOthers(const V_RectT<float>& rect, const V_HyperTerrain2* pExceptPatch)
{
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
    {
        const V_HyperTerrain2* pPatch = GetPatchInSlot(slot);
        if (pPatch == nullptr || pPatch == pExceptPatch)
            continue;
        const float minX = pPatch->GetX(), minY = pPatch->GetY();
        const float maxX = minX + pPatch->GetWidth(), maxY = minY + pPatch->GetDepth();
        if (!(maxX < rect.x0 || minX > rect.x1 || maxY < rect.y0 || minY > rect.y1))
            return true;
    }
    return false;
}

bool Editor_Terrain::PatchOverlapsAny(const V_RectT<float>& rect)
{
    return PatchOverlapsOthers(rect, nullptr);
}

void Editor_Terrain::InvalidateHyperTerrainMesh()
{
    if (m_pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pHyperTerrainLayer->m_IsDirty = true;
}

// --- Slope node sets ----------------------------------------------------------------------------------------------

bool Editor_Terrain::PickSlopeNode(const V_Vector& start, const V_Vector& end, bool add, bool toggle)
{
    return m_SlopeNodeManager.SelectNodeAt(start, end, add, toggle);
}

void Editor_Terrain::SelectSlopeNodesInFrustum(const RECT& rect)
{
    m_SlopeNodeManager.SelectInFrustum(rect);
}

V_PointerList<Editor_Placeable>* Editor_Terrain::GetSelectedSlopeNodes()
{
    return &m_SlopeNodeManager.GetSelectedItems();
}

void Editor_Terrain::ClearVisibleSlopeNodes()
{
    m_SlopeNodeManager.ClearVisibleItems();
}

uint32_t Editor_Terrain::AddSlopeNodeSet(const V_String& name)
{
    if (name.IsEmpty())
        return 0;
    if (m_SlopeNodeManager.FindSlopeNodeSet(name) != nullptr)
        return 1;
    const bool success = m_SlopeNodeManager.CreateSlopeNodeSet(name, static_cast<uint32_t>(m_TerrainLayer));
    if (!success)
    {
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        return 0;
    }
    return 2;
}

bool Editor_Terrain::RenameSlopeNodeSet(const V_String& newName, const V_String& oldName)
{
    if (newName.IsEmpty() || m_SlopeNodeManager.FindSlopeNodeSet(newName) != nullptr)
        return false;
    SlopeNodeSet* pSlopeNodeSetToRename = m_SlopeNodeManager.FindSlopeNodeSet(oldName);
    if (pSlopeNodeSetToRename == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSlopeNodeSetToRename", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pSlopeNodeSetToRename->m_Name = newName;
    return true;
}

void Editor_Terrain::GenerateAdvancedSlope(CMedDoc* pDoc)
{
    if (pDoc == nullptr || pDoc->m_CurrentSlopeNodeSetName.IsEmpty())
        return;
    auto* pCommand = V_NewObject<GenerateAdvancedSlopeCmd>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc, pDoc->m_CurrentSlopeNodeSetName, pDoc->m_CurrentTerrainLayer);
    pDoc->ExecuteCommand(pCommand, false);
}

bool Editor_Terrain::RemoveSlopeNodeSet(const V_String& name)
{
    SlopeNodeSet* pSlopeNodeSet = m_SlopeNodeManager.FindSlopeNodeSet(name);
    if (pSlopeNodeSet == nullptr)
        return false;
    m_SlopeNodeManager.GetSlopeNodeSets().RemovePtr(pSlopeNodeSet);
    return true;
}
