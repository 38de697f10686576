/*
 * Fills and compares the texture tables of leaves, the blocks of tiles the terrain culls and
 * draws. A plan first reduces the terrain's passes to a list of distinct channels; applying it at
 * a leaf's first tile writes one handle per pass and stage. A leaf stores its place as an offset
 * in its sub-quad-tree, so it must be placed before its textures are fetched. That fetch may be
 * put off: the accessors and comparisons here have the terrain catch up before they touch a table,
 * while code that reads m_hTextures directly gets no such help.
 */
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Terrain/V_TerrainTextureChannel.h"

#include <algorithm>
#include <cstring>

namespace
{
// Handles compare as unsigned addresses.
uintptr_t Key(HVTEXTURE h)
{
    return reinterpret_cast<uintptr_t>(h);
}

// A leaf's textures are read only once its terrain has fetched those of newly laid out leaves.
void BringTexturesUpToDate(const V_TerrainSubQuadTreeLeafNode& leaf)
{
    // A leaf in no sub-quad-tree, such as one just reset, has no terrain to ask, and its table is
    // used as it stands.
    if (V_Terrain* pTerrain = leaf.m_pSubQuadTree ? leaf.m_pSubQuadTree->GetTerrain() : nullptr)
        pTerrain->BringLeafTexturesUpToDate();
}

// Stops at the first pair that fails, so a comparison holds only if it holds at all 12 places of
// the table. Two leaves that differ in one stage and share the other 11 handles are neither below,
// above nor equal to each other, so "not below and not above" must not be read as equal.
template <typename Compare>
bool EveryHandle(const V_TerrainSubQuadTreeLeafNode& a, const V_TerrainSubQuadTreeLeafNode& b, Compare compare)
{
    BringTexturesUpToDate(a);
    BringTexturesUpToDate(b);
    for (uint32_t pass = 0; pass < V_TERRAIN_DRAW_PASSES; ++pass)
        for (uint32_t stage = 0; stage < V_TERRAIN_DRAW_STAGES_PER_PASS; ++stage)
            if (!compare(Key(a.m_hTextures[pass][stage]), Key(b.m_hTextures[pass][stage])))
                return false;
    return true;
}
} // namespace

void V_TerrainSubQuadTreeLeafNode::Reset()
{
    for (uint32_t pass = 0; pass < V_TERRAIN_DRAW_PASSES; ++pass)
        for (uint32_t stage = 0; stage < V_TERRAIN_DRAW_STAGES_PER_PASS; ++stage)
            m_hTextures[pass][stage] = V_INVALID_HANDLE;
    ResetTextureCoordinateLookups();
    m_TileOffsetX = m_TileOffsetY = 0;
    m_FirstIndex = 0;
    m_NumTriangles = 0;
    m_pSubQuadTree = nullptr;
    m_hLightCombination = V_INVALID_HANDLE;
}

void V_TerrainSubQuadTreeLeafNode::ResetTextureCoordinateLookups()
{
    // A byte-wise fill is enough because the lookups are uint8_t: each entry becomes 255.
    std::memset(m_BaseLookupU, V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE, sizeof(m_BaseLookupU));
    std::memset(m_BaseLookupV, V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE, sizeof(m_BaseLookupV));
}

void V_TerrainSubQuadTreeLeafNode::Init(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX,
                                        uint32_t tileOffsetY)
{
    Place(pParentSubQuadTree, tileOffsetX, tileOffsetY);
    UpdateTextures();
}

void V_TerrainSubQuadTreeLeafNode::Place(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX,
                                         uint32_t tileOffsetY)
{
    Reset();
    Locate(pParentSubQuadTree, tileOffsetX, tileOffsetY);
}

// Writes just the three place fields. On a leaf already in use the old textures, lookups and index
// range would stay, which is why Place resets first.
void V_TerrainSubQuadTreeLeafNode::Locate(V_TerrainSubQuadTree* pParentSubQuadTree, uint32_t tileOffsetX,
                                          uint32_t tileOffsetY)
{
    V_ASSERT(pParentSubQuadTree);
    m_pSubQuadTree = pParentSubQuadTree;
    m_TileOffsetX = tileOffsetX;
    m_TileOffsetY = tileOffsetY;
}

// The first passes and stages reach a leaf whatever the terrain's pass and stage counts say.
V_TerrainLeafTexturePlan::V_TerrainLeafTexturePlan(V_Terrain& terrain) : m_Terrain(terrain)
{
    for (uint32_t pass = 0; pass < V_TERRAIN_DRAW_PASSES; ++pass)
    {
        const V_TerrainDrawPass& drawPass = terrain.GetDrawPassRecord(pass);
        for (uint32_t stage = 0; stage < V_TERRAIN_DRAW_STAGES_PER_PASS; ++stage)
        {
            const uint32_t channel = drawPass.m_TextureChannelIndices[stage];
            // The table is flattened pass by pass: pass 1, stage 2 is entry 1 * 3 + 2 = 5. Apply
            // relies on the same order.
            uint8_t& entry = m_StageChannel[pass * V_TERRAIN_DRAW_STAGES_PER_PASS + stage];
            if (channel == V_MAX_ULONG)
            {
                // Cannot be mistaken for a channel entry, since 12 stages give entries 0 to 11 at
                // the highest.
                entry = kNoChannel;
                continue;
            }
            // Just the first m_NumChannels entries are filled, so the search ends there. On a miss
            // pFound points one past them, exactly where the new channel is then stored, so the
            // subtraction below gives the right entry in both cases. Stages naming channels 5, 5,
            // 7 get entries 0, 0, 1.
            const uint32_t* pFound = std::find(m_Channels, m_Channels + m_NumChannels, channel);
            if (pFound == m_Channels + m_NumChannels)
            {
                m_Channels[m_NumChannels] = channel;
                m_pChannels[m_NumChannels++] =
                    channel < terrain.GetNumTextureChannels() ? terrain.GetTextureChannel(channel) : nullptr;
            }
            entry = static_cast<uint8_t>(pFound - m_Channels);
        }
    }
}

