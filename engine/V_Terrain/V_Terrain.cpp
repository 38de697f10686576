// Life cycle of a terrain and the set-up steps that creation and loading share.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainTextureChannel.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"
#include "V_Terrain/V_TerrainVertexBlock.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace
{
// The engine's colour of full shadow: a quarter grey, opaque.
constexpr uint32_t DEFAULT_SHADOW_COLOR = 0xFF404040u;

// A grid of at least one tile and at most V_TERRAIN_MAX_TILES on each side; the extent need not be whole tiles.
bool IsUsableGrid(float gridResolution, float worldWidth, float worldDepth)
{
    const auto inRange = [](float value) { return value > 0.0f && value < V_MAX_FLOAT; };
    if (!inRange(gridResolution) || !inRange(worldWidth) || !inRange(worldDepth))
        return false;
    const float inverse = 1.0f / gridResolution;
    const uint32_t tilesAcross = V_TruncateToIndex(worldWidth * inverse);
    const uint32_t tilesDeep = V_TruncateToIndex(worldDepth * inverse);
    return tilesAcross >= 1 && tilesDeep >= 1 && tilesAcross <= V_TERRAIN_MAX_TILES && tilesDeep <= V_TERRAIN_MAX_TILES;
}
} // namespace

V_Terrain::V_Terrain()
{
    m_CompositionTypes.Init(128, 128);
    m_pDrawCalls = V_NewArray<V_TerrainDrawCall>(V_TERRAIN_NUM_DRAW_CALLS, V_THIS_FILE, __LINE__);
    Kill();
    m_SpecularChanged = 1;
}

V_Terrain::~V_Terrain()
{
    Kill();
    V_DeleteArray(m_pDrawCalls);
}

void V_Terrain::FreeBuffers()
{
    for (HVVERTEXBUFFER& hBuffer : m_hDynamicTextureCoordinateBuffers)
    {
        if (hBuffer != V_INVALID_HANDLE)
            V_VertexBufferManager::DestroyVertexBuffer(hBuffer);
        hBuffer = V_INVALID_HANDLE;
    }
    if (m_pStaticVertexHelper)
        V_DeleteObject(m_pStaticVertexHelper);
    m_pStaticVertexHelper = nullptr;
    if (m_hVertexDeclaration != V_INVALID_HANDLE)
        V_VertexDeclarationManager::DestroyVertexDeclaration(m_hVertexDeclaration);
    m_hVertexDeclaration = V_INVALID_HANDLE;
    for (uint32_t** ppArray : {&m_pBaseTextureChannelVertexX, &m_pBaseTextureChannelVertexY, &m_pTextureIndex})
    {
        if (*ppArray)
            V_DeleteArray(*ppArray);
        *ppArray = nullptr;
    }
}

void V_Terrain::FreeTextureChannels()
{
    if (m_pTextureChannels)
        V_DeleteArray(m_pTextureChannels);
    m_pTextureChannels = nullptr;
    m_NumTextureChannels = 0;
    m_NumNonCommonTextureChannels = 0;
}

void V_Terrain::FreeTextureCoordinateSets()
{
    if (m_pTextureCoordinateSets)
        V_DeleteArray(m_pTextureCoordinateSets);
    m_pTextureCoordinateSets = nullptr;
    m_NumTextureCoordinateSets = 0;
}

