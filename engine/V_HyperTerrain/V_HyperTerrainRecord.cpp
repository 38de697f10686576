// The first-generation hyper-terrain record of older level files (versions 100 and 101): read into an object, or
// read past. Nothing writes it any more. Every count is checked against the bytes left before anything is allocated,
// and a kept record must describe one grid whose sizes agree, since the drawing indexes by them.

#include "V_HyperTerrain/V_HyperTerrain.h"

#include "V_HyperTerrain/V_HyperTerrainManager.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace
{
constexpr uint32_t kHyperTerrainRecordVersion100 = 100;
constexpr uint32_t kHyperTerrainRecordVersion101 = 101;
constexpr uint32_t kHyperTerrainVertexRecordSize = 16;
constexpr uint32_t kHyperTerrainTextureTileRecordSize = 8;
// Vertex records decoded per read, so that a large grid is not held twice.
constexpr uint32_t kHyperTerrainVertexChunk = 4096;

bool SkipHyperTerrainBytes(V_File& file, uint64_t bytes)
{
    uint64_t remaining = 0;
    return V_GetRemainingBytes(file, remaining) && bytes <= remaining && file.Skip(static_cast<int64_t>(bytes));
}

// A float of the record as a whole count, by truncation; false outside what a u32 holds.
bool HyperTerrainTruncatedCount(float value, uint32_t& count)
{
    if (!(value >= 0.0f && value < 4294967296.0f))
        return false;
    count = static_cast<uint32_t>(value);
    return true;
}
} // namespace

bool V_HyperTerrain::Read(V_File& file)
{
    if (ReadRecord(file, true))
        return true;
    Reset();
    return false;
}

bool V_HyperTerrain::SkipRecord(V_File& file)
{
    V_HyperTerrain record;
    return record.ReadRecord(file, false);
}

