/*
 * Keeps a grid of texture cells over a water surface, plus one block of base texture coordinates
 * shared by all cells, and stores both in a versioned record. Two parallel arrays describe the
 * cells, and the identifier decides ownership: a value other than -1 means the channel loaded the
 * texture and holds a reference, while -1 means the cell is empty or borrows a caller's handle.
 * Init or Load must size the channel first, since the setters do nothing without the arrays.
 * Lookups by position are turned into tiles, and tiles into cells. Changes to a cell release its
 * old content before the identifier is overwritten.
 */
#include "V_Terrain/water/V_WaterTextureChannel.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>

namespace
{
// Version 100 ends its header at the common byte, 101 adds the enabled byte, and 102 adds the
// channel flag in front of the enabled byte.
constexpr uint32_t CHANNEL_VERSION_100 = 100;
constexpr uint32_t CHANNEL_VERSION_101 = 101;
constexpr uint32_t CHANNEL_VERSION_102 = 102;
} // namespace

V_WaterTextureChannel::V_WaterTextureChannel()
    : m_IsEnabled(true), m_pWater(nullptr), m_pTextureIDs(nullptr), m_pTextureHandles(nullptr), m_ppBaseUVSet(nullptr)
{
    // The pointers must already be null here, because Reset frees whatever they point to; the
    // counts are still unset, but they are read only when a pointer is not null.
    Reset();
}

// Gives back the channel's reference, or merely forgets a caller's handle. The cell's identifier
// must still be the one that belongs to the handle, so call this before writing a new one; the
// identifier itself is left alone, which lets ReloadTextures use it again.
void V_WaterTextureChannel::ReleaseCell(uint32_t cell)
{
    if (m_pTextureIDs[cell] != -1 && m_pTextureHandles[cell])
        V_TextureManager::ReleaseTexture(m_pTextureHandles[cell]);
    m_pTextureHandles[cell] = V_INVALID_HANDLE;
}

// A texture the archive cannot give leaves the cell empty; its identifier is kept, so the level keeps naming it.
bool V_WaterTextureChannel::LoadCell(uint32_t cell, int32_t textureID)
{
    m_pTextureIDs[cell] = textureID;
    m_pTextureHandles[cell] =
        textureID != -1 ? V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID)) : V_INVALID_HANDLE;
    // Only a named texture that did not load counts as a failure; -1 asks for an empty cell and
    // succeeds.
    return textureID == -1 || m_pTextureHandles[cell] != V_INVALID_HANDLE;
}

// The number of cells comes from the current counts, so this has to run before they are cleared or
// changed, or references would be left unreleased.
void V_WaterTextureChannel::FreeCells()
{
    if (m_pTextureIDs && m_pTextureHandles)
        for (uint32_t cell = 0; cell < GetNumTextures(); ++cell)
            ReleaseCell(cell);
    V_FreeArray(m_pTextureIDs);
    V_FreeArray(m_pTextureHandles);
}

// Each vertex has its own small array, freed before the array of pointers to them. The vertex
// count must still be the one the arrays were allocated with.
void V_WaterTextureChannel::FreeBaseUVs()
{
    if (m_ppBaseUVSet)
        for (uint32_t vertex = 0; vertex < GetNumVertsPerTexture(); ++vertex)
            V_FreeArray(m_ppBaseUVSet[vertex]);
    V_FreeArray(m_ppBaseUVSet);
}

void V_WaterTextureChannel::Reset()
{
    // Both calls loop over the counts cleared further down, so they come first.
    FreeCells();
    FreeBaseUVs();
    m_pWater = nullptr;
    m_NumTextureCoordinates = 0;
    m_NumTilesAcrossPerTexture = m_NumTilesDeepPerTexture = 0;
    m_InvNumTilesAcrossPerTexture = m_InvNumTilesDeepPerTexture = 0.0f;
    m_NumVertsAcrossPerTexture = m_NumVertsDeepPerTexture = 0;
    m_NumTexturesAcross = m_NumTexturesDeep = 0;
    m_IsCommonToEntireWaterObject = false;
    m_ChannelFlag = false;
    m_IsEnabled = true;
}

