// Creation of a water surface from its parameters, its destruction, and the drawing resources that creation and
// the level file's reader share.
#include "V_Terrain/water/V_Water.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_WaterInitParams.h"

#include <algorithm>
#include <numeric>

namespace
{
// Position, normal, diffuse and specular; the texture-set count goes in the bits of 256.
constexpr uint32_t WATER_BASE_FORMAT = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;
// Direct3D's flexible vertex format keeps the number of coordinate sets in the bits from 8 up.
constexpr uint32_t TEXTURE_SET_COUNT_SHIFT = 8;
// Each set has two size bits from bit 16 up, so set i sits at 16 + 2 * i and eight sets fill the
// word to bit 31.
constexpr uint32_t TEXTURE_SIZE_SHIFT = 16;
// The stencil buffer's vertices: position and diffuse.
constexpr uint32_t STENCIL_FORMAT = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Three floats of position take 12 bytes and the packed diffuse colour takes 4.
constexpr uint32_t STENCIL_STRIDE = 16;
// Vertices one dynamic buffer fill holds, in whole leaf blocks.
constexpr uint32_t VERTICES_PER_FILL = 1200;
// Stands for "no value" in two places: a leaf limit that the parameters leave open, and a leaf
// size search that has met no non-common channel yet. Zero can't serve, since it marks a bad cell
// size.
constexpr uint32_t UNSET_CREATION = 0xFFFFFFFF;
// A 16-bit index reaches vertices 0 to 65535, so a leaf of 256 by 256 vertices is the largest that
// can be addressed.
constexpr uint32_t MAX_VERTICES_PER_LEAF = 65536;

// The two format bits of a set of 1 to 4 coordinates.
uint32_t TextureSizeBits(uint32_t numCoordinates)
{
    // The codes are Direct3D's own and don't rise with the count: two coordinates are 0, three are
    // 1, four are 2 and one is 3. The default therefore covers the two-coordinate set as well as
    // counts outside the range.
    switch (numCoordinates)
    {
    case 1:
        return 3;
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}
} // namespace

// Brings the water back to its empty state. Init runs it first, so members that are only counted
// up or tested there, such as m_NumNonCommonTextureChannels, rely on the zeros written here. A new
// member that Init accumulates or tests needs its reset here too.
void V_Water::Destroy()
{
    V_FreeArray(m_pWaterVertices);
    V_FreeArray(m_pTextureChannels);
    V_FreeArray(m_pWaveFunctions);
    m_RippleManager.Reset();
    V_FreeArray(m_pWaterEffects);
    if (m_hWaterMaterial)
        V_MaterialManager::DestroyMaterial(m_hWaterMaterial);
    m_hWaterMaterial = nullptr;
    if (m_hVertexBuffer)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    if (m_hVertexBufferStencil)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBufferStencil);
    if (m_hIndexBuffer)
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    // CreateBuffers tests these handles and destroys what they name, so a handle left set here
    // would be destroyed a second time by the next Init.
    m_hVertexBuffer = m_hVertexBufferStencil = nullptr;
    m_hIndexBuffer = nullptr;
    if (m_pVertexHelper)
        V_DeleteObject(m_pVertexHelper);
    m_pVertexHelper = nullptr;
    V_FreeArray(m_pDrawCalls);
    V_FreeArray(m_pBaseTextureChannelVertexX);
    V_FreeArray(m_pBaseTextureChannelVertexY);
    // With the list empty, Draw, DrawReflection and DrawStencil return before they reach the
    // arrays and buffers released above.
    m_VisibleLeafNodes.FreeAll();

