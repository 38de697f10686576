// Draw passes, texture channels, texture coordinate sets and composition of the terrain, and the leaf nodes they
// tell what to draw.
#include "V_Terrain/V_Terrain.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_TerrainGrid.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainTextureChannel.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <algorithm>
#include <cstring>
#include <vector>

// --- Draw passes ------------------------------------------------------------------------------------------------

HVMATERIAL V_Terrain::GetDrawPass(uint32_t passIndex) const
{
    // Two limits apply: m_NumDrawPasses says which passes exist, and V_TERRAIN_MAX_DRAW_PASSES
    // caps the index should the count be larger. A refused index gives V_INVALID_HANDLE, which
    // GetDrawPassMaterial tests for.
    V_ASSERT(passIndex < m_NumDrawPasses);
    return passIndex < m_NumDrawPasses && passIndex < V_TERRAIN_MAX_DRAW_PASSES ? m_pDrawPasses[passIndex].m_hMaterial
                                                                                : V_INVALID_HANDLE;
}

// A pass without a handle and a handle without a material raise different assertions, which tells
// the two causes apart. The caller gets null in both cases and has to test for it.
V_Material* V_Terrain::GetDrawPassMaterial(uint32_t passIndex) const
{
    const HVMATERIAL hMaterial = GetDrawPass(passIndex);
    if (hMaterial == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(u"hMaterial != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    V_Material* pMaterial = V_MaterialManager::GetMaterial(hMaterial);
    if (pMaterial == nullptr)
        V_Assert::RaiseAndBreak(u"pMaterial", V_THIS_FILE, __LINE__, u"");
    return pMaterial;
}

// A pass that does not exist has 0 stages, so a loop over its stages does not run.
uint32_t V_Terrain::GetNumStages(uint32_t passIndex) const
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    return passIndex < m_NumDrawPasses && passIndex < V_TERRAIN_MAX_DRAW_PASSES ? m_pDrawPasses[passIndex].m_NumStages
                                                                                : 0;
}

// The stage is tested against the capacity of the pass, not against its m_NumStages, so the entry
// of a stage that is not in use can be read as well. V_MAX_ULONG answers a refused index and
// cannot be used as a channel index.
uint32_t V_Terrain::GetStageTextureChannel(uint32_t passIndex, uint32_t textureStage) const
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    V_ASSERT(textureStage < V_TERRAIN_MAX_TEXTURES_PER_PASS);
    if (passIndex >= m_NumDrawPasses || passIndex >= V_TERRAIN_MAX_DRAW_PASSES ||
        textureStage >= V_TERRAIN_MAX_TEXTURES_PER_PASS)
        return V_MAX_ULONG;
    return m_pDrawPasses[passIndex].m_TextureChannelIndices[textureStage];
}

uint32_t V_Terrain::GetStageTexCoordSet(uint32_t passIndex, uint32_t textureStage) const
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    V_ASSERT(textureStage < V_TERRAIN_MAX_TEXTURES_PER_PASS);
    if (passIndex >= m_NumDrawPasses || passIndex >= V_TERRAIN_MAX_DRAW_PASSES ||
        textureStage >= V_TERRAIN_MAX_TEXTURES_PER_PASS)
        return V_MAX_ULONG;
    return m_pDrawPasses[passIndex].m_TextureCoordinateSetIndices[textureStage];
}

// Changes the count alone. The channel and coordinate set indices of the stages stay in place, so
// lowering the count and raising it again brings back the former assignments.
void V_Terrain::SetNumStages(uint32_t passIndex, uint32_t numStages)
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    if (passIndex >= m_NumDrawPasses || passIndex >= V_TERRAIN_MAX_DRAW_PASSES)
        return;
    V_ASSERT(numStages < V_TERRAIN_MAX_TEXTURES_PER_PASS);
    if (numStages < V_TERRAIN_MAX_TEXTURES_PER_PASS)
        m_pDrawPasses[passIndex].m_NumStages = numStages;
}

// The index is stored only if the channel exists at the time of the call, so the channels have to
// be there before the stages are assigned. The stage may lie beyond m_NumStages, which lets it be
// assigned before the count is raised.
void V_Terrain::SetStageTextureChannel(uint32_t passIndex, uint32_t textureStage, uint32_t textureChannelIndex)
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    V_ASSERT(textureStage < V_TERRAIN_MAX_TEXTURES_PER_PASS);
    if (passIndex >= m_NumDrawPasses || passIndex >= V_TERRAIN_MAX_DRAW_PASSES ||
        textureStage >= V_TERRAIN_MAX_TEXTURES_PER_PASS)
        return;
    V_ASSERT((textureChannelIndex < m_NumTextureChannels) || (textureChannelIndex == V_MAX_ULONG));
    if (textureChannelIndex < m_NumTextureChannels)
        m_pDrawPasses[passIndex].m_TextureChannelIndices[textureStage] = textureChannelIndex;
}

