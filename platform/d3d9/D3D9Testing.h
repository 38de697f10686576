#pragma once
// Hooks for tests of the layer and of the code above it: what reached a device, forced device loss, forced
// failures of single calls, and GL's own view of its state. Nothing in the product calls them.

#include "d3d9/D3D9.h"
#include "d3d9/D3D9CallCounter.h"
#include "d3d9/D3D9WindowSurface.h"

#include <memory>
#include <string>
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

// The next device creation fails (D3DERR_NOTAVAILABLE) with that answer of the driver.
void D3D9FailNextDeviceCreation(const std::string& answer);

// The adapter lists these display modes instead of its own (all formats in one list); an empty list restores them.
void D3D9SetAdapterModes(const std::vector<D3DDISPLAYMODE>& modes);

// glGetIntegerv, glGetFloatv and glIsEnabled on the device's context, with GL's enumerants as numbers.
bool D3D9GetGLIntegers(IDirect3DDevice9* device, uint32_t name, int32_t* values);
bool D3D9GetGLFloats(IDirect3DDevice9* device, uint32_t name, float* values);
bool D3D9IsGLEnabled(IDirect3DDevice9* device, uint32_t capability);
// The cursor image last given (32-bit ARGB, rows from the top) and its hot spot; false before any image.
bool D3D9GetCursorImage(IDirect3DDevice9* device, UINT& hotSpotX, UINT& hotSpotY, std::vector<uint32_t>& image);
// Makes the device's context current, so that a test of the layer can draw with GL itself.
bool D3D9MakeCurrent(IDirect3DDevice9* device);
// The GL context the device draws with (null for none), to tell whether two devices had the same one.
const void* D3D9GetGLContext(IDirect3DDevice9* device);
// Destroys the windowless contexts kept for later devices: the next device without a window starts on a new one.
void D3D9DestroyKeptContexts();

class GLContext;

// A window for tests: its own surfaceless context, and a framebuffer of the client size that shows what the device
// presented.
class D3D9TestWindow : public D3D9WindowSurface
{
public:
    D3D9TestWindow(UINT width, UINT height);
    ~D3D9TestWindow() override;

    bool MakeCurrent() override;
    bool SwapBuffers() override;
    bool GetClientSize(UINT& width, UINT& height) override;
    uint32_t GetFramebuffer() override;
    bool IsShown() override { return m_Shown; }

    void SetShown(bool shown) { m_Shown = shown; }
    int Swaps() const { return m_Swaps; }
    // A pixel of what was last presented, rows from the top, as a packed ARGB colour.
    DWORD ReadPixel(UINT x, UINT y);

private:
    std::unique_ptr<GLContext> m_pContext;
    UINT m_Width;
    UINT m_Height;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Colour = 0;
    int m_Swaps = 0;
    bool m_Shown = true;
};
