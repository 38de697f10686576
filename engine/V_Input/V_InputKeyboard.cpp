/*
 * Runs the system keyboard through DirectInput and turns its changes into key states, modifier
 * bits and callbacks. Create builds the device and Acquire starts the input; then
 * SendKeyboardEvents replays the buffered changes and PollKeyboard reads the current state of the
 * keys. Both feed ProcessKey, which moves each key's state and calls the registered callbacks.
 * Keys seen in the buffer are marked as touched, and PollKeyboard skips them until
 * ClearTouchedKeys runs, so that one key is not advanced by both paths. GetKeyState,
 * GetKeyboardState and GetModifiers ask the device directly and leave the stored states alone.
 */
#include "V_Input/V_InputKeyboard.h"

#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Event.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Locale.h"

#include <initializer_list>

namespace
{
constexpr DWORD kCooperativeFlags = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY;
// One SendKeyboardEvents call takes at most this many records; further ones stay in the device's
// buffer for the next call.
constexpr DWORD kMostRecordsPerRead = 64;

struct PressSlot
{
    V_KeyPressCallback callback = nullptr;
    uintptr_t userValue = 0;
};

struct ModifierSlot
{
    V_KeyModifierCallback callback = nullptr;
    uintptr_t userValue = 0;
};

struct KeyboardState
{
    bool m_IsCreated = false;
    HWND m_hWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    IDirectInput8W* m_pDirectInput = nullptr;
    IDirectInputDevice8W* m_pDIKeyboard = nullptr;
    HKL m_hLayout = nullptr;
    uint32_t m_CodePage = 0;
    DWORD m_CooperativeFlags = kCooperativeFlags;
    bool m_IsAcquired = false;
    uint32_t m_BufferSize = 0;
    HANDLE m_hEvent = nullptr;
    int32_t m_KeyState[V_KEY_COUNT] = {};
    V_BitArray m_TouchedKeys;
    PressSlot m_PressCallbacks[V_KEY_COUNT];
    // Sixteen slots of a callback and its user value per key; a slot index counts both, so it is even.
    ModifierSlot m_ModifierCallbacks[V_KEY_COUNT][16];
};

KeyboardState& KeyboardInputState()
{
    static KeyboardState* state = new KeyboardState;
    return *state;
}

uint8_t ModifierBitOf(uint32_t key)
{
    switch (key)
    {
    case V_KEY_LEFT_CTRL:
        return V_INPUT_MODIFIER_LEFT_CTRL;
    case V_KEY_RIGHT_CTRL:
        return V_INPUT_MODIFIER_RIGHT_CTRL;
    case V_KEY_LEFT_SHIFT:
        return V_INPUT_MODIFIER_LEFT_SHIFT;
    case V_KEY_RIGHT_SHIFT:
        return V_INPUT_MODIFIER_RIGHT_SHIFT;
    case V_KEY_LEFT_ALT:
        return V_INPUT_MODIFIER_LEFT_ALT;
    case V_KEY_RIGHT_ALT:
        return V_INPUT_MODIFIER_RIGHT_ALT;
    default:
        return 0;
    }
}

// pState must hold a full snapshot of V_KEY_COUNT bytes; the top bit of a byte means that its key
// is down.
uint8_t ModifiersOf(const uint8_t* pState)
{
    uint8_t bits = 0;
    for (uint32_t key :
         {V_KEY_LEFT_CTRL, V_KEY_RIGHT_CTRL, V_KEY_LEFT_SHIFT, V_KEY_RIGHT_SHIFT, V_KEY_LEFT_ALT, V_KEY_RIGHT_ALT})
        if ((pState[key] & 0x80) != 0)
            bits |= ModifierBitOf(key);
    return bits;
}

uint32_t ReadCodePage(HKL layout)
{
    char16_t text[16] = {};
    // The low word of a layout handle is its language identifier, which serves here as the locale.
    const LCID language = static_cast<LCID>(reinterpret_cast<uintptr_t>(layout) & 0xFFFF);
    if (GetLocaleInfoW(language, LOCALE_IDEFAULTANSICODEPAGE, text, 16) == 0)
        return 0;
    uint32_t codePage = 0;
    // The code page arrives as text: "1252" builds up as 1, 12, 125, 1252. The loop ends at the
    // first character that is no digit, the terminator included.
    for (const char16_t* p = text; *p >= u'0' && *p <= u'9'; ++p)
        codePage = codePage * 10 + static_cast<uint32_t>(*p - u'0');
    return codePage;
}

// Reports a failed step of Create, undoes the partial set-up through Release and returns the false
// that Create passes on.
bool Fail(const char16_t* message)
{
    V_Assert::RaiseAndBreak(message, u"" __FILE__, __LINE__, u"");
    V_InputKeyboard::Release();
    return false;
}
} // namespace

