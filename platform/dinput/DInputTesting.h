#pragma once
// Hooks for tests of the layer and of the input layer above it: fake game controllers that the enumeration lists
// after SDL's own, and keyboards whose input is taken away. Nothing in the product calls them.

#include "win32/Win32Types.h"

// A fake controller with axes and buttons; its index.
uint32_t DInputTestAddJoystick(uint32_t axes, uint32_t buttons);
// Axis values in SDL's scale, -32768 to 32767; the device maps them into its range.
void DInputTestSetJoystickAxis(uint32_t joystick, uint32_t axis, int32_t value);
void DInputTestSetJoystickButton(uint32_t joystick, uint32_t button, bool down);
// Every acquisition of the fake answers result (S_OK by default); the count of acquisitions asked.
void DInputTestSetJoystickAcquireResult(uint32_t joystick, HRESULT result);
uint32_t DInputTestGetJoystickAcquisitions(uint32_t joystick);
void DInputTestClearJoysticks();

// Every acquired keyboard answers its next read with DIERR_INPUTLOST and is unacquired by it.
void DInputTestLoseKeyboards();
