// Reads arbitrary bytes as a lake's water record, from memory, into a water of the running water manager: every
// outcome must be a clean true or false, and whatever a failed read leaves must free with the water.
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "win32/Win32MessageBox.h"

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
        V_Standard::Init();
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)));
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