bool V_InputKeyboard::Create(HWND hWnd, HINSTANCE hInstance, IDirectInput8W* pDirectInput, uint32_t bufferSize)
{
    KeyboardState& s = KeyboardInputState();
    if (!pDirectInput)
    {
        V_WARNING(u"InitializeKeyboard() : Invalid DirectInput pointer was passed in");
        return false;
    }
    V_ASSERT_MSG(hWnd != NULL, u"V_InputKeyboard::Create(), m_hWnd == NULL, Invalid Window Handle passed in.");
    // Drops an earlier keyboard before its fields are overwritten, otherwise its device and event
    // would leak.
    Release();
    s.m_hWnd = hWnd;
    s.m_hInstance = hInstance;
    s.m_pDirectInput = pDirectInput;
    s.m_BufferSize = bufferSize;
    s.m_CooperativeFlags = kCooperativeFlags;

    if (FAILED(pDirectInput->CreateDevice(GUID_SysKeyboard, &s.m_pDIKeyboard, nullptr)))
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to get Keyboard interface");
    if (FAILED(s.m_pDIKeyboard->SetDataFormat(&c_dfDIKeyboard)))
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to set the keyboard data format");
    if (!SetCooperativeLevel(u"Create()"))
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to set keyboard cooperative level");
    // An auto-reset event, initially unsignalled: one satisfied wait clears it, so the waiter must
    // then read the buffered data.
    s.m_hEvent = CreateEventW(nullptr, FALSE, FALSE, u"VORNE_KEYBOARD");
    if (!s.m_hEvent)
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to create the keyboard event");
    if (FAILED(s.m_pDIKeyboard->SetEventNotification(s.m_hEvent)))
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to set the keyboard to use event notification");
    DIPROPDWORD property{};
    property.diph.dwSize = sizeof(DIPROPDWORD);
    property.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    property.diph.dwObj = 0;
    property.diph.dwHow = DIPH_DEVICE;
    property.dwData = bufferSize;
    // DirectInput buffers nothing by default and refuses a new size while the device is acquired,
    // so this must come before Acquire.
    if (FAILED(s.m_pDIKeyboard->SetProperty(DIPROP_BUFFERSIZE, &property.diph)))
        return Fail(u"INPUT DEVICE : KEYBOARD - Failed to set the buffer size for keyboard events");

    UpdateKeyboardLayout();
    for (int32_t& state : s.m_KeyState)
        state = V_KEY_STATE_UP;
    s.m_TouchedKeys.Create(V_KEY_COUNT);
    // Set last, so the methods that test it refuse to work on a half-built keyboard.
    s.m_IsCreated = true;
    return true;
}

