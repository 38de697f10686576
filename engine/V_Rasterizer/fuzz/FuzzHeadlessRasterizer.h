#pragma once
// The start every rasterizer fuzz target shares: the engine and a headless device, once, with assertion boxes
// turned into aborts (reader errors are expected answers to bad input; an assertion is a fault).

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "win32/Win32MessageBox.h"

#include <cstdint>
#include <cstdlib>

inline bool FuzzStartHeadlessRasterizer()
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    V_Standard::Init();
    SetMessageBoxHandler(
        [](HWND, const std::u16string&, const std::u16string& caption, UINT flags)
        {
            if (caption == u"Vorne Assertion")
                std::abort();
            return GetDefaultMessageBoxAnswer(flags);
        });
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    if (!V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))))
        std::abort();
    return true;
}
