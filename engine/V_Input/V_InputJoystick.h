#pragma once
// The joystick devices of the input layer: a table of up to four DirectInput game controllers with their last
// polled state, filled by the enumeration at start-up and emptied at shutdown; reads, acquisition and polling.

#include "dinput/DInput.h"

#include <cstdint>

struct V_JoystickData
{
    IDirectInputDevice8W* m_pDirectInputJoystick = nullptr;
    DIJOYSTATE m_State{};
    uint32_t m_NumAxes = 0;
    uint32_t m_NumButtons = 0;
};

class V_InputJoystick
{
public:
    static constexpr uint32_t kMostJoysticks = 4;
    // Acquisitions while the device answers that its input is lost or another application has it: at most these.
    static constexpr uint32_t kMostAcquireAttempts = 8;

    // Empties the table, then enumerates the attached game controllers of the DirectInput object (a window and an
    // initialised input layer are needed) and sets each one up.
    static void Create(IDirectInput8W* pDirectInput, HWND hWnd);
    static void Release();
    static void Shutdown();

    static BOOL OnEnumDevice(const DIDEVICEINSTANCEW* pInstance, void* pContext);
    static V_JoystickData& ClearDeviceRecord(V_JoystickData& record);

    static void Poll();
    static void Acquire(uint32_t joystick);
    // Count bytes written: 0 or 1 per button up to the device's buttons (and 32), zeros after them.
    static uint32_t GetButtons(uint32_t count, uint32_t joystick, uint8_t* pButtons);
    // Count floats written: each axis (X, Y, Z and their rotations) as (value / 256 - 0.5) × 2, zeros after them.
    static void GetAxes(uint32_t count, uint32_t joystick, float* pAxes);

    static uint32_t GetNumJoysticks();
    static const V_JoystickData& GetData(uint32_t joystick);

private:
    static bool SetUp(V_JoystickData& record, HWND hWnd);
    static BOOL OnEnumObject(const DIDEVICEOBJECTINSTANCEW* pObject, void* pContext);
    static bool IsUsed(uint32_t joystick);
};
