/*
 * Keeps one process-wide set of mouse callbacks and the window they belong to, and routes a
 * dispatched event to the callback registered for its kind. Registration and the system reads
 * return false until V_Input is initialised, while Create, Release and Dispatch make no such
 * check. Buttons and cursor are read from the system at the moment of the call, not from the
 * dispatched events.
 */
#include "V_Input/V_InputMouse.h"

#include "V_Input/V_Input.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Cursor.h"
#include "win32/Win32Keyboard.h"

namespace
{
// Both arrays are indexed by event kind: 0 down, 1 up, 2 double click. A null callback means that
// events of that kind are dropped.
struct ButtonCallbacks
{
    V_MouseButtonCallback callbacks[3] = {};
    uintptr_t userValues[3] = {};
};

struct MouseState
{
    HWND m_hWnd = nullptr;
    ButtonCallbacks m_Buttons[V_MOUSE_BUTTON_COUNT];
    V_MouseMoveCallback m_MoveCallback = nullptr;
    uintptr_t m_MoveUserValue = 0;
    V_MouseWheelCallback m_WheelCallback = nullptr;
    uintptr_t m_WheelUserValue = 0;
};

MouseState& MouseInputState()
{
    // Allocated on first use and never deleted, so the reference stays valid even while static
    // objects are destroyed at exit; Release only resets the contents.
    static MouseState* state = new MouseState;
    return *state;
}

bool IsButtonKind(int32_t kind)
{
    // Relies on the button kinds being the consecutive values 0 to 2, so a kind that passes is
    // also a valid index into ButtonCallbacks; move (3) and wheel (4) fail.
    return kind >= V_MOUSE_EVENT_BUTTON_DOWN && kind <= V_MOUSE_EVENT_DOUBLE_CLICK;
}
} // namespace

void V_InputMouse::Create(HWND hWnd)
{
    V_ASSERT_MSG(hWnd != NULL, u"V_InputMouse::Create(), hWnd == NULL, Invalid Window handle passed in.");
    MouseInputState().m_hWnd = hWnd;
}

void V_InputMouse::Release()
{
    MouseInputState() = MouseState();
}

bool V_InputMouse::RegisterButtonCallback(uint32_t button, V_MouseButtonCallback callback, uintptr_t userValue,
                                          int32_t kind)
{
    if (!V_Input::IsInitialized())
        return false;
    V_ASSERT(button < V_MOUSE_BUTTON_COUNT);
    if (button >= V_MOUSE_BUTTON_COUNT || !IsButtonKind(kind))
        return false;
    MouseInputState().m_Buttons[button].callbacks[kind] = callback;
    MouseInputState().m_Buttons[button].userValues[kind] = userValue;
    return true;
}

bool V_InputMouse::UnregisterButtonCallback(uint32_t button, int32_t kind)
{
    return RegisterButtonCallback(button, nullptr, 0, kind);
}

bool V_InputMouse::ClearButtonCallbacks()
{
    if (!V_Input::IsInitialized())
        return false;
    for (ButtonCallbacks& button : MouseInputState().m_Buttons)
        button = ButtonCallbacks();
    return true;
}

bool V_InputMouse::SetMoveCallback(V_MouseMoveCallback callback, uintptr_t userValue)
{
    if (!V_Input::IsInitialized())
        return false;
    MouseInputState().m_MoveCallback = callback;
    MouseInputState().m_MoveUserValue = userValue;
    return true;
}

bool V_InputMouse::ClearMoveCallback()
{
    return SetMoveCallback(nullptr, 0);
}

bool V_InputMouse::SetWheelCallback(V_MouseWheelCallback callback, uintptr_t userValue)
{
    if (!V_Input::IsInitialized())
        return false;
    MouseInputState().m_WheelCallback = callback;
    MouseInputState().m_WheelUserValue = userValue;
    return true;
}

bool V_InputMouse::ClearWheelCallback()
{
    return SetWheelCallback(nullptr, 0);
}

void V_InputMouse::Dispatch(const V_MouseEvent& event)
{
    const MouseState& s = MouseInputState();
    // A button event whose button is outside 0 to 2 fails here and matches neither branch below,
    // so it is dropped.
    if (IsButtonKind(event.m_Kind) && event.m_Button >= 0 &&
        static_cast<uint32_t>(event.m_Button) < V_MOUSE_BUTTON_COUNT)
    {
        const ButtonCallbacks& button = s.m_Buttons[event.m_Button];
        if (V_MouseButtonCallback callback = button.callbacks[event.m_Kind])
            callback(event.m_Button, event.m_Kind, event.m_X, event.m_Y, event.m_Modifiers,
                     button.userValues[event.m_Kind]);
    }
    else if (event.m_Kind == V_MOUSE_EVENT_MOVE && s.m_MoveCallback)
        s.m_MoveCallback(event.m_X, event.m_Y, event.m_Modifiers, s.m_MoveUserValue);
    else if (event.m_Kind == V_MOUSE_EVENT_WHEEL && s.m_WheelCallback)
        s.m_WheelCallback(event.m_WheelNotches, event.m_X, event.m_Y, event.m_Modifiers, s.m_WheelUserValue);
}

bool V_InputMouse::GetButtons(bool& left, bool& middle, bool& right)
{
    if (!V_Input::IsInitialized())
        return false;
    // The sign bit is set while the button is down, so comparing with zero ignores the other bits.
    left = GetAsyncKeyState(VK_LBUTTON) < 0;
    middle = GetAsyncKeyState(VK_MBUTTON) < 0;
    right = GetAsyncKeyState(VK_RBUTTON) < 0;
    return true;
}

bool V_InputMouse::GetCursorPosition(int32_t& x, int32_t& y)
{
    if (!V_Input::IsInitialized())
        return false;
    POINT point{};
    // Both steps must succeed before x and y are written, so a failure leaves the caller's values
    // alone.
    if (!GetCursorPos(&point) || !ScreenToClient(MouseInputState().m_hWnd, &point))
        return false;
    x = point.x;
    y = point.y;
    return true;
}

bool V_InputMouse::SetCursorPosition(int32_t x, int32_t y)
{
    if (!V_Input::IsInitialized())
        return false;
    POINT point{x, y};
    // The cursor is moved only when the conversion to screen coordinates succeeded.
    return ClientToScreen(MouseInputState().m_hWnd, &point) && SetCursorPos(point.x, point.y);
}
