#pragma once
// The keyboard layout: its handle (language in the low word), which the window layer sets when the input language
// changes (US English until then), and the scan-code to virtual-key map of the US layout.

#include "win32/Win32Types.h"

using HKL = struct HKL__*;

inline HKL const HKL_US_ENGLISH = reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04090409));

constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;
constexpr UINT MAPVK_VSC_TO_VK_EX = 3;

HKL GetKeyboardLayout(DWORD threadId);
// MAPVK_VSC_TO_VK and MAPVK_VSC_TO_VK_EX of the set-1 scan codes 0x01 to 0x58 (the left and right forms of Shift,
// Ctrl and Alt only with _EX); 0 for other codes and kinds of map.
UINT MapVirtualKeyExW(UINT code, UINT mapType, HKL layout);

void Win32SetKeyboardLayout(HKL layout);
