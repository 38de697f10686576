/*
 * Turns window messages into queued mouse events and characters, and hands them out together with
 * keyboard input when DispatchEvents is called. OnWindowMessage fills the two queues;
 * DispatchEvents empties them through V_InputMouse and the registered character callback. All
 * functions share one InputState, and messages and dispatching have no effect until Init has
 * succeeded. Both also depend on m_IsInputActive, which follows window activation and whether the
 * keyboard could be acquired.
 */
#include "V_Input/V_Input.h"

#include "V_Input/V_InputJoystick.h"
#include "V_Input/V_InputKeyboard.h"
#include "V_Input/V_InputMouse.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CPU.h"
#include "dinput/DInput.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Event.h"

namespace
{
// Passed as the growth step of both queues, mouse events as well as characters.
constexpr uint32_t kCharacterGrowth = 50;

struct InputState
{
    bool m_IsInitialized = false;
    // While this is false, mouse and character messages are dropped, and dispatching and flushing
    // return false.
    bool m_IsInputActive = false;
    HWND m_hWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    IDirectInput8W* m_pDirectInput = nullptr;
    // Code page that turns message bytes into UTF-16; read again whenever the input language
    // changes.
    uint32_t m_CodePage = 0;
    uint32_t m_BufferSize = 0;
    V_CopyList<V_MouseEvent> m_MouseEvents;
    V_CopyList<char16_t> m_Characters;
    V_CharacterCallback m_CharacterCallback = nullptr;
    uintptr_t m_CharacterUserValue = 0;
    // The lead byte of a two-byte character waiting for its trail byte; -1 for none.
    int32_t m_PendingLeadByte = -1;
};

// The state is allocated on first use and never deleted, so it stays valid even for calls made
// while other static objects are being destroyed.
InputState& InputDeviceState()
{
    static InputState* state = new InputState;
    return *state;
}

// The cast to int16_t keeps the sign: 0xFFFF gives -1, not 65535. Mouse coordinates can be
// negative, for example on a monitor left of the primary one.
int32_t LowWord(uintptr_t value)
{
    return static_cast<int16_t>(value & 0xFFFF);
}

int32_t HighWord(uintptr_t value)
{
    return static_cast<int16_t>((value >> 16) & 0xFFFF);
}

// Reads m_BufferSize, so Init sets that first; a size of 0 is passed on as 1. It also drops the
// character callback, which therefore has to be registered again after each Init.
void ClearTables()
{
    InputState& s = InputDeviceState();
    s.m_MouseEvents.Reset(s.m_BufferSize ? s.m_BufferSize : 1, kCharacterGrowth);
    s.m_Characters.Reset(s.m_BufferSize ? s.m_BufferSize : 1, kCharacterGrowth);
    s.m_CharacterCallback = nullptr;
    s.m_CharacterUserValue = 0;
    s.m_PendingLeadByte = -1;
    V_InputKeyboard::ClearKeyPresses();
    V_InputKeyboard::ClearKeyPressesEx();
}
} // namespace

bool V_Input::Init(HINSTANCE hInstance, HWND hWnd, uint32_t keyboardBufferSize)
{
    InputState& s = InputDeviceState();
    if (s.m_IsInitialized)
    {
        V_WARNING(u"V_Input::Init() - Input system already initialized");
        return false;
    }
    s.m_BufferSize = keyboardBufferSize;
    ClearTables();
    s.m_hWnd = hWnd;
    s.m_hInstance = hInstance;
    void* pObject = nullptr;
    if (FAILED(DirectInput8Create(hInstance, DIRECTINPUT_VERSION, IID_IDirectInput8W, &pObject, nullptr)))
    {
        V_WARNING(u"V_Input::Init() - Failed to create DirectInput object");
        return false;
    }
    s.m_pDirectInput = static_cast<IDirectInput8W*>(pObject);
    // DirectInput may change the floating-point control word; the engine's own goes back.
    V_CPU::SetFPUControlWord();
    if (!V_InputKeyboard::Create(hWnd, hInstance, s.m_pDirectInput, keyboardBufferSize))
    {
        s.m_pDirectInput->Release();
        s.m_pDirectInput = nullptr;
        return false;
    }
    // From here on Init cannot fail: nothing checks the result of creating the mouse or joystick,
    // and a keyboard that cannot be acquired only leaves input inactive until a later activation.
    V_InputMouse::Create(hWnd);
    s.m_IsInitialized = true;
    V_InputJoystick::Create(s.m_pDirectInput, hWnd);
    V_InputKeyboard::GetCodePage(s.m_CodePage);
    s.m_IsInputActive = V_InputKeyboard::Acquire(true);
    return true;
}

