#pragma once
// A terrain's draw pass, and its limits.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_Terrain;

// A terrain of V_TerrainManager's pool.
using HVTERRAIN = V_PoolList<V_Terrain>::Node*;

inline constexpr uint32_t V_TERRAIN_MAX_TEXTURES_PER_PASS = 16;
inline constexpr uint32_t V_TERRAIN_MAX_DRAW_PASSES = 10;

// One draw pass: a material, and per stage the texture channel and the texture coordinate set it draws with.
class V_TerrainDrawPass
{
public:
    HVMATERIAL m_hMaterial = V_INVALID_HANDLE;
    uint32_t m_TextureChannelIndices[V_TERRAIN_MAX_TEXTURES_PER_PASS];
    uint32_t m_TextureCoordinateSetIndices[V_TERRAIN_MAX_TEXTURES_PER_PASS];
    uint32_t m_NumStages = 0;

    V_TerrainDrawPass() { ClearStages(); }
    void ClearStages()
    {
        for (uint32_t stage = 0; stage < V_TERRAIN_MAX_TEXTURES_PER_PASS; ++stage)
            m_TextureChannelIndices[stage] = m_TextureCoordinateSetIndices[stage] = V_MAX_ULONG;
        m_NumStages = 0;
    }
};
