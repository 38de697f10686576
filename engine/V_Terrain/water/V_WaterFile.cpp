// The water record of the level file: grid, compressed vertices, channels, waves, ripples, effects, subdivision,
// buffer sizes and the material. Everything not stored is rebuilt on reading.
#include "V_Terrain/water/V_Water.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainVertexBlock.h"

#include <cmath>

namespace
{
constexpr uint32_t WATER_VERSION_100 = 100;
constexpr uint32_t WATER_VERSION_101 = 101;
// The least bytes of the nested records, so that counts are checked against the file before anything is made.
constexpr uint32_t MIN_WAVE_RECORD_SIZE = 30;
constexpr uint32_t MIN_EFFECT_RECORD_SIZE = 44;
constexpr uint32_t MIN_CHANNEL_RECORD_SIZE = 17;

bool IsGridSize(uint32_t tiles)
{
    return tiles > 0 && tiles <= V_TERRAIN_MAX_TILES;
}
} // namespace

bool V_Water::Save(V_File& file)
{
    V_ASSERT(file.IsOpenWritable());
    V_ASSERT(m_pWaterVertices);
    if (!file.IsOpenWritable() || !m_pWaterVertices)
        return false;
    if (!V_WriteU32(file, WATER_VERSION_101) || !V_WriteF32(file, m_GridResolution) ||
        !V_WriteF32(file, m_InvGridResolution) || !V_WriteF32(file, m_WorldWidth) || !V_WriteF32(file, m_WorldDepth) ||
        !V_WriteU32(file, m_NumTilesAcross) || !V_WriteU32(file, m_NumTilesDeep) || !V_WriteU32(file, m_NumVertsAcross) ||
        !V_WriteU32(file, m_NumVertsDeep) || !V_WriteVector(file, m_Origin) ||
        !V_WriteVertexBlock(file, m_pWaterVertices, GetNumVerts()))
        return false;

    if (!V_WriteU32(file, m_NumTextureChannels) || !V_WriteU32(file, m_NumNonCommonTextureChannels))
        return false;
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        if (!m_pTextureChannels[i].Save(file))
            return false;
    if (!V_WriteU32(file, m_NumWaveFunctions) || !V_WriteF32(file, m_WindDamping))
        return false;
    for (uint32_t i = 0; i < m_NumWaveFunctions; ++i)
        if (!m_pWaveFunctions[i].Save(file))
            return false;
    if (!m_RippleManager.Save(file) || !V_WriteU32(file, m_NumWaterEffects))
        return false;
    for (uint32_t i = 0; i < m_NumWaterEffects; ++i)
        if (!m_pWaterEffects[i].Save(file))
            return false;
    const uint32_t settings[] = {m_NumTilesAcrossPerSubQuadTree, m_NumTilesDeepPerSubQuadTree,
                                 m_NumTilesAcrossPerLeafNode,    m_NumTilesDeepPerLeafNode,
                                 m_NumVertsAcrossPerLeafNode,    m_NumVertsDeepPerLeafNode,
                                 m_NumVertsPerLeafNode,          m_VertexFormat,
                                 m_VertexCapacity,               m_NumIndices};
    for (const uint32_t setting : settings)
        if (!V_WriteU32(file, setting))
            return false;

    // The stored material names no channel texture: the drawing sets those stages from the channels itself.
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    V_ASSERT(pMaterial);
    if (!pMaterial)
        return false;
    for (uint32_t stage = 0; stage < m_NumTextureChannels && stage < V_SAMPLER_STAGE_TOTAL; ++stage)
        pMaterial->SetTexture(stage, V_INVALID_HANDLE);
    return pMaterial->Write(file);
}

bool V_Water::Load(V_File& file)
{
    V_ASSERT(file.IsOpen());
    uint32_t version = 0;
    if (!file.IsOpen() || !V_ReadU32(file, version))
        return false;
    if (version != WATER_VERSION_100 && version != WATER_VERSION_101)
        return false;
    return LoadVersion(file, version);
}

