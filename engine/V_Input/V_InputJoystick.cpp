/*
 * Keeps the game controllers that DirectInput finds in one process-wide table and reads buttons
 * and axes from a stored snapshot. Create fills the table by enumeration: OnEnumDevice opens the
 * devices, then SetUp configures each one and counts its objects through OnEnumObject. Poll copies
 * the device state into the table, and GetButtons, GetAxes and GetData read that copy, so their
 * values are as fresh as the last successful Poll. An entry below the joystick count can still be
 * empty, which is why IsUsed tests the device pointer as well as the index.
 */
#include "V_Input/V_InputJoystick.h"

#include "V_Input/V_Input.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

namespace
{
struct JoystickState
{
    V_JoystickData m_JoystickData[V_InputJoystick::kMostJoysticks];
    uint32_t m_NumJoysticks = 0;
    IDirectInput8W* m_pDirectInput = nullptr;
};

JoystickState& JoystickInputState()
{
    // Built on first use and never deleted, so references to it hold until the process ends.
    static JoystickState* state = new JoystickState;
    return *state;
}

// What the object enumeration of one device counts.
struct ObjectCount
{
    IDirectInputDevice8W* pDevice;
    uint32_t axes;
    uint32_t buttons;
};
} // namespace

V_JoystickData& V_InputJoystick::ClearDeviceRecord(V_JoystickData& record)
{
    record.m_pDirectInputJoystick = nullptr;
    record.m_NumAxes = 0;
    record.m_NumButtons = 0;
    return record;
}

void V_InputJoystick::Shutdown()
{
    JoystickState& s = JoystickInputState();
    s.m_pDirectInput = nullptr;
    s.m_NumJoysticks = 0;
    for (V_JoystickData& record : s.m_JoystickData)
    {
        if (record.m_pDirectInputJoystick)
        {
            record.m_pDirectInputJoystick->Unacquire();
            record.m_pDirectInputJoystick->Release();
        }
        ClearDeviceRecord(record);
    }
}

void V_InputJoystick::Release()
{
    Shutdown();
}

BOOL V_InputJoystick::OnEnumDevice(const DIDEVICEINSTANCEW* pInstance, void*)
{
    JoystickState& s = JoystickInputState();
    if (!s.m_pDirectInput || s.m_NumJoysticks >= kMostJoysticks)
        return DIENUM_STOP;
    if (pInstance)
    {
        // The next free slot is the current count; a failed creation leaves the count alone, so
        // the following device reuses the slot.
        V_JoystickData& record = s.m_JoystickData[s.m_NumJoysticks];
        if (SUCCEEDED(s.m_pDirectInput->CreateDevice(pInstance->guidInstance, &record.m_pDirectInputJoystick, nullptr)))
            ++s.m_NumJoysticks;
        else
            ClearDeviceRecord(record);
    }
    return DIENUM_CONTINUE;
}

BOOL V_InputJoystick::OnEnumObject(const DIDEVICEOBJECTINSTANCEW* pObject, void* pContext)
{
    auto* count = static_cast<ObjectCount*>(pContext);
    if ((pObject->dwType & DIDFT_AXIS) != 0)
    {
        DIPROPRANGE range{};
        range.diph.dwSize = sizeof(DIPROPRANGE);
        range.diph.dwHeaderSize = sizeof(DIPROPHEADER);
        range.diph.dwHow = DIPH_BYID;
        // With DIPH_BYID the object is named by its type and instance identifier, which dwType
        // carries, so the range applies to this axis alone.
        range.diph.dwObj = pObject->dwType;
        range.lMin = 0;
        range.lMax = 255;
        // Only axes that accept the 0 to 255 range are counted, since GetAxes scales by that
        // range.
        if (SUCCEEDED(count->pDevice->SetProperty(DIPROP_RANGE, &range.diph)))
            ++count->axes;
    }
    if (IsEqualGUID(pObject->guidType, GUID_Button) || IsEqualGUID(pObject->guidType, GUID_Key))
        ++count->buttons;
    return DIENUM_CONTINUE;
}

