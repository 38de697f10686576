// Reads arbitrary bytes as a level file, from memory, into a fresh level, with the managers the editor's view starts
// running (a headless device, terrains, hyper-terrain layers and waters), so that terrain layers, their blocks and
// lakes are made and read as in the editor. Inputs may be as large as a level with terrain layers, so that mutations
// reach a layer's vertex block. Every outcome must be a clean true or false with no report, no allocation of a
// gigabyte, and what a failed read leaves must free with the level.
#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
void StartOnce()
{
    static const bool s_Started = []
    {
        FuzzStartHeadlessRasterizer();
        if (!V_TerrainManager::Init(MAX_TERRAIN_LEVELS_PER_MAP, V_TerrainArchives()) ||
            !V_HyperTerrain2Manager::Init() || !V_WaterManager::Init(8, V_WaterArchives(), nullptr, nullptr))
            std::abort();
        return true;
    }();
    (void)s_Started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8u << 20)
        return 0;
    StartOnce();
    // A level per input: what one input allocates is all freed before the next, so no leak check is set off.
    std::unique_ptr<Level> level = std::make_unique<Level>();
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.hvm"))
        level->LoadFromFile(file);
    return 0;
}
