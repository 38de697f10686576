// What the terrain's drawing needs: the coordinate sets it streams, their vertex layout and the buffers.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <algorithm>
#include <iterator>

namespace
{
}

// Works out which texture coordinate sets the draw passes use, then builds the vertex declaration,
// buffers and index arrays that drawing them needs. MakeBuffers is the centre: it frees the old
// buffers, collects the sets, and sizes its arrays by the distinct count just collected.
// CreateBuffers forces new static buffers, while CreatePassBuffers keeps existing ones. The lookup
// and static-fill methods hand their work to the super quad tree, either for the whole terrain or
// for a given list of sub-quad trees.
void V_Terrain::CollectActiveTextureCoordinateSets()
{
    m_StaticVertexFormat = V_TERRAIN_STATIC_VERTEX_FORMAT;
    m_DynamicVertexFormat = 0;
    // V_MAX_ULONG marks a stream position as unused, so positions left from an earlier collection
    // cannot linger.
    std::fill(std::begin(m_TextureCoordinateSetStreams), std::end(m_TextureCoordinateSetStreams), V_MAX_ULONG);

    uint32_t numDistinct = 0;
    const uint32_t numPasses = std::min(m_NumDrawPasses, V_TERRAIN_MAX_DRAW_PASSES);
    for (uint32_t pass = 0; pass < numPasses; ++pass)
    {
        const V_TerrainDrawPass& drawPass = m_pDrawPasses[pass];
        for (uint32_t stage = 0; stage < std::min(drawPass.m_NumStages, V_TERRAIN_MAX_TEXTURES_PER_PASS); ++stage)
        {
            const uint32_t setIndex = drawPass.m_TextureCoordinateSetIndices[stage];
            // Skips an empty stage, a set already listed, and anything new once the list is full.
            // Sets therefore stand in the order they are first met: stages naming 5, 7, 5, 9 give
            // 5, 7, 9.
            if (setIndex == V_MAX_ULONG || numDistinct == V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS ||
                std::find(m_ActiveTextureCoordinateSets, m_ActiveTextureCoordinateSets + numDistinct, setIndex) !=
                    m_ActiveTextureCoordinateSets + numDistinct)
                continue;
            m_ActiveTextureCoordinateSets[numDistinct++] = setIndex;
        }
    }
    if (numDistinct >= m_NumActiveTextureCoordinateSets && m_NumActiveTextureCoordinateSets > 0)
    {
        // The count goes into the bits from 8 up, where a Direct3D vertex format keeps its number
        // of texture coordinates: two active sets give 0x200. With no active sets, or fewer
        // distinct sets than active ones, the format stays 0.
        if (m_NumActiveTextureCoordinateSets <= V_TERRAIN_MAX_STREAMED_COORDINATE_SETS)
            m_DynamicVertexFormat |= m_NumActiveTextureCoordinateSets << 8;
        else
            V_WARNING(u"Invalid number of texture coordinate sets active in the pass structure");
    }
    m_NumDistinctTextureCoordinateSets = numDistinct;

    // At least one position, then up to the active count.
    uint32_t position = 0;
    for (uint32_t i = 0; i < numDistinct; ++i)
    {
        // A set index beyond the terrain's sets still takes up a position, but there is no set
        // object to tell about it.
        if (m_ActiveTextureCoordinateSets[i] < m_NumTextureCoordinateSets)
            m_pTextureCoordinateSets[m_ActiveTextureCoordinateSets[i]].SetStreamIndex(position);
        m_TextureCoordinateSetStreams[position++] = m_ActiveTextureCoordinateSets[i];
        // Tested after the write, which is why an active count of 0 still fills one position. With
        // distinct sets 5, 7, 9 and an active count of 2, positions 0 and 1 hold 5 and 7, and 9 is
        // not streamed though it stays in the distinct list.
        if (position >= m_NumActiveTextureCoordinateSets)
            break;
    }
}

uint32_t V_Terrain::GetDistinctTextureCoordinateSet(uint32_t position) const
{
    return position < m_NumDistinctTextureCoordinateSets ? m_ActiveTextureCoordinateSets[position] : V_MAX_ULONG;
}

