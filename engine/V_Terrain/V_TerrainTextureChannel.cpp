/*
 * Keeps two parallel arrays for a grid of texture cells laid over a terrain's tiles: the resource
 * identifier and the texture handle of each cell. Init takes the tile counts from the terrain,
 * derives the cell grid and allocates the arrays; the setters then map a tile to its cell, swap
 * the texture and tell the terrain's quad tree to refresh its leaf textures. Whether a cell has an
 * identifier decides who owns its handle, so releasing, copying, restoring and saving all branch
 * on it. The cell counts are also the array lengths, so the arrays must be freed before the counts
 * change.
 */
#include "V_Terrain/V_TerrainTextureChannel.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <vector>

namespace
{
}

// Gives back the held references, then frees both arrays. It walks them by the current cell
// counts, so call it before those counts are changed or zeroed. Null arrays are allowed, which
// lets Reset run on a channel that was never set up.
void V_TerrainTextureChannel::FreeCells()
{
    // A channel of a cell per tile has hundreds of thousands, few of them holding a texture.
    for (uint32_t i = 0; m_pTextureIDs && m_pTextureHandles && i < m_NumTexturesAcross * m_NumTexturesDeep; ++i)
        if (m_pTextureHandles[i] != V_INVALID_HANDLE)
            ReleaseCell(i);
    if (m_pTextureIDs)
        V_DeleteArray(m_pTextureIDs);
    if (m_pTextureHandles)
        V_DeleteArray(m_pTextureHandles);
    m_pTextureIDs = nullptr;
    m_pTextureHandles = nullptr;
}

void V_TerrainTextureChannel::Reset()
{
    // Has to come first, since it needs the cell counts that are zeroed below.
    FreeCells();
    m_IsEnabled = true;
    m_IsCommonToEntireTerrain = false;
    m_pTerrain = nullptr;
    m_NumTilesAcrossPerTexture = m_NumTilesDeepPerTexture = 0;
    m_InvNumTilesAcrossPerTexture = m_InvNumTilesDeepPerTexture = 0.0f;
    m_NumVertsAcrossPerTexture = m_NumVertsDeepPerTexture = 0;
    m_NumTexturesAcross = m_NumTexturesDeep = 0;
    m_GridResolution = m_InvGridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_NumTilesAcross = m_NumTilesDeep = 0;
}

// Acts only on a cell with both an identifier and a handle. A lent handle stays in place, so
// callers that want it gone must overwrite it themselves. The identifier is not touched here
// either.
void V_TerrainTextureChannel::ReleaseCell(uint32_t textureIndex)
{
    if (m_pTextureIDs[textureIndex] == V_INVALID_RESOURCE_ID || m_pTextureHandles[textureIndex] == V_INVALID_HANDLE)
        return;
    V_TextureManager::ReleaseTexture(m_pTextureHandles[textureIndex]);
    // Clearing the handle makes a second release of the same cell do nothing, so one reference is
    // not given back twice.
    m_pTextureHandles[textureIndex] = V_INVALID_HANDLE;
}

// Writes only the handle; the caller stores the identifier. An old handle would be overwritten
// without being released, hence the check that there is none.
void V_TerrainTextureChannel::LoadCell(uint32_t textureIndex, int32_t textureID)
{
    V_ASSERT(m_pTextureHandles[textureIndex] == V_INVALID_HANDLE);
    m_pTextureHandles[textureIndex] = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID));
    V_ASSERT(m_pTextureHandles[textureIndex] != V_INVALID_HANDLE);
}

bool V_TerrainTextureChannel::Init(V_Terrain* pParentTerrain, uint32_t numTilesAcrossPerTexture,
                                   uint32_t numTilesDeepPerTexture, bool isCommonToEntireTerrain)
{
    // Drops the cells of an earlier setup. A failure further down therefore leaves the channel
    // without cells, not with its old ones.
    Reset();
    V_ASSERT(pParentTerrain);
    if (!pParentTerrain)
        return false;
    m_pTerrain = pParentTerrain;
    m_IsEnabled = true;
    m_GridResolution = pParentTerrain->GetGridResolution();
    m_WorldWidth = pParentTerrain->GetWorldWidth();
    m_WorldDepth = pParentTerrain->GetWorldDepth();
    m_NumTilesAcrossPerTexture = numTilesAcrossPerTexture;
    m_NumTilesDeepPerTexture = numTilesDeepPerTexture;
    m_IsCommonToEntireTerrain = isCommonToEntireTerrain;
    if (!m_IsCommonToEntireTerrain)
        V_ASSERT(m_NumTilesAcrossPerTexture == m_NumTilesDeepPerTexture);
    V_ASSERT(m_GridResolution > 0.0f);
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // before the division below.
    if (!(m_GridResolution > 0.0f))
        return false;
    m_InvGridResolution = 1.0f / m_GridResolution;
    // World size over tile size: a width of 128 at a resolution of 2 gives 0.5 * 128 = 64 tiles.
    m_NumTilesAcross = V_TruncateToIndex(m_InvGridResolution * m_WorldWidth);
    m_NumTilesDeep = V_TruncateToIndex(m_InvGridResolution * m_WorldDepth);
    V_ASSERT(m_NumTilesAcrossPerTexture > 0);
    V_ASSERT(m_NumTilesDeepPerTexture > 0);
    // Both sizes are divisors in ComputeCellGrid, so zero has to be refused before it runs.
    if (m_NumTilesAcrossPerTexture == 0 || m_NumTilesDeepPerTexture == 0)
        return false;
    ComputeCellGrid();
    return AllocateCells();
}

