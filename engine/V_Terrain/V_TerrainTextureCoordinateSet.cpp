/*
 * Holds one (u, v) pair per vertex of a tile patch that repeats over a terrain, with optional
 * offsets per repeat, and saves and loads both. The tile counts fix the vertex grid, the terrain's
 * extent fixes the number of repeats, and the offset arrays take their size from that number, so
 * setup runs in this order. An offset call by position turns it into a tile, the tile into a patch
 * index and the index into an array slot. The lookup tables are separate state, built from a
 * description of the whole texture: they survive a change of patch size, while Reset, with which
 * Init and ReadFromFile begin, drops them.
 */
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace
{
// Far beyond any patch a level uses (64 × 64 tiles); it keeps a set read from a file within memory.
constexpr uint32_t MAX_VERTS_PER_PATCH = 1u << 20;

// Each side is tested before the product because the product alone could wrap: two sides of
// 0xFFFFFFFF give 2^32 × 2^32 = 2^64, which is 0 in 64 bits and would pass. With both sides below
// 2^20 it is at most 2^40. The largest square patch accepted is 1023 × 1023 tiles, exactly 2^20
// vertices. The 32-bit vertex counts computed later rely on this limit.
bool IsUsablePatch(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    return numTilesAcross > 0 && numTilesDeep > 0 && numTilesAcross < MAX_VERTS_PER_PATCH &&
           numTilesDeep < MAX_VERTS_PER_PATCH &&
           (uint64_t(numTilesAcross) + 1) * (uint64_t(numTilesDeep) + 1) <= MAX_VERTS_PER_PATCH;
}

// The entry nearest to the value in an ascending table of at least two entries, found with the 8-bit indices the
// leaf nodes store; ties go to the upper entry.
uint8_t FindNearest(const float* pTable, uint32_t size, float value)
{
    // A single entry has no pair to bracket the value, and a size of 0 would turn into an upper
    // index of 255 below.
    if (size < 2)
        return 0;
    // The ends close in until they are neighbours. In the table 0, 0.25, 0.5, 0.75, 1 the value
    // 0.3 gives mid 2, so high becomes 2, then mid 1, so low becomes 1; 0.3 is 0.05 away from
    // entry 1 and 0.2 from entry 2, and 1 is returned.
    uint8_t low = 0;
    uint8_t high = static_cast<uint8_t>(std::min<uint32_t>(size, 256) - 1);
    // Both ends move by selection rather than by branch: the comparisons of a lookup follow no pattern.
    while (high != low + 1)
    {
        // While the ends are at least 2 apart, mid lies strictly between them, so every pass
        // narrows the range and the loop ends.
        const uint8_t mid = static_cast<uint8_t>(low + (high - low) / 2);
        const bool above = value > pTable[mid];
        low = above ? mid : low;
        high = above ? high : mid;
    }
    return std::fabs(value - pTable[low]) < std::fabs(value - pTable[high]) ? low : high;
}

// Little-endian floats at an offset of a buffer sized for them.
size_t PutFloats(std::vector<uint8_t>& bytes, size_t offset, const float* pValues, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i, offset += 4)
        V_WriteU32(bytes.data() + offset, std::bit_cast<uint32_t>(pValues[i]));
    // The offset just past the last float, so that the next write can be chained to this one.
    return offset;
}

// Read straight into the values' own memory, then each put in the host's order where it lies: a level's sets hold
// megabytes of them.
bool ReadFloats(V_File& file, float* pValues, uint32_t count)
{
    // The byte count is 32-bit arithmetic. For coordinates the patch limit keeps it to 2^21
    // floats, or 8 MiB.
    if (!file.Read(pValues, 1, count * 4))
        return false;
    // Memory may be read as bytes whatever its type, and element i is read whole before it is
    // overwritten without touching its neighbours, so the conversion needs no second buffer.
    const auto* pBytes = reinterpret_cast<const uint8_t*>(pValues);
    for (uint32_t i = 0; i < count; ++i)
        pValues[i] = std::bit_cast<float>(V_ReadU32(pBytes + static_cast<size_t>(i) * 4));
    return true;
}
} // namespace

