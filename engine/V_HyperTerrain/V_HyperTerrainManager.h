#pragma once
// The owner of the first-generation hyper-terrains: a pool of sixteen objects handed out by handle, loops over every
// object in use, and the store of strip records all objects draw with. Static only. In this system only the reading
// of older level files makes an object, and destroys it at once.

#include "V_HyperTerrain/V_HyperTerrain.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/containers/V_PoolList.h"
#include "V_Standard/files/V_File.h"

#include <cstdint>

using HVHYPERTERRAINGRID = V_PoolList<V_HyperTerrain>::Node*;

inline constexpr uint32_t V_HYPER_TERRAIN_NUM_GRIDS = 16;
inline constexpr uint32_t V_HYPER_TERRAIN_NUM_STRIPS = 48000;

class V_HyperTerrainManager
{
public:
    // Shuts down first.
    static bool Init();
    static void Shutdown();

    // Null when the pool is exhausted (or not started) or the object cannot be built; the object then goes back.
    static HVHYPERTERRAINGRID CreateFromFile(V_File& file, V_Terrain* pTerrain);
    static HVHYPERTERRAINGRID Create(V_Terrain* pTerrain, uint32_t vertsPerTileEdge, float maxHeight, float minHeight,
                                     uint8_t initialLevel, uint8_t storedLevel, uint32_t animationStepTime,
                                     uint32_t userValue, uint32_t textureID);
    // Nothing for a null handle or one the pool does not have out.
    static void Destroy(HVHYPERTERRAINGRID hGrid);
    static V_HyperTerrain* GetGrid(HVHYPERTERRAINGRID hGrid);
    static uint32_t GetNumGridsInUse();

    static void SetTexturePan0(float u, float v);
    static void SetTexturePan1(float u, float v);
    static void SetDetailTexture(HVTEXTURE hTexture);
    static void SetMaterial(HVMATERIAL hMaterial);
    static void SetAllDirty();
    static void SetFirstLODLevel(uint32_t level);
    static void HideAll();
    static void ShowAll();
    static void RebuildLODBuffers();
    static void DrawAll();
    static void DrawAllBase();
    static void DrawAllAnimated(uint32_t time);

    // The shared strip records. A refill only happens while no object holds any, since the records handed out are
    // still in the objects' lists.
    static void RefillStrips();
    static V_HyperTerrainStrip* TakeStrip();
    static void ReturnStrip(V_HyperTerrainStrip* pStrip);
    static uint32_t GetNumFreeStrips() { return m_FreeStrips.GetSize(); }

private:
    template <typename Action> static void ForEachGrid(Action action);
    template <typename Build> static HVHYPERTERRAINGRID AcquireBuilt(Build build);

    // The free list is declared before the objects so that it outlives them: an object gives its strips back when
    // it is destroyed.
    static V_HyperTerrainStrip m_Strips[V_HYPER_TERRAIN_NUM_STRIPS];
    static V_PointerList<V_HyperTerrainStrip> m_FreeStrips;
    static uint32_t m_NumStripsOut;
    static V_HyperTerrain m_Grids[V_HYPER_TERRAIN_NUM_GRIDS];
    static V_PoolList<V_HyperTerrain> m_GridPool;
};
