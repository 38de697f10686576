// The sub-quad-tree's drawing data: its static buffers, the leaf nodes' texture-coordinate lookups and the
// per-frame texture coordinates.
#include "V_Terrain/V_TerrainSubQuadTree.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <vector>

#include <emmintrin.h>

void V_TerrainSubQuadTree::ResetTextureCoordinateLookups()
{
    for (uint32_t i = 0; m_pLeafNodes && i < m_NumLeafNodesAssigned; ++i)
        m_pLeafNodes[i].ResetTextureCoordinateLookups();
}

namespace
{
// The lookup index found for a coordinate of one set and axis, remembered for the rest of one update: a brush step
// refreshes hundreds of leaves, whose first vertices share few coordinates (a row of leaves shares its v, a column
// its u, and a slot's or alpha cell's offsets recur), and each search is a chain of dependent reads. An entry
// answers only for the exact coordinate bits it was found for, so the answers are those of the search.
class V_LookupIndexMemo
{
public:
    V_LookupIndexMemo() { std::memset(m_Entries, 0, sizeof(m_Entries)); }

    template <typename Find> bool Get(uint32_t setIndex, uint32_t axis, float value, uint8_t& index, Find find)
    {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t set = setIndex * 2 + axis + 1;
        Entry& entry = m_Entries[((bits ^ set * 0x9E3779B1u) * 0x9E3779B1u) >> (32 - kEntryBits)];
        if (entry.m_Set != set || entry.m_Bits != bits)
        {
            entry.m_Set = set;
            entry.m_Bits = bits;
            entry.m_Found = find(value, entry.m_Index);
        }
        index = entry.m_Index;
        return entry.m_Found;
    }

private:
    static constexpr uint32_t kEntryBits = 9;
    struct Entry
    {
        uint32_t m_Set;
        uint32_t m_Bits;
        uint8_t m_Index;
        bool m_Found;
    };
    Entry m_Entries[1u << kEntryBits];
};
} // namespace

// Each leaf stores, per pass and stage, where its first vertex's coordinate lies in the stage's coordinate set's
// lookup tables; the other vertices of the leaf follow by table position.
template <typename Stale> void V_TerrainSubQuadTree::UpdateTextureCoordinateLookupsOf(Stale stale, bool clearRest)
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain || !m_pLeafNodes)
        return;
    V_Terrain& terrain = *m_pTerrain;
    const uint32_t numPasses = terrain.m_NumDrawPasses;
    const uint32_t numTextureCoordinateSetsForEachBuffer = terrain.m_NumActiveTextureCoordinateSets;
    V_ASSERT(numPasses > 0);
    V_ASSERT(numTextureCoordinateSetsForEachBuffer > 0);
    // A leaf keeps bytes for its first passes and stages only.
    const uint32_t leafPasses = std::min(numPasses, V_TERRAIN_DRAW_PASSES);
    const uint32_t leafStages = std::min(numTextureCoordinateSetsForEachBuffer, V_TERRAIN_DRAW_STAGES_PER_PASS);
    // The terrain's usual passes and stages write every byte; a clear before them would be a second walk.
    const bool clearFirst =
        clearRest && (leafPasses < V_TERRAIN_DRAW_PASSES || leafStages < V_TERRAIN_DRAW_STAGES_PER_PASS);

    // The sets each stage streams and each pass's stage reads are the same for every leaf.
    const V_TerrainTextureCoordinateSet* streamed[V_TERRAIN_DRAW_STAGES_PER_PASS] = {};
    for (uint32_t k = 0; k < leafStages; ++k)
    {
        const V_TerrainTextureCoordinateSet* pSet = terrain.GetStreamedTextureCoordinateSet(k);
        if (pSet && pSet->GetNumTilesAcross() != 0 && pSet->GetNumTilesDeep() != 0)
            streamed[k] = pSet;
    }
    const V_TerrainTextureCoordinateSet* passSets[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS] = {};
    for (uint32_t curPassIndex = 0; curPassIndex < leafPasses; ++curPassIndex)
    {
        V_ASSERT(numTextureCoordinateSetsForEachBuffer <= m_pTerrain->m_pDrawPasses[curPassIndex].m_NumStages);
        for (uint32_t stage = 0; stage < leafStages; ++stage)
        {
            const uint32_t setIndex = terrain.m_pDrawPasses[curPassIndex].m_TextureCoordinateSetIndices[stage];
            if (setIndex < terrain.m_NumTextureCoordinateSets)
                passSets[curPassIndex][stage] = &terrain.m_pTextureCoordinateSets[setIndex];
        }
    }

    V_LookupIndexMemo memo;
    for (uint32_t leafIndex = 0; leafIndex < m_NumLeafNodesAssigned; ++leafIndex)
    {
        V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafIndex];
        if (!stale(*pLeafNode))
            continue;
        if (clearFirst)
            pLeafNode->ResetTextureCoordinateLookups();
        const V_TerrainSubQuadTree* pTree = pLeafNode->m_pSubQuadTree;
        V_ASSERT(pTree);
        const uint32_t tx = pLeafNode->m_TileOffsetX + (pTree ? pTree->m_FirstTileX : 0);
        const uint32_t ty = pLeafNode->m_TileOffsetY + (pTree ? pTree->m_FirstTileY : 0);
        // The leaf's first tile within each streamed set's patch.
        uint32_t columns[V_TERRAIN_DRAW_STAGES_PER_PASS], rows[V_TERRAIN_DRAW_STAGES_PER_PASS];
        uint32_t patches[V_TERRAIN_DRAW_STAGES_PER_PASS];
        for (uint32_t k = 0; k < leafStages; ++k)
        {
            const V_TerrainTextureCoordinateSet* pSet = streamed[k];
            if (!pSet)
                continue;
            columns[k] = tx % pSet->GetNumTilesAcross();
            rows[k] = ty % pSet->GetNumTilesDeep();
            patches[k] = pSet->GetNumSetsTotal() == 0
                             ? 0
                             : V_TerrainCellIndex(tx, ty, pSet->GetNumTilesAcross(), pSet->GetNumTilesDeep(),
                                                  pSet->GetNumSetsAcross(), pSet->GetNumSetsDeep());
        }
        const bool drawnAny = pLeafNode->m_NumPassesToDraw > 0;
        if (drawnAny && leafPasses > 0)
            m_MaxPassesToDraw = std::max(m_MaxPassesToDraw, pLeafNode->m_NumPassesToDraw);
        for (uint32_t curPassIndex = 0; curPassIndex < leafPasses; ++curPassIndex)
        {
            const bool drawn = curPassIndex < pLeafNode->m_NumPassesToDraw;
            for (uint32_t stage = 0; stage < leafStages; ++stage)
            {
                uint8_t& lookupU = pLeafNode->m_BaseLookupU[curPassIndex][stage];
                uint8_t& lookupV = pLeafNode->m_BaseLookupV[curPassIndex][stage];
                lookupU = lookupV = V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE;
                const V_TerrainTextureCoordinateSet* pSet = passSets[curPassIndex][stage];
                if (!drawn || !streamed[stage] || !pSet)
                    continue;
                const uint32_t setIndex = static_cast<uint32_t>(pSet - terrain.m_pTextureCoordinateSets);
                float u = 0.0f, v = 0.0f;
                pSet->GetPatchCoordinates(columns[stage] + rows[stage] * pSet->GetNumVertsAcross(), patches[stage],
                                          u, v);
                uint8_t index = 0;
                if (memo.Get(setIndex, 0, u, index, [pSet](float value, uint8_t& found)
                             { return pSet->FindULookupIndex(value, found); }))
                    lookupU = index;
                if (memo.Get(setIndex, 1, v, index, [pSet](float value, uint8_t& found)
                             { return pSet->FindVLookupIndex(value, found); }))
                    lookupV = index;
            }
        }
    }
}

