/*
 * Keeps a coarse grid of key bytes over a terrain, each byte shared by a block of tiles, and saves
 * and loads it. There is no array until Init succeeds; before that, reads by tile give 0 and
 * writes by tile do nothing. Access by world position finds the tile first and then uses the tile
 * methods. Loading takes the version, then the cell sizes, which rebuild the grid through Init,
 * and then the keys, whose layout depends on the version.
 */
#include "V_Terrain/V_TerrainCompositionChannel.h"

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

// Init and the destructor both come through here. Clearing the pointer after the delete lets it
// run repeatedly without freeing the array twice.
void V_TerrainCompositionChannel::Reset()
{
    if (m_pCompositions)
        V_DeleteArray(m_pCompositions);
    m_pCompositions = nullptr;
    m_pTerrain = nullptr;
    m_NumTilesAcrossPerTerrainComposition = m_NumTilesDeepPerTerrainComposition = 0;
    m_NumCompositionsAcross = m_NumCompositionsDeep = 0;
    m_GridResolution = m_InvGridResolution = 0.0f;
    m_WorldWidth = m_WorldDepth = 0.0f;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_NumVertsAcross = m_NumVertsDeep = 0;
}

bool V_TerrainCompositionChannel::Init(V_Terrain* pTerrain, float gridResolution, float worldWidth, float worldDepth,
                                       uint32_t numTilesAcrossPerComposition, uint32_t numTilesDeepPerComposition)
{
    // Runs first so that a second Init frees the previous array and the failing returns below
    // leave m_pCompositions null.
    Reset();
    m_pTerrain = pTerrain;
    m_GridResolution = gridResolution;
    m_WorldWidth = worldWidth;
    m_WorldDepth = worldDepth;
    m_NumTilesAcrossPerTerrainComposition = numTilesAcrossPerComposition;
    m_NumTilesDeepPerTerrainComposition = numTilesDeepPerComposition;
    V_ASSERT(m_GridResolution > 0.0f);
    V_ASSERT(m_NumTilesAcrossPerTerrainComposition > 0);
    V_ASSERT(m_NumTilesDeepPerTerrainComposition > 0);
    // The negated comparison also refuses a NaN resolution, which a test for <= 0 would let
    // through. The divisions below rely on all three values being above 0.
    if (!(m_GridResolution > 0.0f) || m_NumTilesAcrossPerTerrainComposition == 0 ||
        m_NumTilesDeepPerTerrainComposition == 0)
        return false;
    m_InvGridResolution = 1.0f / m_GridResolution;
    m_NumTilesAcross = static_cast<int32_t>(V_TruncateToIndex(m_WorldWidth * m_InvGridResolution));
    m_NumTilesDeep = static_cast<int32_t>(V_TruncateToIndex(m_WorldDepth * m_InvGridResolution));
    // A world 512 wide at a resolution of 2 has 256 tiles and 257 vertices. With 4 tiles per cell
    // that makes 65 cells where the tiles alone would fill 64, and the extra one is the neighbour
    // GetCompositionQuad reads beside the last tiles.
    m_NumVertsAcross = static_cast<uint32_t>(m_NumTilesAcross) + 1;
    m_NumVertsDeep = static_cast<uint32_t>(m_NumTilesDeep) + 1;
    m_NumCompositionsAcross = V_CeilDivide(m_NumVertsAcross, m_NumTilesAcrossPerTerrainComposition);
    m_NumCompositionsDeep = V_CeilDivide(m_NumVertsDeep, m_NumTilesDeepPerTerrainComposition);
    const uint32_t totalTerrainCompositions = m_NumCompositionsAcross * m_NumCompositionsDeep;
    V_ASSERT(totalTerrainCompositions > 0);
    if (totalTerrainCompositions == 0)
        return false;
    m_pCompositions = V_NewArray<uint8_t>(totalTerrainCompositions, V_THIS_FILE, __LINE__);
    return true;
}

uint32_t V_TerrainCompositionChannel::GetCellIndex(uint32_t tileX, uint32_t tileY) const
{
    return V_TerrainCellIndex(tileX, tileY, m_NumTilesAcrossPerTerrainComposition, m_NumTilesDeepPerTerrainComposition,
                              m_NumCompositionsAcross, m_NumCompositionsDeep);
}

uint8_t V_TerrainCompositionChannel::GetCompositionAtTile(uint32_t tileX, uint32_t tileY) const
{
    // A result of 0 can mean a stored key of 0 or a channel without an array.
    return m_pCompositions ? m_pCompositions[GetCellIndex(tileX, tileY)] : 0;
}

void V_TerrainCompositionChannel::SetCompositionAtTile(uint32_t tileX, uint32_t tileY, uint8_t composition)
{
    if (m_pCompositions)
        m_pCompositions[GetCellIndex(tileX, tileY)] = composition;
}

uint8_t V_TerrainCompositionChannel::GetCompositionAt(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    return GetCompositionAtTile(tileX, tileY);
}

void V_TerrainCompositionChannel::SetCompositionAt(float x, float y, uint8_t composition)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetCompositionAtTile(tileX, tileY, composition);
}