// The texts of the cooperative-level failures name their caller.
bool V_InputKeyboard::SetCooperativeLevel(const char16_t* caller)
{
    KeyboardState& s = KeyboardInputState();
    const HRESULT hr = s.m_pDIKeyboard->SetCooperativeLevel(s.m_hWnd, s.m_CooperativeFlags);
    if (SUCCEEDED(hr))
        return true;
    const V_String prefix(u"%s : INPUT DEVICE : KEYBOARD - Set cooperative level failed. ", caller);
    if (hr == DIERR_INVALIDPARAM)
        V_WARNING(V_String(u"%sINVALIDPARAM ", prefix.GetBuffer()).GetBuffer());
    else if (hr == DIERR_NOTINITIALIZED)
        V_WARNING(V_String(u"%sNOTINITIALIZED ", prefix.GetBuffer()).GetBuffer());
    else if (hr == E_HANDLE)
        V_WARNING(V_String(u"%sE_HANDLE ", prefix.GetBuffer()).GetBuffer());
    return false;
}

void V_InputKeyboard::Release()
{
    KeyboardState& s = KeyboardInputState();
    // Each part is tested on its own, so this also cleans up after a Create that stopped halfway.
    // Callbacks stay registered and carry over to the next Create.
    if (s.m_pDIKeyboard)
    {
        s.m_pDIKeyboard->Unacquire();
        s.m_pDIKeyboard->Release();
    }
    s.m_pDIKeyboard = nullptr;
    s.m_IsCreated = false;
    // Closed only after the device is released, since the device was told to signal this handle.
    if (s.m_hEvent)
        CloseHandle(s.m_hEvent);
    s.m_hEvent = nullptr;
    s.m_TouchedKeys.Release();
    s.m_IsAcquired = false;
    s_Modifiers = 0;
}

bool V_InputKeyboard::IsCreated()
{
    return KeyboardInputState().m_IsCreated;
}

bool V_InputKeyboard::IsAcquired()
{
    return KeyboardInputState().m_IsAcquired;
}

HANDLE V_InputKeyboard::GetEvent()
{
    return KeyboardInputState().m_hEvent;
}

bool V_InputKeyboard::Acquire(bool acquire)
{
    KeyboardState& s = KeyboardInputState();
    if (!s.m_IsCreated)
        return false;
    if (!acquire)
    {
        s.m_pDIKeyboard->Unacquire();
        s.m_IsAcquired = false;
        return true;
    }
    const HRESULT hr = s.m_pDIKeyboard->Acquire();
    if (hr == DI_OK)
    {
        // Modifier keys may have changed while the keyboard was not acquired, and the buffer holds
        // no record of that, so the bits are read afresh.
        if (!SynchModifiers())
            return false;
        s.m_IsAcquired = true;
        return true;
    }
    if (hr == DIERR_NOTINITIALIZED)
        V_WARNING(u"INPUT - m_pDIKeyboard->Acquire() failed: DIERR_NOTINITIALIZED");
    else if (hr == DIERR_INVALIDPARAM)
        V_WARNING(u"INPUT - m_pDIKeyboard->Acquire() failed: DIERR_INVALIDPARAM");
    return false;
}

// An immediate read, once more after a re-acquisition when the input was lost.
bool V_InputKeyboard::ReadImmediate(uint8_t* pState)
{
    KeyboardState& s = KeyboardInputState();
    if (!s.m_pDIKeyboard)
        return false;
    HRESULT hr = s.m_pDIKeyboard->GetDeviceState(V_KEY_COUNT, pState);
    // Only lost input is retried, and only once; a keyboard that was not acquired simply fails the
    // read.
    if (hr == DIERR_INPUTLOST && SUCCEEDED(s.m_pDIKeyboard->Acquire()))
        hr = s.m_pDIKeyboard->GetDeviceState(V_KEY_COUNT, pState);
    return SUCCEEDED(hr);
}

bool V_InputKeyboard::SynchModifiers()
{
    uint8_t state[V_KEY_COUNT] = {};
    if (!ReadImmediate(state))
    {
        V_WARNING(u"V_InputKeyboard::SynchModifiers - GetDeviceState() Failed !");
        return false;
    }
    s_Modifiers = ModifiersOf(state);
    return true;
}

