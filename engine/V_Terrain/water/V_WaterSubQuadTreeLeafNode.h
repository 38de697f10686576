#pragma once
// The smallest block of a water surface's tiles that is culled and drawn: its place in its sub-quad-tree and the
// texture of each non-common texture channel at its first tile.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_ListCore.h"

#include <cstdint>

class V_WaterSubQuadTree;
class V_LightCombination;

class V_WaterSubQuadTreeLeafNode
{
public:
    V_WaterSubQuadTreeLeafNode() { Reset(); }
    ~V_WaterSubQuadTreeLeafNode() { Reset(); }
    V_WaterSubQuadTreeLeafNode(const V_WaterSubQuadTreeLeafNode&) = delete;
    V_WaterSubQuadTreeLeafNode& operator=(const V_WaterSubQuadTreeLeafNode&) = delete;

    void Reset();
    void Init(V_WaterSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX, uint32_t tileOffsetY);
    void UpdateTextures();
    // A common channel keeps no texture in the leaf: setting does nothing, getting gives none.
    void SetTextureHandle(uint32_t channelIndex, HVTEXTURE hTexture);
    HVTEXTURE GetTextureHandle(uint32_t channelIndex) const;
    // The water tile of the leaf's first tile.
    uint32_t GetTileX() const;
    uint32_t GetTileY() const;

    // Ordered by the textures of the non-common channels, so that drawing meets equal textures together.
    bool operator<(const V_WaterSubQuadTreeLeafNode& other) const;
    bool operator>(const V_WaterSubQuadTreeLeafNode& other) const;
    bool operator==(const V_WaterSubQuadTreeLeafNode& other) const;

    HVTEXTURE* m_pTextureHandles = nullptr;
    uint32_t m_TileOffsetX = 0;
    uint32_t m_TileOffsetY = 0;
    V_WaterSubQuadTree* m_pSubQuadTree = nullptr;
    uint8_t m_HasNoDrawableTile = 0;
    V_ListNode<V_LightCombination>* m_hLightCombination = V_INVALID_HANDLE;

private:
    // The channel's place among the non-common channels, or V_MAX_ULONG for a common one.
    uint32_t GetNonCommonIndex(uint32_t channelIndex) const;
    uint32_t GetNumNonCommon() const;
};