// Cells lie row after row. The caller must have checked that the array exists: there is no null
// test here, and with a count of 0 the subtraction would wrap to a huge limit.
uint8_t V_TerrainCompositionChannel::GetKey(uint32_t column, uint32_t row) const
{
    column = std::min(column, m_NumCompositionsAcross - 1);
    row = std::min(row, m_NumCompositionsDeep - 1);
    return m_pCompositions[row * m_NumCompositionsAcross + column];
}

uint32_t V_TerrainCompositionChannel::GetCompositionQuad(uint32_t tileX, uint32_t tileY) const
{
    if (!m_pCompositions)
        return 0;
    // A grid of one cell row or column has no second one: the quad then repeats the last cell (GetKey clamps).
    const uint32_t lastColumn = m_NumCompositionsAcross >= 2 ? m_NumCompositionsAcross - 2 : 0;
    const uint32_t lastRow = m_NumCompositionsDeep >= 2 ? m_NumCompositionsDeep - 2 : 0;
    // The first cell stops one short of the end so that column + 1 stays inside the grid. With 65
    // cells of 4 tiles, tile 10 gives columns 2 and 3, while tile 256 would start at column 64 and
    // is held at 63, giving 63 and 64.
    const uint32_t column = std::min(tileX / m_NumTilesAcrossPerTerrainComposition, lastColumn);
    const uint32_t row = std::min(tileY / m_NumTilesDeepPerTerrainComposition, lastRow);
    // Row + 1 is the upper row and fills the high half. Upper keys 1 and 2 above lower keys 3 and
    // 4 pack into 0x01020304.
    return static_cast<uint32_t>(GetKey(column, row + 1)) << 24 |
           static_cast<uint32_t>(GetKey(column + 1, row + 1)) << 16 | static_cast<uint32_t>(GetKey(column, row)) << 8 |
           GetKey(column + 1, row);
}

bool V_TerrainCompositionChannel::WriteToFile(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    // The record carries the current version even if the channel was loaded from version 100. The
    // cell counts are not stored, so the reader has to derive the same ones from its terrain.
    if (!V_WriteU32(file, V_TERRAIN_COMPOSITION_VERSION) || !V_WriteU32(file, m_NumTilesAcrossPerTerrainComposition) ||
        !V_WriteU32(file, m_NumTilesDeepPerTerrainComposition))
        return false;
    return file.Write(m_pCompositions, 1, m_NumCompositionsAcross * m_NumCompositionsDeep);
}

bool V_TerrainCompositionChannel::ReadFromFile(V_Terrain* pTerrain, V_File& file)
{
    V_ASSERT(file.IsOpen());
    V_ASSERT(pTerrain);
    if (!file.IsOpen() || !pTerrain)
        return false;
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    // The cell sizes must be read first: they lead to the Init that makes the array and counts the
    // key readers use, and a failure there stops the chain.
    if (version == 101)
        return ReadCellSizes(pTerrain, file) && ReadVersion101(file);
    if (version == 100)
        return ReadCellSizes(pTerrain, file) && ReadVersion100(file);
    // An unknown version is refused like any other bad record: the level file that holds it fails to load.
    return false;
}

bool V_TerrainCompositionChannel::ReadCellSizes(V_Terrain* pTerrain, V_File& file)
{
    uint32_t across = 0, deep = 0;
    if (!V_ReadU32(file, across) || !V_ReadU32(file, deep))
        return false;
    // Refused before Init, whose Reset would already have dropped the current keys.
    if (across == 0 || deep == 0)
        return false;
    return Init(pTerrain, pTerrain->GetGridResolution(), pTerrain->GetWorldWidth(), pTerrain->GetWorldDepth(), across,
                deep);
}

bool V_TerrainCompositionChannel::ReadVersion101(V_File& file)
{
    const uint32_t total = m_NumCompositionsAcross * m_NumCompositionsDeep;
    // Reading into a temporary buffer means a failed read leaves the array as Init made it.
    std::vector<uint8_t> keys(total);
    if (!file.Read(keys.data(), 1, total))
        return false;
    std::copy(keys.begin(), keys.end(), m_pCompositions);
    return true;
}

// The first version kept one key less in each direction; the last row and column stay 0.
bool V_TerrainCompositionChannel::ReadVersion100(V_File& file)
{
    // A successful Init leaves both counts at 1 or more, so these subtractions cannot wrap.
    const uint32_t across = m_NumCompositionsAcross - 1, deep = m_NumCompositionsDeep - 1;
    std::vector<uint8_t> keys(static_cast<size_t>(across) * deep);
    if (!file.Read(keys.data(), 1, static_cast<uint32_t>(keys.size())))
        return false;
    // Rows in the file are one key shorter than rows of the grid, so a single straight copy would
    // shift all rows after the first. For a 65 by 65 grid the file holds 64 by 64 keys, and row 1
    // moves from offset 64 to offset 65.
    for (uint32_t row = 0; row < deep; ++row)
        std::copy_n(keys.data() + static_cast<size_t>(row) * across, across,
                    m_pCompositions + static_cast<size_t>(row) * m_NumCompositionsAcross);
    return true;
}