void V_Terrain::Kill()
{
    m_pPendingVertexBlock.Reset();
    m_BuildPending = false;
    m_LeafTexturesPending = false;
    FreeBuffers();
    for (V_TerrainDrawPass& pass : m_pDrawPasses)
    {
        if (pass.m_hMaterial != V_INVALID_HANDLE)
            V_MaterialManager::DestroyMaterial(pass.m_hMaterial);
        pass.m_hMaterial = V_INVALID_HANDLE;
        pass.ClearStages();
    }
    m_NumDrawPasses = 0;
    m_GridResolution = m_InvGridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_MaxTilesAcrossPerLeafNode = m_MaxTilesDeepPerLeafNode = V_MAX_ULONG;
    m_NumTilesAcross = m_NumTilesDeep = m_NumVertsAcross = m_NumVertsDeep = 0;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_NumTilesAcrossPerSubQuadTreeLeafNode = m_NumTilesDeepPerSubQuadTreeLeafNode = 0;
    m_NumVertsAcrossPerLeafNode = m_NumVertsDeepPerLeafNode = m_NumVertsPerLeafNode = m_NumIndicesPerLeafNode = 0;
    m_NumVertsPerSubQuadTree = m_NumIndicesPerSubQuadTree = 0;
    m_NumActiveTextureCoordinateSets = 0;
    m_NumDistinctTextureCoordinateSets = 0;
    std::fill(std::begin(m_TextureCoordinateSetStreams), std::end(m_TextureCoordinateSetStreams), V_MAX_ULONG);
    m_StaticVertexFormat = m_DynamicVertexFormat = 0;
    m_Origin.Set(0.0f, 0.0f, 0.0f);
    FreeTextureChannels();
    FreeTextureCoordinateSets();
    m_CompositionChannel.Reset();
    m_LowestVertexHeight = V_MAX_FLOAT;
    m_HighestVertexHeight = -V_MAX_FLOAT;
    if (m_pTerrainVertices)
        V_DeleteArray(m_pTerrainVertices);
    m_pTerrainVertices = nullptr;
    if (m_pVertexShapes)
        V_DeleteArray(m_pVertexShapes);
    m_pVertexShapes = nullptr;
    ClearVisibleLeafNodes();
    m_VisibleSubQuadTrees.RemoveAll();
    m_HasVisibilityFrustum = false;
    m_MinVisibleTileX = m_MinVisibleTileY = V_MAX_ULONG;
    m_MaxVisibleTileX = m_MaxVisibleTileY = 0;
    m_SuperQuadTree.Reset();
    m_TerrainSetName.Clear();
    m_TerrainSetID = V_MAX_ULONG;
    m_ShadowColor = V_Color(DEFAULT_SHADOW_COLOR);
    m_UseShadowColorMap = 1;
    m_CompositionTypes.Clear();
    std::fill(std::begin(m_CompositionTypeTable), std::end(m_CompositionTypeTable), nullptr);
    if (m_pShadowColorMap)
        V_DeleteArray(m_pShadowColorMap);
    m_pShadowColorMap = nullptr;
    ShutdownLitLeafNodeDrawer();
    m_DrawCallCounter = 0;
    m_ShowQuadTree = 0;
    m_ShowLeafNodeSpheres = 0;
    m_BufferMemory = m_StaticBufferMemory = 0;
    m_IsVisible = 1;
}

// Every step of making a terrain from its parameters; the first that cannot be done fails the whole.
bool V_Terrain::Init(const V_TerrainInitParams& initParams)
{
    Kill();
    V_ASSERT(initParams.m_GridResolution < V_MAX_FLOAT);
    V_ASSERT(initParams.m_GridResolution > 0.0f);
    V_ASSERT(initParams.m_WorldWidth < V_MAX_FLOAT);
    V_ASSERT(initParams.m_WorldDepth < V_MAX_FLOAT);
    V_ASSERT(initParams.m_WorldWidth > 0.0f);
    V_ASSERT(initParams.m_WorldDepth > 0.0f);
    if (!AllocateGrid(initParams.m_GridResolution, initParams.m_WorldWidth, initParams.m_WorldDepth,
                      initParams.m_Origin))
        return false;
    if (!InitTextureChannels(initParams) || !BuildShadowColorMap() || !InitTextureCoordinateSets(initParams))
        return false;
    m_NumActiveTextureCoordinateSets = initParams.m_NumActiveTextureCoordinateSets;
    if (!m_CompositionChannel.Init(this, m_GridResolution, m_WorldWidth, m_WorldDepth,
                                   initParams.m_NumTilesAcrossPerTerrainComposition,
                                   initParams.m_NumTilesDeepPerTerrainComposition))
        return false;
    RebuildSurface();
    if (!InitQuadTrees(initParams.m_NumTilesAcrossPerSubQuadTree, initParams.m_NumTilesDeepPerSubQuadTree,
                       initParams.m_MaxTilesAcrossPerLeafNode, initParams.m_MaxTilesDeepPerLeafNode))
        return false;
    if (!CreatePassMaterials(0))
        return false;
    m_NumDrawPasses = 1;
    m_pDrawPasses[0].m_NumStages = 1;
    CreateBuffers();
    for (uint32_t i = 0; i < V_TERRAIN_NUM_DRAW_CALLS; ++i)
        m_pDrawCalls[i].Reset();
    m_TerrainSetName = initParams.m_TerrainSetName;
    m_TerrainSetID = initParams.m_TerrainSetID;
    V_ASSERT(m_TerrainSetID < V_MAX_ULONG);
    CopyCompositionTypes(initParams);
    m_IsLitLeafNodeDrawerReady = 0;
    return true;
}

