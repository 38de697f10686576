#pragma once
// Internal to the window layer: virtual-key codes of wx key codes and back.

int AfxVirtualKeyFromWx(int wxKeyCode);
// The wx key code of a virtual key (for simulated input), 0 when none.
int AfxWxKeyFromVirtualKey(int virtualKey);