// Overwrites the pointer without freeing an earlier set, so callers free that set first. The
// values are left for the caller to fill.
bool V_WaterTextureChannel::AllocateBaseUVs()
{
    const uint32_t numVerts = GetNumVertsPerTexture();
    V_ASSERT(numVerts > 0);
    if (numVerts == 0)
        return false;
    m_ppBaseUVSet = V_NewArray<float*>(numVerts, V_THIS_FILE, __LINE__);
    // At least one float is allocated even for a count of zero, which keeps the first write in
    // SetDefaultBaseUVs inside the array.
    for (uint32_t vertex = 0; vertex < numVerts; ++vertex)
        m_ppBaseUVSet[vertex] = V_NewArray<float>(std::max(m_NumTextureCoordinates, 1u), V_THIS_FILE, __LINE__);
    return true;
}

// Cells cover the water's tiles, the last row and column of cells reaching past its edge where the counts do not
// divide.
bool V_WaterTextureChannel::Size(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    V_ASSERT(numTilesAcross > 0);
    V_ASSERT(numTilesDeep > 0);
    // A texture spans at most as many tiles as a water may have: its vertex count is sized from them.
    if (numTilesAcross == 0 || numTilesDeep == 0 || numTilesAcross > V_TERRAIN_MAX_TILES ||
        numTilesDeep > V_TERRAIN_MAX_TILES || !m_pWater)
        return false;
    m_NumTilesAcrossPerTexture = numTilesAcross;
    m_NumTilesDeepPerTexture = numTilesDeep;
    m_InvNumTilesAcrossPerTexture = 1.0f / static_cast<float>(numTilesAcross);
    m_InvNumTilesDeepPerTexture = 1.0f / static_cast<float>(numTilesDeep);
    // A cell of n tiles has n + 1 vertices along a side, both edges included: 4 tiles give 5
    // vertices.
    m_NumVertsAcrossPerTexture = numTilesAcross + 1;
    m_NumVertsDeepPerTexture = numTilesDeep + 1;
    // A water 10 tiles across with 4 tiles per texture gets 3 columns of cells, the third reaching
    // 2 tiles past the edge. The lower bound of 1 keeps a cell even for a water without tiles.
    m_NumTexturesAcross = std::max(V_CeilDivide(m_pWater->m_NumTilesAcross, numTilesAcross), 1u);
    m_NumTexturesDeep = std::max(V_CeilDivide(m_pWater->m_NumTilesDeep, numTilesDeep), 1u);
    const uint32_t numTextures = GetNumTextures();
    m_pTextureIDs = V_NewArray<int32_t>(numTextures, V_THIS_FILE, __LINE__);
    m_pTextureHandles = V_NewArray<HVTEXTURE>(numTextures, V_THIS_FILE, __LINE__);
    // With -1 everywhere, a release before the first load gives back nothing.
    std::fill_n(m_pTextureIDs, numTextures, -1);
    return AllocateBaseUVs();
}

// Does not free earlier cells or coordinates, so a channel already sized has to be Reset first, as
// Load does.
bool V_WaterTextureChannel::Init(V_Water* pParentWaterObject, uint32_t numTilesAcrossPerTexture,
                                 uint32_t numTilesDeepPerTexture, uint32_t numTextureCoordinates,
                                 bool isCommonToEntireWaterObject)
{
    V_ASSERT(pParentWaterObject);
    m_pWater = pParentWaterObject;
    m_NumTextureCoordinates = numTextureCoordinates;
    m_IsCommonToEntireWaterObject = isCommonToEntireWaterObject;
    m_IsEnabled = true;
    return Size(numTilesAcrossPerTexture, numTilesDeepPerTexture);
}

void V_WaterTextureChannel::SetNumTilesPerTexture(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    V_ASSERT(m_IsCommonToEntireWaterObject);
    if (numTilesAcross == m_NumTilesAcrossPerTexture && numTilesDeep == m_NumTilesDeepPerTexture)
        return;
    // The old arrays go while the old counts are still in place; Size then writes the new counts
    // and allocates for them.
    FreeCells();
    FreeBaseUVs();
    if (Size(numTilesAcross, numTilesDeep))
        SetDefaultBaseUVs();
}