void V_Input::Shutdown()
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInitialized)
        return;
    // The devices go before the DirectInput object they were created from.
    V_InputJoystick::Release();
    V_InputKeyboard::Release();
    V_InputMouse::Release();
    if (s.m_pDirectInput)
        s.m_pDirectInput->Release();
    s.m_pDirectInput = nullptr;
    ClearTables();
    s.m_MouseEvents.Clear();
    s.m_Characters.Clear();
    s.m_IsInputActive = false;
    s.m_IsInitialized = false;
}

bool V_Input::IsInitialized()
{
    return InputDeviceState().m_IsInitialized;
}

bool V_Input::IsInputActive()
{
    return InputDeviceState().m_IsInputActive;
}

void V_Input::QueueMouseEvent(const V_MouseEvent& event)
{
    V_CopyList<V_MouseEvent>& queue = InputDeviceState().m_MouseEvents;
    // Nothing may dispatch the queue for a long time: it keeps the newest events.
    if (queue.GetSize() >= kMostMouseEvents)
        queue.RemoveHead();
    queue.AddTail(event);
}

// Like the mouse queue, a full queue loses its oldest character to make room for the newest.
void V_Input::QueueCharacter(char16_t character)
{
    V_CopyList<char16_t>& queue = InputDeviceState().m_Characters;
    if (queue.GetSize() >= kMostCharacters)
        queue.RemoveHead();
    queue.AddTail(character);
}

// Returns 0 for a message that is used up here, including input dropped while inactive, and 1 for
// one left to further handling.
LRESULT V_Input::OnWindowMessage(LPARAM lParam, UINT message, WPARAM wParam)
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInitialized)
        return 1;
    switch (message)
    {
    case V_WM_ACTIVATE:
        // The low word holds the activation state, 0 meaning deactivated; the high word tells
        // whether the window is minimized and must not count.
        if ((wParam & 0xFFFF) != 0)
            s.m_IsInputActive = V_InputKeyboard::Acquire(true);
        else
        {
            s.m_IsInputActive = false;
            V_InputKeyboard::Acquire(false);
        }
        return 1;
    case V_WM_INPUTLANGCHANGE:
        // The layout is updated before its code page is read, so that later characters convert
        // with the new language.
        V_InputKeyboard::UpdateKeyboardLayout();
        V_InputKeyboard::GetCodePage(s.m_CodePage);
        return 1;
    case V_WM_SYSCOMMAND:
        // The Alt key would otherwise open the window menu.
        return (wParam & 0xFFF0) == V_SC_KEYMENU ? 0 : 1;
    case V_WM_IME_CHAR:
        if (wParam >= 256)
            return OnDoubleCharacter(static_cast<uint16_t>(wParam));
        return OnCharacter(static_cast<uint8_t>(wParam));
    case V_WM_CHAR:
        return OnCharacter(static_cast<uint8_t>(wParam));
    default:
        break;
    }
    if (message == V_WM_MOUSEMOVE || message == V_WM_MOUSEWHEEL ||
        (message >= V_WM_LBUTTONDOWN && message <= V_WM_MBUTTONDBLCLK))
    {
        if (!s.m_IsInputActive)
            return 0;
        V_MouseEvent event;
        event.m_X = LowWord(static_cast<uintptr_t>(lParam));
        event.m_Y = HighWord(static_cast<uintptr_t>(lParam));
        event.m_Modifiers = V_InputKeyboard::GetModifierBits();
        if (message == V_WM_MOUSEMOVE)
            event.m_Kind = V_MOUSE_EVENT_MOVE;
        else if (message == V_WM_MOUSEWHEEL)
        {
            event.m_Kind = V_MOUSE_EVENT_WHEEL;
            // The wheel delta is signed and 120 is one notch: a high word of 0xFF88 is -120 and
            // gives -1. Division truncates, so a delta smaller than 120 gives 0.
            event.m_WheelNotches = HighWord(wParam) / 120;
        }
        else
        {
            // Left, right and middle in message order; each has down, up and double click.
            static const int32_t kButtons[3] = {V_MOUSE_BUTTON_LEFT, V_MOUSE_BUTTON_RIGHT, V_MOUSE_BUTTON_MIDDLE};
            // Three messages per button: the right button's up message has index 4, so 4 / 3 = 1
            // selects the right button and 4 % 3 = 1 the kind. This needs the kinds down, up and
            // double click to be 0, 1 and 2.
            const UINT index = message - V_WM_LBUTTONDOWN;
            event.m_Button = kButtons[index / 3];
            event.m_Kind = static_cast<int32_t>(index % 3);
        }
        QueueMouseEvent(event);
        return 0;
    }
    return 1;
}