void V_TerrainSubQuadTree::UpdateTextureCoordinateLookups()
{
    m_StaleLookupTiles.Clear();
    UpdateTextureCoordinateLookupsOf([](const V_TerrainSubQuadTreeLeafNode&) { return true; });
}

void V_TerrainSubQuadTree::RemakeTextureCoordinateLookups()
{
    if (!m_pTerrain)
    {
        ResetTextureCoordinateLookups();
        return;
    }
    m_StaleLookupTiles.Clear();
    UpdateTextureCoordinateLookupsOf([](const V_TerrainSubQuadTreeLeafNode&) { return true; }, true);
}

void V_TerrainSubQuadTree::RefreshTextureCoordinateLookups()
{
    const V_TerrainVertexRect stale = m_StaleLookupTiles;
    m_StaleLookupTiles.Clear();
    if (!stale.IsEmpty())
        UpdateTextureCoordinateLookupsOf([&](const V_TerrainSubQuadTreeLeafNode& leaf)
                                         { return LeafMeets(leaf, stale, false); });
}

namespace
{
// Every write locks a whole buffer and replaces all of it that is in use.
constexpr DWORD LOCK_DISCARD = 0x2000;

// A vertex buffer locked whole for writing, unlocked when it goes; a lock that fails leaves Data() null.
class BufferLock
{
public:
    explicit BufferLock(V_VertexBuffer* pBuffer)
        : m_pVertexBuffer(pBuffer), m_pData(pBuffer ? static_cast<uint8_t*>(pBuffer->LockAll(LOCK_DISCARD)) : nullptr)
    {
    }
    // A range of a vertex buffer, locked to be changed in place: the rest of the buffer keeps its contents.
    BufferLock(V_VertexBuffer* pBuffer, uint32_t firstVertex, uint32_t numVertices)
        : m_pVertexBuffer(pBuffer),
          m_pData(pBuffer ? static_cast<uint8_t*>(pBuffer->Lock(firstVertex, numVertices, 0)) : nullptr)
    {
    }
    explicit BufferLock(V_IndexBuffer* pBuffer)
        : m_pIndexBuffer(pBuffer), m_pData(pBuffer ? static_cast<uint8_t*>(pBuffer->LockAll(LOCK_DISCARD)) : nullptr)
    {
    }
    ~BufferLock()
    {
        if (m_pData && m_pVertexBuffer)
            m_pVertexBuffer->Unlock();
        if (m_pData && m_pIndexBuffer)
            m_pIndexBuffer->Unlock();
    }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;
    uint8_t* Data() const { return m_pData; }

private:
    V_VertexBuffer* m_pVertexBuffer = nullptr;
    V_IndexBuffer* m_pIndexBuffer = nullptr;
    uint8_t* m_pData = nullptr;
};

// Vertex data goes to the device in the processor's own byte order.
void WriteColor(uint8_t* pData, uint32_t vertex, uint32_t color)
{
    std::memcpy(pData + static_cast<size_t>(vertex) * 4, &color, 4);
}

// Each index a store of its own: built in a small array and copied, the words stalled the copy's reads.
void WriteIndex(uint8_t* pData, uint32_t index, uint32_t vertex)
{
    const uint16_t value = static_cast<uint16_t>(vertex);
    std::memcpy(pData + static_cast<size_t>(index) * 2, &value, 2);
}

// The diffuse colour under its shadow; the first map entry is white, which changes nothing.
uint32_t ShadowedColor(const V_TerrainVertex& vertex, const V_Color* pShadowColorMap)
{
    const uint32_t shadow = vertex.GetShadowValue();
    if (!pShadowColorMap || shadow == 0)
        return vertex.m_DiffuseColor.GetPacked();
    V_Color color = vertex.m_DiffuseColor;
    color.Modulate(pShadowColorMap[shadow]);
    return color.GetPacked();
}
} // namespace

void V_TerrainSubQuadTree::DestroyStaticBuffers()
{
    m_BuffersCurrent = false;
    for (HVVERTEXBUFFER* phBuffer : {&m_hStaticVertexBuffer, &m_hStaticDiffuseBuffer, &m_hStaticSpecularBuffer})
    {
        if (*phBuffer != V_INVALID_HANDLE)
            V_VertexBufferManager::DestroyVertexBuffer(*phBuffer);
        *phBuffer = V_INVALID_HANDLE;
    }
    if (m_hStaticIndexBuffer != V_INVALID_HANDLE)
        V_IndexBufferManager::DestroyIndexBuffer(m_hStaticIndexBuffer);
    m_hStaticIndexBuffer = V_INVALID_HANDLE;
}

