/*
 * Holds the settings a new terrain is built from and checks them as they are set. The world size
 * is checked against the grid resolution, and tile counts against both, so the order is
 * resolution, world size, then tiling. Texture channels, texture coordinate sets and vertex
 * modifiers follow one pattern: a count setter replaces an owned array, and indexed setters and
 * getters then work on its entries. Bad values are caught by asserts, while a bad index is also
 * turned away at run time, the setters doing nothing and the getters returning a fallback.
 */
#include "V_Terrain/V_TerrainInitParams.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <cmath>

namespace
{
// Largest remainder that SetWorldSize accepts as zero when it tests for a whole number of tiles.
constexpr float V_SMALL_NUMBER = 1e-8f;

// Both ends are inclusive, and a NaN gives false because comparisons with it fail, so a remainder
// that could not be computed does not pass.
bool IsWithinRange(float value, float low, float high)
{
    return value >= low && value <= high;
}
} // namespace

// The array pointers are already null here through their member initialisers. The count setters
// need that, since they delete a non-null array before making a new one.
V_TerrainInitParams::V_TerrainInitParams()
{
    m_CompositionTypes.Init(5, 5);
}

V_TerrainInitParams::~V_TerrainInitParams()
{
    // Setting the three counts to zero in SetDefaults is what frees the owned arrays. The list and
    // the name are not touched there, so they are released separately.
    SetDefaults();
    m_CompositionTypes.Destroy();
    m_TerrainSetName.Clear();
}

// Goes through the count setters instead of writing the fields, so that the arrays are freed along
// with their counts. V_MAX_FLOAT and V_MAX_ULONG mark a value as not set yet.
void V_TerrainInitParams::SetDefaults()
{
    m_GridResolution = m_WorldWidth = m_WorldDepth = V_MAX_FLOAT;
    m_Origin.Set(0.0f, 0.0f, 0.0f);
    SetNumTextureChannels(0);
    SetNumTextureCoordinateSets(0);
    SetNumVertexModifiers(0);
    m_MaxTilesAcrossPerLeafNode = m_MaxTilesDeepPerLeafNode = V_MAX_ULONG;
    m_NumTilesAcrossPerTerrainComposition = m_NumTilesDeepPerTerrainComposition = V_MAX_ULONG;
    m_NumTilesAcrossPerSubQuadTree = m_NumTilesDeepPerSubQuadTree = V_MAX_ULONG;
    m_TerrainSetID = V_MAX_ULONG;
    m_NumActiveTextureCoordinateSets = 0;
}

// Call this before SetWorldSize, which tests the size against the resolution. A resolution changed
// later is not compared with the size already stored.
void V_TerrainInitParams::SetGridResolution(float resolution)
{
    V_ASSERT(resolution > 0.0f);
    V_ASSERT(resolution < V_MAX_FLOAT);
    m_GridResolution = resolution;
}

void V_TerrainInitParams::SetWorldSize(float worldWidth, float worldDepth)
{
    V_ASSERT(worldWidth > 0.0f);
    V_ASSERT(worldDepth > 0.0f);
    V_ASSERT(worldWidth < V_MAX_FLOAT);
    V_ASSERT(worldDepth < V_MAX_FLOAT);
    // An unset resolution still holds V_MAX_FLOAT, so this catches a call made before
    // SetGridResolution.
    V_ASSERT(m_GridResolution < V_MAX_FLOAT);
    V_ASSERT(m_GridResolution > 0.0f);
    // The remainder must be zero for whole tiles to fill the width: at resolution 2 a width of 512
    // leaves 0 and passes, while 513 leaves 1 and trips the assert.
    float margin = std::fmod(worldWidth, m_GridResolution);
    V_ASSERT(IsWithinRange(margin, 0.0f, V_SMALL_NUMBER));
    margin = std::fmod(worldDepth, m_GridResolution);
    V_ASSERT(IsWithinRange(margin, 0.0f, V_SMALL_NUMBER));
    V_ASSERT(worldWidth >= m_GridResolution);
    V_ASSERT(worldDepth >= m_GridResolution);
    m_WorldWidth = worldWidth;
    m_WorldDepth = worldDepth;
}

// Existing channel settings are dropped even when the count stays the same, so set the count
// before any per-channel value. A count of zero leaves the pointer null.
void V_TerrainInitParams::SetNumTextureChannels(uint32_t numChannels)
{
    if (m_pTextureChannelInfo)
        V_DeleteArray(m_pTextureChannelInfo);
    m_pTextureChannelInfo = nullptr;
    m_NumTextureChannels = numChannels;
    if (numChannels > 0)
        m_pTextureChannelInfo = V_NewArray<V_TerrainTextureChannelInfo>(numChannels, V_THIS_FILE, __LINE__);
}

