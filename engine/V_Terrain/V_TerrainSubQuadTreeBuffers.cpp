// The sub-quad-tree's drawing data: the leaf nodes' texture-coordinate lookups.
#include "V_Terrain/V_TerrainSubQuadTree.h"

#include "V_Standard/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <algorithm>

void V_TerrainSubQuadTree::ResetTextureCoordinateLookups()
{
    for (uint32_t i = 0; m_pLeafNodes && i < m_NumLeafNodesAssigned; ++i)
        m_pLeafNodes[i].ResetTextureCoordinateLookups();
}

// Each leaf stores, per pass and stage, where its first vertex's coordinate lies in the stage's coordinate set's
// lookup tables; the other vertices of the leaf follow by table position.
void V_TerrainSubQuadTree::UpdateTextureCoordinateLookups()
{
    V_ASSERT(m_pTerrain);
    if (!m_pTerrain || !m_pLeafNodes)
        return;
    V_Terrain& terrain = *m_pTerrain;
    const uint32_t numPasses = terrain.m_NumDrawPasses;
    const uint32_t numTextureCoordinateSetsForEachBuffer = terrain.m_NumActiveTextureCoordinateSets;
    V_ASSERT(numPasses > 0);
    V_ASSERT(numTextureCoordinateSetsForEachBuffer > 0);
    // A leaf keeps bytes for its first passes and stages only.
    const uint32_t leafPasses = std::min(numPasses, V_TERRAIN_DRAW_PASSES);
    const uint32_t leafStages = std::min(numTextureCoordinateSetsForEachBuffer, V_TERRAIN_DRAW_STAGES_PER_PASS);

    for (uint32_t leafIndex = 0; leafIndex < m_NumLeafNodesAssigned; ++leafIndex)
    {
        V_TerrainSubQuadTreeLeafNode* pLeafNode = &m_pLeafNodes[leafIndex];
        const uint32_t tx = pLeafNode->GetTileX(), ty = pLeafNode->GetTileY();
        // The leaf's first tile within each streamed set's patch.
        uint32_t columns[V_TERRAIN_DRAW_STAGES_PER_PASS], rows[V_TERRAIN_DRAW_STAGES_PER_PASS];
        uint32_t patches[V_TERRAIN_DRAW_STAGES_PER_PASS];
        bool placed[V_TERRAIN_DRAW_STAGES_PER_PASS] = {};
        for (uint32_t k = 0; k < leafStages; ++k)
        {
            const V_TerrainTextureCoordinateSet* pSet = terrain.GetStreamedTextureCoordinateSet(k);
            if (!pSet || pSet->GetNumTilesAcross() == 0 || pSet->GetNumTilesDeep() == 0)
                continue;
            columns[k] = tx % pSet->GetNumTilesAcross();
            rows[k] = ty % pSet->GetNumTilesDeep();
            patches[k] = pSet->GetPatchIndex(tx, ty);
            placed[k] = true;
        }
        for (uint32_t curPassIndex = 0; curPassIndex < leafPasses; ++curPassIndex)
        {
            const V_TerrainDrawPass& pass = terrain.m_pDrawPasses[curPassIndex];
            V_ASSERT(numTextureCoordinateSetsForEachBuffer <= m_pTerrain->m_pDrawPasses[curPassIndex].m_NumStages);
            const bool drawn = curPassIndex < pLeafNode->m_NumPassesToDraw;
            if (drawn)
                m_MaxPassesToDraw = std::max(m_MaxPassesToDraw, pLeafNode->m_NumPassesToDraw);
            for (uint32_t stage = 0; stage < leafStages; ++stage)
            {
                uint8_t& lookupU = pLeafNode->m_BaseLookupU[curPassIndex][stage];
                uint8_t& lookupV = pLeafNode->m_BaseLookupV[curPassIndex][stage];
                lookupU = lookupV = V_TERRAIN_INVALID_TEXTURE_COORD_LOOKUP_VALUE;
                const uint32_t setIndex = pass.m_TextureCoordinateSetIndices[stage];
                if (!drawn || !placed[stage] || setIndex >= terrain.m_NumTextureCoordinateSets)
                    continue;
                const V_TerrainTextureCoordinateSet& set = terrain.m_pTextureCoordinateSets[setIndex];
                const uint32_t vertex = columns[stage] + rows[stage] * set.GetNumVertsAcross();
                const float u = (set.UsesOffsets() ? set.GetUOffset(patches[stage]) : 0.0f) + set.GetCoordinate(vertex, 0);
                const float v = (set.UsesOffsets() ? set.GetVOffset(patches[stage]) : 0.0f) + set.GetCoordinate(vertex, 1);
                uint8_t index = 0;
                if (set.FindULookupIndex(u, index))
                    lookupU = index;
                if (set.FindVLookupIndex(v, index))
                    lookupV = index;
            }
        }
    }
}
