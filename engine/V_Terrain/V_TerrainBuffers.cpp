// What the terrain's drawing needs: the coordinate sets it streams and their vertex layout.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/V_Assert.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <algorithm>
#include <iterator>

void V_Terrain::CollectActiveTextureCoordinateSets()
{
    m_StaticVertexFormat = V_TERRAIN_STATIC_VERTEX_FORMAT;
    m_DynamicVertexFormat = 0;
    std::fill(std::begin(m_TextureCoordinateSetStreams), std::end(m_TextureCoordinateSetStreams), V_MAX_ULONG);

    uint32_t numDistinct = 0;
    const uint32_t numPasses = std::min(m_NumDrawPasses, V_TERRAIN_MAX_DRAW_PASSES);
    for (uint32_t pass = 0; pass < numPasses; ++pass)
    {
        const V_TerrainDrawPass& drawPass = m_pDrawPasses[pass];
        for (uint32_t stage = 0; stage < std::min(drawPass.m_NumStages, V_TERRAIN_MAX_TEXTURES_PER_PASS); ++stage)
        {
            const uint32_t setIndex = drawPass.m_TextureCoordinateSetIndices[stage];
            if (setIndex == V_MAX_ULONG || numDistinct == V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS ||
                std::find(m_ActiveTextureCoordinateSets, m_ActiveTextureCoordinateSets + numDistinct, setIndex) !=
                    m_ActiveTextureCoordinateSets + numDistinct)
                continue;
            m_ActiveTextureCoordinateSets[numDistinct++] = setIndex;
        }
    }
    if (numDistinct >= m_NumActiveTextureCoordinateSets && m_NumActiveTextureCoordinateSets > 0)
    {
        if (m_NumActiveTextureCoordinateSets <= V_TERRAIN_MAX_STREAMED_COORDINATE_SETS)
            m_DynamicVertexFormat |= m_NumActiveTextureCoordinateSets << 8;
        else
            V_WARNING(u"Invalid number of texture coordinate sets active in the pass structure");
    }
    m_NumDistinctTextureCoordinateSets = numDistinct;

    // At least one position, then up to the active count.
    uint32_t position = 0;
    for (uint32_t i = 0; i < numDistinct; ++i)
    {
        if (m_ActiveTextureCoordinateSets[i] < m_NumTextureCoordinateSets)
            m_pTextureCoordinateSets[m_ActiveTextureCoordinateSets[i]].SetStreamIndex(position);
        m_TextureCoordinateSetStreams[position++] = m_ActiveTextureCoordinateSets[i];
        if (position >= m_NumActiveTextureCoordinateSets)
            break;
    }
}

uint32_t V_Terrain::GetDistinctTextureCoordinateSet(uint32_t position) const
{
    return position < m_NumDistinctTextureCoordinateSets ? m_ActiveTextureCoordinateSets[position] : V_MAX_ULONG;
}

V_TerrainTextureCoordinateSet* V_Terrain::GetStreamedTextureCoordinateSet(uint32_t position) const
{
    if (position >= V_TERRAIN_MAX_ACTIVE_COORDINATE_SETS)
        return nullptr;
    const uint32_t setIndex = m_TextureCoordinateSetStreams[position];
    return setIndex < m_NumTextureCoordinateSets ? &m_pTextureCoordinateSets[setIndex] : nullptr;
}

void V_Terrain::ResetTextureCoordinateLookups()
{
    m_SuperQuadTree.ResetTextureCoordinateLookups();
}

void V_Terrain::UpdateTextureCoordinateLookups()
{
    m_SuperQuadTree.UpdateTextureCoordinateLookups();
}

void V_Terrain::UpdateTextureCoordinateLookups(V_PointerList<V_TerrainSubQuadTree>& subQuadTrees)
{
    V_TerrainSuperQuadTree::UpdateTextureCoordinateLookups(subQuadTrees);
}