// Every pass record from the first given on gets a material of its own.
bool V_Terrain::CreatePassMaterials(uint32_t firstPass)
{
    for (uint32_t curPass = firstPass; curPass < V_TERRAIN_MAX_DRAW_PASSES; ++curPass)
    {
        m_pDrawPasses[curPass].m_hMaterial = V_MaterialManager::CreateMaterial();
        V_ASSERT(m_pDrawPasses[curPass].m_hMaterial != V_INVALID_HANDLE);
        if (m_pDrawPasses[curPass].m_hMaterial == V_INVALID_HANDLE)
            return false;
    }
    return true;
}

void V_Terrain::SetNumDrawPasses(uint32_t numPasses)
{
    V_ASSERT(numPasses <= V_TERRAIN_MAX_DRAW_PASSES);
    m_NumDrawPasses = std::min(numPasses, V_TERRAIN_MAX_DRAW_PASSES);
}

bool V_Terrain::InitGrid(float gridResolution, float worldWidth, float worldDepth, const V_Vector& origin)
{
    if (!AllocateGrid(gridResolution, worldWidth, worldDepth, origin))
        return false;
    RebuildSurface();
    return true;
}

bool V_Terrain::AllocateGrid(float gridResolution, float worldWidth, float worldDepth, const V_Vector& origin,
                             V_File* pVertexBlock)
{
    Kill();
    if (!IsUsableGrid(gridResolution, worldWidth, worldDepth))
        return false;
    m_GridResolution = gridResolution;
    m_InvGridResolution = 1.0f / m_GridResolution;
    m_WorldWidth = worldWidth;
    m_WorldDepth = worldDepth;
    m_NumTilesAcross = V_TruncateToIndex(m_WorldWidth * m_InvGridResolution);
    m_NumTilesDeep = V_TruncateToIndex(m_WorldDepth * m_InvGridResolution);
    m_NumVertsAcross = m_NumTilesAcross + 1;
    m_NumVertsDeep = m_NumTilesDeep + 1;
    m_Origin.Set(origin.x, origin.y, origin.z);
    // The block explodes on while the rest of the section is read; the build waits for it. The vertices, six times
    // the block's size, are made only once it has exploded whole: until then the grid's size is only a claim.
    if (pVertexBlock)
    {
        V_CompressHeader blockHead;
        if (!V_ReadVertexBlockHead(*pVertexBlock, m_NumVertsAcross * m_NumVertsDeep, blockHead))
            return false;
        m_pPendingVertexBlock.Reset(new V_VertexBlockReader());
        return m_pPendingVertexBlock->Start(*pVertexBlock, blockHead);
    }
    AllocateVertices();
    return true;
}

void V_Terrain::AllocateVertices(const uint8_t* pRecords)
{
    const uint32_t numVerts = m_NumVertsAcross * m_NumVertsDeep;
    m_pTerrainVertices = V_NewArrayStorage<V_TerrainVertex>(numVerts, V_THIS_FILE, __LINE__);
    m_pVertexShapes = V_NewArrayStorage<V_TerrainVertexShape>(numVerts, V_THIS_FILE, __LINE__);
    // A level's grid is tens of megabytes: its records are made in runs side by side, each thread faulting in its
    // own pages, and a read vertex takes its stored words while it is at hand.
    constexpr uint32_t run = 32768;
    V_ParallelFor(
        V_CeilDivide(numVerts, run),
        [&](uint32_t index)
        {
            const uint32_t first = index * run, end = std::min(numVerts, first + run);
            for (uint32_t i = first; i < end; ++i)
            {
                V_TerrainVertex* pVertex = new (&m_pTerrainVertices[i]) V_TerrainVertex();
                if (pRecords)
                    V_DecodeVertexRecord(pRecords + static_cast<size_t>(i) * V_TERRAIN_VERTEX_RECORD_SIZE, *pVertex);
                new (&m_pVertexShapes[i]) V_TerrainVertexShape();
            }
        },
        V_ParallelThreadsFor(numVerts, V_GRID_VERTS_PER_THREAD));
    // The copy is made good by the surface rebuild that follows; until then it holds nothing.
    m_UnsyncedShapes.Clear();
    if (numVerts > 0)
        m_UnsyncedShapes.Add(0, 0, m_NumVertsAcross - 1, m_NumVertsDeep - 1);
}