    m_GridResolution = m_InvGridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_NumTilesAcross = m_NumTilesDeep = m_NumVertsAcross = m_NumVertsDeep = 0;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = 0;
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = 0;
    m_NumVertsAcrossPerLeafNode = m_NumVertsDeepPerLeafNode = m_NumVertsPerLeafNode = 0;
    m_Origin.x = m_Origin.y = m_Origin.z = 0.0f;
    m_NumTextureChannels = m_NumNonCommonTextureChannels = 0;
    m_NumWaveFunctions = m_NumWaterEffects = 0;
    m_MaxDrawCalls = m_NumDrawCalls = m_VertexCapacity = m_NumIndices = 0;
    m_VertexFormat = 0;
    m_LastUpdateTime = 0;
    m_SuperQuadTree.Reset();
    m_WindDamping = 0.0f;
    m_UserID = 0;
    m_IsVisible = 1;
    ShutdownLitDrawer();
    m_FlatPlane.Clear();
}

// Builds the water in dependency order: grid, vertices, texture channels, waves, effects, leaf
// size, quad tree, material, buffers, draw calls. A false return leaves what was built so far in
// place, and the next Destroy or Init releases it.
bool V_Water::Init(const V_WaterInitParams& params)
{
    Destroy();
    m_GridResolution = params.m_GridResolution;
    V_ASSERT(m_GridResolution > 0.0f);
    // Written as a negated comparison so that a NaN fails as well, since every ordered comparison
    // with NaN is false. It also keeps zero out of the division below.
    if (!(m_GridResolution > 0.0f))
        return false;
    m_InvGridResolution = 1.0f / m_GridResolution;
    m_WorldWidth = params.m_WorldWidth;
    m_WorldDepth = params.m_WorldDepth;
    V_ASSERT(m_WorldWidth > 0.0f);
    V_ASSERT(m_WorldDepth > 0.0f);
    if (!(m_WorldWidth > 0.0f) || !(m_WorldDepth > 0.0f))
        return false;
    // Only whole tiles count: a width of 130 at a resolution of 4 gives 32.5 and so 32 tiles, and
    // the last 2 units get no tile of their own.
    m_NumTilesAcross = V_TruncateToIndex(m_WorldWidth * m_InvGridResolution);
    m_NumTilesDeep = V_TruncateToIndex(m_WorldDepth * m_InvGridResolution);
    V_ASSERT(m_NumTilesAcross > 0);
    V_ASSERT(m_NumTilesDeep > 0);
    // The limits are tested before the vertex array is allocated, because its size grows with the
    // product of both sides.
    if (m_NumTilesAcross == 0 || m_NumTilesDeep == 0 || m_NumTilesAcross > V_TERRAIN_MAX_TILES ||
        m_NumTilesDeep > V_TERRAIN_MAX_TILES)
        return false;
    // A row of n tiles has n + 1 vertices, as neighbouring tiles share an edge.
    m_NumVertsAcross = m_NumTilesAcross + 1;
    m_NumVertsDeep = m_NumTilesDeep + 1;
    m_Origin = params.m_Position;
    SetFlatPlane();
    m_pWaterVertices = V_NewArray<V_WaterVertex>(GetNumVerts(), V_THIS_FILE, __LINE__);
    CalculatePlanesAndNormals();

    // Each channel takes a coordinate set of the vertex layout, which has eight.
    m_NumTextureChannels = params.m_NumTextureChannels;
    V_ASSERT_MSG(m_NumTextureChannels <= V_WATER_MAX_TEXTURE_CHANNELS, u"Invalid number of texture channels");
    if (m_NumTextureChannels > V_WATER_MAX_TEXTURE_CHANNELS)
        return false;
    if (m_NumTextureChannels > 0)
    {
        m_pTextureChannels = V_NewArray<V_WaterTextureChannel>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        {
            const V_WaterTextureChannelParams& channel = params.GetTextureChannel(i);
            // The vertex format has size codes for one to four coordinates only, and the drawing
            // code ends the program on any other count, so such a channel is refused here.
            if (channel.m_NumTextureCoordinates < 1 || channel.m_NumTextureCoordinates > 4 ||
                !m_pTextureChannels[i].Init(this, channel.m_NumTilesAcrossPerTexture, channel.m_NumTilesDeepPerTexture,
                                            channel.m_NumTextureCoordinates, channel.m_IsCommonToEntireWaterObject))
                return false;
            m_pTextureChannels[i].SetChannelFlag(channel.m_ChannelFlag != 0);
            if (!channel.m_IsCommonToEntireWaterObject)
                ++m_NumNonCommonTextureChannels;
        }
        // One base offset per channel, rewritten for each leaf as its vertices are filled.
        // CheckDrawResources refuses to draw when there are channels but either array is missing.
        m_pBaseTextureChannelVertexX = V_NewArray<uint32_t>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
        m_pBaseTextureChannelVertexY = V_NewArray<uint32_t>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
    }
    ResetBaseTextureCoordinates();

    m_NumWaveFunctions = params.m_NumWaveFunctions;
    if (m_NumWaveFunctions > 0)
    {
        m_pWaveFunctions = V_NewArray<V_WaterWaveFunction>(m_NumWaveFunctions, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumWaveFunctions; ++i)
        {
            const V_WaterWaveFunctionParams& wave = params.GetWaveFunction(i);
            V_WaterWaveFunction& function = m_pWaveFunctions[i];
            // The wave direction lies in the water's plane, so its z component is zero.
            function.Init(this, V_Vector(wave.m_DirectionX, wave.m_DirectionY, 0.0f), wave.m_Amplitude,
                          wave.m_Wavelength);
            function.m_IsDepthLimited = wave.m_IsDepthLimited != 0;
            function.m_IsWindAffected = wave.m_IsWindAffected != 0;
            function.SetSpeed(wave.m_Speed);
        }
    }
    m_WindDamping = params.m_WindDamping;
    m_RippleManager.Init(this);

    m_NumWaterEffects = params.m_NumWaterEffects;
    if (m_NumWaterEffects > 0)
    {
        m_pWaterEffects = V_NewArray<V_WaterEffect>(m_NumWaterEffects, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumWaterEffects; ++i)
        {
            const V_WaterEffectParams& source = params.GetWaterEffect(i);
            V_WaterEffect& effect = m_pWaterEffects[i];
            effect.Init(this, static_cast<int32_t>(source.m_EffectID));
            effect.SetDensity(source.m_Density);
            effect.SetFrequency(source.m_Frequency);
            effect.SetRangeMin(source.m_RangeMin);
            effect.SetRangeMax(source.m_RangeMax);
            effect.SetMinNormalAngle(source.m_MinNormalAngle);
            effect.SetMaxNormalAngle(source.m_MaxNormalAngle);
            effect.m_IsTiedToWavePeak = source.m_IsTiedToWavePeak != 0;
            if (effect.m_IsTiedToWavePeak)
                effect.m_IsTiedToWaveTrough = false;
            effect.SetTiedToWaveTrough(source.m_IsTiedToWaveTrough != 0);
            effect.m_OrientToWaveDirection = source.m_OrientToWaveDirection != 0;
            effect.SetWaveIndex(source.m_WaveIndex);
            effect.m_IsTiedToLightDirection = source.m_IsTiedToLightDirection != 0;
            effect.m_LightIndex = static_cast<uint32_t>(source.m_hTiedToLight);
            effect.SetConeAngle(source.m_ConeAngle);
        }
    }

    m_NumTilesAcrossPerSubQuadTree = params.m_NumTilesAcrossPerSubQuadTree;
    m_NumTilesDeepPerSubQuadTree = params.m_NumTilesDeepPerSubQuadTree;
    V_ASSERT(m_NumTilesAcrossPerSubQuadTree > 0);
    V_ASSERT(m_NumTilesDeepPerSubQuadTree > 0);
    // Must follow the channels and the sub-quad-tree sizes, which it reads, and precede
    // CreateBuffers, which sizes the buffers from its result.
    ComputeLeafNodeSize(params.m_NumTilesAcrossPerSubQuadTreeLeafNode, params.m_NumTilesDeepPerSubQuadTreeLeafNode);
    m_SuperQuadTree.Init(this);

    m_hWaterMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT(m_hWaterMaterial != V_INVALID_HANDLE);
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    V_ASSERT(pMaterial);
    if (!pMaterial)
        return false;
    // Channel i uses texture stage i. Clamping matters with linear filtering: with wrapping,
    // samples at a texture's border would blend in texels from its opposite edge.
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
    {
        pMaterial->SetAddressU(i, D3DTADDRESS_CLAMP);
        pMaterial->SetAddressV(i, D3DTADDRESS_CLAMP);
        pMaterial->SetAddressW(i, D3DTADDRESS_CLAMP);
        pMaterial->SetMagFilter(i, D3DTEXF_LINEAR);
        pMaterial->SetMinFilter(i, D3DTEXF_LINEAR);
    }
    if (!CreateBuffers())
        return false;

    m_MaxDrawCalls = V_WATER_MAX_DRAW_CALLS;
    m_pDrawCalls = V_NewArray<V_WaterDrawCall>(m_MaxDrawCalls, V_THIS_FILE, __LINE__);
    // Each call gets room for one texture handle per channel, which the drawing code indexes by
    // channel number.
    for (uint32_t i = 0; i < m_MaxDrawCalls; ++i)
        m_pDrawCalls[i].Init(m_NumTextureChannels);
    // Draw takes the plain path until InitLitDrawer succeeds.
    m_IsLitDrawerActive = 0;
    return true;
}

