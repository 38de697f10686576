#pragma once
// The composition channel of a terrain: one key byte per cell of a few tiles, selecting one of the terrain set's
// composition types. The grid is sized from the vertex counts, so it has one more cell row and column than the
// tiles need when the cell size divides them.

#include <cstdint>

class V_File;
class V_Terrain;

// A composition of the terrain set: the key the channel stores and the value the set gives it.
class V_TerrainCompositionType
{
public:
    uint8_t m_CompositionKey = 0;
    uint32_t m_Value = 0;
};

inline constexpr uint32_t V_TERRAIN_COMPOSITION_VERSION = 101;

class V_TerrainCompositionChannel
{
public:
    V_TerrainCompositionChannel() = default;
    ~V_TerrainCompositionChannel() { Reset(); }
    V_TerrainCompositionChannel(const V_TerrainCompositionChannel&) = delete;
    V_TerrainCompositionChannel& operator=(const V_TerrainCompositionChannel&) = delete;

    void Reset();
    // Every key 0; false (and an empty channel) when the resolution or a cell size is not above 0.
    bool Init(V_Terrain* pTerrain, float gridResolution, float worldWidth, float worldDepth,
              uint32_t numTilesAcrossPerComposition, uint32_t numTilesDeepPerComposition);

    uint8_t GetCompositionAtTile(uint32_t tileX, uint32_t tileY) const;
    void SetCompositionAtTile(uint32_t tileX, uint32_t tileY, uint8_t composition);
    uint8_t GetCompositionAt(float x, float y) const;
    void SetCompositionAt(float x, float y, uint8_t composition);
    // Keys of the 2 × 2 cells from the tile's cell: upper-left, upper-right, lower-left, lower-right, high byte
    // first.
    uint32_t GetCompositionQuad(uint32_t tileX, uint32_t tileY) const;

    uint32_t GetNumTilesAcrossPerComposition() const { return m_NumTilesAcrossPerTerrainComposition; }
    uint32_t GetNumTilesDeepPerComposition() const { return m_NumTilesDeepPerTerrainComposition; }
    uint32_t GetNumCompositionsAcross() const { return m_NumCompositionsAcross; }
    uint32_t GetNumCompositionsDeep() const { return m_NumCompositionsDeep; }

    bool WriteToFile(V_File& file) const;
    // The grid's size comes from the terrain's resolution and extent and the cell sizes of the record.
    bool ReadFromFile(V_Terrain* pTerrain, V_File& file);

private:
    uint32_t GetCellIndex(uint32_t tileX, uint32_t tileY) const;
    uint8_t GetKey(uint32_t column, uint32_t row) const;
    bool ReadCellSizes(V_Terrain* pTerrain, V_File& file);
    bool ReadVersion100(V_File& file);
    bool ReadVersion101(V_File& file);

    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcrossPerTerrainComposition = 0;
    uint32_t m_NumTilesDeepPerTerrainComposition = 0;
    uint32_t m_NumCompositionsAcross = 0;
    uint32_t m_NumCompositionsDeep = 0;
    float m_GridResolution = 0.0f;
    float m_InvGridResolution = 0.0f;
    float m_WorldWidth = 0.0f;
    float m_WorldDepth = 0.0f;
    int32_t m_NumTilesAcross = 0;
    int32_t m_NumTilesDeep = 0;
    uint32_t m_NumVertsAcross = 0;
    uint32_t m_NumVertsDeep = 0;
    uint8_t* m_pCompositions = nullptr;
};
