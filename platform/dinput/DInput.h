/*
 * Declares the result codes, flags, identifiers, records and two abstract interfaces through which
 * input devices are found, set up and read. A caller gets an IDirectInput8W from
 * DirectInput8Create, enumerates devices, and creates one by its instance GUID. A device then
 * takes its data format and properties before Acquire, after which its state can be read. Object
 * identifiers from EnumObjects lead back into SetProperty, which ties the enumeration records to
 * the property headers.
 */
#pragma once
// The DirectInput 8 shape the input layer is written against: the DirectInput object, the system keyboard (its
// immediate 256-byte state and buffered key records, signalled through an event) and game controllers with the
// standard joystick state. The keyboard is fed by the window layer's key events (win32/Win32Input.h); joysticks
// are SDL's, none when there are none.

#include "win32/Win32Com.h"

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

constexpr HRESULT DI_OK = S_OK;
// This and DI_BUFFEROVERFLOW are the same value and count as success, so SUCCEEDED does not tell
// them from DI_OK; which one is meant depends on the call.
constexpr HRESULT DI_NOEFFECT = S_FALSE;
constexpr HRESULT DI_BUFFEROVERFLOW = S_FALSE;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_GENERIC = E_FAIL;
constexpr HRESULT DIERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
// The literals with the top bit set are unsigned, so the cast is needed to make them negative
// HRESULTs that FAILED recognises.
constexpr HRESULT DIERR_INPUTLOST = static_cast<HRESULT>(0x8007001Eu);
constexpr HRESULT DIERR_NOTACQUIRED = static_cast<HRESULT>(0x8007000Cu);
constexpr HRESULT DIERR_NOTINITIALIZED = static_cast<HRESULT>(0x80070015u);
constexpr HRESULT DIERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT DIERR_ACQUIRED = static_cast<HRESULT>(0x800700AAu);
constexpr HRESULT DIERR_DEVICENOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT DIERR_OBJECTNOTFOUND = static_cast<HRESULT>(0x80070002u);
constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<HRESULT>(0x8007047Eu);
constexpr HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<HRESULT>(0x80070481u);

// SetCooperativeLevel wants one of the first two flags combined with one of the next two:
// exclusive and foreground is 0x5.
constexpr DWORD DISCL_EXCLUSIVE = 0x00000001;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x00000002;
constexpr DWORD DISCL_FOREGROUND = 0x00000004;
constexpr DWORD DISCL_BACKGROUND = 0x00000008;
constexpr DWORD DISCL_NOWINKEY = 0x00000010;

constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;
constexpr DWORD DIEDFL_ALLDEVICES = 0x00000000;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x00000001;
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Zero, so a bit test can never detect it; it has to be compared for equality.
constexpr DWORD DIDFT_ALL = 0x00000000;
constexpr DWORD DIDFT_RELAXIS = 0x00000001;
constexpr DWORD DIDFT_ABSAXIS = 0x00000002;
// Combines the two axis bits, as DIDFT_BUTTON combines the two button bits (0x4 | 0x8 = 0xC).
// Testing flags against it matches either kind.
constexpr DWORD DIDFT_AXIS = 0x00000003;
constexpr DWORD DIDFT_PSHBUTTON = 0x00000004;
constexpr DWORD DIDFT_TGLBUTTON = 0x00000008;
constexpr DWORD DIDFT_BUTTON = 0x0000000C;
constexpr DWORD DIDFT_POV = 0x00000010;
// Places the object's number in bits 8 to 23, clear of the type bits in the low byte. Axis 2 is
// 0x200, and with DIDFT_ABSAXIS its full identifier is 0x202.
constexpr DWORD DIDFT_MAKEINSTANCE(DWORD n)
{
    return (n & 0xFFFF) << 8;
}

// These say how DIPROPHEADER::dwObj is to be read: as the whole device, a state offset, or an
// object identifier.
constexpr DWORD DIPH_DEVICE = 0;
constexpr DWORD DIPH_BYOFFSET = 1;
constexpr DWORD DIPH_BYID = 2;
constexpr DWORD DIGDD_PEEK = 0x00000001;

