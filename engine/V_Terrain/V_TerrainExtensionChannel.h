#pragma once
// The extension channel: a model ID and a character per cell of a few tiles. Terrains keep none; the level file
// carries an empty record of it, and a reader reads any record it meets into a channel that it then drops.

#include <cstdint>

class V_File;
class V_Terrain;

inline constexpr uint32_t V_TERRAIN_EXTENSION_VERSION = 100;

class V_TerrainExtensionChannel
{
public:
    V_TerrainExtensionChannel() = default;
    ~V_TerrainExtensionChannel() { Reset(); }
    V_TerrainExtensionChannel(const V_TerrainExtensionChannel&) = delete;
    V_TerrainExtensionChannel& operator=(const V_TerrainExtensionChannel&) = delete;

    void Reset();
    // Every model ID V_MAX_ULONG, every character 0; false (and an empty channel) for a resolution or cell size
    // that is not above 0.
    bool Init(V_Terrain* pTerrain, float gridResolution, float worldWidth, float worldDepth,
              uint32_t numTilesAcrossPerExtension, uint32_t numTilesDeepPerExtension);

    uint8_t GetExtensionCharAtTile(uint32_t tileX, uint32_t tileY) const;
    void SetExtensionCharAtTile(uint32_t tileX, uint32_t tileY, uint8_t character);
    uint32_t GetExtensionModelIDAtTile(uint32_t tileX, uint32_t tileY) const;
    void SetExtensionModelIDAtTile(uint32_t tileX, uint32_t tileY, uint32_t modelID);
    uint8_t GetExtensionCharAt(float x, float y) const;
    void SetExtensionCharAt(float x, float y, uint8_t character);
    uint32_t GetExtensionModelIDAt(float x, float y) const;
    void SetExtensionModelIDAt(float x, float y, uint32_t modelID);

    uint32_t GetNumExtensionsAcross() const { return m_NumExtensionsAcross; }
    uint32_t GetNumExtensionsDeep() const { return m_NumExtensionsDeep; }

    // A channel that was never initialised writes the empty record: the version and two zero cell sizes.
    bool WriteToFile(V_File& file) const;
    // A record with a zero cell size is empty and leaves the channel as it was.
    bool ReadFromFile(V_Terrain* pTerrain, V_File& file);

private:
    uint32_t GetCellIndex(uint32_t tileX, uint32_t tileY) const;

    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcrossPerTerrainExtension = 0;
    uint32_t m_NumTilesDeepPerTerrainExtension = 0;
    uint32_t m_NumExtensionsAcross = 0;
    uint32_t m_NumExtensionsDeep = 0;
    float m_GridResolution = 0.0f;
    float m_InvGridResolution = 0.0f;
    float m_WorldWidth = 0.0f;
    float m_WorldDepth = 0.0f;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    uint32_t* m_pTerrainExtensionModelIDs = nullptr;
    uint8_t* m_pTerrainExtensionChars = nullptr;
};