// There is room for a single UTF-16 unit, so a character that needs two fails, and nothing is
// queued.
bool V_Input::ConvertAndQueue(const char* bytes, int count)
{
    char16_t unit = 0;
    if (MultiByteToWideChar(InputDeviceState().m_CodePage, 0, bytes, count, &unit, 1) != 1)
        return false;
    QueueCharacter(unit);
    return true;
}

LRESULT V_Input::OnCharacter(uint8_t character)
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInputActive)
        return 0;
    // A two-byte character arrives as two messages. In code page 932, 0x82 is kept as lead byte
    // and queues nothing; the following 0xA0 completes the pair, which converts to one character.
    if (s.m_PendingLeadByte >= 0)
    {
        const char bytes[2] = {static_cast<char>(s.m_PendingLeadByte), static_cast<char>(character)};
        // Cleared before converting, so a failed pair does not swallow the next character too.
        s.m_PendingLeadByte = -1;
        if (!ConvertAndQueue(bytes, 2))
            V_WARNING(u"V_Input::OnCharacter(): Could not convert DBCS character to Unicode");
        return 0;
    }
    if (IsDBCSLeadByteEx(s.m_CodePage, character))
    {
        s.m_PendingLeadByte = character;
        return 0;
    }
    const char byte = static_cast<char>(character);
    if (!ConvertAndQueue(&byte, 1))
        V_WARNING(u"V_Input::OnCharacter(): Could not convert single character to Unicode");
    return 0;
}

LRESULT V_Input::OnDoubleCharacter(uint16_t character)
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInputActive)
        return 0;
    // The lead byte is in the high half and must come first: 0x82A0 becomes 0x82, 0xA0.
    const char bytes[2] = {static_cast<char>(character >> 8), static_cast<char>(character & 0xFF)};
    ConvertAndQueue(bytes, 2);
    return 0;
}

bool V_Input::DispatchEvents()
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInitialized)
    {
        V_WARNING(u"V_Input::DispatchEvents() - Input system not initialized.");
        return false;
    }
    if (!s.m_IsInputActive)
        return false;
    V_InputKeyboard::ClearTouchedKeys();
    // A timeout of 0 polls without blocking. No keyboard signal still lets the queues be
    // dispatched; any other result returns with them untouched.
    const DWORD wait = WaitForSingleObject(V_InputKeyboard::GetEvent(), 0);
    if (wait == WAIT_OBJECT_0)
        V_InputKeyboard::SendKeyboardEvents();
    else if (wait != WAIT_TIMEOUT)
        return false;
    V_MouseEvent event;
    // Each event leaves the queue before its handler runs, so events queued by a handler are still
    // dispatched in this call.
    while (s.m_MouseEvents.RemoveHead(event))
        V_InputMouse::Dispatch(event);
    char16_t character = 0;
    // Characters are removed even without a callback, so they do not pile up for one set later.
    // The callback is tested for each character, which lets it unregister itself.
    while (s.m_Characters.RemoveHead(character))
        if (s.m_CharacterCallback)
            s.m_CharacterCallback(character, s.m_CharacterUserValue);
    return true;
}

// Discards pending input without calling any handler; while input is inactive the queues keep
// their contents.
bool V_Input::FlushEvents()
{
    InputState& s = InputDeviceState();
    if (!s.m_IsInitialized)
    {
        V_WARNING(u"V_Input::FlushEvents() - Input system not initialized.");
        return false;
    }
    if (!s.m_IsInputActive)
        return false;
    V_InputKeyboard::FlushKeyboardEvents();
    s.m_MouseEvents.Clear();
    s.m_Characters.Clear();
    return true;
}

// Refused until the keyboard exists. A null callback is accepted and makes dispatching discard
// characters.
bool V_Input::SetCharacterCallback(V_CharacterCallback callback, uintptr_t userValue)
{
    if (!V_InputKeyboard::IsCreated())
        return false;
    InputDeviceState().m_CharacterCallback = callback;
    InputDeviceState().m_CharacterUserValue = userValue;
    return true;
}

bool V_Input::ClearCharacterCallback()
{
    return SetCharacterCallback(nullptr, 0);
}

// Leaves m_IsInputActive as it is, so releasing the keyboard here does not stop mouse and
// character messages from being queued.
LRESULT V_Input::SetKeyboardAcquired(bool acquired)
{
    if (InputDeviceState().m_IsInitialized)
        V_InputKeyboard::Acquire(acquired);
    return 1;
}

uint32_t V_Input::GetNumMouseEvents()
{
    return InputDeviceState().m_MouseEvents.GetSize();
}

uint32_t V_Input::GetNumCharacters()
{
    return InputDeviceState().m_Characters.GetSize();
}
