/*
 * Creates the DirectInput object, lists devices through it and turns a listed identifier back into
 * a device. EnumDevices stores the controllers it finds and gives each an identifier that carries
 * its position, which CreateDevice later uses as an index into that stored list. A controller must
 * therefore be enumerated before it can be created, while the system keyboard has a fixed
 * identifier and needs no enumeration.
 */
#include "dinput/DInputObject.h"

#include "dinput/DInputJoystick.h"
#include "dinput/DInputKeyboard.h"

#include <algorithm>

// The data formats are told apart by address.
const DIDATAFORMAT c_dfDIKeyboard = {24, 16, 0x2, 256, 256};
const DIDATAFORMAT c_dfDIJoystick = {24, 16, 0x1, 80, 44};

namespace
{
// A joystick's instance identifier: ours, with its position in the enumeration in the last bytes.
GUID JoystickInstance(uint32_t position)
{
    GUID guid = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x21, 0, 0, 0, 0, 0, 0}};
    // The high byte comes first: position 258 is stored as 1 and 2, and read back as 1 * 256 + 2.
    guid.Data4[6] = static_cast<uint8_t>(position >> 8);
    guid.Data4[7] = static_cast<uint8_t>(position);
    return guid;
}

bool IsJoystickInstance(REFGUID guid, uint32_t& position)
{
    // Copies the two position bytes of the candidate into our own pattern, so the comparison fails
    // on a difference in the other bytes only. position is written only on a match.
    GUID base = JoystickInstance(0);
    base.Data4[6] = guid.Data4[6];
    base.Data4[7] = guid.Data4[7];
    if (!IsEqualGUID(base, guid))
        return false;
    position = (static_cast<uint32_t>(guid.Data4[6]) << 8) | guid.Data4[7];
    return true;
}
} // namespace

DInputObject::~DInputObject()
{
    if (m_JoysticksStarted)
        DInputStopJoysticks();
}

ULONG DInputObject::AddRef()
{
    return ++m_RefCount;
}

ULONG DInputObject::Release()
{
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DInputObject::CreateDevice(REFGUID instance, IDirectInputDevice8W** device, IUnknown* outer)
{
    if (device == nullptr)
        return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer != nullptr)
        return DIERR_NOINTERFACE;
    if (IsEqualGUID(instance, GUID_SysKeyboard))
    {
        *device = new DInputKeyboard;
        return DI_OK;
    }
    uint32_t position = 0;
    // The position is checked against the last enumeration; before the first one that includes
    // controllers the list is empty and every position is refused.
    if (!IsJoystickInstance(instance, position) || position >= m_Joysticks.size())
        return DIERR_DEVICENOTREG;
    std::unique_ptr<DInputJoystickSource> source = DInputOpenJoystick(m_Joysticks[position]);
    if (!source)
        return DIERR_DEVICENOTREG;
    *device = new DInputJoystick(std::move(source));
    return DI_OK;
}

HRESULT DInputObject::EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context, DWORD)
{
    if (callback == nullptr)
        return DIERR_INVALIDPARAM;
    if (deviceClass == DI8DEVCLASS_KEYBOARD || deviceClass == DI8DEVCLASS_ALL)
    {
        DIDEVICEINSTANCEW keyboard{};
        keyboard.dwSize = sizeof(keyboard);
        keyboard.guidInstance = GUID_SysKeyboard;
        keyboard.guidProduct = GUID_SysKeyboard;
        keyboard.dwDevType = DI8DEVCLASS_KEYBOARD;
        // The structure starts zeroed and at most MAX_PATH - 1 characters are copied, so the name
        // stays terminated. The controller names below rely on the same limit.
        std::u16string(u"Keyboard").copy(keyboard.tszInstanceName, MAX_PATH - 1);
        if (callback(&keyboard, context) == DIENUM_STOP)
            return DI_OK;
    }
    if (deviceClass != DI8DEVCLASS_GAMECTRL && deviceClass != DI8DEVCLASS_ALL)
        return DI_OK;
    // One start per object, however often it enumerates, matched by the one stop in the
    // destructor.
    if (!m_JoysticksStarted)
    {
        DInputStartJoysticks();
        m_JoysticksStarted = true;
    }
    // Replaces the earlier list, so an identifier kept from a previous enumeration now means
    // whatever controller holds that position.
    m_Joysticks = DInputListJoysticks();
    for (uint32_t i = 0; i < m_Joysticks.size(); ++i)
    {
        DIDEVICEINSTANCEW joystick{};
        joystick.dwSize = sizeof(joystick);
        joystick.guidInstance = JoystickInstance(i);
        joystick.guidProduct = JoystickInstance(i);
        joystick.dwDevType = DI8DEVCLASS_GAMECTRL;
        const std::u16string& name = m_Joysticks[i].name;
        name.copy(joystick.tszInstanceName, std::min<size_t>(name.size(), MAX_PATH - 1));
        name.copy(joystick.tszProductName, std::min<size_t>(name.size(), MAX_PATH - 1));
        if (callback(&joystick, context) == DIENUM_STOP)
            break;
    }
    return DI_OK;
}

HRESULT DirectInput8Create(HINSTANCE, DWORD version, REFIID iid, void** object, IUnknown* outer)
{
    if (object == nullptr)
        return DIERR_INVALIDPARAM;
    *object = nullptr;
    // Only the exact version is accepted, with separate answers for older and newer callers.
    if (version < DIRECTINPUT_VERSION)
        return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION)
        return DIERR_BETADIRECTINPUTVERSION;
    if (outer != nullptr || !IsEqualGUID(iid, IID_IDirectInput8W))
        return DIERR_NOINTERFACE;
    *object = static_cast<IDirectInput8W*>(new DInputObject);
    return DI_OK;
}
