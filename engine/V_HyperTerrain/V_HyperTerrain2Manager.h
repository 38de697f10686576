#pragma once
// The owner of the hyper-terrain layers: a pool of four layers handed out by handle, the shared dynamic vertex buffer
// every layer tessellates into, the table of patch sizes and the optional shader effect of every patch draw. Static
// only; the 3D view starts and stops it.

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

using HVHYPERTERRAINLAYER = V_PoolList<V_HyperTerrain2Layer>::Node*;

inline constexpr uint32_t V_HYPER_TERRAIN_NUM_LAYERS = 4;
inline constexpr uint32_t V_HYPER_TERRAIN_BUFFER_VERTICES = 120000;
inline constexpr uint32_t V_HYPER_TERRAIN_NUM_PATCH_SIZES = 10;

class V_HyperTerrain2Manager
{
public:
    // Shuts down first. False when the shared buffer cannot be made.
    static bool Init();
    static void Shutdown();
    static void ResetAll();

    // Null when every layer is in use or the layer cannot start (the layer goes back to the pool).
    static HVHYPERTERRAINLAYER CreateLayer(V_Terrain* pTerrain);
    // Null also when the layer block does not read; the file is then at an undefined position.
    static HVHYPERTERRAINLAYER LoadLayer(V_File& file, V_Terrain* pTerrain);
    // Nothing for a handle the pool does not have out (also after a shut-down).
    static void ReleaseLayer(HVHYPERTERRAINLAYER hLayer);
    static V_HyperTerrain2Layer* GetLayer(HVHYPERTERRAINLAYER hLayer);
    static uint32_t GetNumLayersInUse();

    // -1 past the table.
    static int32_t GetPatchSize(uint32_t index);
    // Kept only when the device runs pixel shaders 1.1; else null.
    static void SetShaderEffect(HVSHADEREFFECT hEffect);
    static HVSHADEREFFECT GetShaderEffect() { return m_hShaderEffect; }
    static HVVERTEXBUFFER GetVertexBuffer() { return m_hVertexBuffer; }

private:
    static V_HyperTerrain2Layer m_Layers[V_HYPER_TERRAIN_NUM_LAYERS];
    static V_PoolList<V_HyperTerrain2Layer> m_LayerPool;
    static HVVERTEXBUFFER m_hVertexBuffer;
    static HVSHADEREFFECT m_hShaderEffect;
    static int32_t m_PatchSizes[V_HYPER_TERRAIN_NUM_PATCH_SIZES];
};