// Frees only what depends on the patch size. SetNumTiles calls this as well, and the lookup tables
// must outlive that. The null pointers keep a second call from freeing the arrays again.
void V_TerrainTextureCoordinateSet::FreeArrays()
{
    if (m_pTextureCoordinateSet)
        V_DeleteArray(m_pTextureCoordinateSet);
    if (m_pTextureUOffsets)
        V_DeleteArray(m_pTextureUOffsets);
    if (m_pTextureVOffsets)
        V_DeleteArray(m_pTextureVOffsets);
    m_pTextureCoordinateSet = nullptr;
    m_pTextureUOffsets = m_pTextureVOffsets = nullptr;
}

// Returns every field to its initial value, so it serves the destructor as well as Init and
// ReadFromFile. The terrain is forgotten, not freed: the set does not own it.
void V_TerrainTextureCoordinateSet::Reset()
{
    FreeArrays();
    if (m_pUCoordLookup)
        V_DeleteArray(m_pUCoordLookup);
    if (m_pVCoordLookup)
        V_DeleteArray(m_pVCoordLookup);
    m_pUCoordLookup = m_pVCoordLookup = nullptr;
    m_pTerrain = nullptr;
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_InvNumTilesAcross = m_InvNumTilesDeep = 0.0f;
    m_NumVertsAcross = m_NumVertsDeep = m_NumVertsTotal = 0;
    m_NumSetsAcross = m_NumSetsDeep = m_NumSetsTotal = 0;
    m_UsesOffsets = false;
    m_StreamIndex = 0;
    m_UsesCoordinateLookups = false;
    m_LookupDataStruct = V_TerrainCoordinateLookupData();
    m_LookupSizeU = m_LookupSizeV = 0;
}

// Needs both tile counts set and non-zero, as it divides by them, and the former array already
// freed, as the pointer is overwritten. There is one vertex more than tiles on each axis: 4 × 2
// tiles give 5 × 3 = 15 pairs.
void V_TerrainTextureCoordinateSet::AllocateCoordinates()
{
    m_NumVertsAcross = m_NumTilesAcross + 1;
    m_NumVertsDeep = m_NumTilesDeep + 1;
    m_NumVertsTotal = m_NumVertsAcross * m_NumVertsDeep;
    m_InvNumTilesAcross = 1.0f / static_cast<float>(m_NumTilesAcross);
    m_InvNumTilesDeep = 1.0f / static_cast<float>(m_NumTilesDeep);
    m_pTextureCoordinateSet = V_NewArray<V_UV>(m_NumVertsTotal, V_THIS_FILE, __LINE__);
}

// Counts the patches that cover the terrain: 100 tiles with patches of 64 take 2 sets. Without a
// terrain the extent counts as 0, and the maximum with 1 still leaves one set, so the offset
// arrays are not sized 0.
void V_TerrainTextureCoordinateSet::ComputeNumSets()
{
    const uint32_t terrainTilesAcross = m_pTerrain ? m_pTerrain->GetNumTilesAcross() : 0;
    const uint32_t terrainTilesDeep = m_pTerrain ? m_pTerrain->GetNumTilesDeep() : 0;
    m_NumSetsAcross = std::max(V_CeilDivide(terrainTilesAcross, m_NumTilesAcross), 1u);
    m_NumSetsDeep = std::max(V_CeilDivide(terrainTilesDeep, m_NumTilesDeep), 1u);
    m_NumSetsTotal = m_NumSetsAcross * m_NumSetsDeep;
}

// Must follow ComputeNumSets, because m_NumSetsTotal sizes both arrays here and bounds every later
// read of them.
void V_TerrainTextureCoordinateSet::AllocateOffsets()
{
    m_pTextureUOffsets = V_NewArray<float>(m_NumSetsTotal, V_THIS_FILE, __LINE__);
    m_pTextureVOffsets = V_NewArray<float>(m_NumSetsTotal, V_THIS_FILE, __LINE__);
}

