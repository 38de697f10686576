/*
 * Implements the keyboard device on top of the window layer's key feed. Each fed key reaches
 * OnKey, which translates it, updates the 256-byte state and appends a record; GetDeviceState and
 * GetDeviceData hand these out to the caller. A keyboard needs its data format before Acquire,
 * while the format, event and buffer size can be changed only when it is not acquired. The
 * keyboard's own mutex guards its state, and a process-wide list lets LoseAll reach the living
 * keyboards.
 */
#include "dinput/DInputKeyboard.h"

#include "dinput/DInputTesting.h"
#include "win32/Win32Event.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The DirectInput key codes of the virtual keys of the US layout: set-1 scan codes, with 0x80 for the extended set.
struct KeyCode
{
    int virtualKey;
    BYTE code;
};
// Right-hand and navigation keys carry the 0x80 bit: left control is 0x1D, right control 0x1D +
// 0x80 = 0x9D. The side-neutral VK_SHIFT, VK_CONTROL and VK_MENU have no row, so only their left
// and right forms produce input.
constexpr KeyCode kKeyCodes[] = {
    {VK_ESCAPE, 0x01},
    {'1', 0x02},
    {'2', 0x03},
    {'3', 0x04},
    {'4', 0x05},
    {'5', 0x06},
    {'6', 0x07},
    {'7', 0x08},
    {'8', 0x09},
    {'9', 0x0A},
    {'0', 0x0B},
    {VK_OEM_MINUS, 0x0C},
    {VK_OEM_PLUS, 0x0D},
    {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},
    {'Q', 0x10},
    {'W', 0x11},
    {'E', 0x12},
    {'R', 0x13},
    {'T', 0x14},
    {'Y', 0x15},
    {'U', 0x16},
    {'I', 0x17},
    {'O', 0x18},
    {'P', 0x19},
    {VK_OEM_4, 0x1A},
    {VK_OEM_6, 0x1B},
    {VK_RETURN, 0x1C},
    {VK_LCONTROL, 0x1D},
    {'A', 0x1E},
    {'S', 0x1F},
    {'D', 0x20},
    {'F', 0x21},
    {'G', 0x22},
    {'H', 0x23},
    {'J', 0x24},
    {'K', 0x25},
    {'L', 0x26},
    {VK_OEM_1, 0x27},
    {VK_OEM_7, 0x28},
    {VK_OEM_3, 0x29},
    {VK_LSHIFT, 0x2A},
    {VK_OEM_5, 0x2B},
    {'Z', 0x2C},
    {'X', 0x2D},
    {'C', 0x2E},
    {'V', 0x2F},
    {'B', 0x30},
    {'N', 0x31},
    {'M', 0x32},
    {VK_OEM_COMMA, 0x33},
    {VK_OEM_PERIOD, 0x34},
    {VK_OEM_2, 0x35},
    {VK_RSHIFT, 0x36},
    {VK_MULTIPLY, 0x37},
    {VK_LMENU, 0x38},
    {VK_SPACE, 0x39},
    {VK_CAPITAL, 0x3A},
    {VK_F1, 0x3B},
    {VK_F2, 0x3C},
    {VK_F3, 0x3D},
    {VK_F4, 0x3E},
    {VK_F5, 0x3F},
    {VK_F6, 0x40},
    {VK_F7, 0x41},
    {VK_F8, 0x42},
    {VK_F9, 0x43},
    {VK_F10, 0x44},
    {VK_NUMLOCK, 0x45},
    {VK_SCROLL, 0x46},
    {VK_NUMPAD0 + 7, 0x47},
    {VK_NUMPAD0 + 8, 0x48},
    {VK_NUMPAD0 + 9, 0x49},
    {VK_SUBTRACT, 0x4A},
    {VK_NUMPAD0 + 4, 0x4B},
    {VK_NUMPAD0 + 5, 0x4C},
    {VK_NUMPAD0 + 6, 0x4D},
    {VK_ADD, 0x4E},
    {VK_NUMPAD0 + 1, 0x4F},
    {VK_NUMPAD0 + 2, 0x50},
    {VK_NUMPAD0 + 3, 0x51},
    {VK_NUMPAD0, 0x52},
    {VK_DECIMAL, 0x53},
    {VK_F11, 0x57},
    {VK_F12, 0x58},
    {VK_RCONTROL, 0x9D},
    {VK_DIVIDE, 0xB5},
    {VK_SNAPSHOT, 0xB7},
    {VK_RMENU, 0xB8},
    {VK_PAUSE, 0xC5},
    {VK_HOME, 0xC7},
    {VK_UP, 0xC8},
    {VK_PRIOR, 0xC9},
    {VK_LEFT, 0xCB},
    {VK_RIGHT, 0xCD},
    {VK_END, 0xCF},
    {VK_DOWN, 0xD0},
    {VK_NEXT, 0xD1},
    {VK_INSERT, 0xD2},
    {VK_DELETE, 0xD3},
    {VK_LWIN, 0xDB},
    {VK_RWIN, 0xDC},
    {VK_APPS, 0xDD},
};

