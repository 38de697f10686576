#pragma once
// The smallest block of tiles the terrain culls and draws: its place in its sub-quad-tree, the texture of each of
// the first passes and stages at its first tile, its texture-coordinate lookups and its ranges in the
// sub-quad-tree's static buffers.

#include "V_Terrain/V_TerrainTypes.h"

#include <cstdint>

class V_Terrain;
class V_TerrainSubQuadTree;
class V_TerrainTextureChannel;
class V_LightCombination;

inline constexpr uint32_t V_TERRAIN_DRAW_PASSES = 4;
inline constexpr uint32_t V_TERRAIN_DRAW_STAGES_PER_PASS = 3;
inline constexpr uint8_t V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE = 255;

// Which channel each of the first passes and stages names, each channel once: found from the terrain's passes once
// for a whole walk over leaves rather than once per leaf.
class V_TerrainLeafTexturePlan
{
public:
    explicit V_TerrainLeafTexturePlan(V_Terrain& terrain);
    // The texture of every stage at the tile, into the leaf's table.
    void Apply(uint32_t tileX, uint32_t tileY, HVTEXTURE (&textures)[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS]) const;

private:
    static constexpr uint32_t kStages = V_TERRAIN_DRAW_PASSES * V_TERRAIN_DRAW_STAGES_PER_PASS;
    static constexpr uint8_t kNoChannel = 0xFF;

    V_Terrain& m_Terrain;
    uint32_t m_Channels[kStages];
    // The terrain's channel record, or null for an index the terrain has no channel for.
    const V_TerrainTextureChannel* m_pChannels[kStages];
    uint32_t m_NumChannels = 0;
    // Per pass and stage, its entry in m_Channels or kNoChannel.
    uint8_t m_StageChannel[kStages];
};

class V_TerrainSubQuadTreeLeafNode
{
public:
    HVTEXTURE m_hTextures[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS];
    uint8_t m_BaseLookupU[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS];
    uint8_t m_BaseLookupV[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS];
    uint32_t m_FirstVertex = 0;
    uint32_t m_TileOffsetX = 0;
    uint32_t m_TileOffsetY = 0;
    uint32_t m_FirstIndex = 0;
    uint32_t m_NumTriangles = 0;
    V_TerrainSubQuadTree* m_pSubQuadTree = nullptr;
    uint32_t m_NumPassesToDraw = 1;
    V_ListNode<V_LightCombination>* m_hLightCombination = V_INVALID_HANDLE;
    // The grass manager's: the list node of the grass clump this leaf holds, or null.
    void* m_hGrassNode = nullptr;

    V_TerrainSubQuadTreeLeafNode() { Reset(); }
    // Keeps m_NumPassesToDraw and m_FirstVertex.
    void Reset();
    void Init(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX, uint32_t tileOffsetY);
    // Init without fetching the textures: the terrain has them fetched when they are first asked for.
    void Place(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX, uint32_t tileOffsetY);
    // Place without the reset, for a leaf just constructed.
    void Locate(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX, uint32_t tileOffsetY);
    // Fetches the texture of each of the first passes and stages at the leaf's first tile.
    void UpdateTextures();
    void UpdateTextures(const V_TerrainLeafTexturePlan& plan);
    void SetTexture(uint32_t passIndex, uint32_t stageIndex, HVTEXTURE hTexture);
    HVTEXTURE GetTexture(uint32_t passIndex, uint32_t stageIndex) const;
    void ResetTextureCoordinateLookups();
    // The terrain tile of the leaf's first tile.
    uint32_t GetTileX() const;
    uint32_t GetTileY() const;

    // Ordered by texture so that drawing meets equal textures together: below when every handle is below.
    // Most pairs are neither below nor above each other.
    bool operator<(const V_TerrainSubQuadTreeLeafNode& other) const;
    bool operator>(const V_TerrainSubQuadTreeLeafNode& other) const;
    bool operator==(const V_TerrainSubQuadTreeLeafNode& other) const;
};
