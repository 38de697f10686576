#pragma once
// The mouse of the input layer: the callbacks of the three buttons (down, up, double click), of moves and of the
// wheel, and the buttons and cursor read from the system.

#include "V_Input/V_InputTypes.h"
#include "win32/Win32Types.h"

#include <cstdint>

class V_InputMouse
{
public:
    static void Create(HWND hWnd);
    static void Release();

    // kind: V_MOUSE_EVENT_BUTTON_DOWN, _BUTTON_UP or _DOUBLE_CLICK.
    static bool RegisterButtonCallback(uint32_t button, V_MouseButtonCallback callback, uintptr_t userValue,
                                       int32_t kind);
    static bool UnregisterButtonCallback(uint32_t button, int32_t kind);
    static bool ClearButtonCallbacks();
    static bool SetMoveCallback(V_MouseMoveCallback callback, uintptr_t userValue);
    static bool ClearMoveCallback();
    static bool SetWheelCallback(V_MouseWheelCallback callback, uintptr_t userValue);
    static bool ClearWheelCallback();

    // To its callback; an event without one is dropped.
    static void Dispatch(const V_MouseEvent& event);

    static bool GetButtons(bool& left, bool& middle, bool& right);
    // Client coordinates of the mouse window.
    static bool GetCursorPosition(int32_t& x, int32_t& y);
    static bool SetCursorPosition(int32_t x, int32_t y);
};
