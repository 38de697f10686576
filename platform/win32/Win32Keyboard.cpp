#include "win32/Win32Keyboard.h"

#include <array>
#include <mutex>

namespace
{
struct KeyState
{
    bool down = false;
    bool pressedSinceQuery = false;
    bool toggled = false;
};

std::mutex s_Lock;
std::array<KeyState, 256> s_Keys;

void Set(int key, bool down)
{
    KeyState& state = s_Keys[static_cast<size_t>(key)];
    if (down && !state.down)
    {
        state.pressedSinceQuery = true;
        state.toggled = !state.toggled;
    }
    state.down = down;
}

// The generic modifier is down while either of its sides is.
void Combine(int generic, int left, int right)
{
    Set(generic, s_Keys[static_cast<size_t>(left)].down || s_Keys[static_cast<size_t>(right)].down);
}
} // namespace

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard<std::mutex> lock(s_Lock);
    KeyState& state = s_Keys[static_cast<size_t>(virtualKey)];
    const SHORT result = static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.pressedSinceQuery ? 1 : 0));
    state.pressedSinceQuery = false;
    return result;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard<std::mutex> lock(s_Lock);
    const KeyState& state = s_Keys[static_cast<size_t>(virtualKey)];
    return static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.toggled ? 1 : 0));
}

void Win32SetKeyState(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    std::lock_guard<std::mutex> lock(s_Lock);
    switch (virtualKey)
    {
    case VK_SHIFT:
        Set(VK_LSHIFT, down);
        break;
    case VK_CONTROL:
        Set(VK_LCONTROL, down);
        break;
    case VK_MENU:
        Set(VK_LMENU, down);
        break;
    default:
        Set(virtualKey, down);
        break;
    }
    Combine(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    Combine(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    Combine(VK_MENU, VK_LMENU, VK_RMENU);
}

void Win32ResetKeyStates()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (KeyState& state : s_Keys)
        state.down = state.pressedSinceQuery = false;
}