void V_TerrainInitParams::SetTextureChannelTiles(uint32_t textureChannelIndex, uint32_t numTilesAcross,
                                                 uint32_t numTilesDeep)
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    // The assert reports a bad index; this test keeps it from reaching outside the array if
    // execution goes on.
    if (textureChannelIndex >= m_NumTextureChannels)
        return;
    V_TerrainTextureChannelInfo& info = m_pTextureChannelInfo[textureChannelIndex];
    // The flag starts at 0, so 8 by 4 tiles on a fresh channel trip the assert, but they pass once
    // SetTextureChannelCommon has set the flag.
    if (!info.m_IsCommonToEntireTerrain)
        V_ASSERT(numTilesAcross == numTilesDeep);
    info.m_NumTilesAcrossPerTexture = numTilesAcross;
    info.m_NumTilesDeepPerTexture = numTilesDeep;
}

// Changes the flag alone; tile counts stored earlier are not tested again.
void V_TerrainInitParams::SetTextureChannelCommon(uint32_t textureChannelIndex, bool isCommon)
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    if (textureChannelIndex < m_NumTextureChannels)
        m_pTextureChannelInfo[textureChannelIndex].m_IsCommonToEntireTerrain = isCommon ? 1 : 0;
}

// A bad index gives 0, which is also the initial value of an entry, so a result of 0 does not tell
// the two apart.
uint32_t V_TerrainInitParams::GetTextureChannelTilesAcross(uint32_t textureChannelIndex) const
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    return textureChannelIndex < m_NumTextureChannels
               ? m_pTextureChannelInfo[textureChannelIndex].m_NumTilesAcrossPerTexture
               : 0;
}

uint32_t V_TerrainInitParams::GetTextureChannelTilesDeep(uint32_t textureChannelIndex) const
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    return textureChannelIndex < m_NumTextureChannels
               ? m_pTextureChannelInfo[textureChannelIndex].m_NumTilesDeepPerTexture
               : 0;
}

bool V_TerrainInitParams::IsTextureChannelCommon(uint32_t textureChannelIndex) const
{
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    // The index test comes first so that the array is not read for a bad index, which counts as
    // not common.
    return textureChannelIndex < m_NumTextureChannels &&
           m_pTextureChannelInfo[textureChannelIndex].m_IsCommonToEntireTerrain != 0;
}

// Replaces the whole array, as SetNumTextureChannels does, so settings made for earlier sets are
// lost.
void V_TerrainInitParams::SetNumTextureCoordinateSets(uint32_t numSets)
{
    if (m_pTextureCoordinateSetInfo)
        V_DeleteArray(m_pTextureCoordinateSetInfo);
    m_pTextureCoordinateSetInfo = nullptr;
    m_NumTextureCoordinateSets = numSets;
    if (numSets > 0)
        m_pTextureCoordinateSetInfo = V_NewArray<V_TerrainTextureCoordinateSetInfo>(numSets, V_THIS_FILE, __LINE__);
}

// Unlike a texture channel, a set may have different counts across and deep, whatever its other
// settings are.
void V_TerrainInitParams::SetTextureCoordinateSetTiles(uint32_t texCoordSetIndex, uint32_t numTilesAcross,
                                                       uint32_t numTilesDeep)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTilesAcross = numTilesAcross;
    m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTilesDeep = numTilesDeep;
}

void V_TerrainInitParams::SetTextureCoordinateSetUsesOffsets(uint32_t texCoordSetIndex, bool usesOffsets)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex < m_NumTextureCoordinateSets)
        m_pTextureCoordinateSetInfo[texCoordSetIndex].m_UsesOffsets = usesOffsets ? 1 : 0;
}

// The range 1 to 4 is held by the asserts; the index alone decides whether the value is stored.
void V_TerrainInitParams::SetNumTextureCoordinates(uint32_t texCoordSetIndex, uint32_t numCoords)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    V_ASSERT(numCoords <= 4);
    V_ASSERT(numCoords >= 1);
    if (texCoordSetIndex < m_NumTextureCoordinateSets)
        m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTextureCoordinates = numCoords;
}

// The fallback 0 lies outside the valid range of 1 to 4, so it cannot be mistaken for a properly
// set count.
uint32_t V_TerrainInitParams::GetNumTextureCoordinates(uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    return texCoordSetIndex < m_NumTextureCoordinateSets
               ? m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTextureCoordinates
               : 0;
}

uint32_t V_TerrainInitParams::GetTextureCoordinateSetTilesAcross(uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    return texCoordSetIndex < m_NumTextureCoordinateSets
               ? m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTilesAcross
               : 0;
}