// The set must already exist, as with channels. SetTextureOffsets compares the index stored here
// with the edited set to find out how many passes a leaf has to draw.
void V_Terrain::SetStageTexCoordSet(uint32_t passIndex, uint32_t textureStage, uint32_t texCoordSetIndex)
{
    V_ASSERT(passIndex < m_NumDrawPasses);
    V_ASSERT(textureStage < V_TERRAIN_MAX_TEXTURES_PER_PASS);
    if (passIndex >= m_NumDrawPasses || passIndex >= V_TERRAIN_MAX_DRAW_PASSES ||
        textureStage >= V_TERRAIN_MAX_TEXTURES_PER_PASS)
        return;
    V_ASSERT((texCoordSetIndex < m_NumTextureCoordinateSets) || (texCoordSetIndex == V_MAX_ULONG));
    if (texCoordSetIndex < m_NumTextureCoordinateSets)
        m_pDrawPasses[passIndex].m_TextureCoordinateSetIndices[textureStage] = texCoordSetIndex;
}

// --- Texture channels -------------------------------------------------------------------------------------------

bool V_Terrain::CheckTextureChannel(uint32_t textureChannelIndex) const
{
    // Asserts and reports in one, so the forwarding methods below need no test of their own: on
    // false a getter returns a neutral value and a setter does nothing.
    V_ASSERT(textureChannelIndex < m_NumTextureChannels);
    V_ASSERT(m_pTextureChannels);
    return textureChannelIndex < m_NumTextureChannels && m_pTextureChannels;
}

// The pointer leads into the terrain's own array, so the caller must not free it; null means that
// the index was refused.
V_TerrainTextureChannel* V_Terrain::GetTextureChannel(uint32_t textureChannelIndex)
{
    return CheckTextureChannel(textureChannelIndex) ? &m_pTextureChannels[textureChannelIndex] : nullptr;
}

uint32_t V_Terrain::GetNumTilesAcrossPerTexture(uint32_t textureChannelIndex) const
{
    return CheckTextureChannel(textureChannelIndex)
               ? m_pTextureChannels[textureChannelIndex].GetNumTilesAcrossPerTexture()
               : 0;
}

uint32_t V_Terrain::GetNumTilesDeepPerTexture(uint32_t textureChannelIndex) const
{
    return CheckTextureChannel(textureChannelIndex)
               ? m_pTextureChannels[textureChannelIndex].GetNumTilesDeepPerTexture()
               : 0;
}

// A refused index answers false, the same as a channel that is not common to the terrain.
bool V_Terrain::IsChannelCommonToEntireTerrain(uint32_t textureChannelIndex) const
{
    return CheckTextureChannel(textureChannelIndex) &&
           m_pTextureChannels[textureChannelIndex].IsCommonToEntireTerrain();
}

HVTEXTURE V_Terrain::GetChannelTextureAt(uint32_t textureChannelIndex, uint32_t x, uint32_t y) const
{
    return CheckTextureChannel(textureChannelIndex) ? m_pTextureChannels[textureChannelIndex].GetTextureAt(x, y)
                                                    : V_INVALID_HANDLE;
}

int32_t V_Terrain::GetChannelTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY) const
{
    return CheckTextureChannel(textureChannelIndex)
               ? m_pTextureChannels[textureChannelIndex].GetTextureIDAt(tileX, tileY)
               : V_INVALID_RESOURCE_ID;
}

// Goes through the tile form, so the range check and the fallback identifier stay in one place.
int32_t V_Terrain::GetChannelTextureIDAtPosition(uint32_t textureChannelIndex, float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(this, x, y, tileX, tileY);
    return GetChannelTextureIDAt(textureChannelIndex, tileX, tileY);
}

void V_Terrain::SetChannelEnabled(uint32_t textureChannelIndex, bool enabled)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetEnabled(enabled);
}

void V_Terrain::SetChannelTextureID(uint32_t textureChannelIndex, int32_t textureID)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetAllTextureIDs(textureID);
}

void V_Terrain::SetChannelTextureIDAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, int32_t textureID)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetTextureIDAt(tileX, tileY, textureID);
}

void V_Terrain::SetChannelTextureIDAtPosition(uint32_t textureChannelIndex, float x, float y, int32_t textureID)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetTextureIDAtPosition(x, y, textureID);
}