void V_TerrainSubQuadTree::CreateStaticBuffers()
{
    if (MakeStaticBuffers())
        FillStaticBuffers();
}

bool V_TerrainSubQuadTree::MakeStaticBuffers()
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain)
        return false;
    DestroyStaticBuffers();
    const V_VertexHelper* pStaticVertexHelper = m_pTerrain->GetStaticVertexHelper();
    V_ASSERT(pStaticVertexHelper);
    if (!pStaticVertexHelper)
        return false;
    const uint32_t numVerts = m_pTerrain->GetNumVertsPerSubQuadTree();
    m_hStaticVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        pStaticVertexHelper->m_FVFFlags, pStaticVertexHelper->m_Stride, numVerts, true);
    V_ASSERT(m_hStaticVertexBuffer != V_INVALID_HANDLE);
    if (m_hStaticVertexBuffer == V_INVALID_HANDLE)
        return false;
    m_hStaticDiffuseBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(V_FVF_DIFFUSE, 4, numVerts, true);
    V_ASSERT(m_hStaticDiffuseBuffer != V_INVALID_HANDLE);
    if (m_hStaticDiffuseBuffer == V_INVALID_HANDLE)
        return false;
    m_hStaticSpecularBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(V_FVF_SPECULAR, 4, numVerts, true);
    V_ASSERT(m_hStaticSpecularBuffer != V_INVALID_HANDLE);
    if (m_hStaticSpecularBuffer == V_INVALID_HANDLE)
        return false;
    m_hStaticIndexBuffer =
        V_IndexBufferManager::CreateDynamicIndexBuffer(m_pTerrain->GetNumIndicesPerSubQuadTree(), true);
    V_ASSERT(m_hStaticIndexBuffer != V_INVALID_HANDLE);
    return m_hStaticIndexBuffer != V_INVALID_HANDLE;
}

template <typename Write> void V_TerrainSubQuadTree::ForEachBufferVertex(Write write)
{
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t numVerts = terrain.GetNumVertsPerSubQuadTree();
    uint32_t k = 0;
    for (uint32_t leafIndex = 0; leafIndex < m_NumLeafNodesAssigned; ++leafIndex)
    {
        V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafIndex];
        const uint32_t tileX = pLeafNode->GetTileX(), tileY = pLeafNode->GetTileY();
        if (k + m_NumVertsPerLeaf > numVerts)
            return;
        for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
        {
            const uint32_t row = std::min(tileY + r, terrain.m_NumVertsDeep - 1);
            for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode; ++c, ++k)
            {
                const uint32_t column = std::min(tileX + c, terrain.m_NumVertsAcross - 1);
                write(*pLeafNode, k, terrain.m_pTerrainVertices[row * terrain.m_NumVertsAcross + column], column, row,
                      r, c);
            }
        }
    }
}

namespace
{
// What one terrain vertex puts into the buffers, gathered once for every leaf that repeats it.
struct V_TerrainStagedVertex
{
    float m_Position[3];
    float m_Normal[3];
    uint32_t m_Diffuse;
    uint32_t m_Specular;
    // Bit 0 of the flags of the vertex one row and one column back: the hole bit of the tile this vertex closes.
    uint32_t m_ClosesHole;
};

// Leaves repeat their border vertices and would walk the 112-byte vertex records three at a time, so the vertices
// they need are first read row by row into a small grid of what the buffers take, with the shadowed colour made
// once per vertex. A vertex past the terrain's last row or column is that last one, as the leaves read it. The
// terrain's copies of heights and normals (pShapes) are made good from the records on the way.
class V_TerrainStagingGrid
{
public:
    // The shapes are made good for the staged vertices at offsets below (ownEndX, ownEndY).
    void Stage(const V_Terrain& terrain, uint32_t firstTileX, uint32_t firstTileY, const V_TerrainVertexRect& range,
               const V_Color* pShadowColorMap, V_TerrainVertexShape* pShapes, uint32_t ownEndX, uint32_t ownEndY)
    {
        m_Range = range;
        m_Pitch = range.x1 - range.x0 + 1;
        m_Vertices.resize(static_cast<size_t>(m_Pitch) * (range.y1 - range.y0 + 1));
        const uint32_t across = terrain.GetNumVertsAcross(), deep = terrain.GetNumVertsDeep();
        const float res = terrain.GetGridResolution();
        const V_TerrainVertex* pVertices = terrain.GetVertex(0);
        V_TerrainStagedVertex* pStaged = m_Vertices.data();
        for (uint32_t j = range.y0; j <= range.y1; ++j)
        {
            const uint32_t row = std::min(firstTileY + j, deep - 1);
            const V_TerrainVertex* pRow = pVertices + static_cast<size_t>(row) * across;
            const float y = static_cast<float>(row) * res;
            for (uint32_t i = range.x0; i <= range.x1; ++i, ++pStaged)
            {
                const uint32_t column = std::min(firstTileX + i, across - 1);
                const V_TerrainVertex& vertex = pRow[column];
                pStaged->m_Position[0] = static_cast<float>(column) * res;
                pStaged->m_Position[1] = y;
                pStaged->m_Position[2] = vertex.m_Height;
                pStaged->m_Normal[0] = vertex.m_Normal.x;
                pStaged->m_Normal[1] = vertex.m_Normal.y;
                pStaged->m_Normal[2] = vertex.m_Normal.z;
                pStaged->m_Diffuse = ShadowedColor(vertex, pShadowColorMap);
                pStaged->m_Specular = vertex.m_SpecularColor.GetPacked();
                pStaged->m_ClosesHole = row > 0 && column > 0 ? (pRow - across)[column - 1].m_Flags & 1 : 0;
                if (i >= ownEndX || j >= ownEndY)
                    continue;
                V_TerrainVertexShape& shape = pShapes[static_cast<size_t>(row) * across + column];
                shape.m_Height = vertex.m_Height;
                std::memcpy(shape.m_Normal, pStaged->m_Normal, sizeof(shape.m_Normal));
            }
        }
    }
    // The vertex at leaf-relative offsets (x, y), which must lie in the staged range.
    const V_TerrainStagedVertex& At(uint32_t x, uint32_t y) const
    {
        return m_Vertices[static_cast<size_t>(y - m_Range.y0) * m_Pitch + (x - m_Range.x0)];
    }

private:
    std::vector<V_TerrainStagedVertex> m_Vertices;
    V_TerrainVertexRect m_Range;
    uint32_t m_Pitch = 0;
};

// Where a fill writes the three vertex streams.
struct V_TerrainBufferWrite
{
    uint8_t* pVertexData;
    uint8_t* pDiffuseData;
    uint8_t* pSpecularData;
    uint32_t stride;
    uint32_t normalOffset;
};

// Position, normal and the two colours of one buffer vertex; position and normal are three floats each where the
// layout places them.
inline void WriteBufferVertex(const V_TerrainBufferWrite& write, uint32_t k, const V_TerrainStagedVertex& staged)
{
    uint8_t* pVertex = write.pVertexData + static_cast<size_t>(k) * write.stride;
    std::memcpy(pVertex, staged.m_Position, sizeof(staged.m_Position));
    std::memcpy(pVertex + write.normalOffset, staged.m_Normal, sizeof(staged.m_Normal));
    WriteColor(write.pDiffuseData, k, staged.m_Diffuse);
    WriteColor(write.pSpecularData, k, staged.m_Specular);
}

// One grid per thread serves every tree that thread fills.
V_TerrainStagingGrid& TerrainStagingGrid()
{
    thread_local V_TerrainStagingGrid s_Grid;
    return s_Grid;
}
} // namespace