void V_WaterTextureChannel::SetNumTextureCoordinates(uint32_t count)
{
    if (count == m_NumTextureCoordinates)
        return;
    // Only the length of each vertex's array changes here; the cells and their textures stay.
    // Earlier coordinates are lost and replaced by the defaults.
    FreeBaseUVs();
    m_NumTextureCoordinates = count;
    if (AllocateBaseUVs())
        SetDefaultBaseUVs();
}

// Spreads the texture once over a cell, and only for counts of 1 and 2. Counts of 3 and 4 are left
// all zero.
void V_WaterTextureChannel::SetDefaultBaseUVs()
{
    V_ASSERT(m_ppBaseUVSet);
    V_ASSERT(m_NumVertsAcrossPerTexture > 1);
    V_ASSERT(m_NumVertsDeepPerTexture > 1);
    if (!m_ppBaseUVSet || m_NumVertsAcrossPerTexture < 2 || m_NumVertsDeepPerTexture < 2)
        return;
    V_ASSERT(m_NumTextureCoordinates >= 1 && m_NumTextureCoordinates <= 4);
    // There is one step fewer than there are vertices, so the last vertex lands on the far edge: 5
    // vertices give steps of 0.25, and x = 3 gets 0.75.
    const float stepU = 1.0f / static_cast<float>(m_NumVertsAcrossPerTexture - 1);
    const float stepV = 1.0f / static_cast<float>(m_NumVertsDeepPerTexture - 1);
    for (uint32_t y = 0; y < m_NumVertsDeepPerTexture; ++y)
    {
        for (uint32_t x = 0; x < m_NumVertsAcrossPerTexture; ++x)
        {
            float* uv = m_ppBaseUVSet[y * m_NumVertsAcrossPerTexture + x];
            std::fill_n(uv, std::min(std::max(m_NumTextureCoordinates, 1u), 4u), 0.0f);
            if (m_NumTextureCoordinates == 1 || m_NumTextureCoordinates == 2)
                uv[0] = std::clamp(static_cast<float>(x) * stepU, 0.0f, 1.0f);
            // The second coordinate runs against the rows: the first row gets 1 and the last row
            // 0. The clamp takes off any rounding past the ends.
            if (m_NumTextureCoordinates == 2)
                uv[1] = std::clamp(1.0f - static_cast<float>(y) * stepV, 0.0f, 1.0f);
        }
    }
}

void V_WaterTextureChannel::SetBaseUV(uint32_t vertexIndex, uint32_t textureCoord, float value)
{
    V_ASSERT(m_ppBaseUVSet);
    V_ASSERT(vertexIndex < (m_NumVertsAcrossPerTexture * m_NumVertsDeepPerTexture));
    V_ASSERT(textureCoord < m_NumTextureCoordinates);
    if (m_ppBaseUVSet && vertexIndex < GetNumVertsPerTexture() && textureCoord < m_NumTextureCoordinates)
        m_ppBaseUVSet[vertexIndex][textureCoord] = value;
}

float V_WaterTextureChannel::GetBaseUV(uint32_t vertexIndex, uint32_t textureCoord) const
{
    // An index out of range, or a channel without coordinates, reads as 0 and does not assert,
    // unlike SetBaseUV.
    if (m_ppBaseUVSet && vertexIndex < GetNumVertsPerTexture() && textureCoord < m_NumTextureCoordinates)
        return m_ppBaseUVSet[vertexIndex][textureCoord];
    return 0.0f;
}

uint32_t V_WaterTextureChannel::GetCellIndex(uint32_t tileX, uint32_t tileY) const
{
    return V_TerrainCellIndex(tileX, tileY, m_NumTilesAcrossPerTexture, m_NumTilesDeepPerTexture, m_NumTexturesAcross,
                              m_NumTexturesDeep);
}

// With an origin of 100 and a grid resolution of 2, x = 107 gives 7 * 0.5 = 3.5 and so tile 3. The
// water must be set; the callers make sure by testing the arrays first, which Size never allocates
// without a water.
uint32_t V_WaterTextureChannel::GetCellIndexAtPosition(float x, float y) const
{
    return GetCellIndex(V_TruncateToIndex((x - m_pWater->m_Origin.x) * m_pWater->m_InvGridResolution),
                        V_TruncateToIndex((y - m_pWater->m_Origin.y) * m_pWater->m_InvGridResolution));
}

