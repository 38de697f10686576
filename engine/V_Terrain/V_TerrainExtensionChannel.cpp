/*
 * Stores a model ID and a character for each block of tiles of a terrain, in two arrays of equal
 * size that share one cell index. Init sizes and allocates both, and Reset frees both. Access by
 * world position finds the tile first and then goes through the tile methods, which fall back to a
 * default when the arrays do not exist. Only the model IDs are written to and read from a file;
 * the characters live in memory alone.
 */
#include "V_Terrain/V_TerrainExtensionChannel.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <vector>

namespace
{
}

// Puts the channel back to its empty state, which WriteToFile can still save: cell sizes of 0 and
// no IDs. Init depends on the pointers being null afterwards when it returns early.
void V_TerrainExtensionChannel::Reset()
{
    if (m_pTerrainExtensionModelIDs)
        V_DeleteArray(m_pTerrainExtensionModelIDs);
    if (m_pTerrainExtensionChars)
        V_DeleteArray(m_pTerrainExtensionChars);
    m_pTerrainExtensionModelIDs = nullptr;
    m_pTerrainExtensionChars = nullptr;
    m_pTerrain = nullptr;
    m_NumTilesAcrossPerTerrainExtension = m_NumTilesDeepPerTerrainExtension = 0;
    m_NumExtensionsAcross = m_NumExtensionsDeep = 0;
    m_GridResolution = m_InvGridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_NumTilesAcross = m_NumTilesDeep = 0;
}

bool V_TerrainExtensionChannel::Init(V_Terrain* pTerrain, float gridResolution, float worldWidth, float worldDepth,
                                     uint32_t numTilesAcrossPerExtension, uint32_t numTilesDeepPerExtension)
{
    // Frees the arrays of an earlier Init before the new sizes replace the old ones.
    Reset();
    m_pTerrain = pTerrain;
    m_GridResolution = gridResolution;
    m_WorldWidth = worldWidth;
    m_WorldDepth = worldDepth;
    m_NumTilesAcrossPerTerrainExtension = numTilesAcrossPerExtension;
    m_NumTilesDeepPerTerrainExtension = numTilesDeepPerExtension;
    V_ASSERT(m_GridResolution > 0.0f);
    V_ASSERT(m_NumTilesAcrossPerTerrainExtension > 0);
    V_ASSERT(m_NumTilesDeepPerTerrainExtension > 0);
    // Written as a negated comparison so that a NaN resolution fails as well. It also keeps zero
    // out of the divisions that follow.
    if (!(m_GridResolution > 0.0f) || m_NumTilesAcrossPerTerrainExtension == 0 ||
        m_NumTilesDeepPerTerrainExtension == 0)
        return false;
    m_InvGridResolution = 1.0f / m_GridResolution;
    m_NumTilesAcross = V_TruncateToIndex(m_WorldWidth * m_InvGridResolution);
    m_NumTilesDeep = V_TruncateToIndex(m_WorldDepth * m_InvGridResolution);
    // Counted from tiles, not from vertices as in the composition channel: 256 tiles at 4 per cell
    // make 64 cells, with no extra one. A remainder still gets its own cell, so 10 tiles make 3
    // cells, the last covering 2 tiles.
    m_NumExtensionsAcross = V_CeilDivide(m_NumTilesAcross, m_NumTilesAcrossPerTerrainExtension);
    m_NumExtensionsDeep = V_CeilDivide(m_NumTilesDeep, m_NumTilesDeepPerTerrainExtension);
    const uint32_t totalTerrainExtensions = m_NumExtensionsAcross * m_NumExtensionsDeep;
    V_ASSERT(totalTerrainExtensions > 0);
    // A world narrower than one tile ends here: a width of 1.5 at a resolution of 2 truncates to 0
    // tiles and so to 0 cells. Neither array has been allocated at this point.
    if (totalTerrainExtensions == 0)
        return false;
    m_pTerrainExtensionModelIDs = V_NewArray<uint32_t>(totalTerrainExtensions, V_THIS_FILE, __LINE__);
    // V_MAX_ULONG marks a cell whose ID has not been set. GetExtensionModelIDAtTile returns the
    // same value when there is no array, so a caller can treat both cases alike.
    std::fill_n(m_pTerrainExtensionModelIDs, totalTerrainExtensions, V_MAX_ULONG);
    m_pTerrainExtensionChars = V_NewArray<uint8_t>(totalTerrainExtensions, V_THIS_FILE, __LINE__);
    return true;
}

// One index serves both arrays, so the character and the model ID of a tile sit at the same
// position. A change to the mapping also changes which tiles the IDs in saved files belong to.
uint32_t V_TerrainExtensionChannel::GetCellIndex(uint32_t tileX, uint32_t tileY) const
{
    return V_TerrainCellIndex(tileX, tileY, m_NumTilesAcrossPerTerrainExtension, m_NumTilesDeepPerTerrainExtension,
                              m_NumExtensionsAcross, m_NumExtensionsDeep);
}

