#pragma once
// The DirectInput object: creates the system keyboard and the game controllers it enumerates.

#include "dinput/DInput.h"
#include "dinput/DInputJoystickSource.h"

#include <atomic>
#include <vector>

class DInputObject final : public IDirectInput8W
{
public:
    DInputObject() = default;

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8W** device, IUnknown* outer) override;
    HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context, DWORD flags) override;

private:
    ~DInputObject() override;

    std::atomic<ULONG> m_RefCount{1};
    bool m_JoysticksStarted = false;
    // The controllers of the last enumeration, by the position their instance identifier carries.
    std::vector<DInputJoystickInfo> m_Joysticks;
};