// Through a temporary channel: each copy loads its own references by identifier.
void V_Terrain::SwapTextureChannels(uint32_t sourceTextureChannelIndex, uint32_t targetTextureChannelIndex)
{
    V_ASSERT(sourceTextureChannelIndex < m_NumTextureChannels);
    V_ASSERT(targetTextureChannelIndex < m_NumTextureChannels);
    V_ASSERT(m_pTextureChannels);
    if (sourceTextureChannelIndex >= m_NumTextureChannels || targetTextureChannelIndex >= m_NumTextureChannels ||
        !m_pTextureChannels)
        return;
    V_TerrainTextureChannel temporary;
    // The source has to be saved first, since the next assignment overwrites it and the target is
    // then filled from the saved copy.
    temporary = m_pTextureChannels[sourceTextureChannelIndex];
    m_pTextureChannels[sourceTextureChannelIndex] = m_pTextureChannels[targetTextureChannelIndex];
    m_pTextureChannels[targetTextureChannelIndex] = temporary;
    temporary.Reset();
}

void V_Terrain::SetChannelTexture(uint32_t textureChannelIndex, HVTEXTURE hTexture)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetAllTextures(hTexture);
}

void V_Terrain::SetChannelTextureAt(uint32_t textureChannelIndex, uint32_t tileX, uint32_t tileY, HVTEXTURE hTexture)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetTextureAt(tileX, tileY, hTexture);
}

void V_Terrain::SetChannelTextureAtPosition(uint32_t textureChannelIndex, float x, float y, HVTEXTURE hTexture)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetTextureAtPosition(x, y, hTexture);
}

void V_Terrain::SetChannelTilesPerTexture(uint32_t textureChannelIndex, uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    if (CheckTextureChannel(textureChannelIndex))
        m_pTextureChannels[textureChannelIndex].SetNumTilesPerTexture(numTilesAcross, numTilesDeep);
}

// --- Texture coordinate sets ------------------------------------------------------------------------------------

bool V_Terrain::CheckTextureCoordinateSet(uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    V_ASSERT(m_pTextureCoordinateSets);
    return texCoordSetIndex < m_NumTextureCoordinateSets && m_pTextureCoordinateSets;
}

V_TerrainTextureCoordinateSet* V_Terrain::GetTextureCoordinateSet(uint32_t texCoordSetIndex)
{
    return CheckTextureCoordinateSet(texCoordSetIndex) ? &m_pTextureCoordinateSets[texCoordSetIndex] : nullptr;
}

uint32_t V_Terrain::GetTexCoordSetTilesAcross(uint32_t texCoordSetIndex) const
{
    return CheckTextureCoordinateSet(texCoordSetIndex) ? m_pTextureCoordinateSets[texCoordSetIndex].GetNumTilesAcross()
                                                       : 0;
}

uint32_t V_Terrain::GetTexCoordSetTilesDeep(uint32_t texCoordSetIndex) const
{
    return CheckTextureCoordinateSet(texCoordSetIndex) ? m_pTextureCoordinateSets[texCoordSetIndex].GetNumTilesDeep()
                                                       : 0;
}

// The check is made only for its assertion. Sets store (u, v) pairs, so the answer is 2 whatever
// the index.
uint32_t V_Terrain::GetNumTextureCoordinates(uint32_t texCoordSetIndex) const
{
    CheckTextureCoordinateSet(texCoordSetIndex);
    return V_TERRAIN_NUM_TEXTURE_COORDS;
}

// Vertices are numbered row by row: a patch of 4 tiles across has 5 vertices per row, so (2, 3) is
// entry 2 + 3 × 5 = 17. SetTextureCoordinateU writes by the same formula, and the two must stay in
// step.
float V_Terrain::GetTexCoordU(uint32_t vertX, uint32_t vertY, uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return 0.0f;
    const V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[texCoordSetIndex];
    V_ASSERT(vertX < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsAcross());
    V_ASSERT(vertY < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsDeep());
    return set.GetCoordinate(vertX + vertY * set.GetNumVertsAcross(), 0);
}

// Uses the numbering of GetTexCoordU; the final argument 1 selects V.
float V_Terrain::GetTexCoordV(uint32_t vertX, uint32_t vertY, uint32_t texCoordSetIndex) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return 0.0f;
    const V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[texCoordSetIndex];
    V_ASSERT(vertX < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsAcross());
    V_ASSERT(vertY < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsDeep());
    return set.GetCoordinate(vertX + vertY * set.GetNumVertsAcross(), 1);
}

// column and row are tiles of the terrain, not patch numbers. On a refused index u and v keep what
// the caller put in them, so they need a value before the call.
void V_Terrain::GetTextureOffsets(uint32_t texCoordSetIndex, uint32_t column, uint32_t row, float& u, float& v) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    u = m_pTextureCoordinateSets[texCoordSetIndex].GetUOffsetAt(column, row);
    v = m_pTextureCoordinateSets[texCoordSetIndex].GetVOffsetAt(column, row);
}