int32_t V_WaterTextureChannel::GetTextureIDAt(uint32_t tileX, uint32_t tileY) const
{
    // An unsized channel answers like an empty cell, with -1.
    return m_pTextureIDs ? m_pTextureIDs[GetCellIndex(tileX, tileY)] : -1;
}

HVTEXTURE V_WaterTextureChannel::GetTextureAt(uint32_t tileX, uint32_t tileY) const
{
    return m_pTextureHandles ? m_pTextureHandles[GetCellIndex(tileX, tileY)] : V_INVALID_HANDLE;
}

int32_t V_WaterTextureChannel::GetTextureIDAtPosition(float x, float y) const
{
    return m_pTextureIDs ? m_pTextureIDs[GetCellIndexAtPosition(x, y)] : -1;
}

HVTEXTURE V_WaterTextureChannel::GetTextureAtPosition(float x, float y) const
{
    return m_pTextureHandles ? m_pTextureHandles[GetCellIndexAtPosition(x, y)] : V_INVALID_HANDLE;
}

void V_WaterTextureChannel::SetTextureAt(uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture)
{
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    const uint32_t cell = GetCellIndex(tileX, tileY);
    ReleaseCell(cell);
    // Marks the handle as the caller's. Were the old identifier kept, the next release would give
    // back a reference the channel never took.
    m_pTextureIDs[cell] = -1;
    m_pTextureHandles[cell] = hTexture;
}

void V_WaterTextureChannel::SetTextureAtPosition(float x, float y, HVTEXTURE hTexture)
{
    // The origin and resolution are read from the water, so a channel without one is left
    // unchanged.
    if (m_pWater)
        SetTextureAt(V_TruncateToIndex((x - m_pWater->m_Origin.x) * m_pWater->m_InvGridResolution),
                     V_TruncateToIndex((y - m_pWater->m_Origin.y) * m_pWater->m_InvGridResolution), hTexture);
}

void V_WaterTextureChannel::SetAllTextures(HVTEXTURE hTexture)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t cell = 0; cell < GetNumTextures(); ++cell)
    {
        // Each cell is released on its own, as each named cell holds its own reference.
        ReleaseCell(cell);
        m_pTextureIDs[cell] = -1;
        m_pTextureHandles[cell] = hTexture;
    }
}

// A caller's handle in the cell is replaced by the loaded texture without being released: it was never held.
void V_WaterTextureChannel::SetTextureIDAt(uint32_t tileX, uint32_t tileY, int32_t textureID)
{
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    const uint32_t cell = GetCellIndex(tileX, tileY);
    // Naming the same texture again costs no reload. This also means that a cell whose texture
    // failed to load is not tried again here; ReloadTextures does that.
    if (m_pTextureIDs[cell] == textureID)
        return;
    ReleaseCell(cell);
    const bool loaded = LoadCell(cell, textureID);
    V_ASSERT(loaded);
}

void V_WaterTextureChannel::SetTextureIDAtPosition(float x, float y, int32_t textureID)
{
    if (m_pWater)
        SetTextureIDAt(V_TruncateToIndex((x - m_pWater->m_Origin.x) * m_pWater->m_InvGridResolution),
                       V_TruncateToIndex((y - m_pWater->m_Origin.y) * m_pWater->m_InvGridResolution), textureID);
}

void V_WaterTextureChannel::SetAllTextureIDs(int32_t textureID)
{
    V_ASSERT(m_pTextureIDs);
    V_ASSERT(m_pTextureHandles);
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t cell = 0; cell < GetNumTextures(); ++cell)
    {
        // Unlike SetTextureIDAt, this reloads cells that already name the texture, and ends with
        // one reference per cell.
        ReleaseCell(cell);
        const bool loaded = LoadCell(cell, textureID);
        V_ASSERT(loaded);
    }
}