// Positions relative to the terrain's origin and base height, which the drawing's world matrix adds. A leaf draws
// its tiles that are not holes (bit 0 of the tile's first vertex), as one run of indices.
//
// This runs for every sub-quad-tree an edit touches. Once the buffers hold a whole fill made on the current device,
// the next fills rewrite only the leaves whose vertices changed since (the terrain notes them), through a lock of the
// vertex range those leaves hold that keeps the rest; a change of holes or of the device brings a whole fill again.
void V_TerrainSubQuadTree::FillStaticBuffers()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_hStaticVertexBuffer != V_INVALID_HANDLE);
    V_ASSERT(m_hStaticDiffuseBuffer != V_INVALID_HANDLE);
    V_ASSERT(m_hStaticSpecularBuffer != V_INVALID_HANDLE);
    V_ASSERT(m_hStaticIndexBuffer != V_INVALID_HANDLE);
    if (!m_pTerrain || !m_pLeafNodes)
        return;
    const V_Terrain& terrain = *m_pTerrain;
    const V_VertexHelper* pStaticVertexHelper = terrain.GetStaticVertexHelper();
    V_ASSERT(pStaticVertexHelper);
    if (!pStaticVertexHelper)
        return;
    m_pTerrain->DistributeVertexChanges();
    if (m_BuffersCurrent && m_BuffersDeviceSerial == V_Rasterizer::GetDeviceSerial())
    {
        FillChangedLeaves(*pStaticVertexHelper);
        return;
    }
    m_BuffersCurrent = false;
    BufferLock vertices(V_VertexBufferManager::GetVertexBuffer(m_hStaticVertexBuffer));
    BufferLock diffuse(V_VertexBufferManager::GetVertexBuffer(m_hStaticDiffuseBuffer));
    BufferLock specular(V_VertexBufferManager::GetVertexBuffer(m_hStaticSpecularBuffer));
    BufferLock indices(V_IndexBufferManager::GetIndexBuffer(m_hStaticIndexBuffer));
    if (!vertices.Data() || !diffuse.Data() || !specular.Data() || !indices.Data())
        return;
    FillWholeStaticBuffers({vertices.Data(), diffuse.Data(), specular.Data(), indices.Data()}, false);
}

void V_TerrainSubQuadTree::FillListedStaticBuffers(V_TerrainSubQuadTree* const* ppSubQuadTrees, uint32_t numSubQuadTrees)
{
    if (numSubQuadTrees == 0)
        return;
    V_Terrain* pTerrain = ppSubQuadTrees[0]->m_pTerrain;
    const V_VertexHelper* pStaticVertexHelper = pTerrain ? pTerrain->GetStaticVertexHelper() : nullptr;
    if (!pStaticVertexHelper || pStaticVertexHelper->m_NormalOffsets[0] != 3 * sizeof(float))
    {
        for (uint32_t i = 0; i < numSubQuadTrees; ++i)
            ppSubQuadTrees[i]->FillStaticBuffers();
        return;
    }
    pTerrain->DistributeVertexChanges();
    struct ShapeWrite
    {
        const V_TerrainSubQuadTree* pTree;
        ChangedCells cells;
        uint8_t* pData;
    };
    std::vector<ShapeWrite> writes;
    writes.reserve(numSubQuadTrees);
    std::vector<std::optional<BufferLock>> locks(numSubQuadTrees);
    const uint32_t stride = pStaticVertexHelper->m_Stride;
    uint64_t numVertices = 0;
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
    {
        V_TerrainSubQuadTree& tree = *ppSubQuadTrees[i];
        V_ASSERT(tree.m_pTerrain == pTerrain);
        ChangedCells cells{};
        const bool shapesAlone = tree.m_pTerrain == pTerrain && tree.m_pLeafNodes && tree.m_BuffersCurrent &&
                                 tree.m_BuffersDeviceSerial == V_Rasterizer::GetDeviceSerial() &&
                                 tree.m_ChangedColors.IsEmpty();
        if (!shapesAlone)
        {
            tree.FillStaticBuffers();
            continue;
        }
        const V_TerrainVertexRect shapes = tree.m_ChangedVertices;
        tree.m_ChangedVertices.Clear();
        if (!tree.FindChangedCells(shapes, cells))
            continue;
        locks[i].emplace(V_VertexBufferManager::GetVertexBuffer(tree.m_hStaticVertexBuffer), cells.firstVertex,
                         cells.numVertices);
        if (!locks[i]->Data())
        {
            // What was not written is no longer known to be current.
            tree.m_BuffersCurrent = false;
            locks[i].reset();
            continue;
        }
        // The locked range starts at the first vertex written.
        writes.push_back({&tree, cells, locks[i]->Data() - static_cast<size_t>(cells.firstVertex) * stride});
        numVertices += cells.numVertices;
    }
    // One row of leaf cells of one tree at a time, so that the threads share out even a step within one tree, and a
    // thread the system puts aside holds up the others by one row of cells only. Cells are written apart.
    thread_local std::vector<uint32_t> t_RowsBefore;
    std::vector<uint32_t>& rowsBefore = t_RowsBefore; // the workers read this thread's
    rowsBefore.assign(1, 0);
    for (const ShapeWrite& write : writes)
        rowsBefore.push_back(rowsBefore.back() + write.cells.y1 - write.cells.y0 + 1);
    V_ParallelFor(
        rowsBefore.back(),
        [&](uint32_t row)
        {
            const size_t i = static_cast<size_t>(std::upper_bound(rowsBefore.begin(), rowsBefore.end(), row) -
                                                 rowsBefore.begin()) - 1;
            ChangedCells cells = writes[i].cells;
            cells.y0 = cells.y1 = cells.y0 + (row - rowsBefore[i]);
            writes[i].pTree->WriteShapes(cells, writes[i].pData, stride);
        },
        V_ParallelThreadsFor(numVertices, V_SHAPE_VERTS_PER_THREAD));
}

