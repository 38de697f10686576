#pragma once
// One texture channel of a terrain: its tiles divided into cells, each with a texture held by archive resource
// identifier and handle. A cell with an identifier holds one texture-manager reference for it; a cell without one
// may hold a handle a caller lent, which the channel never releases.

#include "V_Terrain/V_TerrainTypes.h"

#include <cstdint>

class V_File;
class V_Terrain;

inline constexpr uint32_t V_TERRAIN_TEXTURE_CHANNEL_VERSION = 102;

class V_TerrainTextureChannel
{
public:
    V_TerrainTextureChannel() = default;
    ~V_TerrainTextureChannel() { Reset(); }
    V_TerrainTextureChannel(const V_TerrainTextureChannel&) = delete;
    // A copy loads its own reference for every cell with an identifier and shares the caller handles.
    V_TerrainTextureChannel& operator=(const V_TerrainTextureChannel& channel);

    void Reset();
    // Every cell empty. A channel that is not common to the entire terrain has square cells. False for a cell or
    // tile size that is not above 0.
    bool Init(V_Terrain* pParentTerrain, uint32_t numTilesAcrossPerTexture, uint32_t numTilesDeepPerTexture,
              bool isCommonToEntireTerrain);
    // Only for a channel common to the entire terrain: a new cell size, every cell empty.
    void SetNumTilesPerTexture(uint32_t numTilesAcrossPerTexture, uint32_t numTilesDeepPerTexture);

    uint32_t GetNumTilesAcrossPerTexture() const { return m_NumTilesAcrossPerTexture; }
    uint32_t GetNumTilesDeepPerTexture() const { return m_NumTilesDeepPerTexture; }
    uint32_t GetNumTexturesAcross() const { return m_NumTexturesAcross; }
    uint32_t GetNumTexturesDeep() const { return m_NumTexturesDeep; }
    bool IsCommonToEntireTerrain() const { return m_IsCommonToEntireTerrain; }
    bool IsEnabled() const { return m_IsEnabled; }
    void SetEnabled(bool enabled) { m_IsEnabled = enabled; }

    // The cell of a tile; any tile past the grid is in the last row or column.
    uint32_t GetTextureIndex(uint32_t tileX, uint32_t tileY) const;
    int32_t GetTextureIDAt(uint32_t x, uint32_t y) const;
    HVTEXTURE GetTextureAt(uint32_t x, uint32_t y) const;
    // A caller's handle for the tile's cell; the leaf node there fetches its textures again.
    void SetTextureAt(uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture);
    void SetTextureAtPosition(float x, float y, HVTEXTURE hTexture);
    void SetAllTextures(HVTEXTURE hTexture);
    // A texture by archive resource identifier for the tile's cell (or every cell), loaded through the texture
    // manager; an identifier the cell already has changes nothing.
    void SetTextureIDAt(uint32_t tileX, uint32_t tileY, int32_t textureID);
    void SetTextureIDAtPosition(float x, float y, int32_t textureID);
    void SetAllTextureIDs(int32_t textureID);
    // Handles that agree with the identifiers again: caller handles are forgotten, missing loads retried.
    void RestoreTextures();

    // A cell's identifier as a file gives it, with the texture loaded for it; one that does not load leaves the
    // cell without a handle (the identifier stays for a later restore).
    void ReadTextureID(uint32_t textureIndex, int32_t textureID);

    bool WriteToFile(V_File& file) const;
    // The cell count comes from the terrain's extent, so the terrain must be sized first.
    bool ReadFromFile(V_Terrain* pTerrain, V_File& file);

private:
    void ComputeCellGrid();
    bool AllocateCells();
    void FreeCells();
    // The leaf node at the tile fetches its textures again; every cell's first tile for NotifyAll.
    void Notify(uint32_t tileX, uint32_t tileY) const;
    void NotifyAll() const;
    // Gives back the reference a cell holds for its identifier; a caller's handle is only forgotten elsewhere.
    void ReleaseCell(uint32_t textureIndex);
    // The texture of the identifier into the cell, which must have no handle.
    void LoadCell(uint32_t textureIndex, int32_t textureID);

    bool m_IsEnabled = true;
    bool m_IsCommonToEntireTerrain = false;
    V_Terrain* m_pTerrain = nullptr;
    uint32_t m_NumTilesAcrossPerTexture = 0;
    uint32_t m_NumTilesDeepPerTexture = 0;
    float m_InvNumTilesAcrossPerTexture = 0.0f;
    float m_InvNumTilesDeepPerTexture = 0.0f;
    uint32_t m_NumVertsAcrossPerTexture = 0;
    uint32_t m_NumVertsDeepPerTexture = 0;
    uint32_t m_NumTexturesAcross = 0;
    uint32_t m_NumTexturesDeep = 0;
    float m_GridResolution = 0.0f;
    float m_InvGridResolution = 0.0f;
    float m_WorldWidth = 0.0f;
    float m_WorldDepth = 0.0f;
    uint32_t m_NumTilesAcross = 0;
    uint32_t m_NumTilesDeep = 0;
    int32_t* m_pTextureIDs = nullptr;
    HVTEXTURE* m_pTextureHandles = nullptr;
};
