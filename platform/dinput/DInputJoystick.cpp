/*
 * Presents a joystick source as a DirectInput device read by polling. The data format must be set
 * before Acquire, and axis ranges can change only while the device is not acquired. Poll then
 * pulls the source's values into m_State, scaling the axes to their ranges, and GetDeviceState
 * hands out that snapshot. Axis and button numbers are the common thread: the same index selects
 * the source's value, the field in the state and the identifier used by EnumObjects and
 * SetProperty.
 */
#include "dinput/DInputJoystick.h"

#include <cstring>

namespace
{
// The order must match the field list in Poll, because EnumObjects pairs entry i with offset i *
// 4.
const GUID* const kAxisTypes[DInputJoystick::kMostAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,
                                                           &GUID_RxAxis, &GUID_RyAxis, &GUID_RzAxis};

// An axis value of SDL's scale, -32768 to 32767, into [minimum, maximum] in equal steps.
LONG MapAxis(int32_t value, LONG minimum, LONG maximum)
{
    // The + 1 lets the top input reach the maximum. For -1000 to 1000 the span is 2001: -32768
    // gives -1000, 0 gives 0 and 32767 gives 1000. The arithmetic is 64-bit because a wide range
    // times 65535 would overflow 32 bits.
    const int64_t span = static_cast<int64_t>(maximum) - minimum + 1;
    return static_cast<LONG>(minimum + (static_cast<int64_t>(value) + 32768) * span / 65536);
}
} // namespace

DInputJoystick::DInputJoystick(std::unique_ptr<DInputJoystickSource> source) : m_pSource(std::move(source)) {}

ULONG DInputJoystick::AddRef()
{
    return ++m_RefCount;
}

