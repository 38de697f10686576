/*
 * Gives a leaf node its place in the water and its own texture for each channel that is not common
 * to the whole water. Handles are stored packed, with no room for common channels, and
 * GetNonCommonIndex maps a channel to its slot for both reading and writing. The leaf reaches the
 * water through its parent tree, so the tree must have its water set before the leaf's Init.
 */
#include "V_Terrain/water/V_WaterSubQuadTreeLeafNode.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterSubQuadTree.h"

namespace
{
// With a count of 0 this is true, so < and > test for that themselves, while == takes two leaves
// without handles as equal. Both leaves must hold at least count handles.
template <typename Compare>
bool EveryHandle(const V_WaterSubQuadTreeLeafNode& a, const V_WaterSubQuadTreeLeafNode& b, uint32_t count,
                 Compare compare)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!compare(reinterpret_cast<uintptr_t>(a.m_pTextureHandles[i]),
                     reinterpret_cast<uintptr_t>(b.m_pTextureHandles[i])))
            return false;
    return true;
}
} // namespace

void V_WaterSubQuadTreeLeafNode::Reset()
{
    V_FreeArray(m_pTextureHandles);
    m_TileOffsetX = m_TileOffsetY = 0;
    m_pSubQuadTree = nullptr;
    m_HasNoDrawableTile = 0;
    m_hLightCombination = V_INVALID_HANDLE;
}

// Asked of the water each time, while the array keeps the size it got in Init; a change in which
// channels are common therefore calls for Init again.
uint32_t V_WaterSubQuadTreeLeafNode::GetNumNonCommon() const
{
    V_ASSERT(m_pSubQuadTree);
    const V_Water* pWater = m_pSubQuadTree ? m_pSubQuadTree->m_pWater : nullptr;
    V_ASSERT(pWater);
    return pWater ? pWater->GetNumNonCommonTextureChannels() : 0;
}

void V_WaterSubQuadTreeLeafNode::Init(V_WaterSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX,
                                      uint32_t tileOffsetY)
{
    Reset();
    V_ASSERT(pParentSubQuadTree);
    m_pSubQuadTree = pParentSubQuadTree;
    m_TileOffsetX = tileOffsetX;
    m_TileOffsetY = tileOffsetY;
    const uint32_t numNonCommon = GetNumNonCommon();
    if (numNonCommon > 0)
        m_pTextureHandles = V_NewArray<HVTEXTURE>(numNonCommon, u"V_WaterSubQuadTreeLeafNode.cpp", __LINE__);
    UpdateTextures();
}

// Counts the channels before this one that are not common. If channels 0 and 2 of four are common,
// channel 3 maps to slot 1 and channel 2 to V_MAX_ULONG.
uint32_t V_WaterSubQuadTreeLeafNode::GetNonCommonIndex(uint32_t channelIndex) const
{
    const V_Water* pWater = m_pSubQuadTree ? m_pSubQuadTree->m_pWater : nullptr;
    if (!pWater || channelIndex >= pWater->m_NumTextureChannels || pWater->IsTextureChannelCommon(channelIndex))
        return V_MAX_ULONG;
    uint32_t nonCommonIndex = 0;
    for (uint32_t channel = 0; channel < channelIndex; ++channel)
        if (!pWater->IsTextureChannelCommon(channel))
            ++nonCommonIndex;
    return nonCommonIndex;
}

void V_WaterSubQuadTreeLeafNode::UpdateTextures()
{
    V_ASSERT(m_pSubQuadTree);
    V_Water* pWater = m_pSubQuadTree ? m_pSubQuadTree->m_pWater : nullptr;
    V_ASSERT(pWater);
    if (!pWater)
        return;
    // One texture serves the whole leaf, the one at its first tile. Common channels are passed on
    // too, and SetTextureHandle drops them.
    for (uint32_t channel = 0; channel < pWater->m_NumTextureChannels; ++channel)
        SetTextureHandle(channel, pWater->GetChannelTextureAt(channel, GetTileX(), GetTileY()));
}

void V_WaterSubQuadTreeLeafNode::SetTextureHandle(uint32_t channelIndex, HVTEXTURE hTexture)
{
    const uint32_t nonCommonIndex = GetNonCommonIndex(channelIndex);
    if (nonCommonIndex == V_MAX_ULONG)
        return;
    V_ASSERT(nonCommonIndex < GetNumNonCommon());
    V_ASSERT(m_pTextureHandles);
    if (m_pTextureHandles && nonCommonIndex < GetNumNonCommon())
        m_pTextureHandles[nonCommonIndex] = hTexture;
}

// V_INVALID_HANDLE is also the answer for a common channel, for which the leaf keeps no texture.
HVTEXTURE V_WaterSubQuadTreeLeafNode::GetTextureHandle(uint32_t channelIndex) const
{
    const uint32_t nonCommonIndex = GetNonCommonIndex(channelIndex);
    if (nonCommonIndex == V_MAX_ULONG || !m_pTextureHandles || nonCommonIndex >= GetNumNonCommon())
        return V_INVALID_HANDLE;
    return m_pTextureHandles[nonCommonIndex];
}

uint32_t V_WaterSubQuadTreeLeafNode::GetTileX() const
{
    V_ASSERT(m_pSubQuadTree);
    return m_pSubQuadTree ? m_pSubQuadTree->m_FirstTileX + m_TileOffsetX : m_TileOffsetX;
}

uint32_t V_WaterSubQuadTreeLeafNode::GetTileY() const
{
    V_ASSERT(m_pSubQuadTree);
    return m_pSubQuadTree ? m_pSubQuadTree->m_FirstTileY + m_TileOffsetY : m_TileOffsetY;
}

// True only when every handle is less, slot by slot: (1, 5) is less than (2, 6), but (1, 5) and
// (2, 3) are neither less, greater nor equal.
bool V_WaterSubQuadTreeLeafNode::operator<(const V_WaterSubQuadTreeLeafNode& other) const
{
    const uint32_t n = GetNumNonCommon();
    return n > 0 && EveryHandle(*this, other, n, [](uintptr_t a, uintptr_t b) { return a < b; });
}

bool V_WaterSubQuadTreeLeafNode::operator>(const V_WaterSubQuadTreeLeafNode& other) const
{
    const uint32_t n = GetNumNonCommon();
    return n > 0 && EveryHandle(*this, other, n, [](uintptr_t a, uintptr_t b) { return a > b; });
}

bool V_WaterSubQuadTreeLeafNode::operator==(const V_WaterSubQuadTreeLeafNode& other) const
{
    return EveryHandle(*this, other, GetNumNonCommon(), [](uintptr_t a, uintptr_t b) { return a == b; });
}