void V_TerrainSubQuadTree::CreateStaticBuffers(V_TerrainSubQuadTree* pSubQuadTrees, uint32_t numSubQuadTrees,
                                               bool syncShapes)
{
    if (numSubQuadTrees == 0)
        return;
    V_Terrain* pTerrain = pSubQuadTrees[0].m_pTerrain;
    V_ASSERT(pTerrain);
    if (!pTerrain || !pTerrain->GetStaticVertexHelper())
        return;
    // New buffers take whole fills; what the terrain noted as changed is covered by them.
    pTerrain->DistributeVertexChanges();
    constexpr uint32_t numBuffers = 4;
    std::vector<std::optional<BufferLock>> locks(static_cast<size_t>(numSubQuadTrees) * numBuffers);
    std::vector<StaticBufferData> data(numSubQuadTrees, StaticBufferData{});
    for (uint32_t i = 0; i < numSubQuadTrees; ++i)
    {
        V_TerrainSubQuadTree& tree = pSubQuadTrees[i];
        tree.m_BuffersCurrent = false;
        if (!tree.MakeStaticBuffers() || !tree.m_pLeafNodes)
            continue;
        std::optional<BufferLock>* pLocks = &locks[static_cast<size_t>(i) * numBuffers];
        pLocks[0].emplace(V_VertexBufferManager::GetVertexBuffer(tree.m_hStaticVertexBuffer));
        pLocks[1].emplace(V_VertexBufferManager::GetVertexBuffer(tree.m_hStaticDiffuseBuffer));
        pLocks[2].emplace(V_VertexBufferManager::GetVertexBuffer(tree.m_hStaticSpecularBuffer));
        pLocks[3].emplace(V_IndexBufferManager::GetIndexBuffer(tree.m_hStaticIndexBuffer));
        if (pLocks[0]->Data() && pLocks[1]->Data() && pLocks[2]->Data() && pLocks[3]->Data())
            data[i] = {pLocks[0]->Data(), pLocks[1]->Data(), pLocks[2]->Data(), pLocks[3]->Data()};
    }
    V_ParallelFor(
        numSubQuadTrees,
        [&](uint32_t i)
        {
            if (data[i].pVertices)
                pSubQuadTrees[i].FillWholeStaticBuffers(data[i], true, syncShapes);
        },
        V_ParallelThreadsFor(uint64_t(pTerrain->m_NumVertsAcross) * pTerrain->m_NumVertsDeep, V_GRID_VERTS_PER_THREAD));
}

