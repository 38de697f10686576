// Reads arbitrary bytes as a lake's water record, from memory, into a water of the running water manager: every
// outcome must be a clean true or false, and whatever a failed read leaves must free with the water.
#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// The rasterizer runs headless, as in the tests: a water needs its materials and buffers.
void StartOnce()
{
    static const bool started = []
    {
        FuzzStartHeadlessRasterizer();
        return V_WaterManager::Init(1, V_WaterArchives(), nullptr, nullptr);
    }();
    (void)started;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    StartOnce();
    const HVWATER hWater = V_WaterManager::NewWater();
    V_Water* pWater = V_WaterManager::GetWaterObject(hWater);
    V_File file;
    if (pWater && file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"water.bin"))
        pWater->Load(file);
    V_WaterManager::DestroyWater(hWater);
    return 0;
}
