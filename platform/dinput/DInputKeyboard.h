#pragma once
// The system keyboard device. It listens to the window layer's key feed (win32/Win32Keyboard.h) and turns each
// virtual key into its DirectInput key code (the US layout's scan code, 0x80 added for the keys of the extended
// set). While acquired its immediate state follows the keys and each change is kept as a buffered record (new
// records are dropped when the buffer is full) that signals the notification event; acquiring takes the keys that
// are down at that moment.

#include "dinput/DInput.h"

#include <atomic>
#include <deque>
#include <mutex>

class DInputKeyboard final : public IDirectInputDevice8W
{
public:
    DInputKeyboard();

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD bytes, void* state) override;
    HRESULT GetDeviceData(DWORD objectBytes, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) override;
    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetEventNotification(HANDLE event) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) override;
    HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD flags) override;
    HRESULT Poll() override;

private:
    ~DInputKeyboard() override;
    static void OnKey(void* context, int virtualKey, bool down);
    // DI_OK while acquired; DIERR_INPUTLOST once after the input was taken away (DInputTestLoseKeyboards).
    HRESULT CheckAcquired();

    std::atomic<ULONG> m_RefCount{1};
    std::mutex m_Lock;
    BYTE m_State[256] = {};
    std::deque<DIDEVICEOBJECTDATA> m_Buffer;
    DWORD m_BufferSize = 0;
    bool m_HasOverflowed = false;
    DWORD m_Sequence = 0;
    bool m_HasFormat = false;
    bool m_IsAcquired = false;
    HWND m_hWindow = nullptr;
    DWORD m_CooperativeFlags = 0;
    HANDLE m_hEvent = nullptr;
    bool m_IsLost = false;

public:
    // The DirectInput key code of a virtual key; 0 for keys without one.
    static BYTE KeyCodeOf(int virtualKey);
    static void LoseAll();
};