void V_TerrainLeafTexturePlan::Apply(uint32_t tileX, uint32_t tileY,
                                     HVTEXTURE (&textures)[V_TERRAIN_DRAW_PASSES][V_TERRAIN_DRAW_STAGES_PER_PASS]) const
{
    HVTEXTURE found[kStages];
    // Each distinct channel is asked once per tile, however many stages share it.
    for (uint32_t i = 0; i < m_NumChannels; ++i)
        // A channel the terrain lacks goes the checked way, which says so.
        found[i] = m_pChannels[i] ? m_pChannels[i]->GetTextureAt(tileX, tileY)
                                  : m_Terrain.GetChannelTextureAt(m_Channels[i], tileX, tileY);
    HVTEXTURE* pTexture = &textures[0][0];
    for (uint32_t i = 0; i < kStages; ++i)
        pTexture[i] = m_StageChannel[i] == kNoChannel ? V_INVALID_HANDLE : found[m_StageChannel[i]];
}

void V_TerrainSubQuadTreeLeafNode::UpdateTextures()
{
    V_ASSERT(m_pSubQuadTree);
    V_Terrain* pTerrain = m_pSubQuadTree ? m_pSubQuadTree->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    if (!pTerrain)
        return;
    // Builds a plan for this one leaf; a walk over many leaves should build one plan and pass it
    // to the other overload.
    UpdateTextures(V_TerrainLeafTexturePlan(*pTerrain));
}

void V_TerrainSubQuadTreeLeafNode::UpdateTextures(const V_TerrainLeafTexturePlan& plan)
{
    // Writes the table without first asking the terrain to catch up, unlike SetTexture.
    plan.Apply(GetTileX(), GetTileY(), m_hTextures);
}

void V_TerrainSubQuadTreeLeafNode::SetTexture(uint32_t passIndex, uint32_t stageIndex, HVTEXTURE hTexture)
{
    // The fetch of the others must not come later and replace this one.
    BringTexturesUpToDate(*this);
    V_ASSERT(passIndex < V_TERRAIN_DRAW_PASSES);
    V_ASSERT(stageIndex < V_TERRAIN_DRAW_STAGES_PER_PASS);
    if (passIndex < V_TERRAIN_DRAW_PASSES && stageIndex < V_TERRAIN_DRAW_STAGES_PER_PASS)
        m_hTextures[passIndex][stageIndex] = hTexture;
}

HVTEXTURE V_TerrainSubQuadTreeLeafNode::GetTexture(uint32_t passIndex, uint32_t stageIndex) const
{
    BringTexturesUpToDate(*this);
    V_ASSERT(passIndex < V_TERRAIN_DRAW_PASSES);
    V_ASSERT(stageIndex < V_TERRAIN_DRAW_STAGES_PER_PASS);
    if (passIndex < V_TERRAIN_DRAW_PASSES && stageIndex < V_TERRAIN_DRAW_STAGES_PER_PASS)
        return m_hTextures[passIndex][stageIndex];
    return V_INVALID_HANDLE;
}

uint32_t V_TerrainSubQuadTreeLeafNode::GetTileX() const
{
    V_ASSERT(m_pSubQuadTree);
    // With a tree whose first tile is 32 and an offset of 4, the leaf starts at terrain tile 36.
    return m_pSubQuadTree ? m_pSubQuadTree->GetFirstTileX() + m_TileOffsetX : m_TileOffsetX;
}

uint32_t V_TerrainSubQuadTreeLeafNode::GetTileY() const
{
    V_ASSERT(m_pSubQuadTree);
    return m_pSubQuadTree ? m_pSubQuadTree->GetFirstTileY() + m_TileOffsetY : m_TileOffsetY;
}

bool V_TerrainSubQuadTreeLeafNode::operator<(const V_TerrainSubQuadTreeLeafNode& other) const
{
    return EveryHandle(*this, other, [](uintptr_t a, uintptr_t b) { return a < b; });
}

bool V_TerrainSubQuadTreeLeafNode::operator>(const V_TerrainSubQuadTreeLeafNode& other) const
{
    return EveryHandle(*this, other, [](uintptr_t a, uintptr_t b) { return a > b; });
}

bool V_TerrainSubQuadTreeLeafNode::operator==(const V_TerrainSubQuadTreeLeafNode& other) const
{
    return EveryHandle(*this, other, [](uintptr_t a, uintptr_t b) { return a == b; });
}
