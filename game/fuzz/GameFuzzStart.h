#pragma once
// The start the game library's fuzz targets share: the engine once per process, and every report a readable but
// unsupported input raises (a file too old, a string too long) answered Ignore, so no box waits for a user.
#include "V_Standard/V_Standard.h"
#include "win32/Win32MessageBox.h"

inline void StartGameFuzzOnce()
{
    static const bool started = []
    {
        V_Standard::Init();
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
        return true;
    }();
    (void)started;
}
