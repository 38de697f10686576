// Reads arbitrary bytes as the terrain section of a level file, from memory, on a headless device started once. No
// input may crash, read out of range or raise an assertion: a bad section is a clean false. A terrain that reads is
// written again (to memory), which must succeed.

#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"

#include <cstdint>
#include <cstdlib>

namespace
{
bool Start()
{
    FuzzStartHeadlessRasterizer();
    // No texture manager: a texture a section names loads nothing, as with a texture missing from the archive.
    // Without a terrain-set archive, older sections read no composition types.
    V_TerrainManager::Init(1, V_TerrainArchives());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    if (size > (1u << 16))
        return 0;
    const HVTERRAIN hTerrain = V_TerrainManager::NewTerrain();
    V_Terrain* pTerrain = V_TerrainManager::GetTerrainObject(hTerrain);
    V_File file;
    if (pTerrain && file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.bin") &&
        pTerrain->ReadFromFile(file))
    {
        V_File out;
        if (!out.OpenMemoryForWrite(u"fuzz.out") || !pTerrain->WriteToFile(out))
            std::abort();
        out.Close();
    }
    V_TerrainManager::DestroyTerrain(hTerrain);
    return 0;
}