void V_TerrainSubQuadTree::FillWholeStaticBuffers(const StaticBufferData& data, bool ownVertexShapes, bool syncShapes)
{
    const V_Terrain& terrain = *m_pTerrain;
    const V_VertexHelper* pStaticVertexHelper = terrain.GetStaticVertexHelper();
    // Known from the layout: a walk of the leaves for it would be a second pass over records that miss the caches.
    const V_TerrainVertexRect range = m_LeafTiles;
    if (range.IsEmpty())
        return;
    // A vertex on the far side or row of a tree is the next tree's first, unless this tree is the terrain's last.
    const auto ownEnd = [ownVertexShapes, syncShapes](uint32_t firstTile, uint32_t treeTiles, uint32_t terrainTiles)
    {
        if (!syncShapes)
            return 0u;
        return ownVertexShapes && firstTile + treeTiles < terrainTiles ? treeTiles : V_MAX_ULONG;
    };
    V_TerrainStagingGrid& grid = TerrainStagingGrid();
    grid.Stage(terrain, m_FirstTileX, m_FirstTileY, range,
               terrain.m_UseShadowColorMap ? terrain.m_pShadowColorMap : nullptr, terrain.m_pVertexShapes,
               ownEnd(m_FirstTileX, terrain.m_NumTilesAcrossPerSubQuadTree, terrain.m_NumTilesAcross),
               ownEnd(m_FirstTileY, terrain.m_NumTilesDeepPerSubQuadTree, terrain.m_NumTilesDeep));

    const V_TerrainBufferWrite write{data.pVertices, data.pDiffuse, data.pSpecular, pStaticVertexHelper->m_Stride,
                                     pStaticVertexHelper->m_NormalOffsets[0]};
    const uint32_t width = m_NumTilesAcrossPerLeafNode + 1;
    const uint32_t numVerts = terrain.GetNumVertsPerSubQuadTree();
    const uint32_t numIndices = terrain.GetNumIndicesPerSubQuadTree();
    uint8_t* pIndexData = data.pIndices;
    uint32_t k = 0, n = 0;
    m_LeafCellFirstVertex.assign(static_cast<size_t>(m_NumLeafNodesAcross) * m_NumLeafNodesDeep, V_MAX_ULONG);
    // The quad-tree layout puts leaves on a grid of leaf-sized cells; the partial fills below rely on it.
    bool onGrid = true;
    for (uint32_t leafIndex = 0; leafIndex < m_NumLeafNodesAssigned; ++leafIndex)
    {
        V_TerrainSubQuadTreeLeafNode& leaf = m_pLeafNodes[leafIndex];
        if (k + m_NumVertsPerLeaf > numVerts)
            break;
        leaf.m_FirstIndex = n;
        leaf.m_FirstVertex = k;
        leaf.m_NumTriangles = 0;
        for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
            for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode; ++c, ++k)
            {
                const V_TerrainStagedVertex& staged = grid.At(leaf.m_TileOffsetX + c, leaf.m_TileOffsetY + r);
                WriteBufferVertex(write, k, staged);
                if (r == 0 || c == 0 || n + 6 > numIndices || staged.m_ClosesHole != 0)
                    continue;
                WriteIndex(pIndexData, n++, k - width - 1);
                WriteIndex(pIndexData, n++, k - width);
                WriteIndex(pIndexData, n++, k - 1);
                WriteIndex(pIndexData, n++, k - width);
                WriteIndex(pIndexData, n++, k);
                WriteIndex(pIndexData, n++, k - 1);
                leaf.m_NumTriangles += 2;
            }
        const uint32_t cellX = leaf.m_TileOffsetX / m_NumTilesAcrossPerLeafNode;
        const uint32_t cellY = leaf.m_TileOffsetY / m_NumTilesDeepPerLeafNode;
        const size_t cell = static_cast<size_t>(cellY) * m_NumLeafNodesAcross + cellX;
        onGrid = onGrid && leaf.m_TileOffsetX % m_NumTilesAcrossPerLeafNode == 0 &&
                 leaf.m_TileOffsetY % m_NumTilesDeepPerLeafNode == 0 && cellX < m_NumLeafNodesAcross &&
                 cellY < m_NumLeafNodesDeep && m_LeafCellFirstVertex[cell] == V_MAX_ULONG;
        if (onGrid)
            m_LeafCellFirstVertex[cell] = leaf.m_FirstVertex;
    }
    // Off the grid, every fill stays a whole one.
    m_BuffersCurrent = onGrid;
    m_BuffersDeviceSerial = V_Rasterizer::GetDeviceSerial();
    m_ChangedVertices.Clear();
    m_ChangedColors.Clear();
}

bool V_TerrainSubQuadTree::FindChangedCells(const V_TerrainVertexRect& changed, ChangedCells& cells) const
{
    if (changed.IsEmpty() || m_NumLeafNodesAcross == 0 || m_NumLeafNodesDeep == 0)
        return false;
    const V_Terrain& terrain = *m_pTerrain;
    // A leaf meets the rectangle when its clamped columns and its clamped rows do; along each axis those that do
    // are consecutive cells.
    const auto span = [](uint32_t first, uint32_t size, uint32_t numCells, uint32_t last, uint32_t changed0,
                         uint32_t changed1, uint32_t& cell0, uint32_t& cell1)
    {
        cell0 = V_MAX_ULONG;
        cell1 = 0;
        for (uint32_t cell = 0; cell < numCells; ++cell)
        {
            const uint32_t v0 = std::min(first + cell * size, last), v1 = std::min(first + cell * size + size, last);
            if (v0 > changed1 || v1 < changed0)
                continue;
            cell0 = std::min(cell0, cell);
            cell1 = cell;
        }
        return cell0 <= cell1;
    };
    if (!span(m_FirstTileX, m_NumTilesAcrossPerLeafNode, m_NumLeafNodesAcross, terrain.m_NumVertsAcross - 1, changed.x0,
              changed.x1, cells.x0, cells.x1) ||
        !span(m_FirstTileY, m_NumTilesDeepPerLeafNode, m_NumLeafNodesDeep, terrain.m_NumVertsDeep - 1, changed.y0,
              changed.y1, cells.y0, cells.y1))
        return false;
    uint32_t firstVertex = V_MAX_ULONG, endVertex = 0;
    for (uint32_t y = cells.y0; y <= cells.y1; ++y)
        for (uint32_t x = cells.x0; x <= cells.x1; ++x)
        {
            const uint32_t first = m_LeafCellFirstVertex[static_cast<size_t>(y) * m_NumLeafNodesAcross + x];
            if (first == V_MAX_ULONG)
                continue;
            firstVertex = std::min(firstVertex, first);
            endVertex = std::max(endVertex, first + m_NumVertsPerLeaf);
        }
    cells.firstVertex = firstVertex;
    cells.numVertices = endVertex - firstVertex;
    return firstVertex < endVertex;
}

template <typename Row> void V_TerrainSubQuadTree::ForEachChangedLeafRow(const ChangedCells& cells, Row row) const
{
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t across = terrain.m_NumVertsAcross, lastRow = terrain.m_NumVertsDeep - 1;
    const uint32_t width = m_NumTilesAcrossPerLeafNode + 1;
    for (uint32_t cellY = cells.y0; cellY <= cells.y1; ++cellY)
    {
        const uint32_t* pCells = m_LeafCellFirstVertex.data() + static_cast<size_t>(cellY) * m_NumLeafNodesAcross;
        const uint32_t firstRow = m_FirstTileY + cellY * m_NumTilesDeepPerLeafNode;
        for (uint32_t cellX = cells.x0; cellX <= cells.x1; ++cellX)
        {
            if (pCells[cellX] == V_MAX_ULONG)
                continue;
            const uint32_t column = m_FirstTileX + cellX * m_NumTilesAcrossPerLeafNode;
            for (uint32_t r = 0, k = pCells[cellX]; r <= m_NumTilesDeepPerLeafNode; ++r, k += width)
                row(k, static_cast<size_t>(std::min(firstRow + r, lastRow)) * across, column);
        }
    }
}