// Whole cells and one partial cell for the rest of the tiles; at least one cell each way.
void V_TerrainTextureChannel::ComputeCellGrid()
{
    m_InvNumTilesAcrossPerTexture = 1.0f / static_cast<float>(m_NumTilesAcrossPerTexture);
    m_InvNumTilesDeepPerTexture = 1.0f / static_cast<float>(m_NumTilesDeepPerTexture);
    // A run of tiles has one more vertex than tiles: 4 tiles are bounded by 5.
    m_NumVertsAcrossPerTexture = m_NumTilesAcrossPerTexture + 1;
    m_NumVertsDeepPerTexture = m_NumTilesDeepPerTexture + 1;
    // Rounded up: 10 tiles at 4 per cell make 3 cells, the last covering 2 tiles. A terrain with
    // no tiles still gets 1 cell.
    m_NumTexturesAcross = std::max(V_CeilDivide(m_NumTilesAcross, m_NumTilesAcrossPerTexture), 1u);
    m_NumTexturesDeep = std::max(V_CeilDivide(m_NumTilesDeep, m_NumTilesDeepPerTexture), 1u);
}

bool V_TerrainTextureChannel::AllocateCells()
{
    // Multiplied in 64 bits, because a 32-bit product could wrap and slip under the limit: 65536
    // by 65536 would become 0.
    const uint64_t numTotalTextures = uint64_t(m_NumTexturesAcross) * m_NumTexturesDeep;
    // The terrain's own size bounds a channel; a cell grid beyond it cannot come from a sound terrain.
    if (numTotalTextures > uint64_t(V_TERRAIN_MAX_TILES) * V_TERRAIN_MAX_TILES)
        return false;
    m_pTextureIDs = V_NewArray<int32_t>(static_cast<uint32_t>(numTotalTextures), V_THIS_FILE, __LINE__);
    m_pTextureHandles = V_NewArray<HVTEXTURE>(static_cast<uint32_t>(numTotalTextures), V_THIS_FILE, __LINE__);
    // No cell has an identifier at first, so ReleaseCell has nothing to give back until a texture
    // is loaded by identifier.
    std::fill_n(m_pTextureIDs, numTotalTextures, V_INVALID_RESOURCE_ID);
    return true;
}

void V_TerrainTextureChannel::SetNumTilesPerTexture(uint32_t numTilesAcrossPerTexture, uint32_t numTilesDeepPerTexture)
{
    V_ASSERT(m_IsCommonToEntireTerrain);
    if (!m_IsCommonToEntireTerrain)
        return;
    // An unchanged size returns early and so keeps the cells and their textures; any real change
    // empties them.
    if (numTilesAcrossPerTexture == m_NumTilesAcrossPerTexture && numTilesDeepPerTexture == m_NumTilesDeepPerTexture)
        return;
    V_ASSERT(numTilesAcrossPerTexture > 0);
    V_ASSERT(numTilesDeepPerTexture > 0);
    if (numTilesAcrossPerTexture == 0 || numTilesDeepPerTexture == 0)
        return;
    // Runs while the old counts still hold; after ComputeCellGrid it would walk the old arrays
    // with the new lengths.
    FreeCells();
    m_NumTilesAcrossPerTexture = numTilesAcrossPerTexture;
    m_NumTilesDeepPerTexture = numTilesDeepPerTexture;
    ComputeCellGrid();
    AllocateCells();
}