// Loads every named cell again from its kept identifier, including those that failed before. Cells
// with -1 end up empty, so a caller's handle has to be set again afterwards.
void V_WaterTextureChannel::ReloadTextures()
{
    if (!m_pTextureIDs || !m_pTextureHandles)
        return;
    for (uint32_t cell = 0; cell < GetNumTextures(); ++cell)
    {
        ReleaseCell(cell);
        const bool loaded = LoadCell(cell, m_pTextureIDs[cell]);
        V_ASSERT(loaded);
    }
}

// Cells naming a texture load their own reference; a caller's handle is shared without one.
V_WaterTextureChannel& V_WaterTextureChannel::operator=(const V_WaterTextureChannel& channel)
{
    // Without this test a self-assignment would free the very arrays it is about to copy.
    if (this == &channel)
        return *this;
    Reset();
    m_IsEnabled = channel.m_IsEnabled;
    m_IsCommonToEntireWaterObject = channel.m_IsCommonToEntireWaterObject;
    m_ChannelFlag = channel.m_ChannelFlag;
    m_pWater = channel.m_pWater;
    m_NumTextureCoordinates = channel.m_NumTextureCoordinates;
    // The counts are copied before any allocation, because the array sizes below are worked out
    // from them.
    m_NumTilesAcrossPerTexture = channel.m_NumTilesAcrossPerTexture;
    m_NumTilesDeepPerTexture = channel.m_NumTilesDeepPerTexture;
    m_InvNumTilesAcrossPerTexture = channel.m_InvNumTilesAcrossPerTexture;
    m_InvNumTilesDeepPerTexture = channel.m_InvNumTilesDeepPerTexture;
    m_NumVertsAcrossPerTexture = channel.m_NumVertsAcrossPerTexture;
    m_NumVertsDeepPerTexture = channel.m_NumVertsDeepPerTexture;
    m_NumTexturesAcross = channel.m_NumTexturesAcross;
    m_NumTexturesDeep = channel.m_NumTexturesDeep;
    const uint32_t numTextures = GetNumTextures();
    if (channel.m_pTextureIDs && numTextures > 0)
    {
        m_pTextureIDs = V_NewArray<int32_t>(numTextures, V_THIS_FILE, __LINE__);
        std::copy_n(channel.m_pTextureIDs, numTextures, m_pTextureIDs);
        m_pTextureHandles = V_NewArray<HVTEXTURE>(numTextures, V_THIS_FILE, __LINE__);
        for (uint32_t cell = 0; cell < numTextures; ++cell)
        {
            const HVTEXTURE hSource = channel.m_pTextureHandles ? channel.m_pTextureHandles[cell] : V_INVALID_HANDLE;
            // A handle under -1 is borrowed and can simply be copied. A named cell goes through
            // LoadCell so that both channels can release independently, and one that is empty in
            // the source keeps its identifier without a load attempt.
            if (m_pTextureIDs[cell] == -1)
                m_pTextureHandles[cell] = hSource;
            else if (hSource)
                LoadCell(cell, m_pTextureIDs[cell]);
        }
    }
    if (channel.m_ppBaseUVSet && AllocateBaseUVs())
        for (uint32_t vertex = 0; vertex < GetNumVertsPerTexture(); ++vertex)
            std::copy_n(channel.m_ppBaseUVSet[vertex], m_NumTextureCoordinates, m_ppBaseUVSet[vertex]);
    return *this;
}

// Stores identifiers but no handles, so a cell showing a caller's handle is written as -1 and
// comes back empty. The grid's size is not written either; Load works it out from the water.
bool V_WaterTextureChannel::Save(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    const uint32_t numTextures = GetNumTextures(), numVertsPerTexture = GetNumVertsPerTexture();
    V_ASSERT(numTextures > 0);
    V_ASSERT(numVertsPerTexture > 0);
    if (!file.IsOpenWritable() || numTextures == 0 || numVertsPerTexture == 0 || !m_pTextureIDs || !m_ppBaseUVSet)
        return false;
    // The order of these fields is the file format and must match the reads in Load.
    if (!V_WriteU32(file, CHANNEL_VERSION_102) || !V_WriteU32(file, m_NumTextureCoordinates) ||
        !V_WriteU32(file, m_NumTilesAcrossPerTexture) || !V_WriteU32(file, m_NumTilesDeepPerTexture) ||
        !V_WriteU8(file, m_IsCommonToEntireWaterObject) || !V_WriteU8(file, m_ChannelFlag) ||
        !V_WriteU8(file, m_IsEnabled))
        return false;
    for (uint32_t cell = 0; cell < numTextures; ++cell)
        if (!V_WriteI32(file, m_pTextureIDs[cell]))
            return false;
    for (uint32_t vertex = 0; vertex < numVertsPerTexture; ++vertex)
        if (!V_WriteF32s(file, m_ppBaseUVSet[vertex], static_cast<int>(m_NumTextureCoordinates)))
            return false;
    return true;
}