// Guards the list below. LoseAll takes it before a keyboard's m_Lock; taking the two in the
// opposite order elsewhere could deadlock.
std::mutex s_KeyboardsLock;
std::vector<DInputKeyboard*>& Keyboards()
{
    static std::vector<DInputKeyboard*>* keyboards = new std::vector<DInputKeyboard*>;
    return *keyboards;
}

// Requires exactly one access flag and one focus flag. Passing both DISCL_EXCLUSIVE and
// DISCL_NONEXCLUSIVE makes access equal to neither, so it fails, as does passing none.
// DISCL_NOWINKEY is optional and any other bit is refused.
bool IsValidLevel(DWORD flags)
{
    const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    return (access == DISCL_EXCLUSIVE || access == DISCL_NONEXCLUSIVE) &&
           (focus == DISCL_FOREGROUND || focus == DISCL_BACKGROUND) &&
           (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY)) ==
               0;
}
} // namespace

DInputKeyboard::DInputKeyboard()
{
    Win32AddKeyListener(&DInputKeyboard::OnKey, this);
    std::lock_guard<std::mutex> guard(s_KeyboardsLock);
    Keyboards().push_back(this);
}

DInputKeyboard::~DInputKeyboard()
{
    Win32RemoveKeyListener(&DInputKeyboard::OnKey, this);
    std::lock_guard<std::mutex> guard(s_KeyboardsLock);
    Keyboards().erase(std::remove(Keyboards().begin(), Keyboards().end(), this), Keyboards().end());
}

// Searches the table from the start. No row uses code 0, which leaves it free to mean that the key
// is unknown.
BYTE DInputKeyboard::KeyCodeOf(int virtualKey)
{
    for (const KeyCode& key : kKeyCodes)
        if (key.virtualKey == virtualKey)
            return key.code;
    return 0;
}

void DInputKeyboard::LoseAll()
{
    std::lock_guard<std::mutex> guard(s_KeyboardsLock);
    for (DInputKeyboard* keyboard : Keyboards())
    {
        std::lock_guard<std::mutex> lost(keyboard->m_Lock);
        // Only an acquired keyboard is marked, so one that was not acquired keeps answering
        // DIERR_NOTACQUIRED rather than DIERR_INPUTLOST.
        keyboard->m_IsLost = keyboard->m_IsAcquired;
    }
}

void DInputTestLoseKeyboards()
{
    DInputKeyboard::LoseAll();
}

ULONG DInputKeyboard::AddRef()
{
    return ++m_RefCount;
}

ULONG DInputKeyboard::Release()
{
    // The count is kept in a local because m_RefCount no longer exists once the object has deleted
    // itself.
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

void DInputKeyboard::OnKey(void* context, int virtualKey, bool down)
{
    auto* self = static_cast<DInputKeyboard*>(context);
    const BYTE keyCode = KeyCodeOf(virtualKey);
    if (keyCode == 0)
        return;
    // The handle is copied under the lock and signalled after it is released, so a thread woken by
    // the event does not run straight into a held mutex.
    HANDLE event = nullptr;
    {
        std::lock_guard<std::mutex> guard(self->m_Lock);
        if (!self->m_IsAcquired || self->m_IsLost)
            return;
        // The state changes before the buffer is checked, so GetDeviceState stays right even when
        // the record is dropped. With a size of 4 and four unread records, a fifth key only
        // updates its state byte and sets the overflow flag.
        self->m_State[keyCode] = down ? 0x80 : 0;
        if (self->m_Buffer.size() >= self->m_BufferSize)
        {
            self->m_HasOverflowed = true;
            return;
        }
        self->m_Buffer.push_back({keyCode, down ? 0x80u : 0u, GetTickCount(), ++self->m_Sequence, 0});
        event = self->m_hEvent;
    }
    if (event)
        SetEvent(event);
}

// The caller must hold m_Lock. Reporting a loss also ends the acquisition and drops the unread
// records, so the first read after it gets DIERR_INPUTLOST and the next DIERR_NOTACQUIRED, until
// Acquire is called again.
HRESULT DInputKeyboard::CheckAcquired()
{
    if (!m_IsAcquired)
        return DIERR_NOTACQUIRED;
    if (m_IsLost)
    {
        m_IsAcquired = false;
        m_IsLost = false;
        m_Buffer.clear();
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

// Held keys go into the state only and create no records. Each code in the table is rewritten,
// which replaces whatever was left from an earlier acquisition; GetKeyState is negative while a
// key is down.
HRESULT DInputKeyboard::Acquire()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_HasFormat)
        return DIERR_INVALIDPARAM;
    if (m_IsAcquired)
        return DI_NOEFFECT;
    // The keys held at this moment are down from the start.
    for (const KeyCode& key : kKeyCodes)
        m_State[key.code] = GetKeyState(key.virtualKey) < 0 ? 0x80 : 0;
    m_IsAcquired = true;
    m_HasOverflowed = false;
    return DI_OK;
}

HRESULT DInputKeyboard::Unacquire()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!m_IsAcquired)
        return DI_NOEFFECT;
    m_IsAcquired = false;
    m_Buffer.clear();
    return DI_OK;
}