ULONG DInputJoystick::Release()
{
    // Kept in a local because the member is gone once the object deletes itself.
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

// Capped at the number of axis fields in the state, so loops over it stay within the axis and
// range arrays. GetNumButtons does the same for rgbButtons.
uint32_t DInputJoystick::GetNumAxes() const
{
    const uint32_t axes = m_pSource->GetNumAxes();
    return axes < kMostAxes ? axes : kMostAxes;
}

uint32_t DInputJoystick::GetNumButtons() const
{
    const uint32_t buttons = m_pSource->GetNumButtons();
    return buttons < kMostButtons ? buttons : kMostButtons;
}

HRESULT DInputJoystick::Acquire()
{
    if (!m_HasFormat)
        return DIERR_INVALIDPARAM;
    if (m_IsAcquired)
        return DI_NOEFFECT;
    if (HRESULT hr = m_pSource->Acquire(); FAILED(hr))
        return hr;
    // Set only after the source has agreed, so a failed Acquire can simply be repeated.
    m_IsAcquired = true;
    return DI_OK;
}

// Clears just the flag; the last polled state and the ranges stay for the next Acquire.
HRESULT DInputJoystick::Unacquire()
{
    if (!m_IsAcquired)
        return DI_NOEFFECT;
    m_IsAcquired = false;
    return DI_OK;
}

HRESULT DInputJoystick::Poll()
{
    if (!m_IsAcquired)
        return DIERR_NOTACQUIRED;
    if (!m_pSource->Update())
    {
        // A source that fails to update costs the device its acquisition: this call reports lost
        // input, later ones report not acquired, until Acquire succeeds again. m_State keeps its
        // old values.
        m_IsAcquired = false;
        return DIERR_INPUTLOST;
    }
    LONG* axes[kMostAxes] = {&m_State.lX, &m_State.lY, &m_State.lZ, &m_State.lRx, &m_State.lRy, &m_State.lRz};
    for (uint32_t i = 0; i < GetNumAxes(); ++i)
        *axes[i] = MapAxis(m_pSource->GetAxis(i), m_Ranges[i].minimum, m_Ranges[i].maximum);
    // Sliders and POVs are not written here; only axes and buttons come from the source.
    for (uint32_t i = 0; i < GetNumButtons(); ++i)
        m_State.rgbButtons[i] = m_pSource->GetButton(i) ? 0x80 : 0;
    return DI_OK;
}

HRESULT DInputJoystick::GetDeviceState(DWORD bytes, void* state)
{
    if (bytes != sizeof(DIJOYSTATE) || state == nullptr)
        return DIERR_INVALIDPARAM;
    if (!m_IsAcquired)
        return DIERR_NOTACQUIRED;
    std::memcpy(state, &m_State, sizeof(m_State));
    return DI_OK;
}

HRESULT DInputJoystick::GetDeviceData(DWORD, DIDEVICEOBJECTDATA*, DWORD*, DWORD)
{
    // Joysticks here are read by their state only.
    return DIERR_UNSUPPORTED;
}

HRESULT DInputJoystick::SetDataFormat(const DIDATAFORMAT* format)
{
    if (m_IsAcquired)
        return DIERR_ACQUIRED;
    if (format != &c_dfDIJoystick)
        return DIERR_INVALIDPARAM;
    m_HasFormat = true;
    return DI_OK;
}

HRESULT DInputJoystick::SetEventNotification(HANDLE)
{
    return DIERR_UNSUPPORTED;
}

HRESULT DInputJoystick::SetCooperativeLevel(HWND window, DWORD flags)
{
    if (window == nullptr)
        return E_HANDLE;
    // Each pair is masked out and must equal exactly one flag, so giving both or neither is
    // refused. Other bits, such as DISCL_NOWINKEY, are ignored.
    const DWORD access = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    const DWORD focus = flags & (DISCL_FOREGROUND | DISCL_BACKGROUND);
    if ((access != DISCL_EXCLUSIVE && access != DISCL_NONEXCLUSIVE) ||
        (focus != DISCL_FOREGROUND && focus != DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    m_HasCooperativeLevel = true;
    return DI_OK;
}

HRESULT DInputJoystick::SetProperty(REFGUID property, const DIPROPHEADER* header)
{
    if (header == nullptr || header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (!IsEqualGUID(property, DIPROP_RANGE))
        return DIERR_UNSUPPORTED;
    // The size check has to precede the cast below, which reads lMin and lMax beyond the header.
    if (header->dwSize != sizeof(DIPROPRANGE) || header->dwHow != DIPH_BYID)
        return DIERR_INVALIDPARAM;
    if (m_IsAcquired)
        return DIERR_ACQUIRED;
    const auto* range = reinterpret_cast<const DIPROPRANGE*>(header);
    if (range->lMin >= range->lMax)
        return DIERR_INVALIDPARAM;
    // Compares against the identifiers EnumObjects hands out: 0x002 for axis 0, 0x102 for axis 1.
    // An axis the source lacks is not found. The new range shows in the state from the next Poll.
    for (uint32_t i = 0; i < GetNumAxes(); ++i)
        if (header->dwObj == (DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i)))
        {
            m_Ranges[i] = {range->lMin, range->lMax};
            return DI_OK;
        }
    return DIERR_OBJECTNOTFOUND;
}

HRESULT DInputJoystick::EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD flags)
{
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    // DIDFT_ALL is zero and needs its own comparison; otherwise any axis bit selects the axes, and
    // likewise for buttons.
    const bool axes = flags == DIDFT_ALL || (flags & DIDFT_AXIS) != 0;
    const bool buttons = flags == DIDFT_ALL || (flags & DIDFT_BUTTON) != 0;
    for (uint32_t i = 0; axes && i < GetNumAxes(); ++i)
    {
        DIDEVICEOBJECTINSTANCEW object{};
        object.dwSize = sizeof(object);
        object.guidType = *kAxisTypes[i];
        object.dwOfs = i * 4;
        object.dwType = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(i);
        if (callback(&object, context) == DIENUM_STOP)
            return DI_OK;
    }
    for (uint32_t i = 0; buttons && i < GetNumButtons(); ++i)
    {
        DIDEVICEOBJECTINSTANCEW object{};
        object.dwSize = sizeof(object);
        object.guidType = GUID_Button;
        // Buttons begin at byte 48 of DIJOYSTATE, so button 31 is the last byte, 79.
        object.dwOfs = 48 + i;
        // Button numbers start again from 0, but the type bits keep identifiers distinct: button 0
        // is 0x004, axis 0 is 0x002.
        object.dwType = DIDFT_PSHBUTTON | DIDFT_MAKEINSTANCE(i);
        if (callback(&object, context) == DIENUM_STOP)
            return DI_OK;
    }
    return DI_OK;
}
