#pragma once
// Where a joystick's axes and buttons come from: an SDL joystick, or a fake one that tests set up. Axis values are
// SDL's, -32768 to 32767.

#include "win32/Win32Types.h"

#include <memory>
#include <string>
#include <vector>

class DInputJoystickSource
{
public:
    virtual ~DInputJoystickSource() = default;
    virtual uint32_t GetNumAxes() const = 0;
    virtual uint32_t GetNumButtons() const = 0;
    // Takes the device's current values; false when it has gone.
    virtual bool Update() = 0;
    virtual int32_t GetAxis(uint32_t axis) const = 0;
    virtual bool GetButton(uint32_t button) const = 0;
    // S_OK, or what the device answers to an acquisition (tests make it busy).
    virtual HRESULT Acquire() { return S_OK; }
};

// An attached game controller as the enumeration lists it.
struct DInputJoystickInfo
{
    std::u16string name;
    // SDL's device index, or the fake's index with the fake flag.
    int index = 0;
    bool isFake = false;
};

// Every attached controller: SDL's first, then the fakes. Starting SDL's joystick support is counted: the
// DirectInput object takes and drops one reference.
bool DInputStartJoysticks();
void DInputStopJoysticks();
std::vector<DInputJoystickInfo> DInputListJoysticks();
std::unique_ptr<DInputJoystickSource> DInputOpenJoystick(const DInputJoystickInfo& info);