// The set is emptied before the arguments are checked, so a refused call leaves no former
// contents, only the terrain pointer.
bool V_TerrainTextureCoordinateSet::Init(V_Terrain* pTerrain, uint32_t numTilesAcross, uint32_t numTilesDeep,
                                         uint32_t numTextureCoordinates, bool usesOffsets)
{
    Reset();
    m_pTerrain = pTerrain;
    V_ASSERT(numTilesAcross > 0);
    V_ASSERT(numTilesDeep > 0);
    if (numTilesAcross == 0 || numTilesDeep == 0)
        return false;
    V_ASSERT((numTextureCoordinates >= 1) && (numTextureCoordinates <= 4));
    if (numTextureCoordinates < 1 || numTextureCoordinates > 4)
        return false;
    if (!IsUsablePatch(numTilesAcross, numTilesDeep))
        return false;
    m_NumTilesAcross = numTilesAcross;
    m_NumTilesDeep = numTilesDeep;
    AllocateCoordinates();
    ComputeNumSets();
    m_UsesOffsets = usesOffsets;
    if (m_UsesOffsets)
        AllocateOffsets();
    return true;
}

// Rebuilds the patch while keeping the terrain, the stream index, the offset flag and the lookup
// tables. A refused or unchanged size returns before anything is freed, so edited coordinates and
// offsets survive it; a new size discards both.
void V_TerrainTextureCoordinateSet::SetNumTiles(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    V_ASSERT(numTilesAcross > 0);
    V_ASSERT(numTilesDeep > 0);
    if (numTilesAcross == 0 || numTilesDeep == 0)
        return;
    if (numTilesAcross == m_NumTilesAcross && numTilesDeep == m_NumTilesDeep)
        return;
    if (!IsUsablePatch(numTilesAcross, numTilesDeep))
        return;
    FreeArrays();
    m_NumTilesAcross = numTilesAcross;
    m_NumTilesDeep = numTilesDeep;
    AllocateCoordinates();
    ComputeNumSets();
    if (m_UsesOffsets)
        AllocateOffsets();
    SetDefaultCoordinates();
}

void V_TerrainTextureCoordinateSet::SetDefaultCoordinates()
{
    SetCoordinateRange(0.0f, 0.0f, 1.0f, 1.0f);
}

// Interpolates linearly over the vertex grid, with V running against the row order: endV lands on
// the first row and startV on the last. For 2 tiles deep stepV is 0.5, t is 1, 0.5 and 0, and a
// range of 0 to 1 gives just these values. The offsets are not touched.
void V_TerrainTextureCoordinateSet::SetCoordinateRange(float startU, float startV, float endU, float endV)
{
    V_ASSERT(m_pTextureCoordinateSet);
    V_ASSERT(m_NumVertsAcross > 1);
    V_ASSERT(m_NumVertsDeep > 1);
    if (!m_pTextureCoordinateSet || m_NumVertsAcross <= 1 || m_NumVertsDeep <= 1)
        return;
    const float stepU = 1.0f / static_cast<float>(m_NumVertsAcross - 1);
    const float stepV = 1.0f / static_cast<float>(m_NumVertsDeep - 1);
    for (uint32_t y = 0; y < m_NumVertsDeep; ++y)
    {
        // On the last row y * stepV can miss 1 by a rounding error; the clamp keeps t from falling
        // below 0.
        const float t = V_Clamp01(1.0f - static_cast<float>(y) * stepV);
        for (uint32_t x = 0; x < m_NumVertsAcross; ++x)
        {
            const float s = V_Clamp01(static_cast<float>(x) * stepU);
            m_pTextureCoordinateSet[y * m_NumVertsAcross + x].Set(startU + (endU - startU) * s,
                                                                  startV + (endV - startV) * t);
        }
    }
}

// The vertex count is 0 in an empty set, so the range test also covers the null array. Any
// textureCoord other than 0 selects V.
float V_TerrainTextureCoordinateSet::GetCoordinate(uint32_t vertexIndex, uint32_t textureCoord) const
{
    V_ASSERT(vertexIndex < m_NumVertsTotal);
    if (vertexIndex >= m_NumVertsTotal)
        return 0.0f;
    const V_UV& uv = m_pTextureCoordinateSet[vertexIndex];
    return textureCoord == 0 ? uv.u : uv.v;
}