// Identifiers of this layer (values of our own).
inline constexpr GUID IID_IDirectInput8W = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 0, 0x01}};
inline constexpr GUID GUID_SysKeyboard = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 0, 0x02}};
// The last two bytes tell these identifiers apart: the first is 1 for axes, 2 for buttons and
// keys, 3 for properties, and the second numbers the entry. A new identifier needs an unused pair.
inline constexpr GUID GUID_XAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x00}};
inline constexpr GUID GUID_YAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x01}};
inline constexpr GUID GUID_ZAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x02}};
inline constexpr GUID GUID_RxAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x03}};
inline constexpr GUID GUID_RyAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x04}};
inline constexpr GUID GUID_RzAxis = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 1, 0x05}};
inline constexpr GUID GUID_Button = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 2, 0x00}};
inline constexpr GUID GUID_Key = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 2, 0x01}};
inline constexpr GUID DIPROP_BUFFERSIZE = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 3, 0x01}};
inline constexpr GUID DIPROP_RANGE = {0x7a1c0b01, 0x6e2c, 0x4f1b, {0x8b, 0x20, 0, 0, 0, 0, 3, 0x04}};

// A data format is named by the object the layer offers for it; the fields say only its size.
struct DIDATAFORMAT
{
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
};
// The joystick recognises its format by this object's address, so a copy with equal fields is
// refused.
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIJoystick;

// Has to be the first member of each property structure, since SetProperty receives a pointer to
// it and casts to the full type. dwSize is the size of the whole structure, dwHeaderSize of this
// part alone.
struct DIPROPHEADER
{
    DWORD dwSize;
    DWORD dwHeaderSize;
    DWORD dwObj;
    DWORD dwHow;
};

struct DIPROPDWORD
{
    DIPROPHEADER diph;
    DWORD dwData;
};

// The joystick requires lMin to be strictly below lMax.
struct DIPROPRANGE
{
    DIPROPHEADER diph;
    LONG lMin;
    LONG lMax;
};

struct DIDEVICEOBJECTDATA
{
    DWORD dwOfs;
    DWORD dwData;
    DWORD dwTimeStamp;
    DWORD dwSequence;
    UINT_PTR uAppData;
};

// The standard joystick state: 80 bytes.
struct DIJOYSTATE
{
    // The six axes fill offsets 0 to 20 in steps of four; the joystick's EnumObjects computes its
    // offsets from this layout.
    LONG lX;
    LONG lY;
    LONG lZ;
    LONG lRx;
    LONG lRy;
    LONG lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    // A pressed button is 0x80 and a released one 0. The array starts at offset 48, after 24 bytes
    // of axes, 8 of sliders and 16 of POVs.
    BYTE rgbButtons[32];
};
// GetDeviceState compares the caller's byte count with this size and copies the structure whole,
// so the layout must not shift.
static_assert(sizeof(DIJOYSTATE) == 80, "the joystick state is 80 bytes");

struct DIDEVICEINSTANCEW
{
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    WCHAR tszInstanceName[MAX_PATH];
    WCHAR tszProductName[MAX_PATH];
};

struct DIDEVICEOBJECTINSTANCEW
{
    DWORD dwSize;
    GUID guidType;
    // The byte offset of the object within the device's state structure.
    DWORD dwOfs;
    // Type bits plus instance number; pass it as dwObj with DIPH_BYID to address this object in
    // SetProperty.
    DWORD dwType;
    DWORD dwFlags;
    WCHAR tszName[MAX_PATH];
};

using LPDIENUMDEVICESCALLBACKW = BOOL (*)(const DIDEVICEINSTANCEW* instance, void* context);
using LPDIENUMDEVICEOBJECTSCALLBACKW = BOOL (*)(const DIDEVICEOBJECTINSTANCEW* object, void* context);

struct IDirectInputDevice8W : IUnknown
{
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT GetDeviceState(DWORD bytes, void* state) = 0;
    // count: in, the records there is room for; out, the records given. Null data with DIGDD_PEEK clear flushes.
    virtual HRESULT GetDeviceData(DWORD objectBytes, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags) = 0;
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    virtual HRESULT SetEventNotification(HANDLE event) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetProperty(REFGUID property, const DIPROPHEADER* header) = 0;
    virtual HRESULT EnumObjects(LPDIENUMDEVICEOBJECTSCALLBACKW callback, void* context, DWORD flags) = 0;
    // For joysticks this is what refreshes the state; GetDeviceState just copies the result of the
    // last successful call.
    virtual HRESULT Poll() = 0;
};

struct IDirectInput8W : IUnknown
{
    virtual HRESULT CreateDevice(REFGUID instance, IDirectInputDevice8W** device, IUnknown* outer) = 0;
    // The callback returns DIENUM_CONTINUE to go on to the next device or DIENUM_STOP to end the
    // enumeration.
    virtual HRESULT EnumDevices(DWORD deviceClass, LPDIENUMDEVICESCALLBACKW callback, void* context, DWORD flags) = 0;
};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, void** object, IUnknown* outer);
