#pragma once
// The keyboard of the input layer, one per process: the DirectInput keyboard with its buffered key records and
// notification event, the key state machine (press, held, release edges) with its per-key callbacks and the
// callbacks per combination of Ctrl, Shift and Alt, the modifier bits, and the layout's code page.

#include "V_Input/V_InputTypes.h"
#include "V_Standard/containers/V_BitArray.h"
#include "dinput/DInput.h"
#include "win32/Win32KeyboardLayout.h"

#include <cstdint>

class V_InputKeyboard
{
public:
    static bool Create(HWND hWnd, HINSTANCE hInstance, IDirectInput8W* pDirectInput, uint32_t bufferSize);
    static void Release();
    static bool IsCreated();
    static bool Acquire(bool acquire);
    static bool IsAcquired();
    static bool SynchModifiers();

    // The buffered records through the state machine and the callbacks; false when the keyboard cannot be read.
    static bool SendKeyboardEvents();
    static bool FlushKeyboardEvents();
    // The immediate state through the state machine for every key the buffered records did not touch.
    static bool PollKeyboard();
    static void ClearTouchedKeys();

    static bool GetKeyState(uint32_t key, bool& down, uint8_t& modifiers);
    static bool GetKeyboardState(uint8_t* pBuffer, uint32_t size, uint8_t& modifiers);
    static uint8_t GetModifiers();
    static uint8_t GetModifierBits() { return s_Modifiers; }
    static int32_t GetKeyStateValue(uint32_t key);

    static bool RegisterKeyPress(uint32_t key, V_KeyPressCallback callback, uintptr_t userValue);
    static void UnregisterKeyPress(uint32_t key);
    static void ClearKeyPresses();
    static bool RegisterKeyPressEx(uint32_t key, bool pressed, uint8_t modifiers, V_KeyModifierCallback callback,
                                   uintptr_t userValue);
    static bool UnregisterKeyPressEx(uint32_t key, bool pressed, uint8_t modifiers);
    static void ClearKeyPressesEx();
    // The callback slot of a key's table for a press or a release with these modifiers held: 0 to 30.
    static uint32_t GetModifierSlot(bool pressed, uint8_t modifiers);

    static bool DisableWindowKeys(bool disable);
    static void UpdateKeyboardLayout();
    static bool GetCodePage(uint32_t& codePage);
    static uint32_t ScanCodeToVirtualKey(uint32_t scanCode);
    static HANDLE GetEvent();

    // One key through the state machine and its callbacks, with down as the key's new direction.
    static void ProcessKey(uint32_t key, bool down);

private:
    static bool ReadImmediate(uint8_t* pState);
    static bool SetCooperativeLevel(const char16_t* caller);

    inline static uint8_t s_Modifiers = 0;
};