// As in GetTextureOffsets, u and v are left alone on a refused index. The set resolves the
// position with the terrain it was initialised with, once for each of the two offsets.
void V_Terrain::GetTextureOffsetsAt(uint32_t texCoordSetIndex, float x, float y, float& u, float& v) const
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    u = m_pTextureCoordinateSets[texCoordSetIndex].GetUOffsetAtPosition(x, y);
    v = m_pTextureCoordinateSets[texCoordSetIndex].GetVOffsetAtPosition(x, y);
}

// The array pointer is part of the loop condition, so a terrain without sets passes quietly. Patch
// sizes and offsets are kept; only the coordinates return to their defaults.
void V_Terrain::ResetTextureCoordinateSets()
{
    for (uint32_t i = 0; m_pTextureCoordinateSets && i < m_NumTextureCoordinateSets; ++i)
        m_pTextureCoordinateSets[i].SetDefaultCoordinates();
}

void V_Terrain::ResetTextureCoordinateSet(uint32_t texCoordSetIndex)
{
    if (CheckTextureCoordinateSet(texCoordSetIndex))
        m_pTextureCoordinateSets[texCoordSetIndex].SetDefaultCoordinates();
}

// V runs against the row order, so startV ends up on the last row of the patch and endV on the
// first.
void V_Terrain::SetTextureCoordinateRange(uint32_t texCoordSetIndex, float startU, float startV, float endU, float endV)
{
    if (CheckTextureCoordinateSet(texCoordSetIndex))
        m_pTextureCoordinateSets[texCoordSetIndex].SetCoordinateRange(startU, startV, endU, endV);
}

// A size that differs from the present one discards the set's coordinates and offsets and changes
// how many patches cover the terrain, so a patch index obtained earlier no longer applies.
void V_Terrain::SetTextureCoordinateSetTiles(uint32_t texCoordSetIndex, uint32_t numTilesAcross, uint32_t numTilesDeep)
{
    if (CheckTextureCoordinateSet(texCoordSetIndex))
        m_pTextureCoordinateSets[texCoordSetIndex].SetNumTiles(numTilesAcross, numTilesDeep);
}

void V_Terrain::SetTextureCoordinateU(uint32_t texCoordSetIndex, uint32_t vertX, uint32_t vertY, float value)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[texCoordSetIndex];
    V_ASSERT(vertX < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsAcross());
    V_ASSERT(vertY < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsDeep());
    // Both axes are tested because the flat index would hide an X past the end of its row: with 5
    // vertices across, (5, 0) becomes entry 5, which belongs to (0, 1).
    if (vertX < set.GetNumVertsAcross() && vertY < set.GetNumVertsDeep())
        set.SetCoordinate(vertY * set.GetNumVertsAcross() + vertX, 0, value);
}

void V_Terrain::SetTextureCoordinateV(uint32_t texCoordSetIndex, uint32_t vertX, uint32_t vertY, float value)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[texCoordSetIndex];
    V_ASSERT(vertX < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsAcross());
    V_ASSERT(vertY < m_pTextureCoordinateSets[texCoordSetIndex].GetNumVertsDeep());
    // Tested per axis for the same reason as in SetTextureCoordinateU.
    if (vertX < set.GetNumVertsAcross() && vertY < set.GetNumVertsDeep())
        set.SetCoordinate(vertY * set.GetNumVertsAcross() + vertX, 1, value);
}

