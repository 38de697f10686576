#pragma once
// The start every fuzz target that draws shares: the engine (any box ends the run as a crash) and a headless
// device, once per process. The seed writers make their devices the same way.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstdint>
#include <cstdlib>

// A device of the smallest resolution on EGL's surfaceless platform, whatever display the machine has.
inline bool FuzzInitHeadlessDevice()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    params.m_IsWindowed = true;
    return V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)));
}

inline bool FuzzStartHeadlessRasterizer()
{
    static const bool s_Started = []
    {
        FuzzStartEngine();
        if (!FuzzInitHeadlessDevice())
            std::abort();
        return true;
    }();
    return s_Started;
}