V_TerrainTextureCoordinateSet* V_Terrain::GetStreamedTextureCoordinateSet(uint32_t position) const
{
    if (position >= V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS)
        return nullptr;
    const uint32_t setIndex = m_TextureCoordinateSetStreams[position];
    // An unused position holds V_MAX_ULONG, which fails this same range test, so it yields null
    // just as an out-of-range set does.
    return setIndex < m_NumTextureCoordinateSets ? &m_pTextureCoordinateSets[setIndex] : nullptr;
}

void V_Terrain::ResetTextureCoordinateLookups()
{
    m_SuperQuadTree.ResetTextureCoordinateLookups();
}

void V_Terrain::UpdateTextureCoordinateLookups()
{
    // The whole tree is updated next, so tiles noted one by one need no separate handling.
    m_StaleLookupTiles.Clear();
    m_SuperQuadTree.UpdateTextureCoordinateLookups();
}

// Leaves m_StaleLookupTiles alone, since the list need not cover the whole terrain.
void V_Terrain::UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups(subQuadTrees);
}

void V_Terrain::RefreshTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    // Must come before the refresh, so that noted changes are handed out before the listed trees
    // are brought up to date.
    DistributeLookupChanges();
    V_TerrainSuperQuadTree::RefreshTextureCoordinateLookups(subQuadTrees);
}

void V_Terrain::CreateBuffers()
{
    MakeBuffers(true);
}

void V_Terrain::CreatePassBuffers()
{
    // Static buffers are made here if there are none yet; otherwise MakeBuffers just fills the
    // ones it has.
    MakeBuffers(!m_SuperQuadTree.HasStaticBuffers());
}

// Four streams: position and normal, diffuse, specular, and one pass's three texture-coordinate pairs. The static
// buffers do not depend on the passes: kept ones are only brought up to the noted vertex changes.
void V_Terrain::MakeBuffers(bool remakeStaticBuffers, bool shapesGood)
{
    FreeBuffers();
    // Read after FreeBuffers, so the difference taken below counts what this call adds and not
    // what it released.
    const uint32_t memoryBefore = V_VertexBufferManager::GetMemorySize();
    CollectActiveTextureCoordinateSets();
    m_pStaticVertexHelper = V_NewObject<V_VertexHelper>(V_THIS_FILE, __LINE__, static_cast<DWORD>(m_StaticVertexFormat));
    const DWORD streams[V_MAX_DATA_STREAMS] = {V_TERRAIN_STATIC_VERTEX_FORMAT, V_FVF_DIFFUSE, V_FVF_SPECULAR,
                                               V_TERRAIN_DYNAMIC_VERTEX_FORMAT};
    m_hVertexDeclaration = V_VertexDeclarationManager::CreateVertexDeclaration(streams);
    V_ASSERT(m_hVertexDeclaration != V_INVALID_HANDLE);
    // Without a declaration the method ends before any dynamic or static buffer is created.
    if (m_hVertexDeclaration == V_INVALID_HANDLE)
        return;
    for (uint32_t curPassIndex = 0; curPassIndex < std::min(m_NumDrawPasses, V_TERRAIN_MAX_DYNAMIC_BUFFERS);
         ++curPassIndex)
    {
        // Each pass gets a buffer with room for one sub-quad tree's vertices, so it cannot hold
        // the coordinates of several trees at once.
        m_hDynamicTextureCoordinateBuffers[curPassIndex] = V_VertexBufferManager::CreateDynamicVertexBuffer(
            V_TERRAIN_DYNAMIC_VERTEX_FORMAT, V_TERRAIN_DYNAMIC_VERTEX_STRIDE, m_NumVertsPerSubQuadTree, true);
        V_ASSERT(m_hDynamicTextureCoordinateBuffers[curPassIndex] != V_INVALID_HANDLE);
    }
    m_pBaseTextureChannelVertexX = V_NewArray<uint32_t>(m_NumDistinctTextureCoordinateSets, V_THIS_FILE, __LINE__);
    m_pBaseTextureChannelVertexY = V_NewArray<uint32_t>(m_NumDistinctTextureCoordinateSets, V_THIS_FILE, __LINE__);
    m_pTextureIndex = V_NewArray<uint32_t>(m_NumDistinctTextureCoordinateSets, V_THIS_FILE, __LINE__);
    // Counted once for the whole terrain: the manager walks every buffer it holds to count them.
    const uint32_t passMemory = V_VertexBufferManager::GetMemorySize() - memoryBefore;
    if (remakeStaticBuffers)
    {
        // The buffers a remake lets go were counted when they were made.
        const uint32_t staticBefore = V_VertexBufferManager::GetMemorySize() -
                                      (m_SuperQuadTree.HasStaticBuffers() ? m_StaticBufferMemory : 0);
        m_SuperQuadTree.CreateStaticBuffers(!shapesGood);
        m_StaticBufferMemory = V_VertexBufferManager::GetMemorySize() - staticBefore;
    }
    else
        m_SuperQuadTree.FillStaticBuffers();
    // When the static buffers were kept, m_StaticBufferMemory still holds the size measured when
    // they were made, so the sum is right either way.
    m_BufferMemory = passMemory + m_StaticBufferMemory;
}