// The leaf at the tile draws at least up to the last pass that uses the edited set.
void V_Terrain::SetTextureOffsets(uint32_t texCoordSetIndex, uint32_t column, uint32_t row, float u, float v)
{
    V_ASSERT(texCoordSetIndex < m_NumTextureCoordinateSets);
    if (texCoordSetIndex >= m_NumTextureCoordinateSets)
        return;
    V_TerrainTextureCoordinateSet& set = m_pTextureCoordinateSets[texCoordSetIndex];
    set.SetOffsetsAt(column, row, u, v);
    // Every leaf whose first tile lies in the patch reads its offsets; the last patch of a row or column takes the
    // tiles past the set's patches.
    const auto patchSpan =
        [](uint32_t tile, uint32_t tilesPerPatch, uint32_t numPatches, uint32_t& first, uint32_t& last)
    {
        // With 64 tiles per patch and 2 patches, tile 10 gives patch 0 and tiles 0 to 63. Tile 100
        // gives patch 1, from 64 to V_MAX_ULONG. Tile 200 divides to 3, is cut back to patch 1 and
        // gets the same span. With no tiles per patch the span covers everything, and the test
        // also avoids a division by 0.
        const uint32_t patch =
            tilesPerPatch == 0 || numPatches == 0 ? 0 : std::min(tile / tilesPerPatch, numPatches - 1);
        first = patch * tilesPerPatch;
        last = tilesPerPatch == 0 || patch + 1 >= numPatches ? V_MAX_ULONG : first + tilesPerPatch - 1;
    };
    V_TerrainVertexRect patchTiles;
    patchSpan(column, set.GetNumTilesAcross(), set.GetNumSetsAcross(), patchTiles.x0, patchTiles.x1);
    patchSpan(row, set.GetNumTilesDeep(), set.GetNumSetsDeep(), patchTiles.y0, patchTiles.y1);
    // Noted before the leaf is looked up: the other leaves of the patch are affected even when
    // there is no leaf at this tile.
    NoteLookupsChanged(patchTiles);
    V_TerrainSubQuadTreeLeafNode* pLeafNode = GetLeafNodeAt(column, row);
    if (!pLeafNode)
        return;
    // Starts at 1, so the leaf keeps at least one pass even if no stage uses the set. The search
    // does not stop at a match but lets later passes overwrite the number: a set used in passes 0
    // and 2 gives 3.
    uint32_t passes = 1;
    const uint32_t numPasses = std::min(m_NumDrawPasses, V_TERRAIN_MAX_DRAW_PASSES);
    for (uint32_t pass = 0; pass < numPasses; ++pass)
    {
        const V_TerrainDrawPass& drawPass = m_pDrawPasses[pass];
        for (uint32_t stage = 0; stage < drawPass.m_NumStages && stage < V_TERRAIN_MAX_TEXTURES_PER_PASS; ++stage)
            if (drawPass.m_TextureCoordinateSetIndices[stage] == texCoordSetIndex)
                passes = pass + 1;
    }
    // The count only rises here: a leaf that already draws 4 passes keeps them when 3 would do.
    // SetLeafNodeSinglePass is what brings it back to 1.
    pLeafNode->m_NumPassesToDraw = std::max(pLeafNode->m_NumPassesToDraw, passes);
}

void V_Terrain::SetTextureOffsetsAtPosition(uint32_t texCoordSetIndex, float x, float y, float u, float v)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(this, x, y, tileX, tileY);
    SetTextureOffsets(texCoordSetIndex, tileX, tileY, u, v);
}

// --- Leaf nodes -------------------------------------------------------------------------------------------------

V_TerrainSubQuadTreeLeafNode* V_Terrain::GetLeafNodeAt(uint32_t column, uint32_t row)
{
    // Null answers a tile outside the terrain and a terrain that has no sub-quad-trees yet. The
    // zero sizes have to be caught before the divisions below.
    if (m_NumTilesAcrossPerSubQuadTree == 0 || m_NumTilesDeepPerSubQuadTree == 0 || column >= m_NumTilesAcross ||
        row >= m_NumTilesDeep || m_SuperQuadTree.GetNumSubQuadTrees() == 0)
        return nullptr;
    // With 16 tiles per sub-quad-tree, column 37 lies in tree 37 / 16 = 2, and its column within
    // that tree is 37 - 2 × 16 = 5.
    const uint32_t i = column / m_NumTilesAcrossPerSubQuadTree, j = row / m_NumTilesDeepPerSubQuadTree;
    V_TerrainSubQuadTree* pSubQuadTree = m_SuperQuadTree.GetSubQuadTree(i, j);
    if (!pSubQuadTree)
        return nullptr;
    const uint32_t leafNodeIndex = pSubQuadTree->GetLeafNodeIndex(column - i * m_NumTilesAcrossPerSubQuadTree,
                                                                  row - j * m_NumTilesDeepPerSubQuadTree);
    // An index at or past the assigned count has no leaf behind it, so it becomes null, which the
    // callers test for.
    return leafNodeIndex < pSubQuadTree->GetNumLeafNodesAssigned() ? pSubQuadTree->GetLeafNode(leafNodeIndex) : nullptr;
}

// Takes back the pass count that SetTextureOffsets may have raised. The offsets themselves stay as
// they are, and a tile without a leaf is ignored.
void V_Terrain::SetLeafNodeSinglePass(uint32_t column, uint32_t row)
{
    if (V_TerrainSubQuadTreeLeafNode* pLeafNode = GetLeafNodeAt(column, row))
    {
        pLeafNode->m_NumPassesToDraw = 1;
        // The rectangle's last column and row are inclusive, so equal corners describe a single
        // tile.
        NoteLookupsChanged({column, row, column, row});
    }
}

void V_Terrain::SetLeafNodeSinglePassAt(float x, float y)
{
    SetLeafNodeSinglePass(ToColumn(x), ToRow(y));
}