uint32_t V_InputKeyboard::GetModifierSlot(bool pressed, uint8_t modifiers)
{
    const bool ctrl = (modifiers & V_INPUT_MODIFIER_CTRL) != 0;
    const bool shift = (modifiers & V_INPUT_MODIFIER_SHIFT) != 0;
    const bool alt = (modifiers & V_INPUT_MODIFIER_ALT) != 0;
    uint32_t slot = 28;
    // The larger combinations must be tested first, as all three held together would also match
    // each pair. Ctrl with Shift gives 12 for a press and 14 for a release, which the callers
    // halve to entries 6 and 7; no modifiers give 28 and 30, entries 14 and 15.
    if (ctrl && alt && shift)
        slot = 0;
    else if (alt && shift)
        slot = 4;
    else if (ctrl && alt)
        slot = 8;
    else if (ctrl && shift)
        slot = 12;
    else if (alt)
        slot = 16;
    else if (shift)
        slot = 20;
    else if (ctrl)
        slot = 24;
    return pressed ? slot : slot + 2;
}

void V_InputKeyboard::ProcessKey(uint32_t key, bool down)
{
    KeyboardState& s = KeyboardInputState();
    if (key >= V_KEY_COUNT)
        return;
    int32_t& state = s.m_KeyState[key];
    bool pressEvent = false;
    if (down)
    {
        // Judged before the state is overwritten, so a key held over several reports calls back
        // once.
        pressEvent = state != V_KEY_STATE_DOWN;
        state = V_KEY_STATE_DOWN;
    }
    else
        state = state == V_KEY_STATE_DOWN ? V_KEY_STATE_RELEASED : V_KEY_STATE_UP;

    // A down key reported up becomes released and calls back here; the next up report turns it to
    // up in silence. The entry follows the modifiers held now: if Ctrl was let go before the key,
    // the release goes to entry 15, not to Ctrl's entry 13.
    if (state == V_KEY_STATE_RELEASED)
    {
        const ModifierSlot& slot = s.m_ModifierCallbacks[key][GetModifierSlot(false, s_Modifiers) / 2];
        if (slot.callback)
            slot.callback(0, key, false, s_Modifiers, slot.userValue);
    }
    else if (state == V_KEY_STATE_DOWN && pressEvent)
    {
        // The plain press callback runs before the modifier one, and the new state is already
        // stored when either runs.
        const PressSlot& press = s.m_PressCallbacks[key];
        if (press.callback)
            press.callback(key, s_Modifiers, press.userValue);
        const ModifierSlot& slot = s.m_ModifierCallbacks[key][GetModifierSlot(true, s_Modifiers) / 2];
        if (slot.callback)
            slot.callback(0, key, true, s_Modifiers, slot.userValue);
    }
}

// Meant to run between rounds: until then PollKeyboard skips the touched keys, so a key whose
// release came from the buffer stays released instead of returning to up.
void V_InputKeyboard::ClearTouchedKeys()
{
    if (KeyboardInputState().m_TouchedKeys.GetNumBits() != 0)
        KeyboardInputState().m_TouchedKeys.ClearAll();
}