uint32_t V_TerrainTextureChannel::GetTextureIndex(uint32_t tileX, uint32_t tileY) const
{
    return V_TerrainCellIndex(tileX, tileY, m_NumTilesAcrossPerTexture, m_NumTilesDeepPerTexture, m_NumTexturesAcross,
                              m_NumTexturesDeep);
}

int32_t V_TerrainTextureChannel::GetTextureIDAt(uint32_t x, uint32_t y) const
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    // Without cells the answer is the invalid identifier, the same as for an empty cell.
    return m_pTextureIDs ? m_pTextureIDs[GetTextureIndex(x, y)] : V_INVALID_RESOURCE_ID;
}

HVTEXTURE V_TerrainTextureChannel::GetTextureAt(uint32_t x, uint32_t y) const
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    return m_pTextureHandles ? m_pTextureHandles[GetTextureIndex(x, y)] : V_INVALID_HANDLE;
}

// Passes the tile on to the terrain's quad tree. With 128 tiles across, a tileX of 130 is passed
// as 127. A channel without a terrain or tiles does nothing.
void V_TerrainTextureChannel::Notify(uint32_t tileX, uint32_t tileY) const
{
    // The leaf node lookup needs a tile inside the terrain; a position past the far edge means the last tile.
    if (m_pTerrain && m_NumTilesAcross > 0 && m_NumTilesDeep > 0)
        m_pTerrain->GetSuperQuadTree().UpdateLeafNodeTextures(std::min(tileX, m_NumTilesAcross - 1),
                                                              std::min(tileY, m_NumTilesDeep - 1));
}

// Steps by the cell size, so each cell is reported once, by its first tile: 10 tiles at 4 per cell
// give 0, 4 and 8.
void V_TerrainTextureChannel::NotifyAll() const
{
    for (uint32_t y = 0; y < m_NumTilesDeep; y += m_NumTilesDeepPerTexture)
        for (uint32_t x = 0; x < m_NumTilesAcross; x += m_NumTilesAcrossPerTexture)
            Notify(x, y);
}

void V_TerrainTextureChannel::SetTextureAt(uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    const uint32_t textureIndex = GetTextureIndex(tileX, tileY);
    ReleaseCell(textureIndex);
    // Having no identifier is what marks the new handle as lent: ReleaseCell will skip it later.
    // The release above needs the old identifier, so it must come before this line.
    m_pTextureIDs[textureIndex] = V_INVALID_RESOURCE_ID;
    m_pTextureHandles[textureIndex] = hTexture;
    Notify(tileX, tileY);
}

// Converts the position to a tile; the cell handling and the notification are left to
// SetTextureAt.
void V_TerrainTextureChannel::SetTextureAtPosition(float x, float y, HVTEXTURE hTexture)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetTextureAt(tileX, tileY, hTexture);
}

void V_TerrainTextureChannel::SetAllTextures(HVTEXTURE hTexture)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t i = 0; i < m_NumTexturesAcross * m_NumTexturesDeep; ++i)
    {
        ReleaseCell(i);
        // All cells share the one lent handle, and with no identifier none of them will release
        // it.
        m_pTextureIDs[i] = V_INVALID_RESOURCE_ID;
        m_pTextureHandles[i] = hTexture;
    }
    NotifyAll();
}

void V_TerrainTextureChannel::SetTextureIDAt(uint32_t tileX, uint32_t tileY, int32_t textureID)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    const uint32_t textureIndex = GetTextureIndex(tileX, tileY);
    // The comparison looks at the identifier only. A cell whose load failed is not retried here,
    // which is RestoreTextures' task, and passing the invalid identifier to a cell with a lent
    // handle leaves that handle in place.
    if (m_pTextureIDs[textureIndex] == textureID)
        return;
    ReleaseCell(textureIndex);
    m_pTextureIDs[textureIndex] = V_INVALID_RESOURCE_ID;
    if (textureID != V_INVALID_RESOURCE_ID)
        LoadCell(textureIndex, textureID);
    m_pTextureIDs[textureIndex] = textureID;
    Notify(tileX, tileY);
}

void V_TerrainTextureChannel::SetTextureIDAtPosition(float x, float y, int32_t textureID)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetTextureIDAt(tileX, tileY, textureID);
}

// Every cell takes the identifier afresh, even one that had it; with none, a cell without an identifier keeps a
// caller's handle.
void V_TerrainTextureChannel::SetAllTextureIDs(int32_t textureID)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t curTexture = 0; curTexture < m_NumTexturesAcross * m_NumTexturesDeep; ++curTexture)
    {
        ReleaseCell(curTexture);
        if (textureID != V_INVALID_RESOURCE_ID)
        {
            // A caller's handle is replaced; the channel never held a reference for it.
            m_pTextureHandles[curTexture] = V_INVALID_HANDLE;
            // Every cell loads for itself, even though the identifier is the same: 6 cells make 6
            // loads. Each cell can then be released on its own.
            LoadCell(curTexture, textureID);
        }
        m_pTextureIDs[curTexture] = textureID;
    }
    NotifyAll();
}