void V_Terrain::RefreshLeafNodeTextures()
{
    // Walking the leaves where they lie, not tile by tile through the trees, keeps their records streaming from
    // memory: a large terrain's leaves do not fit the caches.
    m_LeafTexturesPending = false;
    m_SuperQuadTree.UpdateAllLeafNodeTextures();
}

// Uses the rasterizer's current view; the overload below takes a frustum that the caller already
// has.
void V_Terrain::UpdateBoundingSpheres(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    UpdateBoundingSpheres(subQuadTrees, frustum);
}

// Refreshes the spheres first and the visibility after them, because the walk depends on the
// spheres. Each tree should be listed once: the refreshes can run at the same time, and a tree
// listed twice would be worked on by two of them.
void V_Terrain::UpdateBoundingSpheres(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees, const V_Frustum& frustum)
{
    // The noted height changes must reach the trees before their stale vertices are counted and
    // their spheres refreshed.
    DistributeSphereChanges();
    // Each tree refreshes only its own spheres, reading the heights: a brush step's trees are refreshed side by side.
    thread_local std::vector<V_TerrainSubQuadTree*> s_Trees;
    // Named by reference: a helper thread would find its own, empty, list under the thread-local's name.
    std::vector<V_TerrainSubQuadTree*>& trees = s_Trees;
    // The list outlives the call so that its storage is reused, and it therefore still holds the
    // trees of the previous call.
    trees.clear();
    uint64_t staleVertices = 0;
    V_PointerList<V_TerrainSubQuadTree>::Node* hNode = nullptr;
    for (V_TerrainSubQuadTree* pSubQuadTree = subQuadTrees.GetHead(hNode); pSubQuadTree;
         pSubQuadTree = subQuadTrees.GetNextNode(hNode, hNode))
    {
        trees.push_back(pSubQuadTree);
        // The work is measured in stale vertices rather than trees: the sum decides how many
        // threads are worth starting, so a small edit need not pay for many.
        staleVertices += pSubQuadTree->GetNumStaleSphereVertices();
    }
    V_ParallelFor(
        static_cast<uint32_t>(trees.size()), [&](uint32_t i) { trees[i]->RefreshBoundingSpheres(); },
        V_ParallelThreadsFor(staleVertices, V_SPHERE_VERTS_PER_THREAD));
    // Under the frustum of the last walk only the refreshed trees can list other leaves: they alone walk again.
    bool sameFrustum = m_HasVisibilityFrustum;
    // Without an earlier walk the flag is false and the loop is skipped. The planes are compared
    // bit by bit, so even 0 and -0 count as different, which costs a full walk but no correctness.
    // Normal and distance are compared separately so that no bytes beyond the four floats take
    // part.
    for (uint32_t i = 0; sameFrustum && i < V_FRUSTUM_PLANE_TOTAL; ++i)
        sameFrustum =
            std::memcmp(&m_VisibilityPlanes[i].m_Normal, &frustum.m_Planes[i].m_Normal, 3 * sizeof(float)) == 0 &&
            std::memcmp(&m_VisibilityPlanes[i].d, &frustum.m_Planes[i].d, sizeof(float)) == 0;
    // A full walk also records the new planes for the next comparison. The partial walk needs no
    // such step, as its planes equal the recorded ones.
    if (!sameFrustum)
        UpdateVisibility(frustum);
    else
        m_SuperQuadTree.RewalkVisibility(subQuadTrees, frustum);
}

void V_Terrain::UpdateSuperQuadTreeBounds()
{
    // Every height write is noted, so the trees recompute only the leaves whose heights moved: an opened level's
    // spheres, computed as it was laid out, are not computed again when the editor takes it up.
    DistributeSphereChanges();
    m_SuperQuadTree.UpdateBoundingSpheres();
    // Comes last because the walk has to see the new spheres. It uses the rasterizer's current
    // frustum and goes over the whole terrain.
    UpdateVisibility();
}

void V_Terrain::DrawLeafNodeSpheres()
{
    if (!m_ShowLeafNodeSpheres)
        return;
    // The former lighting state is kept and put back at the end, so the drawing that follows finds
    // it unchanged.
    const bool wasLit = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hNode = nullptr;
    V_PointerList<V_TerrainSubQuadTreeLeafNode>& visible = GetVisibleLeafNodes();
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = visible.GetHead(hNode); pLeaf; pLeaf = visible.GetNextNode(hNode, hNode))
    {
        V_Vector centre;
        float radius = 0.0f;
        // The leaf's offsets count from the first tile of its own tree, so the tree is asked for
        // the sphere.
        pLeaf->m_pSubQuadTree->GetLeafBoundingSphere(pLeaf->m_TileOffsetX, pLeaf->m_TileOffsetY, centre, radius);
        V_Matrix world;
        // One sphere of radius 1 serves all leaves: the matrix scales it to the leaf's radius, and
        // the translation is set after the scale so that the centre itself is not scaled.
        world.SetIdentity();
        world.Scale(radius, radius, radius);
        world.SetTranslation(centre);
        V_Rasterizer::SetWorldMatrix(world);
        V_RUTSphere::DrawWire(1.0f, V_COLOR_RED, 10, 8, 20);
    }
    V_Rasterizer::EnableLighting(wasLit);
}