bool V_InputKeyboard::SendKeyboardEvents()
{
    KeyboardState& s = KeyboardInputState();
    if (!s.m_IsCreated)
        return false;
    V_ASSERT_MSG(s.m_pDIKeyboard != NULL,
                 u"V_InputKeyboard::SendKeyboardEvents(), m_pDIKeyboard == NULL, Invalid Keybaord pointer.");
    s.m_pDIKeyboard->Poll();
    DIDEVICEOBJECTDATA records[kMostRecordsPerRead];
    DWORD count = kMostRecordsPerRead;
    HRESULT hr = s.m_pDIKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
    if (hr == DIERR_NOTACQUIRED)
        return false;
    if (hr == DIERR_INPUTLOST)
    {
        s.m_pDIKeyboard->Acquire();
        // GetDeviceData overwrites the count, so it must be set again before the second read.
        count = kMostRecordsPerRead;
        hr = s.m_pDIKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0);
        if (FAILED(hr))
            return false;
    }
    // Other failures count as no events for this call. An overflowed buffer is reported with a
    // success code, so the records it returns are still handled.
    if (FAILED(hr))
        return true;
    for (DWORD i = 0; i < count; ++i)
    {
        // In the keyboard data format an object's offset is its key code, so it indexes the key
        // tables directly.
        const uint32_t key = records[i].dwOfs;
        if (key >= V_KEY_COUNT)
            continue;
        const bool down = (records[i].dwData & 0x80) != 0;
        // Modifiers change before ProcessKey runs, so pressing left Ctrl is dispatched with its
        // own bit already set, and its release with the bit cleared.
        if (const uint8_t bit = ModifierBitOf(key))
            s_Modifiers = down ? static_cast<uint8_t>(s_Modifiers | bit) : static_cast<uint8_t>(s_Modifiers & ~bit);
        ProcessKey(key, down);
        if (s.m_TouchedKeys.GetNumBits() != 0)
            s.m_TouchedKeys.SetBit(key, true);
    }
    return true;
}

bool V_InputKeyboard::FlushKeyboardEvents()
{
    KeyboardState& s = KeyboardInputState();
    if (!s.m_IsCreated)
        return false;
    // A null array with the largest count makes DirectInput discard the buffered records. Key
    // states and modifiers stay as they were until later events or a PollKeyboard correct them.
    DWORD count = 0xFFFFFFFF;
    const HRESULT hr = s.m_pDIKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), nullptr, &count, 0);
    return SUCCEEDED(hr);
}

bool V_InputKeyboard::PollKeyboard()
{
    KeyboardState& s = KeyboardInputState();
    uint8_t state[V_KEY_COUNT] = {};
    if (!s.m_IsCreated || !ReadImmediate(state))
        return false;
    // Set before the loop so that the callbacks see the complete modifiers, whatever the order of
    // the key codes.
    s_Modifiers = ModifiersOf(state);
    for (uint32_t key = 0; key < V_KEY_COUNT; ++key)
        if (s.m_TouchedKeys.GetNumBits() == 0 || !s.m_TouchedKeys.IsBitSet(key))
            ProcessKey(key, (state[key] & 0x80) != 0);
    return true;
}

int32_t V_InputKeyboard::GetKeyStateValue(uint32_t key)
{
    // Gives the last processed state without asking the device; a key out of range reads as up.
    return key < V_KEY_COUNT ? KeyboardInputState().m_KeyState[key] : V_KEY_STATE_UP;
}

bool V_InputKeyboard::GetKeyState(uint32_t key, bool& down, uint8_t& modifiers)
{
    if (key >= V_KEY_COUNT)
    {
        V_WARNING(u"INPUT - Invalid key for GetKeyState.");
        return false;
    }
    uint8_t state[V_KEY_COUNT] = {};
    if (!ReadImmediate(state))
        return false;
    down = (state[key] & 0x80) != 0;
    modifiers = ModifiersOf(state);
    return true;
}

bool V_InputKeyboard::GetKeyboardState(uint8_t* pBuffer, uint32_t size, uint8_t& modifiers)
{
    uint8_t state[V_KEY_COUNT] = {};
    if (!pBuffer || size == 0 || !ReadImmediate(state))
        return false;
    // Copies raw device bytes, where the top bit means down. A short buffer gets the first size
    // keys, while the modifiers still come from the whole snapshot.
    for (uint32_t key = 0; key < size && key < V_KEY_COUNT; ++key)
        pBuffer[key] = state[key];
    modifiers = ModifiersOf(state);
    return true;
}