void V_TerrainTextureCoordinateSet::SetCoordinate(uint32_t vertexIndex, uint32_t textureCoord, float value)
{
    V_ASSERT(vertexIndex < m_NumVertsTotal);
    if (vertexIndex >= m_NumVertsTotal)
        return;
    // Both arms of the conditional below are lvalues, so the assignment reaches the component
    // inside the array.
    V_UV& uv = m_pTextureCoordinateSet[vertexIndex];
    (textureCoord == 0 ? uv.u : uv.v) = value;
}

// SetOffsetsAt stores through this index without a further test, so it has to lie below
// m_NumSetsTotal. V_Terrain::SetTextureOffsets works out the tiles of a patch on its own and must
// agree with this mapping.
uint32_t V_TerrainTextureCoordinateSet::GetPatchIndex(uint32_t tileX, uint32_t tileY) const
{
    if (m_NumTilesAcross == 0 || m_NumTilesDeep == 0 || m_NumSetsTotal == 0)
        return 0;
    return V_TerrainCellIndex(tileX, tileY, m_NumTilesAcross, m_NumTilesDeep, m_NumSetsAcross, m_NumSetsDeep);
}

// A set without offset arrays, or an index past the last patch, yields 0, which leaves a
// coordinate unchanged when added to it.
float V_TerrainTextureCoordinateSet::GetUOffset(uint32_t setIndex) const
{
    V_ASSERT(m_pTextureUOffsets);
    V_ASSERT(setIndex < m_NumSetsTotal);
    return m_pTextureUOffsets && setIndex < m_NumSetsTotal ? m_pTextureUOffsets[setIndex] : 0.0f;
}

float V_TerrainTextureCoordinateSet::GetVOffset(uint32_t setIndex) const
{
    V_ASSERT(m_pTextureVOffsets);
    V_ASSERT(setIndex < m_NumSetsTotal);
    return m_pTextureVOffsets && setIndex < m_NumSetsTotal ? m_pTextureVOffsets[setIndex] : 0.0f;
}

float V_TerrainTextureCoordinateSet::GetUOffsetAt(uint32_t tileX, uint32_t tileY) const
{
    return GetUOffset(GetPatchIndex(tileX, tileY));
}

float V_TerrainTextureCoordinateSet::GetVOffsetAt(uint32_t tileX, uint32_t tileY) const
{
    return GetVOffset(GetPatchIndex(tileX, tileY));
}

float V_TerrainTextureCoordinateSet::GetUOffsetAtPosition(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    return GetUOffsetAt(tileX, tileY);
}

float V_TerrainTextureCoordinateSet::GetVOffsetAtPosition(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    return GetVOffsetAt(tileX, tileY);
}

// All tiles of a patch share one pair of offsets: in the first 64 × 64 patch, tiles (3, 3) and
// (60, 10) change together.
void V_TerrainTextureCoordinateSet::SetOffsetsAt(uint32_t tileX, uint32_t tileY, float u, float v)
{
    V_ASSERT(m_pTextureUOffsets);
    V_ASSERT(m_pTextureVOffsets);
    if (!m_pTextureUOffsets || !m_pTextureVOffsets)
        return;
    const uint32_t patch = GetPatchIndex(tileX, tileY);
    m_pTextureUOffsets[patch] = u;
    m_pTextureVOffsets[patch] = v;
}

void V_TerrainTextureCoordinateSet::SetOffsetsAtPosition(float x, float y, float u, float v)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(m_pTerrain, x, y, tileX, tileY);
    SetOffsetsAt(tileX, tileY, u, v);
}

// Zeroes the values but keeps the arrays and m_UsesOffsets, so the set still counts as one with
// offsets and is saved with them.
void V_TerrainTextureCoordinateSet::ClearOffsets()
{
    if (m_pTextureUOffsets)
        std::fill_n(m_pTextureUOffsets, m_NumSetsTotal, 0.0f);
    if (m_pTextureVOffsets)
        std::fill_n(m_pTextureVOffsets, m_NumSetsTotal, 0.0f);
}