HRESULT DInputKeyboard::GetDeviceState(DWORD bytes, void* state)
{
    if (bytes != sizeof(m_State) || state == nullptr)
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (HRESULT hr = CheckAcquired(); FAILED(hr))
        return hr;
    std::memcpy(state, m_State, sizeof(m_State));
    return DI_OK;
}

// On entry *count is the room in data, on return the number of records taken: room for 16 with 4
// buffered gives 4. A null data still counts and, without DIGDD_PEEK, removes the records, which
// flushes the buffer.
HRESULT DInputKeyboard::GetDeviceData(DWORD objectBytes, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags)
{
    if (objectBytes != sizeof(DIDEVICEOBJECTDATA) || count == nullptr)
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (HRESULT hr = CheckAcquired(); FAILED(hr))
        return hr;
    const bool peek = (flags & DIGDD_PEEK) != 0;
    DWORD given = 0;
    while (given < *count && given < m_Buffer.size())
    {
        if (data)
            data[given] = m_Buffer[given];
        ++given;
    }
    if (!peek)
        m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + given);
    *count = given;
    // Read before the flag is cleared, so the overflow is reported by the first read that is not a
    // peek; peeks report it without using it up.
    const bool overflowed = m_HasOverflowed;
    if (!peek)
        m_HasOverflowed = false;
    return overflowed ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT DInputKeyboard::SetDataFormat(const DIDATAFORMAT* format)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_IsAcquired)
        return DIERR_ACQUIRED;
    if (format != &c_dfDIKeyboard)
        return DIERR_INVALIDPARAM;
    m_HasFormat = true;
    return DI_OK;
}

HRESULT DInputKeyboard::SetEventNotification(HANDLE event)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_IsAcquired)
        return DIERR_ACQUIRED;
    m_hEvent = event;
    return DI_OK;
}

HRESULT DInputKeyboard::SetCooperativeLevel(HWND window, DWORD flags)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // A missing window is answered before the flags are looked at, so E_HANDLE wins over bad
    // flags.
    if (window == nullptr)
        return E_HANDLE;
    if (!IsValidLevel(flags))
        return DIERR_INVALIDPARAM;
    // A keyboard cannot be held exclusively while the window is in the background.
    if ((flags & DISCL_EXCLUSIVE) != 0 && (flags & DISCL_BACKGROUND) != 0)
        return DIERR_UNSUPPORTED;
    m_hWindow = window;
    m_CooperativeFlags = flags;
    return DI_OK;
}

HRESULT DInputKeyboard::SetProperty(REFGUID property, const DIPROPHEADER* header)
{
    if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (!IsEqualGUID(property, DIPROP_BUFFERSIZE))
        return DIERR_UNSUPPORTED;
    // This size check is what makes the cast to DIPROPDWORD below valid, since the caller passes
    // only a pointer to the header at its start.
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE)
        return DIERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_Lock);
    if (m_IsAcquired)
        return DIERR_ACQUIRED;
    m_BufferSize = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    return DI_OK;
}

HRESULT DInputKeyboard::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD)
{
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    // Offers each offset from 1 to 255, including those without a row in the table. The offset is
    // also the key's index in the state array and its instance number; 0 is skipped because it
    // stands for no key.
    for (DWORD key = 1; key < 256; ++key)
    {
        DIDEVICEOBJECTINSTANCEW object{};
        object.dwSize = sizeof(object);
        object.guidType = GUID_Key;
        object.dwOfs = key;
        object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(key);
        if (callback(&object, context) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

HRESULT DInputKeyboard::Poll()
{
    // The keyboard is not a polled device.
    std::lock_guard<std::mutex> guard(m_Lock);
    // A pending loss is not consumed here; it is left for the next GetDeviceState or GetDeviceData
    // to report.
    return m_IsAcquired ? DI_NOEFFECT : DIERR_NOTACQUIRED;
}