HVVERTEXBUFFER V_Terrain::GetDynamicTextureCoordinateBuffer(uint32_t passIndex) const
{
    return passIndex < V_TERRAIN_MAX_DYNAMIC_BUFFERS ? m_hDynamicTextureCoordinateBuffers[passIndex] : V_INVALID_HANDLE;
}

void V_Terrain::InitTextureCoordinateLookups(const V_TerrainCoordinateLookupInit& initStruct)
{
    V_ASSERT(initStruct.m_NumTextureCoordinateSets == m_NumTextureCoordinateSets);
    if (m_NumTextureCoordinateSets == 0)
        return;
    V_ASSERT(initStruct.m_pLookupDataStructs);
    if (!initStruct.m_pLookupDataStructs)
        return;
    // Where asserts are compiled out, a count mismatch falls back to the smaller number: 3
    // structures for 4 sets initialise the first three.
    const uint32_t numSets = std::min(initStruct.m_NumTextureCoordinateSets, m_NumTextureCoordinateSets);
    for (uint32_t i = 0; i < numSets; ++i)
        m_pTextureCoordinateSets[i].InitCoordinateLookups(initStruct.m_pLookupDataStructs[i]);
    // The sets are initialised first, then the pass buffers are made, and the lookups are remade
    // last for the whole terrain, which makes the stale tile list needless.
    CreatePassBuffers();
    m_StaleLookupTiles.Clear();
    m_SuperQuadTree.RemakeTextureCoordinateLookups();
}

void V_Terrain::FillStaticBuffers()
{
    m_SuperQuadTree.FillStaticBuffers();
}

void V_Terrain::FillStaticBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_TerrainSuperQuadTree::FillStaticBuffers(subQuadTrees);
}

void V_Terrain::UpdateStaticDiffuseBuffers()
{
    m_SuperQuadTree.UpdateStaticDiffuseBuffers();
}

void V_Terrain::UpdateStaticDiffuseBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_TerrainSuperQuadTree::UpdateStaticDiffuseBuffers(subQuadTrees);
}

void V_Terrain::UpdateVisibleStaticDiffuseBuffers()
{
    // Works on the visible list as it stands at the call; trees outside it are not updated here.
    V_TerrainSuperQuadTree::UpdateStaticDiffuseBuffers(m_VisibleSubQuadTrees);
}

void V_Terrain::UpdateStaticSpecularBuffers()
{
    m_SuperQuadTree.UpdateStaticSpecularBuffers();
}

void V_Terrain::UpdateStaticSpecularBuffers(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_TerrainSuperQuadTree::UpdateStaticSpecularBuffers(subQuadTrees);
}

void V_Terrain::UpdateVisibleStaticSpecularBuffers()
{
    V_TerrainSuperQuadTree::UpdateStaticSpecularBuffers(m_VisibleSubQuadTrees);
}
