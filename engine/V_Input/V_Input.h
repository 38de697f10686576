#pragma once
// The engine's input layer, one per process: the keyboard through DirectInput, the mouse from the window's messages,
// up to four joysticks, characters turned into UTF-16 with the keyboard layout's code page, and queues of mouse and
// character events for dispatch to callbacks. The window hands every message to OnWindowMessage. The queues keep
// the newest events: a full queue drops its oldest.

#include "V_Input/V_InputTypes.h"
#include "win32/Win32Types.h"

#include <cstdint>

constexpr UINT V_WM_ACTIVATE = 0x0006;
constexpr UINT V_WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT V_WM_CHAR = 0x0102;
constexpr UINT V_WM_SYSCOMMAND = 0x0112;
constexpr UINT V_WM_MOUSEMOVE = 0x0200;
constexpr UINT V_WM_LBUTTONDOWN = 0x0201;
constexpr UINT V_WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT V_WM_MOUSEWHEEL = 0x020A;
constexpr UINT V_WM_IME_CHAR = 0x0286;
constexpr WPARAM V_SC_KEYMENU = 0xF100;

class V_Input
{
public:
    static constexpr uint32_t kMostMouseEvents = 256;
    static constexpr uint32_t kMostCharacters = 256;

    static bool Init(HINSTANCE hInstance, HWND hWnd, uint32_t keyboardBufferSize);
    static void Shutdown();
    static bool IsInitialized();
    static bool IsInputActive();

    // 1 for messages the window should handle as usual, 0 for those the layer took.
    static LRESULT OnWindowMessage(LPARAM lParam, UINT message, WPARAM wParam);
    static LRESULT OnCharacter(uint8_t character);
    static LRESULT OnDoubleCharacter(uint16_t character);

    static bool DispatchEvents();
    static bool FlushEvents();
    static bool SetCharacterCallback(V_CharacterCallback callback, uintptr_t userValue);
    static bool ClearCharacterCallback();
    static LRESULT SetKeyboardAcquired(bool acquired);

    static uint32_t GetNumMouseEvents();
    static uint32_t GetNumCharacters();

private:
    static void QueueMouseEvent(const V_MouseEvent& event);
    static void QueueCharacter(char16_t character);
    static bool ConvertAndQueue(const char* bytes, int count);
};