// Sorts each cell into one of three cases: no identifier, an identifier without a handle, or both.
// Only the middle case loads anything, so calling it again does not take further references for
// loaded cells.
void V_TerrainTextureChannel::RestoreTextures()
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    const uint32_t numTotalTextures = m_NumTexturesAcross * m_NumTexturesDeep;
    V_ASSERT(numTotalTextures > 0);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t curTexture = 0; curTexture < numTotalTextures; ++curTexture)
    {
        if (m_pTextureIDs[curTexture] == V_INVALID_RESOURCE_ID)
        {
            // Overwritten without a release, since the channel holds no reference for a lent
            // handle.
            m_pTextureHandles[curTexture] = V_INVALID_HANDLE;
        }
        else if (m_pTextureHandles[curTexture] == V_INVALID_HANDLE)
        {
            LoadCell(curTexture, m_pTextureIDs[curTexture]);
        }
        else
        {
            // Identifier and handle are both there, so the cell is kept; the lookup only serves
            // the check below.
            const V_Texture* pTexture = V_TextureManager::GetTexture(m_pTextureHandles[curTexture]);
            V_ASSERT(pTexture);
        }
    }
}

V_TerrainTextureChannel& V_TerrainTextureChannel::operator=(const V_TerrainTextureChannel& channel)
{
    // Needed because Reset below would otherwise empty the very channel being copied from.
    if (this == &channel)
        return *this;
    Reset();
    m_IsEnabled = channel.m_IsEnabled;
    m_pTerrain = channel.m_pTerrain;
    m_NumTilesAcrossPerTexture = channel.m_NumTilesAcrossPerTexture;
    m_NumTilesDeepPerTexture = channel.m_NumTilesDeepPerTexture;
    m_InvNumTilesAcrossPerTexture = channel.m_InvNumTilesAcrossPerTexture;
    m_InvNumTilesDeepPerTexture = channel.m_InvNumTilesDeepPerTexture;
    m_NumVertsAcrossPerTexture = channel.m_NumVertsAcrossPerTexture;
    m_NumVertsDeepPerTexture = channel.m_NumVertsDeepPerTexture;
    m_IsCommonToEntireTerrain = channel.m_IsCommonToEntireTerrain;
    m_NumTexturesAcross = channel.m_NumTexturesAcross;
    m_NumTexturesDeep = channel.m_NumTexturesDeep;
    m_GridResolution = channel.m_GridResolution;
    m_InvGridResolution = channel.m_InvGridResolution;
    m_WorldWidth = channel.m_WorldWidth;
    m_WorldDepth = channel.m_WorldDepth;
    m_NumTilesAcross = channel.m_NumTilesAcross;
    m_NumTilesDeep = channel.m_NumTilesDeep;
    // AllocateCells works from the counts copied above, so it cannot run earlier. A source without
    // cells passes on its sizes and settings only.
    if (!channel.m_pTextureIDs || !AllocateCells())
        return *this;
    const uint32_t numTotalTextures = m_NumTexturesAcross * m_NumTexturesDeep;
    // The identifiers go first because the loop below uses them to decide between sharing and
    // loading.
    std::copy_n(channel.m_pTextureIDs, numTotalTextures, m_pTextureIDs);
    if (!channel.m_pTextureHandles)
        return *this;
    for (uint32_t curTexture = 0; curTexture < numTotalTextures; ++curTexture)
    {
        // A lent handle is shared as it is. A cell with an identifier loads again, so that each
        // channel has its own reference to release.
        if (m_pTextureIDs[curTexture] == V_INVALID_RESOURCE_ID)
            m_pTextureHandles[curTexture] = channel.m_pTextureHandles[curTexture];
        else
            LoadCell(curTexture, m_pTextureIDs[curTexture]);
    }
    return *this;
}