bool V_HyperTerrain::ReadRecord(V_File& file, bool keep)
{
    uint32_t version = 0;
    if (!V_ReadU32(file, version) ||
        (version != kHyperTerrainRecordVersion100 && version != kHyperTerrainRecordVersion101))
        return false;
    if (!V_ReadF32(file, m_TerrainWidth) || !V_ReadF32(file, m_TerrainDepth) ||
        !V_ReadU32(file, m_TotalTerrainVertexes) ||
        !V_ReadCount(file, kHyperTerrainVertexRecordSize, m_TotalHyperTerrainVertexes) ||
        !V_ReadU32(file, m_TotalVertexesHorizontal) || !V_ReadU32(file, m_TotalVertexesVertical) ||
        !V_ReadF32(file, m_VertexSpacing))
        return false;
    const uint64_t numVertices = m_TotalHyperTerrainVertexes;
    if (!keep)
    {
        if (!SkipHyperTerrainBytes(file, numVertices * kHyperTerrainVertexRecordSize))
            return false;
    }
    else
    {
        // The count was checked against the bytes left; it must also be the grid the two sizes give.
        if (uint64_t(m_TotalVertexesHorizontal) * m_TotalVertexesVertical != numVertices || numVertices == 0)
            return false;
        m_InvVertexesHorizontal = 1.0f / static_cast<float>(m_TotalVertexesHorizontal);
        V_FreeArray(m_pHyperTerrainVertexHeightBuffer);
        m_pHyperTerrainVertexHeightBuffer =
            V_NewArray<V_HyperTerrainVertex>(m_TotalHyperTerrainVertexes, V_THIS_FILE, __LINE__);
        std::vector<uint8_t> bytes(size_t(kHyperTerrainVertexChunk) * kHyperTerrainVertexRecordSize);
        for (uint32_t first = 0; first < m_TotalHyperTerrainVertexes; first += kHyperTerrainVertexChunk)
        {
            const uint32_t count = std::min(kHyperTerrainVertexChunk, m_TotalHyperTerrainVertexes - first);
            if (!file.Read(bytes.data(), kHyperTerrainVertexRecordSize, count))
                return false;
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint8_t* pRecord = bytes.data() + size_t(i) * kHyperTerrainVertexRecordSize;
                V_HyperTerrainVertex& vertex = m_pHyperTerrainVertexHeightBuffer[first + i];
                vertex.m_BaseHeight = std::bit_cast<float>(V_ReadU32(pRecord));
                vertex.m_Offset = std::bit_cast<float>(V_ReadU32(pRecord + 4));
                vertex.m_TargetLevel = pRecord[8];
                vertex.m_CurrentLevel = pRecord[9];
                vertex.m_PreviousLevel = pRecord[10];
                vertex.m_CreationMarker = pRecord[11];
                std::copy(pRecord + 12, pRecord + 16, vertex.m_Unused);
            }
        }
    }

    if (!V_ReadF32(file, m_GridResolution) || !V_ReadU32(file, m_TotalTiles) || !V_ReadU32(file, m_NumTilesAcross) ||
        !V_ReadU32(file, m_NumTilesDeep) || !V_ReadU32(file, m_VertexesPerTile) ||
        !V_ReadU32(file, m_VertexesPerTileHorizontal) || !V_ReadU32(file, m_VertexesPerTileVertical) ||
        !V_ReadU32(file, m_LODLevel) || !V_ReadF32(file, m_LODVertexSpacing) ||
        !V_ReadU32(file, m_LODVertexesPerTile) || !V_ReadU32(file, m_LODVertexesPerTileHorizontal) ||
        !V_ReadU32(file, m_LODVertexesPerTileVertical) ||
        !V_ReadCount(file, kHyperTerrainTextureTileRecordSize, m_TotalTextureTiles))
        return false;
    std::vector<uint32_t> tileTextureIDs;
    if (!keep)
    {
        if (!SkipHyperTerrainBytes(file, uint64_t(m_TotalTextureTiles) * kHyperTerrainTextureTileRecordSize))
            return false;
    }
    else
    {
        tileTextureIDs.resize(m_TotalTextureTiles);
        for (uint32_t& id : tileTextureIDs)
        {
            uint32_t runTimeHandle = 0; // meaningless in a file
            if (!V_ReadU32(file, runTimeHandle) || !V_ReadU32(file, id))
                return false;
        }
    }

    float storedLevels[V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS];
    uint32_t numTextures = 0;
    if (!V_ReadU32(file, m_TotalTilesPerTextureTile) || !V_ReadU32(file, m_NumTilesAcrossPerTextureTile) ||
        !V_ReadU32(file, m_NumTilesDeepPerTextureTile) ||
        !V_ReadF32s(file, storedLevels, V_HYPER_TERRAIN_NUM_HEIGHT_LEVELS) || !V_ReadF32(file, m_MinHeight) ||
        !V_ReadF32(file, m_MaxHeight))
        return false;
    // The stored table is not used: the levels always follow from the two heights.
    BuildHeightLevels();
    uint32_t ignoredCounts[4];
    if (!V_ReadU32(file, m_StoredLevel) || !V_ReadU32(file, m_AnimationStepTime) ||
        !V_ReadU32(file, m_LastAnimationTime) || !file.Read(ignoredCounts, sizeof(uint32_t), 4) ||
        !V_ReadCount(file, sizeof(uint32_t), numTextures))
        return false;
    m_StoredLevel &= 0xFF;
    std::vector<uint8_t> textureIDs(keep ? size_t(numTextures) * sizeof(uint32_t) : 0);
    if ((keep && numTextures > 0 && !file.Read(textureIDs.data(), sizeof(uint32_t), numTextures)) ||
        (!keep && !SkipHyperTerrainBytes(file, uint64_t(numTextures) * sizeof(uint32_t))) ||
        !V_ReadU32(file, m_UserValue) || !V_ReadU8(file, m_StoredFlag))
        return false;

    // Version 101 keeps a visibility flag per texture tile, counted from the truncated world size.
    uint32_t width = 0, depth = 0;
    uint64_t numFlags = 0;
    if (version == kHyperTerrainRecordVersion101)
    {
        if (!HyperTerrainTruncatedCount(m_TerrainWidth, width) || !HyperTerrainTruncatedCount(m_TerrainDepth, depth) ||
            m_NumTilesAcrossPerTextureTile == 0 || m_NumTilesDeepPerTextureTile == 0)
            return false;
        numFlags = uint64_t(width / m_NumTilesAcrossPerTextureTile) * (depth / m_NumTilesDeepPerTextureTile);
    }
    if (!keep)
        return SkipHyperTerrainBytes(file, numFlags);

    // The world size is a pair of floats: the flags it claims must be in the file before they are given memory.
    uint64_t remaining = 0;
    if (!IsConsistent() || !V_GetRemainingBytes(file, remaining) || numFlags > remaining)
        return false;
    std::vector<uint8_t> flags(numFlags);
    if (numFlags > 0 && !file.Read(flags.data(), 1, static_cast<uint32_t>(numFlags)))
        return false;
    // Textures are loaded only for a record that is whole and consistent.
    for (size_t offset = 0; offset < textureIDs.size(); offset += sizeof(uint32_t))
    {
        const uint32_t textureID = V_ReadU32(textureIDs.data() + offset);
        AddLoadedTexture(V_TextureManager::LoadTexture(textureID), textureID);
    }
    V_FreeArray(m_pTextureTiles);
    m_pTextureTiles = V_NewArray<V_HyperTerrainTextureTile>(m_TotalTextureTiles, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_TotalTextureTiles; ++i)
        m_pTextureTiles[i] = {FindTexture(tileTextureIDs[i]), tileTextureIDs[i]};
    AllocateTextureTileState();
    // Version 100 has no flags: every texture tile is visible.
    for (uint32_t i = 0; i < m_TotalTextureTiles; ++i)
        m_pTextureTileVisible[i] = i < numFlags ? flags[i] : 1;
    const float across = static_cast<float>(m_VertexesPerTileHorizontal - 1);
    const float deep = static_cast<float>(m_VertexesPerTileVertical - 1);
    m_ColorBlendScaleU = 1.0f / across;
    m_ColorBlendScaleV = 1.0f / deep;
    return true;
}

