// Reads arbitrary bytes as a terrain layer's hyper-terrain block, from memory, into a layer of the running manager
// over one terrain: every outcome must be a clean layer or none, and a refused block must give its layer back.
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"
#include "game/Level.h"
#include "sampledata/level/SampleLevel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The rasterizer runs headless, as in the tests: a layer makes a material. The terrain is the sample level's.
V_Terrain* StartOnce()
{
    static Level* pLevel = []
    {
        FuzzStartHeadlessRasterizer();
        V_TerrainManager::Init(1, V_TerrainArchives());
        V_HyperTerrain2Manager::Init();
        Level* pNew = new Level;
        SampleLevel::AddTerrainLayers(*pNew, 1, 64.0f, 64.0f);
        return pNew;
    }();
    return pLevel->GetTerrain(V_TERRAIN_LAYER_TOP);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    V_Terrain* pTerrain = StartOnce();
    V_File file;
    if (pTerrain && file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"block.bin"))
    {
        const HVHYPERTERRAINLAYER hLayer = V_HyperTerrain2Manager::LoadLayer(file, pTerrain);
        if (V_HyperTerrain2Layer* pLayer = V_HyperTerrain2Manager::GetLayer(hLayer))
        {
            // What was read must answer queries and take edits.
            pLayer->GetHeight(9.0f, 9.0f);
            pLayer->AdjustHeightAt(16.0f, 8.25f, 0.5f);
        }
        V_HyperTerrain2Manager::ReleaseLayer(hLayer);
    }
    return 0;
}