bool V_TerrainTextureChannel::WriteToFile(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    V_ASSERT(m_pTextureIDs);
    if (!file.IsOpenWritable() || !m_pTextureIDs)
        return false;
    const uint32_t numTotalTextures = m_NumTexturesAcross * m_NumTexturesDeep;
    // The header takes 14 bytes: three 32-bit values and two flag bytes. Each cell adds 4, so a
    // grid of 3 by 2 cells takes 14 + 24 = 38 bytes.
    std::vector<uint8_t> bytes(14 + static_cast<size_t>(numTotalTextures) * 4);
    V_WriteU32(bytes.data(), V_TERRAIN_TEXTURE_CHANNEL_VERSION);
    V_WriteU32(bytes.data() + 4, m_NumTilesAcrossPerTexture);
    V_WriteU32(bytes.data() + 8, m_NumTilesDeepPerTexture);
    bytes[12] = m_IsCommonToEntireTerrain ? 1 : 0;
    bytes[13] = m_IsEnabled ? 1 : 0;
    // Only identifiers are stored. A cell with a lent handle is written with the invalid
    // identifier and so reads back as empty.
    for (uint32_t i = 0; i < numTotalTextures; ++i)
        V_WriteU32(bytes.data() + 14 + static_cast<size_t>(i) * 4, static_cast<uint32_t>(m_pTextureIDs[i]));
    return file.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
}

void V_TerrainTextureChannel::ReadTextureID(uint32_t textureIndex, int32_t textureID)
{
    // An index outside the grid, or a channel without cells, is ignored.
    if (!m_pTextureIDs || !m_pTextureHandles || textureIndex >= m_NumTexturesAcross * m_NumTexturesDeep)
        return;
    ReleaseCell(textureIndex);
    m_pTextureIDs[textureIndex] = textureID;
    // Calls the manager directly and not through LoadCell, which asserts that the load worked;
    // here a failed load is an accepted result.
    m_pTextureHandles[textureIndex] = textureID != V_INVALID_RESOURCE_ID
                                          ? V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID))
                                          : V_INVALID_HANDLE;
}

// Every version: cell sizes, common flag, the identifiers of the cells; 101 adds the enabled flag; 100 and 101 carry a
// per-vertex coordinate count before the sizes and a block of coordinates after the identifiers, read past unused.
bool V_TerrainTextureChannel::ReadFromFile(V_Terrain* pTerrain, V_File& file)
{
    V_ASSERT(file.IsOpen());
    V_ASSERT(pTerrain);
    if (!file.IsOpen() || !pTerrain)
        return false;
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || version < 100 || version > V_TERRAIN_TEXTURE_CHANNEL_VERSION)
        return false;
    // Reached only with a known version, so a file refused above leaves the channel as it was. A
    // failure from here on does not bring the old content back.
    Reset();
    uint32_t numCoordinates = 0, across = 0, deep = 0;
    uint8_t common = 0, enabled = 1;
    // The conditions run left to right and so follow the order of the fields in the file; the
    // coordinate count is read only for versions below 102.
    if ((version < 102 && !V_ReadU32(file, numCoordinates)) || !V_ReadU32(file, across) || !V_ReadU32(file, deep) ||
        !V_ReadU8(file, common))
        return false;
    // Sizes the channel could not have been made with are refused, not asserted.
    if (across == 0 || deep == 0 || (!common && across != deep) || !Init(pTerrain, across, deep, common != 0))
        return false;
    // Version 100 has no such byte, so the channel keeps the starting value of 1 and is enabled.
    if (version >= 101 && !V_ReadU8(file, enabled))
        return false;
    m_IsEnabled = enabled != 0;
    const uint32_t numTotalTextures = m_NumTexturesAcross * m_NumTexturesDeep;
    uint64_t remaining = 0;
    // The cell count follows from the terrain and the sizes in the file, so it is checked against
    // the bytes left before a buffer of that size is made.
    if (!V_GetRemainingBytes(file, remaining) || uint64_t(numTotalTextures) * 4 > remaining)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(numTotalTextures) * 4);
    if (!file.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size())))
        return false;
    for (uint32_t currentTexture = 0; currentTexture < numTotalTextures; ++currentTexture)
        ReadTextureID(currentTexture, static_cast<int32_t>(V_ReadU32(bytes.data() + size_t(currentTexture) * 4)));
    // Version 102 ends with the identifiers; older ones continue with the coordinate block.
    if (version == 102)
        return true;
    // One set of coordinates per vertex of a cell, 4 bytes each: cells of 4 by 4 tiles with a
    // count of 2 give 5 * 5 * 2 * 4 = 200 bytes. Skipping them leaves the file at the data that
    // follows the channel.
    const uint64_t coordinateBytes = (uint64_t(across) + 1) * (uint64_t(deep) + 1) * numCoordinates * 4;
    return V_GetRemainingBytes(file, remaining) && coordinateBytes <= remaining &&
           file.Skip(static_cast<int64_t>(coordinateBytes));
}