// Coordinate counts outside 1 to 4, and cell or coordinate counts the file cannot hold, refuse the record: the
// drawing never meets a channel it cannot lay out.
bool V_WaterTextureChannel::Load(V_Water* pWater, V_File& file)
{
    V_ASSERT(pWater);
    V_ASSERT(file.IsOpen());
    uint32_t version = 0;
    if (!pWater || !file.IsOpen() || !V_ReadU32(file, version))
        return false;
    // An unknown version is refused before Reset, so the channel keeps its content; a failure
    // after Reset leaves it empty or partly filled.
    if (version < CHANNEL_VERSION_100 || version > CHANNEL_VERSION_102)
        return false;
    Reset();
    m_pWater = pWater;
    uint32_t numCoordinates = 0, tilesAcross = 0, tilesDeep = 0;
    uint8_t common = 0, flag = 0, enabled = 1;
    if (!V_ReadU32(file, numCoordinates) || !V_ReadU32(file, tilesAcross) || !V_ReadU32(file, tilesDeep) ||
        !V_ReadU8(file, common))
        return false;
    if (numCoordinates < 1 || numCoordinates > 4 || tilesAcross == 0 || tilesDeep == 0 ||
        tilesAcross > V_TERRAIN_MAX_TILES || tilesDeep > V_TERRAIN_MAX_TILES)
        return false;
    // Fields that an older version lacks keep the defaults set above: flag off, channel enabled.
    if ((version >= CHANNEL_VERSION_102 && !V_ReadU8(file, flag)) ||
        (version >= CHANNEL_VERSION_101 && !V_ReadU8(file, enabled)))
        return false;
    // The cells and base coordinates must be in the file before anything is sized for them.
    const uint64_t numCells = static_cast<uint64_t>(V_CeilDivide(pWater->m_NumTilesAcross, tilesAcross)) *
                              V_CeilDivide(pWater->m_NumTilesDeep, tilesDeep);
    // The tile counts were limited above, so adding 1 cannot wrap, and the product is taken in 64
    // bits.
    const uint64_t numBaseValues = static_cast<uint64_t>(tilesAcross + 1) * (tilesDeep + 1) * numCoordinates;
    uint64_t remaining = 0;
    // Each identifier and coordinate takes 4 bytes. A 64 by 64 water with 16 by 16 tiles per
    // texture and 2 coordinates needs 16 identifiers and 17 * 17 * 2 = 578 values, or 594 * 4 =
    // 2376 bytes. The minimum of one cell matches Size.
    if (!V_GetRemainingBytes(file, remaining) || (std::max<uint64_t>(numCells, 1) + numBaseValues) * 4 > remaining)
        return false;
    if (!Init(pWater, tilesAcross, tilesDeep, numCoordinates, common != 0))
        return false;
    m_ChannelFlag = flag != 0;
    m_IsEnabled = enabled != 0;
    for (uint32_t cell = 0; cell < GetNumTextures(); ++cell)
    {
        int32_t textureID = -1;
        if (!V_ReadI32(file, textureID))
            return false;
        // The result is ignored on purpose of the record: a texture that cannot be loaded leaves
        // its cell empty and the rest is still read.
        LoadCell(cell, textureID);
    }
    for (uint32_t vertex = 0; vertex < GetNumVertsPerTexture(); ++vertex)
        if (!V_ReadF32s(file, m_ppBaseUVSet[vertex], static_cast<int>(m_NumTextureCoordinates)))
            return false;
    return true;
}