uint8_t V_TerrainExtensionChannel::GetExtensionCharAtTile(uint32_t tileX, uint32_t tileY) const
{
    // Unlike the composition channel, asking before Init is asserted as a caller's mistake, though
    // the call still returns 0.
    V_ASSERT(m_pTerrainExtensionChars);
    return m_pTerrainExtensionChars ? m_pTerrainExtensionChars[GetCellIndex(tileX, tileY)] : 0;
}

void V_TerrainExtensionChannel::SetExtensionCharAtTile(uint32_t tileX, uint32_t tileY, uint8_t character)
{
    V_ASSERT(m_pTerrainExtensionChars);
    if (m_pTerrainExtensionChars)
        m_pTerrainExtensionChars[GetCellIndex(tileX, tileY)] = character;
}

uint32_t V_TerrainExtensionChannel::GetExtensionModelIDAtTile(uint32_t tileX, uint32_t tileY) const
{
    V_ASSERT(m_pTerrainExtensionModelIDs);
    return m_pTerrainExtensionModelIDs ? m_pTerrainExtensionModelIDs[GetCellIndex(tileX, tileY)] : V_MAX_ULONG;
}

void V_TerrainExtensionChannel::SetExtensionModelIDAtTile(uint32_t tileX, uint32_t tileY, uint32_t modelID)
{
    V_ASSERT(m_pTerrainExtensionModelIDs);
    if (!m_pTerrainExtensionModelIDs)
        return;
    uint32_t& cell = m_pTerrainExtensionModelIDs[GetCellIndex(tileX, tileY)];
    if (cell != modelID)
        cell = modelID;
}

uint8_t V_TerrainExtensionChannel::GetExtensionCharAt(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    return GetExtensionCharAtTile(tileX, tileY);
}

void V_TerrainExtensionChannel::SetExtensionCharAt(float x, float y, uint8_t character)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetExtensionCharAtTile(tileX, tileY, character);
}

uint32_t V_TerrainExtensionChannel::GetExtensionModelIDAt(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    return GetExtensionModelIDAtTile(tileX, tileY);
}

void V_TerrainExtensionChannel::SetExtensionModelIDAt(float x, float y, uint32_t modelID)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetExtensionModelIDAtTile(tileX, tileY, modelID);
}

bool V_TerrainExtensionChannel::WriteToFile(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    if (!V_WriteU32(file, V_TERRAIN_EXTENSION_VERSION) || !V_WriteU32(file, m_NumTilesAcrossPerTerrainExtension) ||
        !V_WriteU32(file, m_NumTilesDeepPerTerrainExtension))
        return false;
    // Without an ID array the count is 0 and the record ends after the version and the two cell
    // sizes.
    const uint32_t total = m_pTerrainExtensionModelIDs ? m_NumExtensionsAcross * m_NumExtensionsDeep : 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(total) * 4);
    // Each ID takes four bytes, ID i starting at offset 4 * i. A grid of 64 by 64 cells has 4096
    // IDs and fills 16384 bytes, written in one call.
    for (uint32_t i = 0; i < total; ++i)
        V_WriteU32(bytes.data() + static_cast<size_t>(i) * 4, m_pTerrainExtensionModelIDs[i]);
    return file.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
}

bool V_TerrainExtensionChannel::ReadFromFile(V_Terrain* pTerrain, V_File& file)
{
    V_ASSERT(file.IsOpen());
    V_ASSERT(pTerrain);
    if (!file.IsOpen() || !pTerrain)
        return false;
    uint32_t version = 0, across = 0, deep = 0;
    // Only the current version is accepted, and the check comes before anything in the channel
    // changes.
    if (!V_ReadU32(file, version) || version != V_TERRAIN_EXTENSION_VERSION)
        return false;
    if (!V_ReadU32(file, across) || !V_ReadU32(file, deep))
        return false;
    // A channel saved while empty has cell sizes of 0. That counts as a valid record without
    // cells, whereas the composition channel refuses such sizes.
    if (across == 0 || deep == 0)
        return true;
    if (!Init(pTerrain, pTerrain->GetGridResolution(), pTerrain->GetWorldWidth(), pTerrain->GetWorldDepth(), across,
              deep))
        return false;
    // The record holds no cell count: it follows from the terrain's extent and resolution together
    // with the cell sizes. A terrain of another size would make this read expect a different
    // number of bytes.
    const uint32_t numExtensions = m_NumExtensionsAcross * m_NumExtensionsDeep;
    std::vector<uint8_t> bytes(static_cast<size_t>(numExtensions) * 4);
    if (!file.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size())))
        return false;
    // Reached only once all bytes have arrived, so after a failed read the IDs are still the
    // V_MAX_ULONG that Init filled in.
    for (uint32_t i = 0; i < numExtensions; ++i)
        m_pTerrainExtensionModelIDs[i] = V_ReadU32(bytes.data() + static_cast<size_t>(i) * 4);
    return true;
}
