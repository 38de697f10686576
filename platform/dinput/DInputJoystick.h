#pragma once
// A game controller device: up to six axes (X, Y, Z and their rotations) and 32 buttons in the standard joystick
// state, each axis mapped into the range its property sets (0 to 65535 until then).

#include "dinput/DInput.h"
#include "dinput/DInputJoystickSource.h"

#include <atomic>
#include <memory>

class DInputJoystick final : public IDirectInputDevice8W
{
public:
    explicit DInputJoystick(std::unique_ptr<DInputJoystickSource> source);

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

    static constexpr uint32_t kMostAxes = 6;
    static constexpr uint32_t kMostButtons = 32;

private:
    ~DInputJoystick() override = default;
    uint32_t GetNumAxes() const;
    uint32_t GetNumButtons() const;

    struct Range
    {
        LONG minimum = 0;
        LONG maximum = 65535;
    };

    std::atomic<ULONG> m_RefCount{1};
    std::unique_ptr<DInputJoystickSource> m_pSource;
    DIJOYSTATE m_State{};
    Range m_Ranges[kMostAxes];
    bool m_HasFormat = false;
    bool m_IsAcquired = false;
    bool m_HasCooperativeLevel = false;
};