// The old tables are dropped before the new description is checked, so a refused one leaves the
// set without lookups rather than with the former tables. An index found in the former tables must
// be looked up afresh.
void V_TerrainTextureCoordinateSet::InitCoordinateLookups(const V_TerrainCoordinateLookupData& lookupData)
{
    V_ASSERT(m_pTerrain);
    if (m_pUCoordLookup)
        V_DeleteArray(m_pUCoordLookup);
    if (m_pVCoordLookup)
        V_DeleteArray(m_pVCoordLookup);
    m_pUCoordLookup = m_pVCoordLookup = nullptr;
    m_UsesCoordinateLookups = false;
    m_LookupDataStruct = lookupData;
    // Each cell has its own entry at both of its edges, so 16 tiles in 4 cells need 4 × (4 + 1) =
    // 20 entries, the sum of both counts. Without cells neighbouring tiles share an entry, and 16
    // tiles need 17.
    if (lookupData.m_UsesCells)
    {
        m_LookupSizeU = lookupData.m_NumCellsAcross + lookupData.m_NumTilesAcrossTotalTexture;
        m_LookupSizeV = lookupData.m_NumCellsDeep + lookupData.m_NumTilesDeepTotalTexture;
    }
    else
    {
        m_LookupSizeU = lookupData.m_NumTilesAcrossTotalTexture + 1;
        m_LookupSizeV = lookupData.m_NumTilesDeepTotalTexture + 1;
    }
    V_ASSERT(m_LookupSizeU > 0);
    V_ASSERT(m_LookupSizeU < 256);
    V_ASSERT(m_LookupSizeV > 0);
    V_ASSERT(m_LookupSizeV < 256);
    bool usable = m_LookupSizeU > 0 && m_LookupSizeU < 256 && m_LookupSizeV > 0 && m_LookupSizeV < 256;
    if (lookupData.m_UsesCells)
    {
        // An atlas needs whole cells of tiles in both directions.
        usable = usable && lookupData.m_NumCellsAcross > 0 && lookupData.m_NumCellsDeep > 0;
        // The remainders are taken only while usable holds, which means the cell counts are not 0.
        // 16 tiles in 4 cells pass; 18 in 4 leave a remainder of 2 and are refused.
        V_ASSERT(!usable || m_LookupDataStruct.m_NumTilesAcrossTotalTexture % m_LookupDataStruct.m_NumCellsAcross == 0);
        V_ASSERT(!usable || m_LookupDataStruct.m_NumTilesDeepTotalTexture % m_LookupDataStruct.m_NumCellsDeep == 0);
        usable = usable && lookupData.m_NumTilesAcrossTotalTexture % lookupData.m_NumCellsAcross == 0 &&
                 lookupData.m_NumTilesDeepTotalTexture % lookupData.m_NumCellsDeep == 0;
    }
    if (!usable)
    {
        // Sizes of 0 go with the null tables; the value getters test for both.
        m_LookupSizeU = m_LookupSizeV = 0;
        return;
    }
    m_UsesCoordinateLookups = true;
    m_pUCoordLookup = V_NewArray<float>(m_LookupSizeU, V_THIS_FILE, __LINE__);
    m_pVCoordLookup = V_NewArray<float>(m_LookupSizeV, V_THIS_FILE, __LINE__);
    FillLookupTable(m_pUCoordLookup, m_LookupSizeU, lookupData.m_NumTilesAcrossTotalTexture,
                    lookupData.m_UsesCells ? lookupData.m_NumCellsAcross : 0, lookupData.m_TextureWidth);
    FillLookupTable(m_pVCoordLookup, m_LookupSizeV, lookupData.m_NumTilesDeepTotalTexture,
                    lookupData.m_UsesCells ? lookupData.m_NumCellsDeep : 0, lookupData.m_TextureHeight);
}