// The leaves whose vertices (clamped to the terrain as they read them) meet a changed rectangle are written again
// where the last whole fill put them, through locks of the vertex range those leaves hold: heights and normals go
// to the position stream (z and normal; x and y stay), colours to the colour streams. The index runs stay, as no
// hole changed. A brush changes heights alone, so it leaves the colour streams untouched.
//
// The leaves are written a row of leaf cells at a time, so the records of the few terrain rows that row reads are
// read along memory rather than leaf by leaf in quad-tree order, and each leaf's vertices are written together.
void V_TerrainSubQuadTree::FillChangedLeaves(const V_VertexHelper& staticVertexHelper)
{
    const V_Terrain& terrain = *m_pTerrain;
    const V_TerrainVertexRect shapes = m_ChangedVertices, colors = m_ChangedColors;
    m_ChangedVertices.Clear();
    m_ChangedColors.Clear();
    const uint32_t lastColumn = terrain.m_NumVertsAcross - 1;
    const uint32_t width = m_NumTilesAcrossPerLeafNode + 1;
    // write(buffer vertex, terrain vertex) for every vertex of the leaves in the cells.
    const auto forEachVertex = [&](const ChangedCells& cells, auto write)
    {
        ForEachChangedLeafRow(cells,
                              [&](uint32_t k, size_t rowStart, uint32_t column)
                              {
                                  const V_TerrainVertex* pRow = terrain.m_pTerrainVertices + rowStart;
                                  for (uint32_t c = 0; c < width; ++c, ++k)
                                      write(k, pRow[std::min(column + c, lastColumn)]);
                              });
    };

    ChangedCells cells{};
    if (FindChangedCells(shapes, cells))
    {
        BufferLock vertices(V_VertexBufferManager::GetVertexBuffer(m_hStaticVertexBuffer), cells.firstVertex,
                            cells.numVertices);
        if (!vertices.Data())
        {
            // What was not written is no longer known to be current.
            m_BuffersCurrent = false;
            return;
        }
        // The locked range starts at the first vertex written.
        const uint32_t stride = staticVertexHelper.m_Stride, normalOffset = staticVertexHelper.m_NormalOffsets[0];
        uint8_t* pData = vertices.Data() - static_cast<size_t>(cells.firstVertex) * stride;
        if (normalOffset == 3 * sizeof(float))
            WriteShapes(cells, pData, stride);
        else
            forEachVertex(cells,
                          [&](uint32_t k, const V_TerrainVertex& vertex)
                          {
                              uint8_t* pVertex = pData + static_cast<size_t>(k) * stride;
                              std::memcpy(pVertex + 2 * sizeof(float), &vertex.m_Height, sizeof(float));
                              std::memcpy(pVertex + normalOffset, &vertex.m_Normal.x, 3 * sizeof(float));
                          });
    }
    if (FindChangedCells(colors, cells))
    {
        BufferLock diffuse(V_VertexBufferManager::GetVertexBuffer(m_hStaticDiffuseBuffer), cells.firstVertex,
                           cells.numVertices);
        BufferLock specular(V_VertexBufferManager::GetVertexBuffer(m_hStaticSpecularBuffer), cells.firstVertex,
                            cells.numVertices);
        if (!diffuse.Data() || !specular.Data())
        {
            m_BuffersCurrent = false;
            return;
        }
        uint8_t* pDiffuseData = diffuse.Data() - static_cast<size_t>(cells.firstVertex) * 4;
        uint8_t* pSpecularData = specular.Data() - static_cast<size_t>(cells.firstVertex) * 4;
        const V_Color* pShadowColorMap = terrain.m_UseShadowColorMap ? terrain.m_pShadowColorMap : nullptr;
        forEachVertex(cells,
                      [&](uint32_t k, const V_TerrainVertex& vertex)
                      {
                          WriteColor(pDiffuseData, k, ShadowedColor(vertex, pShadowColorMap));
                          WriteColor(pSpecularData, k, vertex.m_SpecularColor.GetPacked());
                      });
    }
}

// The usual layout puts the normal right after the position, so z and the normal are the terrain's copy of the
// vertex's height and normal, one 16-byte store. Leaves hold few vertices a row (three in the usual 2 × 2 tiles),
// so a terrain row is written into every leaf of a row of cells in turn rather than leaf by leaf: the work per leaf
// row is a handful of stores. Leaves clear of the terrain's last column take their rows without clamping.
void V_TerrainSubQuadTree::WriteShapes(const ChangedCells& cells, uint8_t* pData, uint32_t stride) const
{
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t across = terrain.m_NumVertsAcross, lastColumn = across - 1, lastRow = terrain.m_NumVertsDeep - 1;
    const uint32_t width = m_NumTilesAcrossPerLeafNode + 1;
    const auto store = [](uint8_t* pOut, const V_TerrainVertexShape& shape)
    { _mm_storeu_ps(reinterpret_cast<float*>(pOut), _mm_loadu_ps(reinterpret_cast<const float*>(&shape))); };
    for (uint32_t cellY = cells.y0; cellY <= cells.y1; ++cellY)
    {
        const uint32_t* pCells = m_LeafCellFirstVertex.data() + static_cast<size_t>(cellY) * m_NumLeafNodesAcross;
        const uint32_t firstRow = m_FirstTileY + cellY * m_NumTilesDeepPerLeafNode;
        for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
        {
            const V_TerrainVertexShape* pRow =
                terrain.m_pVertexShapes + static_cast<size_t>(std::min(firstRow + r, lastRow)) * across;
            // Where row r of each leaf starts, from the start of the leaf's vertices.
            uint8_t* const pRowData = pData + static_cast<size_t>(r) * width * stride + 2 * sizeof(float);
            for (uint32_t cellX = cells.x0; cellX <= cells.x1; ++cellX)
            {
                if (pCells[cellX] == V_MAX_ULONG)
                    continue;
                const uint32_t column = m_FirstTileX + cellX * m_NumTilesAcrossPerLeafNode;
                uint8_t* pOut = pRowData + static_cast<size_t>(pCells[cellX]) * stride;
                if (column + width - 1 > lastColumn)
                    for (uint32_t c = 0; c < width; ++c, pOut += stride)
                        store(pOut, pRow[std::min(column + c, lastColumn)]);
                else if (width == 3)
                {
                    store(pOut, pRow[column]);
                    store(pOut + stride, pRow[column + 1]);
                    store(pOut + 2 * stride, pRow[column + 2]);
                }
                else
                    for (const V_TerrainVertexShape* pShape = pRow + column; pShape != pRow + column + width;
                         ++pShape, pOut += stride)
                        store(pOut, *pShape);
            }
        }
    }
}

