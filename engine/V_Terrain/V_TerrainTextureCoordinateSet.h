#pragma once
// Texture coordinates that repeat over a terrain: one (u, v) per vertex of a patch of tiles, optional U and V
// offsets per patch, and two quantised coordinate tables from which each leaf node's coordinates follow by two
// 8-bit indices.

#include "V_Standard/math/V_Color.h"

#include <cstdint>

class V_File;
class V_Terrain;

inline constexpr uint32_t V_TERRAIN_NUM_TEXTURE_COORDS = 2;
inline constexpr uint32_t V_TERRAIN_TEXTURE_COORDINATE_SET_VERSION = 101;

// How a set's lookup tables are built: the tiles one whole texture spans and, when the texture is an atlas of
// cells, the cells and the texture's size in texels.
class V_TerrainCoordinateLookupData
{
public:
    uint32_t m_NumTilesAcrossTotalTexture = 0;
    uint32_t m_NumTilesDeepTotalTexture = 0;
    bool m_UsesCells = false;
    uint32_t m_TextureWidth = 0;
    uint32_t m_TextureHeight = 0;
    uint32_t m_NumCellsAcross = 0;
    uint32_t m_NumCellsDeep = 0;
};

class V_TerrainTextureCoordinateSet
{
public:
    V_TerrainTextureCoordinateSet() = default;
    ~V_TerrainTextureCoordinateSet() { Reset(); }
    V_TerrainTextureCoordinateSet(const V_TerrainTextureCoordinateSet&) = delete;
    V_TerrainTextureCoordinateSet& operator=(const V_TerrainTextureCoordinateSet&) = delete;

    void Reset();
    // Coordinates all (0, 0); false for a tile count of 0 or a coordinate count outside 1 to 4.
    bool Init(V_Terrain* pTerrain, uint32_t numTilesAcross, uint32_t numTilesDeep, uint32_t numTextureCoordinates,
              bool usesOffsets);
    // A new patch size gets default coordinates and zero offsets.
    void SetNumTiles(uint32_t numTilesAcross, uint32_t numTilesDeep);
    // U from 0 to 1 along a row, V from 1 on the first row to 0 on the last.
    void SetDefaultCoordinates();
    void SetCoordinateRange(float startU, float startV, float endU, float endV);

    uint32_t GetNumTilesAcross() const { return m_NumTilesAcross; }
    uint32_t GetNumTilesDeep() const { return m_NumTilesDeep; }
    uint32_t GetNumVertsAcross() const { return m_NumVertsAcross; }
    uint32_t GetNumVertsDeep() const { return m_NumVertsDeep; }
    uint32_t GetNumVertsTotal() const { return m_NumVertsTotal; }
    uint32_t GetNumSetsAcross() const { return m_NumSetsAcross; }
    uint32_t GetNumSetsDeep() const { return m_NumSetsDeep; }
    uint32_t GetNumSetsTotal() const { return m_NumSetsTotal; }
    bool UsesOffsets() const { return m_UsesOffsets; }
    uint32_t GetStreamIndex() const { return m_StreamIndex; }
    void SetStreamIndex(uint32_t streamIndex) { m_StreamIndex = streamIndex; }

    // textureCoord 0 is U, 1 is V.
    float GetCoordinate(uint32_t vertexIndex, uint32_t textureCoord) const;
    void SetCoordinate(uint32_t vertexIndex, uint32_t textureCoord, float value);

    float GetUOffset(uint32_t setIndex) const;
    float GetVOffset(uint32_t setIndex) const;
    // A vertex's coordinates plus, where the set uses them, the offsets of a patch: GetCoordinate and GetUOffset,
    // GetVOffset in one, for the loops over every leaf.
    void GetPatchCoordinates(uint32_t vertexIndex, uint32_t patch, float& u, float& v) const
    {
        const bool offsets = m_UsesOffsets && patch < m_NumSetsTotal;
        const bool inSet = vertexIndex < m_NumVertsTotal;
        u = (offsets && m_pTextureUOffsets ? m_pTextureUOffsets[patch] : 0.0f) +
            (inSet ? m_pTextureCoordinateSet[vertexIndex].u : 0.0f);
        v = (offsets && m_pTextureVOffsets ? m_pTextureVOffsets[patch] : 0.0f) +
            (inSet ? m_pTextureCoordinateSet[vertexIndex].v : 0.0f);
    }
    // The offsets of the patch that holds the tile or position.
    float GetUOffsetAt(uint32_t tileX, uint32_t tileY) const;
    float GetVOffsetAt(uint32_t tileX, uint32_t tileY) const;
    float GetUOffsetAtPosition(float x, float y) const;
    float GetVOffsetAtPosition(float x, float y) const;
    void SetOffsetsAt(uint32_t tileX, uint32_t tileY, float u, float v);
    void SetOffsetsAtPosition(float x, float y, float u, float v);
    void ClearOffsets();
    uint32_t GetPatchIndex(uint32_t tileX, uint32_t tileY) const;

    void InitCoordinateLookups(const V_TerrainCoordinateLookupData& lookupData);
    bool UsesCoordinateLookups() const { return m_UsesCoordinateLookups; }
    uint32_t GetLookupSizeU() const { return m_LookupSizeU; }
    uint32_t GetLookupSizeV() const { return m_LookupSizeV; }
    float GetULookupValue(uint8_t lookupValue) const;
    float GetVLookupValue(uint8_t lookupValue) const;
    // The nearest table entry to the coordinate (clamped to [0, 1]; ties go up); false without lookups.
    bool FindULookupIndex(float u, uint8_t& index) const;
    bool FindVLookupIndex(float v, uint8_t& index) const;

    bool WriteToFile(V_File& file) const;
    // The patch count comes from the terrain's extent, so the terrain must be sized first.
    bool ReadFromFile(V_Terrain* pTerrain, V_File& file);

private:
    void AllocateCoordinates();
    void AllocateOffsets();
    void FreeArrays();
    void ComputeNumSets();
    void FillLookupTable(float* pTable, uint32_t size, uint32_t numTilesTotalTexture, uint32_t numCells,
                         uint32_t textureSize);

    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    float m_InvNumTilesAcross = 0.0f;
    float m_InvNumTilesDeep = 0.0f;
    uint32_t m_NumVertsAcross = 0;
    uint32_t m_NumVertsDeep = 0;
    uint32_t m_NumVertsTotal = 0;
    uint32_t m_NumSetsAcross = 0;
    uint32_t m_NumSetsDeep = 0;
    uint32_t m_NumSetsTotal = 0;
    bool m_UsesOffsets = false;
    uint32_t m_StreamIndex = 0;
    V_UV* m_pTextureCoordinateSet = nullptr;
    float* m_pTextureUOffsets = nullptr;
    float* m_pTextureVOffsets = nullptr;
    bool m_UsesCoordinateLookups = false;
    V_TerrainCoordinateLookupData m_LookupDataStruct;
    uint32_t m_LookupSizeU = 0;
    uint32_t m_LookupSizeV = 0;
    float* m_pUCoordLookup = nullptr;
    float* m_pVCoordLookup = nullptr;
};