uint32_t V_TerrainInitParams::GetTextureCoordinateSetTilesDeep(uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    return texCoordSetIndex < m_NumTextureCoordinateSets ? m_pTextureCoordinateSetInfo[texCoordSetIndex].m_NumTilesDeep
                                                         : 0;
}

bool V_TerrainInitParams::GetTextureCoordinateSetUsesOffsets(uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    return texCoordSetIndex < m_NumTextureCoordinateSets &&
           m_pTextureCoordinateSetInfo[texCoordSetIndex].m_UsesOffsets != 0;
}

// Turns the world size into whole tiles and asserts that both counts fit: 512 units at resolution
// 2 give 512 * 0.5 = 256 tiles, so 256 passes and 257 does not. The return value says only whether
// the resolution was positive; a count that is too large does not make it false.
bool V_TerrainInitParams::CheckTiles(uint32_t numTilesAcross, uint32_t numTilesDeep) const
{
    V_ASSERT(m_GridResolution > 0.0f);
    // The negated comparison also refuses a NaN resolution, before the division below.
    if (!(m_GridResolution > 0.0f))
        return false;
    const float inverse = 1.0f / m_GridResolution;
    const uint32_t terrainTileWidth = V_TruncateToIndex(m_WorldWidth * inverse);
    const uint32_t terrainTileDepth = V_TruncateToIndex(m_WorldDepth * inverse);
    V_ASSERT(numTilesAcross <= terrainTileWidth);
    V_ASSERT(numTilesDeep <= terrainTileDepth);
    return true;
}

// Needs the resolution and the world size first, because CheckTiles derives its limits from them.
// The counts are stored whatever it returns.
void V_TerrainInitParams::SetNumTilesPerTerrainComposition(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    CheckTiles(numTilesAcross, numTilesDeep);
    m_NumTilesAcrossPerTerrainComposition = numTilesAcross;
    m_NumTilesDeepPerTerrainComposition = numTilesDeep;
}

// Held to the same limits as the composition tiling; the two tilings are not compared with each
// other.
void V_TerrainInitParams::SetNumTilesPerSubQuadTree(uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    CheckTiles(numTilesAcross, numTilesDeep);
    m_NumTilesAcrossPerSubQuadTree = numTilesAcross;
    m_NumTilesDeepPerSubQuadTree = numTilesDeep;
}

void V_TerrainInitParams::SetNumVertexModifiers(uint32_t numModifiers)
{
    if (m_pVertexModifierTypes)
        V_DeleteArray(m_pVertexModifierTypes);
    m_pVertexModifierTypes = nullptr;
    m_NumVertexModifiers = numModifiers;
    if (numModifiers == 0)
        return;
    m_pVertexModifierTypes = V_NewArray<uint32_t>(numModifiers, V_THIS_FILE, __LINE__);
    // Plain integers have no member initialisers to give them a start value, so the unset marker
    // is written into every entry here.
    for (uint32_t i = 0; i < numModifiers; ++i)
        m_pVertexModifierTypes[i] = V_MAX_ULONG;
}

void V_TerrainInitParams::SetVertexModifierType(uint32_t vertModifierIndex, uint32_t type)
{
    V_ASSERT(vertModifierIndex < m_NumVertexModifiers);
    V_ASSERT(m_pVertexModifierTypes);
    if (vertModifierIndex < m_NumVertexModifiers && m_pVertexModifierTypes)
        m_pVertexModifierTypes[vertModifierIndex] = type;
}

// V_MAX_ULONG covers both a bad index and a modifier whose type was never set.
uint32_t V_TerrainInitParams::GetVertexModifierType(uint32_t vertModifierIndex) const
{
    V_ASSERT(vertModifierIndex < m_NumVertexModifiers);
    V_ASSERT(m_pVertexModifierTypes);
    return vertModifierIndex < m_NumVertexModifiers && m_pVertexModifierTypes
               ? m_pVertexModifierTypes[vertModifierIndex]
               : V_MAX_ULONG;
}

// Appends at the tail, so the list keeps the order of the calls. The loop goes through the entries
// already there and asserts that none has the new key.
void V_TerrainInitParams::AddCompositionType(uint8_t compositionTypeKey, uint32_t value)
{
    V_CopyList<V_TerrainCompositionType>::Node* hNode = nullptr;
    for (V_TerrainCompositionType* pCompositionType = m_CompositionTypes.GetHead(hNode); pCompositionType;
         pCompositionType = m_CompositionTypes.GetNextNode(hNode))
        V_ASSERT(pCompositionType->m_CompositionKey != compositionTypeKey);
    V_TerrainCompositionType type;
    type.m_CompositionKey = compositionTypeKey;
    type.m_Value = value;
    m_CompositionTypes.AddTail(type);
}