void V_TerrainSubQuadTree::UpdateStaticDiffuseBuffer()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_hStaticDiffuseBuffer != V_INVALID_HANDLE);
    if (!m_pTerrain || !m_pLeafNodes)
        return;
    BufferLock diffuse(V_VertexBufferManager::GetVertexBuffer(m_hStaticDiffuseBuffer));
    if (!diffuse.Data())
        return;
    const V_Color* pShadowColorMap = m_pTerrain->m_UseShadowColorMap ? m_pTerrain->m_pShadowColorMap : nullptr;
    ForEachBufferVertex([&](V_TerrainSubQuadTreeLeafNode&, uint32_t k, const V_TerrainVertex& vertex, uint32_t,
                            uint32_t, uint32_t, uint32_t)
                        { WriteColor(diffuse.Data(), k, ShadowedColor(vertex, pShadowColorMap)); });
}

void V_TerrainSubQuadTree::UpdateStaticSpecularBuffer()
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_hStaticSpecularBuffer != V_INVALID_HANDLE);
    if (!m_pTerrain || !m_pLeafNodes)
        return;
    BufferLock specular(V_VertexBufferManager::GetVertexBuffer(m_hStaticSpecularBuffer));
    if (!specular.Data())
        return;
    ForEachBufferVertex([&](V_TerrainSubQuadTreeLeafNode&, uint32_t k, const V_TerrainVertex& vertex, uint32_t,
                            uint32_t, uint32_t, uint32_t)
                        { WriteColor(specular.Data(), k, vertex.m_SpecularColor.GetPacked()); });
}

// For each visible leaf and pass it draws, the vertex in column c and row r takes the U table entry c places after
// the leaf's U index and the V entry r places before its V index.
void V_TerrainSubQuadTree::UpdateDynamicTextureCoordinates()
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain)
        return;
    const V_Terrain& terrain = *m_pTerrain;
    const uint32_t numPasses = std::min({m_MaxPassesToDraw, V_TERRAIN_MAX_DYNAMIC_BUFFERS, V_TERRAIN_DRAW_PASSES});
    const uint32_t numStages = std::min(terrain.m_NumActiveTextureCoordinateSets, V_TERRAIN_DRAW_STAGES_PER_PASS);
    std::optional<BufferLock> locks[V_TERRAIN_DRAW_PASSES];
    for (uint32_t curPassIndex = 0; curPassIndex < numPasses; ++curPassIndex)
        locks[curPassIndex].emplace(
            V_VertexBufferManager::GetVertexBuffer(terrain.GetDynamicTextureCoordinateBuffer(curPassIndex)));

    V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = m_VisibleLeafNodes.GetHead(hNode); pLeaf;
         pLeaf = m_VisibleLeafNodes.GetNextNode(hNode, hNode))
    {
        for (uint32_t pass = 0; pass < std::min(pLeaf->m_NumPassesToDraw, numPasses); ++pass)
        {
            uint8_t* pDynamicTextureCoordinateBufferData = locks[pass]->Data();
            if (!pDynamicTextureCoordinateBufferData)
                continue;
            const V_TerrainDrawPass& drawPass = terrain.m_pDrawPasses[pass];
            for (uint32_t stage = 0; stage < numStages; ++stage)
            {
                const uint32_t setIndex = drawPass.m_TextureCoordinateSetIndices[stage];
                if (setIndex >= terrain.m_NumTextureCoordinateSets)
                    continue;
                const V_TerrainTextureCoordinateSet& set = terrain.m_pTextureCoordinateSets[setIndex];
                const uint8_t baseLeafLookupU = pLeaf->m_BaseLookupU[pass][stage];
                const uint8_t baseLeafLookupV = pLeaf->m_BaseLookupV[pass][stage];
                V_ASSERT(baseLeafLookupU != V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE);
                V_ASSERT(baseLeafLookupV != V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE);
                if (baseLeafLookupU == V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE ||
                    baseLeafLookupV == V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE)
                    continue;
                uint32_t vertex = pLeaf->m_FirstVertex;
                // A leaf whose first coordinate a damaged file put at the end of the table has its further columns
                // take the last entry; a V index below 0 stays at the first.
                const uint32_t lastU = std::min(std::max(set.GetLookupSizeU(), 1u) - 1, 255u);
                for (uint32_t r = 0; r <= m_NumTilesDeepPerLeafNode; ++r)
                {
                    const float v =
                        set.GetVLookupValue(static_cast<uint8_t>(baseLeafLookupV >= r ? baseLeafLookupV - r : 0));
                    for (uint32_t c = 0; c <= m_NumTilesAcrossPerLeafNode; ++c, ++vertex)
                    {
                        const float u = set.GetULookupValue(static_cast<uint8_t>(std::min(baseLeafLookupU + c, lastU)));
                        uint8_t* pPair = pDynamicTextureCoordinateBufferData +
                                         static_cast<size_t>(vertex) * V_TERRAIN_DYNAMIC_VERTEX_STRIDE + stage * 8;
                        const float pair[2] = {u, v};
                        std::memcpy(pPair, pair, sizeof(pair));
                    }
                }
            }
        }
    }
}
