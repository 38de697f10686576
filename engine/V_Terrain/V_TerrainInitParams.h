/*
 * Plain public data with a layer of methods that check values and manage memory. Three heap arrays
 * belong to the object, each paired with a count that bounds its indices, so a size is changed
 * through its count setter and not by writing the field. Fields that start at V_MAX_FLOAT or
 * V_MAX_ULONG are not set yet.
 */
#pragma once
// What a new terrain is made from: grid, texture channels, texture coordinate sets, composition and quad-tree
// tiling, and the terrain set with its composition types. The caller fills it through checked setters.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/text/V_String.h"
#include "V_Terrain/V_TerrainCompositionChannel.h"

#include <cstdint>

// Settings of one texture channel; tile counts of 0 mean that none have been given.
class V_TerrainTextureChannelInfo
{
public:
    uint32_t m_NumTilesAcrossPerTexture = 0;
    uint32_t m_NumTilesDeepPerTexture = 0;
    // Nonzero lifts the rule in SetTextureChannelTiles that both counts must be equal.
    uint8_t m_IsCommonToEntireTerrain = 0;
};

class V_TerrainTextureCoordinateSetInfo
{
public:
    // 1 to 4 once set, 0 until then.
    uint32_t m_NumTextureCoordinates = 0;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint8_t m_UsesOffsets = 0;
};

class V_TerrainInitParams
{
public:
    // SetWorldSize depends on this value, and so do the limits for the composition and
    // sub-quad-tree tilings.
    float m_GridResolution = V_MAX_FLOAT;
    float m_WorldWidth = V_MAX_FLOAT;
    float m_WorldDepth = V_MAX_FLOAT;
    V_Vector m_Origin;
    uint32_t m_NumTextureChannels = 0;
    // Owned; has m_NumTextureChannels entries and is null when that count is 0.
    V_TerrainTextureChannelInfo* m_pTextureChannelInfo = nullptr;
    // The leaf node limits have no setter in this class, so they are written directly and nothing
    // here checks them.
    uint32_t m_MaxTilesAcrossPerLeafNode = V_MAX_ULONG;
    uint32_t m_MaxTilesDeepPerLeafNode = V_MAX_ULONG;
    uint32_t m_NumTextureCoordinateSets = 0;
    // Owned; its length is m_NumTextureCoordinateSets, not the separate count of active sets
    // below.
    V_TerrainTextureCoordinateSetInfo* m_pTextureCoordinateSetInfo = nullptr;
    uint32_t m_NumTilesAcrossPerTerrainComposition = V_MAX_ULONG;
    uint32_t m_NumTilesDeepPerTerrainComposition = V_MAX_ULONG;
    uint32_t m_NumTilesAcrossPerSubQuadTree = V_MAX_ULONG;
    uint32_t m_NumTilesDeepPerSubQuadTree = V_MAX_ULONG;
    V_String m_TerrainSetName;
    uint32_t m_TerrainSetID = V_MAX_ULONG;
    uint32_t m_NumVertexModifiers = 0;
    // Owned; an entry of V_MAX_ULONG has no type yet.
    uint32_t* m_pVertexModifierTypes = nullptr;
    // Texture coordinate sets fed to the vertex stream, 0 to 8.
    uint32_t m_NumActiveTextureCoordinateSets = 0;
    V_CopyList<V_TerrainCompositionType> m_CompositionTypes;

    V_TerrainInitParams();
    ~V_TerrainInitParams();
    // A memberwise copy would leave two objects deleting the same arrays, so copying is ruled out.
    V_TerrainInitParams(const V_TerrainInitParams&) = delete;
    V_TerrainInitParams& operator=(const V_TerrainInitParams&) = delete;

    void SetGridResolution(float resolution);
    // Both a whole number of tiles, at least one.
    void SetWorldSize(float worldWidth, float worldDepth);

    // Discards the settings of all channels, so it comes before the indexed setters.
    void SetNumTextureChannels(uint32_t numChannels);
    // Set the common flag first: only a common channel may have cells that are not square.
    void SetTextureChannelTiles(uint32_t textureChannelIndex, uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetTextureChannelCommon(uint32_t textureChannelIndex, bool isCommon);
    uint32_t GetTextureChannelTilesAcross(uint32_t textureChannelIndex) const;
    uint32_t GetTextureChannelTilesDeep(uint32_t textureChannelIndex) const;
    bool IsTextureChannelCommon(uint32_t textureChannelIndex) const;

    // Discards the settings of all sets, so it too comes before the indexed setters.
    void SetNumTextureCoordinateSets(uint32_t numSets);
    void SetTextureCoordinateSetTiles(uint32_t texCoordSetIndex, uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetTextureCoordinateSetUsesOffsets(uint32_t texCoordSetIndex, bool usesOffsets);
    void SetNumTextureCoordinates(uint32_t texCoordSetIndex, uint32_t numCoords);
    uint32_t GetNumTextureCoordinates(uint32_t texCoordSetIndex) const;
    uint32_t GetTextureCoordinateSetTilesAcross(uint32_t texCoordSetIndex) const;
    uint32_t GetTextureCoordinateSetTilesDeep(uint32_t texCoordSetIndex) const;
    bool GetTextureCoordinateSetUsesOffsets(uint32_t texCoordSetIndex) const;

    void SetNumTilesPerTerrainComposition(uint32_t numTilesAcross, uint32_t numTilesDeep);
    void SetNumTilesPerSubQuadTree(uint32_t numTilesAcross, uint32_t numTilesDeep);

    void SetNumVertexModifiers(uint32_t numModifiers);
    void SetVertexModifierType(uint32_t vertModifierIndex, uint32_t type);
    uint32_t GetVertexModifierType(uint32_t vertModifierIndex) const;

    // Keys are unique.
    void AddCompositionType(uint8_t compositionTypeKey, uint32_t value);

private:
    // Frees the three arrays but leaves the terrain set name and the composition types alone.
    void SetDefaults();
    bool CheckTiles(uint32_t numTilesAcross, uint32_t numTilesDeep) const;
};
