#pragma once
// The seam to the window framework: a window that a device can present into. The framework implements it for
// its GL-capable windows and registers it under the window handle; a device created for a registered window draws
// with that window's GL context and shows its back buffer there on Present. A device for any other window (or
// none) runs headless.

#include "win32/Win32Types.h"

#include <string>

class D3D9WindowSurface
{
public:
    virtual ~D3D9WindowSurface() = default;

    // Makes the window's GL context current on the calling thread (a desktop GL compatibility context).
    virtual bool MakeCurrent() = 0;
    // Shows what was drawn into the window's default framebuffer.
    virtual bool SwapBuffers() = 0;
    virtual bool GetClientSize(UINT& width, UINT& height) = 0;
    // The GL framebuffer that shows in the window: the window's default one unless the window draws elsewhere.
    virtual uint32_t GetFramebuffer() { return 0; }
    // False while the window is off the screen (hidden, or its top-level window is): a Present there shows nothing.
    virtual bool IsShown() { return true; }
    // Why MakeCurrent failed, as the window system or the driver answered; and the display the window is on.
    virtual std::string DescribeFailure() { return {}; }
    virtual std::string DisplayName() { return {}; }
};

// Makes the surface's context current unless this thread's last one made current through the layer was that
// surface's. Everything in the layer that makes a surface current goes through here.
bool D3D9MakeSurfaceCurrent(D3D9WindowSurface& surface);

// A null surface removes the window's entry. The caller keeps the surface alive while it is registered.
void D3D9RegisterWindowSurface(HWND window, D3D9WindowSurface* surface);
D3D9WindowSurface* D3D9FindWindowSurface(HWND window);

// Direct3D presents a swap chain into any window. The framework installs a maker that gives a window without a
// surface one (registered under the window, owned by the framework) and answers null where it cannot.
using D3D9WindowSurfaceMaker = D3D9WindowSurface* (*)(HWND window);
void D3D9SetWindowSurfaceMaker(D3D9WindowSurfaceMaker maker);
// The window's surface, made by the installed maker where the window has none yet.
D3D9WindowSurface* D3D9ProvideWindowSurface(HWND window);