bool V_Terrain::InitTextureChannels(const V_TerrainInitParams& initParams)
{
    FreeTextureChannels();
    V_ASSERT(initParams.m_NumTextureChannels);
    if (initParams.m_NumTextureChannels == 0 || !initParams.m_pTextureChannelInfo)
        return false;
    m_NumTextureChannels = initParams.m_NumTextureChannels;
    m_pTextureChannels = V_NewArray<V_TerrainTextureChannel>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
    {
        const V_TerrainTextureChannelInfo& info = initParams.m_pTextureChannelInfo[i];
        if (!m_pTextureChannels[i].Init(this, info.m_NumTilesAcrossPerTexture, info.m_NumTilesDeepPerTexture,
                                        info.m_IsCommonToEntireTerrain != 0))
            return false;
        if (!info.m_IsCommonToEntireTerrain)
            ++m_NumNonCommonTextureChannels;
    }
    return true;
}

bool V_Terrain::InitTextureCoordinateSets(const V_TerrainInitParams& initParams)
{
    FreeTextureCoordinateSets();
    V_ASSERT(initParams.m_NumTextureCoordinateSets);
    if (initParams.m_NumTextureCoordinateSets == 0 || !initParams.m_pTextureCoordinateSetInfo)
        return false;
    m_NumTextureCoordinateSets = initParams.m_NumTextureCoordinateSets;
    m_pTextureCoordinateSets = V_NewArray<V_TerrainTextureCoordinateSet>(m_NumTextureCoordinateSets, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_NumTextureCoordinateSets; ++i)
    {
        const V_TerrainTextureCoordinateSetInfo& info = initParams.m_pTextureCoordinateSetInfo[i];
        if (!m_pTextureCoordinateSets[i].Init(this, info.m_NumTilesAcross, info.m_NumTilesDeep,
                                              info.m_NumTextureCoordinates, info.m_UsesOffsets != 0))
            return false;
    }
    ResetTextureCoordinateSets();
    return true;
}

bool V_Terrain::InitQuadTrees(uint32_t numTilesAcrossPerSubQuadTree, uint32_t numTilesDeepPerSubQuadTree,
                              uint32_t maxTilesAcrossPerLeafNode, uint32_t maxTilesDeepPerLeafNode)
{
    m_NumTilesAcrossPerSubQuadTree = numTilesAcrossPerSubQuadTree;
    m_NumTilesDeepPerSubQuadTree = numTilesDeepPerSubQuadTree;
    m_MaxTilesAcrossPerLeafNode = maxTilesAcrossPerLeafNode;
    m_MaxTilesDeepPerLeafNode = maxTilesDeepPerLeafNode;
    if (!m_pTerrainVertices)
        return false;
    ComputeLeafNodeSize();
    if (!IsSoundQuadTreeLayout())
        return false;
    // The visible lists named the old trees' leaves; the next edit's refresh must walk the new ones.
    ClearVisibleLeafNodes();
    m_VisibleSubQuadTrees.RemoveAll();
    m_HasVisibilityFrustum = false;
    // Every sphere is computed from the heights as they are; the leaves' textures wait until they are asked for.
    m_SuperQuadTree.Init(this, m_NumTilesAcrossPerSubQuadTree, m_NumTilesDeepPerSubQuadTree);
    m_LeafTexturesPending = true;
    m_StaleSphereVertices.Clear();
    return true;
}

// The sub-quad-trees lay their bottom nodes out by halving their side, so their leaf nodes are the leaf size only
// when a side is the leaf size times a power of two (at least 2) and the terrain is whole leaves; the 16-bit indices
// reach 65,536 vertices of a sub-quad-tree; and the rasterizer's buffer pools hold a bounded number of them.
bool V_Terrain::IsSoundQuadTreeLayout() const
{
    const uint32_t leafSize = m_NumTilesAcrossPerSubQuadTreeLeafNode;
    const uint32_t side = m_NumTilesAcrossPerSubQuadTree;
    if (leafSize == 0 || side == 0 || side != m_NumTilesDeepPerSubQuadTree || side % leafSize != 0)
        return false;
    const uint32_t leavesPerSide = side / leafSize;
    const uint64_t numSubQuadTrees = uint64_t(V_CeilDivide(m_NumTilesAcross, side)) * V_CeilDivide(m_NumTilesDeep, side);
    return leavesPerSide >= 2 && (leavesPerSide & (leavesPerSide - 1)) == 0 && m_NumTilesAcross % leafSize == 0 &&
           m_NumTilesDeep % leafSize == 0 && uint64_t(m_NumVertsPerLeafNode) * leavesPerSide * leavesPerSide <= 65536 &&
           numSubQuadTrees <= V_TERRAIN_MAX_SUB_QUAD_TREES;
}

