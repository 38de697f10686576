/*
 * Stores one process-wide layout handle and maps scan codes to virtual keys through a fixed table.
 * The two are independent: setting a layout changes what GetKeyboardLayout reports, while the
 * mapping stays the US one. The handle sits in an atomic, so it can be set and read on different
 * threads without a lock.
 */
#include "win32/Win32KeyboardLayout.h"

#include "win32/Win32Keyboard.h"

#include <atomic>

namespace
{
std::atomic<uintptr_t> s_Layout{reinterpret_cast<uintptr_t>(HKL_US_ENGLISH)};

constexpr int kClear = 0x0C;

// The US layout's virtual keys of the set-1 scan codes 0x00 to 0x58 (0: no key). The keypad gives its keys without
// Num Lock, as the map does.
const uint8_t kScanToVirtualKey[0x59] = {
    0,           VK_ESCAPE,     '1',          '2',          '3',         '4',         '5',        '6',        // 0x00
    '7',         '8',           '9',          '0',          VK_OEM_MINUS, VK_OEM_PLUS, VK_BACK,   VK_TAB,     // 0x08
    'Q',         'W',           'E',          'R',          'T',         'Y',         'U',        'I',        // 0x10
    'O',         'P',           VK_OEM_4,     VK_OEM_6,     VK_RETURN,   VK_CONTROL,  'A',        'S',        // 0x18
    'D',         'F',           'G',          'H',          'J',         'K',         'L',        VK_OEM_1,   // 0x20
    VK_OEM_7,    VK_OEM_3,      VK_SHIFT,     VK_OEM_5,     'Z',         'X',         'C',        'V',        // 0x28
    'B',         'N',           'M',          VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,  VK_SHIFT,   VK_MULTIPLY, // 0x30
    VK_MENU,     VK_SPACE,      VK_CAPITAL,   VK_F1,        VK_F2,       VK_F3,       VK_F4,      VK_F5,      // 0x38
    VK_F6,       VK_F7,         VK_F8,        VK_F9,        VK_F10,      VK_NUMLOCK,  VK_SCROLL,  VK_HOME,    // 0x40
    VK_UP,       VK_PRIOR,      VK_SUBTRACT,  VK_LEFT,      kClear,      VK_RIGHT,    VK_ADD,     VK_END,     // 0x48
    VK_DOWN,     VK_NEXT,       VK_INSERT,    VK_DELETE,    0,           0,           0xE2,       VK_F11,     // 0x50
    VK_F12,                                                                                                  // 0x58
};
} // namespace

// The thread argument is ignored; every thread gets the same layout.
HKL GetKeyboardLayout(DWORD)
{
    return reinterpret_cast<HKL>(s_Layout.load());
}

void Win32SetKeyboardLayout(HKL layout)
{
    s_Layout.store(reinterpret_cast<uintptr_t>(layout));
}

UINT MapVirtualKeyExW(UINT code, UINT mapType, HKL)
{
    // Entries are one byte, so sizeof is also the entry count, 0x59: code 0x58 gives VK_F12 and
    // code 0x59 gives 0.
    if ((mapType != MAPVK_VSC_TO_VK && mapType != MAPVK_VSC_TO_VK_EX) || code >= sizeof(kScanToVirtualKey))
        return 0;
    const UINT virtualKey = kScanToVirtualKey[code];
    // The table holds only the generic modifiers, so the _EX kind picks the side by scan code.
    // Code 0x36 is VK_SHIFT in the table but gives VK_RSHIFT here.
    if (mapType == MAPVK_VSC_TO_VK_EX)
    {
        if (code == 0x2A)
            return VK_LSHIFT;
        if (code == 0x36)
            return VK_RSHIFT;
        if (code == 0x1D)
            return VK_LCONTROL;
        if (code == 0x38)
            return VK_LMENU;
    }
    return virtualKey;
}