// The leaf must not cross a texture cell of a non-common channel: it takes the greatest common size of their cells.
void V_Water::ComputeLeafNodeSize(uint32_t maxTilesAcrossPerLeaf, uint32_t maxTilesDeepPerLeaf)
{
    // Cells of 8 and 12 tiles give gcd(8, 12) = 4, so each leaf of 4 tiles lies inside one cell of
    // both channels and needs just one texture from each.
    uint32_t tileSize = UNSET_CREATION;
    for (uint32_t curTextureChannel = 0; curTextureChannel < m_NumTextureChannels; ++curTextureChannel)
    {
        const V_WaterTextureChannel& channel = m_pTextureChannels[curTextureChannel];
        if (channel.IsCommonToEntireWaterObject())
            continue;
        const uint32_t across = channel.GetNumTilesAcrossPerTexture();
        if (tileSize == UNSET_CREATION)
        {
            tileSize = across;
            V_ASSERT(tileSize == m_pTextureChannels[curTextureChannel].GetNumTilesDeepPerTexture());
        }
        else
        {
            // Zero is kept once it appears. std::gcd(0, 8) is 8, which would hide a zero cell size
            // from the assertion below.
            tileSize = tileSize == 0 || across == 0 ? 0 : std::gcd(tileSize, across);
        }
    }
    uint32_t leafSize = 0;
    // A size taken from the channels wins over the limits passed in, which count only when every
    // channel is common to the entire water.
    if (tileSize != UNSET_CREATION)
    {
        V_ASSERT(tileSize > 0);
        leafSize = tileSize;
    }
    else if (maxTilesAcrossPerLeaf == UNSET_CREATION || maxTilesDeepPerLeaf == UNSET_CREATION)
    {
        // With no limit given, a leaf is as large as the longer side of a sub-quad-tree, which
        // keeps it square.
        leafSize = std::max(m_NumTilesAcrossPerSubQuadTree, m_NumTilesDeepPerSubQuadTree);
    }
    else
    {
        V_ASSERT(maxTilesAcrossPerLeaf == maxTilesDeepPerLeaf);
        leafSize = maxTilesAcrossPerLeaf;
    }
    // Leaves are square. The index writer uses the across count for both directions, so the two
    // sizes must stay equal.
    m_NumTilesAcrossPerLeafNode = m_NumTilesDeepPerLeafNode = leafSize;
    m_NumVertsAcrossPerLeafNode = m_NumVertsDeepPerLeafNode = leafSize + 1;
    // A leaf of 4 tiles has 5 * 5 = 25 vertices. One of 255 tiles has 65536, the most that
    // CreateBuffers accepts.
    m_NumVertsPerLeafNode = (leafSize + 1) * (leafSize + 1);
}

