#pragma once
// What every fuzz target does once, before its first input: start the engine core library, keep every parallel loop
// on the input's own thread, and make any message box end the run as a crash. Data never raises an assertion, so a box
// means the fuzzer found a fault. A target whose reader answers a bad file with an error report of its own by design
// (the texture loader's "V_Texture Error") names that report's caption; such boxes are answered OK, every other box
// still ends the run.

#include "V_Standard/V_Standard.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include <cstdio>
#include <cstdlib>
#include <string>

inline std::u16string& FuzzExpectedReportCaption()
{
    static std::u16string s_Caption;
    return s_Caption;
}

inline void FuzzStartEngine()
{
    static const bool s_Started = []
    {
        V_Standard::Init();
        V_ParallelForThreadLimit() = 1;
        SetMessageBoxHandler(
            [](HWND, const std::u16string& text, const std::u16string& caption, UINT) -> int
            {
                if (!FuzzExpectedReportCaption().empty() && caption == FuzzExpectedReportCaption())
                    return IDOK;
                std::fprintf(stderr, "Message box [%s]: %s\n", Win32Utf16ToUtf8(caption).c_str(),
                             Win32Utf16ToUtf8(text).c_str());
                std::abort();
            });
        return true;
    }();
    (void)s_Started;
}
