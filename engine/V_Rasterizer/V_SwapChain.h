#pragma once
// A further swap chain of the windowed device for one child window (a tool window's 3D preview, the 3D view),
// with the window's size and a viewport of its own.

#include "V_Rasterizer/scene/V_ViewingParameters.h"
#include "d3d9/D3D9.h"

#include <cstdint>

class V_SwapChain
{
public:
    V_SwapChain() = default;

    bool Create(HWND window);
    void Kill();
    void ReleaseSwapChain();
    bool Recreate();
    // Takes the window's whole client size, not limited to the output window's.
    void Resize();
    void PresentScene();
    // Back buffer 0 with one reference for the caller, or null.
    IDirect3DSurface9* LockBackBuffer();
    void UnlockBackBuffer(IDirect3DSurface9* pSurface);

    void SetViewport(const V_Viewport& viewport) { m_Viewport = viewport; }
    void SetViewportSize(uint32_t width, uint32_t height);
    void SetViewportPosition(uint32_t x, uint32_t y);
    // The smaller value becomes min z, the larger max z.
    void SetDepthRange(float first, float second);

    HWND GetWindow() const { return m_hWindow; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    const V_Viewport& GetViewport() const { return m_Viewport; }
    IDirect3DSwapChain9* GetDirect3DSwapChain() const { return m_pDirect3DSwapChain; }

private:
    bool CreateDirect3DSwapChain();

    HWND m_hWindow = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    V_Viewport m_Viewport;
    IDirect3DSwapChain9* m_pDirect3DSwapChain = nullptr;
};