// One grid of a × a vertices per tile over whole texture tiles that one fill can hold.
bool V_HyperTerrain::IsConsistent() const
{
    const uint32_t ax = m_VertexesPerTileHorizontal, ay = m_VertexesPerTileVertical;
    const uint32_t aP = m_NumTilesAcrossPerTextureTile, dP = m_NumTilesDeepPerTextureTile;
    const auto inRange = [](uint32_t a)
    { return a >= V_HYPER_TERRAIN_MIN_TILE_VERTICES && a <= V_HYPER_TERRAIN_MAX_TILE_VERTICES; };
    if (!inRange(ax) || !inRange(ay) || m_VertexesPerTile != ax * ay || m_NumTilesAcross == 0 || m_NumTilesDeep == 0 ||
        aP == 0 || dP == 0)
        return false;
    return uint64_t(m_NumTilesAcross) * m_NumTilesDeep == m_TotalTiles &&
           uint64_t(m_NumTilesAcross) * (ax - 1) + 1 == m_TotalVertexesHorizontal &&
           uint64_t(m_NumTilesDeep) * (ay - 1) + 1 == m_TotalVertexesVertical && m_NumTilesAcross % aP == 0 &&
           m_NumTilesDeep % dP == 0 && uint64_t(aP) * dP == m_TotalTilesPerTextureTile &&
           m_TotalTilesPerTextureTile <= V_HYPER_TERRAIN_TILES_PER_FILL &&
           (m_NumTilesAcross / aP) * (m_NumTilesDeep / dP) == m_TotalTextureTiles && m_GridResolution > 0.0f &&
           m_GridResolution < 1.0e6f;
}

bool V_HyperTerrain::CreateFromFile(V_Terrain* pTerrain, V_File& file)
{
    V_ASSERT(pTerrain);
    Reset();
    if (!pTerrain)
        return false;
    // The grid must lie over this terrain's tiles: the drawing walks the terrain's leaf nodes into it.
    if (!Read(file) || m_NumTilesAcross != pTerrain->GetNumTilesAcross() ||
        m_NumTilesDeep != pTerrain->GetNumTilesDeep())
    {
        Reset();
        return false;
    }
    m_pTerrain = pTerrain;
    m_hMaterial = V_MaterialManager::CreateMaterial();
    m_OwnsMaterial = m_hMaterial != V_INVALID_HANDLE;
    m_LODLevel = 0;
    CreateBuffers();
    V_HyperTerrainManager::RefillStrips();
    return true;
}