// Readers treat the record as outside input: the grid must be one the counts describe, counts must fit the bytes
// left, and the subdivision must be one the trees and buffers can be built from.
bool V_Water::LoadVersion(V_File& file, uint32_t version)
{
    Destroy();
    if (!V_ReadF32(file, m_GridResolution) || !V_ReadF32(file, m_InvGridResolution) || !V_ReadF32(file, m_WorldWidth) ||
        !V_ReadF32(file, m_WorldDepth) || !V_ReadU32(file, m_NumTilesAcross) || !V_ReadU32(file, m_NumTilesDeep) ||
        !V_ReadU32(file, m_NumVertsAcross) || !V_ReadU32(file, m_NumVertsDeep) || !V_ReadVector(file, m_Origin))
        return false;
    // A surface height that is not finite has no flat plane: refused here rather than asserted on later.
    if (!(m_GridResolution > 0.0f) || !std::isfinite(m_InvGridResolution) || !std::isfinite(m_Origin.z) ||
        !IsGridSize(m_NumTilesAcross) ||
        !IsGridSize(m_NumTilesDeep) || m_NumVertsAcross != m_NumTilesAcross + 1 ||
        m_NumVertsDeep != m_NumTilesDeep + 1)
        return false;
    SetFlatPlane();
    // The block's head is checked against the bytes present before the grid it claims is allocated.
    V_CompressHeader vertexBlock;
    if (!V_ReadVertexBlockHead(file, GetNumVerts(), vertexBlock))
        return false;
    m_pWaterVertices = V_NewArray<V_WaterVertex>(GetNumVerts(), V_THIS_FILE, __LINE__);
    if (!V_ReadVertexBlockData(file, vertexBlock, m_pWaterVertices, GetNumVerts()))
        return false;

    uint32_t numNonCommon = 0;
    if (!V_ReadCount(file, MIN_CHANNEL_RECORD_SIZE, m_NumTextureChannels) || !V_ReadU32(file, numNonCommon))
        return false;
    // Each channel takes one of the vertex layout's eight coordinate sets.
    if (m_NumTextureChannels > V_WATER_MAX_TEXTURE_CHANNELS)
        return false;
    if (m_NumTextureChannels > 0)
    {
        m_pTextureChannels = V_NewArray<V_WaterTextureChannel>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
        {
            if (!m_pTextureChannels[i].Load(this, file))
                return false;
            if (!m_pTextureChannels[i].IsCommonToEntireWaterObject())
                ++m_NumNonCommonTextureChannels;
        }
        m_pBaseTextureChannelVertexX = V_NewArray<uint32_t>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
        m_pBaseTextureChannelVertexY = V_NewArray<uint32_t>(m_NumTextureChannels, V_THIS_FILE, __LINE__);
    }
    if (numNonCommon != m_NumNonCommonTextureChannels)
        return false;

    if (!V_ReadCount(file, MIN_WAVE_RECORD_SIZE, m_NumWaveFunctions) || !V_ReadF32(file, m_WindDamping))
        return false;
    if (m_NumWaveFunctions > 0)
    {
        m_pWaveFunctions = V_NewArray<V_WaterWaveFunction>(m_NumWaveFunctions, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumWaveFunctions; ++i)
            if (!m_pWaveFunctions[i].Load(this, file))
                return false;
    }
    if (version == WATER_VERSION_101 ? !m_RippleManager.Load(this, file) : !m_RippleManager.Init(this))
        return false;

    if (!V_ReadCount(file, MIN_EFFECT_RECORD_SIZE, m_NumWaterEffects))
        return false;
    if (m_NumWaterEffects > 0)
    {
        m_pWaterEffects = V_NewArray<V_WaterEffect>(m_NumWaterEffects, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumWaterEffects; ++i)
            if (!m_pWaterEffects[i].Load(this, file))
                return false;
    }

    uint32_t* settings[] = {&m_NumTilesAcrossPerSubQuadTree, &m_NumTilesDeepPerSubQuadTree,
                            &m_NumTilesAcrossPerLeafNode,    &m_NumTilesDeepPerLeafNode,
                            &m_NumVertsAcrossPerLeafNode,    &m_NumVertsDeepPerLeafNode,
                            &m_NumVertsPerLeafNode,          &m_VertexFormat,
                            &m_VertexCapacity,               &m_NumIndices};
    for (uint32_t* pSetting : settings)
        if (!V_ReadU32(file, *pSetting))
            return false;
    // Square leaves that divide the sub-quad-trees and never cross a texture cell of a channel that is not common.
    const uint32_t leaf = m_NumTilesAcrossPerLeafNode;
    if (leaf == 0 || leaf > V_TERRAIN_MAX_TILES || m_NumTilesDeepPerLeafNode != leaf ||
        m_NumVertsAcrossPerLeafNode != leaf + 1 || m_NumVertsDeepPerLeafNode != leaf + 1 ||
        m_NumVertsPerLeafNode != (leaf + 1) * (leaf + 1) || !IsGridSize(m_NumTilesAcrossPerSubQuadTree) ||
        !IsGridSize(m_NumTilesDeepPerSubQuadTree) || m_NumTilesAcrossPerSubQuadTree % leaf != 0 ||
        m_NumTilesDeepPerSubQuadTree % leaf != 0)
        return false;
    for (uint32_t i = 0; i < m_NumTextureChannels; ++i)
    {
        const V_WaterTextureChannel& channel = m_pTextureChannels[i];
        if (!channel.IsCommonToEntireWaterObject() &&
            (channel.GetNumTilesAcrossPerTexture() % leaf != 0 || channel.GetNumTilesDeepPerTexture() % leaf != 0))
            return false;
    }

    m_hWaterMaterial = V_MaterialManager::CreateMaterial();
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hWaterMaterial);
    if (!pMaterial || !pMaterial->Read(file))
        return false;

    CalculatePlanesAndNormals();
    m_SuperQuadTree.Init(this);
    if (m_SuperQuadTree.GetNumSubQuadTrees() == 0 || !CreateBuffers())
        return false;
    m_MaxDrawCalls = V_WATER_MAX_DRAW_CALLS;
    m_pDrawCalls = V_NewArray<V_WaterDrawCall>(m_MaxDrawCalls, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_MaxDrawCalls; ++i)
        m_pDrawCalls[i].Init(m_NumTextureChannels);
    return true;
}