// Draws over the visible leaves only. The quad tree display is a setting of the terrain, while
// grid and normals are chosen per call; any one of the three is enough to draw.
void V_Terrain::DrawDebugLines(bool grid, bool normals)
{
    if (!m_ShowQuadTree && !grid && !normals)
        return;
    // Raises the lines a little above the ground so that they do not lie in the surface they
    // describe.
    constexpr float kLift = 0.05f;
    constexpr float kNormalLength = 1.0f;
    constexpr DWORD kLeafColor = 0xFFFFFF00;
    constexpr DWORD kSubQuadTreeColor = 0xFFFF2020;
    constexpr DWORD kGridColor = 0xFFFFFFFF;
    constexpr DWORD kNormalColor = 0xFF3060FF;
    const bool wasLit = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_Matrix world;
    // An identity matrix, since the vertex positions are handed over as they are and a matrix left
    // from earlier drawing would move them.
    world.SetIdentity();
    V_Rasterizer::SetWorldMatrix(world);
    const uint32_t across = GetNumTilesAcrossPerLeafNode();
    const uint32_t deep = GetNumTilesDeepPerLeafNode();
    const auto point = [this](uint32_t x, uint32_t y)
    {
        V_Vector position;
        GetVertexPosition(x, y, position);
        position.z += kLift;
        return position;
    };
    {
        // The braces end the batch's life before the lighting is put back. No other call here
        // finishes it, so moving the restore inside them could change how the lines are drawn.
        V_RUTColorBatch lines(V_RUT_VB_LINE, D3DPT_LINELIST);
        // A line of vertices from (x, y), count steps along (dx, dy).
        const auto edge = [&lines, &point](uint32_t x, uint32_t y, uint32_t dx, uint32_t dy, uint32_t count,
                                           DWORD color)
        {
            // Each step adds both of its end points, as a line list needs: an edge of 4 tiles
            // gives 4 segments and 8 vertices. Going tile by tile makes the line follow the
            // heights.
            for (uint32_t step = 0; step < count; ++step)
            {
                lines.Add(point(x + dx * step, y + dy * step), color);
                lines.Add(point(x + dx * (step + 1), y + dy * (step + 1)), color);
            }
        };
        V_PointerList<V_TerrainSubQuadTreeLeafNode>::Node* hNode = nullptr;
        V_PointerList<V_TerrainSubQuadTreeLeafNode>& visible = GetVisibleLeafNodes();
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = visible.GetHead(hNode); pLeaf;
             pLeaf = visible.GetNextNode(hNode, hNode))
        {
            // The tree's first tile plus the leaf's offset gives coordinates over the whole
            // terrain, which point and the border test below expect.
            const uint32_t x0 = pLeaf->m_pSubQuadTree->GetFirstTileX() + pLeaf->m_TileOffsetX;
            const uint32_t y0 = pLeaf->m_pSubQuadTree->GetFirstTileY() + pLeaf->m_TileOffsetY;
            if (grid)
            {
                // Only the inner lines are drawn here, 3 each way in a leaf of 4 × 4 tiles; the
                // four borders come from the block below.
                for (uint32_t row = 1; row < deep; ++row)
                    edge(x0, y0 + row, 1, 0, across, kGridColor);
                for (uint32_t column = 1; column < across; ++column)
                    edge(x0 + column, y0, 0, 1, deep, kGridColor);
            }
            // The borders belong to both displays. With grid alone they take the grid colour, so
            // they look like the inner lines. A border between two visible leaves is drawn by
            // both.
            if (m_ShowQuadTree || grid)
            {
                // An edge on a sub-quad-tree's border is red while the quad tree shows.
                const DWORD plain = m_ShowQuadTree ? kLeafColor : kGridColor;
                // With 16 tiles per sub-quad-tree, an edge at 32 is a multiple and turns red,
                // while one at 36 keeps the plain colour. The test for 0 comes before the
                // remainder to avoid a division by 0.
                const auto colorOf = [this, plain](uint32_t tile, uint32_t perSubQuadTree)
                { return m_ShowQuadTree && perSubQuadTree > 0 && tile % perSubQuadTree == 0 ? kSubQuadTreeColor : plain; };
                const uint32_t subAcross = GetNumTilesAcrossPerSubQuadTree();
                const uint32_t subDeep = GetNumTilesDeepPerSubQuadTree();
                // The colour of each edge depends on the coordinate that stays fixed along it: the
                // row for horizontal edges, the column for vertical ones.
                edge(x0, y0, 1, 0, across, colorOf(y0, subDeep));
                edge(x0, y0 + deep, 1, 0, across, colorOf(y0 + deep, subDeep));
                edge(x0, y0, 0, 1, deep, colorOf(x0, subAcross));
                edge(x0 + across, y0, 0, 1, deep, colorOf(x0 + across, subAcross));
            }
            // The loops include the far edge, since a leaf of 4 × 4 tiles has 5 × 5 = 25 vertices.
            // Vertices on a border shared by two visible leaves are drawn twice.
            if (normals)
                for (uint32_t y = y0; y <= y0 + deep; ++y)
                    for (uint32_t x = x0; x <= x0 + across; ++x)
                    {
                        V_Vector normal;
                        GetVertexNormal(x, y, normal);
                        const V_Vector from = point(x, y);
                        lines.Add(from, kNormalColor);
                        lines.Add(from + normal * kNormalLength, kNormalColor);
                    }
        }
    }
    V_Rasterizer::EnableLighting(wasLit);
}

