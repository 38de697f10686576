#pragma once
// Hooks for tests of the layer and of the code above it: what reached a device, forced device loss, forced
// failures of single calls, and GL's own view of its state. Nothing in the product calls them.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9CallCounter.h"

#include <vector>

// Null for a device this layer did not create.
D3D9CallCounter* D3D9GetCallCounter(IDirect3DDevice9* device);

// The device is lost: TestCooperativeLevel answers D3DERR_DEVICELOST lostChecks times, then D3DERR_DEVICENOTRESET
// until a Reset succeeds; Present answers D3DERR_DEVICELOST meanwhile.
void D3D9ForceDeviceLost(IDirect3DDevice9* device, UINT lostChecks = 1);

// The next call of that kind fails with result and changes nothing (a failed Reset leaves the device not reset).
void D3D9FailNextCall(IDirect3DDevice9* device, D3D9CALL call, HRESULT result);
// The next SetRenderState of that state fails with result and changes nothing.
void D3D9FailNextRenderState(IDirect3DDevice9* device, D3DRENDERSTATETYPE state, HRESULT result);

// The adapter lists these display modes instead of its own (all formats in one list); an empty list restores them.
void D3D9SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);

// glGetIntegerv, glGetFloatv and glIsEnabled on the device's context, with GL's enumerants as numbers.
bool D3D9GetGLIntegers(IDirect3DDevice9* device, uint32_t name, int32_t* values);
bool D3D9GetGLFloats(IDirect3DDevice9* device, uint32_t name, float* values);
bool D3D9IsGLEnabled(IDirect3DDevice9* device, uint32_t capability);