uint8_t V_InputKeyboard::GetModifiers()
{
    uint8_t state[V_KEY_COUNT] = {};
    return ReadImmediate(state) ? ModifiersOf(state) : 0;
}

bool V_InputKeyboard::RegisterKeyPress(uint32_t key, V_KeyPressCallback callback, uintptr_t userValue)
{
    if (key >= V_KEY_COUNT)
    {
        V_WARNING(u"INPUT DEVICE : KEYBOARD - Invalid key parameter for RegisterKeyPress");
        return false;
    }
    KeyboardInputState().m_PressCallbacks[key] = {callback, userValue};
    return true;
}

void V_InputKeyboard::UnregisterKeyPress(uint32_t key)
{
    if (key < V_KEY_COUNT)
        KeyboardInputState().m_PressCallbacks[key] = {};
}

void V_InputKeyboard::ClearKeyPresses()
{
    for (PressSlot& slot : KeyboardInputState().m_PressCallbacks)
        slot = {};
}

bool V_InputKeyboard::RegisterKeyPressEx(uint32_t key, bool pressed, uint8_t modifiers, V_KeyModifierCallback callback,
                                         uintptr_t userValue)
{
    if (key >= V_KEY_COUNT)
    {
        V_WARNING(u"INPUT - Invalid key parameter for RegisterKeyPressEx");
        return false;
    }
    // The pressed flag and the modifiers pick one entry, so a second registration for the same
    // combination replaces the first, and removal must name the same combination.
    KeyboardInputState().m_ModifierCallbacks[key][GetModifierSlot(pressed, modifiers) / 2] = {callback, userValue};
    return true;
}

bool V_InputKeyboard::UnregisterKeyPressEx(uint32_t key, bool pressed, uint8_t modifiers)
{
    if (key >= V_KEY_COUNT)
    {
        V_WARNING(u"INPUT - Invalid key parameter for UnregisterKeyPressEx");
        return false;
    }
    KeyboardInputState().m_ModifierCallbacks[key][GetModifierSlot(pressed, modifiers) / 2] = {};
    return true;
}

void V_InputKeyboard::ClearKeyPressesEx()
{
    for (auto& slots : KeyboardInputState().m_ModifierCallbacks)
        for (ModifierSlot& slot : slots)
            slot = {};
}

bool V_InputKeyboard::DisableWindowKeys(bool disable)
{
    KeyboardState& s = KeyboardInputState();
    if (!s.m_IsCreated)
    {
        V_WARNING(u"INPUT DEVICE : KEYBOARD - Input system not initialized.");
        return false;
    }
    if (!s.m_pDIKeyboard)
    {
        Release();
        V_WARNING(u"INPUT DEVICE : KEYBOARD - Invalid Direct Input Keyboard pointer");
        return false;
    }
    // The flag is never taken away again.
    if (disable)
        s.m_CooperativeFlags |= DISCL_NOWINKEY;
    return SetCooperativeLevel(u"DisableWindowKeys()");
}

void V_InputKeyboard::UpdateKeyboardLayout()
{
    KeyboardState& s = KeyboardInputState();
    // Zero asks for the calling thread's layout, so a call from another thread may read a
    // different one.
    s.m_hLayout = GetKeyboardLayout(0);
    s.m_CodePage = ReadCodePage(s.m_hLayout);
}

bool V_InputKeyboard::GetCodePage(uint32_t& codePage)
{
    // Written even when the result is false; 0 can mean that the code page could not be read.
    codePage = KeyboardInputState().m_CodePage;
    return KeyboardInputState().m_IsCreated;
}

uint32_t V_InputKeyboard::ScanCodeToVirtualKey(uint32_t scanCode)
{
    KeyboardState& s = KeyboardInputState();
    // Zero means either no keyboard or a scan code without a virtual key in this layout.
    return s.m_IsCreated ? MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, s.m_hLayout) : 0;
}