void V_Terrain::UpdateVisibility()
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    UpdateVisibility(frustum);
}

// Keeps a copy of the planes it walks with, against which UpdateBoundingSpheres decides whether a
// partial walk will do.
void V_Terrain::UpdateVisibility(const V_Frustum& frustum)
{
    m_HasVisibilityFrustum = true;
    for (uint32_t i = 0; i < V_FRUSTUM_PLANE_TOTAL; ++i)
        m_VisibilityPlanes[i] = frustum.m_Planes[i];
    m_SuperQuadTree.UpdateVisibility(frustum);
    // The list is only marked as out of date; GetVisibleLeafNodes rebuilds it when somebody asks,
    // so several updates without a reader cost no sorting.
    m_VisibleLeafNodesListed = false;
}

// Builds the list on the first request after a walk and hands out the same one until the next. The
// list is refilled in place, so a node taken from it must not be kept across a visibility update.
V_PointerList<V_TerrainSubQuadTreeLeafNode>& V_Terrain::GetVisibleLeafNodes()
{
    if (!m_VisibleLeafNodesListed)
    {
        m_VisibleLeafNodesListed = true;
        m_VisibleLeafNodes.RemoveAll();
        for (V_TerrainSubQuadTreeLeafNode* pLeaf : m_VisibleLeafWalk)
            m_VisibleLeafNodes.AddTail(pLeaf);
        // Fewer than two leaves are already in order.
        if (m_VisibleLeafNodes.GetSize() >= 2)
            m_VisibleLeafNodes.Sort(true);
    }
    return m_VisibleLeafNodes;
}

// Empties the walk as well as the list; otherwise a later rebuild would bring the old leaves back.
// The flag is set because an empty list already matches an empty walk.
void V_Terrain::ClearVisibleLeafNodes()
{
    m_VisibleLeafNodes.RemoveAll();
    m_VisibleLeafWalk.clear();
    m_VisibleLeafNodesListed = true;
}

// --- Composition ------------------------------------------------------------------------------------------------

uint32_t V_Terrain::GetNumTilesAcrossPerComposition() const
{
    return m_CompositionChannel.GetNumTilesAcrossPerComposition();
}

uint32_t V_Terrain::GetNumTilesDeepPerComposition() const
{
    return m_CompositionChannel.GetNumTilesDeepPerComposition();
}

// Takes a tile, while SetCompositionAt takes a position; both leave the mapping to a composition
// cell, which may span several tiles, to the channel.
void V_Terrain::SetComposition(uint32_t column, uint32_t row, uint8_t value)
{
    m_CompositionChannel.SetCompositionAtTile(column, row, value);
}

void V_Terrain::SetCompositionAt(float x, float y, uint8_t value)
{
    m_CompositionChannel.SetCompositionAt(x, y, value);
}

// Two steps: the channel gives the key painted at the position, and the table leads from the key
// to the type that carries the value.
uint32_t V_Terrain::GetCompositionTypeValueAt(float x, float y) const
{
    const uint8_t key = m_CompositionChannel.GetCompositionAt(x, y);
    const V_CopyList<V_TerrainCompositionType>::Node* hCompositionTypeNode = m_CompositionTypeTable[key];
    // A key the terrain set does not define (painted under another set) has no value.
    if (!hCompositionTypeNode)
        return 0;
    // A type may itself have the value 0, so a result of 0 does not prove that the key is
    // undefined.
    return hCompositionTypeNode->element.m_Value;
}
