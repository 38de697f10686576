#pragma once
// What the input layer's parts share: the modifier bits, the mouse event kinds and buttons, and the callback shapes.
// User values are the caller's, pointer-sized.

#include <cstdint>

constexpr uint8_t V_INPUT_MODIFIER_LEFT_CTRL = 0x01;
constexpr uint8_t V_INPUT_MODIFIER_RIGHT_CTRL = 0x02;
constexpr uint8_t V_INPUT_MODIFIER_LEFT_SHIFT = 0x04;
constexpr uint8_t V_INPUT_MODIFIER_RIGHT_SHIFT = 0x08;
constexpr uint8_t V_INPUT_MODIFIER_LEFT_ALT = 0x10;
constexpr uint8_t V_INPUT_MODIFIER_RIGHT_ALT = 0x20;
constexpr uint8_t V_INPUT_MODIFIER_CTRL = 0x03;
constexpr uint8_t V_INPUT_MODIFIER_SHIFT = 0x0C;
constexpr uint8_t V_INPUT_MODIFIER_ALT = 0x30;

// DirectInput key codes of the six modifier keys.
constexpr uint32_t V_KEY_LEFT_CTRL = 0x1D;
constexpr uint32_t V_KEY_RIGHT_CTRL = 0x9D;
constexpr uint32_t V_KEY_LEFT_SHIFT = 0x2A;
constexpr uint32_t V_KEY_RIGHT_SHIFT = 0x36;
constexpr uint32_t V_KEY_LEFT_ALT = 0x38;
constexpr uint32_t V_KEY_RIGHT_ALT = 0xB8;
constexpr uint32_t V_KEY_COUNT = 256;

// Key states: up, released (up since the last transition, not yet settled), down.
constexpr int32_t V_KEY_STATE_UP = 0;
constexpr int32_t V_KEY_STATE_RELEASED = 1;
constexpr int32_t V_KEY_STATE_DOWN = 2;

constexpr int32_t V_MOUSE_BUTTON_LEFT = 0;
constexpr int32_t V_MOUSE_BUTTON_MIDDLE = 1;
constexpr int32_t V_MOUSE_BUTTON_RIGHT = 2;
constexpr uint32_t V_MOUSE_BUTTON_COUNT = 3;

constexpr int32_t V_MOUSE_EVENT_BUTTON_DOWN = 0;
constexpr int32_t V_MOUSE_EVENT_BUTTON_UP = 1;
constexpr int32_t V_MOUSE_EVENT_DOUBLE_CLICK = 2;
constexpr int32_t V_MOUSE_EVENT_MOVE = 3;
constexpr int32_t V_MOUSE_EVENT_WHEEL = 4;

struct V_MouseEvent
{
    int32_t m_Kind = V_MOUSE_EVENT_MOVE;
    int32_t m_Button = -1;
    int32_t m_WheelNotches = 0;
    int32_t m_X = 0;
    int32_t m_Y = 0;
    uint8_t m_Modifiers = 0;
};

using V_KeyPressCallback = void (*)(uint32_t key, uint8_t modifiers, uintptr_t userValue);
// (0, key, pressed, modifiers, user value)
using V_KeyModifierCallback = void (*)(int32_t zero, uint32_t key, bool pressed, uint8_t modifiers,
                                       uintptr_t userValue);
using V_CharacterCallback = void (*)(char16_t character, uintptr_t userValue);
using V_MouseButtonCallback = void (*)(int32_t button, int32_t kind, int32_t x, int32_t y, uint8_t modifiers,
                                       uintptr_t userValue);
using V_MouseMoveCallback = void (*)(int32_t x, int32_t y, uint8_t modifiers, uintptr_t userValue);
using V_MouseWheelCallback = void (*)(int32_t notches, int32_t x, int32_t y, uint8_t modifiers, uintptr_t userValue);