// Without cells: numTilesTotalTexture + 1 steps from 0 to 1. With cells: each cell's tiles + 1 entries, inset by
// four texels from both edges of the cell so that filtering never reaches the neighbouring cell.
void V_TerrainTextureCoordinateSet::FillLookupTable(float* pTable, uint32_t size, uint32_t numTilesTotalTexture,
                                                    uint32_t numCells, uint32_t textureSize)
{
    if (numCells == 0)
    {
        // For 4 tiles the step is 0.25 and the entries are 0, 0.25, 0.5, 0.75 and 1. The running
        // sum may pass 1 by a rounding error, hence the clamp. For 0 tiles the single entry is 0.
        const uint32_t numVerts = numTilesTotalTexture + 1;
        const float step = numVerts > 1 ? 1.0f / static_cast<float>(numVerts - 1) : 0.0f;
        float value = 0.0f;
        for (uint32_t i = 0; i < numVerts && i < size; ++i)
        {
            pTable[i] = V_Clamp01(value);
            value += step;
        }
        return;
    }
    // With 4 tiles in 2 cells and 256 texels, border is 0.015625, cell 0.5 and inner 0.46875. The
    // entries are 0.015625, 0.25 and 0.484375 for the first cell and 0.515625, 0.75 and 0.984375
    // for the second.
    const uint32_t tilesPerCell = numTilesTotalTexture / numCells;
    const float border = 4.0f / static_cast<float>(textureSize);
    const float cell = 1.0f / static_cast<float>(numCells);
    const float inner = cell - 2.0f * border;
    const float invTilesPerCell = tilesPerCell > 0 ? 1.0f / static_cast<float>(tilesPerCell) : 0.0f;
    uint32_t curCoordIndex = 0;
    for (uint32_t c = 0; c < numCells; ++c)
    {
        for (uint32_t k = 0; k <= tilesPerCell && curCoordIndex < size; ++k)
            pTable[curCoordIndex++] =
                ((static_cast<float>(k) * inner) * invTilesPerCell + static_cast<float>(c) * cell) + border;
    }
}

// An index past the table takes the last entry. The size is tested for 0 first because
// m_LookupSizeU - 1 would wrap.
float V_TerrainTextureCoordinateSet::GetULookupValue(uint8_t lookupValue) const
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_UsesCoordinateLookups);
    V_ASSERT(lookupValue < m_LookupSizeU);
    V_ASSERT(m_pUCoordLookup);
    if (!m_pUCoordLookup || m_LookupSizeU == 0)
        return 0.0f;
    return m_pUCoordLookup[std::min<uint32_t>(lookupValue, m_LookupSizeU - 1)];
}

float V_TerrainTextureCoordinateSet::GetVLookupValue(uint8_t lookupValue) const
{
    V_ASSERT(m_pTerrain);
    V_ASSERT(m_UsesCoordinateLookups);
    V_ASSERT(lookupValue < m_LookupSizeV);
    V_ASSERT(m_pVCoordLookup);
    if (!m_pVCoordLookup || m_LookupSizeV == 0)
        return 0.0f;
    return m_pVCoordLookup[std::min<uint32_t>(lookupValue, m_LookupSizeV - 1)];
}

// On false the index keeps the caller's value, so the result must be tested before the index is
// used.
bool V_TerrainTextureCoordinateSet::FindULookupIndex(float u, uint8_t& index) const
{
    u = V_Clamp01(u);
    if (!m_UsesCoordinateLookups)
        return false;
    V_ASSERT(m_pUCoordLookup);
    if (!m_pUCoordLookup)
        return false;
    index = FindNearest(m_pUCoordLookup, m_LookupSizeU, u);
    return true;
}

bool V_TerrainTextureCoordinateSet::FindVLookupIndex(float v, uint8_t& index) const
{
    v = V_Clamp01(v);
    if (!m_UsesCoordinateLookups)
        return false;
    V_ASSERT(m_pVCoordLookup);
    if (!m_pVCoordLookup)
        return false;
    index = FindNearest(m_pVCoordLookup, m_LookupSizeV, v);
    return true;
}