// Every channel has its own coordinate set, in channel order, sized by its coordinate count.
uint32_t V_Water::GetVertexFormat() const
{
    V_ASSERT(m_NumTextureChannels == 0 || m_pTextureChannels);
    // Without a channel array the format has no coordinate sets. The cap keeps the size bits
    // inside the 32-bit word.
    const uint32_t numSets = m_pTextureChannels ? std::min(m_NumTextureChannels, V_WATER_MAX_TEXTURE_CHANNELS) : 0;
    V_ASSERT_MSG(m_NumTextureChannels <= V_WATER_MAX_TEXTURE_CHANNELS,
                 u"Invalid number of texture channels given to V_Terrain");
    // Two channels of 2 and 4 coordinates add 2 << 8 = 0x200 for the count, nothing for the first
    // set, and 2 << 18 = 0x80000 for the second.
    uint32_t format = WATER_BASE_FORMAT | (numSets << TEXTURE_SET_COUNT_SHIFT);
    for (uint32_t channel = 0; channel < numSets; ++channel)
        format |= TextureSizeBits(m_pTextureChannels[channel].GetNumTextureCoordinates())
                  << (TEXTURE_SIZE_SHIFT + 2 * channel);
    return format;
}

// Releases existing buffers first, so it can run again on the same water. The channels and the
// leaf size must be set beforehand, since the format and all capacities derive from them.
bool V_Water::CreateBuffers()
{
    if (m_pVertexHelper)
        V_DeleteObject(m_pVertexHelper);
    m_pVertexHelper = nullptr;
    if (m_hVertexBuffer)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    if (m_hVertexBufferStencil)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBufferStencil);
    if (m_hIndexBuffer)
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    m_hVertexBuffer = m_hVertexBufferStencil = nullptr;
    m_hIndexBuffer = nullptr;

    m_VertexFormat = GetVertexFormat();
    m_pVertexHelper = V_NewObject<V_VertexHelper>(V_THIS_FILE, __LINE__, static_cast<DWORD>(m_VertexFormat));
    // A leaf's vertices are indexed with 16 bits.
    const uint32_t verticesPerLeaf = m_NumVertsPerLeafNode;
    if (verticesPerLeaf == 0 || verticesPerLeaf > MAX_VERTICES_PER_LEAF)
        return false;
    // With 25 vertices a leaf, 1200 / 25 = 48 leaves fit, giving 1200 vertices and, at 4 by 4
    // tiles, 6 * 16 * 48 = 4608 indices. A leaf of 65 by 65 vertices divides to 0 and is raised to
    // 1, so the buffer always holds at least one whole leaf.
    const uint32_t leavesPerFill = std::max(VERTICES_PER_FILL / verticesPerLeaf, 1u);
    m_VertexCapacity = verticesPerLeaf * leavesPerFill;
    // Two triangles of three indices a tile.
    m_NumIndices = 6 * m_NumTilesAcrossPerLeafNode * m_NumTilesDeepPerLeafNode * leavesPerFill;

    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(m_VertexFormat, m_pVertexHelper->m_Stride,
                                                                       m_VertexCapacity, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    if (!m_hVertexBuffer)
        return false;
    // It has the same vertex capacity as the main buffer, so one index buffer serves both.
    m_hVertexBufferStencil =
        V_VertexBufferManager::CreateDynamicVertexBuffer(STENCIL_FORMAT, STENCIL_STRIDE, m_VertexCapacity, true);
    V_ASSERT(m_hVertexBufferStencil != V_INVALID_HANDLE);
    if (!m_hVertexBufferStencil)
        return false;
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_NumIndices, true);
    V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    // On failure the vertex buffers made above stay until the next CreateBuffers or Destroy.
    return m_hIndexBuffer != V_INVALID_HANDLE;
}
