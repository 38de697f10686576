/*
 * Holds the state of 256 virtual keys, fed by Win32SetKeyState and read by the two Windows-style
 * queries. A feed updates the key, derives the generic Shift, Ctrl and Alt from their sides, then
 * tells the listeners if the key changed. One mutex covers both the key array and the listener
 * list, and it is not held while listeners are called.
 */
#include "win32/Win32Keyboard.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace
{
struct KeyState
{
    bool down = false;
    bool pressedSinceQuery = false;
    bool toggled = false;
};

std::mutex s_KeyboardLock;
std::array<KeyState, 256> s_Keys;

struct Listener
{
    Win32KeyListener function;
    void* context;
};
std::vector<Listener>& Listeners()
{
    static std::vector<Listener>* listeners = new std::vector<Listener>;
    return *listeners;
}

// The key a feed of virtualKey sets: the generic modifiers stand for their left key.
int KeySet(int virtualKey)
{
    // A generic key set directly would be overwritten at once by Combine, which derives it from
    // its sides. Feeding VK_SHIFT down sets VK_LSHIFT, and Combine then sets VK_SHIFT.
    switch (virtualKey)
    {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    default:
        return virtualKey;
    }
}

void Set(int key, bool down)
{
    KeyState& state = s_Keys[static_cast<size_t>(key)];
    // Only the step from up to down counts as a press: the feeds down, down, up flip toggled once.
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
    // With both sides down, letting go of one leaves the generic key down and gives it no second
    // press.
    Set(generic, s_Keys[static_cast<size_t>(left)].down || s_Keys[static_cast<size_t>(right)].down);
}
} // namespace

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard<std::mutex> lock(s_KeyboardLock);
    KeyState& state = s_Keys[static_cast<size_t>(virtualKey)];
    // A held key not asked about since its press gives 0x8001 and the next query 0x8000, so the
    // press bit goes to whichever caller asks first.
    const SHORT result = static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.pressedSinceQuery ? 1 : 0));
    state.pressedSinceQuery = false;
    return result;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard<std::mutex> lock(s_KeyboardLock);
    const KeyState& state = s_Keys[static_cast<size_t>(virtualKey)];
    return static_cast<SHORT>((state.down ? 0x8000 : 0) | (state.toggled ? 1 : 0));
}

void Win32SetKeyState(int virtualKey, bool down)
{
    if (virtualKey < 0 || virtualKey > 255)
        return;
    const int key = KeySet(virtualKey);
    // Filled under the lock and called outside it, so a listener may query keys or change the list
    // without deadlock.
    std::vector<Listener> listeners;
    {
        std::lock_guard<std::mutex> lock(s_KeyboardLock);
        // Has to be read before Set overwrites the old state.
        const bool changed = s_Keys[static_cast<size_t>(key)].down != down;
        Set(key, down);
        Combine(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
        Combine(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
        Combine(VK_MENU, VK_LMENU, VK_RMENU);
        if (changed)
            listeners = Listeners();
    }
    // Only a key that really went down or up is told, so repeated feeds of a held modifier reach no listener.
    for (const Listener& listener : listeners)
        listener.function(listener.context, key, down);
}

void Win32ResetKeyStates()
{
    std::lock_guard<std::mutex> lock(s_KeyboardLock);
    // toggled survives the reset, and listeners are not told.
    for (KeyState& state : s_Keys)
        state.down = state.pressedSinceQuery = false;
}

void Win32ReleaseMouseButtons()
{
    for (int button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
    {
        // Goes through the normal feed so that listeners hear of the release. The lock is taken
        // only afterwards, since that call takes the same non-recursive mutex.
        Win32SetKeyState(button, false);
        std::lock_guard<std::mutex> lock(s_KeyboardLock);
        s_Keys[static_cast<size_t>(button)].pressedSinceQuery = false;
    }
}

void Win32AddKeyListener(Win32KeyListener listener, void* context)
{
    std::lock_guard<std::mutex> lock(s_KeyboardLock);
    Listeners().push_back({listener, context});
}

void Win32RemoveKeyListener(Win32KeyListener listener, void* context)
{
    std::lock_guard<std::mutex> lock(s_KeyboardLock);
    std::vector<Listener>& listeners = Listeners();
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [&](const Listener& l) { return l.function == listener && l.context == context; }),
                    listeners.end());
}