// Lays the set out in memory and writes it in one call: five 32-bit words, the pairs, a flag byte,
// then all U offsets and all V offsets. ReadFromFile depends on this order. The 21 bytes are 5 × 4
// + 1; a 64 × 64 patch without offsets takes 21 + 4225 × 8 = 33821.
bool V_TerrainTextureCoordinateSet::WriteToFile(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    const bool writeOffsets = m_UsesOffsets && m_pTextureUOffsets && m_pTextureVOffsets;
    std::vector<uint8_t> bytes(21 + static_cast<size_t>(m_NumVertsTotal) * 8 +
                               (writeOffsets ? static_cast<size_t>(m_NumSetsTotal) * 8 : 0));
    const uint32_t head[5] = {V_TERRAIN_TEXTURE_COORDINATE_SET_VERSION, m_NumTilesAcross, m_NumTilesDeep,
                              V_TERRAIN_NUM_TEXTURE_COORDS, m_StreamIndex};
    size_t offset = 0;
    for (uint32_t value : head)
    {
        V_WriteU32(bytes.data() + offset, value);
        offset += 4;
    }
    for (uint32_t i = 0; i < m_NumVertsTotal; ++i)
    {
        const float uv[2] = {m_pTextureCoordinateSet[i].u, m_pTextureCoordinateSet[i].v};
        offset = PutFloats(bytes, offset, uv, 2);
    }
    bytes[offset++] = writeOffsets ? 1 : 0;
    // The inner call writes the U offsets and returns the position behind them, where the outer
    // call puts the V offsets.
    if (writeOffsets)
        PutFloats(bytes, PutFloats(bytes, offset, m_pTextureUOffsets, m_NumSetsTotal), m_pTextureVOffsets,
                  m_NumSetsTotal);
    return file.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
}

// Version 100 ends after the coordinates; version 101 adds the flag byte and, if it is not 0, the
// offsets.
bool V_TerrainTextureCoordinateSet::ReadFromFile(V_Terrain* pTerrain, V_File& file)
{
    Reset();
    V_ASSERT(pTerrain);
    V_ASSERT(file.IsOpen());
    if (!pTerrain || !file.IsOpen())
        return false;
    uint32_t version = 0, numTilesAcross = 0, numTilesDeep = 0, numCoordinates = 0;
    if (!V_ReadU32(file, version) || (version != 100 && version != 101))
        return false;
    if (!V_ReadU32(file, numTilesAcross) || !V_ReadU32(file, numTilesDeep) || !V_ReadU32(file, numCoordinates))
        return false;
    // The coordinates must be in the file before anything is allocated for them.
    uint64_t remaining = 0;
    // The 4 extra bytes are the stream index that precedes the pairs. A 64 × 64 patch needs 4225 ×
    // 8 + 4 = 33804 bytes here.
    if (!IsUsablePatch(numTilesAcross, numTilesDeep) || !V_GetRemainingBytes(file, remaining) ||
        (uint64_t(numTilesAcross) + 1) * (uint64_t(numTilesDeep) + 1) * 8 + 4 > remaining)
        return false;
    // Offsets are requested in advance so that both arrays have their size if the flag byte calls
    // for them. m_UsesOffsets is then cleared until the file confirms it.
    if (!Init(pTerrain, numTilesAcross, numTilesDeep, V_TERRAIN_NUM_TEXTURE_COORDS, true))
        return false;
    // The pairs are read as one run of floats, which holds only while V_UV has no padding.
    static_assert(sizeof(V_UV) == 2 * sizeof(float));
    if (!V_ReadU32(file, m_StreamIndex) ||
        !ReadFloats(file, reinterpret_cast<float*>(m_pTextureCoordinateSet), m_NumVertsTotal * 2))
        return false;
    m_UsesOffsets = false;
    if (version == 100)
        return true;
    uint8_t usesOffsets = 0;
    if (!V_ReadU8(file, usesOffsets))
        return false;
    m_UsesOffsets = usesOffsets != 0;
    if (!m_UsesOffsets)
        return true;
    return ReadFloats(file, m_pTextureUOffsets, m_NumSetsTotal) && ReadFloats(file, m_pTextureVOffsets, m_NumSetsTotal);
}
