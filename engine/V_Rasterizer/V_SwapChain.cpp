/*
 * Gives a window its own back buffer on the rasterizer's shared device and presents it there.
 * Create measures the window and builds the Direct3D swap chain; Recreate builds it again from the
 * kept window and size, and Resize measures first. The viewport setters only store values and do
 * not touch the device.
 */
#include "V_Rasterizer/V_SwapChain.h"

#include "V_Rasterizer/V_Rasterizer.h"

#include <algorithm>

bool V_SwapChain::Create(HWND window)
{
    // Must come first: it releases an earlier chain and also clears the window and size set below.
    Kill();
    m_hWindow = window;
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetWindowClientSize(window, width, height);
    uint32_t outputWidth = 0;
    uint32_t outputHeight = 0;
    V_Rasterizer::GetOutputSize(outputWidth, outputHeight);
    // Limited to the output size but at least 1: on an output 1280 wide, a client width of 1600
    // becomes 1280 and a width of 0 becomes 1.
    m_Width = std::max<uint32_t>(std::min(width, outputWidth), 1);
    m_Height = std::max<uint32_t>(std::min(height, outputHeight), 1);
    if (!CreateDirect3DSwapChain())
        return false;
    m_Viewport.m_Width = m_Width;
    m_Viewport.m_Height = m_Height;
    return true;
}

bool V_SwapChain::CreateDirect3DSwapChain()
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr)
        return false;
    V_RESOLUTION resolution = 0;
    D3DFORMAT frameBufferFormat = D3DFMT_UNKNOWN;
    V_Rasterizer::GetCurrentResolution(resolution, frameBufferFormat);
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = std::max<uint32_t>(m_Width, 1);
    parameters.BackBufferHeight = std::max<uint32_t>(m_Height, 1);
    parameters.BackBufferFormat = frameBufferFormat;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = m_hWindow;
    parameters.Windowed = TRUE;
    // No depth surface is created with the chain, so depth testing needs one supplied separately.
    parameters.EnableAutoDepthStencil = FALSE;
    parameters.AutoDepthStencilFormat = V_Rasterizer::GetCurrentZBufferFormat();
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    const HRESULT result = device->CreateAdditionalSwapChain(&parameters, &m_pDirect3DSwapChain);
    if (FAILED(result))
    {
        m_pDirect3DSwapChain = nullptr;
        V_Rasterizer::ReportError(178, result);
        return false;
    }
    return true;
}

void V_SwapChain::Kill()
{
    ReleaseSwapChain();
    m_hWindow = nullptr;
    m_Width = 0;
    m_Height = 0;
}

// Keeps the window, size and viewport, so that Recreate can follow.
void V_SwapChain::ReleaseSwapChain()
{
    if (m_pDirect3DSwapChain == nullptr)
        return;
    // A reference left behind keeps the back buffer alive: reported as a failed release.
    if (m_pDirect3DSwapChain->Release() != 0)
        V_Rasterizer::ReportError(179, E_FAIL);
    m_pDirect3DSwapChain = nullptr;
}

bool V_SwapChain::Recreate()
{
    ReleaseSwapChain();
    return CreateDirect3DSwapChain();
}

void V_SwapChain::Resize()
{
    uint32_t width = 0;
    uint32_t height = 0;
    V_Rasterizer::GetWindowClientSize(m_hWindow, width, height);
    m_Width = width;
    m_Height = height;
    Recreate();
    m_Viewport.m_Width = width;
    m_Viewport.m_Height = height;
}

// With the discard swap effect the back buffer's contents are undefined afterwards, so the next
// frame has to be drawn in full. A lost device is passed on as a state to recover from, not
// reported as an error.
void V_SwapChain::PresentScene()
{
    if (m_pDirect3DSwapChain == nullptr)
        return;
    const HRESULT result = m_pDirect3DSwapChain->Present(nullptr, nullptr, nullptr, nullptr, 0);
    if (result == D3DERR_DEVICELOST || result == D3DERR_DEVICENOTRESET)
        V_Rasterizer::MarkDeviceLost();
    else if (FAILED(result))
        V_Rasterizer::ReportError(182, result);
}

// GetBackBuffer adds a reference, so a non-null result must be handed to UnlockBackBuffer once.
IDirect3DSurface9* V_SwapChain::LockBackBuffer()
{
    if (m_pDirect3DSwapChain == nullptr)
        return nullptr;
    IDirect3DSurface9* surface = nullptr;
    const HRESULT result = m_pDirect3DSwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(180, result);
        return nullptr;
    }
    return surface;
}

void V_SwapChain::UnlockBackBuffer(IDirect3DSurface9* pSurface)
{
    if (pSurface == nullptr)
        return;
    // The swap chain keeps its own reference; the caller's goes.
    if (pSurface->Release() == 0)
        V_Rasterizer::ReportError(181, E_FAIL);
}

void V_SwapChain::SetViewportSize(uint32_t width, uint32_t height)
{
    m_Viewport.m_Width = width;
    m_Viewport.m_Height = height;
}

void V_SwapChain::SetViewportPosition(uint32_t x, uint32_t y)
{
    m_Viewport.m_X = x;
    m_Viewport.m_Y = y;
}

// Accepts the two depths in either order: (1, 0) is stored as a range from 0 to 1.
void V_SwapChain::SetDepthRange(float first, float second)
{
    m_Viewport.m_MinZ = std::min(first, second);
    m_Viewport.m_MaxZ = std::max(first, second);
}