bool V_InputJoystick::SetUp(V_JoystickData& record, HWND hWnd)
{
    IDirectInputDevice8W* pDevice = record.m_pDirectInputJoystick;
    if (FAILED(pDevice->SetDataFormat(&c_dfDIJoystick)) ||
        FAILED(pDevice->SetCooperativeLevel(hWnd, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
        return false;
    ObjectCount count{pDevice, 0, 0};
    if (FAILED(pDevice->EnumObjects(&V_InputJoystick::OnEnumObject, &count, DIDFT_ALL)))
        return false;
    record.m_NumAxes = count.axes;
    record.m_NumButtons = count.buttons;
    return true;
}

void V_InputJoystick::Create(IDirectInput8W* pDirectInput, HWND hWnd)
{
    // Releasing first keeps a repeated call from leaking devices; it also means that refused
    // arguments leave an empty table.
    Release();
    JoystickState& s = JoystickInputState();
    if (!hWnd || !pDirectInput || !V_Input::IsInitialized())
        return;
    s.m_pDirectInput = pDirectInput;
    pDirectInput->EnumDevices(DI8DEVCLASS_GAMECTRL, &V_InputJoystick::OnEnumDevice, nullptr, DIEDFL_ATTACHEDONLY);
    for (uint32_t i = 0; i < s.m_NumJoysticks; ++i)
    {
        V_JoystickData& record = s.m_JoystickData[i];
        V_ASSERT(s.m_JoystickData[i].m_pDirectInputJoystick);
        if (!record.m_pDirectInputJoystick || SetUp(record, hWnd))
            continue;
        // A failed set-up empties the slot but keeps the count, so the indices of later joysticks
        // do not shift.
        record.m_pDirectInputJoystick->Release();
        ClearDeviceRecord(record);
    }
}

bool V_InputJoystick::IsUsed(uint32_t joystick)
{
    const JoystickState& s = JoystickInputState();
    return joystick < s.m_NumJoysticks && s.m_JoystickData[joystick].m_pDirectInputJoystick != nullptr;
}

void V_InputJoystick::Poll()
{
    JoystickState& s = JoystickInputState();
    for (uint32_t i = 0; i < s.m_NumJoysticks; ++i)
    {
        V_JoystickData& record = s.m_JoystickData[i];
        if (!record.m_pDirectInputJoystick)
            continue;
        // After a failed poll this round only tries to acquire the device; m_State keeps its old
        // values until a later Poll succeeds.
        if (FAILED(record.m_pDirectInputJoystick->Poll()))
            record.m_pDirectInputJoystick->Acquire();
        else
            record.m_pDirectInputJoystick->GetDeviceState(sizeof(DIJOYSTATE), &record.m_State);
    }
}

void V_InputJoystick::Acquire(uint32_t joystick)
{
    JoystickState& s = JoystickInputState();
    if (!IsUsed(joystick))
        return;
    for (uint32_t i = 0; i < s.m_NumJoysticks; ++i)
        if (s.m_JoystickData[i].m_pDirectInputJoystick)
            s.m_JoystickData[i].m_pDirectInputJoystick->Unacquire();
    // A device that stays busy or lost is given up after a few attempts instead of being waited for.
    IDirectInputDevice8W* pDevice = s.m_JoystickData[joystick].m_pDirectInputJoystick;
    // Only these two codes lead to another try; success or a different failure ends the loop at
    // once.
    for (uint32_t attempt = 0; attempt < kMostAcquireAttempts; ++attempt)
    {
        const HRESULT hr = pDevice->Acquire();
        if (hr != DIERR_INPUTLOST && hr != DIERR_OTHERAPPHASPRIO)
            break;
    }
}

uint32_t V_InputJoystick::GetButtons(uint32_t count, uint32_t joystick, uint8_t* pButtons)
{
    if (!IsUsed(joystick) || !pButtons)
        return 0;
    const V_JoystickData& record = JoystickInputState().m_JoystickData[joystick];
    // The caller's buffer must hold count bytes. With count 40 and 12 buttons, all 40 bytes are
    // zeroed, n goes from 32 to 12, and 12 is returned.
    std::memset(pButtons, 0, count);
    uint32_t n = count < 32 ? count : 32;
    n = n < record.m_NumButtons ? n : record.m_NumButtons;
    for (uint32_t i = 0; i < n; ++i)
        pButtons[i] = record.m_State.rgbButtons[i] != 0 ? 1 : 0;
    return n;
}

void V_InputJoystick::GetAxes(uint32_t count, uint32_t joystick, float* pAxes)
{
    if (!IsUsed(joystick) || !pAxes)
        return;
    const V_JoystickData& record = JoystickInputState().m_JoystickData[joystick];
    for (uint32_t i = 0; i < count; ++i)
        pAxes[i] = 0.0f;
    const LONG axes[6] = {record.m_State.lX,  record.m_State.lY,  record.m_State.lZ,
                          record.m_State.lRx, record.m_State.lRy, record.m_State.lRz};
    uint32_t n = count < 6 ? count : 6;
    n = n < record.m_NumAxes ? n : record.m_NumAxes;
    // A raw 0 gives -1, 128 gives 0 and 255 gives 0.9921875, so the upper end stays just below 1.
    for (uint32_t i = 0; i < n; ++i)
        pAxes[i] = (static_cast<float>(axes[i]) * (1.0f / 256.0f) - 0.5f) * 2.0f;
}

uint32_t V_InputJoystick::GetNumJoysticks()
{
    return JoystickInputState().m_NumJoysticks;
}

const V_JoystickData& V_InputJoystick::GetData(uint32_t joystick)
{
    // An index out of range falls back to record 0. The reference is to the live table, so a later
    // Poll can change what it shows.
    return JoystickInputState().m_JoystickData[joystick < kMostJoysticks ? joystick : 0];
}