// The leaf size lies inside one cell of every channel that is not common to the entire terrain: the greatest common
// divisor of their cell sizes, else the sub-quad-tree's size; then the limits.
void V_Terrain::ComputeLeafNodeSize()
{
    uint32_t tileSize = V_MAX_ULONG;
    for (uint32_t curTextureChannel = 0; curTextureChannel < m_NumTextureChannels; ++curTextureChannel)
    {
        if (IsChannelCommonToEntireTerrain(curTextureChannel))
            continue;
        const uint32_t cellSize = GetNumTilesAcrossPerTexture(curTextureChannel);
        if (tileSize == V_MAX_ULONG)
        {
            tileSize = cellSize;
            V_ASSERT(tileSize == GetNumTilesDeepPerTexture(curTextureChannel));
        }
        else
        {
            tileSize = V_Math::GreatestCommonDivisor(cellSize, tileSize);
        }
    }
    if (m_NumTextureChannels > 0 && tileSize != V_MAX_ULONG)
        V_ASSERT(tileSize > 0);
    if (tileSize == V_MAX_ULONG)
        tileSize = std::max(m_NumTilesAcrossPerSubQuadTree, m_NumTilesDeepPerSubQuadTree);
    tileSize = std::min(tileSize, m_MaxTilesAcrossPerLeafNode);
    tileSize = std::min(tileSize, m_MaxTilesDeepPerLeafNode);

    m_NumTilesAcrossPerSubQuadTreeLeafNode = m_NumTilesDeepPerSubQuadTreeLeafNode = tileSize;
    m_NumVertsAcrossPerLeafNode = m_NumVertsDeepPerLeafNode = tileSize + 1;
    m_NumVertsPerLeafNode = m_NumVertsAcrossPerLeafNode * m_NumVertsDeepPerLeafNode;
    m_NumIndicesPerLeafNode = 6 * tileSize * tileSize;
    const uint32_t leavesPerSubQuadTree = tileSize == 0 ? 0
                                                        : V_CeilDivide(m_NumTilesAcrossPerSubQuadTree, tileSize) *
                                                              V_CeilDivide(m_NumTilesDeepPerSubQuadTree, tileSize);
    m_NumVertsPerSubQuadTree = m_NumVertsPerLeafNode * leavesPerSubQuadTree;
    m_NumIndicesPerSubQuadTree = m_NumIndicesPerLeafNode * leavesPerSubQuadTree;
}

// Entry i mixes white with the shadow colour by i / 63. The last entry is the shadow colour itself: a byte taken to
// the 0..1 scale and back can come out one lower.
bool V_Terrain::BuildShadowColorMap()
{
    if (!m_pShadowColorMap)
        m_pShadowColorMap = V_NewArray<V_Color>(V_TERRAIN_NUM_SHADOW_COLORS, V_THIS_FILE, __LINE__);
    const float step = 1.0f / 63.0f;
    for (uint32_t i = 0; i + 1 < V_TERRAIN_NUM_SHADOW_COLORS; ++i)
        m_pShadowColorMap[i].Lerp(V_COLOR_WHITE, m_ShadowColor, static_cast<float>(i) * step);
    m_pShadowColorMap[V_TERRAIN_NUM_SHADOW_COLORS - 1] = m_ShadowColor;
    NoteAllVerticesChanged();
    return true;
}

void V_Terrain::CopyCompositionTypes(const V_TerrainInitParams& initParams)
{
    m_CompositionTypes = initParams.m_CompositionTypes;
    std::fill(std::begin(m_CompositionTypeTable), std::end(m_CompositionTypeTable), nullptr);
    V_CopyList<V_TerrainCompositionType>::Node* hNode = nullptr;
    for (const V_TerrainCompositionType* pType = m_CompositionTypes.GetHead(hNode); pType;
         pType = m_CompositionTypes.GetNextNode(hNode))
        m_CompositionTypeTable[pType->m_CompositionKey] = hNode;
}

void V_Terrain::SetTerrainSet(const V_TerrainInitParams& initParams)
{
    const uint32_t ID = initParams.m_TerrainSetID;
    V_ASSERT(ID != V_MAX_ULONG);
    m_TerrainSetID = ID;
    // A level names its layers' sets when it is saved: the terrain goes by the new set's name from now on.
    m_TerrainSetName = initParams.m_TerrainSetName;
    CopyCompositionTypes(initParams);
}
