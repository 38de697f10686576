#pragma once
// Why the layer could give a device no OpenGL context, in the terms of this machine: the OpenGL version asked for,
// what the driver answered and the display it was asked on. The engine shows it when its device cannot be made.

#include <string>

// The latest failure of the adapter or of a device, as lines a user can act on; empty while none failed.
std::u16string D3D9DescribeLastFailure();
// Notes a failure: the driver's answer ("OpenGL 2.1 Mesa 22.3.6 (llvmpipe)", "the display has no GLX") and the
// display it was asked on (":0", or the windowless platform).
void D3D9NoteFailure(const std::string& answer, const std::string& display);
void D3D9ForgetFailure();
// The answer a test asked the next device creation to fail with (D3D9FailNextDeviceCreation); false when none.
bool D3D9TakeForcedFailure(std::string& answer);
